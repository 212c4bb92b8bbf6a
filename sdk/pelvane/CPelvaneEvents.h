// A pull-point subscription of one log-in: creates it on the device, pulls
// its messages on a thread of its own (each pull waits up to a second on the
// device), renews it before it runs out, and unsubscribes at the end. A pull
// that finds the device gone reports the log-in lost and ends the thread.
#pragma once

#include "CPelvaneSession.h"
#include "Pelvane.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class CPelvaneEvents
{
public:
    CPelvaneEvents(
        CPelvaneSession *session, std::function<void(const Pelvane_AlarmInfo &)> alarm, std::function<void()> lost);
    ~CPelvaneEvents();

    int Start();
    // Ends the pulls and unsubscribes. From the pull thread itself (a
    // callback that logs out) it only lets the thread go.
    void Stop();

    // The alarm record of one NotificationMessage (exposed for tests).
    static bool ReadMessage(
        const class TiXmlElement *message, const CPelvaneSession &session, Pelvane_AlarmInfo &alarm);

private:
    void Run();

    CPelvaneSession *m_session;
    std::function<void(const Pelvane_AlarmInfo &)> m_alarm;
    std::function<void()> m_lost;
    CPelvaneSession::Endpoint m_endpoint;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};
