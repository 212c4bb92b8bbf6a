#include "CPelvaneEvents.h"

#include "CPelvaneXml.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstring>

using pelvanexml::Attribute;
using pelvanexml::Child;
using pelvanexml::LocalName;
using pelvanexml::PathText;

namespace {

const char *kEventsNs = "http://www.onvif.org/ver10/events/wsdl/";
// A subscription lives this long unless renewed: one left behind (on a
// device that stopped answering on it) ends by itself.
constexpr int kTerminationSeconds = 60;
constexpr int kRenewEverySeconds = 20;
// A pull answered sooner than this did not wait for messages.
constexpr int kEarlyMs = 2000;

// No answer came: the connection failed or was closed, or the wait ran out.
bool NoAnswer(int rc)
{
    return rc == PELVANE_ERR_OFFLINE || rc == PELVANE_ERR_TIMEOUT;
}

// Whether a fault says the device does not know the subscription (in its
// subcodes, or as WS-BaseFaults has it, in its detail).
bool Forgotten(const CPelvaneSoap::Answer &answer)
{
    const TiXmlElement *fault = answer.body;
    if (!fault || LocalName(fault) != "Fault") {
        return false;
    }
    const auto unknown = [](const std::string &name) {
        const size_t colon = name.find(':');
        return name.compare(colon == std::string::npos ? 0 : colon + 1, 15, "ResourceUnknown") == 0;
    };
    for (const TiXmlElement *sub = Child(Child(fault, "Code"), "Subcode"); sub; sub = Child(sub, "Subcode")) {
        if (unknown(PathText(sub, "Value"))) {
            return true;
        }
    }
    const TiXmlElement *detail = Child(fault, "Detail");
    for (const TiXmlElement *e = detail ? detail->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        if (unknown(LocalName(e))) {
            return true;
        }
    }
    return false;
}

} // namespace

CPelvaneEvents::CPelvaneEvents(
    CPelvaneSession *session, std::function<void(const Pelvane_AlarmInfo &)> alarm, std::function<void()> lost)
    : m_pull(std::make_shared<Pull>())
{
    m_pull->session = session;
    m_pull->alarm = std::move(alarm);
    m_pull->lost = std::move(lost);
}

CPelvaneEvents::~CPelvaneEvents()
{
    Stop();
}

int CPelvaneEvents::Start()
{
    CPelvaneSession *session = m_pull->session;
    const int rc = Create(*m_pull);
    if (NoAnswer(rc) || rc == PELVANE_ERR_NOT_SUPPORTED) {
        return rc; // nothing to subscribe to
    }
    if (rc != PELVANE_OK) {
        Failing(*m_pull, "the device refused it"); // asked again from the thread
    }
    // The thread keeps the log-in while it runs: a callback that logs out
    // does not free it under the thread. (A log-in nobody shares is kept by
    // its owner, which stops us first.) Held by the thread, not by the pull's
    // state, which the log-in owns through us.
    m_thread = std::thread([pull = m_pull, keep = session->weak_from_this().lock()]() mutable {
        Run(*pull);
        if (pull->unsubscribeOnExit.load()) {
            Unsubscribe(*pull);
        }
        keep.reset(); // may end the log-in here, while the pull's state is still ours
    });
    return PELVANE_OK;
}

void CPelvaneEvents::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_pull->pauseLock);
        m_pull->stop.store(true);
    }
    m_pull->pauseEnd.notify_all();
    m_pull->cancel.Fire();
    if (!m_thread.joinable()) {
        return;
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        // From inside a callback: the thread leaves it, finds itself stopped
        // and unsubscribes with its own share of what it needs.
        m_pull->unsubscribeOnExit.store(true);
        m_thread.detach();
        return;
    }
    m_thread.join();
    Unsubscribe(*m_pull);
}

int CPelvaneEvents::Create(Pull &pull)
{
    CPelvaneSession *session = pull.session;
    CPelvaneSoap::Answer answer;
    const int rc = session->Request(session->Events(), std::string(kEventsNs) + "CreatePullPointSubscription",
        "<tev:CreatePullPointSubscription><tev:InitialTerminationTime>PT" + std::to_string(kTerminationSeconds)
            + "S</tev:InitialTerminationTime></tev:CreatePullPointSubscription>",
        answer, 0, &pull.cancel);
    if (rc != PELVANE_OK) {
        return rc;
    }
    const std::string address = PathText(answer.body, "SubscriptionReference/Address");
    const size_t scheme = address.find("://");
    const size_t path = scheme == std::string::npos ? std::string::npos : address.find('/', scheme + 3);
    if (path == std::string::npos) {
        return PELVANE_ERR_ANSWER;
    }
    pull.endpoint = session->Events();
    pull.endpoint.path = address.substr(path);
    return PELVANE_OK;
}

int CPelvaneEvents::Renew(Pull &pull, bool &forgotten)
{
    CPelvaneSoap::Answer answer;
    const int rc
        = pull.session->Request(pull.endpoint, "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/RenewRequest",
            "<wsnt:Renew><wsnt:TerminationTime>PT" + std::to_string(kTerminationSeconds)
                + "S</wsnt:TerminationTime></wsnt:Renew>",
            answer, 0, &pull.cancel);
    forgotten = rc != PELVANE_OK && Forgotten(answer);
    return rc;
}

void CPelvaneEvents::Unsubscribe(Pull &pull, bool cancellable)
{
    CPelvaneSoap::Answer answer;
    pull.session->Request(pull.endpoint, "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/UnsubscribeRequest",
        "<wsnt:Unsubscribe/>", answer, 2000, cancellable ? &pull.cancel : nullptr);
}

bool CPelvaneEvents::Pause(Pull &pull, int pauseMs)
{
    if (pauseMs > 0) {
        std::unique_lock<std::mutex> lock(pull.pauseLock);
        pull.pauseEnd.wait_for(lock, std::chrono::milliseconds(pauseMs), [&pull] { return pull.stop.load(); });
    }
    return !pull.stop.load();
}

void CPelvaneEvents::Failing(Pull &pull, const char *why)
{
    if (!pull.failing) {
        pull.failing = true;
        qWarning(
            "Pelvane: the alarm subscription of %s is lost (%s); it is made again", pull.session->Where().c_str(), why);
    }
}

bool CPelvaneEvents::Present(Pull &pull)
{
    if (pull.session->StillAnswers(&pull.cancel)) {
        return !pull.stop.load();
    }
    if (pull.stop.load()) {
        return false;
    }
    qWarning("Pelvane: %s no longer answers: its log-in is lost", pull.session->Where().c_str());
    pull.lost(); // may stop us (a log-out): the device is gone, so no unsubscribe follows
    pull.unsubscribeOnExit.store(false);
    return false;
}

bool CPelvaneEvents::ReadMessage(const TiXmlElement *message, const CPelvaneSession &session, Message &out)
{
    Pelvane_AlarmInfo &alarm = out.alarm;
    memset(&alarm, 0, sizeof(alarm));
    alarm.Channel = -1;
    out.operation = Operation::None;
    std::string topic = QString::fromStdString(PathText(message, "Topic")).trimmed().toStdString();
    const size_t colon = topic.find(':');
    if (colon != std::string::npos && topic.find('/') > colon) {
        topic = topic.substr(colon + 1); // drop the topic's namespace prefix
    }
    pelvanexml::CopyField(alarm.Topic, sizeof(alarm.Topic), topic);
    if (topic.find("Motion") != std::string::npos) {
        alarm.Event = 1;
    } else if (topic.find("DigitalInput") != std::string::npos || topic.find("LogicalState") != std::string::npos) {
        alarm.Event = 2;
    } else if (topic.find("Tamper") != std::string::npos || topic.find("GlobalSceneChange") != std::string::npos) {
        alarm.Event = 3;
    }
    const TiXmlElement *inner = Child(Child(message, "Message"), "Message");
    if (!inner) {
        return false;
    }
    const std::string operation = Attribute(inner, "PropertyOperation");
    out.operation = operation == "Initialized" ? Operation::Initialized
        : operation == "Changed"               ? Operation::Changed
        : operation == "Deleted"               ? Operation::Deleted
                                               : Operation::None;
    // A time without a zone is UTC, whatever the PC's zone.
    QDateTime time = QDateTime::fromString(QString::fromStdString(Attribute(inner, "UtcTime")), Qt::ISODateWithMs);
    if (time.isValid() && time.timeSpec() == Qt::LocalTime) {
        time.setTimeSpec(Qt::UTC);
    }
    if (time.isValid()) {
        const QDateTime utc = time.toUTC();
        alarm.Year = utc.date().year();
        alarm.Month = utc.date().month();
        alarm.Day = utc.date().day();
        alarm.Hour = utc.time().hour();
        alarm.Minute = utc.time().minute();
        alarm.Second = utc.time().second();
    }
    // The channel: an input's index from its token; a video source's from
    // its token, or from its configuration's through the profiles.
    out.property = topic;
    std::string named;
    for (const TiXmlElement *item = Child(Child(inner, "Source"), "SimpleItem"); item;
         item = item->NextSiblingElement()) {
        const std::string name = Attribute(item, "Name");
        const std::string value = Attribute(item, "Value");
        out.property += "|" + name + "=" + value;
        int channel = -1;
        if (alarm.Event == 2) {
            channel = session.InputIndexOf(value);
        } else if (name == "VideoSourceConfigurationToken") {
            channel = session.ChannelOfSourceConfiguration(value);
        } else {
            channel = session.ChannelOfSource(value);
            if (channel < 0) {
                channel = session.ChannelOfSourceConfiguration(value);
            }
        }
        if (channel >= 0 && alarm.Channel < 0) {
            alarm.Channel = channel;
            named = value;
        }
        if (named.empty()) {
            pelvanexml::CopyField(alarm.Source, sizeof(alarm.Source), value);
        }
    }
    if (!named.empty()) {
        pelvanexml::CopyField(alarm.Source, sizeof(alarm.Source), named);
    }
    // The state is the item named for it; else the first boolean item.
    static const char *const kStateItems[] = { "State", "IsMotion", "LogicalState", "IsTamper" };
    const TiXmlElement *data = Child(inner, "Data");
    const TiXmlElement *state = nullptr;
    for (const char *stateName : kStateItems) {
        for (const TiXmlElement *item = Child(data, "SimpleItem"); item && !state; item = item->NextSiblingElement()) {
            if (Attribute(item, "Name") == stateName) {
                state = item;
            }
        }
    }
    for (const TiXmlElement *item = Child(data, "SimpleItem"); item && !state; item = item->NextSiblingElement()) {
        const std::string value = Attribute(item, "Value");
        if (value == "true" || value == "false") {
            state = item;
        }
    }
    const std::string value = Attribute(state, "Value");
    alarm.Status = value == "true" || value == "1" ? 1 : 0;
    return true;
}

bool CPelvaneEvents::Admit(std::map<std::string, bool> &active, Message &message)
{
    const bool on = message.alarm.Status != 0;
    switch (message.operation) {
    case Operation::Changed:
        active[message.property] = on;
        return true;
    case Operation::Initialized: {
        // The state now: an alarm only where it differs from what was reported.
        bool &was = active[message.property];
        const bool changed = was != on;
        was = on;
        return changed;
    }
    case Operation::Deleted: {
        const auto it = active.find(message.property);
        if (it == active.end() || !it->second) {
            return false;
        }
        active.erase(it);
        message.alarm.Status = 0;
        return true;
    }
    default:
        return true; // not a property: an event as it comes
    }
}

int CPelvaneEvents::NextPauseMs(int pauseMs, bool messages, bool failed, bool early)
{
    if (messages || (!failed && !early)) {
        return 0;
    }
    return pauseMs <= 0 ? kFirstPauseMs : std::min(pauseMs * 2, kLongestPauseMs);
}

void CPelvaneEvents::Run(Pull &pull)
{
    using Clock = std::chrono::steady_clock;
    auto renewed = Clock::now();
    int pauseMs = 0;
    if (pull.failing) {
        pauseMs = kFirstPauseMs; // refused at the start
        if (!Pause(pull, pauseMs)) {
            return;
        }
    }
    while (!pull.stop.load()) {
        if (pull.endpoint.path.empty()) {
            const int rc = Create(pull);
            if (pull.stop.load()) {
                return;
            }
            if (rc == PELVANE_OK) {
                renewed = Clock::now();
                continue;
            }
            if (!Present(pull)) {
                return;
            }
            Failing(pull, "the device refused it");
            pauseMs = NextPauseMs(pauseMs, false, true, true);
            if (!Pause(pull, pauseMs)) {
                return;
            }
            continue;
        }
        const auto started = Clock::now();
        CPelvaneSoap::Answer answer;
        const int rc
            = pull.session->Request(pull.endpoint, std::string(kEventsNs) + "PullPointSubscription/PullMessagesRequest",
                "<tev:PullMessages><tev:Timeout>PT" + std::to_string(kPullSeconds)
                    + "S</tev:Timeout><tev:MessageLimit>16</tev:MessageLimit></tev:PullMessages>",
                answer, pull.session->WaitMs() + kPullSeconds * 1000, &pull.cancel);
        if (pull.stop.load()) {
            return;
        }
        // After any failure the device's clock is read again: it tells
        // whether the device still answers, and a device that restarted may
        // have another time, which the signatures need.
        if (rc != PELVANE_OK && !Present(pull)) {
            return;
        }
        if (rc != PELVANE_OK && Forgotten(answer)) {
            Failing(pull, "the device no longer has it");
            pull.endpoint.path.clear();
            pauseMs = NextPauseMs(pauseMs, false, true, true);
            if (!Pause(pull, pauseMs)) {
                return;
            }
            continue;
        }
        if (rc != PELVANE_OK) {
            // A fault of the event channel while the device answers: the
            // subscription is renewed if the device still has it, else made again.
            Failing(pull, NoAnswer(rc) ? "a pull had no answer" : "a pull failed");
            pauseMs = NextPauseMs(pauseMs, false, true, true);
            if (!Pause(pull, pauseMs)) {
                return;
            }
            bool forgotten = false;
            const int renew = Renew(pull, forgotten);
            if (pull.stop.load() || (NoAnswer(renew) && !Present(pull))) {
                return;
            }
            if (renew == PELVANE_OK) {
                renewed = Clock::now();
                continue;
            }
            if (!forgotten && !NoAnswer(renew)) {
                Unsubscribe(pull, true); // it answers, so the old one is not left behind
            }
            pull.endpoint.path.clear();
            continue;
        }
        if (pull.failing) {
            pull.failing = false;
            qInfo("Pelvane: the alarm subscription of %s works again", pull.session->Where().c_str());
        }
        bool messages = false;
        for (const TiXmlElement *e = answer.body->FirstChildElement(); e && !pull.stop.load();
             e = e->NextSiblingElement()) {
            Message message;
            if (LocalName(e) == "NotificationMessage" && ReadMessage(e, *pull.session, message)) {
                messages = true;
                if (Admit(pull.active, message)) {
                    pull.alarm(message.alarm); // may stop us
                }
            }
        }
        if (pull.stop.load()) {
            return;
        }
        const auto now = Clock::now();
        pauseMs = NextPauseMs(pauseMs, messages, false, now - started < std::chrono::milliseconds(kEarlyMs));
        if (now - renewed >= std::chrono::seconds(kRenewEverySeconds)) {
            renewed = now;
            bool forgotten = false;
            Renew(pull, forgotten);
            if (pull.stop.load()) {
                return;
            }
            if (forgotten) {
                Failing(pull, "the device no longer has it");
                pull.endpoint.path.clear();
            }
        }
        if (!Pause(pull, pauseMs)) {
            return;
        }
    }
}
