#include "CPelvaneEvents.h"

#include "CPelvaneXml.h"

#include <QDateTime>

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
constexpr int kRenewEverySeconds = 20;
// A pull answered sooner than this did not wait for messages.
constexpr int kEarlyMs = 2000;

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
    CPelvaneSoap::Answer answer;
    const int rc = session->Request(session->Events(), std::string(kEventsNs) + "CreatePullPointSubscription",
        "<tev:CreatePullPointSubscription><tev:InitialTerminationTime>PT60S</tev:InitialTerminationTime>"
        "</tev:CreatePullPointSubscription>",
        answer);
    if (rc != PELVANE_OK) {
        return rc;
    }
    const std::string address = PathText(answer.body, "SubscriptionReference/Address");
    m_pull->endpoint = session->Events();
    const size_t scheme = address.find("://");
    const size_t path = scheme == std::string::npos ? std::string::npos : address.find('/', scheme + 3);
    if (path == std::string::npos) {
        return PELVANE_ERR_ANSWER;
    }
    m_pull->endpoint.path = address.substr(path);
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

void CPelvaneEvents::Unsubscribe(Pull &pull)
{
    CPelvaneSoap::Answer answer;
    pull.session->Request(pull.endpoint, "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/UnsubscribeRequest",
        "<wsnt:Unsubscribe/>", answer, 2000);
}

bool CPelvaneEvents::ReadMessage(const TiXmlElement *message, const CPelvaneSession &session, Pelvane_AlarmInfo &alarm)
{
    memset(&alarm, 0, sizeof(alarm));
    alarm.Channel = -1;
    std::string topic = PathText(message, "Topic");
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
    const QDateTime time = QDateTime::fromString(QString::fromStdString(Attribute(inner, "UtcTime")), Qt::ISODate);
    if (time.isValid()) {
        const QDateTime utc = time.toUTC();
        alarm.Year = utc.date().year();
        alarm.Month = utc.date().month();
        alarm.Day = utc.date().day();
        alarm.Hour = utc.time().hour();
        alarm.Minute = utc.time().minute();
        alarm.Second = utc.time().second();
    }
    for (const TiXmlElement *item = Child(Child(inner, "Source"), "SimpleItem"); item;
         item = item->NextSiblingElement()) {
        const std::string value = Attribute(item, "Value");
        pelvanexml::CopyField(alarm.Source, sizeof(alarm.Source), value);
        const int channel = session.ChannelOfSource(value);
        if (channel >= 0) {
            alarm.Channel = channel;
        }
    }
    for (const TiXmlElement *item = Child(Child(inner, "Data"), "SimpleItem"); item;
         item = item->NextSiblingElement()) {
        const std::string value = Attribute(item, "Value");
        alarm.Status = value == "true" || value == "1" ? 1 : 0;
    }
    return true;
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
    auto renewed = std::chrono::steady_clock::now();
    int pauseMs = 0;
    while (!pull.stop.load()) {
        const auto started = std::chrono::steady_clock::now();
        CPelvaneSoap::Answer answer;
        const int rc
            = pull.session->Request(pull.endpoint, std::string(kEventsNs) + "PullPointSubscription/PullMessagesRequest",
                "<tev:PullMessages><tev:Timeout>PT" + std::to_string(kPullSeconds)
                    + "S</tev:Timeout><tev:MessageLimit>16</tev:MessageLimit></tev:PullMessages>",
                answer, pull.session->WaitMs() + kPullSeconds * 1000, &pull.cancel);
        if (pull.stop.load()) {
            return;
        }
        if (rc == PELVANE_ERR_OFFLINE || rc == PELVANE_ERR_TIMEOUT) {
            pull.lost(); // may stop us (a log-out): the device is gone, so no unsubscribe follows
            pull.unsubscribeOnExit.store(false);
            return;
        }
        bool messages = false;
        if (rc == PELVANE_OK) {
            for (const TiXmlElement *e = answer.body->FirstChildElement(); e && !pull.stop.load();
                 e = e->NextSiblingElement()) {
                Pelvane_AlarmInfo alarm;
                if (LocalName(e) == "NotificationMessage" && ReadMessage(e, *pull.session, alarm)) {
                    messages = true;
                    pull.alarm(alarm); // may stop us
                }
            }
        }
        if (pull.stop.load()) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        pauseMs = NextPauseMs(pauseMs, messages, rc != PELVANE_OK, now - started < std::chrono::milliseconds(kEarlyMs));
        if (now - renewed >= std::chrono::seconds(kRenewEverySeconds)) {
            renewed = now;
            CPelvaneSoap::Answer renew;
            pull.session->Request(pull.endpoint, "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/RenewRequest",
                "<wsnt:Renew><wsnt:TerminationTime>PT60S</wsnt:TerminationTime></wsnt:Renew>", renew);
        }
        if (pauseMs > 0) {
            std::unique_lock<std::mutex> lock(pull.pauseLock);
            pull.pauseEnd.wait_for(lock, std::chrono::milliseconds(pauseMs), [&pull] { return pull.stop.load(); });
        }
    }
}
