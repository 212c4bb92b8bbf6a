// A pull-point subscription of one log-in: creates it on the device, pulls
// its messages on a thread of its own (each pull may wait up to ten seconds
// on the device), renews it well before the time the device granted runs
// out (at half of it, and at least every 20 s), and unsubscribes at the end.
// A pull the device answers early without a message is followed by a pause
// before the next one, growing to some seconds and gone with the next
// message.
//
// The subscription is kept up for as long as it is wanted, from the first
// attempt on: a first subscription without an answer, or refused however
// (also as not supported), is made again like a later one. A pull that
// fails is a fault of the event channel, not the loss of the device: after
// a growing pause the subscription is renewed, or, when the device no longer
// has it, made again (the old one unsubscribed where the device still
// answers); one the device refuses or forgets is made again with a growing
// pause. After each failure the device's clock is read again; only when the
// device itself stops answering (its clock without an answer either, or
// answered with an HTTP server error) is the log-in reported lost, with
// PELVANE_ERR_OFFLINE, and the thread ended; a device that refuses the
// log-in's user and password (its clock, or a request refused so and then
// GetDeviceInformation too) is reported lost with PELVANE_ERR_PASSWORD. Each
// loss of the subscription and its recovery is logged once.
//
// An input token numbered 0 shows a device that counts its inputs from 0:
// from the first such message on, the session's inputs are numbered so.
//
// Messages become alarms by their state: a property's Initialized message
// is its current state (an alarm starts only for an active one that was not
// reported active), Changed is a start or an end, and Deleted ends only what
// was active. The states are kept across subscriptions made again, so a
// camera that restarts reports only what changed meanwhile.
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
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CPelvaneEvents
{
public:
    CPelvaneEvents(
        CPelvaneSession *session, std::function<void(const Pelvane_AlarmInfo &)> alarm, std::function<void(int)> lost);
    ~CPelvaneEvents();

    // Makes the subscription and starts the pulls: PELVANE_OK, also when the
    // first attempt failed (it is made again from the pull thread).
    int Start();
    // Ends the pulls and unsubscribes, once the pull thread has ended. From
    // the pull thread itself (a callback that unsubscribes or logs out) it
    // lets the thread go, which unsubscribes as it leaves.
    void Stop();

    enum class Operation { None, Initialized, Changed, Deleted };
    // One NotificationMessage: its alarm, its PropertyOperation, and what
    // tells its property from others (topic and source items).
    struct Message
    {
        Pelvane_AlarmInfo alarm;
        Operation operation = Operation::None;
        std::string property;
    };
    static bool ReadMessage(
        const class TiXmlElement *message, const CPelvaneSession &session, Message &out, bool inputsFromZero = false);
    // Whether a message is an alarm to deliver, given the states of the
    // properties reported so far (which it updates); a Deleted message that
    // is delivered becomes an end.
    static bool Admit(std::map<std::string, bool> &active, Message &message);

    // How long each pull asks the device to wait for a message.
    static constexpr int kPullSeconds = 10;
    // The pause after an early empty or failed pull: doubled each time up to
    // the last, and none after a pull that brought a message or waited its time.
    static constexpr int kFirstPauseMs = 250;
    static constexpr int kLongestPauseMs = 8000;
    static int NextPauseMs(int pauseMs, bool messages, bool failed, bool early);
    // What a subscription asks for, and how often it is renewed for the
    // time the device granted (0: unknown): at half of it, at most every
    // kRenewEverySeconds and at least a second apart.
    static constexpr int kTerminationSeconds = 60;
    static constexpr int kRenewEverySeconds = 20;
    static int RenewEveryMs(int grantedMs);

private:
    // What the pull thread uses: shared with it, so it outlives this object
    // when a callback ends the subscription. The log-in is the thread's own
    // to hold while it runs (see Start).
    struct Pull
    {
        CPelvaneSession *session = nullptr;
        std::function<void(const Pelvane_AlarmInfo &)> alarm;
        std::function<void(int)> lost;
        CPelvaneSession::Endpoint endpoint; // no path: there is no subscription
        std::atomic<bool> stop { false };
        std::atomic<bool> unsubscribeOnExit { false }; // stopped from the pull thread
        CPelvaneCancel cancel; // ends a request that waits on the device
        std::mutex pauseLock;
        std::condition_variable pauseEnd;
        // The pull thread's own from its start on.
        bool failing = false; // the loss is logged, the recovery not yet
        int firstResult = PELVANE_OK; // of the creation Start made
        int renewEveryMs = kRenewEverySeconds * 1000; // for the time the device granted last
        bool inputsFromZero = false; // an input token numbered 0 was seen
        std::map<std::string, bool> active; // the properties' states as reported
    };
    static void Run(Pull &pull);
    static int Create(Pull &pull);
    static int Renew(Pull &pull, bool &forgotten);
    // Cancellable: from the pull thread while it runs (Stop's cancel ends it).
    static void Unsubscribe(Pull &pull, bool cancellable = false);
    // Waits the pause unless stopped; false when stopped.
    static bool Pause(Pull &pull, int pauseMs);
    // Logs the loss of the subscription, once until it works again.
    static void Failing(Pull &pull, const char *why);
    // After a request that failed with rc: true when the device itself
    // still answers and takes the log-in's credentials. Otherwise (unless
    // stopped) the log-in is reported lost, and the pulls end either way.
    static bool Present(Pull &pull, int rc);
    // The time the device granted in a creation's or renewal's answer, in
    // ms; 0 when the answer does not tell.
    static int GrantedMs(const CPelvaneSession &session, const class TiXmlElement *answer);

    std::shared_ptr<Pull> m_pull;
    std::thread m_thread;
};
