#include "CPelvaneEvents.h"

#include "CPelvaneXml.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

using pelvanexml::Attribute;
using pelvanexml::Child;
using pelvanexml::LocalName;
using pelvanexml::PathText;

namespace {

const char *kEventsNs = "http://www.onvif.org/ver10/events/wsdl/";
const char *kDeviceNs = "http://www.onvif.org/ver10/device/wsdl/";
// A pull answered sooner than this (or than half its time) did not wait for messages.
constexpr int kEarlyMs = 2000;
// A pull shorter than this is not asked for: the renewal is waited for.
constexpr int kShortestPullMs = 100;

// No answer came: the connection failed or was closed, or the wait ran out.
bool NoAnswer(int rc)
{
    return rc == PELVANE_ERR_OFFLINE || rc == PELVANE_ERR_TIMEOUT;
}

// The fault's code: its most precise subcode, else its code ("ter:ActionNotSupported").
std::string FaultName(const TiXmlElement *fault)
{
    std::string name = PathText(Child(fault, "Code"), "Value");
    for (const TiXmlElement *sub = Child(Child(fault, "Code"), "Subcode"); sub; sub = Child(sub, "Subcode")) {
        const std::string value = PathText(sub, "Value");
        if (!value.empty()) {
            name = value;
        }
    }
    return QString::fromStdString(name).trimmed().left(64).toStdString();
}

// The fault's reason as the device words it, kept short; empty when none.
std::string FaultReason(const TiXmlElement *fault)
{
    const QString reason = QString::fromStdString(PathText(Child(fault, "Reason"), "Text")).simplified();
    return (reason.size() > 80 ? reason.left(79) + QChar(0x2026) : reason).toStdString();
}

// Whether a fault code ends in this name, whatever its namespace prefix.
bool CodeIs(const std::string &code, const char *name)
{
    const size_t colon = code.find(':');
    return code.compare(colon == std::string::npos ? 0 : colon + 1, std::string::npos, name) == 0;
}

QDateTime UtcOf(const std::string &text)
{
    QDateTime time = QDateTime::fromString(QString::fromStdString(text).trimmed(), Qt::ISODateWithMs);
    if (time.isValid() && time.timeSpec() == Qt::LocalTime) {
        time.setTimeSpec(Qt::UTC);
    }
    return time;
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

CPelvaneEvents::CPelvaneEvents(CPelvaneSession *session, std::function<void(const Pelvane_AlarmInfo &)> alarm,
    std::function<void(int)> lost, StateCallback state)
    : m_pull(std::make_shared<Pull>())
{
    m_pull->session = session;
    m_pull->alarm = std::move(alarm);
    m_pull->lost = std::move(lost);
    m_pull->state = std::move(state);
}

CPelvaneEvents::~CPelvaneEvents()
{
    Stop();
}

int CPelvaneEvents::Start()
{
    CPelvaneSession *session = m_pull->session;
    m_pull->watch = session->Events().path.empty();
    if (!m_pull->watch) {
        // A camera busy at the log-in (its event service restarting) is
        // asked again as after any later failure: the thread reads its
        // clock, pauses and makes the subscription.
        CPelvaneSoap::Answer answer;
        const int rc = Create(*m_pull, answer);
        m_pull->firstResult = rc;
        if (rc != PELVANE_OK) {
            // Told from the thread, which also tells what comes of it.
            m_pull->firstStatus = StatusOf(rc, answer);
            m_pull->firstCause = Cause("the subscription", rc, answer);
        }
    }
    // The thread keeps the log-in while it runs: a callback that logs out
    // does not free it under the thread. (A log-in nobody shares is kept by
    // its owner, which stops us first.) Held by the thread, not by the pull's
    // state, which the log-in owns through us.
    m_thread = std::thread([pull = m_pull, keep = session->weak_from_this().lock()]() mutable {
        Run(*pull);
        if (pull->unsubscribeOnExit.load()) {
            Unsubscribe(*pull, pull->endpoint);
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
    Unsubscribe(*m_pull, m_pull->endpoint);
}

int CPelvaneEvents::Create(Pull &pull, CPelvaneSoap::Answer &answer)
{
    CPelvaneSession *session = pull.session;
    const int rc = session->Request(session->Events(), std::string(kEventsNs) + "CreatePullPointSubscription",
        "<tev:CreatePullPointSubscription><tev:InitialTerminationTime>PT" + std::to_string(kTerminationSeconds)
            + "S</tev:InitialTerminationTime></tev:CreatePullPointSubscription>",
        answer, 0, &pull.cancel);
    if (rc != PELVANE_OK) {
        return rc;
    }
    pull.renewEveryMs = RenewEveryMs(GrantedMs(*session, answer.body));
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

int CPelvaneEvents::Renew(Pull &pull, CPelvaneSoap::Answer &answer)
{
    const int rc
        = pull.session->Request(pull.endpoint, "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/RenewRequest",
            "<wsnt:Renew><wsnt:TerminationTime>PT" + std::to_string(kTerminationSeconds)
                + "S</wsnt:TerminationTime></wsnt:Renew>",
            answer, 0, &pull.cancel);
    if (rc == PELVANE_OK) {
        pull.renewEveryMs = RenewEveryMs(GrantedMs(*pull.session, answer.body));
    }
    return rc;
}

int CPelvaneEvents::GrantedMs(const CPelvaneSession &session, const TiXmlElement *answer)
{
    const QDateTime until = UtcOf(PathText(answer, "TerminationTime"));
    if (!until.isValid()) {
        return 0;
    }
    // The device's own time beside it; else its clock as read at log-in.
    QDateTime now = UtcOf(PathText(answer, "CurrentTime"));
    if (!now.isValid()) {
        now = QDateTime::currentDateTimeUtc().addMSecs(session.Credentials().clockOffsetMs);
    }
    const qint64 granted = now.msecsTo(until);
    return granted > 0 ? static_cast<int>(std::min<qint64>(granted, 24LL * 3600 * 1000)) : 0;
}

int CPelvaneEvents::RenewEveryMs(int grantedMs)
{
    if (grantedMs <= 0) {
        return kRenewEverySeconds * 1000;
    }
    return std::clamp(grantedMs / 2, kShortestRenewMs, kRenewEverySeconds * 1000);
}

std::string CPelvaneEvents::PullTimeout(int pullMs)
{
    if (pullMs >= 1000) {
        return "PT" + std::to_string(pullMs / 1000) + "S";
    }
    char text[16];
    snprintf(text, sizeof(text), "PT0.%03dS", std::max(pullMs, 0));
    return text;
}

void CPelvaneEvents::Unsubscribe(Pull &pull, const CPelvaneSession::Endpoint &endpoint, bool cancellable)
{
    CPelvaneSoap::Answer answer;
    pull.session->Request(endpoint, "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/UnsubscribeRequest",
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

void CPelvaneEvents::Failing(Pull &pull, const std::string &why, int httpStatus)
{
    const auto now = std::chrono::steady_clock::now();
    if (!pull.failing) {
        pull.failing = true;
        pull.failingSince = now;
        qWarning("Pelvane: the alarm subscription of %s is lost (%s); it is made again", pull.session->Where().c_str(),
            why.c_str());
        // A loss soon after the last one: the event service is unsteady, and
        // alarms are missed however short each loss is. Told once, with the
        // cause; it ends only once the alarms have come steadily a while.
        const bool recurring = pull.hadLoss && now - pull.lastLossEnd < std::chrono::milliseconds(kUnsteadyWithinMs);
        if (recurring && !pull.unsteady) {
            pull.unsteady = true;
            qWarning("Pelvane: the event service of %s keeps failing and coming back: alarms are missed (%s)",
                pull.session->Where().c_str(), why.c_str());
            if (!pull.told) {
                pull.told = true;
                if (pull.state) {
                    pull.state(true, httpStatus,
                        "its event service keeps failing and coming back, so alarms are missed; the last failure: "
                            + why); // may stop us
                }
                return;
            }
        }
    }
    // A loss that lasts while the device answers: its alarms cannot be had.
    if (!pull.told && now - pull.failingSince >= std::chrono::milliseconds(kTellAfterMs)) {
        pull.told = true;
        qWarning("Pelvane: %s gives no alarms while its event service fails (%s)", pull.session->Where().c_str(),
            why.c_str());
        if (pull.state) {
            pull.state(true, httpStatus, why); // may stop us
        }
    }
}

void CPelvaneEvents::Working(Pull &pull)
{
    const auto now = std::chrono::steady_clock::now();
    if (pull.failing) {
        pull.failing = false;
        pull.hadLoss = true;
        pull.lastLossEnd = now;
        qInfo("Pelvane: the alarm subscription of %s works again", pull.session->Where().c_str());
        if (pull.unsteady) {
            return; // told back once it stays so
        }
    } else if (!pull.unsteady || now - pull.lastLossEnd < std::chrono::milliseconds(kSteadyAfterMs)) {
        return;
    } else {
        pull.unsteady = false;
        qInfo("Pelvane: the event service of %s is steady again", pull.session->Where().c_str());
    }
    if (pull.told) {
        pull.told = false;
        if (pull.state) {
            pull.state(false, 0, std::string()); // may stop us
        }
    }
}

int CPelvaneEvents::StatusOf(int rc, const CPelvaneSoap::Answer &answer)
{
    return rc != PELVANE_OK && answer.httpStatus != 200 ? answer.httpStatus : 0;
}

std::string CPelvaneEvents::Cause(const char *what, int rc, const CPelvaneSoap::Answer &answer)
{
    const std::string subject(what);
    if (NoAnswer(rc)) {
        return subject + " had no answer";
    }
    if (answer.body && LocalName(answer.body) == "Fault") {
        // What the fault means, in words an operator can act on; its code
        // and the device's own reason follow for whoever looks further.
        const std::string fault = FaultName(answer.body);
        const std::string reason = FaultReason(answer.body);
        std::string meaning;
        if (CodeIs(fault, "NotAuthorized")) {
            meaning = subject + " was refused: the event service refuses the account";
        } else if (CodeIs(fault, "ActionNotSupported")) {
            meaning = subject + " was refused: the camera's event service does not offer it now (it may be starting)";
        } else if (CodeIs(fault, "Action")) {
            meaning = subject + " was refused: the camera's event service cannot do it now";
        } else {
            meaning = subject + " was refused by the camera's event service";
        }
        std::string detail = fault.empty() ? std::string("a fault without a code") : "fault " + fault;
        if (!reason.empty()) {
            detail += ": \"" + reason + "\"";
        }
        return meaning + " (" + detail + ")";
    }
    const int status = answer.httpStatus;
    if (status == 401 || status == 403) {
        return subject + " failed with HTTP " + std::to_string(status) + ": the event service refuses the account";
    }
    if (status == 404) {
        return subject + " failed with HTTP 404: the event service is not at its address";
    }
    if (status > 0 && status != 200) {
        return subject + " failed with HTTP " + std::to_string(status);
    }
    return subject + " failed: its answer cannot be read";
}

bool CPelvaneEvents::Present(Pull &pull, int rc)
{
    CPelvaneSession::Presence presence = pull.session->StillAnswers(&pull.cancel);
    // A request refused for the credentials while the clock answers: the
    // device service tells whether the log-in's user and password still hold.
    if (presence == CPelvaneSession::Presence::Answers && rc == PELVANE_ERR_PASSWORD && !pull.stop.load()
        && pull.session->CredentialsRefused(&pull.cancel)) {
        presence = CPelvaneSession::Presence::Refused;
    }
    if (pull.stop.load()) {
        return false;
    }
    if (presence == CPelvaneSession::Presence::Answers) {
        return true;
    }
    const bool refused = presence == CPelvaneSession::Presence::Refused;
    if (refused) {
        qWarning(
            "Pelvane: %s refuses the log-in's user and password: its log-in is lost", pull.session->Where().c_str());
    } else {
        qWarning("Pelvane: %s no longer answers: its log-in is lost", pull.session->Where().c_str());
    }
    // May stop us (a log-out): the log-in is gone, so no unsubscribe follows.
    pull.lost(refused ? PELVANE_ERR_PASSWORD : PELVANE_ERR_OFFLINE);
    pull.unsubscribeOnExit.store(false);
    return false;
}

bool CPelvaneEvents::ReadMessage(
    const TiXmlElement *message, const CPelvaneSession &session, Message &out, bool inputsFromZero)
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
    const QDateTime time = UtcOf(Attribute(inner, "UtcTime"));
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
            channel = session.InputIndexOf(value, inputsFromZero);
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

void CPelvaneEvents::Watch(Pull &pull)
{
    // GetDeviceInformation, which every device guards, tells that the device
    // answers and still takes the log-in's credentials (its clock, which it
    // answers to anybody, could tell only the first); after a failure the
    // clock tells which of the two went.
    while (Pause(pull, kPullSeconds * 1000)) {
        CPelvaneSoap::Answer answer;
        const int rc = pull.session->Request(pull.session->Device(), std::string(kDeviceNs) + "GetDeviceInformation",
            "<tds:GetDeviceInformation/>", answer, 0, &pull.cancel);
        if (pull.stop.load() || (rc != PELVANE_OK && !Present(pull, rc))) {
            return;
        }
    }
}

void CPelvaneEvents::Run(Pull &pull)
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    if (pull.watch) {
        Watch(pull);
        return;
    }
    auto renewed = Clock::now();
    int pauseMs = 0;
    // A pull or a renewal failed: false when the thread is to end. After
    // any failure the device's clock is read again: it tells whether the
    // device still answers, and a device that restarted may have another
    // time, which the signatures need. While it answers, this is a fault of
    // the event channel: after a pause the subscription is renewed if the
    // device still has it, else made again.
    const auto recover = [&](int rc, const CPelvaneSoap::Answer &answer, const char *what) {
        if (!Present(pull, rc)) {
            return false;
        }
        const bool forgotten = Forgotten(answer);
        Failing(pull, forgotten ? std::string("the device no longer has it") : Cause(what, rc, answer),
            StatusOf(rc, answer));
        pauseMs = NextPauseMs(pauseMs, false, true, true);
        if (!Pause(pull, pauseMs)) {
            return false;
        }
        if (forgotten) {
            pull.endpoint.path.clear();
            return true;
        }
        CPelvaneSoap::Answer renewal;
        const int renew = pull.renewRefused ? PELVANE_ERR_NOT_SUPPORTED : Renew(pull, renewal);
        if (pull.stop.load() || (NoAnswer(renew) && !Present(pull, renew))) {
            return false;
        }
        if (renew == PELVANE_OK) {
            renewed = Clock::now();
            return true;
        }
        if (!Forgotten(renewal) && !NoAnswer(renew)) {
            Unsubscribe(pull, pull.endpoint, true); // it answers, so the old one is not left behind
        }
        pull.endpoint.path.clear();
        return true;
    };
    if (pull.endpoint.path.empty()) {
        // The first creation failed: as after a later one.
        if (!Present(pull, pull.firstResult)) {
            return;
        }
        Failing(pull, pull.firstCause, pull.firstStatus);
        pauseMs = NextPauseMs(pauseMs, false, true, true);
        if (!Pause(pull, pauseMs)) {
            return;
        }
    }
    while (!pull.stop.load()) {
        if (pull.endpoint.path.empty()) {
            CPelvaneSoap::Answer answer;
            const int rc = Create(pull, answer);
            if (pull.stop.load()) {
                return;
            }
            if (rc == PELVANE_OK) {
                renewed = Clock::now();
                continue;
            }
            if (!Present(pull, rc)) {
                return;
            }
            Failing(pull, Cause("the subscription", rc, answer), StatusOf(rc, answer));
            pauseMs = NextPauseMs(pauseMs, false, true, true);
            if (!Pause(pull, pauseMs)) {
                return;
            }
            continue;
        }
        // Renewed well before the device's time runs out: no pull or pause
        // outlasts the next renewal.
        const auto renewAt = renewed + milliseconds(pull.renewEveryMs);
        if (Clock::now() >= renewAt) {
            const auto asked = Clock::now();
            CPelvaneSoap::Answer answer;
            if (pull.renewRefused) {
                // A new subscription takes the place of the old one before
                // that runs out; the old one goes once the new one is there.
                const CPelvaneSession::Endpoint old = pull.endpoint;
                const int rc = Create(pull, answer);
                if (pull.stop.load()) {
                    return;
                }
                if (rc == PELVANE_OK) {
                    renewed = asked;
                    Unsubscribe(pull, old, true);
                } else if (!recover(rc, answer, "the subscription")) {
                    return;
                }
                continue;
            }
            const int rc = Renew(pull, answer);
            if (pull.stop.load()) {
                return;
            }
            if (rc == PELVANE_OK) {
                renewed = asked;
            } else if (rc == PELVANE_ERR_NOT_SUPPORTED && !Forgotten(answer)) {
                // Said once; the subscription is made again at once.
                pull.renewRefused = true;
                qWarning("Pelvane: %s does not renew alarm subscriptions (%s): a new one takes the place of each "
                         "before it runs out",
                    pull.session->Where().c_str(), Cause("a renewal", rc, answer).c_str());
            } else if (!recover(rc, answer, "a renewal")) {
                return;
            }
            continue;
        }
        const auto started = Clock::now();
        const int untilRenewalMs
            = static_cast<int>(std::chrono::duration_cast<milliseconds>(renewAt - started).count());
        if (untilRenewalMs < kShortestPullMs) {
            if (!Pause(pull, untilRenewalMs)) {
                return;
            }
            continue;
        }
        // Whole seconds; a last second before the renewal is pulled whole
        // where half the grant leaves room for it, else only to the renewal
        // (a device that grants less than four seconds).
        const int pullMs = untilRenewalMs >= 1000 ? std::min(untilRenewalMs / 1000, kPullSeconds) * 1000
            : pull.renewEveryMs >= 2000           ? 1000
                                                  : untilRenewalMs;
        CPelvaneSoap::Answer answer;
        const int rc
            = pull.session->Request(pull.endpoint, std::string(kEventsNs) + "PullPointSubscription/PullMessagesRequest",
                "<tev:PullMessages><tev:Timeout>" + PullTimeout(pullMs)
                    + "</tev:Timeout><tev:MessageLimit>16</tev:MessageLimit></tev:PullMessages>",
                answer, pull.session->WaitMs() + pullMs, &pull.cancel);
        if (pull.stop.load()) {
            return;
        }
        if (rc != PELVANE_OK) {
            if (!recover(rc, answer, "a pull")) {
                return;
            }
            continue;
        }
        Working(pull);
        if (pull.stop.load()) {
            return;
        }
        std::vector<const TiXmlElement *> notes;
        for (const TiXmlElement *e = answer.body->FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (LocalName(e) == "NotificationMessage") {
                notes.push_back(e);
            }
        }
        // A device whose input tokens count from 0 says so by one numbered
        // 0, which may come after another in the same answer.
        for (size_t i = 0; i < notes.size() && !pull.session->InputsFromZero(); ++i) {
            Message message;
            if (ReadMessage(notes[i], *pull.session, message) && message.alarm.Event == 2
                && CPelvaneSession::TokenNumber(message.alarm.Source) == 0) {
                pull.session->LearnInputsFromZero();
            }
        }
        const bool inputsFromZero = pull.session->InputsFromZero();
        bool messages = false;
        for (size_t i = 0; i < notes.size() && !pull.stop.load(); ++i) {
            Message message;
            if (ReadMessage(notes[i], *pull.session, message, inputsFromZero)) {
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
        const auto early = milliseconds(std::min(kEarlyMs, pullMs / 2));
        pauseMs = NextPauseMs(pauseMs, messages, false, now - started < early);
        const auto untilRenewal = std::chrono::duration_cast<milliseconds>(renewAt - now).count();
        if (!Pause(pull, static_cast<int>(std::clamp<int64_t>(untilRenewal, 0, pauseMs)))) {
            return;
        }
    }
}
