/*
 * Plays an ONVIF camera on a loopback port, so that a client can be tested against scripted
 * replies, failures and events. An acceptor thread hands each connection to its own thread, which
 * reads one POST, takes the operation from the SOAP body, and sends either a scripted reply or one
 * built from the settings. Subscriptions, scripts, counters and the list of held pulls are shared
 * between these threads and the test's thread under m_lock. A held pull sleeps outside that lock
 * on its own eventfd, so calls that change what it should answer must wake it through WakeAll.
 * WaitUntil is the other direction: it lets the test sleep until the camera side reports something
 * through Changed.
 */
#include "COnvifEventSource.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <regex>

namespace {

// Spliced in directly after "<s:Envelope", hence the leading space. Every prefix used in the
// answers below has to be declared here, and a body given to ScriptBody can use the same prefixes
// because it is wrapped in the same envelope.
const char *kNamespaces = " xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
                          " xmlns:tt=\"http://www.onvif.org/ver10/schema\""
                          " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\""
                          " xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\""
                          " xmlns:tev=\"http://www.onvif.org/ver10/events/wsdl\""
                          " xmlns:tmd=\"http://www.onvif.org/ver10/deviceIO/wsdl\""
                          " xmlns:ter=\"http://www.onvif.org/ver10/error\""
                          " xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\""
                          " xmlns:wsa=\"http://www.w3.org/2005/08/addressing\""
                          " xmlns:wsrf-r=\"http://docs.oasis-open.org/wsrf/r-2\""
                          " xmlns:wsrf-bf=\"http://docs.oasis-open.org/wsrf/bf-2\""
                          " xmlns:tns1=\"http://www.onvif.org/ver10/topics\"";

// Limits each wait for more bytes in ReadRequest, not the whole request, so a client that keeps
// sending small pieces is not cut off by it.
constexpr int kReadWaitMs = 10000;
const char *const kEventPath = "/onvif/event_service";
// The subscription's id follows the slash directly, as in /onvif/subscription/7. Answer cuts the
// id off by this length and AllAlike uses it as a prefix, so the slash has to stay.
const char *const kSubscriptionPath = "/onvif/subscription/";
constexpr int kLongestPullMs = 60000;

// Formats a time as UTC for XML, for example 0 becomes 1970-01-01T00:00:00Z. Connections are
// served in parallel, so it uses gmtime_r with its own buffer rather than the shared one of
// gmtime.
std::string Utc(std::time_t at)
{
    std::tm fields {};
    gmtime_r(&at, &fields);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &fields);
    return text;
}

// Works character by character, so the ampersand of an entity it has just written is not escaped
// again. Single quotes pass unchanged, which is fine only because the attributes built here use
// double quotes.
std::string Escape(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Knows the reason text for 200 and 400 and labels any other status as an internal error. The
// length counts the bytes of content, so content must be complete when it is passed in.
std::string Http(int status, const std::string &content)
{
    const char *reason = status == 200 ? "OK" : status == 400 ? "Bad Request" : "Internal Server Error";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason
        + "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " + std::to_string(content.size())
        + "\r\nConnection: close\r\n\r\n" + content;
}

// Goes on after partial writes and gives up silently once the peer is gone. MSG_NOSIGNAL keeps a
// closed connection from raising SIGPIPE, which would by default end the whole test process. Empty
// data sends nothing, which Reply::Close relies on.
void SendAll(int link, const std::string &data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(link, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

// The time a pull asks to wait ("PT10S", "PT1M", "PT0.45S"), in ms.
int PullWaitMs(const std::string &body)
{
    std::smatch match;
    // Both parts are optional, but hours or days do not match and fall to the 1000 ms default, as
    // does a request with no timeout.
    if (!std::regex_search(body, match, std::regex("Timeout>PT(?:([0-9]+)M)?(?:([0-9]+(?:\\.[0-9]+)?)S)?<"))) {
        return 1000;
    }
    const int minutes = match[1].matched ? std::atoi(match[1].str().c_str()) : 0;
    const double seconds = match[2].matched ? std::atof(match[2].str().c_str()) : 0;
    // PT1M30S gives 60000 + 30000 = 90000 and is cut to 60000, while PT0.45S gives 450.
    return std::min(kLongestPullMs, static_cast<int>(minutes * 60000 + seconds * 1000));
}

} // namespace

COnvifEventSource::COnvifEventSource()
    : COnvifEventSource(Settings())
{ }

// Binds to port 0, as local is zeroed, so the system picks a free port and getsockname reads it
// back for Base. The acceptor starts last, once the socket listens and the port is known. If any
// step fails no thread is started, and the destructor closes whatever was opened.
COnvifEventSource::COnvifEventSource(const Settings &settings)
    : m_settings(settings)
{
    m_stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(local);
    if (m_stop < 0 || m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0
        || listen(m_listener, 32) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr *>(&local), &length) != 0) {
        return;
    }
    m_port = ntohs(local.sin_port);
    m_acceptor = std::thread([this] { Accept(); });
}

COnvifEventSource::~COnvifEventSource()
{
    // The stop eventfd is never read, so this one write keeps it readable and ends every poll that
    // includes it: the acceptor's, those reading requests and those holding pulls.
    if (m_stop >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_stop, &one, sizeof(one));
    }
    // The acceptor goes first, because it is what adds to m_links. After this join the list can no
    // longer grow.
    if (m_acceptor.joinable()) {
        m_acceptor.join();
    }
    // The threads are moved out under the lock but joined without it, since a connection that is
    // still finishing may need m_lock itself. The descriptors are closed only after the joins, as
    // the threads poll them until they end.
    std::vector<std::thread> links;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        links.swap(m_links);
    }
    for (std::thread &link : links) {
        link.join();
    }
    if (m_listener >= 0) {
        close(m_listener);
    }
    if (m_stop >= 0) {
        close(m_stop);
    }
}

// Queues the reply once per time, behind those already queued for the operation. Each matching
// request uses up one, and when the queue is empty the normal answer returns. Zero or fewer times
// adds nothing.
void COnvifEventSource::Script(const std::string &operation, Reply reply, int times)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (int i = 0; i < times; ++i) {
        m_script[operation].push_back(reply);
    }
}

// Holds one body per operation: a second call before the request comes replaces the first. It is
// used once, sent with status 200 inside the usual envelope, and waits until queued replies for
// that operation are used up.
void COnvifEventSource::ScriptBody(const std::string &operation, const std::string &body)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bodies[operation] = body;
}

// While this is off, requests are still read and counted but their connections are closed without
// a reply. The wake makes held pulls notice and end the same way instead of waiting out their
// timeout.
void COnvifEventSource::SetAnswering(bool answering)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_answering = answering;
    WakeAll();
}

// Overrides scripts and normal answers until ReplyNormally, without using up anything queued. With
// clockToo false, GetSystemDateAndTime is exempt and keeps its own answer. Held pulls are woken so
// that they take the new reply at once.
void COnvifEventSource::ReplyToAll(Reply reply, bool clockToo)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_allAlike = true;
    m_allReply = reply;
    m_allClockToo = clockToo;
    WakeAll();
}

// Like ReplyToAll, but only for the event service and subscription addresses, so device and media
// requests go on working.
void COnvifEventSource::ReplyToEvents(Reply reply)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_eventsAlike = true;
    m_eventsReply = reply;
    WakeAll();
}

// Lifts only the two blanket replies. Queued scripts, scripted bodies and the SetAnswering state
// stay as they are.
void COnvifEventSource::ReplyNormally()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_allAlike = false;
    m_eventsAlike = false;
}

// Needs m_lock held. The reply for events is checked first, so it wins over the one for all
// requests on its paths. When nothing applies, reply is left untouched, and callers rely on the
// value they put there.
bool COnvifEventSource::AllAlike(const std::string &path, const std::string &operation, Reply &reply) const
{
    if (m_eventsAlike && (path == kEventPath || path.rfind(kSubscriptionPath, 0) == 0)) {
        reply = m_eventsReply;
        return true;
    }
    if (!m_allAlike || (operation == "GetSystemDateAndTime" && !m_allClockToo)) {
        return false;
    }
    reply = m_allReply;
    return true;
}

// Looks up a subscription and drops it if its time has run out. Nothing expires in the background,
// so a lapse is counted only when someone asks here. Needs m_lock held, and the pointer must not
// be used after the lock is released, because another thread may erase the entry.
COnvifEventSource::Subscription *COnvifEventSource::Live(int id)
{
    const auto it = m_subscriptions.find(id);
    if (it == m_subscriptions.end()) {
        return nullptr;
    }
    if (std::chrono::steady_clock::now() >= it->second.expires) {
        m_subscriptions.erase(it); // not renewed in time
        ++m_lapsed;
        Changed();
        return nullptr;
    }
    return &it->second;
}

// Gives wall-clock text for the client, counted from the moment of the call. The limit that Live
// enforces is kept apart, on the steady clock, so a change of system time does not end a
// subscription.
std::string COnvifEventSource::Expiry() const
{
    return Utc(std::time(nullptr) + m_settings.grantedSeconds);
}

// Drops every subscription as if the camera had restarted, without counting them as lapsed. A held
// pull wakes, no longer finds its id and answers with the ResourceUnknown fault.
void COnvifEventSource::Forget()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_subscriptions.clear();
    WakeAll();
    Changed();
}

// Gives each present subscription its own copy, so one client's pull does not take the message
// from another. Subscriptions created later do not get it; SetInitialMessages serves those.
void COnvifEventSource::Notify(const std::string &message)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto &entry : m_subscriptions) {
        entry.second.messages.push_back(message);
    }
    WakeAll();
}

// Takes effect for subscriptions created from now on. Each starts with its own copy of the list
// queued, so its first pull can return at once.
void COnvifEventSource::SetInitialMessages(const std::vector<std::string> &messages)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_initial = messages;
}

// Builds one notification for Notify or SetInitialMessages. Item names and values are escaped, but
// topic, operation and utcTime go in as given and must already be valid XML text. The topic is
// written without its tns1 prefix, which is added here. An empty operation leaves out the
// PropertyOperation attribute and empty data leaves out the Data element, while Source is written
// even when empty.
std::string COnvifEventSource::Message(const std::string &topic, const std::string &operation,
    const std::string &utcTime, const Items &source, const Items &data)
{
    const auto items = [](const Items &list) {
        std::string text;
        for (const auto &item : list) {
            text += "<tt:SimpleItem Name=\"" + Escape(item.first) + "\" Value=\"" + Escape(item.second) + "\"/>";
        }
        return text;
    };
    return "<wsnt:NotificationMessage><wsnt:Topic Dialect=\"http://www.onvif.org/ver10/tev/topicExpression/"
           "ConcreteSet\">tns1:"
        + topic + "</wsnt:Topic><wsnt:Message><tt:Message UtcTime=\"" + utcTime + "\""
        + (operation.empty() ? std::string() : " PropertyOperation=\"" + operation + "\"") + "><tt:Source>"
        + items(source) + "</tt:Source>" + (data.empty() ? std::string() : "<tt:Data>" + items(data) + "</tt:Data>")
        + "</tt:Message></wsnt:Message></wsnt:NotificationMessage>";
}

std::string COnvifEventSource::UtcNow()
{
    return Utc(std::time(nullptr));
}

// Counts requests by the name of the first element in the SOAP body, without its prefix. Requests
// that were refused, scripted or left unanswered are included.
int COnvifEventSource::Count(const std::string &operation)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_counts.find(operation);
    return it == m_counts.end() ? 0 : it->second;
}

// Counts the entries still held. One that has run out stays among them until Live looks it up, so
// calling Lapsed first brings the number up to date.
int COnvifEventSource::LiveSubscriptions()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_subscriptions.size());
}

int COnvifEventSource::Lapsed()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The ids are copied first because Live may erase the entry it is asked about, which would
    // invalidate the iterator of a loop over the map itself.
    std::vector<int> ids;
    for (const auto &entry : m_subscriptions) {
        ids.push_back(entry.first);
    }
    for (const int id : ids) {
        Live(id); // forgets it when it ran out
    }
    return m_lapsed;
}

// Checks the condition at once, again after each Changed, and a last time when the timeout ends. A
// condition that depends on something which does not go through Changed may therefore be noticed
// only at the end.
bool COnvifEventSource::WaitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        // Remembered before the condition runs unlocked. If something changes meanwhile,
        // m_generation already differs from seen and the wait below returns at once, so the change
        // is not missed.
        const uint64_t seen = m_generation;
        guard.unlock();
        // Count, LiveSubscriptions and Lapsed each take m_lock, and locking a std::mutex twice
        // from one thread is not allowed.
        const bool done = condition(); // it may ask the camera, so not under the lock
        guard.lock();
        if (done) {
            return true;
        }
        if (!m_changed.wait_until(guard, deadline, [&] { return m_generation != seen; })) {
            guard.unlock();
            return condition();
        }
    }
}

// Needs m_lock held, as WaitUntil compares m_generation under it. The counter, not the
// notification alone, is what tells a real change from a spurious wakeup.
void COnvifEventSource::Changed()
{
    ++m_generation;
    m_changed.notify_all();
}

// Needs m_lock held. The list points to Waiter objects on the stacks of threads inside Pull, and
// each removes itself under the same lock before it goes. The write stays in the eventfd until
// read, so it also reaches a pull that has released the lock but not yet begun to poll.
void COnvifEventSource::WakeAll()
{
    const uint64_t one = 1;
    for (Waiter *waiter : m_waiters) {
        [[maybe_unused]] const ssize_t written = write(waiter->wake, &one, sizeof(one));
    }
}

std::string COnvifEventSource::Base() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void COnvifEventSource::Accept()
{
    for (;;) {
        // The stop event is polled together with the listener, because a blocking accept could not
        // be ended by the destructor.
        pollfd entries[2] = { { m_listener, POLLIN, 0 }, { m_stop, POLLIN, 0 } };
        if (poll(entries, 2, -1) < 0 || (entries[1].revents & POLLIN)) {
            return;
        }
        const int link = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (link < 0) {
            continue;
        }
        // The new thread may reach m_lock before it is stored and then simply waits. Finished
        // threads stay in m_links until the destructor joins them.
        std::lock_guard<std::mutex> guard(m_lock);
        m_links.emplace_back([this, link] {
            Serve(link);
            close(link);
        });
    }
}

// Collects bytes until the header and the announced body are complete. Returns false on timeout,
// on a closed connection or when the camera stops, and then head and body are not set.
bool COnvifEventSource::ReadRequest(int link, std::string &head, std::string &body)
{
    std::string data;
    char buffer[16384];
    size_t headEnd = std::string::npos;
    size_t need = 0;
    for (;;) {
        pollfd entries[2] = { { link, POLLIN, 0 }, { m_stop, POLLIN, 0 } };
        if (poll(entries, 2, kReadWaitMs) <= 0 || (entries[1].revents & POLLIN)) {
            return false;
        }
        const ssize_t got = recv(link, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            return false;
        }
        data.append(buffer, static_cast<size_t>(got));
        // Searches all data received so far, so a blank line split between two reads is still
        // found. The assignment in the condition makes this run only until the header's end is
        // known. Without a Content-Length the body counts as empty.
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::smatch match;
            const std::string lines = data.substr(0, headEnd);
            need = std::regex_search(lines, match, std::regex("Content-Length: *([0-9]+)", std::regex::icase))
                ? std::stoul(match[1].str())
                : 0;
        }
        // The 4 is the blank line itself. With a 200-byte header and a Content-Length of 50, the
        // request is complete at 254 bytes.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + need) {
            head = data.substr(0, headEnd);
            body = data.substr(headEnd + 4, need);
            return true;
        }
    }
}

// Handles one request per connection; the caller closes the link afterwards, so returning without
// sending is how a dropped connection is played. The order of precedence is silence, blanket
// reply, queued reply, scripted body, then the normal answer.
void COnvifEventSource::Serve(int link)
{
    std::string head;
    std::string body;
    if (!ReadRequest(link, head, body)) {
        return;
    }
    std::smatch match;
    const std::string path = std::regex_search(head, match, std::regex("^POST ([^ ]+) ")) ? match[1].str() : "";
    // For a body starting <s:Body><tev:PullMessages> this gives PullMessages, whatever prefix the
    // client chose. If nothing matches, the name is empty and is counted and refused under that
    // name.
    const std::string operation
        = std::regex_search(body, match, std::regex("Body>\\s*<(?:[A-Za-z0-9_-]+:)?([A-Za-z0-9_]+)")) ? match[1].str()
                                                                                                      : "";
    bool scripted = false;
    Reply reply = Reply::Close;
    std::string scriptedBody;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Counted before any decision about the reply, so a test waiting on Count sees the request
        // even if it is never answered, and possibly before the answer is sent.
        ++m_counts[operation];
        Changed();
        if (!m_answering) {
            return;
        }
        auto it = m_script.find(operation);
        if (AllAlike(path, operation, reply)) {
            scripted = true;
        } else if (it != m_script.end() && !it->second.empty()) {
            scripted = true;
            reply = it->second.front();
            it->second.pop_front();
        } else if (m_bodies.count(operation)) {
            scriptedBody = m_bodies[operation];
            m_bodies.erase(operation);
        }
    }
    int status = 200;
    std::string content;
    if (scripted) {
        SendAll(link, HttpOf(reply));
        return;
    }
    if (!scriptedBody.empty()) {
        content = scriptedBody;
    } else {
        // Runs without m_lock held, because Answer and Pull take it themselves and a pull may be
        // held for up to a minute. Status comes back as an HTTP status, or as -1 when a blanket
        // reply overtook a held pull.
        content = Answer(link, path, operation, body, status);
        if (status < 0) {
            // A held pull that every request's reply overtook.
            std::lock_guard<std::mutex> guard(m_lock);
            // Asks again for the reply, since Pull reports only that there was one. If
            // ReplyNormally came in between, reply is still Close and nothing is sent.
            AllAlike(path, operation, reply);
            SendAll(link, HttpOf(reply));
            return;
        }
        // Only a pull that ended without an answer gets here: the camera went silent or is
        // stopping, or the client left.
        if (content.empty()) {
            return;
        }
    }
    SendAll(link,
        Http(status,
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope") + kNamespaces + "><s:Body>" + content
                + "</s:Body></s:Envelope>"));
}

// Turns a scripted reply into the complete bytes of a response. Close becomes an empty string, so
// the client sees the connection end without an answer.
std::string COnvifEventSource::HttpOf(Reply reply)
{
    switch (reply) {
    case Reply::Close:
        return std::string();
    case Reply::Unauthorized:
        return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"scripted\", qop=\"auth\", nonce=\""
            + std::to_string(std::rand()) + "a5c0\", algorithm=MD5\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    case Reply::ServerError:
    case Reply::NotFound: {
        const std::string line = reply == Reply::NotFound ? "404 Not Found" : "500 Internal Server Error";
        const std::string page = "<html><body><h1>" + line + "</h1></body></html>";
        return "HTTP/1.1 " + line + "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(page.size())
            + "\r\nConnection: close\r\n\r\n" + page;
    }
    case Reply::Unreadable:
        // Success by status, but the envelope carries a DOCTYPE, which SOAP does not allow, so a
        // strict client has to reject it.
        return Http(200,
            std::string(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE s:Envelope [<!ENTITY x \"x\">]><s:Envelope")
                + kNamespaces + "><s:Body><tds:GetSystemDateAndTimeResponse/></s:Body></s:Envelope>");
    default:
        // The remaining replies are SOAP faults. Those that blame the sender go out with 400 and
        // those that blame the receiver with 500, in line with the codes written by Fault.
        return Http(reply == Reply::ResourceUnknown || reply == Reply::NotAuthorized ? 400 : 500,
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope") + kNamespaces + "><s:Body>"
                + Fault(reply) + "</s:Body></s:Envelope>");
    }
}

std::string COnvifEventSource::Fault(Reply reply)
{
    switch (reply) {
    case Reply::ResourceUnknown:
        // As WS-BaseFaults carries it: the fault's kind in its detail.
        return "<s:Fault><s:Code><s:Value>s:Sender</s:Value></s:Code><s:Reason><s:Text xml:lang=\"en\">No such "
               "subscription</s:Text></s:Reason><s:Detail><wsrf-r:ResourceUnknownFault><wsrf-bf:Timestamp>"
            + UtcNow() + "</wsrf-bf:Timestamp></wsrf-r:ResourceUnknownFault></s:Detail></s:Fault>";
    case Reply::Refuse:
        return "<s:Fault><s:Code><s:Value>s:Receiver</s:Value><s:Subcode><s:Value>ter:Action</s:Value></s:Subcode>"
               "</s:Code><s:Reason><s:Text xml:lang=\"en\">Not now</s:Text></s:Reason></s:Fault>";
    case Reply::NotAuthorized:
        return "<s:Fault><s:Code><s:Value>s:Sender</s:Value><s:Subcode><s:Value>ter:NotAuthorized</s:Value>"
               "</s:Subcode></s:Code><s:Reason><s:Text xml:lang=\"en\">Sender not authorized</s:Text></s:Reason>"
               "</s:Fault>";
    default:
        return "<s:Fault><s:Code><s:Value>s:Receiver</s:Value><s:Subcode><s:Value>ter:ActionNotSupported</s:Value>"
               "</s:Subcode></s:Code><s:Reason><s:Text xml:lang=\"en\">Not offered</s:Text></s:Reason></s:Fault>";
    }
}

// Returns the content of the SOAP body and changes status only when it is not 200. Requests to a
// subscription's address are told apart by path, the rest by operation name alone, whichever
// service address they were sent to.
std::string COnvifEventSource::Answer(
    int link, const std::string &path, const std::string &operation, const std::string &body, int &status)
{
    const std::string subscriptionPath = kSubscriptionPath;
    if (path.rfind(subscriptionPath, 0) == 0) {
        const int id = std::atoi(path.c_str() + subscriptionPath.size());
        // Comes before the lock is taken, as Pull locks m_lock itself and may hold the request for
        // long.
        if (operation == "PullMessages") {
            return Pull(link, id, body, status);
        }
        std::lock_guard<std::mutex> guard(m_lock);
        Subscription *subscription = Live(id);
        if (!subscription) {
            status = 400;
            return Fault(Reply::ResourceUnknown);
        }
        if (operation == "Renew") {
            // Grants the configured time from now, whatever time the client asked for.
            subscription->expires = std::chrono::steady_clock::now() + std::chrono::seconds(m_settings.grantedSeconds);
            return "<wsnt:RenewResponse><wsnt:TerminationTime>" + Expiry() + "</wsnt:TerminationTime><wsnt:CurrentTime>"
                + UtcNow() + "</wsnt:CurrentTime></wsnt:RenewResponse>";
        }
        if (operation == "Unsubscribe") {
            m_subscriptions.erase(id);
            Changed();
            return "<wsnt:UnsubscribeResponse/>";
        }
    } else if (operation == "CreatePullPointSubscription") {
        std::lock_guard<std::mutex> guard(m_lock);
        // Ids are not reused, so the address of an ended subscription cannot reach a newer one and
        // gets ResourceUnknown instead.
        const int id = m_nextId++;
        Subscription &subscription = m_subscriptions[id];
        subscription.messages.assign(m_initial.begin(), m_initial.end());
        subscription.expires = std::chrono::steady_clock::now() + std::chrono::seconds(m_settings.grantedSeconds);
        Changed();
        return "<tev:CreatePullPointSubscriptionResponse><tev:SubscriptionReference><wsa:Address>" + Base()
            + subscriptionPath + std::to_string(id) + "</wsa:Address></tev:SubscriptionReference><wsnt:CurrentTime>"
            + UtcNow() + "</wsnt:CurrentTime><wsnt:TerminationTime>" + Expiry()
            + "</wsnt:TerminationTime></tev:CreatePullPointSubscriptionResponse>";
    } else if (operation == "GetDigitalInputs" && !m_settings.inputTokens.empty()) {
        std::string inputs = "<tmd:GetDigitalInputsResponse>";
        for (const std::string &token : m_settings.inputTokens) {
            inputs += "<tmd:DigitalInputs token=\"" + Escape(token) + "\" IdleState=\"closed\"/>";
        }
        return inputs + "</tmd:GetDigitalInputsResponse>";
    } else if (operation != "GetCapabilities" || m_settings.capabilities) {
        // Each of the two returns an empty string for operations it does not know. Those reach the
        // ActionNotSupported fault below, as do GetCapabilities when switched off,
        // GetDigitalInputs without tokens, and a live subscription's other operations.
        std::string answer = DeviceAnswer(operation);
        if (answer.empty()) {
            answer = MediaAnswer(operation);
        }
        if (!answer.empty()) {
            return answer;
        }
    }
    status = 500;
    return Fault(Reply::ActionNotSupported);
}

// Holds the request until there are messages, the wait ends, the subscription is gone or a blanket
// reply applies. An empty return with status unchanged means that the connection should just be
// closed. Each way out has to close waiter.wake.
std::string COnvifEventSource::Pull(int link, int id, const std::string &body, int &status)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PullWaitMs(body));
    Waiter waiter;
    waiter.id = id;
    waiter.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::unique_lock<std::mutex> guard(m_lock);
    std::string messages;
    bool known = false;
    for (;;) {
        if (!m_answering) {
            close(waiter.wake);
            return std::string(); // gone while the pull was held
        }
        Reply reply = Reply::Close;
        // The bare subscription prefix is enough for AllAlike to treat this as an event request,
        // so both kinds of blanket reply end a held pull.
        if (AllAlike(kSubscriptionPath, "PullMessages", reply)) {
            close(waiter.wake);
            status = -1;
            return std::string();
        }
        // Looked up again on every round, since the entry may have been erased while the lock was
        // released. A lapse is noticed only on waking: with 5 s granted and an undisturbed 10 s
        // pull, the fault comes after 10 s.
        Subscription *subscription = Live(id);
        known = subscription != nullptr;
        if (!known || !subscription->messages.empty() || std::chrono::steady_clock::now() >= deadline) {
            // Takes at most 16 messages in order, so of 20 queued, 4 remain for the next pull. At
            // the deadline the queue may be empty, and the response then carries no messages.
            for (int count = 0; known && !subscription->messages.empty() && count < 16; ++count) {
                messages += subscription->messages.front();
                subscription->messages.pop_front();
            }
            break;
        }
        // Registered before the lock is released, so a change made right after the checks above
        // already finds this waiter and wakes it.
        m_waiters.push_back(&waiter);
        guard.unlock();
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entries[3] = { { link, POLLIN, 0 }, { waiter.wake, POLLIN, 0 }, { m_stop, POLLIN, 0 } };
        // A negative timeout would make poll wait forever, hence the lower limit of 0 when the
        // deadline has already passed.
        const int ready = poll(entries, 3, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        uint64_t count = 0;
        // Empties the eventfd, or the next poll would return at once. It is non-blocking, so
        // reading without a pending wake returns immediately.
        [[maybe_unused]] const ssize_t got = read(waiter.wake, &count, sizeof(count));
        guard.lock();
        m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), &waiter), m_waiters.end());
        // The client has nothing more to send after its request, so a readable link is taken as
        // its hanging up. Messages are removed only just before the answer, so they stay queued
        // for a later pull.
        if (ready > 0 && ((entries[0].revents & (POLLIN | POLLHUP | POLLERR)) || (entries[2].revents & POLLIN))) {
            close(waiter.wake);
            return std::string(); // the client gave up, or the camera stops: nothing is taken
        }
    }
    guard.unlock();
    close(waiter.wake);
    if (!known) {
        status = 400;
        return Fault(Reply::ResourceUnknown);
    }
    return "<tev:PullMessagesResponse><tev:CurrentTime>" + UtcNow() + "</tev:CurrentTime><tev:TerminationTime>"
        + Expiry() + "</tev:TerminationTime>" + messages + "</tev:PullMessagesResponse>";
}

// Answers the device service's operations, or returns an empty string so that Answer can try
// MediaAnswer. It reads only the settings and the port, so it needs no lock.
std::string COnvifEventSource::DeviceAnswer(const std::string &operation) const
{
    const std::string base = Base();
    // The DeviceIO service is announced only when there are input tokens, the same condition under
    // which Answer replies to GetDigitalInputs.
    const bool deviceIo = !m_settings.inputTokens.empty();
    if (operation == "GetSystemDateAndTime") {
        std::time_t now = std::time(nullptr);
        std::tm utc {};
        gmtime_r(&now, &utc);
        return "<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime><tt:DateTimeType>Manual</tt:DateTimeType>"
               "<tt:DaylightSavings>false</tt:DaylightSavings><tt:UTCDateTime><tt:Time><tt:Hour>"
            + std::to_string(utc.tm_hour) + "</tt:Hour><tt:Minute>" + std::to_string(utc.tm_min)
            + "</tt:Minute><tt:Second>" + std::to_string(utc.tm_sec) + "</tt:Second></tt:Time><tt:Date><tt:Year>"
            + std::to_string(utc.tm_year + 1900) + "</tt:Year><tt:Month>" + std::to_string(utc.tm_mon + 1)
            + "</tt:Month><tt:Day>" + std::to_string(utc.tm_mday)
            + "</tt:Day></tt:Date></tt:UTCDateTime></tds:SystemDateAndTime></tds:GetSystemDateAndTimeResponse>";
    }
    if (operation == "GetCapabilities") {
        // The events setting decides only whether the service is announced, here and in
        // GetServices; CreatePullPointSubscription is answered either way. The 3 input connectors
        // are fixed and do not follow the number of tokens.
        return "<tds:GetCapabilitiesResponse><tds:Capabilities><tt:Device><tt:XAddr>" + base
            + "/onvif/device_service</tt:XAddr><tt:IO><tt:InputConnectors>3</tt:InputConnectors><tt:RelayOutputs>1"
              "</tt:RelayOutputs></tt:IO></tt:Device>"
            + (m_settings.events ? "<tt:Events><tt:XAddr>" + base
                        + "/onvif/event_service</tt:XAddr><tt:WSPullPointSupport>true</tt:WSPullPointSupport>"
                          "</tt:Events>"
                                 : std::string())
            + "<tt:Media><tt:XAddr>" + base + "/onvif/media_service</tt:XAddr></tt:Media>"
            + (deviceIo ? "<tt:Extension><tt:DeviceIO><tt:XAddr>" + base
                        + "/onvif/deviceio_service</tt:XAddr><tt:RelayOutputs>1</tt:RelayOutputs></tt:DeviceIO>"
                          "</tt:Extension>"
                        : std::string())
            + "</tds:Capabilities></tds:GetCapabilitiesResponse>";
    }
    if (operation == "GetServices") {
        const auto service = [&](const char *ns, const char *path, const std::string &capabilities) {
            return std::string("<tds:Service><tds:Namespace>") + ns + "</tds:Namespace><tds:XAddr>" + base + path
                + "</tds:XAddr>" + capabilities
                + "<tds:Version><tt:Major>2</tt:Major><tt:Minor>60</tt:Minor></tds:Version></tds:Service>";
        };
        return "<tds:GetServicesResponse>"
            + service("http://www.onvif.org/ver10/device/wsdl", "/onvif/device_service", "")
            + service("http://www.onvif.org/ver10/media/wsdl", "/onvif/media_service", "")
            + (m_settings.events ? service("http://www.onvif.org/ver10/events/wsdl", "/onvif/event_service", "")
                                 : std::string())
            + (deviceIo ? service("http://www.onvif.org/ver10/deviceIO/wsdl", "/onvif/deviceio_service",
                   "<tds:Capabilities><tmd:Capabilities VideoSources=\"2\" VideoOutputs=\"0\" AudioSources=\"0\""
                   " AudioOutputs=\"0\" RelayOutputs=\"1\" DigitalInputs=\""
                       + std::to_string(m_settings.inputTokens.size()) + "\" SerialPorts=\"0\"/></tds:Capabilities>")
                        : std::string())
            + "</tds:GetServicesResponse>";
    }
    if (operation == "GetDeviceInformation") {
        return "<tds:GetDeviceInformationResponse><tds:Manufacturer>Scripted</tds:Manufacturer><tds:Model>Events"
               "</tds:Model><tds:FirmwareVersion>1.0</tds:FirmwareVersion><tds:SerialNumber>EVT-1</tds:SerialNumber>"
               "<tds:HardwareId>1</tds:HardwareId></tds:GetDeviceInformationResponse>";
    }
    if (operation == "GetScopes") {
        return "<tds:GetScopesResponse><tds:Scopes><tt:ScopeDef>Fixed</tt:ScopeDef><tt:ScopeItem>"
               "onvif://www.onvif.org/type/video_encoder</tt:ScopeItem></tds:Scopes></tds:GetScopesResponse>";
    }
    return std::string();
}

// Describes two video sources with two streams each. The tokens tie the answers together: the
// source token in a profile must equal one listed by GetVideoSources.
std::string COnvifEventSource::MediaAnswer(const std::string &operation) const
{
    if (operation == "GetVideoSources") {
        std::string sources = "<trt:GetVideoSourcesResponse>";
        for (const char *token : { "vs-front", "vs-back" }) {
            sources += std::string("<trt:VideoSources token=\"") + token
                + "\"><tt:Framerate>25</tt:Framerate><tt:Resolution><tt:Width>1920</tt:Width><tt:Height>1080"
                  "</tt:Height></tt:Resolution></trt:VideoSources>";
        }
        return sources + "</trt:GetVideoSourcesResponse>";
    }
    if (operation == "GetProfiles") {
        std::string profiles = "<trt:GetProfilesResponse>";
        // Gives prof-back-main, prof-back-sub, prof-front-main and prof-front-sub, in that order.
        // The back comes first here but second among the sources, so matching by position would
        // swap the two; only the token links them. Both streams of a place share one source
        // configuration, hence its use count of 2.
        for (const char *place : { "back", "front" }) {
            for (const char *stream : { "main", "sub" }) {
                profiles += std::string("<trt:Profiles token=\"prof-") + place + "-" + stream
                    + "\" fixed=\"true\"><tt:Name>" + place + "</tt:Name><tt:VideoSourceConfiguration token=\"vsc-"
                    + place + "\"><tt:Name>" + place + "</tt:Name><tt:UseCount>2</tt:UseCount><tt:SourceToken>vs-"
                    + place
                    + "</tt:SourceToken><tt:Bounds x=\"0\" y=\"0\" width=\"1920\" height=\"1080\"/>"
                      "</tt:VideoSourceConfiguration><tt:VideoEncoderConfiguration token=\"enc\"><tt:Name>enc"
                      "</tt:Name><tt:UseCount>1</tt:UseCount><tt:Encoding>H264</tt:Encoding><tt:Resolution>"
                      "<tt:Width>1920</tt:Width><tt:Height>1080</tt:Height></tt:Resolution>"
                      "</tt:VideoEncoderConfiguration></trt:Profiles>";
            }
        }
        return profiles + "</trt:GetProfilesResponse>";
    }
    // An empty response is a valid answer meaning none, unlike the fault that an unknown operation
    // gets.
    if (operation == "GetAudioSources" || operation == "GetAudioOutputs") {
        return "<trt:" + operation + "Response/>";
    }
    return std::string();
}
