// The library's single dispatcher. Exported functions and handles post their
// messages through it to the module threads; everything the modules send back
// to the dispatcher arrives through the message centre's incoming table, and
// the dispatcher hands each message to the handle that waits for it or turns
// it into a call of the host's event callback. It sleeps on the incoming
// table while it is empty.
#pragma once

#include "modules/LogicMsg.h"

#include <QThread>

#include <atomic>
#include <memory>

class CMessageCenter;

class CAppThread : public QThread
{
public:
    CAppThread();
    // Stops the threads that feed the host, then releases the library's
    // singletons; on the thread that shuts the library down.
    ~CAppThread() override;

    // The process-wide dispatcher; null before Tesra_Client_Init and after
    // Tesra_Client_UnInit.
    static CAppThread *Current();
    static void SetCurrent(CAppThread *thread);

    // Sends a message towards the modules; a request first gets its request id
    // and a kept copy in the pending table. Any thread. Returns 0; a message
    // posted while no router exists is dropped.
    static int Post(LogicMsg &message);
    // The router's outgoing callback: stores a copy for the dispatcher.
    static int OnModuleMessage(const LogicQueueMsg *message, intptr_t user);

    // Sets the stop flag and waits for the thread without a time limit.
    void Stop();

protected:
    void run() override;

private:
    void Dispatch(const LogicMsg &message);
    void DispatchAnswer(const LogicMsg &answer);
    void DispatchNotify(const LogicMsg &message);

    std::shared_ptr<CMessageCenter> m_center;
    std::atomic<bool> m_stop { false };
};
