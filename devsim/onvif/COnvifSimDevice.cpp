/*
 * Plays one simulated ONVIF device: its SOAP services, snapshots over HTTP, answers to discovery
 * probes, and faults switched on by command. OnReadyRead gathers a connection's bytes into one
 * request, HandleRequest parses and authenticates it, Dispatch picks the answer by operation name,
 * and Send wraps it and closes the connection. A pull that finds no message is held instead: its
 * socket waits in the subscription until Deliver, its timer or a command ends the wait. ComeUp and
 * GoDown open and close the listeners, while subscriptions, presets and fault settings live in
 * members and outlast them. Control changes that state from outside.
 */
#include "COnvifSimDevice.h"

#include "COnvifAuth.h"
#include "COnvifRtspServer.h"
#include "CSimFaults.h"
#include "CSimPictureEncoder.h"
#include "platform/CXmlLoader.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include "OnvifXml.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

using onvifxml::Child;
using onvifxml::Local;

namespace {

// Pasted straight after "<s:Envelope", so the text and each later declaration start with a space.
// Every prefix an answer body uses has to be declared here, also those that appear only inside
// text, such as "ter:NotAuthorized" or "wsrf-rw:ResourceUnknown" in a fault's subcode. An answer
// with a new prefix needs a new line here, or a namespace-aware client cannot read it.
const char *kEnvelopeNamespaces = " xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
                                  " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\""
                                  " xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\""
                                  " xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\""
                                  " xmlns:tev=\"http://www.onvif.org/ver10/events/wsdl\""
                                  " xmlns:trv=\"http://www.onvif.org/ver10/receiver/wsdl\""
                                  " xmlns:tmd=\"http://www.onvif.org/ver10/deviceIO/wsdl\""
                                  " xmlns:tt=\"http://www.onvif.org/ver10/schema\""
                                  " xmlns:ter=\"http://www.onvif.org/ver10/error\""
                                  " xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\""
                                  " xmlns:wsa=\"http://www.w3.org/2005/08/addressing\""
                                  " xmlns:tns1=\"http://www.onvif.org/ver10/topics\""
                                  " xmlns:wstop=\"http://docs.oasis-open.org/wsn/t-1\""
                                  " xmlns:wsrf-rw=\"http://docs.oasis-open.org/wsrf/rw-2\""
                                  " xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"";

// ProbeMatches compares this and the next one with the namespace a probe's prefix resolves to,
// character by character.
const char *kNetworkWsdl = "http://www.onvif.org/ver10/network/wsdl";
const char *kDeviceWsdl = "http://www.onvif.org/ver10/device/wsdl";
// The two scope matching rules ProbeMatches applies. A probe that names no rule is treated as if
// it had named this one.
const char *kMatchRfc3986 = "http://schemas.xmlsoap.org/ws/2005/04/discovery/rfc3986";
const char *kMatchStrcmp0 = "http://schemas.xmlsoap.org/ws/2005/04/discovery/strcmp0";

// The longest a pull waits for a message.
constexpr qint64 kMaxPullMs = 60 * 1000;
// The speed of a continuous move at velocity 1, in position units a second.
constexpr double kPtzUnitsPerSecond = 0.5;

// Follows a path of local names down from parent and returns the trimmed text at its end:
// "TimeZone/TZ" takes the child TimeZone, then its child TZ. A missing step leaves null for the
// next Child call, so Child has to accept a null parent. A missing element and an empty one both
// give an empty string, and callers cannot tell them apart.
QString TextAt(const TiXmlElement *parent, const char *path)
{
    const TiXmlElement *at = parent;
    for (const QByteArray &step : QByteArray(path).split('/')) {
        at = Child(at, step.constData());
    }
    const char *text = at ? at->GetText() : nullptr;
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// Compares names without their prefix, and the first attribute that fits wins. A null element
// gives an empty string, which lets callers pass the result of a failed Child call.
QString Attr(const TiXmlElement *element, const char *name)
{
    for (const TiXmlAttribute *a = element ? element->FirstAttribute() : nullptr; a; a = a->Next()) {
        if (strcmp(Local(a->Name()), name) == 0) {
            return QString::fromUtf8(a->Value());
        }
    }
    return QString();
}

// Replaces <, >, & and the double quote, so the result fits element text and attributes in double
// quotes. An attribute written in single quotes would need more than this.
QByteArray Esc(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// The time is turned to UTC first because the Z at the end is plain text in the format, not
// something derived from the value. Milliseconds are dropped.
QString IsoUtc(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

// Writes the fields of the time as they stand, without converting between zones: the caller picks
// a value that already suits the tag, UTC for UTCDateTime and local for LocalDateTime. The first
// arg fills both the opening and the closing tag.
QByteArray DateTimeXml(const char *tag, const QDateTime &time)
{
    return QStringLiteral("<tt:%1><tt:Time><tt:Hour>%2</tt:Hour><tt:Minute>%3</tt:Minute><tt:Second>%4</tt:Second>"
                          "</tt:Time><tt:Date><tt:Year>%5</tt:Year><tt:Month>%6</tt:Month><tt:Day>%7</tt:Day>"
                          "</tt:Date></tt:%1>")
        .arg(QLatin1String(tag))
        .arg(time.time().hour())
        .arg(time.time().minute())
        .arg(time.time().second())
        .arg(time.date().year())
        .arg(time.date().month())
        .arg(time.date().day())
        .toUtf8();
}

// "UTC-08:00" (POSIX: hours west of UTC) -> minutes west; false when unreadable.
bool ParseZone(const QString &tz, int &minutesWest)
{
    // Counts the letters of the zone's name. The name itself is not looked up, but there has to be
    // one: text that starts with a digit or a sign is refused.
    qsizetype at = 0;
    while (at < tz.size() && tz[at].isLetter()) {
        ++at;
    }
    if (at == 0) {
        return false;
    }
    // A bare name such as "UTC" means no offset.
    if (at == tz.size()) {
        minutesWest = 0;
        return true;
    }
    // No sign counts as plus, so "CST6" and "CST+6" both give 360. "UTC-08:00" gives -1 * (8 * 60
    // + 0) = -480 minutes west, which is eight hours east.
    int sign = 1;
    if (tz[at] == '+' || tz[at] == '-') {
        sign = tz[at] == '-' ? -1 : 1;
        ++at;
    }
    // The rest has to be plain numbers, so a zone with a daylight part such as "PST8PDT" fails at
    // toInt("8PDT") and is refused. Minutes may be left out.
    const QStringList parts = tz.mid(at).split(':');
    bool okHours = false;
    bool okMinutes = true;
    const int hours = parts.value(0).toInt(&okHours);
    const int minutes = parts.size() > 1 ? parts[1].toInt(&okMinutes) : 0;
    if (!okHours || !okMinutes || hours > 24 || minutes > 59) {
        return false;
    }
    // The result is written just on the ways that return true, so after a refusal the caller's
    // value is as it was.
    minutesWest = sign * (hours * 60 + minutes);
    return true;
}

// An xs:duration ("PT5S", "PT1M30S", "P1DT0.5S") in milliseconds; false
// when it is none or negative.
bool ParseDuration(const QString &text, qint64 &ms)
{
    // Days, hours, minutes and seconds are each optional but keep their order. Years, months and a
    // leading minus do not fit the pattern and make the text unreadable.
    static const QRegularExpression pattern(
        QStringLiteral("^P(?:(\\d+)D)?(?:T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:\\.\\d+)?)S)?)?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    // With each part optional the pattern also accepts "P", "PT" and "P1DT", which name no amount
    // where one is due. They are turned away here.
    if (!match.hasMatch() || text.trimmed() == QLatin1String("P") || text.trimmed().endsWith('T')) {
        return false;
    }
    // A part left out is captured as empty text and counts as 0. "PT1M30S" gives 1 * 60 + 30 = 90
    // seconds, and "P1DT0.5S" gives 86400 + 0.5 = 86400.5 seconds.
    const double seconds = match.captured(1).toDouble() * 86400.0 + match.captured(2).toDouble() * 3600.0
        + match.captured(3).toDouble() * 60.0 + match.captured(4).toDouble();
    // Rounded rather than cut, so a fraction that binary floating point holds slightly too low
    // does not lose a millisecond.
    ms = static_cast<qint64>(std::llround(seconds * 1000.0));
    return true;
}

// When a subscription asked to end at `text` (a duration from now or a time)
// ends; `fallback` from now when it says nothing understood.
QDateTime TerminationOf(const QString &text, const QDateTime &now, qint64 fallbackMs)
{
    // A duration is tried first, then a point in time. With now at 12:00:00 and a fallback of
    // 60000, "PT5M" ends at 12:05:00, "P3D" is cut to 24 hours, and a time already past ends at
    // 12:01:00 like text that cannot be read.
    qint64 ms = 0;
    if (ParseDuration(text, ms)) {
        return now.addMSecs(std::min<qint64>(ms, 24LL * 3600 * 1000));
    }
    const QDateTime at = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    // The 24-hour limit above holds for durations; a time in the future is taken as given.
    if (at.isValid() && at > now) {
        return at.toUTC();
    }
    return now.addMSecs(fallbackMs);
}

// The namespace a prefix stands for where an element stands (tinyxml keeps
// the declarations as plain attributes).
QString NamespaceOf(const TiXmlElement *element, const QString &prefix)
{
    // An element name without a prefix belongs to the default namespace, which is declared by
    // "xmlns" alone.
    const QByteArray attribute = prefix.isEmpty() ? QByteArray("xmlns") : "xmlns:" + prefix.toUtf8();
    // Climbs from the element to the root, so the nearest declaration wins, as XML scoping
    // demands. The document node at the top is no element and is passed over. An undeclared prefix
    // gives an empty string, which equals none of the namespaces looked for.
    for (const TiXmlNode *at = element; at; at = at->Parent()) {
        const TiXmlElement *e = at->ToElement();
        const char *value = e ? e->Attribute(attribute.constData()) : nullptr;
        if (value) {
            return QString::fromUtf8(value);
        }
    }
    return QString();
}

// A scope's parts: scheme and authority (lower case), and the path's segments
// without a trailing empty one.
struct ScopeParts
{
    // Without the colon, and empty when the scope has none.
    QString scheme;
    QString authority;
    // Kept in the case and percent-encoding they arrived in, since the path is compared exactly.
    QStringList segments;
};

ScopeParts SplitScope(const QString &scope)
{
    ScopeParts parts;
    // Without a colon indexOf gives -1: the scheme becomes left(0), which is empty, and mid(0)
    // leaves the whole text as the rest.
    const qsizetype colon = scope.indexOf(':');
    parts.scheme = scope.left(std::max<qsizetype>(colon, 0)).toLower();
    QString rest = scope.mid(colon + 1);
    static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
    // Query and fragment are cut before the split, so they take no part in matching.
    const qsizetype end = rest.indexOf(queryOrFragment);
    if (end >= 0) {
        rest.truncate(end);
    }
    if (rest.startsWith(QLatin1String("//"))) {
        const qsizetype slash = rest.indexOf('/', 2);
        // The authority runs from behind the two slashes to the next one, or to the end when no
        // path follows; a length of -1 means "the rest" to mid.
        parts.authority = rest.mid(2, slash < 0 ? -1 : slash - 2).toLower();
        rest = slash < 0 ? QString() : rest.mid(slash);
    }
    parts.segments = rest.split('/');
    // A path starts with a slash, so the split yields an empty first piece that is no segment.
    if (!parts.segments.isEmpty() && parts.segments.first().isEmpty()) {
        parts.segments.removeFirst();
    }
    // Removes what slashes at the end leave behind, so that "/type/" and "/type" match alike.
    // Empty segments in the middle stay and count.
    while (!parts.segments.isEmpty() && parts.segments.last().isEmpty()) {
        parts.segments.removeLast();
    }
    return parts;
}

// WS-Discovery's RFC 3986 rule: same scheme and authority (case-blind), and
// the probe's path segments a leading run of the scope's (case-sensitive).
bool ScopeHolds(const QString &probe, const QString &scope)
{
    // A probe for the path "/type" is held by the scope "/type/NVR", while "/ty" is not, because
    // whole segments are compared and not characters. A probe without a path holds for each scope
    // with its scheme and authority. The reverse does not hold: a probe with more segments than
    // the scope fails on size, which also keeps the index below in range.
    const ScopeParts asked = SplitScope(probe);
    const ScopeParts held = SplitScope(scope);
    if (asked.scheme != held.scheme || asked.authority != held.authority
        || asked.segments.size() > held.segments.size()) {
        return false;
    }
    for (qsizetype i = 0; i < asked.segments.size(); ++i) {
        if (asked.segments[i] != held.segments[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

// Sets up the accounts and the fault handling but opens no port; Start does that. Locked users are
// left out of the list, so to the checker they are unknown names.
COnvifSimDevice::COnvifSimDevice(int index, const SimDeviceConfig &config, bool verbose, QObject *parent)
    : QObject(parent)
    , m_index(index)
    , m_config(config)
    , m_verbose(verbose)
{
    std::vector<COnvifAuth::Account> accounts;
    for (const SimUser &user : m_config.users) {
        if (!user.locked) {
            accounts.push_back({ user.name, user.password });
        }
    }
    m_auth = std::make_unique<COnvifAuth>(accounts);
    // CSimFaults works the device through these callbacks: one takes it down, one brings it up and
    // reports why it could not, and the last drops what a restart loses. That last one touches the
    // up time and the subscriptions, so presets, alarm states and the fault settings stay.
    m_faults = new CSimFaults([this](bool flush) { GoDown(flush); }, [this](QString &error) { return ComeUp(error); },
        [this] {
            m_clock.RestartUpTime();
            ForgetSubscriptions();
        },
        this);
}

// The RTSP server's thread calls Tap on this object, so it has to be stopped before the members
// Tap uses are destroyed.
COnvifSimDevice::~COnvifSimDevice()
{
    Stop();
}

bool COnvifSimDevice::Start(QString &error)
{
    return ComeUp(error);
}

// Takes the device down without flushing: answers still in a socket's buffer are dropped with the
// connection.
void COnvifSimDevice::Stop()
{
    GoDown(false);
}

// Opens the HTTP listener, then the RTSP server, then, if a channel is muted, the mute listener. A
// step that fails after the first calls GoDown, so the device ends up either wholly up or wholly
// down. Calling it while the device is up changes nothing and succeeds.
bool COnvifSimDevice::ComeUp(QString &error)
{
    if (m_server) {
        return true;
    }
    auto *server = new QTcpServer(this);
    // Port 0 lets the system choose a free one, so the real number is read back from the server
    // below.
    if (!server->listen(QHostAddress(m_config.address), static_cast<quint16>(m_config.port))) {
        error = QStringLiteral("device %1: cannot listen on %2:%3: %4")
                    .arg(m_index)
                    .arg(m_config.address)
                    .arg(m_config.port)
                    .arg(server->errorString());
        // Nothing is connected to this server yet and m_server is still null, so it can be deleted
        // on the spot and a later call can try again.
        delete server;
        return false;
    }
    m_server = server;
    m_port = server->serverPort();
    // A new key each time the device comes up: snapshot addresses handed out before a reboot stop
    // matching in ServeGet, as their InvalidAfterReboot flag promises.
    m_snapshotKey = QByteArray::number(QRandomGenerator::system()->generate64(), 36)
        + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    m_config.port = m_port; // a free port once chosen stays the device's across reboots
    connect(server, &QTcpServer::newConnection, this, [this] { OnNewConnection(); });

    std::vector<COnvifRtspServer::Mount> mounts;
    // All mounts share one clock taken from the device, the same source the snapshots use for
    // their time.
    const std::function<privateframe::FrameTime()> clock = m_clock.WallClock();
    for (int channel = 0; channel < Channels(); ++channel) {
        const SimChannelConfig settings = m_config.ChannelOf(channel);
        // Stream 0 is the main stream and 1 the sub stream. The same two numbers appear in the
        // profile tokens and at the end of the stream addresses, so they have to agree with
        // Profiles and ChannelOfProfile.
        for (int stream = 0; stream < 2; ++stream) {
            const SimStreamConfig &s = stream == 0 ? settings.main : settings.sub;
            COnvifRtspServer::Mount mount;
            mount.channel = channel;
            mount.stream = stream;
            mount.source.channel = channel;
            mount.source.stream = stream;
            mount.source.width = s.width;
            mount.source.height = s.height;
            mount.source.frameRate = s.frameRate;
            mount.source.bitRateKbps = s.BitRateKbps();
            mount.source.keyFrameInterval = s.KeyFrameFrames();
            mount.source.clock = clock;
            mounts.push_back(mount);
        }
    }
    std::vector<COnvifRtspServer::Account> accounts;
    // The RTSP server keeps an account list of its own, in std::string. The filter has to be the
    // same as in the constructor, or a locked user could still open a stream.
    for (const SimUser &user : m_config.users) {
        if (!user.locked) {
            accounts.push_back({ user.name.toStdString(), user.password.toStdString() });
        }
    }
    m_rtsp = std::make_unique<COnvifRtspServer>();
    // The server object is new at each start and accepts all transports by default, so an earlier
    // "transports" command is applied again, before the first client can connect.
    m_rtsp->SetTransports(m_rtspTransports);
    if (!m_rtsp->Start(
            m_config.address, mounts, accounts,
            [this](const std::string &request) { Tap(QByteArray::fromStdString(request)); }, error)) {
        // Puts the device in front of the server's own text, which sits in the same variable and
        // is read before it is overwritten.
        error = QStringLiteral("device %1: %2").arg(m_index).arg(error);
        GoDown(false);
        return false;
    }
    // Muting outlasts a reboot, but GoDown closed the listener that does it. Without this the
    // muted channels would be given the live port again.
    if (!m_mutedChannels.isEmpty() && !ListenMuted(error)) {
        GoDown(false);
        return false;
    }
    return true;
}

// Opens the listener that muted channels are sent to. While the device is down it opens nothing
// and still succeeds, because ComeUp calls it again once m_mutedChannels has an entry. The port is
// a free one and may differ each time, so StreamUri reads it at each request.
bool COnvifSimDevice::ListenMuted(QString &error)
{
    if (m_muteServer || !m_server) {
        return true;
    }
    auto *server = new QTcpServer(this);
    if (!server->listen(QHostAddress(m_config.address), 0)) {
        error = QStringLiteral("device %1: cannot listen for muted streams on %2: %3")
                    .arg(m_index)
                    .arg(m_config.address)
                    .arg(server->errorString());
        delete server;
        return false;
    }
    m_muteServer = server;
    connect(server, &QTcpServer::newConnection, this, [this] {
        while (m_muteServer && m_muteServer->hasPendingConnections()) {
            QTcpSocket *socket = m_muteServer->nextPendingConnection();
            // What it is sent is read and left unanswered; the oldest goes
            // when too many wait.
            m_muteLinks.removeAll(nullptr);
            // Sockets that are gone have turned into null entries and were just removed, so the
            // limit counts live connections. The list is in order of arrival, which makes the
            // first one the oldest.
            if (m_muteLinks.size() >= kMostMuteLinks) {
                if (QTcpSocket *oldest = m_muteLinks.takeFirst()) {
                    oldest->abort();
                    oldest->deleteLater();
                }
            }
            m_muteLinks.push_back(socket);
            // Reading and discarding keeps a client that goes on sending from filling the socket's
            // buffer.
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            Journal(QStringLiteral("rtspMuted"), QJsonObject { { "port", m_muteServer->serverPort() } });
        }
    });
    return true;
}

// Ends the listener and its connections but leaves m_mutedChannels alone, so ComeUp still knows
// which channels to mute after a reboot.
void COnvifSimDevice::CloseMuted()
{
    if (m_muteServer) {
        m_muteServer->close();
        m_muteServer->deleteLater();
        m_muteServer = nullptr;
    }
    for (const QPointer<QTcpSocket> &link : m_muteLinks) {
        if (link) {
            link->abort();
            link->deleteLater();
        }
    }
    m_muteLinks.clear();
}

// Takes down whatever is up. It also undoes a ComeUp that failed half way, so each part may be
// missing. The port, the presets and the subscriptions are kept, and a restart that should lose
// the subscriptions calls ForgetSubscriptions besides.
void COnvifSimDevice::GoDown(bool flushFirst)
{
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    for (const QPointer<QTcpSocket> &link : m_links) {
        if (link) {
            // Abort throws away what is still in the write buffer. The flush first hands to the
            // system what it will take, so an answer just written has a chance to leave.
            if (flushFirst) {
                link->flush();
            }
            link->abort();
            link->deleteLater();
        }
    }
    m_links.clear();
    m_pending.clear();
    // The subscriptions stay but their held sockets are going. With waiting cleared, a timer that
    // still fires finds nothing to answer, and Deliver queues its message for a later pull.
    for (Subscription &subscription : m_subscriptions) {
        subscription.waiting = nullptr;
    }
    if (m_rtsp) {
        m_rtsp->Stop();
        m_rtsp.reset();
    }
    CloseMuted();
}

// A device can be named by its index, its serial or its address. The serial counts just when one
// is set; otherwise an empty id would pick each device without a serial.
bool COnvifSimDevice::Matches(const QString &id) const
{
    return id == QString::number(m_index) || (!m_config.serial.isEmpty() && id == m_config.serial)
        || id == m_config.address;
}

// The HTTP port keeps its last value while the device is down, whereas the RTSP port and the
// viewers read 0 because that server no longer exists. heldPulls counts subscriptions with a
// waiting socket, of which each has at most one.
QJsonObject COnvifSimDevice::Describe() const
{
    return QJsonObject { { "index", m_index }, { "vendor", m_config.vendor }, { "serial", m_config.serial },
        { "address", m_config.address }, { "port", m_port }, { "online", Online() },
        { "rtspPort", m_rtsp ? m_rtsp->Port() : 0 }, { "liveViewers", m_rtsp ? m_rtsp->Viewers() : 0 },
        { "deviceKind", m_config.deviceKind }, { "channels", Channels() },
        { "subscriptions", static_cast<int>(m_subscriptions.size()) },
        { "heldPulls",
            static_cast<int>(std::count_if(m_subscriptions.begin(), m_subscriptions.end(),
                [](const Subscription &subscription) { return !subscription.waiting.isNull(); })) } };
}

void COnvifSimDevice::Journal(const QString &kind, QJsonObject fields)
{
    if (m_verbose) {
        printf("devsim onvif %d: %s\n", m_index, qPrintable(kind));
        // Flushed line by line, so a program reading the output through a pipe sees the entry when
        // it happens and not when the buffer is full.
        fflush(stdout);
    }
    m_journal.Add(kind, 0, std::move(fields));
}

// Called by the HTTP side and, through the callback given in ComeUp, on the RTSP server's thread;
// hence the lock. With room for 10 bytes a request of 30 leaves its first 10 and sets the
// truncated flag, which stays until "clear".
void COnvifSimDevice::Tap(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(m_tapLock);
    // Never below zero, since the append at the end takes no more than the room that is left.
    const qsizetype room = kMaxTapBytes - m_tap.size();
    if (bytes.size() > room) {
        m_tapTruncated = true;
    }
    m_tap.append(bytes.constData(), std::min(room, bytes.size()));
}

void COnvifSimDevice::OnNewConnection()
{
    // Takes in all connections that are waiting, as several may have come in by the time the slot
    // runs.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        m_links.push_back(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // m_pending is keyed by the socket's address in memory. If the entry stayed, a later
        // socket placed at the same address would inherit the old one's bytes.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            m_links.removeAll(socket);
            socket->deleteLater();
        });
    }
}

// Runs for each piece that arrives and starts over from the gathered bytes, returning early until
// the request is whole. A GET is complete with its head; a POST also needs the body its
// Content-Length announces.
void COnvifSimDevice::OnReadyRead(QTcpSocket *socket)
{
    const QByteArray bytes = socket->readAll();
    // Tapped before anything is judged, so the record also holds requests that are refused below.
    Tap(bytes);
    QByteArray &buffer = m_pending[socket];
    buffer += bytes;
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // A head that has not ended after 16 KiB is given up without an answer, which bounds what
        // a client can make the device store before the blank line.
        if (buffer.size() > 16 * 1024) {
            socket->abort();
        }
        return;
    }
    // Split at the line feed alone; the carriage return left at the end of each line goes with
    // trimmed().
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // -1 stands for "no Content-Length", which a POST may not lack. It has to differ from 0, the
    // length of an empty body.
    qlonglong length = -1;
    QByteArray authorization;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        // HTTP header names are case-blind, so they are compared in lower case. A line without a
        // colon gets an empty name and is passed over; of two headers with one name, the last
        // counts.
        const QByteArray name = colon > 0 ? line.left(colon).trimmed().toLower() : QByteArray();
        if (name == "content-length") {
            length = line.mid(colon + 1).trimmed().toLongLong();
        } else if (name == "authorization") {
            authorization = line.mid(colon + 1).trimmed();
        }
    }
    if (requestLine.size() >= 2 && requestLine[0] == "GET") {
        // The request is taken. Cutting readyRead keeps later bytes on this connection from being
        // read as a second one.
        buffer.clear();
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        ServeGet(socket, requestLine[1], authorization);
        return;
    }
    if (requestLine.size() < 2 || requestLine[0] != "POST" || length < 0 || length > kMaxRequestBytes) {
        socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    // The 4 is the blank line that ends the head. With headEnd at 200 and a length of 500, the
    // buffer has to hold 704 bytes before the body is whole.
    if (buffer.size() - headEnd - 4 < length) {
        return; // the rest of the body is on its way
    }
    // Takes exactly the announced length, and what follows it is dropped with the buffer. Body and
    // path are copies, so clearing the buffer below does not touch them.
    const QByteArray body = buffer.mid(headEnd + 4, length);
    const QByteArray path = requestLine[1];
    buffer.clear();
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr); // one request a connection
    HandleRequest(socket, path, body);
}

// Builds just the fault element; Send adds the envelope. The reason is escaped because it can
// carry text from the request, while code and subcode go in as they are and so have to be literals
// with declared prefixes. A null subcode leaves that element out.
COnvifSimDevice::Answer COnvifSimDevice::Fault(const char *code, const char *subcode, const QString &reason, int status)
{
    Answer answer;
    answer.status = status;
    answer.body = QByteArray("<s:Fault><s:Code><s:Value>") + code + "</s:Value>"
        + (subcode ? QByteArray("<s:Subcode><s:Value>") + subcode + "</s:Value></s:Subcode>" : QByteArray())
        + "</s:Code><s:Reason><s:Text xml:lang=\"en\">" + Esc(reason) + "</s:Text></s:Reason></s:Fault>";
    return answer;
}

// Wraps an answer's body in the envelope, sends it and ends the connection. The null check matters
// for held pulls, whose client may have gone in the meantime.
void COnvifSimDevice::Send(QTcpSocket *socket, const Answer &answer)
{
    if (!socket) {
        return;
    }
    const QByteArray envelope = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope")
        + kEnvelopeNamespaces + "><s:Body>" + answer.body + "</s:Body></s:Envelope>";
    // Knows the reason phrases of 200 and 400; each other status goes out as "Internal Server
    // Error", so an answer with a new status needs its phrase added here.
    const char *reason = answer.status == 200 ? "OK" : answer.status == 400 ? "Bad Request" : "Internal Server Error";
    socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason
        + "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(envelope.size()) + "\r\nConnection: close\r\n\r\n" + envelope);
    // Unlike abort, this closes once the bytes written above have been sent.
    socket->disconnectFromHost();
}

// The order decides what a client sees: text that is not XML is refused first, then a blanket
// answer set by command applies, then the credentials are checked, and only then does Dispatch
// act.
void COnvifSimDevice::HandleRequest(QTcpSocket *socket, const QByteArray &path, const QByteArray &body)
{
    TiXmlDocument document;
    QString refusal;
    if (!CXmlLoader::Parse(&document, body, CXmlLoader::Strict, &refusal)) {
        Send(socket, Fault("s:Sender", "ter:WellFormed", QStringLiteral("not a SOAP request: ") + refusal));
        return;
    }
    const TiXmlElement *envelope = document.RootElement();
    const TiXmlElement *soapBody = Child(envelope, "Body");
    // The first element in the body is the operation. Its prefix is stripped and its namespace not
    // looked at, so the same name in another service lands in the same branch unless Dispatch also
    // looks at the path.
    const TiXmlElement *request = soapBody ? soapBody->FirstChildElement() : nullptr;
    if (!request) {
        Send(socket, Fault("s:Sender", "ter:WellFormed", QStringLiteral("not a SOAP request")));
        return;
    }
    const QString operation = QString::fromUtf8(Local(request->Value()));
    // Comes before the credentials check, so a correct password does not get past it, just as
    // after a password change on a camera. It is a complete HTTP response and is written without
    // Send.
    const QByteArray alike = AlikeAnswer(operation);
    if (!alike.isEmpty()) {
        Journal(QStringLiteral("answeredAlike"), QJsonObject { { "operation", operation }, { "as", m_answerAll } });
        socket->write(alike);
        socket->disconnectFromHost();
        return;
    }
    // What ONVIF answers before log-in.
    static const QStringList kOpen
        = { QStringLiteral("GetSystemDateAndTime"), QStringLiteral("GetCapabilities"), QStringLiteral("GetServices") };
    QString user;
    const bool signedRequest = Child(Child(envelope, "Header"), "Security") != nullptr;
    // An operation that needs no log-in is still checked when it carries a Security header, so
    // wrong credentials are refused there too. Without the header, user stays empty.
    if (!kOpen.contains(operation) || signedRequest) {
        // Checked against the device's clock and not the host's, so a clock set by
        // SetSystemDateAndTime counts here as well.
        const COnvifAuth::Result result = m_auth->Check(Child(envelope, "Header"), DeviceUtc(), user);
        if (result != COnvifAuth::Ok) {
            // The journal gets the exact reason, while the client gets the same fault whatever was
            // wrong.
            Journal(QStringLiteral("auth"),
                QJsonObject { { "operation", operation }, { "user", user }, { "reason", COnvifAuth::Text(result) } });
            Send(socket, Fault("s:Sender", "ter:NotAuthorized", QStringLiteral("Sender not authorized")));
            return;
        }
    }
    // Pull sets this when it has stored the socket in the subscription. From then on the socket
    // belongs to that wait, and an answer sent here would end the pull too early.
    bool held = false;
    const Answer answer = Dispatch(socket, path, operation, request, user, held);
    if (held) {
        return; // a pull waits for a message
    }
    // Ends the connection without a single byte of reply, which is how the faults "closepulls" and
    // "closecreations" look to a client.
    if (answer.close) {
        socket->disconnectFromHost();
        return;
    }
    Send(socket, answer);
    // The answer is sent first and the reboot follows after a delay, so the client learns that its
    // request was accepted before the connections are cut.
    if (answer.rebootAfter) {
        QTimer::singleShot(m_config.rebootAfterMs, this, [this] { m_faults->Reboot(m_config.rebootMs); });
    }
}

// Requests to a subscription's own address are handled first and end there, whatever the
// operation. The others go by the operation's name, and the path matters just for
// GetServiceCapabilities and GetStatus. Setting held means the socket was kept and the returned
// answer is not to be sent.
COnvifSimDevice::Answer COnvifSimDevice::Dispatch(QTcpSocket *socket, const QByteArray &path, const QString &operation,
    const TiXmlElement *request, const QString &user, bool &held)
{
    if (path.startsWith("/onvif/subscription/")) {
        const int id = path.mid(static_cast<qsizetype>(strlen("/onvif/subscription/"))).toInt();
        // No timer watches for this: an unrenewed subscription goes when a request next names it.
        // Until then Deliver still queues messages to it and Describe still counts it.
        if (m_subscriptions.contains(id) && m_subscriptions[id].lapses.hasExpired()) {
            // Not renewed within its grant: forgotten.
            Subscription lapsed = m_subscriptions.take(id);
            // The timer's parent is the device, so taking the subscription out of the map does not
            // free it. Whoever removes a subscription also deletes its timer.
            delete lapsed.timer;
            Journal(QStringLiteral("lapsed"), QJsonObject { { "subscription", id } });
        }
        if (!m_subscriptions.contains(id)) {
            return Fault("s:Sender", "wsrf-rw:ResourceUnknown", QStringLiteral("no such subscription"));
        }
        if (operation == QLatin1String("PullMessages")) {
            // A countdown: after "closepulls" set to 2, the next two pulls lose their connection
            // and the third is served. Their messages stay queued, as nothing was taken out.
            if (m_closePulls > 0) {
                --m_closePulls;
                Journal(QStringLiteral("pullClosed"), QJsonObject { { "subscription", id } });
                Answer closed;
                closed.close = true;
                return closed;
            }
            return Pull(socket, id, request, held);
        }
        if (operation == QLatin1String("Renew")) {
            const QDateTime now = DeviceUtc();
            Journal(QStringLiteral("Renew"), QJsonObject { { "subscription", id } });
            // Termination also restarts the lapse timer inside the subscription, so this line does
            // the actual renewing and not just the wording of the reply.
            m_subscriptions[id].expires = Termination(request, "TerminationTime", m_subscriptions[id]);
            Answer answer;
            answer.body = "<wsnt:RenewResponse><wsnt:TerminationTime>" + IsoUtc(m_subscriptions[id].expires).toUtf8()
                + "</wsnt:TerminationTime><wsnt:CurrentTime>" + IsoUtc(now).toUtf8()
                + "</wsnt:CurrentTime></wsnt:RenewResponse>";
            return answer;
        }
        if (operation == QLatin1String("Unsubscribe")) {
            Subscription subscription = m_subscriptions.take(id);
            delete subscription.timer;
            Journal(QStringLiteral("Unsubscribe"), QJsonObject { { "subscription", id } });
            Answer answer;
            answer.body = "<wsnt:UnsubscribeResponse/>";
            return answer;
        }
        return Fault("s:Receiver", "ter:ActionNotSupported", QStringLiteral("%1 is not supported").arg(operation), 500);
    }
    if (operation != QLatin1String("PullMessages")) {
        Journal(operation, QJsonObject { { "user", user } });
    }
    Answer answer;
    if (operation == QLatin1String("GetSystemDateAndTime")) {
        return DateAndTime();
    }
    if (operation == QLatin1String("SetSystemDateAndTime")) {
        return SetDateAndTime(request);
    }
    if (operation == QLatin1String("GetCapabilities")) {
        return Capabilities();
    }
    if (operation == QLatin1String("GetServices")) {
        return Services(request);
    }
    if (operation == QLatin1String("GetServiceCapabilities")) {
        const QByteArray capabilities = ServiceCapabilities(path);
        if (capabilities.isEmpty()) {
            return Fault("s:Receiver", "ter:ActionNotSupported", QStringLiteral("no such service"), 500);
        }
        // Takes the prefix out of the element itself. In "<tds:Capabilities" the colon is at 4, so
        // mid(1, 3) gives "tds" and the wrapper becomes tds:GetServiceCapabilitiesResponse.
        // ServiceCapabilities therefore has to return text that begins with a prefixed element.
        const QByteArray prefix = capabilities.mid(1, capabilities.indexOf(':') - 1);
        answer.body = "<" + prefix + ":GetServiceCapabilitiesResponse>" + capabilities + "</" + prefix
            + ":GetServiceCapabilitiesResponse>";
        return answer;
    }
    if (operation == QLatin1String("GetSnapshotUri")) {
        return SnapshotUri(request);
    }
    if (operation == QLatin1String("GetNodes") || operation == QLatin1String("GetNode")) {
        return PtzNodes(request);
    }
    // The path is checked too, because the name alone does not say which service is meant.
    if (operation == QLatin1String("GetStatus") && path.startsWith("/onvif/ptz")) {
        return PtzStatus(request);
    }
    if (operation == QLatin1String("GetEventProperties")) {
        return EventProperties();
    }
    if (operation == QLatin1String("GetDeviceInformation")) {
        return DeviceInformation();
    }
    if (operation == QLatin1String("GetScopes")) {
        return Scopes();
    }
    if (operation == QLatin1String("SystemReboot")) {
        answer.body = "<tds:SystemRebootResponse><tds:Message>Rebooting</tds:Message></tds:SystemRebootResponse>";
        // HandleRequest acts on this flag after sending; Dispatch itself starts no reboot.
        answer.rebootAfter = true;
        return answer;
    }
    if (operation == QLatin1String("GetVideoSources")) {
        return VideoSources();
    }
    if (operation == QLatin1String("GetAudioSources")) {
        answer.body = "<trt:GetAudioSourcesResponse/>";
        return answer;
    }
    if (operation == QLatin1String("GetAudioOutputs")) {
        answer.body = "<trt:GetAudioOutputsResponse/>";
        return answer;
    }
    if (operation == QLatin1String("GetProfiles")) {
        return Profiles();
    }
    if (operation == QLatin1String("GetStreamUri")) {
        return StreamUri(request);
    }
    if (operation == QLatin1String("SetSynchronizationPoint")) {
        return SyncPoint(request);
    }
    // The suffix covers SetPreset, GotoPreset and RemovePreset. Any other name ending in "Preset"
    // also goes to Ptz, which refuses it.
    if (operation == QLatin1String("ContinuousMove") || operation == QLatin1String("Stop")
        || operation.endsWith(QLatin1String("Preset")) || operation == QLatin1String("GetPresets")) {
        return Ptz(operation, request);
    }
    // Other kinds of device fall through to the fault at the end, in line with Services, which
    // does not list the receiver service for them.
    if (operation == QLatin1String("GetReceivers") && m_config.deviceKind == 3) {
        return Receivers();
    }
    if (operation == QLatin1String("CreatePullPointSubscription")) {
        // The three faults are separate countdowns tried in this order, one for each request. With
        // closecreations and unsupported both at 1, the first creation loses its connection, the
        // second gets ActionNotSupported and the third is made.
        if (m_closeCreations > 0) {
            --m_closeCreations;
            Journal(QStringLiteral("creationClosed"), QJsonObject());
            Answer closed;
            closed.close = true;
            return closed;
        }
        if (m_unsupportedCreations > 0) {
            --m_unsupportedCreations;
            return Fault("s:Receiver", "ter:ActionNotSupported", QStringLiteral("the event service is starting"), 500);
        }
        if (m_refuseSubscriptions > 0) {
            --m_refuseSubscriptions;
            return Fault("s:Receiver", "ter:Action", QStringLiteral("no subscription can be made now"), 500);
        }
        return CreateSubscription(request);
    }
    if (operation == QLatin1String("GetDigitalInputs")) {
        return DigitalInputs();
    }
    return Fault("s:Receiver", "ter:ActionNotSupported", QStringLiteral("%1 is not supported").arg(operation), 500);
}

// Uses the port actually listened on, so it is meaningful once ComeUp has run. The host is the
// configured address, not the one a client happened to connect to.
QString COnvifSimDevice::ServiceUrl(const char *path) const
{
    return QStringLiteral("http://%1:%2%3").arg(m_config.address).arg(m_port).arg(QLatin1String(path));
}

QString COnvifSimDevice::Endpoint() const
{
    // A configured uuid in RFC 4122 form is taken as it is. Otherwise the
    // endpoint is derived from what tells this device from every other (its
    // serial, address and port, with the uuid text), the same at every start
    // on that port and across reboots: the uuid text alone is the same
    // default in every simulator's device of one index, two simulators may
    // share serial and address on other ports, and searches merge devices by
    // endpoint.
    const QUuid configured = QUuid::fromString(m_config.uuid);
    // Text that is no uuid parses to a null one and falls through to the derived endpoint, like a
    // uuid of another variant.
    if (!configured.isNull() && configured.variant() == QUuid::DCE) {
        return QStringLiteral("urn:uuid:") + configured.toString(QUuid::WithoutBraces);
    }
    // A version 5 uuid is a hash of its input, so equal fields give an equal endpoint. The line
    // breaks keep neighbouring fields apart, and the arg with several values fills the places in
    // one pass, so a "%1" inside a serial is not taken for a place.
    const QUuid uuid = QUuid::createUuidV5(QUuid(),
        QStringLiteral("devsim-onvif\n%1\n%2\n%3\n%4")
            .arg(m_config.serial, m_config.address, QString::number(m_port), m_config.uuid));
    return QStringLiteral("urn:uuid:") + uuid.toString(QUuid::WithoutBraces);
}

COnvifSimDevice::Answer COnvifSimDevice::DeviceInformation() const
{
    Answer answer;
    answer.body = "<tds:GetDeviceInformationResponse><tds:Manufacturer>Devsim</tds:Manufacturer><tds:Model>"
        + Esc(m_config.model.isEmpty() ? QStringLiteral("ONVIF simulator") : m_config.model)
        + "</tds:Model><tds:FirmwareVersion>" + Esc(m_config.softwareVersion) + "</tds:FirmwareVersion>"
        + "<tds:SerialNumber>" + Esc(m_config.serial) + "</tds:SerialNumber><tds:HardwareId>"
        + Esc(m_config.hardwareVersion) + "</tds:HardwareId></tds:GetDeviceInformationResponse>";
    return answer;
}

COnvifSimDevice::Answer COnvifSimDevice::Capabilities() const
{
    Answer answer;
    // Gathered on its own because the receiver part depends on the kind of device; it is put in at
    // the end of the capabilities.
    QByteArray extension = "<tt:Extension><tt:DeviceIO><tt:XAddr>" + ServiceUrl("/onvif/deviceio_service").toUtf8()
        + "</tt:XAddr><tt:VideoSources>" + QByteArray::number(Channels())
        + "</tt:VideoSources><tt:VideoOutputs>0</tt:VideoOutputs><tt:AudioSources>0</tt:AudioSources>"
          "<tt:AudioOutputs>0</tt:AudioOutputs><tt:RelayOutputs>"
        + QByteArray::number(m_config.alarmOutputs) + "</tt:RelayOutputs></tt:DeviceIO>";
    if (m_config.deviceKind == 3) {
        extension += "<tt:Receiver><tt:XAddr>" + ServiceUrl("/onvif/receiver_service").toUtf8()
            + "</tt:XAddr><tt:RTP_Multicast>false</tt:RTP_Multicast><tt:RTP_TCP>true</tt:RTP_TCP>"
              "<tt:RTP_RTSP_TCP>true</tt:RTP_RTSP_TCP><tt:SupportedReceivers>"
            + QByteArray::number(m_config.digitalChannels)
            + "</tt:SupportedReceivers><tt:MaximumRTSPURILength>256</tt:MaximumRTSPURILength>"
              "</tt:Receiver>";
    }
    extension += "</tt:Extension>";
    // With onvifEvents off the events entry is missing here and in Services. That hides the
    // service but does not switch it off: Dispatch still creates subscriptions for a client that
    // asks.
    answer.body = "<tds:GetCapabilitiesResponse><tds:Capabilities><tt:Device><tt:XAddr>"
        + ServiceUrl("/onvif/device_service").toUtf8() + "</tt:XAddr><tt:IO><tt:InputConnectors>"
        + QByteArray::number(m_config.alarmInputs) + "</tt:InputConnectors><tt:RelayOutputs>"
        + QByteArray::number(m_config.alarmOutputs) + "</tt:RelayOutputs></tt:IO></tt:Device>"
        + (m_config.onvifEvents ? "<tt:Events><tt:XAddr>" + ServiceUrl("/onvif/event_service").toUtf8()
                    + "</tt:XAddr><tt:WSPullPointSupport>true</tt:WSPullPointSupport></tt:Events>"
                                : QByteArray())
        + "<tt:Media><tt:XAddr>" + ServiceUrl("/onvif/media_service").toUtf8()
        + "</tt:XAddr><tt:StreamingCapabilities><tt:RTPMulticast>false</tt:RTPMulticast><tt:RTP_TCP>true</tt:RTP_TCP>"
          "<tt:RTP_RTSP_TCP>true</tt:RTP_RTSP_TCP></tt:StreamingCapabilities>"
          "</tt:Media><tt:PTZ><tt:XAddr>"
        + ServiceUrl("/onvif/ptz_service").toUtf8() + "</tt:XAddr></tt:PTZ>" + extension
        + "</tds:Capabilities></tds:GetCapabilitiesResponse>";
    return answer;
}

// Returns one capabilities element for the service at a path, or nothing for an unknown one.
// Dispatch wraps it into a response and Services embeds it in its list, so both tell a client the
// same.
QByteArray COnvifSimDevice::ServiceCapabilities(const QByteArray &path) const
{
    if (path == "/onvif/device_service") {
        return "<tds:Capabilities><tds:Network IPFilter=\"false\" ZeroConfiguration=\"false\" IPVersion6=\"false\""
               " DynDNS=\"false\" NTP=\"0\"/><tds:Security UsernameToken=\"true\" HttpDigest=\"false\"/>"
               "<tds:System DiscoveryResolve=\"false\" DiscoveryBye=\"false\" RemoteDiscovery=\"false\""
               " SystemBackup=\"false\" SystemLogging=\"false\" FirmwareUpgrade=\"false\"/></tds:Capabilities>";
    }
    // Each channel has a main and a sub profile, so four channels make a maximum of 8. The
    // profiles are fixed, which makes this also the number there is.
    if (path == "/onvif/media_service") {
        return "<trt:Capabilities SnapshotUri=\"true\" Rotation=\"false\" VideoSourceMode=\"false\" OSD=\"false\">"
               "<trt:ProfileCapabilities MaximumNumberOfProfiles=\""
            + QByteArray::number(Channels() * 2)
            + "\"/><trt:StreamingCapabilities RTPMulticast=\"false\" RTP_TCP=\"true\" RTP_RTSP_TCP=\"true\""
              " NonAggregateControl=\"false\" NoRTSPStreaming=\"false\"/></trt:Capabilities>";
    }
    if (path == "/onvif/event_service") {
        return "<tev:Capabilities WSSubscriptionPolicySupport=\"false\" WSPullPointSupport=\"true\""
               " WSPausableSubscriptionManagerInterfaceSupport=\"false\" MaxNotificationProducers=\"0\""
               " MaxPullPoints=\"16\"/>";
    }
    if (path == "/onvif/ptz_service") {
        return "<tptz:Capabilities EFlip=\"false\" Reverse=\"false\" GetCompatibleConfigurations=\"false\""
               " MoveStatus=\"true\" StatusPosition=\"true\"/>";
    }
    if (path == "/onvif/deviceio_service") {
        return "<tmd:Capabilities VideoSources=\"" + QByteArray::number(Channels())
            + "\" VideoOutputs=\"0\" AudioSources=\"0\" AudioOutputs=\"0\" RelayOutputs=\""
            + QByteArray::number(m_config.alarmOutputs) + "\" DigitalInputs=\""
            + QByteArray::number(m_config.alarmInputs) + "\" SerialPorts=\"0\" DigitalInputOptions=\"false\"/>";
    }
    if (path == "/onvif/receiver_service" && m_config.deviceKind == 3) {
        return "<trv:Capabilities RTP_Multicast=\"false\" RTP_TCP=\"true\" RTP_RTSP_TCP=\"true\" SupportedReceivers=\""
            + QByteArray::number(m_config.digitalChannels) + "\" MaximumRTSPURILength=\"256\"/>";
    }
    return QByteArray();
}

COnvifSimDevice::Answer COnvifSimDevice::Services(const TiXmlElement *request) const
{
    const bool withCapabilities = TextAt(request, "IncludeCapability") == QLatin1String("true");
    struct Service
    {
        const char *ns;
        const char *path;
        int minor;
    };
    // The order matters: the event service is third and is removed by its index below. A service
    // added before it would make that line drop the wrong one.
    std::vector<Service> services = { { kDeviceWsdl, "/onvif/device_service", 60 },
        { "http://www.onvif.org/ver10/media/wsdl", "/onvif/media_service", 60 },
        { "http://www.onvif.org/ver10/events/wsdl", "/onvif/event_service", 60 },
        { "http://www.onvif.org/ver10/deviceIO/wsdl", "/onvif/deviceio_service", 60 },
        { "http://www.onvif.org/ver20/ptz/wsdl", "/onvif/ptz_service", 60 } };
    if (m_config.deviceKind == 3) {
        // Added at the end, so the index used for the event service stays right.
        services.push_back({ "http://www.onvif.org/ver10/receiver/wsdl", "/onvif/receiver_service", 21 });
    }
    if (!m_config.onvifEvents) {
        services.erase(services.begin() + 2);
    }
    Answer answer;
    answer.body = "<tds:GetServicesResponse>";
    for (const Service &service : services) {
        answer.body += QByteArray("<tds:Service><tds:Namespace>") + service.ns + "</tds:Namespace><tds:XAddr>"
            + ServiceUrl(service.path).toUtf8() + "</tds:XAddr>"
            + (withCapabilities ? "<tds:Capabilities>" + ServiceCapabilities(service.path) + "</tds:Capabilities>"
                                : QByteArray())
            + "<tds:Version><tt:Major>2</tt:Major><tt:Minor>" + QByteArray::number(service.minor)
            + "</tt:Minor></tds:Version></tds:Service>";
    }
    answer.body += "</tds:GetServicesResponse>";
    return answer;
}

// The one list behind GetScopes, the scopes in a probe's answer and the matching in ProbeMatches,
// so a client can find the device by whatever it reads here.
QStringList COnvifSimDevice::ScopeList() const
{
    // Name and model are percent-encoded because AnswerProbe joins the scopes with spaces: a model
    // "Cam 4" goes in as "Cam%204", and unencoded it would break into two. An empty name or model
    // is replaced, so the last segment is not missing.
    QStringList scopes = { QStringLiteral("onvif://www.onvif.org/Profile/Streaming"),
        m_config.deviceKind == 3 ? QStringLiteral("onvif://www.onvif.org/type/NVR")
                                 : QStringLiteral("onvif://www.onvif.org/type/video_encoder"),
        QStringLiteral("onvif://www.onvif.org/name/")
            + QString::fromLatin1(
                (m_config.LanName().isEmpty() ? QByteArrayLiteral("devsim") : m_config.LanName()).toPercentEncoding()),
        QStringLiteral("onvif://www.onvif.org/hardware/")
            + QString::fromLatin1(
                QUrl::toPercentEncoding(m_config.model.isEmpty() ? QStringLiteral("devsim") : m_config.model)) };
    if (!m_config.mac.isEmpty()) {
        scopes.push_back(QStringLiteral("onvif://www.onvif.org/MAC/") + m_config.mac);
    }
    return scopes;
}

COnvifSimDevice::Answer COnvifSimDevice::Scopes() const
{
    const QStringList scopes = ScopeList();
    Answer answer;
    answer.body = "<tds:GetScopesResponse>";
    for (const QString &scope : scopes) {
        answer.body += "<tds:Scopes><tt:ScopeDef>Fixed</tt:ScopeDef><tt:ScopeItem>" + Esc(scope)
            + "</tt:ScopeItem></tds:Scopes>";
    }
    answer.body += "</tds:GetScopesResponse>";
    return answer;
}

// The clock keeps local time and the zone in minutes west of UTC, so UTC is local plus those
// minutes. With "UTC-08:00" the zone is -480, and 20:00 local gives 20:00 - 8:00 = 12:00 UTC.
QDateTime COnvifSimDevice::DeviceUtc() const
{
    QDateTime fields = m_clock.LocalNow();
    // Relabels the fields as UTC without converting them. This keeps the host's own zone and
    // daylight saving out of the sum below.
    fields.setTimeSpec(Qt::UTC);
    return fields.addSecs(qint64(m_clock.ZoneMinutes()) * 60);
}

QString COnvifSimDevice::ZoneText() const
{
    return m_zone;
}

COnvifSimDevice::Answer COnvifSimDevice::DateAndTime() const
{
    const QDateTime local = m_clock.LocalNow();
    const QDateTime utc = DeviceUtc();
    Answer answer;
    // The type and the daylight flag are fixed: SetDateAndTime journals the flag it is sent but
    // does not store it.
    answer.body = "<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime><tt:DateTimeType>Manual</tt:DateTimeType>"
                  "<tt:DaylightSavings>false</tt:DaylightSavings><tt:TimeZone><tt:TZ>"
        + Esc(ZoneText()) + "</tt:TZ></tt:TimeZone>" + DateTimeXml("UTCDateTime", utc)
        + DateTimeXml("LocalDateTime", local) + "</tds:SystemDateAndTime></tds:GetSystemDateAndTimeResponse>";
    return answer;
}

// All checks come before the first change, so a request that is refused leaves both clock and zone
// as they were.
COnvifSimDevice::Answer COnvifSimDevice::SetDateAndTime(const TiXmlElement *request)
{
    const QString type = TextAt(request, "DateTimeType");
    const QString tz = TextAt(request, "TimeZone/TZ");
    const TiXmlElement *utcElement = Child(request, "UTCDateTime");
    // Starts from the present zone, which stays in force when the request names none.
    int minutesWest = m_clock.ZoneMinutes();
    if (!tz.isEmpty() && !ParseZone(tz, minutesWest)) {
        return Fault("s:Sender", "ter:InvalidArgVal", QStringLiteral("time zone %1 not understood").arg(tz));
    }
    QJsonObject fields { { "type", type }, { "tz", tz }, { "daylight", TextAt(request, "DaylightSavings") } };
    // For another type, such as NTP, the clock is not moved and just the zone is taken over.
    if (type == QLatin1String("Manual")) {
        if (!utcElement) {
            return Fault("s:Sender", "ter:InvalidArgVal", QStringLiteral("a manual time needs UTCDateTime"));
        }
        // A missing field reads as 0. In the time that is a valid value, so a request without
        // seconds is accepted; a month or day of 0 makes the date invalid and is refused below.
        const QDateTime utc(QDate(TextAt(utcElement, "Date/Year").toInt(), TextAt(utcElement, "Date/Month").toInt(),
                                TextAt(utcElement, "Date/Day").toInt()),
            QTime(TextAt(utcElement, "Time/Hour").toInt(), TextAt(utcElement, "Time/Minute").toInt(),
                TextAt(utcElement, "Time/Second").toInt()),
            Qt::UTC);
        if (!utc.isValid()) {
            return Fault("s:Sender", "ter:InvalidDateTime", QStringLiteral("no such date or time"));
        }
        m_clock.SetFromUtc(utc);
        fields.insert("utc", IsoUtc(utc));
    }
    if (!tz.isEmpty()) {
        // The text is kept as it was sent, so a client reads back what it wrote; the clock gets
        // just the minutes.
        m_zone = tz;
        m_clock.SetZoneMinutes(minutesWest);
        fields.insert("zoneMinutes", minutesWest);
    }
    fields.insert("local", m_clock.LocalNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    Journal(QStringLiteral("time"), fields);
    Answer answer;
    answer.body = "<tds:SetSystemDateAndTimeResponse/>";
    return answer;
}

COnvifSimDevice::Answer COnvifSimDevice::VideoSources() const
{
    Answer answer;
    answer.body = "<trt:GetVideoSourcesResponse>";
    for (int channel = 0; channel < Channels(); ++channel) {
        // A source reports the size and rate of its main stream. Its token is the one Profiles
        // gives as the SourceToken.
        const SimStreamConfig &main = m_config.ChannelOf(channel).main;
        answer.body += QStringLiteral("<trt:VideoSources token=\"VideoSource_%1\"><tt:Framerate>%2</tt:Framerate>"
                                      "<tt:Resolution><tt:Width>%3</tt:Width><tt:Height>%4</tt:Height></tt:Resolution>"
                                      "</trt:VideoSources>")
                           .arg(channel)
                           .arg(main.frameRate)
                           .arg(main.width)
                           .arg(main.height)
                           .toUtf8();
    }
    answer.body += "</trt:GetVideoSourcesResponse>";
    return answer;
}

// Writes two profiles for each channel, main and sub. Both point to the same source, source
// configuration and PTZ node, hence their use count of 2, while the encoder belongs to one
// profile.
COnvifSimDevice::Answer COnvifSimDevice::Profiles() const
{
    Answer answer;
    answer.body = "<trt:GetProfilesResponse>";
    for (int channel = 0; channel < Channels(); ++channel) {
        const SimChannelConfig settings = m_config.ChannelOf(channel);
        for (int stream = 0; stream < 2; ++stream) {
            const SimStreamConfig &s = stream == 0 ? settings.main : settings.sub;
            // The tokens built here are read elsewhere: ChannelOfProfile takes "Profile_1_0"
            // apart, PtzNodes answers to "PtzNode_1", and rule alarms name "VideoSourceConfig_1".
            // The last two numbers keep multicast addresses apart: device 3, channel 1, sub stream
            // gives 3 % 250 + 1 = 4 and 1 * 2 + 1 + 1 = 4. The remainder keeps the first of them
            // within one octet.
            answer.body += QStringLiteral(
                "<trt:Profiles token=\"Profile_%1_%2\" fixed=\"true\"><tt:Name>%3</tt:Name>"
                "<tt:VideoSourceConfiguration token=\"VideoSourceConfig_%1\"><tt:Name>Source %1</tt:Name>"
                "<tt:UseCount>2</tt:UseCount><tt:SourceToken>VideoSource_%1</tt:SourceToken>"
                "<tt:Bounds x=\"0\" y=\"0\" width=\"%4\" height=\"%5\"/></tt:VideoSourceConfiguration>"
                "<tt:VideoEncoderConfiguration token=\"Encoder_%1_%2\"><tt:Name>Encoder</tt:Name>"
                "<tt:UseCount>1</tt:UseCount><tt:Encoding>H264</tt:Encoding><tt:Resolution><tt:Width>%4"
                "</tt:Width><tt:Height>%5</tt:Height></tt:Resolution><tt:Quality>5</tt:Quality>"
                "<tt:RateControl><tt:FrameRateLimit>%6</tt:FrameRateLimit><tt:EncodingInterval>1"
                "</tt:EncodingInterval><tt:BitrateLimit>%7</tt:BitrateLimit></tt:RateControl>"
                "<tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>239.255.%8.%9</tt:IPv4Address>"
                "</tt:Address><tt:Port>0</tt:Port><tt:TTL>1</tt:TTL><tt:AutoStart>false</tt:AutoStart></tt:Multicast>"
                "<tt:SessionTimeout>PT60S</tt:SessionTimeout></tt:VideoEncoderConfiguration>"
                "<tt:PTZConfiguration token=\"Ptz_%1\"><tt:Name>PTZ</tt:Name><tt:UseCount>2</tt:UseCount>"
                "<tt:NodeToken>PtzNode_%1</tt:NodeToken></tt:PTZConfiguration></trt:Profiles>")
                               .arg(channel)
                               .arg(stream)
                               .arg(stream == 0 ? QStringLiteral("Main") : QStringLiteral("Sub"))
                               .arg(s.width)
                               .arg(s.height)
                               .arg(s.frameRate)
                               .arg(s.BitRateKbps())
                               .arg(m_index % 250 + 1)
                               .arg(channel * 2 + stream + 1)
                               .toUtf8();
        }
    }
    answer.body += "</trt:GetProfilesResponse>";
    return answer;
}

// Turns "Profile_2_1" into channel 2 and stream 1, and gives -1 for whatever Profiles would not
// have listed. The stream is written on success alone, and callers that need just the channel pass
// no pointer. Presets and head position belong to the channel, so for PTZ both profiles mean the
// same.
int COnvifSimDevice::ChannelOfProfile(const QString &token, int *stream) const
{
    const QStringList parts = token.split('_');
    if (parts.size() != 3 || parts[0] != QLatin1String("Profile")) {
        return -1;
    }
    bool okChannel = false;
    bool okStream = false;
    const int channel = parts[1].toInt(&okChannel);
    const int s = parts[2].toInt(&okStream);
    // A token can be well formed and still name a channel the device does not have, and callers
    // use the result without checking its upper bound again.
    if (!okChannel || !okStream || channel < 0 || channel >= Channels() || s < 0 || s > 1) {
        return -1;
    }
    if (stream) {
        *stream = s;
    }
    return channel;
}

COnvifSimDevice::Answer COnvifSimDevice::StreamUri(const TiXmlElement *request) const
{
    int streamIndex = 0;
    const int channel = ChannelOfProfile(TextAt(request, "ProfileToken"), &streamIndex);
    if (channel < 0) {
        return Fault("s:Sender", "ter:InvalidArgVal", QStringLiteral("no such profile"));
    }
    // RTP goes to the client over UDP, interleaved in the RTSP connection, or
    // in that connection tunnelled in HTTP: the client picks UDP or TCP in
    // its SETUP, and HTTP by the address. No multicast.
    const QString stream = TextAt(request, "StreamSetup/Stream");
    const QString protocol = TextAt(request, "StreamSetup/Transport/Protocol");
    // Leaving out the stream type or the protocol is accepted; the empty string in the list below
    // stands for a protocol not given.
    if (!stream.isEmpty() && stream != QLatin1String("RTP-Unicast")) {
        return Fault("s:Sender", "ter:InvalidArgVal", QStringLiteral("only RTP-Unicast streams are offered"));
    }
    static const QStringList kProtocols
        = { QString(), QStringLiteral("RTSP"), QStringLiteral("UDP"), QStringLiteral("TCP"), QStringLiteral("HTTP") };
    if (!kProtocols.contains(protocol)) {
        return Fault("s:Sender", "ter:InvalidArgVal", QStringLiteral("transport %1 is not offered").arg(protocol));
    }
    // A muted channel's streams are served by the server that answers nothing.
    const quint16 port = m_mutedChannels.contains(channel) && m_muteServer ? m_muteServer->serverPort()
        : m_rtsp                                                           ? m_rtsp->Port()
                                                                           : 0;
    Answer answer;
    // The places are filled by number and not by where they stand, so the fifth value is the
    // scheme at the front. Channel 0, sub stream, ends in "/ch0/1", the path its mount has on the
    // RTSP server. HTTP changes the scheme and leaves the port as it is.
    answer.body = QStringLiteral("<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>%5://%1:%2/ch%3/%4</tt:Uri>"
                                 "<tt:InvalidAfterConnect>false</tt:InvalidAfterConnect><tt:InvalidAfterReboot>true"
                                 "</tt:InvalidAfterReboot><tt:Timeout>PT0S</tt:Timeout></trt:MediaUri>"
                                 "</trt:GetStreamUriResponse>")
                      .arg(m_config.address)
                      .arg(port)
                      .arg(channel)
                      .arg(streamIndex)
                      .arg(protocol == QLatin1String("HTTP") ? QStringLiteral("http") : QStringLiteral("rtsp"))
                      .toUtf8();
    // An address set by "streamuri" replaces the text between the tags; 8 is the length of
    // "<tt:Uri>". This comes last, so a wrong profile or protocol is still refused as usual. It is
    // escaped because an address may contain an ampersand.
    if (!m_streamUri.isEmpty()) {
        answer.body.replace(answer.body.indexOf("<tt:Uri>") + 8,
            answer.body.indexOf("</tt:Uri>") - answer.body.indexOf("<tt:Uri>") - 8, Esc(m_streamUri));
    }
    return answer;
}

COnvifSimDevice::Answer COnvifSimDevice::SyncPoint(const TiXmlElement *request)
{
    int stream = 0;
    const int channel = ChannelOfProfile(TextAt(request, "ProfileToken"), &stream);
    if (channel < 0) {
        return Fault("s:Sender", "ter:InvalidArgVal", QStringLiteral("no such profile"));
    }
    if (m_rtsp) {
        m_rtsp->RequestKeyFrame(channel, stream);
    }
    Journal(QStringLiteral("keyframe"), QJsonObject { { "channel", channel }, { "stream", stream } });
    Answer answer;
    answer.body = "<trt:SetSynchronizationPointResponse/>";
    return answer;
}

// Carries out a command on a channel's head or presets and journals it. Dispatch has already
// journalled the bare operation, so a command leaves two entries: one under its own name and one
// of kind "ptz" with the values. A refused command leaves just the first.
COnvifSimDevice::Answer COnvifSimDevice::Ptz(const QString &operation, const TiXmlElement *request)
{
    const int channel = ChannelOfProfile(TextAt(request, "ProfileToken"));
    if (channel < 0) {
        return Fault("s:Sender", "ter:InvalidArgVal", QStringLiteral("no such profile"));
    }
    // Creates an empty list the first time a channel is used. It is a reference, so changes below
    // go straight into the device.
    QMap<QString, Preset> &presets = m_presets[channel];
    QJsonObject entry { { "op", operation }, { "channel", channel } };
    Answer answer;
    if (operation == QLatin1String("ContinuousMove")) {
        const TiXmlElement *velocity = Child(request, "Velocity");
        const TiXmlElement *panTilt = Child(velocity, "PanTilt");
        const TiXmlElement *zoom = Child(velocity, "Zoom");
        // An axis the request leaves out is not in the entry, so its speed reads as 0 further
        // down. A move that names zoom alone therefore stops pan and tilt.
        if (panTilt) {
            entry.insert("x", Attr(panTilt, "x").toDouble());
            entry.insert("y", Attr(panTilt, "y").toDouble());
        }
        if (zoom) {
            entry.insert("zoom", Attr(zoom, "x").toDouble());
        }
        // Keeps the values as they were asked for, so "ptz" shows what the client sent even when
        // the speeds below are clamped.
        m_ptzState[channel] = entry;
        // Brings the position up to now at the old speeds before new ones are set. The other way
        // round, the new speed would be applied to time that has already passed.
        PtzMotion &motion = MotionNow(channel);
        motion.panSpeed = std::clamp(entry.value("x").toDouble(), -1.0, 1.0);
        motion.tiltSpeed = std::clamp(entry.value("y").toDouble(), -1.0, 1.0);
        motion.zoomSpeed = std::clamp(entry.value("zoom").toDouble(), -1.0, 1.0);
        answer.body = "<tptz:ContinuousMoveResponse/>";
    } else if (operation == QLatin1String("Stop")) {
        m_ptzState[channel] = QJsonObject { { "op", "Stop" }, { "channel", channel } };
        // As for a move: the way covered so far is added first, and the zeroes hold from now on.
        PtzMotion &motion = MotionNow(channel);
        motion.panSpeed = motion.tiltSpeed = motion.zoomSpeed = 0;
        answer.body = "<tptz:StopResponse/>";
    } else if (operation == QLatin1String("GetPresets")) {
        answer.body = "<tptz:GetPresetsResponse>";
        for (auto it = presets.begin(); it != presets.end(); ++it) {
            answer.body += "<tptz:Preset token=\"" + Esc(it.key()) + "\"><tt:Name>" + Esc(it->name)
                + "</tt:Name></tptz:Preset>";
        }
        answer.body += "</tptz:GetPresetsResponse>";
        return answer; // a read: not journalled as a command
    } else if (operation == QLatin1String("SetPreset")) {
        QString token = TextAt(request, "PresetToken");
        const QString name = TextAt(request, "PresetName");
        // A token may be sent to overwrite a preset but not to choose the name of a new one.
        if (!token.isEmpty() && !presets.contains(token)) {
            return Fault("s:Sender", "ter:NoToken", QStringLiteral("no such preset"));
        }
        // Takes the lowest free number: with Preset_1 and Preset_3 present the new one is
        // Preset_2, so the token of a removed preset comes back into use.
        if (token.isEmpty()) {
            int next = 1;
            while (presets.contains(QStringLiteral("Preset_%1").arg(next))) {
                ++next;
            }
            token = QStringLiteral("Preset_%1").arg(next);
        }
        // A preset keeps the place the head is in now (a set on a known token
        // moves it there).
        const PtzMotion &motion = MotionNow(channel);
        // Finds the preset or creates it. Setting a known token without a name puts the token in
        // place of its old name.
        Preset &preset = presets[token];
        preset.name = name.isEmpty() ? token : name;
        preset.pan = motion.pan;
        preset.tilt = motion.tilt;
        preset.zoom = motion.zoom;
        entry.insert("preset", token);
        entry.insert("name", preset.name);
        answer.body = "<tptz:SetPresetResponse><tptz:PresetToken>" + Esc(token)
            + "</tptz:PresetToken>"
              "</tptz:SetPresetResponse>";
    } else if (operation == QLatin1String("RemovePreset") || operation == QLatin1String("GotoPreset")) {
        const QString token = TextAt(request, "PresetToken");
        if (!presets.contains(token)) {
            return Fault("s:Sender", "ter:NoToken", QStringLiteral("no such preset"));
        }
        const Preset preset = presets.value(token);
        entry.insert("preset", token);
        entry.insert("name", preset.name);
        if (operation == QLatin1String("RemovePreset")) {
            presets.remove(token);
            answer.body = "<tptz:RemovePresetResponse/>";
        } else {
            // The head goes to the preset's place and stops any move there.
            PtzMotion &motion = MotionNow(channel);
            motion.pan = preset.pan;
            motion.tilt = preset.tilt;
            motion.zoom = preset.zoom;
            motion.panSpeed = motion.tiltSpeed = motion.zoomSpeed = 0;
            m_ptzState[channel] = entry;
            answer.body = "<tptz:GotoPresetResponse/>";
        }
    } else {
        // Reached by names that Dispatch lets through for their ending.
        return Fault("s:Receiver", "ter:ActionNotSupported", QStringLiteral("%1 is not supported").arg(operation), 500);
    }
    Journal(QStringLiteral("ptz"), entry);
    return answer;
}

// Works out where the head is at the moment someone asks; no timer moves it. From pan 0 at speed 1
// it has reached 0 + 1 * 0.5 * 1 = 0.5 after one second, and after three the sum of 1.5 is held at
// the limit of 1. Whoever reads a position or changes a speed has to come through here first.
COnvifSimDevice::PtzMotion &COnvifSimDevice::MotionNow(int channel)
{
    PtzMotion &motion = m_motion[channel];
    // The host's time and not the device's, so setting the device's clock does not make the head
    // jump.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // On a channel's first use there is no earlier moment to count from, so the head stays where
    // it starts.
    if (motion.since.isValid()) {
        const double seconds = static_cast<double>(motion.since.msecsTo(now)) / 1000.0;
        motion.pan = std::clamp(motion.pan + motion.panSpeed * kPtzUnitsPerSecond * seconds, -1.0, 1.0);
        motion.tilt = std::clamp(motion.tilt + motion.tiltSpeed * kPtzUnitsPerSecond * seconds, -1.0, 1.0);
        // Zoom runs from 0 to 1 while pan and tilt run from -1 to 1, the same ranges PtzNodes
        // announces.
        motion.zoom = std::clamp(motion.zoom + motion.zoomSpeed * kPtzUnitsPerSecond * seconds, 0.0, 1.0);
    }
    // Moves the starting point along with the position; otherwise the same stretch of time would
    // be added again at the next call.
    motion.since = now;
    return motion;
}

// Serves GetNodes and GetNode and tells them apart by the request's own element name. The ranges
// in the text have to agree with the limits in Ptz and MotionNow.
COnvifSimDevice::Answer COnvifSimDevice::PtzNodes(const TiXmlElement *request) const
{
    const bool one = Local(request->Value()) == QByteArrayView("GetNode");
    const QString wanted = TextAt(request, "NodeToken");
    QByteArray nodes;
    for (int channel = 0; channel < Channels(); ++channel) {
        const QString token = QStringLiteral("PtzNode_%1").arg(channel);
        if (one && token != wanted) {
            continue;
        }
        nodes += QStringLiteral(
            "<tptz:PTZNode token=\"%1\" FixedHomePosition=\"false\"><tt:Name>PTZ %2</tt:Name><tt:SupportedPTZSpaces>"
            "<tt:AbsolutePanTiltPositionSpace><tt:URI>http://www.onvif.org/ver10/tptz/PanTiltSpaces/"
            "PositionGenericSpace</tt:URI><tt:XRange><tt:Min>-1</tt:Min><tt:Max>1</tt:Max></tt:XRange><tt:YRange>"
            "<tt:Min>-1</tt:Min><tt:Max>1</tt:Max></tt:YRange></tt:AbsolutePanTiltPositionSpace>"
            "<tt:AbsoluteZoomPositionSpace><tt:URI>http://www.onvif.org/ver10/tptz/ZoomSpaces/PositionGenericSpace"
            "</tt:URI><tt:XRange><tt:Min>0</tt:Min><tt:Max>1</tt:Max></tt:XRange></tt:AbsoluteZoomPositionSpace>"
            "<tt:ContinuousPanTiltVelocitySpace><tt:URI>http://www.onvif.org/ver10/tptz/PanTiltSpaces/"
            "VelocityGenericSpace</tt:URI><tt:XRange><tt:Min>-1</tt:Min><tt:Max>1</tt:Max></tt:XRange><tt:YRange>"
            "<tt:Min>-1</tt:Min><tt:Max>1</tt:Max></tt:YRange></tt:ContinuousPanTiltVelocitySpace>"
            "<tt:ContinuousZoomVelocitySpace><tt:URI>http://www.onvif.org/ver10/tptz/ZoomSpaces/VelocityGenericSpace"
            "</tt:URI><tt:XRange><tt:Min>-1</tt:Min><tt:Max>1</tt:Max></tt:XRange></tt:ContinuousZoomVelocitySpace>"
            "</tt:SupportedPTZSpaces><tt:MaximumNumberOfPresets>255</tt:MaximumNumberOfPresets>"
            "<tt:HomeSupported>false</tt:HomeSupported></tptz:PTZNode>")
                     .arg(token)
                     .arg(channel + 1)
                     .toUtf8();
    }
    // GetNodes may give an empty list, but a single node that was asked for and not found is a
    // fault.
    if (one && nodes.isEmpty()) {
        return Fault("s:Sender", "ter:NoEntity", QStringLiteral("no such node"));
    }
    Answer answer;
    answer.body = (one ? "<tptz:GetNodeResponse>" : "<tptz:GetNodesResponse>") + nodes
        + (one ? "</tptz:GetNodeResponse>" : "</tptz:GetNodesResponse>");
    return answer;
}

// Not const, because reading the position moves it on through MotionNow.
COnvifSimDevice::Answer COnvifSimDevice::PtzStatus(const TiXmlElement *request)
{
    const int channel = ChannelOfProfile(TextAt(request, "ProfileToken"));
    if (channel < 0) {
        return Fault("s:Sender", "ter:InvalidArgVal", QStringLiteral("no such profile"));
    }
    const PtzMotion &motion = MotionNow(channel);
    // Ten digits hide the tail that binary fractions would show, so 0.3 is written as 0.3.
    const auto number = [](double value) { return QByteArray::number(value, 'g', 10); };
    const auto state = [](double speed) { return QByteArray(speed != 0 ? "MOVING" : "IDLE"); };
    Answer answer;
    // Pan and tilt share one state, so the tilt speed decides when pan stands still.
    answer.body = "<tptz:GetStatusResponse><tptz:PTZStatus><tt:Position><tt:PanTilt x=\"" + number(motion.pan)
        + "\" y=\"" + number(motion.tilt)
        + "\" space=\"http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace\"/><tt:Zoom x=\""
        + number(motion.zoom)
        + "\" space=\"http://www.onvif.org/ver10/tptz/ZoomSpaces/PositionGenericSpace\"/></tt:Position>"
          "<tt:MoveStatus><tt:PanTilt>"
        + state(motion.panSpeed != 0 ? motion.panSpeed : motion.tiltSpeed) + "</tt:PanTilt><tt:Zoom>"
        + state(motion.zoomSpeed) + "</tt:Zoom></tt:MoveStatus><tt:UtcTime>" + IsoUtc(DeviceUtc()).toUtf8()
        + "</tt:UtcTime></tptz:PTZStatus></tptz:GetStatusResponse>";
    return answer;
}

COnvifSimDevice::Answer COnvifSimDevice::EventProperties() const
{
    // The topics of the alarms "alarm" raises, with their items.
    const auto topic = [](const char *name, const char *sourceItem, const char *dataItem) {
        // The name becomes the element itself, and its nesting in the answer spells the topic's
        // path: MotionAlarm inside tns1:VideoSource is the topic "tns1:VideoSource/MotionAlarm".
        return QByteArray("<tns1:") + name
            + " wstop:topic=\"true\"><tt:MessageDescription IsProperty=\"true\"><tt:Source>"
              "<tt:SimpleItemDescription Name=\""
            + sourceItem + "\" Type=\"tt:ReferenceToken\"/></tt:Source><tt:Data><tt:SimpleItemDescription Name=\""
            + dataItem + "\" Type=\"xs:boolean\"/></tt:Data></tt:MessageDescription></tns1:" + name + ">";
    };
    // The detectors' topics: a rule of the video analytics, naming its video
    // source configuration.
    const auto rule = [](const char *name, const char *dataItem) {
        return QByteArray("<tns1:") + name
            + " wstop:topic=\"true\"><tt:MessageDescription IsProperty=\"true\"><tt:Source>"
              "<tt:SimpleItemDescription Name=\"VideoSourceConfigurationToken\" Type=\"tt:ReferenceToken\"/>"
              "<tt:SimpleItemDescription Name=\"VideoAnalyticsConfigurationToken\" Type=\"tt:ReferenceToken\"/>"
              "<tt:SimpleItemDescription Name=\"Rule\" Type=\"xs:string\"/></tt:Source><tt:Data>"
              "<tt:SimpleItemDescription Name=\""
            + dataItem + "\" Type=\"xs:boolean\"/></tt:Data></tt:MessageDescription></tns1:" + name + ">";
    };
    Answer answer;
    // Topics and item names have to be the ones AlarmMessage writes. A client that subscribes by
    // this description would otherwise wait for events that arrive under another name.
    answer.body = "<tev:GetEventPropertiesResponse><tev:TopicNamespaceLocation>http://www.onvif.org/onvif/ver10/"
                  "topics/topicns.xml</tev:TopicNamespaceLocation><wsnt:FixedTopicSet>true</wsnt:FixedTopicSet>"
                  "<wstop:TopicSet><tns1:VideoSource>"
        + topic("MotionAlarm", "Source", "State") + "<tns1:GlobalSceneChange>"
        + topic("ImagingService", "Source", "State") + "</tns1:GlobalSceneChange></tns1:VideoSource>"
        + "<tns1:Device><tns1:Trigger>" + topic("DigitalInput", "InputToken", "LogicalState")
        + "</tns1:Trigger></tns1:Device><tns1:RuleEngine><tns1:CellMotionDetector>" + rule("Motion", "IsMotion")
        + "</tns1:CellMotionDetector><tns1:TamperDetector>" + rule("Tamper", "IsTamper")
        + "</tns1:TamperDetector></tns1:RuleEngine></wstop:TopicSet>"
          "<wsnt:TopicExpressionDialect>http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet"
          "</wsnt:TopicExpressionDialect><wsnt:TopicExpressionDialect>http://docs.oasis-open.org/wsn/t-1/"
          "TopicExpression/Concrete</wsnt:TopicExpressionDialect><tev:MessageContentFilterDialect>"
          "http://www.onvif.org/ver10/tev/messageContentFilter/ItemFilter</tev:MessageContentFilterDialect>"
          "<tev:MessageContentSchemaLocation>http://www.onvif.org/onvif/ver10/schema/onvif.xsd"
          "</tev:MessageContentSchemaLocation></tev:GetEventPropertiesResponse>";
    return answer;
}

COnvifSimDevice::Answer COnvifSimDevice::SnapshotUri(const TiXmlElement *request) const
{
    int stream = 0;
    const int channel = ChannelOfProfile(TextAt(request, "ProfileToken"), &stream);
    if (channel < 0) {
        return Fault("s:Sender", "ter:InvalidArgVal", QStringLiteral("no such profile"));
    }
    // The address holds a key drawn at start, so it is good until a reboot
    // and cannot be guessed.
    Answer answer;
    // ServeGet takes this path apart by position, so a change of its shape has to be made in both
    // places.
    answer.body = "<trt:GetSnapshotUriResponse><trt:MediaUri><tt:Uri>" + ServiceUrl("/onvif/snapshot/").toUtf8()
        + m_snapshotKey + '/' + QByteArray::number(channel) + '/' + QByteArray::number(stream)
        + "</tt:Uri><tt:InvalidAfterConnect>false</tt:InvalidAfterConnect><tt:InvalidAfterReboot>true"
          "</tt:InvalidAfterReboot><tt:Timeout>PT0S</tt:Timeout></trt:MediaUri></trt:GetSnapshotUriResponse>";
    return answer;
}

// Serves snapshots, the one thing offered over GET. The picture is encoded anew for each request,
// in the size of the stream asked for.
void COnvifSimDevice::ServeGet(QTcpSocket *socket, const QByteArray &path, const QByteArray &authorization)
{
    // Credentials first, as a camera does: without them a caller learns
    // nothing, not even whether an address exists.
    QString user;
    // Digest covers method and path, so the path has to go in exactly as it stood in the request
    // line.
    const COnvifAuth::Result result = m_auth->CheckDigest("GET", path, authorization, user);
    if (result != COnvifAuth::Ok) {
        Journal(QStringLiteral("auth"),
            QJsonObject { { "operation", "snapshot" }, { "user", user }, { "reason", COnvifAuth::Text(result) } });
        // Each 401 carries a challenge. When the nonce was merely too old it is marked stale,
        // which tells the client to repeat the request with the new nonce instead of asking for
        // another password.
        socket->write(
            "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: " + m_auth->DigestChallenge(result == COnvifAuth::Stale)
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    // "/onvif/snapshot/<key>/<channel>/<stream>"
    const QList<QByteArray> parts = path.split('/');
    bool okChannel = false;
    bool okStream = false;
    // The leading slash makes part 0 empty, which puts the key at 3, the channel at 4 and the
    // stream at 5, six parts in all. value() gives an empty array where a part is missing, so a
    // short path gets as far as the check below.
    const int channel = parts.value(4).toInt(&okChannel);
    const int stream = parts.value(5).toInt(&okStream);
    // The number of parts is tested first, and that makes the indexing after it valid.
    const bool found = parts.size() == 6 && parts[1] == "onvif" && parts[2] == "snapshot" && !m_snapshotKey.isEmpty()
        && parts[3] == m_snapshotKey && okChannel && okStream && channel >= 0 && channel < Channels() && stream >= 0
        && stream <= 1;
    std::vector<uint8_t> jpeg;
    QString error;
    if (found) {
        const SimChannelConfig settings = m_config.ChannelOf(channel);
        const SimStreamConfig &s = stream == 0 ? settings.main : settings.sub;
        CSimPictureEncoder encoder;
        // Stamped with the device's clock. The label counts from 1, so channel 0 reads "CH1".
        if (!encoder.Encode(s.width, s.height, false, m_clock.WallClock()(),
                QStringLiteral("CH%1").arg(channel + 1).toStdString(), jpeg)) {
            error = QString::fromStdString(encoder.ErrorText());
        }
    }
    // Journalled for unknown addresses as well, where the channel and stream are whatever could be
    // read from the path, or 0.
    Journal(QStringLiteral("snapshot"),
        QJsonObject { { "channel", channel }, { "stream", stream }, { "found", found }, { "user", user } });
    // An address that exists but could not be encoded gives 500, an unknown one 404. The error
    // text itself is not sent.
    if (!found || !error.isEmpty()) {
        const QByteArray status = found ? "500 Internal Server Error" : "404 Not Found";
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: "
            + QByteArray::number(static_cast<qsizetype>(jpeg.size())) + "\r\nConnection: close\r\n\r\n");
        socket->write(reinterpret_cast<const char *>(jpeg.data()), static_cast<qint64>(jpeg.size()));
    }
    socket->disconnectFromHost();
}

COnvifSimDevice::Answer COnvifSimDevice::Receivers() const
{
    Answer answer;
    answer.body = "<trv:GetReceiversResponse>";
    for (int i = 0; i < m_config.digitalChannels; ++i) {
        answer.body += QStringLiteral("<trv:Receivers><tt:Token>Receiver_%1</tt:Token><tt:Configuration><tt:Mode>"
                                      "AlwaysConnect</tt:Mode><tt:MediaUri>rtsp://127.0.0.1/camera%1</tt:MediaUri>"
                                      "<tt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream><tt:Transport><tt:Protocol>"
                                      "RTSP</tt:Protocol></tt:Transport></tt:StreamSetup></tt:Configuration>"
                                      "</trv:Receivers>")
                           .arg(i)
                           .toUtf8();
    }
    answer.body += "</trv:GetReceiversResponse>";
    return answer;
}

// Makes a subscription and answers with its address, which holds the id. Ids count up and are not
// handed out twice by this device object, so an address from before a reboot meets "no such
// subscription" and not someone else's queue.
COnvifSimDevice::Answer COnvifSimDevice::CreateSubscription(const TiXmlElement *request)
{
    const int id = m_nextSubscription++;
    Subscription &subscription = m_subscriptions[id];
    const QDateTime now = DeviceUtc();
    subscription.expires = Termination(request, "InitialTerminationTime", subscription);
    // Queued before the client can pull, so its first pull returns at once. Two channels and four
    // inputs make 2 * 2 + 4 = 8 messages.
    if (m_initialStates) {
        // As a camera starts a subscription: the state of every property.
        const auto state = [this](int event, int channel) { return m_alarmStates.value(qMakePair(event, channel)); };
        for (int channel = 0; channel < Channels(); ++channel) {
            // Motion and scene change belong to channels; event 2, the digital input, is counted
            // by inputs below. An alarm that was not raised yet reads as off.
            for (const int event : { 1, 3 }) {
                subscription.messages.push_back(
                    AlarmMessage(event, channel, state(event, channel), QStringLiteral("Initialized"), false));
            }
        }
        for (int input = 0; input < m_config.alarmInputs; ++input) {
            subscription.messages.push_back(
                AlarmMessage(2, input, state(2, input), QStringLiteral("Initialized"), false));
        }
    }
    Answer answer;
    answer.body = "<tev:CreatePullPointSubscriptionResponse><tev:SubscriptionReference><wsa:Address>"
        + ServiceUrl("/onvif/subscription/").toUtf8() + QByteArray::number(id)
        + "</wsa:Address></tev:SubscriptionReference><wsnt:CurrentTime>" + IsoUtc(now).toUtf8()
        + "</wsnt:CurrentTime><wsnt:TerminationTime>" + IsoUtc(subscription.expires).toUtf8()
        + "</wsnt:TerminationTime></tev:CreatePullPointSubscriptionResponse>";
    return answer;
}

// Settles how long a subscription lasts, for a new one and for a renewal. It returns the end time
// to tell the client, in the device's clock, and sets the timer that decides when the subscription
// really lapses.
QDateTime COnvifSimDevice::Termination(const TiXmlElement *request, const char *element, Subscription &subscription)
{
    const QDateTime now = DeviceUtc();
    const QDateTime asked = TerminationOf(TextAt(request, element), now, 60 * 1000);
    // Without a grant the subscription does not lapse, even when the time told to the client has
    // passed.
    if (m_grantSeconds <= 0) {
        subscription.lapses = QDeadlineTimer(QDeadlineTimer::Forever);
        return asked;
    }
    // Kept by the device's own running time: a clock set meanwhile changes nothing.
    const QDateTime granted = std::min(asked, now.addSecs(m_grantSeconds));
    // A client asking for 60 seconds under a grant of 10 is told now plus 10 seconds, and the
    // timer gets 10000 ms. The lower limit keeps the timer from being given a negative time, which
    // would mean "forever" to it.
    subscription.lapses = QDeadlineTimer(std::max<qint64>(now.msecsTo(granted), 0));
    return granted;
}

// Gives the complete HTTP response for a device set to answer everything alike, or nothing when
// the request is to be handled as usual. It returns bytes and does not write them, because Control
// sends the same answer to pulls that are already held.
QByteArray COnvifSimDevice::AlikeAnswer(const QString &operation)
{
    // Tested first because this mode also covers the clock, which the next test exempts from the
    // other two.
    if (m_answerAll == QLatin1String("500")) {
        const QByteArray page = "<html><body><h1>500 Internal Server Error</h1></body></html>";
        return "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\nContent-Length: "
            + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
    }
    if (m_answerAll.isEmpty() || operation == QLatin1String("GetSystemDateAndTime")) {
        return QByteArray();
    }
    if (m_answerAll == QLatin1String("401")) {
        return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: " + m_auth->DigestChallenge(false)
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    // What remains is "notauthorized", as Control lets no other value in.
    const Answer fault = Fault("s:Sender", "ter:NotAuthorized", QStringLiteral("Sender not authorized"));
    const QByteArray envelope = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope")
        + kEnvelopeNamespaces + "><s:Body>" + fault.body + "</s:Body></s:Envelope>";
    return "HTTP/1.1 400 Bad Request\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(envelope.size()) + "\r\nConnection: close\r\n\r\n" + envelope;
}

// Takes up to 16 messages out of the queue, oldest first: with 20 waiting, one pull gets 16 and
// the next gets 4. With an empty queue it makes the valid empty answer that ends a pull whose time
// ran out. A pull reports the end time but does not extend it.
QByteArray COnvifSimDevice::PullAnswer(int, Subscription &subscription)
{
    const QDateTime now = DeviceUtc();
    QByteArray body = "<tev:PullMessagesResponse><tev:CurrentTime>" + IsoUtc(now).toUtf8()
        + "</tev:CurrentTime><tev:TerminationTime>" + IsoUtc(subscription.expires).toUtf8() + "</tev:TerminationTime>";
    int count = 0;
    while (!subscription.messages.empty() && count++ < 16) {
        body += subscription.messages.front();
        subscription.messages.pop_front();
    }
    return body + "</tev:PullMessagesResponse>";
}

// Answers at once when messages are queued; otherwise it keeps the socket and sets held. The wait
// ends in Deliver, in the timer below, or through a command, and whichever comes first clears
// waiting so the others find nothing to do.
COnvifSimDevice::Answer COnvifSimDevice::Pull(QTcpSocket *socket, int id, const TiXmlElement *request, bool &held)
{
    Subscription &subscription = m_subscriptions[id];
    Answer answer;
    if (!subscription.messages.empty()) {
        answer.body = PullAnswer(id, subscription);
        return answer;
    }
    // Wait for a message up to the pull's time-out (an xs:duration), at most
    // a minute; a pull that names none waits a second.
    qint64 ms = 1000;
    // A missing time-out and an unreadable one are treated alike.
    if (!ParseDuration(TextAt(request, "Timeout"), ms)) {
        ms = 1000;
    }
    // "PT5M" is 300000 ms and becomes 60000. A time-out of zero is allowed: the timer then fires
    // as soon as the event loop runs again.
    ms = std::clamp<qint64>(ms, 0, kMaxPullMs);
    // A subscription holds one socket. A second pull takes the place, and the earlier one gets an
    // empty answer now, because its socket would otherwise be forgotten without a reply.
    if (subscription.waiting) {
        Answer earlier;
        earlier.body = PullAnswer(id, subscription);
        Send(subscription.waiting, earlier);
    }
    subscription.waiting = socket;
    // Made at the first wait and used again for later ones, so the timeout is connected once.
    if (!subscription.timer) {
        subscription.timer = new QTimer(this);
        subscription.timer->setSingleShot(true);
        // A coarse timer may end a minute's wait three seconds early: the
        // pull is answered when its time-out is over, not before.
        subscription.timer->setTimerType(Qt::PreciseTimer);
        // Holds the id and looks the subscription up when it fires, since a reference into the map
        // could be gone by then. The check of waiting covers a wait whose client has left or that
        // was already answered.
        connect(subscription.timer, &QTimer::timeout, this, [this, id] {
            auto it = m_subscriptions.find(id);
            if (it != m_subscriptions.end() && it->waiting) {
                Answer late;
                late.body = PullAnswer(id, *it);
                Send(it->waiting, late);
                it->waiting = nullptr;
            }
        });
    }
    // Starting a timer that is already running sets it back to the full time, so a pull that
    // replaced another gets its own time-out.
    subscription.timer->start(static_cast<int>(ms));
    held = true;
    return answer;
}

// Inputs are counted from 1, as in the InputToken of an alarm, so input 0 is "Input_1" in both.
COnvifSimDevice::Answer COnvifSimDevice::DigitalInputs() const
{
    Answer answer;
    answer.body = "<tmd:GetDigitalInputsResponse>";
    for (int input = 0; input < m_config.alarmInputs; ++input) {
        answer.body
            += "<tmd:DigitalInputs token=\"Input_" + QByteArray::number(input + 1) + "\" IdleState=\"closed\"/>";
    }
    answer.body += "</tmd:GetDigitalInputsResponse>";
    return answer;
}

// Builds one notification. Event 1 is motion, 2 a digital input, and other numbers a scene change;
// for 2 the channel is the number of the input, from 0. With rule set, motion and scene change
// come under the analytics topics instead, while an input has no such form and ignores it.
QByteArray COnvifSimDevice::AlarmMessage(int event, int channel, bool on, const QString &operation, bool rule) const
{
    const auto item = [](const char *name, const QByteArray &value) {
        return QByteArray("<tt:SimpleItem Name=\"") + name + "\" Value=\"" + value + "\"/>";
    };
    const QByteArray number = QByteArray::number(channel);
    QByteArray topic;
    QByteArray source;
    QByteArray state;
    if (rule && (event == 1 || event == 3)) {
        topic = event == 1 ? "tns1:RuleEngine/CellMotionDetector/Motion" : "tns1:RuleEngine/TamperDetector/Tamper";
        // The source is the configuration token that Profiles hands out, where the plain topics
        // below name the video source itself. Clients have to follow a different token to reach
        // the channel.
        source = item("VideoSourceConfigurationToken", "VideoSourceConfig_" + number)
            + item("VideoAnalyticsConfigurationToken", "VideoAnalytics_" + number)
            + item("Rule", (event == 1 ? "MotionRule_" : "TamperRule_") + number);
        state = event == 1 ? "IsMotion" : "IsTamper";
    } else if (event == 2) {
        // Inputs are named from 1, as cameras name them.
        topic = "tns1:Device/Trigger/DigitalInput";
        source = item("InputToken", "Input_" + QByteArray::number(channel + 1));
        state = "LogicalState";
    } else {
        topic = event == 1 ? "tns1:VideoSource/MotionAlarm" : "tns1:VideoSource/GlobalSceneChange/ImagingService";
        source = item("Source", "VideoSource_" + number);
        state = "State";
    }
    // A deleted property has no value any more, so the message carries its source alone.
    const QByteArray data = operation == QLatin1String("Deleted")
        ? QByteArray()
        : "<tt:Data>" + item(state.constData(), on ? "true" : "false") + "</tt:Data>";
    // The time is the device's when the message is built, so a message that waits in a queue still
    // tells when the alarm happened.
    return "<wsnt:NotificationMessage><wsnt:Topic Dialect=\"http://www.onvif.org/ver10/tev/topicExpression/"
           "ConcreteSet\">"
        + topic + "</wsnt:Topic><wsnt:Message><tt:Message UtcTime=\"" + IsoUtc(DeviceUtc()).toUtf8()
        + "\" PropertyOperation=\"" + operation.toUtf8() + "\"><tt:Source>" + source + "</tt:Source>" + data
        + "</tt:Message></wsnt:Message></wsnt:NotificationMessage>";
}

// Queues a message to each subscription and answers at once those with a pull waiting. The result
// counts subscriptions, not clients that have already received it.
int COnvifSimDevice::Deliver(const QByteArray &message)
{
    int delivered = 0;
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
        it->messages.push_back(message);
        ++delivered;
        // Empty once the client's socket has been deleted; the message then stays queued for the
        // next pull.
        if (it->waiting) {
            Answer answer;
            answer.body = PullAnswer(it.key(), *it);
            Send(it->waiting, answer);
            // Cleared, and the timer stopped, so that this pull is not answered a second time when
            // its time-out comes.
            it->waiting = nullptr;
            if (it->timer) {
                it->timer->stop();
            }
        }
    }
    return delivered;
}

// Drops the subscriptions, as a restarted camera does. A pull still held is told that its
// subscription is gone, which a client would also hear at its next request.
void COnvifSimDevice::ForgetSubscriptions()
{
    // The map is emptied first and the old content worked through from a local copy, so the member
    // is already in its final state while answers go out.
    const QMap<int, Subscription> forgotten = std::exchange(m_subscriptions, {});
    for (const Subscription &subscription : forgotten) {
        if (subscription.waiting) {
            Send(subscription.waiting,
                Fault("s:Sender", "wsrf-rw:ResourceUnknown", QStringLiteral("no such subscription")));
        }
        delete subscription.timer;
    }
}

// The test side's commands. A known command gives an object whose "ok" tells whether it worked; an
// unknown one gives nothing, so the caller can tell it from a command that failed.
std::optional<QJsonObject> COnvifSimDevice::Control(const QString &command, const QJsonObject &request)
{
    // Takes a number or a string holding one, so "2" and 2 both give 2. Text that is no number
    // gives 0 and not the fallback. A JSON true is neither and gives the fallback, which is why
    // flags are also read with toBool.
    auto intOf = [&](const char *key, int fallback) {
        const QJsonValue value = request.value(QLatin1String(key));
        return value.isDouble() ? value.toInt() : value.isString() ? value.toString().toInt() : fallback;
    };
    if (command == QLatin1String("alarm")) {
        const int channel = intOf("channel", 0);
        const int event = intOf("event", 1);
        const bool on = intOf("status", 1) != 0;
        const bool rule = intOf("rule", 0) != 0 || request.value("rule").toBool(false);
        QString operation = request.value("operation").toString();
        if (operation.isEmpty()) {
            operation = QStringLiteral("Changed");
        }
        if (operation != QLatin1String("Changed") && operation != QLatin1String("Initialized")
            && operation != QLatin1String("Deleted")) {
            return QJsonObject { { "ok", false }, { "error", QStringLiteral("unknown operation %1").arg(operation) } };
        }
        // The state is remembered for the messages that open a new subscription. Those are sent
        // under the plain topics, so a rule's state is not kept. A deleted property counts as off.
        if (!rule) {
            m_alarmStates[qMakePair(event, channel)] = on && operation != QLatin1String("Deleted");
        }
        const int delivered = Deliver(AlarmMessage(event, channel, on, operation, rule));
        return QJsonObject { { "ok", true }, { "delivered", delivered } };
    }
    if (command == QLatin1String("events")) {
        // The faults of a camera's event service, for the next requests.
        m_closePulls = std::max(0, intOf("closepulls", m_closePulls));
        // The present value is the fallback, so a command changes just the settings it names.
        // Negative numbers become 0, which switches the fault off.
        m_refuseSubscriptions = std::max(0, intOf("refuse", m_refuseSubscriptions));
        m_closeCreations = std::max(0, intOf("closecreations", m_closeCreations));
        m_unsupportedCreations = std::max(0, intOf("unsupported", m_unsupportedCreations));
        // Read when a subscription is made or renewed; those already running keep the time they
        // were given.
        m_grantSeconds = std::max(0, intOf("grant", m_grantSeconds));
        if (request.contains("initial")) {
            m_initialStates = intOf("initial", 0) != 0 || request.value("initial").toBool(false);
        }
        // An action and not a setting: it happens once, now, and nothing is stored.
        if (intOf("forget", 0) != 0 || request.value("forget").toBool(false)) {
            ForgetSubscriptions();
            Journal(QStringLiteral("forgotten"), QJsonObject());
        }
        return QJsonObject { { "ok", true }, { "subscriptions", static_cast<int>(m_subscriptions.size()) },
            { "closepulls", m_closePulls }, { "refuse", m_refuseSubscriptions }, { "closecreations", m_closeCreations },
            { "unsupported", m_unsupportedCreations }, { "grant", m_grantSeconds }, { "initial", m_initialStates } };
    }
    if (command == QLatin1String("answers")) {
        // Every request answered alike: "401" (a Digest challenge) or
        // "notauthorized" (the fault) for all but the clock, as after the
        // password was changed on the camera; "500" for all, the clock too,
        // as a web server that answers only errors; "normal" ends it.
        const QString all = request.value("all").toString().trimmed().toLower();
        if (all != QLatin1String("401") && all != QLatin1String("notauthorized") && all != QLatin1String("500")
            && all != QLatin1String("normal")) {
            return QJsonObject { { "ok", false },
                { "error", QStringLiteral("all: 401, notauthorized, 500 or normal") } };
        }
        // "normal" is stored as an empty string, which is what AlikeAnswer takes for "handle as
        // usual".
        m_answerAll = all == QLatin1String("normal") ? QString() : all;
        // Pulls held open get it at once.
        for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
            // Asked for as a pull, since that is what the held sockets wait for. After "normal" it
            // is empty, and the pulls go on waiting.
            const QByteArray alike = AlikeAnswer(QStringLiteral("PullMessages"));
            if (it->waiting && !alike.isEmpty()) {
                it->waiting->write(alike);
                it->waiting->disconnectFromHost();
                it->waiting = nullptr;
                if (it->timer) {
                    it->timer->stop();
                }
            }
        }
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("slowlive")) {
        // The fallback of 0 lies outside the range, so a command without "every" is refused by the
        // same test.
        const int every = intOf("every", 0);
        if (every < 1 || every > 60000) {
            return QJsonObject { { "ok", false },
                { "error", QStringLiteral("slowlive needs every= (ms between pictures, 1 to 60000)") } };
        }
        return QJsonObject { { "ok", true }, { "slowed", m_rtsp ? m_rtsp->SlowLive(intOf("channel", 0), every) : 0 } };
    }
    if (command == QLatin1String("cutlive") || command == QLatin1String("restorelive")) {
        // The channel's RTSP streams end or hang while the services answer on.
        const int channel = intOf("channel", 0);
        const auto flag = [&](const char *key) { return intOf(key, 0) != 0 || request.value(key).toBool(false); };
        if (command == QLatin1String("restorelive")) {
            if (m_rtsp) {
                m_rtsp->RestoreLive(channel);
            }
            // Other channels may still be muted, so the listener closes just when the last one is
            // restored. Closing it also ends the connections waiting on it.
            m_mutedChannels.remove(channel);
            if (m_mutedChannels.isEmpty()) {
                CloseMuted();
            }
            return QJsonObject { { "ok", true } };
        }
        if (flag("mute")) {
            // Its streams end, and new ones reach a server that takes the
            // connection and says nothing.
            m_mutedChannels.insert(channel);
            QString error;
            // The channel is entered before the listener opens and taken out again if that fails,
            // so StreamUri does not treat it as muted without a server for it. On a device that is
            // down this succeeds, and ComeUp opens the listener later.
            if (!ListenMuted(error)) {
                m_mutedChannels.remove(channel);
                return QJsonObject { { "ok", false }, { "error", error } };
            }
            // Ends the sessions now playing. A client that then asks for the address again is
            // given the silent listener's port by StreamUri.
            const int cut = m_rtsp ? m_rtsp->CutLive(channel, false, false) : 0;
            return QJsonObject { { "ok", true }, { "cut", cut } };
        }
        const int cut = m_rtsp ? m_rtsp->CutLive(channel, flag("hold"), flag("silent")) : 0;
        return QJsonObject { { "ok", true }, { "cut", cut } };
    }
    if (command == QLatin1String("drop")) {
        m_faults->Drop();
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("restore")) {
        QString error;
        if (!m_faults->Restore(error)) {
            return QJsonObject { { "ok", false }, { "error", error } };
        }
        return QJsonObject { { "ok", true }, { "port", m_port } };
    }
    if (command == QLatin1String("reboot")) {
        // Without "ms" the reboot takes as long as one asked for by SystemReboot.
        m_faults->Reboot(intOf("ms", m_config.rebootMs));
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("received")) {
        return QJsonObject { { "ok", true }, { "entries", m_journal.Entries(request.value("kind").toString()) } };
    }
    if (command == QLatin1String("clear")) {
        m_journal.Clear();
        // The journal is cleared outside this lock, which guards just the tap shared with the RTSP
        // server's thread.
        std::lock_guard<std::mutex> lock(m_tapLock);
        m_tap.clear();
        m_tapTruncated = false;
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("ptz")) {
        const int channel = intOf("channel", 0);
        QJsonArray presets;
        // value() and not [], so that asking about a channel does not create an entry for it.
        const QMap<QString, Preset> list = m_presets.value(channel);
        for (auto it = list.begin(); it != list.end(); ++it) {
            presets.append(QJsonObject { { "token", it.key() }, { "name", it->name } });
        }
        return QJsonObject { { "ok", true }, { "presets", presets }, { "last", m_ptzState.value(channel) } };
    }
    if (command == QLatin1String("tap")) {
        // Held while the bytes are encoded, so a request coming in on the RTSP thread cannot
        // change them half way. Base64 because the bytes need not be valid text, which JSON would
        // require.
        std::lock_guard<std::mutex> lock(m_tapLock);
        return QJsonObject { { "ok", true }, { "base64", QString::fromLatin1(m_tap.toBase64()) },
            { "truncated", m_tapTruncated } };
    }
    if (command == QLatin1String("streamuri")) {
        // Any address, for clients that must not follow one elsewhere; "" gives ours back.
        m_streamUri = request.value("uri").toString();
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("transports")) {
        // Which RTP transports SETUP may ask for: "tcp", "udp", "http" (the
        // HTTP tunnel), separated by commas; "all" or nothing for all of them.
        const QString allow = request.value("allow").toString().trimmed().toLower();
        unsigned transports = 0;
        if (allow.isEmpty() || allow == QLatin1String("all")) {
            transports = COnvifRtspServer::AllTransports;
        } else {
            // "tcp,http" gives 2 | 4 = 6. Naming a transport twice changes nothing.
            for (const QString &name : allow.split(',', Qt::SkipEmptyParts)) {
                const QString word = name.trimmed();
                const unsigned one = word == QLatin1String("tcp") ? COnvifRtspServer::TransportTcp
                    : word == QLatin1String("udp")                ? COnvifRtspServer::TransportUdp
                    : word == QLatin1String("http")               ? COnvifRtspServer::TransportHttp
                                                                  : 0u;
                // One unknown word refuses the whole command before anything is stored, so the
                // transports in force stay as they were.
                if (one == 0) {
                    return QJsonObject { { "ok", false },
                        { "error", QStringLiteral("unknown transport: %1").arg(word) } };
                }
                transports |= one;
            }
        }
        // Kept here for the next start, when ComeUp makes a new server, and handed at once to the
        // one that is running.
        m_rtspTransports = transports;
        if (m_rtsp) {
            m_rtsp->SetTransports(transports);
        }
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("time")) {
        return QJsonObject { { "ok", true }, { "local", m_clock.LocalNow().toString(Qt::ISODate) },
            { "zoneMinutes", m_clock.ZoneMinutes() }, { "tz", m_zone } };
    }
    return std::nullopt;
}

// A probe matches when each type and each scope it lists is met. One that lists neither matches,
// since both loops then have nothing to test.
bool COnvifSimDevice::ProbeMatches(const TiXmlElement *probe) const
{
    // Every type asked for is one of ours (by namespace and name, whatever
    // the prefix); no types ask for any device.
    const TiXmlElement *typesElement = Child(probe, "Types");
    const QString types = TextAt(probe, "Types");
    // Types are a list separated by white space, and a device has to be all of them, not just one.
    for (const QString &type : types.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        // The prefix is the sender's choice: "dn:NetworkVideoTransmitter" counts when dn, looked
        // up from the Types element outward, stands for the network namespace. A name without a
        // prefix is looked up in the default namespace.
        const qsizetype colon = type.indexOf(':');
        const QString ns = NamespaceOf(typesElement, colon < 0 ? QString() : type.left(colon));
        const QString local = type.mid(colon + 1);
        const bool ours = (ns == QLatin1String(kNetworkWsdl) && local == QLatin1String("NetworkVideoTransmitter"))
            || (ns == QLatin1String(kDeviceWsdl) && local == QLatin1String("Device"));
        if (!ours) {
            return false;
        }
    }
    // Every scope asked for holds one of ours, by the rule it names.
    const TiXmlElement *scopesElement = Child(probe, "Scopes");
    const QString matchBy = Attr(scopesElement, "MatchBy");
    // An absent MatchBy leaves this false, so the path rule in ScopeHolds applies.
    const bool strcmp0 = matchBy == QLatin1String(kMatchStrcmp0);
    if (!matchBy.isEmpty() && !strcmp0 && matchBy != QLatin1String(kMatchRfc3986)) {
        return false; // a rule we do not apply matches nothing
    }
    const QStringList ours = ScopeList();
    const QString scopes = TextAt(probe, "Scopes");
    for (const QString &asked : scopes.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        // One of our scopes is enough for each scope asked for. A probe for the path "/type" is
        // met by our type scope through ScopeHolds, but not under strcmp0, where the whole text
        // has to be equal.
        const bool held = std::any_of(ours.begin(), ours.end(),
            [&](const QString &scope) { return strcmp0 ? asked == scope : ScopeHolds(asked, scope); });
        if (!held) {
            return false;
        }
    }
    return true;
}

// Gives the datagram to send back, or an empty array when the device should stay silent: while it
// is down, for text that does not parse, and for probes meant for others. Silence is the right
// reply here, because a multicast probe reaches many devices and just those that match respond.
QByteArray COnvifSimDevice::AnswerProbe(const QByteArray &datagram) const
{
    if (!Online()) {
        return QByteArray();
    }
    TiXmlDocument document;
    if (!CXmlLoader::Parse(&document, datagram, CXmlLoader::Strict)) {
        return QByteArray();
    }
    const TiXmlElement *envelope = document.RootElement();
    const TiXmlElement *probe = Child(Child(envelope, "Body"), "Probe");
    if (!probe || !ProbeMatches(probe)) {
        return QByteArray();
    }
    // Sent back as RelatesTo, by which the searching client ties this answer to its probe. The
    // answer's own MessageID is drawn anew each time, while the endpoint stays the same so that
    // repeated answers can be recognised as one device.
    const QString messageId = TextAt(envelope, "Header/MessageID");
    const QStringList scopes = ScopeList();
    // Discovery uses an older addressing namespace than the services do, so this envelope declares
    // its own prefixes and does not use kEnvelopeNamespaces. The prefixes in the Types text, dn
    // and tds, have to be among them.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
           " xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\" xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\">"
           "<s:Header><a:MessageID>urn:uuid:"
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + "</a:MessageID><a:RelatesTo>" + Esc(messageId)
        + "</a:RelatesTo><a:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</a:To>"
          "<a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</a:Action></s:Header>"
          "<s:Body><d:ProbeMatches><d:ProbeMatch><a:EndpointReference><a:Address>"
        + Esc(Endpoint()) + "</a:Address></a:EndpointReference><d:Types>dn:NetworkVideoTransmitter tds:Device"
        + "</d:Types><d:Scopes>" + Esc(scopes.join(' ')) + "</d:Scopes><d:XAddrs>"
        + ServiceUrl("/onvif/device_service").toUtf8()
        + "</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch></d:ProbeMatches></s:Body></s:Envelope>";
}
