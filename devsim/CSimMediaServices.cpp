/*
 * Builds the recording catalogue, its cache and the playback, talk and transfer services of one
 * simulated device, and routes work to them. Requests on a logged-in link go by message type to
 * the service that answers them, attach requests take a path of their own, and stream data goes to
 * transfer first and to talk if transfer does not take it. Playback and transfer draw on the same
 * armed stall, which the first taker uses up. Ends of log-ins, closed links and a reset are passed
 * on to all three services. Control commands read or arm the same objects and answer in JSON.
 */
#include "CSimMediaServices.h"

#include "CSimConnection.h"
#include "CSimPlaybackService.h"
#include "CSimRecordingCache.h"
#include "CSimRecordings.h"
#include "CSimTalkService.h"
#include "CSimTransferService.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "SimMaintenance.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>

namespace {

// Control values may come as numbers or as texts (from the command line).
qint64 NumberOf(const QJsonObject &request, const char *key, qint64 fallback)
{
    // A JSON number is cut to its whole part, while a text must parse as a whole decimal number or
    // the fallback stands. So 12.9 and "12" both give 12, and "12.9" gives the fallback. A missing
    // key reads as an empty text and ends at the fallback too.
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isDouble()) {
        return qint64(value.toDouble());
    }
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    return ok ? number : fallback;
}

// A whole number becomes its decimal text, so a text field given as a bare number still works; a
// missing key gives an empty text.
QString TextOf(const QJsonObject &request, const char *key)
{
    const QJsonValue value = request.value(QLatin1String(key));
    return value.isDouble() ? QString::number(value.toInt()) : value.toString();
}

// Gives nothing both for a missing key and for a malformed text, so a caller that must tell the
// two apart asks the request whether it contains the key.
std::optional<qint64> TimeOf(const QJsonObject &request, const char *key)
{
    // Read as local fields: no time zone or daylight rule moves them.
    const QString text = TextOf(request, key);
    // For "2024-03-05 10:00:02" the first 10 characters are the date and the time starts at
    // position 11; the character between them is not compared.
    const QDateTime local(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")),
        QTime::fromString(text.mid(11), QStringLiteral("hh:mm:ss")), Qt::UTC);
    // The length test is needed beside isValid(): QDateTime turns a valid date with an invalid
    // time into midnight, so a bare "2024-03-05" would otherwise pass.
    if (text.size() != 19 || !local.isValid()) {
        return std::nullopt;
    }
    return CSimRecordings::LocalSeconds(local);
}

QJsonObject Fail(const QString &error)
{
    return QJsonObject { { "ok", false }, { "error", error } };
}

} // namespace

// The order of construction follows the dependencies: the catalogue comes first, the cache reads
// from it, and playback gets both.
CSimMediaServices::CSimMediaServices(
    const SimDeviceConfig &config, const QDateTime &deviceStart, Journal journal, DeviceHooks hooks, QObject *parent)
    : QObject(parent)
    , m_catalogue(std::make_unique<CSimRecordings>(config, CSimRecordings::LocalSeconds(deviceStart)))
{
    const int channels = config.analogChannels + config.digitalChannels;
    // Hands out the armed stall once and disarms it. After "stall" with 5000 the first call
    // returns 5000 and the next one -1, which stands for none. Playback and transfer both get this
    // lambda, so one command cuts off one stream, whichever asks first.
    auto takeStall = [this] {
        const qint64 after = m_stallAfter;
        m_stallAfter = -1;
        return after;
    };
    // Widened before the multiplication: 2048 MiB are 2147483648 bytes, one more than a 32-bit int
    // holds.
    m_cache = new CSimRecordingCache(m_catalogue.get(), qint64(config.recordingCacheMiB) * 1024 * 1024, this);
    m_playback = new CSimPlaybackService(m_catalogue.get(), m_cache, channels, journal, takeStall, this);
    m_talk = new CSimTalkService(channels, config.talkOutputs, journal, this);
    CSimTransferService::DeviceHooks transferHooks;
    transferHooks.version = hooks.version;
    transferHooks.setVersion = hooks.setVersion;
    transferHooks.reboot = hooks.reboot;
    transferHooks.serial = config.serial;
    transferHooks.upgradeVersion = config.upgradeVersion;
    transferHooks.upgradeMs = config.upgradeMs;
    transferHooks.upgradeRebootMs = config.upgradeRebootMs;
    transferHooks.checkConfig = hooks.checkConfig;
    transferHooks.ownConfig = hooks.ownConfig;
    // The image check is set only for a device with its own maintenance; otherwise the hook stays
    // as it was constructed.
    if (config.maintenance) {
        const QString board = simmaint::Board(config);
        // The board text is captured by value because the hook is called long after the
        // constructor's config reference may be gone. An image that does not unpack for this board
        // gives nothing, any other its version text without surrounding blanks.
        transferHooks.checkImage = [board](const QByteArray &image) -> std::optional<QString> {
            const std::optional<QByteArray> version = simmaint::Unpack(simmaint::kImageMagic, board, image);
            if (!version)
                return std::nullopt;
            return QString::fromUtf8(*version).trimmed();
        };
    }
    m_transfer = new CSimTransferService(channels, transferHooks, journal, takeStall, this);
}

// The deletes must be explicit. Left to QObject, the children would go in the base destructor,
// after the member m_catalogue is already destroyed, although the cache and playback hold plain
// pointers to it.
CSimMediaServices::~CSimMediaServices()
{
    // The services go before the cache whose contents their senders hold.
    delete m_playback;
    delete m_talk;
    delete m_transfer;
    delete m_cache;
}

// Names the attach types as well, so it knows more types than Handles() accepts.
QString CSimMediaServices::KindOf(uint16_t type)
{
    switch (type) {
    case wire::MsgFindFile:
        return QStringLiteral("findFile");
    case wire::MsgPlayOpen:
        return QStringLiteral("playOpen");
    case wire::MsgPlayAttach:
        return QStringLiteral("playAttach");
    case wire::MsgPlayControl:
        return QStringLiteral("playControl");
    case wire::MsgPictureOpen:
        return QStringLiteral("pictureOpen");
    case wire::MsgTalkOpen:
        return QStringLiteral("talkOpen");
    case wire::MsgTalkAttach:
        return QStringLiteral("talkAttach");
    case wire::MsgFileOpen:
        return QStringLiteral("fileOpen");
    case wire::MsgUpgradeOpen:
        return QStringLiteral("upgradeOpen");
    case wire::MsgFileAttach:
        return QStringLiteral("fileAttach");
    default:
        return QString();
    }
}

// Each type listed here has its case in Request(); one added here alone would be answered with
// ErrNotSupported.
bool CSimMediaServices::Handles(uint16_t type)
{
    return type == wire::MsgFindFile || type == wire::MsgPlayOpen || type == wire::MsgPlayControl
        || type == wire::MsgPictureOpen || type == wire::MsgTalkOpen || type == wire::MsgFileOpen
        || type == wire::MsgUpgradeOpen;
}

bool CSimMediaServices::IsAttach(uint16_t type)
{
    return type == wire::MsgPlayAttach || type == wire::MsgTalkAttach || type == wire::MsgFileAttach;
}

// The service writes the whole answer into `out`. A search gets no link because it opens nothing
// that would have to end with the log-in.
void CSimMediaServices::Request(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    switch (header.type) {
    case wire::MsgFindFile:
        m_playback->FindFile(header, in, out);
        break;
    case wire::MsgPlayOpen:
        m_playback->Open(link, header, in, out);
        break;
    case wire::MsgPlayControl:
        m_playback->Control(link, header, in, out);
        break;
    case wire::MsgPictureOpen:
        m_playback->OpenPictures(link, header, in, out);
        break;
    case wire::MsgTalkOpen:
        m_talk->Open(link, header, in, out);
        break;
    case wire::MsgFileOpen:
        m_transfer->Open(link, header, in, out);
        break;
    case wire::MsgUpgradeOpen:
        m_transfer->OpenUpgrade(link, header, in, out);
        break;
    default:
        out.PutI32(wire::ErrNotSupported);
        break;
    }
}

bool CSimMediaServices::Attach(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    switch (header.type) {
    case wire::MsgPlayAttach:
        return m_playback->Attach(link, header, in, out);
    case wire::MsgTalkAttach:
        return m_talk->Attach(link, header, in, out);
    // MsgFileAttach and any type not named above land here, so the type must have passed
    // IsAttach() first.
    default:
        return m_transfer->Attach(link, header, in, out);
    }
}

void CSimMediaServices::StreamData(CSimConnection *link, const std::vector<uint8_t> &payload)
{
    // The payload does not say whom it is for, so transfer is asked first and its false passes the
    // same payload on to talk.
    if (!m_transfer->Data(link, payload)) {
        m_talk->Packet(link, payload);
    }
}

void CSimMediaServices::Announce(
    CSimConnection *link, const wire::WireHeader &header, const std::string &text, CWireWriter &out)
{
    m_transfer->Announce(link, header, text, out);
}

void CSimMediaServices::EndLogin(uint32_t sessionId)
{
    m_playback->EndLogin(sessionId);
    m_talk->EndLogin(sessionId);
    m_transfer->EndLogin(sessionId);
}

void CSimMediaServices::LinkClosed(CSimConnection *link)
{
    // Two different sweeps: EndLogin() goes by session and also ends streams running on other
    // links, LinkClosed() goes by the link itself. A link that never logged in ends just what ran
    // on it.
    if (link->loggedIn) {
        // A lost log-in takes what it opened with it.
        EndLogin(link->SessionId());
    }
    m_playback->LinkClosed(link);
    m_talk->LinkClosed(link);
    m_transfer->LinkClosed(link);
}

void CSimMediaServices::Reset()
{
    // An armed stall and the cached contents are not touched here and outlast the reset.
    m_playback->Reset();
    m_talk->Reset();
    m_transfer->Reset();
}

std::optional<QJsonObject> CSimMediaServices::Control(const QString &command, const QJsonObject &request)
{
    if (command == QLatin1String("recordings")) {
        const int channel = int(NumberOf(request, "channel", 0));
        const int stream = int(NumberOf(request, "stream", 0));
        const std::optional<SimFileFilter> filter = CSimRecordings::FilterOf(
            int(NumberOf(request, "type", 0)), TextOf(request, "text"), TextOf(request, "ext"));
        if (!filter) {
            return Fail(QStringLiteral("no such file type"));
        }
        const std::optional<qint64> begin = TimeOf(request, "begin");
        const std::optional<qint64> end = TimeOf(request, "end");
        // Only a key that is present can be malformed; a missing one leaves that side of the span
        // open.
        if ((request.contains("begin") && !begin) || (request.contains("end") && !end)) {
            return Fail(QStringLiteral("times read yyyy-MM-dd hh:mm:ss"));
        }
        // Clamped before the cast, as -1 would turn into a huge size_t and lift the limit.
        const size_t most = size_t(std::max<qint64>(0, NumberOf(request, "most", 100000)));
        // Half the limits stand for an open side so that sums and differences still fit: the
        // largest end minus the smallest begin is exactly the qint64 maximum, where the full
        // limits would overflow.
        const std::vector<SimRecordingFile> files
            = m_catalogue->Find(channel, stream, begin.value_or(std::numeric_limits<qint64>::min() / 2),
                end.value_or(std::numeric_limits<qint64>::max() / 2), *filter, most);
        QJsonArray list;
        for (const SimRecordingFile &file : files) {
            list.append(QJsonObject { { "name", file.name },
                { "begin", CSimRecordings::LocalTime(file.begin).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) },
                { "end", CSimRecordings::LocalTime(file.End()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) },
                { "size", file.size } });
        }
        return QJsonObject { { "ok", true }, { "count", int(files.size()) }, { "files", list },
            { "cachedFiles", int(m_cache->CachedCount()) }, { "cachedBytes", m_cache->CachedBytes() } };
    }
    if (command == QLatin1String("stall")) {
        // Below 0 means not armed, so a negative value becomes 0. A missing "after" arms a stall
        // at 0 bytes, and a second command replaces the first.
        m_stallAfter = std::max<qint64>(0, NumberOf(request, "after", 0));
        return QJsonObject { { "ok", true } };
    }
    if (command == QLatin1String("talk")) {
        // Described before it is cleared, so the answer still shows what the clear removes.
        QJsonObject answer = m_talk->Describe();
        answer.insert("ok", true);
        // Takes a non-zero number, such a number as text, or a JSON true, which NumberOf() alone
        // would read as its fallback 0.
        if (NumberOf(request, "clear", 0) != 0 || request.value("clear").toBool(false)) {
            m_talk->Clear();
        }
        return answer;
    }
    if (command == QLatin1String("files")) {
        return QJsonObject { { "ok", true }, { "files", m_transfer->Files() } };
    }
    if (command == QLatin1String("failupgrade")) {
        // Without "error" the armed failure is ErrNoRight.
        m_transfer->ArmUpgradeFailure(int(NumberOf(request, "error", wire::ErrNoRight)));
        return QJsonObject { { "ok", true } };
    }
    return std::nullopt;
}
