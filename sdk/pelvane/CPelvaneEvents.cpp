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
    : m_session(session)
    , m_alarm(std::move(alarm))
    , m_lost(std::move(lost))
{ }

CPelvaneEvents::~CPelvaneEvents()
{
    Stop();
}

int CPelvaneEvents::Start()
{
    CPelvaneSoap::Answer answer;
    const int rc = m_session->Request(m_session->Events(), std::string(kEventsNs) + "CreatePullPointSubscription",
        "<tev:CreatePullPointSubscription><tev:InitialTerminationTime>PT60S</tev:InitialTerminationTime>"
        "</tev:CreatePullPointSubscription>",
        answer);
    if (rc != PELVANE_OK) {
        return rc;
    }
    const std::string address = PathText(answer.body, "SubscriptionReference/Address");
    m_endpoint = m_session->Events();
    const size_t scheme = address.find("://");
    const size_t path = scheme == std::string::npos ? std::string::npos : address.find('/', scheme + 3);
    if (path == std::string::npos) {
        return PELVANE_ERR_ANSWER;
    }
    m_endpoint.path = address.substr(path);
    m_thread = std::thread([this] { Run(); });
    return PELVANE_OK;
}

void CPelvaneEvents::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
        m_stop.store(true);
    }
    m_pauseEnd.notify_all();
    m_cancel.Fire();
    if (!m_thread.joinable()) {
        return;
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach(); // Run touches nothing of ours after its callback returns
        return;
    }
    m_thread.join();
    CPelvaneSoap::Answer answer;
    m_session->Request(m_endpoint, "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/UnsubscribeRequest",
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
    } else if (topic.find("Tamper") != std::string::npos) {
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

void CPelvaneEvents::Run()
{
    auto renewed = std::chrono::steady_clock::now();
    int pauseMs = 0;
    while (!m_stop.load()) {
        const auto started = std::chrono::steady_clock::now();
        CPelvaneSoap::Answer answer;
        const int rc
            = m_session->Request(m_endpoint, std::string(kEventsNs) + "PullPointSubscription/PullMessagesRequest",
                "<tev:PullMessages><tev:Timeout>PT" + std::to_string(kPullSeconds)
                    + "S</tev:Timeout><tev:MessageLimit>16</tev:MessageLimit></tev:PullMessages>",
                answer, m_session->WaitMs() + kPullSeconds * 1000, &m_cancel);
        if (m_stop.load()) {
            return;
        }
        if (rc == PELVANE_ERR_OFFLINE || rc == PELVANE_ERR_TIMEOUT) {
            const std::function<void()> lost = m_lost;
            lost(); // may stop and delete us: nothing of ours is touched after it
            return;
        }
        bool messages = false;
        if (rc == PELVANE_OK) {
            for (const TiXmlElement *e = answer.body->FirstChildElement(); e; e = e->NextSiblingElement()) {
                Pelvane_AlarmInfo alarm;
                if (LocalName(e) == "NotificationMessage" && ReadMessage(e, *m_session, alarm)) {
                    messages = true;
                    m_alarm(alarm);
                }
            }
        }
        const auto now = std::chrono::steady_clock::now();
        pauseMs = NextPauseMs(pauseMs, messages, rc != PELVANE_OK, now - started < std::chrono::milliseconds(kEarlyMs));
        if (now - renewed >= std::chrono::seconds(kRenewEverySeconds)) {
            renewed = now;
            CPelvaneSoap::Answer renew;
            m_session->Request(m_endpoint, "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/RenewRequest",
                "<wsnt:Renew><wsnt:TerminationTime>PT60S</wsnt:TerminationTime></wsnt:Renew>", renew);
        }
        if (pauseMs > 0) {
            std::unique_lock<std::mutex> lock(m_pauseLock);
            m_pauseEnd.wait_for(lock, std::chrono::milliseconds(pauseMs), [this] { return m_stop.load(); });
        }
    }
}
