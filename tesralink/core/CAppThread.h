// The library's single dispatcher. Exported functions and handles post their
// messages through it to the module threads; everything the modules send back
// to the dispatcher arrives through the message centre's incoming table, and
// the dispatcher hands each message to the handle that waits for it or turns
// it into a call of the host's event callback.
#pragma once

#include "modules/LogicMsg.h"

#include <QThread>

#include <atomic>

class CAppThread : public QThread
{
public:
    CAppThread();
    ~CAppThread() override;

    // The process-wide dispatcher; null before Tesra_Client_Init and after
    // Tesra_Client_UnInit.
    static CAppThread *Current();
    static void SetCurrent(CAppThread *thread);

    // Sends a message towards the modules; a request first gets its request id
    // and a kept copy in the pending table. Any thread. Returns 0.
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

    std::atomic<bool> m_stop { false };
};
