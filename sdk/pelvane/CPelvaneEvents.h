// A pull-point subscription of one log-in: creates it on the device, pulls
// its messages on a thread of its own (each pull may wait up to ten seconds
// on the device), renews it before it runs out, and unsubscribes at the end.
// A pull the device answers early without a message, or with a fault, is
// followed by a pause before the next one, growing to some seconds and
// gone with the next message. A pull that finds the device gone reports the
// log-in lost and ends the thread.
//
// A callback may end the subscription from the pull thread itself (it
// unsubscribes or logs out, and this object goes with it). The thread
// therefore holds what it uses by shared ownership, the pull's state and,
// while it runs, its log-in; told to stop from inside a callback, it is let
// go and unsubscribes on the device itself on its way out.
#pragma once

#include "CPelvaneSession.h"
#include "Pelvane.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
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
    // Ends the pulls and unsubscribes, once the pull thread has ended. From
    // the pull thread itself (a callback that unsubscribes or logs out) it
    // lets the thread go, which unsubscribes as it leaves.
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
    // What the pull thread uses: shared with it, so it outlives this object
    // when a callback ends the subscription. The log-in is the thread's own
    // to hold while it runs (see Start).
    struct Pull
    {
        CPelvaneSession *session = nullptr;
        std::function<void(const Pelvane_AlarmInfo &)> alarm;
        std::function<void()> lost;
        CPelvaneSession::Endpoint endpoint;
        std::atomic<bool> stop { false };
        std::atomic<bool> unsubscribeOnExit { false }; // stopped from the pull thread
        CPelvaneCancel cancel; // ends a pull that waits on the device
        std::mutex pauseLock;
        std::condition_variable pauseEnd;
    };
    static void Run(Pull &pull);
    static void Unsubscribe(Pull &pull);

    std::shared_ptr<Pull> m_pull;
    std::thread m_thread;
};
