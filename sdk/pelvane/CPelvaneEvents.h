// A pull-point subscription of one log-in: creates it on the device, pulls
// its messages on a thread of its own (each pull may wait up to ten seconds
// on the device), renews it well before the time the device granted runs
// out (at half of it, at least every 20 s and at most every quarter of a
// second), and unsubscribes at the end. Every renewal's answer is looked at
// as a pull's is. A camera that does not renew (ter:ActionNotSupported) is
// said so once, and a new subscription takes the old one's place at each
// renewal, so the alarms never lapse. A pull the device answers early
// without a message is followed by a pause before the next one, growing to
// some seconds and gone with the next message.
//
// The subscription is kept up for as long as it is wanted, from the first
// attempt on: a first subscription without an answer, or refused however
// (also as not supported), is made again like a later one. A pull or a
// renewal that fails is a fault of the event channel, not the loss of the
// device: after a growing pause the subscription is renewed, or, when the
// device no longer has it, made again (the old one unsubscribed where the
// device still answers); one the device refuses or forgets is made again
// with a growing pause. After each failure the device's clock is read
// again; only when the device itself stops answering (its clock without an
// answer either, or answered with an HTTP server error) is the log-in
// reported lost, with PELVANE_ERR_OFFLINE, and the thread ended; a device
// that refuses the log-in's user and password (its clock, or a request
// refused so and then GetDeviceInformation too) is reported lost with
// PELVANE_ERR_PASSWORD. Each loss of the subscription and its recovery is
// logged once, with the cause (the HTTP status, or what the fault means with
// its code). A loss that lasts kTellAfterMs while the device answers (its
// event service refusing the account, missing or failing) is told through
// the state callback once, with the cause, and its end (a pull answered
// again) too. Losses that come one soon after another, short ones too, are
// told once as an unsteady event service, and its end only once the alarms
// came steadily for kSteadyAfterMs: not a loss and a return per round.
//
// A device without an event service is watched all the same, at the pace
// of the pulls: GetDeviceInformation, which every device guards, is asked
// every kPullSeconds, and after a failure the clock, so a device that stops
// answering or refuses the log-in's credentials is lost as above.
//
// Input tokens numbered 0 show a device that counts its inputs from 0: from
// the first such message on, the inputs of the device are numbered so, also
// in its later log-ins (the session keeps what the library learnt).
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
#include <chrono>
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
    // state: told that the alarms are lost (true, with the HTTP status the
    // event service answered or 0, and the cause) or come again (false).
    using StateCallback = std::function<void(bool lost, int httpStatus, const std::string &cause)>;
    CPelvaneEvents(CPelvaneSession *session, std::function<void(const Pelvane_AlarmInfo &)> alarm,
        std::function<void(int)> lost, StateCallback state = {});
    ~CPelvaneEvents();

    // Makes the subscription and starts the pulls: PELVANE_OK, also when the
    // first attempt failed (it is made again from the pull thread). For a
    // device without an event service it starts the watch.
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
    // kRenewEverySeconds and at least kShortestRenewMs apart (a grant
    // shorter than twice that is not kept up).
    static constexpr int kTerminationSeconds = 60;
    static constexpr int kRenewEverySeconds = 20;
    static constexpr int kShortestRenewMs = 250;
    static int RenewEveryMs(int grantedMs);
    // How long a loss of the subscription lasts before it is told.
    static constexpr int kTellAfterMs = 5000;
    // A loss that begins within this time of the last one's end makes the
    // event service unsteady: told at once, however short the losses are,
    // and told back only once no loss came for kSteadyAfterMs.
    static constexpr int kUnsteadyWithinMs = 120000;
    static constexpr int kSteadyAfterMs = 60000;
    // The PullMessages time-out for a pull of this length: whole seconds
    // ("PT10S"), or milliseconds below a second ("PT0.45S").
    static std::string PullTimeout(int pullMs);

private:
    // What the pull thread uses: shared with it, so it outlives this object
    // when a callback ends the subscription. The log-in is the thread's own
    // to hold while it runs (see Start).
    struct Pull
    {
        CPelvaneSession *session = nullptr;
        std::function<void(const Pelvane_AlarmInfo &)> alarm;
        std::function<void(int)> lost;
        StateCallback state;
        CPelvaneSession::Endpoint endpoint; // no path: there is no subscription
        std::atomic<bool> stop { false };
        std::atomic<bool> unsubscribeOnExit { false }; // stopped from the pull thread
        CPelvaneCancel cancel; // ends a request that waits on the device
        std::mutex pauseLock;
        std::condition_variable pauseEnd;
        // The pull thread's own from its start on.
        bool watch = false; // no event service: the log-in is only watched
        bool failing = false; // the loss is logged, the recovery not yet
        std::chrono::steady_clock::time_point failingSince;
        bool told = false; // the state callback heard of the loss
        bool hadLoss = false; // a loss ended before
        std::chrono::steady_clock::time_point lastLossEnd; // when the last one did
        bool unsteady = false; // losses came one soon after another
        int firstResult = PELVANE_OK; // of the creation Start made
        int firstStatus = 0; // its HTTP status
        std::string firstCause; // and its cause
        int renewEveryMs = kRenewEverySeconds * 1000; // for the time the device granted last
        bool renewRefused = false; // the device does not renew: a new subscription takes the old one's place
        std::map<std::string, bool> active; // the properties' states as reported
    };
    static void Run(Pull &pull);
    // A device without an event service: its log-in watched at the pulls' pace.
    static void Watch(Pull &pull);
    static int Create(Pull &pull, CPelvaneSoap::Answer &answer);
    static int Renew(Pull &pull, CPelvaneSoap::Answer &answer);
    // Cancellable: from the pull thread while it runs (Stop's cancel ends it).
    static void Unsubscribe(Pull &pull, const CPelvaneSession::Endpoint &endpoint, bool cancellable = false);
    // Waits the pause unless stopped; false when stopped.
    static bool Pause(Pull &pull, int pauseMs);
    // Logs the loss of the subscription, once until it works again, and
    // tells a loss that lasts (httpStatus: what the device answered, or 0).
    static void Failing(Pull &pull, const std::string &why, int httpStatus = 0);
    // A pull answered: logs and tells the recovery of a loss.
    static void Working(Pull &pull);
    // Why a request of the subscription failed, for the log line and the
    // host: what failed ("a pull"), with the HTTP status or the fault's code.
    static std::string Cause(const char *what, int rc, const CPelvaneSoap::Answer &answer);
    static int StatusOf(int rc, const CPelvaneSoap::Answer &answer);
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
