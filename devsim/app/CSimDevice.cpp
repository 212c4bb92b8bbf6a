/*
 * Plays one simulated device on a TCP port: it accepts connections, takes them through hello and
 * log-in, and answers requests from its record store, JSON store, accounts, log and live and media
 * services. A frame enters at OnFrame, which hands it to the vendor's peer if there is one, or
 * else picks a handler that writes into a CWireWriter; OnFrame then sends that as the answer
 * unless the handler says otherwise. Hello gives the connection its purpose and nonce, and log-in
 * and password resets use the nonce up, so hello has to come first. Armed faults are taken before
 * the real handler and may replace, delay or drop its answer. Stopping closes the port and links
 * but keeps records, accounts and port number, so the device can come up again where it was.
 */
#include "CSimDevice.h"

#include "CSimConnection.h"
#include "CSimLiveService.h"
#include "CSimMediaServices.h"
#include "CSimNetRequests.h"
#include "CSimTransferService.h"
#include "CWireAuth.h"
#include "CWireReader.h"
#include "CWireSocket.h"
#include "CWireWriter.h"
#include "Ravok.h"
#include "SimChannelModes.h"
#include "SimDiskRecord.h"
#include "SimJsonRet.h"
#include "SimMaintenance.h"
#include "SimNetRecords.h"
#include "SimQrBits.h"
#include "SimRecords.h"
#include "devicefacts/DeviceRecords.h"
#include "peers/CSimPeer.h"
#include "setvane_records.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace simrecords;

namespace {

// HandleLogQuery asks the log for at most this many entries and copies them into the reply's fixed
// Entries array without a bound of its own, so this must not exceed that array's length.
constexpr int kLogPage = 128;
// Before log-in (and on live stream connections) a peer has no business with long frames.
constexpr uint32_t kMaxPayloadBeforeLogin = 64 * 1024;
// Answers a peer leaves unread before its connection is closed.
constexpr qint64 kMaxUnsent = 4 * 1024 * 1024;
// Counted from NetChallenge. NetConfig refuses once more than this has passed, so an answer at
// exactly 30000 ms still counts.
constexpr qint64 kNetNonceLifeMs = 30000;
// The numbered record that holds the time zone (minutes west of UTC, first 4 bytes).
constexpr int kZoneCommand = 165;
// Room for one name in the channel name record, its ending zero included, which leaves 63 bytes
// for the text.
constexpr int kChannelNameBytes = 64;
// No zone lies more than a day from UTC.
constexpr int32_t kMaxZoneMinutes = 1440;
// The general time record, whose first 28 bytes read the device clock.
constexpr int kTimeCommand = 18;
// The common network record: address, mask and gateway at 64, 68 and 72.
constexpr int kNetCommonCommand = 20;
// HandleGetConfig asks for four bytes past this offset, 76 in all, before it writes the three
// addresses in place.
constexpr int kNetCommonGateway = 72;
// This number has no record of its own: a read cuts the RTSP block out of the common network
// record, and StoreRecord splices a written one back into it. Both numbers therefore show the same
// settings.
constexpr int kRtspServiceCommand = SETVANE_CMD_NET_SERVICE_BASE + SETVANE_NET_RTSP_SERVICE;
// The clock set in UTC.
constexpr int kUtcTimeCommand = 244;
// The device status record (232 bytes) reports its connections at 0 (the
// live streams it sends among them) and the running version at 168.
constexpr int kStatusCommand = 275;
// The version text runs from here to the record's end, 232 - 168 = 64 bytes, so at most 63 bytes
// of text and a zero.
constexpr int kStatusVersionOffset = 168;
// A shorter stored status record is sent as it is, without the version and stream count being
// filled in.
constexpr int kStatusSize = 232;
// A lighting controller's whole record and its live state.
constexpr int kLightingCommand = 308;
// Served on reads from the lighting controller's State; the controller's Write is reached through
// the whole record's number alone.
constexpr int kLightingStateCommand = 309;

// Makes MAC addresses comparable whatever their notation: "AA-BB-0C" and "aa:bb:0c" both become
// "aabb0c". A text without letters or digits becomes empty, which is why callers rule out an empty
// text first.
QString NormalMac(const QString &mac)
{
    QString result;
    for (const QChar c : mac) {
        if (c.isLetterOrNumber()) {
            result += c.toLower();
        }
    }
    return result;
}

// The alarm inputs (events 1 to 3) report 1 while they are active and 0 at
// their end; every other event reports 0 at its start and 1 at its end.
int WireAlarmStatus(int event, bool start)
{
    const bool input = event >= 1 && event <= 3;
    // Worked through: event 2 starting is true == true, so 1, and ending is 0; event 4 starting is
    // true == false, so 0, and ending is false == false, so 1.
    return start == input ? 1 : 0;
}

// Gives the word for the device log, and for the alarm's text when the caller supplies none.
// Inputs 1 to 3 share one word, and an event without a word keeps its number, so 7 becomes
// "Event7".
QString EventWord(int event)
{
    switch (event) {
    case 1:
    case 2:
    case 3:
        return QStringLiteral("LocalAlarm");
    case 4:
        return QStringLiteral("MotionDetect");
    case 5:
        return QStringLiteral("LossDetect");
    case 6:
        return QStringLiteral("BlindDetect");
    case 11:
        return QStringLiteral("StorageFailure");
    case 12:
        return QStringLiteral("StorageLowSpace");
    case 25:
        return QStringLiteral("VideoAnalyze");
    case 39:
        return QStringLiteral("HumanDetect");
    case 40:
        return QStringLiteral("FaceDetection");
    default:
        return QStringLiteral("Event%1").arg(event);
    }
}

// These words are both the journal's kinds and what an armed fault is matched against in
// AnswerFault, so changing one also changes which faults hit the request.
QString KindOf(uint16_t type)
{
    switch (type) {
    case wire::MsgLogin:
        return QStringLiteral("login");
    case wire::MsgLogout:
        return QStringLiteral("logout");
    case wire::MsgGetConfig:
        return QStringLiteral("getConfig");
    case wire::MsgSetConfig:
        return QStringLiteral("setConfig");
    case wire::MsgGetDevInfo:
        return QStringLiteral("devInfo");
    case wire::MsgJsonGet:
        return QStringLiteral("jsonGet");
    case wire::MsgJsonSet:
        return QStringLiteral("jsonSet");
    case wire::MsgJsonRequest:
        return QStringLiteral("jsonRequest");
    case wire::MsgNoLoginJsonGet:
        return QStringLiteral("noLoginGet");
    case wire::MsgNoLoginJsonSet:
        return QStringLiteral("noLoginSet");
    case wire::MsgSetTime:
        return QStringLiteral("setTime");
    case wire::MsgPtz:
        return QStringLiteral("ptz");
    case wire::MsgDevControl:
        return QStringLiteral("control");
    case wire::MsgLogQuery:
        return QStringLiteral("logQuery");
    case wire::MsgAlarmListen:
        return QStringLiteral("alarmListen");
    case wire::MsgUploadData:
        return QStringLiteral("upload");
    case wire::MsgLiveOpen:
        return QStringLiteral("liveOpen");
    case wire::MsgLiveAttach:
        return QStringLiteral("liveAttach");
    case wire::MsgLiveKeyFrame:
        return QStringLiteral("keyFrame");
    default: {
        // The media services name their own message types; an empty answer means the type is not
        // theirs either.
        const QString media = CSimMediaServices::KindOf(type);
        return media.isEmpty() ? QStringLiteral("other") : media;
    }
    }
}

// The payloads of these types begin with the item's name as text, which AnswerFault relies on when
// it peeks at the name.
bool IsJsonRequest(uint16_t type)
{
    return type == wire::MsgJsonGet || type == wire::MsgJsonSet || type == wire::MsgJsonRequest
        || type == wire::MsgNoLoginJsonGet || type == wire::MsgNoLoginJsonSet;
}

// The SDK result of a JSON write for the device's "Ret".
int SetResult(int ret)
{
    switch (ret) {
    case simret::Ok:
        return 1;
    case simret::Unknown:
        return wire::ErrNotSupported;
    case simret::RebootNeeded:
        return wire::ErrRebootNeeded;
    default:
        // Codes without a case of their own go out negated, so a Ret of 150 would reach the client
        // as -150.
        return -ret;
    }
}

// Reads the first four bytes as a signed number through memcpy, since a byte array promises no
// alignment. An empty or short record gives 0, that is UTC.
int ZoneOf(const QByteArray &record)
{
    if (record.size() < 4) {
        return 0;
    }
    int32_t minutes = 0;
    memcpy(&minutes, record.constData(), 4);
    return minutes;
}

} // namespace

// The order of the steps matters: the channels exist before the names written from them and before
// the live service that gets a pointer to them, and both services exist before the peer that is
// handed them. The lambdas and pointers given away refer to this object's members, so those parts
// must not be used once the members are gone.
CSimDevice::CSimDevice(int index, const SimDeviceConfig &config, bool verbose, QObject *parent)
    : QObject(parent)
    , m_index(index)
    , m_config(config)
    , m_verbose(verbose)
    , m_store(config)
    , m_accounts(config.users, config.safety)
    , m_userManager(config.users)
    , m_randomAccount(config.randomAccount)
    , m_log(config.log)
    , m_netRequests(std::make_unique<CSimNetRequests>(m_store))
{
    // The accounts were built from the configured users alone, so the random account is added
    // here; without it CheckLogin would not know the user that LanEntry announces.
    if (m_randomAccount.Active()) {
        m_accounts.ReplaceUser(m_randomAccount.User(), SimUser { m_randomAccount.User(), m_randomAccount.Password() });
    }
    // Indexes from analogChannels upwards are digital. With 4 analog channels, index 3 is the
    // analog "CH04" and index 4 the digital "CH05".
    for (int i = 0; i < TotalChannels(); ++i) {
        const bool digital = i >= m_config.analogChannels;
        m_channels.push_back(
            std::make_unique<CSimChannel>(i, digital, QStringLiteral("CH%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
    }
    SeedChannelNames();
    SeedDigitalChannels();
    if (CSimAIBox::Enabled(m_config.abilities))
        m_aiBox = std::make_unique<CSimAIBox>();
    if (m_config.role == QLatin1String("lighting")) {
        m_lighting = std::make_unique<CSimLighting>();
    }
    // The zone has to be set before LocalNow is read for the media services below. Without a
    // stored zone record the clock starts at UTC.
    m_clock.SetZoneMinutes(ZoneOf(m_store.StoredRecord(kZoneCommand, -1)));
    ApplyDaylightSaving();
    // Results pass through CompleteUpload on their way out, so a configured ping result can leave
    // out the address that was pinged.
    m_uploads = new CSimUploads(
        m_config.uploads, [this](const QString &name, QJsonObject result) { return CompleteUpload(name, result); },
        this);
    // The fault part switches the device off and on through these callbacks and does not touch the
    // server itself. The third one restarts the up time and applies what waited for a reboot.
    m_faults = new CSimFaults([this](bool flushFirst) { Stop(flushFirst); },
        [this](QString &error) { return ComeUp(error); },
        [this] {
            m_clock.RestartUpTime();
            // A mode chosen through SaveChannelModes is held here until now; -1 means none is
            // waiting. It goes straight into the store, since SaveChannelModes would hold it back
            // once more.
            if (m_nextChannelMode >= 0) {
                const QByteArray modes = m_store.Record(SETVANE_CMD_CHANNEL_MODE, -1).value_or(QByteArray());
                m_store.SetRecord(SETVANE_CMD_CHANNEL_MODE, -1, simchannels::WithCurrentMode(modes, m_nextChannelMode));
                m_nextChannelMode = -1;
            }
        },
        this);
    m_live = new CSimLiveService(
        m_config.channels, m_config.channelDefaults, &m_channels, m_clock.WallClock(), m_verbose, this);
    CSimMediaServices::DeviceHooks hooks;
    // Version and setVersion go through the device's own configuration, so a version changed by
    // the media services also shows in the info, version and status records.
    hooks.version = [this] { return m_config.softwareVersion; };
    hooks.setVersion = [this](const QString &version) { m_config.softwareVersion = version; };
    hooks.reboot = [this] { Reboot(m_config.rebootMs); };
    if (m_config.maintenance) {
        // ImportConfigFile reports success as ErrRebootNeeded, so that code means the file was
        // good. This is more than a check: the file's records are already in the store when it
        // returns true.
        hooks.checkConfig = [this](const QByteArray &file) { return ImportConfigFile(file) == wire::ErrRebootNeeded; };
        hooks.ownConfig = [this] { return ExportConfigFile(int(CSimTransferService::kMaxFileBytes)); };
    }
    m_media = new CSimMediaServices(
        m_config, m_clock.LocalNow(),
        [this](const QString &kind, const wire::WireHeader &header, QJsonObject fields) {
            Journal(kind, header, std::move(fields));
        },
        hooks, this);
    CSimPeer::Parts parts;
    parts.config = &m_config;
    parts.accounts = &m_accounts;
    parts.clock = &m_clock;
    parts.store = &m_store;
    parts.ptz = &m_ptz;
    parts.live = m_live;
    parts.media = m_media;
    parts.journal = [this](const QString &kind, const wire::WireHeader &header, QJsonObject fields) {
        Journal(kind, header, std::move(fields));
    };
    parts.log = [this](const QString &type, const QString &text) { AddLog(type, text); };
    // The zero timer lets the peer finish the request it is handling before the reboot closes the
    // connection under it.
    parts.reboot = [this] { QTimer::singleShot(0, this, [this] { Reboot(m_config.rebootMs); }); };
    // Asked for through a function because the port is unknown until Listen has run and may change
    // later through NetConfig.
    parts.port = [this] { return m_port; };
    // May yield no peer, and the rest of the class tests for that: without one the device speaks
    // the maker's protocol handled in this class.
    m_peer = CSimPeer::Create(m_config.vendor, parts);
    for (const SimAlarmTimer &alarm : m_config.alarms) {
        auto *timer = new QTimer(this);
        // A floor of 50 ms keeps a zero or tiny interval from firing on every turn of the event
        // loop.
        timer->setInterval(std::max(50, alarm.everyMs));
        // The alarm is captured by value, since the loop variable refers into the configuration.
        // The timer also runs while the device is off; the alarm is then logged but reaches
        // nobody.
        connect(timer, &QTimer::timeout, this,
            [this, alarm] { InjectAlarm(alarm.channel, alarm.event, alarm.status, QString()); });
        timer->start();
    }
}

// Runs in the constructor after the channels are made, since it copies their names.
void CSimDevice::SeedChannelNames()
{
    // The names a client reads until it renames the channels: 64 entries of
    // 64 bytes, each ended by a zero.
    if (!m_store.StoredRecord(SETVANE_CMD_CHANNEL_NAME, -1).isEmpty()) {
        // Names given with the device's description win over the generated ones.
        return;
    }
    QByteArray names(SETVANE_CHANNEL_NAME_SIZE, '\0');
    // Channels beyond the record's number of entries simply get no name in it; entries beyond the
    // last channel stay zero.
    const int entries = std::min<int>(int(m_channels.size()), SETVANE_CHANNEL_NAME_SIZE / kChannelNameBytes);
    for (int i = 0; i < entries; ++i) {
        // At most 63 bytes are copied into a 64-byte entry that is already zero, which leaves the
        // ending zero in place.
        const QByteArray name = m_channels[size_t(i)]->Name().toUtf8().left(kChannelNameBytes - 1);
        std::memcpy(names.data() + i * kChannelNameBytes, name.constData(), size_t(name.size()));
    }
    m_store.SetRecord(SETVANE_CMD_CHANNEL_NAME, -1, names);
}

CSimDevice::~CSimDevice()
{
    // The links are closed while the services they belong to still exist. The peer goes next,
    // because it holds pointers to both services.
    Stop();
    m_peer.reset();
    // Its encoder threads end before the channels they paint for go.
    delete m_live;
    m_live = nullptr;
    // As a child of this object it would otherwise be deleted by QObject, after this class's
    // members are gone, while its hooks still refer to them.
    delete m_media;
    m_media = nullptr;
}

// Opens the new server before it lets go of the old one, so a failure leaves the device listening
// where it was. The old server still holds its address and port at that moment, so callers come
// here with none open or with a different address or port.
bool CSimDevice::Listen(const QString &address, quint16 port, QString &error)
{
    auto *server = new QTcpServer(this);
    if (!server->listen(QHostAddress(address), port)) {
        error = QStringLiteral("device %1: cannot listen on %2:%3: %4")
                    .arg(m_index)
                    .arg(address)
                    .arg(port)
                    .arg(server->errorString());
        delete server;
        return false;
    }
    connect(server, &QTcpServer::newConnection, this, [this] { OnNewConnection(); });
    if (m_server) {
        m_server->close();
        // Deleted later rather than at once, since this can run in a call that began in one of the
        // server's own signals.
        m_server->deleteLater();
    }
    m_server = server;
    // Read back from the server, because a requested port of 0 lets the system choose one.
    m_port = server->serverPort();
    return true;
}

// Even a switched-off device listens for a moment, so that m_port holds a real number when the
// configured port is 0.
bool CSimDevice::Start(QString &error)
{
    if (!Listen(m_config.address, static_cast<quint16>(m_config.port), error)) {
        return false;
    }
    // A switched-off device keeps its port for a later "restore".
    if (m_config.offline) {
        Drop();
    }
    return true;
}

// Does nothing when the device already listens. It uses m_port and not the configured port,
// because NetConfig moves only m_port and a configured 0 would give a different port after each
// restart.
bool CSimDevice::ComeUp(QString &error)
{
    return m_server || Listen(m_config.address, m_port, error);
}

// Ends the uploads first, as they send on these links.
void CSimDevice::CloseLinks(bool flushFirst)
{
    m_uploads->StopAll();
    // The list is copied and emptied before the loop, because aborting a link can run its
    // disconnected handler, which removes entries from m_links and would upset a loop over it.
    const auto links = m_links;
    m_links.clear();
    for (const QPointer<CSimConnection> &link : links) {
        if (link) {
            link->Abort(flushFirst);
            link->deleteLater();
        }
    }
}

// Can be called again without harm, as the links are gone after the first call and the server
// pointer is cleared. That null pointer is what tells ComeUp to listen again, on the m_port that
// stays unchanged.
void CSimDevice::Stop(bool flushFirst)
{
    CloseLinks(flushFirst);
    if (m_live) {
        m_live->Reset();
    }
    if (m_media) {
        m_media->Reset();
    }
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
}

// Finds a device by index, serial, address, MAC or UUID. The index is tried first, so "3" names
// device 3, but a device whose serial is "3" matches as well.
bool CSimDevice::Matches(const QString &id) const
{
    bool isNumber = false;
    const int number = id.toInt(&isNumber);
    if (isNumber && number == m_index) {
        return true;
    }
    // The tests for empty values keep an empty id from matching a device that has no serial, MAC
    // or UUID.
    return (!m_config.serial.isEmpty() && id == m_config.serial) || id == m_config.address
        || (!id.isEmpty() && NormalMac(id) == NormalMac(m_config.mac))
        || (!m_config.uuid.isEmpty() && id == m_config.uuid);
}

bool CSimDevice::MatchesMac(const QString &mac) const
{
    return !mac.isEmpty() && NormalMac(mac) == NormalMac(m_config.mac);
}

bool CSimDevice::IsMakerFamily() const
{
    return m_config.vendor == 0 || m_config.vendor == 8 || m_config.vendor == 9 || m_config.vendor == 10;
}

QJsonObject CSimDevice::Describe() const
{
    int listening = 0;
    for (const QPointer<CSimConnection> &link : m_links) {
        // The conditional applies to the whole test, so an entry whose link is already deleted
        // adds 0.
        listening += link && link->alarmListen ? 1 : 0;
    }
    return QJsonObject {
        { "index", m_index },
        { "vendor", m_config.vendor },
        { "serial", m_config.serial },
        { "uuid", m_config.uuid },
        { "mac", m_config.mac },
        { "name", m_config.name },
        { "address", m_config.address },
        { "port", m_port },
        { "online", Online() },
        { "version", m_config.softwareVersion },
        { "links", static_cast<int>(m_links.size()) },
        { "alarmListeners", listening },
        { "liveViewers", m_live ? m_live->ViewerCount() : 0 },
        { "analogChannels", m_config.analogChannels },
        { "digitalChannels", m_config.digitalChannels },
        { "personality", m_peer ? m_peer->Name() : QStringLiteral("maker") },
    };
}

// Stream connections marked as viewers are left out, so open live streams do not use up
// maxConnections. Describe's "links" does include them.
int CSimDevice::ConnectionCount() const
{
    int count = 0;
    for (const QPointer<CSimConnection> &link : m_links) {
        count += link && !link->viewer ? 1 : 0;
    }
    return count;
}

void CSimDevice::OnNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        // With a limit of 2 and two connections open, the third is cut without an answer. The test
        // runs again for each waiting socket, since the ones accepted before it already count.
        if (ConnectionCount() >= m_config.maxConnections) {
            if (m_verbose) {
                fprintf(stderr, "devsim: device %d: connection refused, %d open\n", m_index, ConnectionCount());
            }
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *link = new CSimConnection(
            socket, m_nextSession++,
            [this](CSimConnection *l, const wire::WireHeader &h, const std::vector<uint8_t> &p) { OnFrame(l, h, p); },
            this);
        link->SetMaxPayload(kMaxPayloadBeforeLogin);
        link->SetFrameTimeout(m_config.frameTimeoutMs);
        // A peer that does not log in within this time is dropped. A log-in lifts the deadline and
        // the small payload limit, and a logout puts both back.
        link->SetDeadline(m_config.loginTimeoutMs);
        link->SetMaxUnsent(kMaxUnsent);
        m_links.push_back(link);
        // The services are told before the link goes, so that they can drop their references to
        // it. The link itself is deleted later because this runs inside a signal of its own
        // socket.
        connect(socket, &QTcpSocket::disconnected, this, [this, link] {
            m_links.removeAll(link);
            if (m_live) {
                m_live->LinkClosed(link);
            }
            if (m_media) {
                m_media->LinkClosed(link);
            }
            link->deleteLater();
        });
    }
}

// Sends at most one answer for each request: the handlers write into one shared writer, and the
// answer goes out at the end. A handler that returns false has sent it already, will send it later
// or wants none.
void CSimDevice::OnFrame(CSimConnection *link, const wire::WireHeader &header, const std::vector<uint8_t> &payload)
{
    if (m_peer) {
        if (m_verbose) {
            fprintf(stderr, "devsim: device %d: %s request 0x%04x from %s\n", m_index, qPrintable(m_peer->Name()),
                header.type, qPrintable(link->Peer()));
        }
        // In the vendor protocols armed faults apply to stream opens alone; other requests go
        // straight to the peer.
        if (!(header.flags & (wire::FlagAnswer | wire::FlagPush)) && m_peer->IsLiveOpen(header.type)
            && PeerFault(link, header, payload)) {
            return;
        }
        m_peer->OnFrame(link, header, payload);
        return;
    }
    // Data sent by the client on an attached connection gets no answer. The test stands before the
    // flag check, so such frames are taken whatever their flags say.
    if (header.type == wire::MsgStreamData && link->viewer) {
        m_media->StreamData(link, payload);
        return;
    }
    // Answering an answer or a push could set the two sides replying to each other without end, so
    // these are dropped.
    if (header.flags & (wire::FlagAnswer | wire::FlagPush)) {
        return;
    }
    if (m_verbose) {
        fprintf(stderr, "devsim: device %d: %s from %s\n", m_index, qPrintable(KindOf(header.type)),
            qPrintable(link->Peer()));
    }
    CWireReader in(payload);
    CWireWriter out;
    bool answer = true;
    switch (header.type) {
    case wire::MsgHello:
        answer = HandleHello(link, in, out);
        break;
    case wire::MsgLogin:
        answer = HandleLogin(link, header, in, out);
        break;
    case wire::MsgKeepAlive:
        out.PutI32(1);
        break;
    // Attach messages come on stream connections that have not logged in, so they stand outside
    // the log-in check below; the proof in the message is checked instead.
    case wire::MsgLiveAttach:
        answer = HandleLiveAttach(link, header, in, out);
        break;
    case wire::MsgPlayAttach:
    case wire::MsgTalkAttach:
    case wire::MsgFileAttach:
        answer = m_media->Attach(link, header, in, out);
        break;
    default:
        // The no-login items need a connection whose hello stated that purpose; even a logged-in
        // user is refused them on an ordinary connection.
        if (header.type == wire::MsgNoLoginJsonGet || header.type == wire::MsgNoLoginJsonSet) {
            if (link->purpose != wire::PurposeNoLogin) {
                out.PutI32(wire::ErrNoRight);
                break;
            }
        } else if (!link->loggedIn) {
            out.PutI32(wire::ErrNoRight);
            break;
        }
        // Faults are looked up after the right has been checked, so a refused request does not use
        // up an armed one.
        if (!AnswerFault(link, header, payload, out, answer)) {
            HandleRequest(link, header, in, out);
        }
        break;
    }
    if (answer) {
        link->Answer(header, out.Data());
    }
}

// Returns true when a fault took charge of the request, with its answer in out. It reads the
// payload through readers of its own, because the caller still needs its reader at the start if no
// fault matches.
bool CSimDevice::AnswerFault(CSimConnection *link, const wire::WireHeader &header, const std::vector<uint8_t> &payload,
    CWireWriter &out, bool &answer)
{
    QString jsonName;
    if (IsJsonRequest(header.type)) {
        CWireReader peek(payload);
        std::string name;
        peek.GetText(name);
        jsonName = QString::fromStdString(name);
    }
    const bool isJson = !jsonName.isEmpty();
    const QString kind = KindOf(header.type);
    // Only reads and writes of numbered records carry a command, so a fault can be armed for a
    // single record number.
    std::optional<int> command;
    if (header.type == wire::MsgGetConfig || header.type == wire::MsgSetConfig) {
        CWireReader peek(payload);
        int32_t value = 0;
        peek.GetI32(value);
        if (peek.Ok()) {
            command = value;
        }
    }
    // Taking a fault uses up one of its armed counts, so from here on the request has to be dealt
    // with or the fault is lost.
    const std::optional<Fault> fault = m_faults->Take(kind, jsonName, isJson, command);
    if (!fault) {
        return false;
    }
    // A fault with several settings follows this order: silent, then error, then empty, then ret.
    // A delay can go with any but the silent one.
    if (fault->silent) {
        Journal(kind, header, QJsonObject { { "unanswered", true }, { "name", jsonName } });
        answer = false;
    } else if (fault->error) {
        Journal(kind, header, QJsonObject { { "failed", *fault->error }, { "name", jsonName } });
        out.PutI32(*fault->error);
    } else if (fault->empty) {
        Journal(kind, header, QJsonObject { { "empty", true }, { "name", jsonName } });
        // A success that carries zero bytes, to show how a client copes with an answer that has no
        // content.
        out.PutI32(1).PutBytes(nullptr, 0);
    } else if (!fault->ret) {
        // Only a delay: the request is served as ever.
        CWireReader in(payload);
        // The work is done now and only its answer waits, so a delayed write is already in the
        // store while the client is still waiting.
        HandleRequest(link, header, in, out);
    } else {
        // Answer the device's refusal in place of the real work.
        const int ret = fault->ret.value_or(simret::Error);
        Journal(kind, header, QJsonObject { { "ret", ret }, { "name", jsonName } });
        const QJsonObject reply = JsonAnswer(jsonName, ret, QJsonValue(), link->SessionId());
        const bool isRead = header.type == wire::MsgJsonGet || header.type == wire::MsgNoLoginJsonGet
            || header.type == wire::MsgJsonRequest;
        // Reads succeed as an exchange and carry the refusal in the text's "Ret"; a write also
        // turns it into the result number, as HandleJson does.
        out.PutI32(isRead ? 1 : SetResult(ret));
        out.PutText(QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString());
    }
    if (answer && fault->delayMs > 0) {
        answer = false;
        // The connection may close before the timer fires; the guard then turns null and the
        // answer is dropped. The answer's bytes are copied into the lambda, because the writer
        // ends with the request.
        const QPointer<CSimConnection> guard(link);
        QTimer::singleShot(fault->delayMs, this, [guard, header, data = out.Data()] {
            if (guard) {
                guard->Answer(header, data);
            }
        });
    }
    return true;
}

// Returns true when the frame is dealt with here, and false when the caller should pass it to the
// peer.
bool CSimDevice::PeerFault(CSimConnection *link, const wire::WireHeader &header, const std::vector<uint8_t> &payload)
{
    // A vendor's stream opens play the faults the maker's do: unanswered,
    // refused with an error, or answered late.
    const QString kind = QStringLiteral("liveOpen");
    const std::optional<Fault> fault = m_faults->Take(kind, QString(), false);
    if (!fault) {
        return false;
    }
    if (fault->silent) {
        Journal(kind, header, QJsonObject { { "unanswered", true } });
        return true;
    }
    if (fault->error) {
        Journal(kind, header, QJsonObject { { "failed", *fault->error } });
        CWireWriter out;
        out.PutI32(*fault->error);
        link->Answer(header, out.Data());
        return true;
    }
    // A fault with none of these settings is used up, yet the open is served as usual.
    if (fault->delayMs <= 0) {
        return false;
    }
    const QPointer<CSimConnection> guard(link);
    // Here the whole request waits, not just its answer as in AnswerFault: the peer sees the open
    // only after the delay. Both the link and the peer are tested again by then.
    QTimer::singleShot(fault->delayMs, this, [this, guard, header, payload] {
        if (guard && m_peer) {
            m_peer->OnFrame(guard, header, payload);
        }
    });
    return true;
}

// Opens the exchange on a connection. It stays usable after a refused hello, which changes neither
// its purpose nor its nonce.
bool CSimDevice::HandleHello(CSimConnection *link, CWireReader &in, CWireWriter &out)
{
    uint32_t version = 0;
    uint8_t encrypt = 0;
    in.GetU32(version);
    in.GetU8(encrypt);
    // A hello that ends before this value counts as an ordinary log-in connection.
    const int32_t purpose = in.I32Or(wire::PurposeLogin);
    if (!in.Ok() || version < 1
        || (purpose != wire::PurposeLogin && purpose != wire::PurposeNoLogin && purpose != wire::PurposeStream)) {
        out.PutI32(wire::ErrParam);
        return true;
    }
    link->purpose = purpose;
    // A further hello replaces a nonce that was not used yet, so a proof made for the earlier one
    // no longer fits.
    link->nonce = CWireAuth::MakeNonce();
    out.PutI32(1).PutBytes(link->nonce.data(), link->nonce.size()).PutText(m_config.serial.toStdString());
    return true;
}

bool CSimDevice::HandleLogin(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    std::string userName;
    std::vector<uint8_t> proof;
    in.GetText(userName);
    in.GetBytes(proof);
    const QString name = QString::fromStdString(userName);
    int result = 1;
    // An empty nonce means that there was no hello or that its nonce is already used; either way
    // the client has to say hello again before it can log in.
    const bool valid = in.Ok() && link->purpose == wire::PurposeLogin && !link->nonce.empty();
    // The fault is taken only for a well-formed log-in, so that a broken frame does not use it up.
    const Fault fault = valid ? m_faults->Take(QStringLiteral("login"), QString(), false).value_or(Fault()) : Fault();
    // An armed fault has a reason; the default one is none.
    const bool faulted = fault.silent || fault.error || fault.ret;
    if (!valid) {
        result = wire::ErrParam;
    } else if (faulted) {
        if (fault.silent) {
            Journal(QStringLiteral("login"), header, QJsonObject { { "user", name }, { "unanswered", true } });
            return false;
        }
        // A fault that gives only a "Ret" has no error number for a log-in, so it shows as a
        // missing right.
        result = fault.error.value_or(wire::ErrNoRight);
    } else {
        result = m_accounts.CheckLogin(userName, proof, link->nonce);
    }
    // A nonce serves one attempt.
    link->nonce.clear();
    Journal(QStringLiteral("login"), header, QJsonObject { { "user", name }, { "result", result } });
    out.PutI32(result);
    // The connection stays open after a failure, but its deadline still runs and its nonce is
    // gone.
    if (result < 0) {
        return true;
    }
    link->loggedIn = true;
    link->user = name;
    link->SetMaxPayload(wire::kMaxPayload);
    link->SetDeadline(0);
    AddLog(QStringLiteral("LogIn"), QStringLiteral("%1,Network").arg(name));
    // An armed "empty" fault lets the log-in succeed after the real password check, but leaves the
    // device information out.
    const std::vector<uint8_t> info = fault.empty ? std::vector<uint8_t>() : InfoRecord();
    out.PutBytes(info.data(), info.size()).PutI32(static_cast<int32_t>(link->SessionId()));
    return true;
}

// Builds the record sent at log-in and for the RAVOK_DEVINFO_LOGIN question. It is made anew for
// every call, so the run time and version are current.
std::vector<uint8_t> CSimDevice::InfoRecord() const
{
    Ravok_DeviceInfo info {};
    PutText(info.SoftWareVersion, m_config.softwareVersion);
    PutText(info.HardWareVersion, m_config.hardwareVersion);
    PutText(info.EncryptVersion, m_config.encryptVersion);
    const Ravok_Time build = ToTime(m_config.buildTime);
    memcpy(info.BuildTime, &build, sizeof(build));
    info.BuildTime[7] = 0;
    PutText(info.SerialNo, m_config.serial);
    // Counts the analog channels alone; the digital ones go into DigChannel, and a client adds the
    // two.
    info.ChannelNum = m_config.analogChannels;
    info.AudioInChannel = m_config.audioInputs;
    info.AlarmInPortNum = m_config.alarmInputs;
    info.AlarmOutPortNum = m_config.alarmOutputs;
    info.TalkInChannel = m_config.talkInputs;
    info.TalkOutChannel = m_config.talkOutputs;
    info.VideoOutChannel = 1;
    info.DigChannel = m_config.digitalChannels;
    info.DeviceRunTime = static_cast<int32_t>(m_clock.UpMinutes());
    info.DeviceType = m_config.deviceType;
    PutText(info.DeviceModel, m_config.model);
    PutText(info.UUID, m_config.uuid);
    const auto *bytes = reinterpret_cast<const uint8_t *>(&info);
    // The structure's memory goes out as it is, so its layout is the wire format: moving or
    // resizing a field changes what clients read.
    return std::vector<uint8_t>(bytes, bytes + sizeof(info));
}

// Reached once the right has been checked. The handlers write their own answer, failure included,
// since the caller sends whatever is in out.
void CSimDevice::HandleRequest(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    switch (header.type) {
    case wire::MsgLogout:
        Journal(QStringLiteral("logout"), header, QJsonObject { { "user", link->user } });
        AddLog(QStringLiteral("LogOut"), QStringLiteral("%1,Network").arg(link->user));
        // The connection goes back to the limits it had before log-in and stays open. Its nonce
        // was used by the log-in, so logging in again takes a new hello.
        link->loggedIn = false;
        link->alarmListen = false;
        link->SetMaxPayload(kMaxPayloadBeforeLogin);
        link->SetDeadline(m_config.loginTimeoutMs);
        // Streams run on other connections and are found by the session that opened them, so they
        // have to be ended here by its number.
        m_live->EndLogin(link->SessionId());
        m_media->EndLogin(link->SessionId());
        out.PutI32(1);
        break;
    case wire::MsgGetConfig:
        HandleGetConfig(header, in, out);
        break;
    case wire::MsgSetConfig:
        HandleSetConfig(link, header, in, out);
        break;
    case wire::MsgGetDevInfo:
        HandleDevInfo(header, in, out);
        break;
    case wire::MsgJsonGet:
    case wire::MsgJsonSet:
    case wire::MsgJsonRequest:
        HandleJson(link, header, in, out);
        break;
    case wire::MsgNoLoginJsonGet:
    case wire::MsgNoLoginJsonSet:
        HandleNoLogin(link, header, in, out);
        break;
    case wire::MsgSetTime:
        HandleSetTime(header, in, out);
        break;
    case wire::MsgPtz:
        HandlePtz(header, in, out);
        break;
    case wire::MsgDevControl:
    case wire::MsgAlarmListen:
    case wire::MsgUploadData:
        HandleControl(link, header, in, out);
        break;
    case wire::MsgLogQuery:
        HandleLogQuery(header, in, out);
        break;
    case wire::MsgLiveOpen:
    case wire::MsgLiveKeyFrame:
        HandleLive(link, header, in, out);
        break;
    default:
        // The media services are asked last, so a type with a case above is never theirs.
        if (CSimMediaServices::Handles(header.type)) {
            m_media->Request(link, header, in, out);
            break;
        }
        Journal(QStringLiteral("other"), header, QJsonObject { { "type", header.type } });
        out.PutI32(wire::ErrNotSupported);
        break;
    }
}

namespace {

// The network-common record the device keeps, or the one it reports with its
// own address, ports and MAC until it is given one.
QByteArray NetCommonRecord(const CSimConfigStore &store, const SimDeviceConfig &config, quint16 port, int channel)
{
    // A channel's own record comes first, then the one for the whole device (-1). A record of
    // another size is passed over in favour of one built from the configuration, so callers can
    // rely on the size when they cut the RTSP block out of it.
    QByteArray kept = store.StoredRecord(SETVANE_CMD_NET_COMMON, channel);
    if (kept.isEmpty())
        kept = store.StoredRecord(SETVANE_CMD_NET_COMMON, -1);
    if (kept.size() == SETVANE_NET_COMMON_SIZE)
        return kept;
    simnet::CommonFacts facts;
    facts.address = config.address;
    facts.mask = config.mask;
    facts.gateway = config.gateway;
    facts.mac = config.mac;
    facts.tcpPort = port;
    facts.httpPort = config.httpPort;
    return simnet::CommonRecord(facts);
}

} // namespace

// Collects the record from several sources, later ones replacing earlier ones: digital channel or
// store, then the commands with an owner of their own, then maintenance. Live values such as the
// time are written into the result last, so the store does not change.
void CSimDevice::HandleGetConfig(const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    int32_t command = 0;
    int32_t channel = 0;
    uint32_t capacity = 0;
    in.GetI32(command);
    in.GetI32(channel);
    in.GetU32(capacity);
    Journal(QStringLiteral("getConfig"), header, QJsonObject { { "command", command }, { "channel", channel } });
    if (!in.Ok()) {
        out.PutI32(wire::ErrParam);
        return;
    }
    if (m_lighting && (command == kLightingCommand || command == kLightingStateCommand)) {
        const QByteArray lighting = command == kLightingCommand ? m_lighting->Read(m_clock.LocalNow())
                                                                : m_lighting->State(m_clock.LocalNow());
        // A record larger than the client's buffer is refused, not cut, since half a record would
        // be read as a whole one.
        if (static_cast<uint32_t>(lighting.size()) > capacity) {
            out.PutI32(wire::ErrParam);
            return;
        }
        out.PutI32(1).PutBytes(lighting.constData(), static_cast<size_t>(lighting.size()));
        return;
    }
    // The digital channels answer first, and the store fills in for commands or channels they have
    // nothing for.
    std::optional<QByteArray> record = DigitalChannelRecord(command, channel);
    if (!record)
        record = m_store.Record(command, channel);
    if (command == SETVANE_CMD_USER_MANAGE) {
        // The user manager holds the users, so its record replaces whatever the store returned
        // under this number.
        record = m_userManager.Record();
    } else if (command == SETVANE_CMD_SAFE_QUESTION && m_store.StoredRecord(command, -1).isEmpty()) {
        // Built from the configured questions until a client stores a record; from then on the
        // stored one is returned.
        record = SafeQuestionRecord();
    } else if (QByteArray answer; m_netRequests->Get(command, answer)) {
        record = answer;
    } else if (command == SETVANE_CMD_NET_COMMON) {
        record = NetCommonRecord(m_store, m_config, m_port, channel);
    } else if (command == kRtspServiceCommand) {
        // Uses the device-wide record (-1) whatever channel was asked, the same one StoreRecord
        // writes to.
        record = NetCommonRecord(m_store, m_config, m_port, -1).mid(SETVANE_NET_RTSP_OFFSET, SETVANE_NET_RTSP_SIZE);
    } else if (command == SETVANE_CMD_SYSTEM_VERSION && m_store.StoredRecord(command, -1).isEmpty()) {
        record = VersionRecord();
    } else if (command == kZoneCommand && !record) {
        // Minutes west of UTC and a spare word, as the clock keeps them.
        const int32_t zone[2] = { m_clock.ZoneMinutes(), 0 };
        // Sent only when neither the description nor a client has given a zone record.
        record = QByteArray(reinterpret_cast<const char *>(zone), sizeof zone);
    }
    if (std::optional<QByteArray> own = MaintenanceRecord(command))
        record = own;
    if (!record) {
        out.PutI32(wire::ErrNotSupported);
        return;
    }
    // Checked before the live values are filled in; those overwrite bytes in place and leave the
    // size as it is.
    if (static_cast<uint32_t>(record->size()) > capacity) {
        out.PutI32(wire::ErrParam);
        return;
    }
    if (command == kTimeCommand && record->size() >= 28) {
        const Ravok_Time now = ToTime(m_clock.LocalNow());
        // Replaces the clock part alone; the settings behind the first 28 bytes stay as stored.
        memcpy(record->data(), &now, 28);
    }
    if (command == kNetCommonCommand && record->size() >= kNetCommonGateway + 4
        && record->mid(64, 12).count('\0') == 12) {
        // A device never given its network record reports its LAN settings.
        Ravok_LanDevice lan {};
        // The LAN structure is borrowed for its address fields, which PutIpv4 fills in the byte
        // order the record uses too. The step runs only if address, mask and gateway are all zero,
        // so one address set by a client keeps all three.
        PutIpv4(lan.HostIP, m_config.address);
        PutIpv4(lan.Submask, m_config.mask);
        PutIpv4(lan.Gateway, m_config.gateway);
        memcpy(record->data() + 64, lan.HostIP, 4);
        memcpy(record->data() + 68, lan.Submask, 4);
        memcpy(record->data() + kNetCommonGateway, lan.Gateway, 4);
    }
    if (command == kStatusCommand && record->size() >= kStatusSize) {
        const QByteArray version = m_config.softwareVersion.toUtf8().left(kStatusSize - kStatusVersionOffset - 1);
        // Clears the whole field first, so that a shorter version leaves no tail of a longer
        // stored one.
        memset(record->data() + kStatusVersionOffset, 0, kStatusSize - kStatusVersionOffset);
        memcpy(record->data() + kStatusVersionOffset, version.constData(), static_cast<size_t>(version.size()));
        // The description's connections (other clients) and the live
        // streams the device sends now.
        int32_t connections = 0;
        memcpy(&connections, record->constData(), sizeof(connections));
        // With 2 connections in the description and 3 live viewers the client reads 5. The sum
        // goes into the copy, so it does not grow from one read to the next.
        connections += m_live ? m_live->ViewerCount() : 0;
        memcpy(record->data(), &connections, sizeof(connections));
    }
    out.PutI32(1).PutBytes(record->constData(), static_cast<size_t>(record->size()));
}

// Keeps one record and carries its side effects along; false means it was refused and nothing was
// changed. HandleSetConfig and the handlers it calls come through here to store, so the zone and
// RTSP rules hold for them as well.
bool CSimDevice::StoreRecord(int command, int channel, const QByteArray &data)
{
    QByteArray record = data;
    if (command == kRtspServiceCommand) {
        // The RTSP service's settings are the common record's RTSP block.
        if (record.size() != SETVANE_NET_RTSP_SIZE)
            return false;
        // The channel is ignored, as the settings belong to the whole device. Reading the full
        // record first keeps the fields around the RTSP block.
        QByteArray common = NetCommonRecord(m_store, m_config, m_port, -1);
        common.replace(SETVANE_NET_RTSP_OFFSET, SETVANE_NET_RTSP_SIZE, record);
        return m_store.SetRecord(SETVANE_CMD_NET_COMMON, -1, common) == CSimConfigStore::Stored;
    }
    if (command == kZoneCommand && record.size() >= 4) {
        // Clamped in the record itself, so the stored value and the clock agree: 2000 is stored
        // and read back as 1440.
        const int32_t minutes = std::clamp(ZoneOf(record), -kMaxZoneMinutes, kMaxZoneMinutes);
        memcpy(record.data(), &minutes, 4);
    }
    if (m_store.SetRecord(command, channel, record) != CSimConfigStore::Stored) {
        return false;
    }
    // Only the record for the whole device moves the clock; one written for a single channel is
    // just stored.
    if (command == kZoneCommand && channel == -1) {
        m_clock.SetZoneMinutes(ZoneOf(record));
    }
    return true;
}

// Tries the commands with rules of their own in turn and stores what is left as a plain record. A
// branch that takes the command writes one result and returns, so nothing is stored twice.
void CSimDevice::HandleSetConfig(
    CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    int32_t command = 0;
    int32_t channel = 0;
    // Points into the received frame and is good only during this call, which is why the bytes are
    // copied before they are kept.
    const uint8_t *bytes = nullptr;
    uint32_t size = 0;
    in.GetI32(command);
    in.GetI32(channel);
    in.GetBytesInPlace(bytes, size);
    if (!in.Ok()) {
        out.PutI32(wire::ErrParam);
        return;
    }
    // One copy of a record of up to 4 MiB, from the frame into what is kept.
    const QByteArray data(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(size));
    // The journal keeps the record's first bytes; "binary" on the control port gives it whole.
    constexpr qsizetype kJournalBytes = CSimJournal::kMaxText / 2 - 1;
    // Each byte takes two characters, and one place is left for the ellipsis: with a limit of 100
    // characters, 49 bytes give 98 characters and the mark makes 99.
    QString hex = QString::fromLatin1(data.left(kJournalBytes).toHex());
    if (data.size() > kJournalBytes) {
        hex += QChar(0x2026);
    }
    // The user commands carry passwords.
    if (CSimUserManager::Handles(command)) {
        hex = QStringLiteral("***");
    }
    Journal(QStringLiteral("setConfig"), header,
        QJsonObject { { "command", command }, { "channel", channel }, { "size", static_cast<int>(data.size()) },
            { "hex", hex } });
    // The time is applied to the clock and not stored, so later reads show the running clock and
    // not the moment it was set.
    if (command == kUtcTimeCommand && size >= sizeof(Ravok_Time)) {
        Ravok_Time time;
        memcpy(&time, bytes, sizeof(time));
        const QDateTime utc = FromTime(time, Qt::UTC);
        if (!utc.isValid()) {
            out.PutI32(wire::ErrParam);
            return;
        }
        m_clock.SetFromUtc(utc);
        AddLog(QStringLiteral("SetTime"), m_clock.LocalNow().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        out.PutI32(1);
        return;
    }
    if (m_lighting && command == kLightingCommand) {
        if (!m_lighting->Write(data, m_clock.LocalNow())) {
            out.PutI32(wire::ErrParam);
            return;
        }
        AddLog(QStringLiteral("SaveConfig"), QStringLiteral("%1:Command %2").arg(link->user).arg(command));
        out.PutI32(1);
        return;
    }
    // HandleUserCommand checks the user's right and writes its own log line, so its result goes
    // out unchanged.
    if (CSimUserManager::Handles(command) || command == SETVANE_CMD_SAFE_QUESTION) {
        out.PutI32(HandleUserCommand(link, command, data));
        return;
    }
    if (int result = 0; m_netRequests->Set(command, data, result)) {
        AddLog(QStringLiteral("SaveConfig"), QStringLiteral("%1:Command %2").arg(link->user).arg(command));
        out.PutI32(result);
        return;
    }
    if (command == SETVANE_CMD_DISK_INFO) {
        // The disks are the device's own: only the operation block is taken.
        QByteArray disks = m_store.Record(command, -1).value_or(QByteArray());
        // Works on a copy: after ErrParam the stored disks are untouched, while any other result
        // is stored first and then passed on to the client.
        const int result = simdisk::ApplyOperation(disks, data);
        if (result == wire::ErrParam) {
            out.PutI32(result);
            return;
        }
        if (!StoreRecord(command, -1, disks)) {
            out.PutI32(wire::ErrNoRight);
            return;
        }
        AddLog(QStringLiteral("SaveConfig"), QStringLiteral("%1:Command %2").arg(link->user).arg(command));
        out.PutI32(result);
        return;
    }
    if (command == SETVANE_CMD_CHANNEL_MODE) {
        const int result = SaveChannelModes(data);
        // ErrRebootNeeded is a success here: the record was kept and the new mode waits for the
        // restart.
        if (result > 0 || result == wire::ErrRebootNeeded)
            AddLog(QStringLiteral("SaveConfig"), QStringLiteral("%1:Command %2").arg(link->user).arg(command));
        out.PutI32(result);
        return;
    }
    if (command == SETVANE_CMD_IP_SET) {
        // Not kept: it changes the found device it names.
        const int result = ChangePeerNetwork(data);
        AddLog(QStringLiteral("SaveConfig"), QStringLiteral("%1:Command %2").arg(link->user).arg(command));
        out.PutI32(result);
        return;
    }
    if (int result = 0; MaintenanceSet(command, data, result)) {
        AddLog(QStringLiteral("SaveConfig"), QStringLiteral("%1:Command %2").arg(link->user).arg(command));
        out.PutI32(result);
        return;
    }
    if (!StoreRecord(command, channel, data)) {
        out.PutI32(wire::ErrNoRight);
        return;
    }
    // The names of the digital channels follow from this record, so they are renewed once it has
    // been stored, not for a refused one.
    if (command == SETVANE_CMD_DIG_CHANNEL)
        RenewDigitalNames(data);
    AddLog(QStringLiteral("SaveConfig"), QStringLiteral("%1:Command %2").arg(link->user).arg(command));
    out.PutI32(1);
}

void CSimDevice::HandleSetTime(const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    std::vector<uint8_t> record;
    in.GetBytes(record);
    if (!in.Ok() || record.size() < sizeof(Ravok_Time)) {
        out.PutI32(wire::ErrParam);
        return;
    }
    Ravok_Time time;
    memcpy(&time, record.data(), sizeof(time));
    // The local time is labelled UTC on purpose, so that the host's own zone and daylight saving
    // cannot shift it or make an hour invalid.
    const QDateTime local = FromTime(time, Qt::UTC);
    if (!local.isValid()) {
        out.PutI32(wire::ErrParam);
        return;
    }
    m_clock.SetFromLocal(local);
    const QString text = local.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The daylight saving flag is only journalled; the clock takes its rule from
    // "General.Location".
    Journal(QStringLiteral("setTime"), header, QJsonObject { { "time", text }, { "dst", time.IsDst } });
    AddLog(QStringLiteral("SetTime"), text);
    out.PutI32(1);
}

// The log-in record is built from the running state, while the other kinds come as fixed bytes
// from the description.
void CSimDevice::HandleDevInfo(const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    int32_t kind = 0;
    uint32_t capacity = 0;
    in.GetI32(kind);
    in.GetU32(capacity);
    Journal(QStringLiteral("devInfo"), header, QJsonObject { { "infoKind", kind } });
    QByteArray record;
    if (kind == RAVOK_DEVINFO_LOGIN) {
        const std::vector<uint8_t> info = InfoRecord();
        record = QByteArray(reinterpret_cast<const char *>(info.data()), static_cast<qsizetype>(info.size()));
    } else if (m_config.deviceInfo.contains(kind)) {
        record = m_config.deviceInfo.value(kind);
    } else {
        out.PutI32(wire::ErrNotSupported);
        return;
    }
    // Tested only now, so an unknown kind is answered with ErrNotSupported even if the capacity is
    // absent.
    if (!in.Ok() || static_cast<uint32_t>(record.size()) > capacity) {
        out.PutI32(wire::ErrParam);
        return;
    }
    out.PutI32(1).PutBytes(record.constData(), static_cast<size_t>(record.size()));
}

QJsonObject CSimDevice::JsonAnswer(const QString &name, int ret, const QJsonValue &payload, uint32_t sessionId) const
{
    // The session is written as eight upper-case digits behind a lower-case "0x": 26 becomes "1a",
    // then "0000001A", then "0x0000001A".
    QJsonObject answer { { "Name", name }, { "Ret", ret },
        { "SessionID", QStringLiteral("0x%1").arg(QString::number(sessionId, 16).rightJustified(8, '0').toUpper()) } };
    // A refusal carries no value. A default QJsonValue is null, not undefined, so with Ok it is
    // still inserted, as null.
    if (ret == simret::Ok && !payload.isUndefined()) {
        answer.insert(name, payload);
    }
    return answer;
}

// Finds an item's current value; no value means the device does not know the name, which the
// callers answer with simret::Unknown. The AI box's names never reach the store, and a stored
// value goes before the computed time and work state, so a description can pin those.
std::optional<QJsonValue> CSimDevice::LookupJson(const QString &name) const
{
    if (m_aiBox && CSimAIBox::Handles(name))
        return m_aiBox->Read(name, Neighbours());
    if (std::optional<QJsonValue> stored = m_store.Lookup(name)) {
        return stored;
    }
    if (name == QLatin1String("OPTimeQuery")) {
        return QJsonValue(m_clock.LocalNow().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    if (name == QLatin1String("WorkState")) {
        return WorkState();
    }
    return std::nullopt;
}

QJsonValue CSimDevice::WorkState() const
{
    QJsonArray channels;
    for (int channel = 0; channel < TotalChannels(); ++channel) {
        // A channel without settings of its own reports the default bit rate. The position in the
        // array is the channel number, so no channel may be skipped.
        const SimChannelConfig config = m_config.channels.value(channel, m_config.channelDefaults);
        channels.append(QJsonObject { { "Bitrate", config.main.BitRateKbps() } });
    }
    return QJsonObject { { "ChannelState", channels } };
}

QJsonObject CSimDevice::CompleteUpload(const QString &name, QJsonObject result) const
{
    // A ping result that names no address gets the one now set in "AppointPingIp", or an empty
    // text if none is set. An address already in the result is kept.
    if (name == QLatin1String("ping") && !result.contains("realIP")) {
        const QJsonValue target = LookupJson(QStringLiteral("AppointPingIp")).value_or(QJsonValue());
        result.insert("realIP", target.toObject().value("pingIpAddr").toString());
    }
    return result;
}

int CSimDevice::CutLive(int channel, bool hold, bool silent)
{
    if (!m_live) {
        return 0;
    }
    // Silence goes first: when both are asked for, hold has no effect.
    return silent ? m_live->Silence(channel) : m_live->Cut(channel, hold);
}

int CSimDevice::SlowLive(int channel, int everyMs)
{
    return m_live ? m_live->Slow(channel, everyMs) : 0;
}

void CSimDevice::RestoreLive(int channel)
{
    if (m_live) {
        m_live->RestoreLive(channel);
    }
}

void CSimDevice::SetLiveCodec(int channel, bool h265)
{
    if (m_live) {
        m_live->SetCodec(channel, h265);
    }
}

std::optional<QJsonObject> CSimDevice::MediaControl(const QString &command, const QJsonObject &request)
{
    return m_media->Control(command, request);
}

// Gives null for a name the device does not know, so a caller cannot tell it from an item whose
// value is null.
QJsonValue CSimDevice::JsonConfig(const QString &name) const
{
    return LookupJson(name).value_or(QJsonValue());
}

// Serves reads, writes and combined requests for named items. After a write the item is looked up
// again, so the answer shows what the device now keeps and not what was sent.
void CSimDevice::HandleJson(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    std::string name;
    int32_t commandId = 0;
    int32_t channel = 0;
    std::string text;
    in.GetText(name);
    in.GetI32(commandId);
    in.GetI32(channel);
    // A read ends after the channel; reading a text there would make the reader fail and the
    // request be refused.
    if (header.type != wire::MsgJsonGet) {
        in.GetText(text);
    }
    const QString jsonName = QString::fromStdString(name);
    const QString payload = QString::fromStdString(text);
    QJsonObject fields { { "name", jsonName }, { "commandId", commandId }, { "channel", channel } };
    if (header.type != wire::MsgJsonGet) {
        fields.insert("text", CSimJournal::Redact(payload));
    }
    Journal(KindOf(header.type), header, fields);
    if (!in.Ok() || jsonName.isEmpty()) {
        out.PutI32(wire::ErrParam);
        return;
    }
    // Announces a file transfer, which is the media services' work; it is neither stored nor
    // looked up.
    if (jsonName == QLatin1String("OPFile") && header.type != wire::MsgJsonGet) {
        m_media->Announce(link, header, text, out);
        return;
    }

    if (jsonName == QLatin1String("GetIpcLog") || jsonName == QLatin1String("ResetIpcLostLog")) {
        HandleIpcLog(link, header, jsonName, payload, out);
        return;
    }

    // A combined request is a write only if it brings content: "" and " {} " read the item, while
    // {"Enable":true} changes it.
    const bool write = header.type == wire::MsgJsonSet
        || (header.type == wire::MsgJsonRequest && !payload.trimmed().isEmpty() && payload.trimmed() != "{}");
    if (m_aiBox && CSimAIBox::Handles(jsonName)) {
        AnswerAIBox(link, header, jsonName, write, payload, out);
        return;
    }
    int ret = simret::Ok;
    if (write) {
        if (m_store.Store(jsonName, channel, payload) == CSimConfigStore::Stored) {
            AddLog(QStringLiteral("SaveConfig"), QStringLiteral("%1:%2").arg(link->user, jsonName));
            // The clock keeps a copy of the daylight saving rule, so it has to be told when the
            // stored one changes.
            if (jsonName == QLatin1String("General.Location"))
                ApplyDaylightSaving();
        } else {
            ret = simret::Error;
        }
    }
    std::optional<QJsonValue> value = LookupJson(jsonName);
    // A failed write keeps its Error; Unknown is reported only when nothing went wrong before the
    // lookup.
    if (!value && ret == simret::Ok) {
        ret = simret::Unknown;
    }
    const QJsonObject answer = JsonAnswer(jsonName, ret, value.value_or(QJsonValue()), link->SessionId());
    const std::string answerText = QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString();
    // Only a plain write shows the refusal in the result number; the others answer 1 and leave it
    // to the text's "Ret".
    out.PutI32(header.type == wire::MsgJsonSet ? SetResult(ret) : 1).PutText(answerText);
}

// Follows the same steps as HandleJson with the AI box in the place of the store; an answer with
// an Unknown or Error keeps the same form.
void CSimDevice::AnswerAIBox(CSimConnection *link, const wire::WireHeader &header, const QString &name, bool write,
    const QString &text, CWireWriter &out)
{
    int ret = simret::Ok;
    if (write) {
        if (m_aiBox->Write(name, text))
            AddLog(QStringLiteral("SaveConfig"), QStringLiteral("%1:%2").arg(link->user, name));
        else
            ret = simret::Error;
    }
    const std::optional<QJsonValue> value = m_aiBox->Read(name, Neighbours());
    if (!value && ret == simret::Ok)
        ret = simret::Unknown;
    const QJsonObject answer = JsonAnswer(name, ret, value.value_or(QJsonValue()), link->SessionId());
    out.PutI32(header.type == wire::MsgJsonSet ? SetResult(ret) : 1)
        .PutText(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString());
}

// Splits a mode change in two. With mode 0 running and 2 asked for, the record is stored with 0
// still current, 2 waits in m_nextChannelMode, and the client gets ErrRebootNeeded; the restart
// callback then writes 2.
int CSimDevice::SaveChannelModes(const QByteArray &record)
{
    const QByteArray running = m_store.Record(SETVANE_CMD_CHANNEL_MODE, -1).value_or(QByteArray());
    const int mode = simchannels::CurrentModeOf(record);
    const int modes = simchannels::ModeCountOf(running);
    // Checked against the modes in the running record and not those in the sent one: with three
    // modes, 0 to 2 pass. Without a running record the request is meant to fail here.
    if (mode < 0 || mode >= modes)
        return wire::ErrParam;
    const int current = simchannels::CurrentModeOf(running);
    // The running mode stays until the reboot; the rest of the record is kept now.
    if (!StoreRecord(SETVANE_CMD_CHANNEL_MODE, -1, simchannels::WithCurrentMode(record, current)))
        return wire::ErrNoRight;
    // Choosing the running mode again cancels a change that is still waiting.
    m_nextChannelMode = mode == current ? -1 : mode;
    return mode == current ? 1 : wire::ErrRebootNeeded;
}

void CSimDevice::HandleIpcLog(
    CSimConnection *link, const wire::WireHeader &header, const QString &name, const QString &text, CWireWriter &out)
{
    // The log is kept as the array of "GetIpcLog"; a reset drops one camera's entries by its MAC.
    QJsonArray log = LookupJson(QStringLiteral("GetIpcLog")).value_or(QJsonValue(QJsonArray())).toArray();
    int ret = simret::Ok;
    QJsonObject answer;
    if (name == QLatin1String("GetIpcLog")) {
        answer = JsonAnswer(name, ret, QJsonValue(), link->SessionId());
        // The entries travel under this member and not under the item's own name, so they are
        // added after JsonAnswer has built the frame.
        answer.insert("LostConetLogInfo", log);
    } else {
        const QJsonDocument request = QJsonDocument::fromJson(text.toUtf8());
        const QString mac = request.object().value("MacAddr").toString();
        QJsonArray kept;
        for (const QJsonValue &entry : log) {
            if (entry.toObject().value("MacAddr").toString() != mac) {
                kept.append(entry);
            }
        }
        // An equal size means that no entry had this MAC, so a reset for an unknown camera is an
        // error. The MAC has to be written exactly as in the log, since it is not normalised here.
        if (!request.isObject() || mac.isEmpty() || kept.size() == log.size()) {
            ret = simret::Error;
        } else {
            const QString stored = QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact));
            if (m_store.Store(QStringLiteral("GetIpcLog"), -1, stored) != CSimConfigStore::Stored) {
                ret = simret::Error;
            }
        }
        answer = JsonAnswer(name, ret, QJsonValue(), link->SessionId());
    }
    const std::string answerText = QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString();
    out.PutI32(header.type == wire::MsgJsonSet ? SetResult(ret) : 1).PutText(answerText);
}

// Answers the items a client may use before it has an account: what resets the device offers, the
// questions and codes, first setup and the reset itself. Failures normally travel as "Ret" in the
// text; only a refused item or an unreadable frame fails the exchange.
void CSimDevice::HandleNoLogin(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    std::string nameText;
    std::string text;
    in.GetText(nameText);
    if (header.type == wire::MsgNoLoginJsonSet) {
        in.GetText(text);
    }
    const QString name = QString::fromStdString(nameText);
    const QJsonArray questions = m_accounts.Questions();
    const QString qrCode = m_accounts.QrCode();
    QJsonObject fields { { "name", name } };
    QJsonValue payload;
    int ret = simret::Ok;
    bool refused = false; // the device has no such item: the exchange fails
    if (header.type == wire::MsgNoLoginJsonGet) {
        if (name == QLatin1String("GetSafetyAbility")) {
            const bool codes
                = !m_accounts.Safety().value("codes").toObject().value("VerifyQRCode").toString().isEmpty();
            // The code reset is offered if there is either a single code for the device or a
            // VerifyQRCode text among "codes".
            QJsonObject ability { { "Question", questions.isEmpty() ? 0 : 1 },
                { "VerifyQRCode", qrCode.isEmpty() && !codes ? 0 : 1 } };
            // Older devices do not name the user reset at all.
            const QJsonValue resetUser = m_accounts.Safety().value("setResetUser");
            if (!resetUser.isUndefined()) {
                ability.insert("SetResetUser", resetUser.toInt());
            }
            payload = ability;
        } else if (name == QLatin1String("GetSafetyQuestion")) {
            payload = QJsonObject { { "Question", questions } };
        } else if ((name == QLatin1String("GetVerifyQRCode") || name == QLatin1String("GetAppQRCode")
                       || name == QLatin1String("GetIOSAppQRCode"))
            && m_accounts.Safety().contains("codes")) {
            // The member is the item's name without "Get": "GetAppQRCode" answers under
            // "AppQRCode".
            const QString member = name.mid(3);
            const QString text = m_accounts.Safety().value("codes").toObject().value(member).toString();
            if (text.isEmpty()) {
                // An item listed under "codes" without a text makes the whole exchange fail with
                // ErrNotSupported, where an unknown name gets a "Ret".
                refused = true;
            }
            payload = QJsonObject { { member, simqr::Answer(text) } };
        } else if (name == QLatin1String("GetVerifyQRCode") || name == QLatin1String("GetAppQRCode")
            || name == QLatin1String("GetIOSAppQRCode")) {
            const QString member = name.mid(3);
            // Without "codes" the three items give the same text. The size counts UTF-8 bytes,
            // which can be more than the characters.
            payload = QJsonObject { { member,
                QJsonObject { { "size", static_cast<int>(qrCode.toUtf8().size()) }, { "code", qrCode } } } };
        } else {
            ret = simret::Unknown;
        }
    } else if (CSimRandomAccount::Handles(name)) {
        ret = HandleFirstSetup(link, name, text, fields);
    } else {
        ret = HandleReset(link, name, text, fields);
    }
    fields.insert("ret", ret);
    Journal(KindOf(header.type), header, fields);
    if (!in.Ok()) {
        out.PutI32(wire::ErrParam);
        return;
    }
    if (refused) {
        out.PutI32(wire::ErrNotSupported);
        return;
    }
    // Nobody is logged in on this connection, so the session number is 0.
    const QJsonObject answer = JsonAnswer(name, ret, payload, 0);
    out.PutI32(1).PutText(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString());
}

// Passes first setup on to the random account, which may change the accounts and adds to the
// journal fields. Text that is not JSON arrives there as an empty object.
int CSimDevice::HandleFirstSetup(
    CSimConnection *link, const QString &name, const std::string &text, QJsonObject &fields)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    // A nonce serves one attempt.
    const std::vector<uint8_t> nonce = std::move(link->nonce);
    link->nonce.clear();
    return m_randomAccount.Handle(name, document.object(), nonce, m_accounts, fields);
}

// Runs one step of a password reset. An unknown item or a malformed secret is turned away before
// the nonce is taken; a well-formed attempt uses it up whatever the outcome, so the next one needs
// a new hello.
int CSimDevice::HandleReset(CSimConnection *link, const QString &name, const std::string &text, QJsonObject &fields)
{
    // Each step carries its secret under a name of its own; the null for any other name doubles as
    // the test for an unknown item.
    const char *secretField = name == QLatin1String("CheckSafetyAnswer") ? "AnswerProof"
        : name == QLatin1String("CheckVerifyCode")                       ? "VerifyProof"
        : name == QLatin1String("SetNewPassword")                        ? "NewPasswordSealed"
                                                                         : nullptr;
    if (!secretField) {
        return simret::Unknown;
    }
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    const QJsonObject request = document.object();
    const QString user = request.value("UserName").toString();
    fields.insert("user", m_accounts.AccountOf(user));
    // The secrets come as a proof or sealed, in hexadecimal; never in clear.
    const QByteArray hex = request.value(QLatin1String(secretField)).toString().toLatin1();
    const QByteArray bytes = QByteArray::fromHex(hex);
    // Two digits make one byte, so an odd length shows up: "ABC" decodes to 2 bytes, and 4 is not
    // 3. A text without any hexadecimal digit decodes to nothing and fails too.
    if (!document.isObject() || hex.isEmpty() || bytes.size() * 2 != hex.size()) {
        return simret::FormatError;
    }
    const std::vector<uint8_t> secret(bytes.begin(), bytes.end());
    // A nonce serves one attempt.
    const std::vector<uint8_t> nonce = std::move(link->nonce);
    link->nonce.clear();
    if (name == QLatin1String("CheckSafetyAnswer")) {
        return m_accounts.CheckAnswers(user, secret, nonce);
    }
    if (name == QLatin1String("CheckVerifyCode")) {
        return m_accounts.CheckVerifyCode(user, secret, nonce);
    }
    // Set by SetNewPassword, so the log records a change only when the password really changed.
    bool changed = false;
    const int ret = m_accounts.SetNewPassword(user, secret, nonce, changed);
    if (changed) {
        AddLog(QStringLiteral("ModifyPassword"), m_accounts.AccountOf(user));
    }
    return ret;
}

void CSimDevice::HandlePtz(const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    int32_t form = 0, channel = 0, command = 0, v1 = 0, v2 = 0, v3 = 0, stop = 0;
    in.GetI32(form);
    in.GetI32(channel);
    in.GetI32(command);
    in.GetI32(v1);
    in.GetI32(v2);
    in.GetI32(v3);
    in.GetI32(stop);
    std::vector<uint8_t> buffer;
    // Only this form has a buffer behind the numbers. Its length is journalled, but its bytes do
    // not go to Apply.
    if (form == 3) {
        in.GetBytes(buffer);
    }
    static const char *forms[] = { "simple", "values", "extended", "buffer" };
    // Must hold before form is used as an index into the four names above; an invalid request is
    // still journalled, with "invalid" as its form.
    const bool valid = in.Ok() && form >= 0 && form <= 3 && channel >= 0 && channel < TotalChannels();
    QJsonObject fields { { "form", valid ? forms[form] : "invalid" }, { "channel", channel }, { "command", command },
        { "values", QJsonArray { v1, v2, v3 } }, { "stop", stop } };
    if (form == 3) {
        fields.insert("buffer", static_cast<int>(buffer.size()));
    }
    std::vector<uint8_t> answer;
    const int result = valid ? m_ptz.Apply(channel, command, v1, v2, v3, answer) : wire::ErrParam;
    fields.insert("result", result);
    Journal(QStringLiteral("ptz"), header, fields);
    out.PutI32(result);
    // The bytes that Apply returns are sent for the buffer form alone, and only after a success;
    // the other forms get just the result.
    if (form == 3 && result > 0) {
        out.PutBytes(answer.data(), answer.size());
    }
}

void CSimDevice::HandleControl(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    if (header.type == wire::MsgAlarmListen) {
        // A request without the flag turns listening off. InjectAlarm reads what is set here each
        // time it pushes an alarm.
        const int32_t on = in.I32Or(0);
        link->alarmListen = on != 0;
        Journal(QStringLiteral("alarmListen"), header, QJsonObject { { "on", on != 0 } });
        out.PutI32(1);
        return;
    }
    if (header.type == wire::MsgUploadData) {
        int32_t on = 0, kind = 0, v1 = 0, v2 = 0;
        std::string text;
        in.GetI32(on);
        in.GetI32(kind);
        in.GetI32(v1);
        in.GetI32(v2);
        in.GetText(text);
        Journal(QStringLiteral("upload"), header,
            QJsonObject { { "on", on != 0 }, { "uploadKind", kind }, { "values", QJsonArray { v1, v2 } },
                { "text", QString::fromStdString(text) } });
        if (!in.Ok()) {
            out.PutI32(wire::ErrParam);
            return;
        }
        // The text names the upload, and the link goes with it, so that stopping affects this
        // client's upload.
        const QString name = QString::fromStdString(text);
        if (on != 0) {
            m_uploads->Start(link, name);
        } else {
            m_uploads->Stop(link, name);
        }
        out.PutI32(1);
        return;
    }
    const int32_t kind = in.I32Or(-1);
    Journal(QStringLiteral("control"), header, QJsonObject { { "control", kind } });
    if (kind == RAVOK_CTRL_REBOOT) {
        AddLog(QStringLiteral("Reboot"), QStringLiteral("%1,Network").arg(link->user));
        out.PutI32(1);
        // Answer first, then go down.
        QTimer::singleShot(0, this, [this] { Reboot(m_config.rebootMs); });
    } else if (kind == RAVOK_CTRL_CLEAR_LOG) {
        // Cleared before the line below is added, so the emptied log begins with who cleared it.
        m_log.Clear();
        AddLog(QStringLiteral("ClearLog"), QStringLiteral("%1,Network").arg(link->user));
        out.PutI32(1);
    } else {
        out.PutI32(wire::ErrNotSupported);
    }
}

// Sends one page of the log, starting from the position in the query. Each entry carries its own
// position, from which a client can ask for the next page.
void CSimDevice::HandleLogQuery(const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    std::vector<uint8_t> bytes;
    in.GetBytes(bytes);
    if (!in.Ok() || bytes.size() < sizeof(Ravok_LogQuery)) {
        out.PutI32(wire::ErrParam);
        return;
    }
    Ravok_LogQuery query;
    memcpy(&query, bytes.data(), sizeof(query));
    Journal(
        QStringLiteral("logQuery"), header, QJsonObject { { "logType", query.Type }, { "position", query.Position } });
    // A year of 0 leaves that side of the range open; it is passed on as an invalid QDateTime.
    const QDateTime begin = query.Begin.Year ? FromTime(query.Begin, Qt::LocalTime) : QDateTime();
    const QDateTime end = query.End.Year ? FromTime(query.End, Qt::LocalTime) : QDateTime();
    Ravok_LogReply reply {};
    for (const auto &[position, entry] : m_log.Page(query.Type, begin, end, query.Position, kLogPage)) {
        Ravok_LogEntry &slot = reply.Entries[reply.Count++];
        PutText(slot.Type, entry.type);
        PutText(slot.Text, entry.text);
        slot.Time = ToTime(entry.time);
        slot.Time.WeekDay = 0;
        slot.Position = position;
    }
    // Sends the 4-byte count and the filled entries, not the whole array: no match gives 4 bytes,
    // and two entries give 4 plus twice the entry size.
    const size_t size = 4 + static_cast<size_t>(reply.Count) * sizeof(Ravok_LogEntry);
    out.PutI32(1).PutBytes(&reply, size);
}

// Opens a stream or asks for a key frame. Opening moves no video yet: the client gets a stream
// number and a ticket, and attaches with them on a second connection.
void CSimDevice::HandleLive(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    int32_t channel = 0;
    int32_t stream = 0;
    in.GetI32(channel);
    in.GetI32(stream);
    if (!in.Ok()) {
        out.PutI32(wire::ErrParam);
        return;
    }
    QJsonObject fields { { "channel", channel }, { "stream", stream } };
    if (header.type == wire::MsgLiveKeyFrame) {
        const int result = m_live->RequestKeyFrame(channel, stream);
        fields.insert("result", result);
        Journal(QStringLiteral("keyFrame"), header, fields);
        out.PutI32(result);
        return;
    }
    uint32_t streamId = 0;
    std::vector<uint8_t> ticket;
    const int result = m_live->Open(link, channel, stream, streamId, ticket);
    fields.insert("result", result);
    Journal(QStringLiteral("liveOpen"), header, fields);
    out.PutI32(result);
    // On failure the answer ends after the result, so a client must look at that first.
    if (result > 0) {
        out.PutU32(streamId).PutBytes(ticket.data(), ticket.size());
    }
}

// The value FinishAttach returns tells OnFrame whether the answer still has to be sent. Channel
// and stream stay -1 in the journal when the attach does not get as far as finding them.
bool CSimDevice::HandleLiveAttach(
    CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    uint32_t streamId = 0;
    std::vector<uint8_t> proof;
    in.GetU32(streamId);
    in.GetBytes(proof);
    int channel = -1;
    int stream = -1;
    const int result = in.Ok() ? m_live->Attach(link, streamId, proof, channel, stream) : wire::ErrParam;
    Journal(QStringLiteral("liveAttach"), header,
        QJsonObject { { "channel", channel }, { "stream", stream }, { "result", result } });
    out.PutI32(result);
    // The live service keeps its backlog in check by dropping frames.
    return link->FinishAttach(header, out.Data(), result > 0);
}

void CSimDevice::Journal(const QString &kind, const wire::WireHeader &header, QJsonObject fields)
{
    m_journal.Add(kind, header.wait, std::move(fields));
}

// Stamped with the simulated clock and not the host's, so a time set by a client shows in the log
// from then on.
void CSimDevice::AddLog(const QString &type, const QString &text)
{
    m_log.Add(type, text, m_clock.LocalNow());
}

// Raises an alarm from a timer or a control command and returns the number of clients it reached.
// The device log gets its line even if that is 0. A status other than 0 means the start of the
// event.
int CSimDevice::InjectAlarm(int channel, int event, int status, const QString &text)
{
    if (m_peer) {
        AddLog(status ? QStringLiteral("EventStart") : QStringLiteral("EventStop"),
            QStringLiteral("%1 %2").arg(EventWord(event)).arg(channel + 1));
        // The peer gets the plain start or end status; the turned-round values of WireAlarmStatus
        // belong to the maker's protocol.
        return m_peer->PushAlarm(m_links, channel, event, status, text.isEmpty() ? EventWord(event) : text);
    }
    Ravok_AlarmInfo alarm {};
    const Ravok_Time now = ToTime(m_clock.LocalNow());
    alarm.Channel = channel;
    alarm.Event = event;
    alarm.Status = WireAlarmStatus(event, status != 0);
    alarm.Year = now.Year;
    alarm.Month = now.Month;
    alarm.Day = now.Day;
    alarm.WeekDay = now.WeekDay;
    alarm.Hour = now.Hour;
    alarm.Minute = now.Minute;
    alarm.Second = now.Second;
    alarm.Serial = ++m_alarmSerial;
    PutText(alarm.Text, text.isEmpty() ? EventWord(event) : text);
    AddLog(status ? QStringLiteral("EventStart") : QStringLiteral("EventStop"),
        QStringLiteral("%1 %2").arg(EventWord(event)).arg(channel + 1));
    CWireWriter push;
    push.PutI32(RAVOK_MSG_ALARM).PutBytes(&alarm, sizeof(alarm));
    int delivered = 0;
    for (const QPointer<CSimConnection> &link : m_links) {
        // A client has to be logged in and have asked for alarms; links that are deleted or
        // closing are passed over and not counted.
        if (link && link->loggedIn && link->alarmListen && link->IsOpen()) {
            link->Send(wire::MsgAlarm, wire::FlagPush, 0, push.Data());
            ++delivered;
        }
    }
    return delivered;
}

// Builds the entry a LAN search returns for this device, as raw structure memory, so its layout is
// the wire format.
std::vector<uint8_t> CSimDevice::LanEntry() const
{
    Ravok_LanDevice entry {};
    // The name as the device has it: a long one fills the field, and the
    // client tells it from one that fits.
    PutBytes(entry.HostName, m_config.LanName());
    PutIpv4(entry.HostIP, m_config.address);
    PutIpv4(entry.Submask, m_config.mask);
    PutIpv4(entry.Gateway, m_config.gateway);
    PutText(entry.Model, m_config.lanModel);
    PutText(entry.Pid, m_config.pid);
    // A random default account takes the two fields its search answers carry it in.
    PutText(entry.Brand, m_randomAccount.Active() ? m_randomAccount.User() : m_config.brand);
    PutText(entry.ShortVersion, m_randomAccount.Active() ? m_randomAccount.Reported() : m_config.shortVersion);
    PutText(entry.ProductType, m_config.productType);
    entry.HttpPort = m_config.httpPort;
    // The port the device really listens on, which can differ from the configured one after
    // NetConfig or with a configured 0.
    entry.TcpPort = m_port;
    entry.SslPort = m_config.sslPort;
    entry.UdpPort = m_config.udpPort;
    entry.MaxConn = m_config.maxConnections;
    PutText(entry.MAC, m_config.mac);
    PutText(entry.SerialNo, m_config.serial);
    entry.DeviceKind = m_config.deviceKind;
    PutText(entry.CloudDomain, m_config.cloudDomain);
    PutText(entry.CloudKey, m_config.cloudKey);
    const auto *bytes = reinterpret_cast<const uint8_t *>(&entry);
    return std::vector<uint8_t>(bytes, bytes + sizeof(entry));
}

std::vector<std::vector<uint8_t>> CSimDevice::PeerProbeAnswers(uint16_t type) const
{
    return m_peer ? m_peer->ProbeAnswers(type) : std::vector<std::vector<uint8_t>>();
}

// The device holds one challenge at a time: a new one replaces the last, so of two clients asking
// together only the later can succeed.
std::vector<uint8_t> CSimDevice::NetChallenge()
{
    m_netNonce = CWireAuth::MakeNonce();
    m_netNonceAge.start();
    return m_netNonce;
}

// Changes the device's network settings on a request from outside any connection, proved by an
// account's password and the nonce of NetChallenge. Every outcome is journalled. The device moves
// first, and mask, gateway and HTTP port are kept only if that worked.
int CSimDevice::NetConfig(
    const std::vector<uint8_t> &record, const std::string &user, const std::vector<uint8_t> &proof)
{
    const wire::WireHeader none;
    if (record.size() != sizeof(Ravok_NetConfig) || m_netNonce.empty() || !m_netNonceAge.isValid()
        || m_netNonceAge.elapsed() > kNetNonceLifeMs) {
        Journal(QStringLiteral("netConfig"), none, QJsonObject { { "result", wire::ErrParam } });
        return wire::ErrParam;
    }
    const std::vector<uint8_t> nonce = m_netNonce;
    m_netNonce.clear(); // one attempt per challenge
    Ravok_NetConfig config;
    memcpy(&config, record.data(), sizeof(config));
    const QString newAddress = Ipv4Text(config.HostIP);
    QJsonObject fields { { "user", QString::fromStdString(user) }, { "address", newAddress },
        { "port", config.TcpPort }, { "mask", Ipv4Text(config.Submask) }, { "gateway", Ipv4Text(config.Gateway) },
        { "localMac", GetText(config.LocalMAC) }, { "value", config.Value } };
    int result = 1;
    const SimUser *account = m_accounts.Find(QString::fromStdString(user));
    uint32_t address = 0;
    if (!account) {
        result = wire::ErrNoUser;
    } else if (!CWireAuth::SameProof(proof,
                   CWireAuth::NetConfigProof(account->password.toStdString(), nonce,
                       GetText(config.DeviceMAC).toStdString(), user, record))) {
        result = wire::ErrPassword;
    } else if (account->locked) {
        // Comes after the proof, so only someone who knows the password learns that the account is
        // locked.
        result = wire::ErrUserLocked;
    } else if (!CWireSocket::ParseIpv4(newAddress.toStdString(), address) || !CWireSocket::IsLoopback(address)
        || config.TcpPort < 0 || config.TcpPort > 65535) {
        // Simulated devices live on loopback only.
        result = wire::ErrParam;
    } else {
        // A port of 0 in the request keeps the present one.
        const quint16 port = config.TcpPort > 0 ? static_cast<quint16>(config.TcpPort) : m_port;
        if (newAddress != m_config.address || port != m_port) {
            QString error;
            // Existing clients are cut before the move. If the new address cannot be opened,
            // Listen leaves the old server running, so they can come back at the old address.
            CloseLinks();
            if (!Listen(newAddress, port, error)) {
                result = wire::ErrNetRefused;
            } else {
                // ComeUp listens on this address after a restart, so it must follow the move;
                // Listen has already updated m_port.
                m_config.address = newAddress;
            }
        }
        if (result > 0) {
            m_config.mask = Ipv4Text(config.Submask);
            m_config.gateway = Ipv4Text(config.Gateway);
            if (config.HttpPort > 0) {
                m_config.httpPort = config.HttpPort;
            }
            AddLog(
                QStringLiteral("SaveConfig"), QStringLiteral("%1:NetWork.NetCommon").arg(QString::fromStdString(user)));
        }
    }
    fields.insert("result", result);
    Journal(QStringLiteral("netConfig"), none, fields);
    return result;
}

// Changes users or security questions and returns the result for the client.
int CSimDevice::HandleUserCommand(CSimConnection *link, int command, const QByteArray &data)
{
    // Accounts and security questions change only for a user with the right.
    if (!m_userManager.MayChange(link->user)) {
        return wire::ErrNoRight;
    }
    if (command == SETVANE_CMD_SAFE_QUESTION) {
        // The exact size is what makes the fixed offsets used below fall inside the record.
        if (data.size() != SETVANE_SAFE_QUESTION_SIZE || !StoreRecord(command, -1, data)) {
            return wire::ErrParam;
        }
        // Kept as sent; a reset then proves the two answers' digests.
        auto text = [&data](int offset, int size) {
            const QByteArray bytes = data.mid(offset, size);
            const qsizetype end = bytes.indexOf('\0');
            // A field that is full has no ending zero and is taken whole; otherwise the text stops
            // at the first zero.
            return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
        };
        auto index = [&data](int offset) {
            int32_t value = 0;
            memcpy(&value, data.constData() + offset, 4);
            // The index comes from the client and is turned into an offset, so it is held inside
            // the table: -1 becomes 0, and too large a value becomes the last entry.
            return std::clamp<int32_t>(value, 0, SETVANE_SQ_QUESTION_MAX - 1);
        };
        const int q1 = index(SETVANE_SQ_QUESTION1_OFFSET);
        const int q2 = index(SETVANE_SQ_QUESTION2_OFFSET);
        m_accounts.SetSafetyAnswers(
            QJsonArray { text(SETVANE_SQ_QUESTIONS_OFFSET + q1 * SETVANE_SQ_TEXT_SIZE, SETVANE_SQ_TEXT_SIZE),
                text(SETVANE_SQ_QUESTIONS_OFFSET + q2 * SETVANE_SQ_TEXT_SIZE, SETVANE_SQ_TEXT_SIZE) },
            QJsonArray { text(SETVANE_SQ_ANSWER1_OFFSET, SETVANE_SQ_TEXT_SIZE),
                text(SETVANE_SQ_ANSWER2_OFFSET, SETVANE_SQ_TEXT_SIZE) });
        AddLog(QStringLiteral("SaveConfig"), QStringLiteral("%1:SafeQuestion").arg(link->user));
        return 1;
    }
    QString what;
    // Apply also changes the accounts, so a new or changed user takes effect at the next log-in;
    // what receives the words for the log line.
    const int result = m_userManager.Apply(command, data, m_accounts, &what);
    if (result > 0) {
        AddLog(QStringLiteral("SaveConfig"), QStringLiteral("%1:%2").arg(link->user, what));
    }
    return result;
}

QByteArray CSimDevice::SafeQuestionRecord() const
{
    // Entry 0 stands for "no question"; the device's questions follow.
    QByteArray record(SETVANE_SAFE_QUESTION_SIZE, '\0');
    const QJsonArray offered = m_accounts.Questions();
    // Starts at 1 because entry 0 is counted too: three questions fill entries 1 to 3 and give a
    // count of 4. Questions that no longer fit are left out.
    int32_t count = 1;
    for (const QJsonValue &question : offered) {
        if (count >= SETVANE_SQ_QUESTION_MAX) {
            break;
        }
        const QByteArray text = question.toString().toUtf8().left(SETVANE_SQ_TEXT_SIZE - 1);
        memcpy(record.data() + SETVANE_SQ_QUESTIONS_OFFSET + count * SETVANE_SQ_TEXT_SIZE, text.constData(),
            size_t(text.size()));
        ++count;
    }
    memcpy(record.data() + SETVANE_SQ_QUESTION_COUNT_OFFSET, &count, 4);
    return record;
}

// ---------------------------------------------------------------- maintenance

namespace {

// The exchange block of record 1038: the data's length, the device's name,
// then the data.
constexpr int kExchangeHead = 68;
// The room for the file itself, after 4 bytes of length and 64 of name.
constexpr int kExchangeData = SETVANE_IMPORT_EXPORT_SIZE - kExchangeHead;

} // namespace

// Answers the maintenance commands. No value leaves the record that HandleGetConfig has already
// found; any value replaces it.
std::optional<QByteArray> CSimDevice::MaintenanceRecord(int command) const
{
    // Every recorder exports its configuration; one without its own
    // maintenance hands back the last file it was given, if any.
    if (command == SETVANE_CMD_IMPORT_EXPORT && !m_config.maintenance) {
        QByteArray kept = m_store.StoredRecord(command, -1);
        if (kept.isEmpty())
            return ExportBlock();
        // A client sends the file without a name: the device names its answer.
        if (kept.size() >= kExchangeHead && kept.mid(4, kExchangeHead - 4).count('\0') == kExchangeHead - 4) {
            // Cut to 63 bytes so the 64-byte name field keeps an ending zero. The bytes replaced
            // are equal in number, so the data behind the name does not move.
            const QByteArray name = m_config.name.toUtf8().left(63);
            kept.replace(4, int(name.size()), name);
        }
        return kept;
    }
    if (!m_config.maintenance)
        return std::nullopt;
    // A record stored by the description or a client goes before the generated one. The export is
    // the exception, since it has to show the present settings.
    if (!m_store.StoredRecord(command, -1).isEmpty() && command != SETVANE_CMD_IMPORT_EXPORT)
        return std::nullopt;
    switch (command) {
    case SETVANE_CMD_RESUME_DEFAULT: {
        QByteArray offers(SETVANE_RESUME_DEFAULT_SIZE, '\0');
        offers[0] = offers[1] = offers[2] = 1;
        return offers;
    }
    case SETVANE_CMD_AUTO_MAINTAIN:
        return simmaint::AutoMaintainRecord();
    case SETVANE_CMD_UPGRADE:
        return simmaint::UpgradeRecord(m_config,
            m_config.upgradeVersion.isEmpty() ? CSimTransferService::NextVersion(m_config.softwareVersion)
                                              : m_config.upgradeVersion);
    case SETVANE_CMD_IMPORT_EXPORT:
        return ExportBlock();
    default:
        return std::nullopt;
    }
}

// Lays the export out as length at 0, name at 4 and file at 68. The copy fits because
// ExportConfigFile is told the room and leaves out records that would pass it.
QByteArray CSimDevice::ExportBlock() const
{
    const QByteArray file = ExportConfigFile(kExchangeData);
    QByteArray block(SETVANE_IMPORT_EXPORT_SIZE, '\0');
    const int32_t length = int32_t(file.size());
    memcpy(block.data(), &length, 4);
    const QByteArray name = m_config.name.toUtf8().left(63);
    memcpy(block.data() + 4, name.constData(), size_t(name.size()));
    memcpy(block.data() + kExchangeHead, file.constData(), size_t(file.size()));
    return block;
}

// Returns whether the command was taken, with the outcome in result. If not, HandleSetConfig
// stores the data as a plain record, which is how a device without maintenance comes to hand its
// last file back.
bool CSimDevice::MaintenanceSet(int command, const QByteArray &data, int &result)
{
    if (!m_config.maintenance)
        return false;
    if (command == SETVANE_CMD_RESUME_DEFAULT) {
        if (data.size() != SETVANE_RESUME_DEFAULT_SIZE) {
            result = wire::ErrParam;
            return true;
        }
        // Forgetting a stored record is what restores it: the next read finds nothing kept and
        // falls back to the default.
        for (int restored : simmaint::RestoredCommands(data))
            m_store.Forget(restored);
        // The network services, but never the common record with the address.
        if (data.at(6) != 0 || data.at(13) != 0) {
            // The numbers are gathered first, because Forget removes entries from the map this
            // loop walks. A service stored for several channels appears more than once, and
            // forgetting it again changes nothing.
            QVector<int> services;
            for (auto it = m_store.Records().begin(); it != m_store.Records().end(); ++it) {
                if (it.key().first > SETVANE_CMD_NET_SERVICE_BASE && it.key().first != kRtspServiceCommand)
                    services.append(it.key().first);
            }
            for (int service : services)
                m_store.Forget(service);
        }
        result = 1;
        return true;
    }
    if (command != SETVANE_CMD_IMPORT_EXPORT)
        return false;
    int32_t length = 0;
    if (data.size() >= 4)
        memcpy(&length, data.constData(), 4);
    // The length must fit behind the 68-byte head: 100 bytes of data allow at most 32. Data
    // shorter than 4 bytes leaves the length at 0 and is refused as well.
    result = length > 0 && length <= data.size() - kExchangeHead ? ImportConfigFile(data.mid(kExchangeHead, length))
                                                                 : int(wire::ErrParam);
    return true;
}

// Writes the stored records into one file of at most room bytes. Defaults that were never stored
// are not in it.
QByteArray CSimDevice::ExportConfigFile(int room) const
{
    // The stored records that fit, each as command, channel and bytes.
    QByteArray payload;
    room -= simmaint::kHeadSize + simmaint::kDigestSize;
    const auto &records = m_store.Records();
    for (auto it = records.begin(); it != records.end(); ++it) {
        // Leaves out these two commands; a stored import would otherwise put an earlier file
        // inside the new one.
        if (it.key().first == SETVANE_CMD_IMPORT_EXPORT || it.key().first == SETVANE_CMD_RESUME_DEFAULT)
            continue;
        // The 12 bytes are command, channel and length, 4 each. With a room of 100 and 60 in use,
        // a record of 28 bytes still fits and one of 29 is skipped; the loop goes on, since a
        // smaller one may follow.
        if (payload.size() + 12 + it.value().size() > room)
            continue;
        CWireWriter entry;
        entry.PutI32(it.key().first).PutI32(it.key().second);
        entry.PutBytes(it.value().constData(), size_t(it.value().size()));
        payload.append(reinterpret_cast<const char *>(entry.Data().data()), qsizetype(entry.Data().size()));
    }
    return simmaint::Pack(simmaint::kConfigMagic, simmaint::Board(m_config), payload);
}

// Reads the whole file before it stores anything, so a file that breaks off in the middle changes
// no record. Success is reported as ErrRebootNeeded, which callers must not take for a failure.
int CSimDevice::ImportConfigFile(const QByteArray &file)
{
    const std::optional<QByteArray> payload = simmaint::Unpack(simmaint::kConfigMagic, simmaint::Board(m_config), file);
    if (!payload)
        return wire::ErrParam;
    CWireReader in(reinterpret_cast<const uint8_t *>(payload->constData()), size_t(payload->size()));
    QVector<std::tuple<int, int, QByteArray>> records;
    while (in.Remaining() > 0) {
        int32_t recordCommand = 0;
        int32_t recordChannel = 0;
        std::vector<uint8_t> bytes;
        in.GetI32(recordCommand);
        in.GetI32(recordChannel);
        in.GetBytes(bytes);
        if (!in.Ok())
            return wire::ErrParam;
        records.append({ recordCommand, recordChannel,
            QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())) });
    }
    for (const auto &[recordCommand, recordChannel, bytes] : records)
        m_store.SetRecord(recordCommand, recordChannel, bytes);
    // Taken; the device applies it when it restarts.
    return wire::ErrRebootNeeded;
}

// Builds the system version record for as long as no client or description has stored one. The
// flags and texts from HardwareFlag on stay zero unless cloudInfo is set.
QByteArray CSimDevice::VersionRecord() const
{
    SYSTEM_VIRSION_INFO r {};
    const auto put = [](char *field, size_t width, const QString &text) {
        // One byte less than the field is copied into a zeroed structure, so the text keeps its
        // ending zero.
        const QByteArray bytes = text.toUtf8().left(int(width) - 1);
        memcpy(field, bytes.constData(), size_t(bytes.size()));
    };
    put(r.Version, sizeof r.Version, m_config.softwareVersion);
    r.Channels1 = m_config.analogChannels;
    r.Channels2 = m_config.digitalChannels;
    r.AlarmIn = m_config.alarmInputs;
    r.AlarmOut = m_config.alarmOutputs;
    r.RunTime = int32_t(m_clock.UpMinutes());
    // Without a build time a fixed date is reported; the empty QTime beside a valid date means
    // midnight.
    const QDateTime built = m_config.buildTime.isValid() ? m_config.buildTime : QDateTime(QDate(2024, 1, 1), QTime());
    r.BuildYear = built.date().year();
    r.BuildMonth = built.date().month();
    r.BuildDay = built.date().day();
    r.BuildHour = built.time().hour();
    r.BuildMinute = built.time().minute();
    r.BuildSecond = built.time().second();
    r.NatStatus = m_config.cloudDomain.isEmpty() ? 0 : 3;
    r.CloudIdFlag = 1;
    put(r.CloudId, sizeof r.CloudId, m_config.serial);
    if (m_config.cloudInfo) {
        r.HardwareFlag = 1;
        put(r.HardwareText, sizeof r.HardwareText,
            m_config.hardwareVersion.isEmpty() ? QStringLiteral("SIMHW") : m_config.hardwareVersion);
        // The leading numbers of the version text, one byte each.
        const QStringList parts
            = m_config.softwareVersion.split(QRegularExpression(QStringLiteral("[^0-9]+")), Qt::SkipEmptyParts);
        // Packs four parts into one word, the first in the top byte: "V4.03.R11" splits into 4, 03
        // and 11, the fourth counts as 0, and the word becomes 0x04031100. Only the last two
        // digits of a part are used.
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            const int value = i < parts.size() ? parts.at(i).toInt() % 100 : 0;
            // Each part is written as two decimal digits read as hexadecimal.
            word = (word << 8) | uint32_t((value / 10) * 16 + value % 10);
        }
        r.VersionWord = word;
        r.UuidFlag = m_config.uuid.isEmpty() ? 0 : 1;
        put(r.Uuid, sizeof r.Uuid, m_config.uuid);
    }
    return QByteArray(reinterpret_cast<const char *>(&r), int(sizeof r));
}

// Copies the rule from "General.Location" to the clock. It runs at construction and after each
// write of that item, as the clock does not read the store itself.
void CSimDevice::ApplyDaylightSaving()
{
    const QJsonObject location = LookupJson(QStringLiteral("General.Location")).value_or(QJsonValue()).toObject();
    const auto point = [](const QJsonValue &v) {
        const QJsonObject o = v.toObject();
        CSimClock::DstPoint p;
        // Absent members fall back to midnight on day 1 of month 1, with week 0, so an incomplete
        // rule still gives a defined point.
        p.month = o.value("Month").toInt(1);
        p.week = o.value("Week").toInt(0);
        p.day = o.value("Day").toInt(1);
        p.hour = o.value("Hour").toInt(0);
        p.minute = o.value("Minute").toInt(0);
        return p;
    };
    // Without a rule the default text "Off" applies, so daylight saving is on only when the item
    // names a rule that does not contain "Off".
    const bool on = !location.value("DSTRule").toString(QStringLiteral("Off")).contains(QLatin1String("Off"));
    m_clock.SetDaylightSaving(on, point(location.value("DSTStart")), point(location.value("DSTEnd")));
}
