// An ONVIF camera of the tests' own on 127.0.0.1, written from the ONVIF
// device, media, device IO and event services and WS-BaseNotification's pull
// points: enough for a log-in (clock, capabilities or services, information,
// video sources, profiles, digital inputs) and for pull-point subscriptions
// whose answers a test scripts request by request: a request closed without
// an answer, a ResourceUnknown fault, a refused creation, an answer of the
// test's own, or the notification messages it queues. It may also answer
// every request alike (its password changed, or a web server that answers
// only errors), grant subscriptions less time than asked (and forget those
// not renewed in time), or offer no event service.
//
// Credentials are not checked. Two video sources ("vs-front", "vs-back"), each
// with a main and a sub profile whose video source configurations are
// "vsc-front" and "vsc-back" (listed back first, so a configuration's place
// tells nothing); three input connectors and one relay.
//
// One thread accepts; each connection is served on a thread of its own, so a
// pull held open for messages does not hold other requests. A held pull that
// its client gives up takes no messages. Everything may be called from any
// thread while the camera serves.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class COnvifEventSource
{
public:
    // How the next requests of one operation are answered.
    enum class Reply {
        Close, // the connection is closed without an answer
        ResourceUnknown, // the fault of a subscription the camera does not know
        Refuse, // a receiver fault: the camera will not do it now
        ActionNotSupported, // the fault of an operation the camera does not offer
        NotAuthorized, // the fault of a request whose credentials are refused (HTTP 400)
        Unauthorized, // HTTP 401 with a Digest challenge, and no SOAP answer
        ServerError, // HTTP 500 with a web server's error page
        Unreadable, // an answer with a document type declaration, which clients refuse to read
        NotFound, // HTTP 404 with a web server's page, as for an address the server does not serve
    };
    using Items = std::vector<std::pair<std::string, std::string>>; // name, value

    // What the camera offers; set before the log-in.
    struct Settings
    {
        bool capabilities = true; // false: GetCapabilities answers ActionNotSupported
        // The digital inputs its device IO service lists, in its order; none:
        // no device IO service.
        std::vector<std::string> inputTokens;
        bool events = true; // false: neither capabilities nor services name an event service
        // What a subscription is granted, whatever it asks: one not
        // renewed within this time is forgotten.
        int grantedSeconds = 60;
    };

    COnvifEventSource();
    explicit COnvifEventSource(const Settings &settings);
    ~COnvifEventSource();
    COnvifEventSource(const COnvifEventSource &) = delete;
    COnvifEventSource &operator=(const COnvifEventSource &) = delete;

    uint16_t Port() const { return m_port; }

    // The next `times` requests of an operation ("PullMessages",
    // "CreatePullPointSubscription", ...) get this reply.
    void Script(const std::string &operation, Reply reply, int times = 1);
    // The next request of an operation is answered with this Body content.
    void ScriptBody(const std::string &operation, const std::string &body);
    // Whether the camera answers at all: false closes every connection
    // without an answer, held pulls' too, as a camera that is gone.
    void SetAnswering(bool answering);
    // From now on every request, held pulls too, gets this reply, but
    // GetSystemDateAndTime unless clockToo.
    void ReplyToAll(Reply reply, bool clockToo = false);
    // From now on every request of the event service and its subscriptions,
    // held pulls too, gets this reply; the rest is answered as it asks.
    void ReplyToEvents(Reply reply);
    // Back to answering each request as it asks.
    void ReplyNormally();
    // Forgets every subscription, as the camera's own restart does: their
    // pulls, renewals and unsubscriptions get ResourceUnknown, held pulls at once.
    void Forget();
    // Queues a NotificationMessage for every subscription it has.
    void Notify(const std::string &message);
    // Every subscription made from now on starts with these messages.
    void SetInitialMessages(const std::vector<std::string> &messages);

    // A NotificationMessage element: topic below tns1 ("Device/Trigger/
    // DigitalInput"), PropertyOperation ("" for none), UtcTime as written.
    static std::string Message(const std::string &topic, const std::string &operation, const std::string &utcTime,
        const Items &source, const Items &data);
    // The current time in UTC, as UtcTime carries it ("2024-05-01T08:00:00Z").
    static std::string UtcNow();

    // Requests of an operation received so far (answered or not).
    int Count(const std::string &operation);
    // Subscriptions made and neither unsubscribed nor forgotten.
    int LiveSubscriptions();
    // Subscriptions forgotten because they were not renewed in time.
    int Lapsed();
    // Waits until the condition holds, looking again at each request the
    // camera receives and each change of its subscriptions; false at the deadline.
    bool WaitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout);

private:
    struct Subscription
    {
        std::deque<std::string> messages;
        std::chrono::steady_clock::time_point expires;
    };
    // A pull held open for messages: woken through its descriptor.
    struct Waiter
    {
        int id = 0;
        int wake = -1;
    };

    void Accept();
    void Serve(int link);
    bool ReadRequest(int link, std::string &head, std::string &body);
    // The Body content of the answer, or "" to close without one.
    std::string Answer(
        int link, const std::string &path, const std::string &operation, const std::string &body, int &status);
    std::string Pull(int link, int id, const std::string &body, int &status);
    std::string DeviceAnswer(const std::string &operation) const;
    std::string MediaAnswer(const std::string &operation) const;
    std::string Base() const;
    void WakeAll(); // under m_lock
    void Changed(); // under m_lock
    static std::string Fault(Reply reply);
    // The whole HTTP answer of a scripted reply.
    static std::string HttpOf(Reply reply);
    // Whether every request (of the path) gets one reply now, and which; under m_lock.
    bool AllAlike(const std::string &path, const std::string &operation, Reply &reply) const;
    // The subscription, unless unknown or expired (then forgotten); under m_lock.
    Subscription *Live(int id);
    std::string Expiry() const; // a grant from now, as TerminationTime

    Settings m_settings;
    int m_listener = -1;
    int m_stop = -1; // readable once the camera stops
    uint16_t m_port = 0;
    std::thread m_acceptor;

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::thread> m_links;
    std::map<std::string, std::deque<Reply>> m_script;
    std::map<std::string, std::string> m_bodies;
    std::map<std::string, int> m_counts;
    std::map<int, Subscription> m_subscriptions;
    std::vector<std::string> m_initial;
    std::vector<Waiter *> m_waiters;
    uint64_t m_generation = 0; // counts requests and changes of the subscriptions
    int m_nextId = 1;
    bool m_answering = true;
    bool m_allAlike = false;
    Reply m_allReply = Reply::Close;
    bool m_allClockToo = false;
    bool m_eventsAlike = false;
    Reply m_eventsReply = Reply::Close;
    int m_lapsed = 0;
};
