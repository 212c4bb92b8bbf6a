// A pull-point subscription of one log-in: creates it on the device, pulls
// its messages on a thread of its own (each pull may wait up to ten seconds
// on the device), renews it before it runs out, and unsubscribes at the end.
// A pull the device answers early without a message, or with a fault, is
// followed by a pause before the next one, growing to some seconds and
// gone with the next message. A pull that finds the device gone reports the
// log-in lost and ends the thread.
#pragma once

#include "CPelvaneSession.h"
#include "Pelvane.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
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

    // How long each pull asks the device to wait for a message.
    static constexpr int kPullSeconds = 10;
    // The pause after an early empty or failed pull: doubled each time up to
    // the last, and none after a pull that brought a message or waited its time.
    static constexpr int kFirstPauseMs = 250;
    static constexpr int kLongestPauseMs = 8000;
    static int NextPauseMs(int pauseMs, bool messages, bool failed, bool early);

private:
    void Run();

    CPelvaneSession *m_session;
    std::function<void(const Pelvane_AlarmInfo &)> m_alarm;
    std::function<void()> m_lost;
    CPelvaneSession::Endpoint m_endpoint;
    std::atomic<bool> m_stop { false };
    CPelvaneCancel m_cancel; // ends a pull that waits on the device
    std::mutex m_pauseLock;
    std::condition_variable m_pauseEnd;
    std::thread m_thread;
};
