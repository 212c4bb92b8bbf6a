/*
 * Each transfer passes the same stations: an opening request checks it and puts a Pending into the
 * ticket book, Attach trades the ticket for an entry in m_transfers, and the bytes run over the
 * attached link. Files go through Announce and Open, upgrades only through OpenUpgrade. SendMore
 * pushes downloads as the link's queue drains; Data collects uploads and calls Received at the
 * expected size, which leaves an upgrade to Applied. Timers and handlers carry only the transfer
 * id, since the entry may be gone when they run. A finished transfer stays listed as done until
 * its link closes, its log-in ends or Reset runs.
 */
#include "CSimTransferService.h"

#include "CSimConnection.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "SimJsonRet.h"
#include "SimKeys.h"

#include <QJsonDocument>
#include <QTimer>

namespace {

// Counts waiting tickets and attached transfers together, see Issue.
constexpr size_t kMaxTransfers = 16;
constexpr qint64 kAnnouncementLifeMs = 60000;
// SendMore stops queueing once more than this waits on the link. The test comes before each chunk,
// so the queue can pass the limit by about one chunk.
constexpr qint64 kMaxPending = 1024 * 1024;
constexpr qint64 kChunk = 256 * 1024;

// Zero-based channel of an announcement, or -1 when none can be read. Tried in order: the first
// element of a "Channel" array, a plain "Channel" number, then the first element of an array under
// "Parameter". An empty outer array falls through to "Parameter", so
// {"Channel":[],"Parameter":{"Channel":[3]}} gives 3.
int ChannelOf(const QJsonObject &request)
{
    const QJsonValue channel = request.value("Channel");
    if (channel.isArray() && !channel.toArray().isEmpty()) {
        return channel.toArray().at(0).toInt(-1);
    }
    if (channel.isDouble()) {
        return channel.toInt(-1);
    }
    const QJsonValue inner = request.value("Parameter").toObject().value("Channel");
    if (inner.isArray() && !inner.toArray().isEmpty()) {
        return inner.toArray().at(0).toInt(-1);
    }
    return -1;
}

QString Sha256(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

} // namespace

// The journal is called without a test and must be set. The function hooks and takeStall may be
// empty, as each is tested before its call.
CSimTransferService::CSimTransferService(
    int channelCount, DeviceHooks hooks, Journal journal, TakeStall takeStall, QObject *parent)
    : QObject(parent)
    , m_channelCount(channelCount)
    , m_hooks(std::move(hooks))
    , m_journal(std::move(journal))
    , m_takeStall(std::move(takeStall))
    , m_tickets(kMaxTransfers)
{ }

// Reset also takes the written handlers off the links. They capture this, and a link may outlive
// the service.
CSimTransferService::~CSimTransferService()
{
    Reset();
}

QString CSimTransferService::NextVersion(const QString &version)
{
    // Skips a suffix without digits, so that the last number counts even when letters follow it:
    // "2.9b" becomes "2.10b".
    int end = int(version.size());
    while (end > 0 && !version.at(end - 1).isDigit()) {
        --end;
    }
    // No digit anywhere: "beta" becomes "beta.1".
    if (end == 0) {
        return version + QStringLiteral(".1");
    }
    int begin = end;
    while (begin > 0 && version.at(begin - 1).isDigit()) {
        --begin;
    }
    const QString digits = version.mid(begin, end - begin);
    // Padding keeps leading zeros but never cuts: "1.09" becomes "1.10", and "1.99" becomes
    // "1.100".
    const QString next = QString::number(digits.toULongLong() + 1).rightJustified(int(digits.size()), QLatin1Char('0'));
    return version.left(begin) + next + version.mid(end);
}

std::optional<QByteArray> CSimTransferService::FileFor(int purpose, int channel) const
{
    const bool channelOk = channel >= 0 && channel < m_channelCount;
    // The purpose under which a matching upload was stored. It stays -1 for purpose 6, which no
    // stored file has because Announce refuses negative purposes, so purpose 6 gets the generated
    // text below.
    int kept = -1;
    if (purpose == 2) {
        kept = 1;
    } else if (purpose == 5 && channelOk) {
        kept = 4;
    } else if (purpose != 6 || !channelOk) {
        return std::nullopt;
    }
    // Newest first, since Keep appends at the back. The configuration belongs to the whole device,
    // so its channel is not compared.
    for (auto it = m_stored.rbegin(); it != m_stored.rend(); ++it) {
        if (it->purpose == kept && (kept == 1 || it->channel == channel)) {
            return it->data;
        }
    }
    // What the device has of its own.
    if (purpose == 2 && m_hooks.ownConfig)
        return m_hooks.ownConfig();
    if (purpose == 2) {
        return QStringLiteral("[devsim configuration]\nserial=%1\nversion=%2\n")
            .arg(m_hooks.serial, m_hooks.version ? m_hooks.version() : QString())
            .toUtf8();
    }
    return QStringLiteral("[devsim channel %1 file %2]\nserial=%3\n")
        .arg(channel + 1)
        .arg(purpose)
        .arg(m_hooks.serial)
        .toUtf8();
}

// One counter serves every purpose, so a number is not used twice even across kinds: a
// configuration may become config-0001.cfg and the next file, for channel 0, ch01-config-0002.cfg.
// Each call uses up a number.
QString CSimTransferService::NameFor(int purpose, int channel)
{
    const QString number = QStringLiteral("%1").arg(m_nextName++, 4, 10, QLatin1Char('0'));
    switch (purpose) {
    case 0:
        return QStringLiteral("alarmvoice-%1.pcm").arg(number);
    case 1:
        return QStringLiteral("config-%1.cfg").arg(number);
    case 4:
        return QStringLiteral("ch%1-config-%2.cfg").arg(channel + 1, 2, 10, QLatin1Char('0')).arg(number);
    default:
        return QStringLiteral("file-%1.bin").arg(number);
    }
}

// Appends the file, then drops the oldest ones until both the count and the byte limit hold. The
// new file itself survives, because one upload is at most 16 MiB against 64 MiB in all: a fifth
// file of full size pushes out just the first.
void CSimTransferService::Keep(Stored &&stored)
{
    m_stored.push_back(std::move(stored));
    qint64 total = 0;
    for (const Stored &file : m_stored) {
        total += file.data.size();
    }
    while (!m_stored.empty() && (int(m_stored.size()) > kMaxStoredFiles || total > kMaxStoredBytes)) {
        total -= m_stored.front().data.size();
        m_stored.erase(m_stored.begin());
    }
}

void CSimTransferService::Announce(
    CSimConnection *link, const wire::WireHeader &header, const std::string &text, CWireWriter &out)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    const QJsonObject request = document.object();
    // A missing "Action" means "Send"; the comparison ignores case.
    const QString action = request.value("Action").toString(QStringLiteral("Send"));
    Announcement announcement;
    announcement.send = action.compare(QLatin1String("Send"), Qt::CaseInsensitive) == 0;
    announcement.purpose = request.value("FilePurpose").toInt(-1);
    announcement.channel = ChannelOf(request);
    // Read as a double and -1 when absent, so a "Send" without a size fails the check below.
    announcement.size = qint64(request.value("FileSize").toDouble(-1));
    int ret = simret::Ok;
    QJsonObject payload;
    if (!document.isObject()) {
        ret = simret::FormatError;
    } else if (announcement.send) {
        // A channel is demanded only for purpose 4, the one upload stored for a single channel.
        // Other purposes may leave it at -1.
        if (announcement.purpose < 0 || announcement.size <= 0 || announcement.size > kMaxFileBytes
            || (announcement.purpose == 0 && announcement.size > kMaxAlarmVoiceBytes)
            || (announcement.purpose == 4 && (announcement.channel < 0 || announcement.channel >= m_channelCount))) {
            ret = simret::Error;
        }
    } else if (action.compare(QLatin1String("Recv"), Qt::CaseInsensitive) == 0) {
        const std::optional<QByteArray> data = FileFor(announcement.purpose, announcement.channel);
        if (!data) {
            ret = simret::Error;
        } else {
            // The bytes are fixed here, not when the transfer opens. A newer upload in between
            // changes neither the file sent nor the size already answered.
            announcement.data = *data;
            announcement.size = data->size();
            payload.insert("FileSize", int(data->size()));
        }
    } else {
        ret = simret::Error;
    }
    // The names and paths a client gives are never used: the device names what it keeps.
    m_journal(QStringLiteral("opFile"), header,
        QJsonObject { { "action", announcement.send ? QStringLiteral("Send") : QStringLiteral("Recv") },
            { "purpose", announcement.purpose }, { "channel", announcement.channel }, { "size", announcement.size },
            { "ret", ret } });
    // A session has one announcement at a time: a new valid one replaces the last and restarts its
    // age, while a refused one leaves the earlier in place.
    if (ret == simret::Ok) {
        announcement.age.start();
        m_announced[link->SessionId()] = std::move(announcement);
    }
    // The session id is written as eight upper-case hex digits, so 26 becomes 0x0000001A.
    QJsonObject answer { { "Name", "OPFile" }, { "Ret", ret },
        { "SessionID",
            QStringLiteral("0x%1").arg(QString::number(link->SessionId(), 16).rightJustified(8, '0').toUpper()) } };
    if (ret == simret::Ok && !payload.isEmpty()) {
        answer.insert("OPFile", payload);
    }
    // A failed set carries its error negated in the leading number. Any other message type gets 1
    // there and finds the failure only in "Ret" of the text.
    out.PutI32(header.type == wire::MsgJsonSet && ret != simret::Ok ? -ret : 1)
        .PutText(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString());
}

// Matches the request against the session's announcement and issues a ticket. Direction 0 must
// follow a "Send", 1 a "Recv". Purpose, channel and size come from the announcement; the channel
// sent here is only journaled, and the size is compared only for direction 0.
void CSimTransferService::Open(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    int32_t direction = -1;
    int32_t channel = -1;
    int64_t size = 0;
    // The three reads are checked together by in.Ok() below, before a value decides anything.
    in.GetI32(direction);
    in.GetI32(channel);
    in.GetI64(size);
    int result = 1;
    Pending pending;
    auto announced = m_announced.find(link->SessionId());
    if (!in.Ok() || (direction != 0 && direction != 1)) {
        result = wire::ErrParam;
    } else if (announced == m_announced.end() || announced->second.age.elapsed() > kAnnouncementLifeMs
        || announced->second.send != (direction == 0)) {
        result = wire::ErrNoRight; // no "OPFile" of that direction first
    } else if (direction == 0 && size != announced->second.size) {
        result = wire::ErrParam;
    } else {
        const Announcement &announcement = announced->second;
        pending.kind = direction == 0 ? ToDevice : FromDevice;
        pending.purpose = announcement.purpose;
        pending.channel = announcement.channel;
        pending.size = announcement.size;
        pending.data = announcement.data;
    }
    std::vector<uint8_t> ticket;
    uint32_t id = 0;
    // Read before Issue, which takes pending over by move.
    const qint64 total = pending.size;
    if (result > 0) {
        result = Issue(link, std::move(pending), id, ticket);
    }
    // When no ticket was to be had the announcement stays, so the client can open again within its
    // lifetime. A positive result also means the iterator is not end().
    if (result > 0) {
        m_announced.erase(announced); // one transfer an announcement
    }
    m_journal(QStringLiteral("fileOpen"), header,
        QJsonObject {
            { "direction", direction }, { "channel", channel }, { "size", qint64(size) }, { "result", result } });
    out.PutI32(result);
    if (result > 0) {
        out.PutU32(id).PutBytes(ticket.data(), ticket.size()).PutI64(total);
    }
}

int CSimTransferService::Issue(CSimConnection *link, Pending &&pending, uint32_t &id, std::vector<uint8_t> &ticket)
{
    // Finished transfers still count while they are listed, so a client that keeps its links open
    // holds its places.
    if (m_tickets.Waiting() + m_transfers.size() >= kMaxTransfers) {
        return wire::ErrNoRight;
    }
    // The log-in that opened the transfer is recorded before the move. EndLogin finds attached
    // transfers by it, whichever link carries them.
    pending.owner = link->SessionId();
    id = m_tickets.Issue(link->SessionId(), std::move(pending), ticket);
    return id == 0 ? wire::ErrNoRight : 1;
}

// Needs no announcement: the size comes with the request and must lie between 1 byte and 64 MiB,
// and the kind must be 0 or 1.
void CSimTransferService::OpenUpgrade(
    CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    int32_t kind = -1;
    int64_t size = 0;
    in.GetI32(kind);
    in.GetI64(size);
    int result = 1;
    if (!in.Ok() || (kind != 0 && kind != 1) || size <= 0 || size > kMaxUpgradeBytes) {
        result = wire::ErrParam;
    }
    std::vector<uint8_t> ticket;
    uint32_t id = 0;
    if (result > 0) {
        Pending pending;
        pending.kind = Upgrade;
        pending.size = size;
        pending.upgradeKind = kind;
        result = Issue(link, std::move(pending), id, ticket);
    }
    m_journal(QStringLiteral("upgradeOpen"), header,
        QJsonObject { { "upgradeKind", kind }, { "size", qint64(size) }, { "result", result } });
    out.PutI32(result);
    if (result > 0) {
        out.PutU32(id).PutBytes(ticket.data(), ticket.size());
    }
}

bool CSimTransferService::Attach(
    CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    CSimTicketBook<Pending>::Taken taken = m_tickets.TakeAttach(link, in);
    const int result = taken.ok ? 1 : wire::ErrNoRight;
    m_journal(QStringLiteral("fileAttach"), header, QJsonObject { { "result", result } });
    if (!CSimTicketBook<Pending>::AnswerAttach(link, header, result, out)) {
        return false;
    }
    // The ticket's id becomes the key of the transfer and also marks each stream frame sent for
    // it.
    const uint32_t id = taken.id;
    Transfer &transfer = m_transfers[id];
    transfer.what = std::move(taken.payload);
    transfer.link = link;
    transfer.hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    if (transfer.what.kind == FromDevice) {
        // Asked once for each download; a negative value means no stall.
        transfer.stallAfter = m_takeStall ? m_takeStall() : -1;
        link->SetWrittenHandler([this, id] { SendMore(id); });
        // The first bytes go out from the event loop, after this call has returned with the answer
        // to the attach in out. The written handler then keeps the download going.
        QTimer::singleShot(0, this, [this, id] { SendMore(id); });
    } else if (transfer.what.kind == ToDevice) {
        transfer.received.reserve(int(transfer.what.size));
        // Bytes come in frames of their own, larger than a peer without a log-in may send.
        link->SetMaxPayload(wire::kMaxPayload);
    } else {
        link->SetMaxPayload(wire::kMaxPayload);
    }
    return true;
}

// Queues chunks until the link holds enough, then returns and waits for the next written call.
// Extra calls do no harm: a finished, stalled or closed transfer returns at once. An empty file
// skips the loop and sends just the end frame.
void CSimTransferService::SendMore(uint32_t id)
{
    auto it = m_transfers.find(id);
    if (it == m_transfers.end()) {
        return;
    }
    Transfer &transfer = it->second;
    if (transfer.done || transfer.stalled || !transfer.link || !transfer.link->IsOpen()) {
        return;
    }
    const QByteArray &data = transfer.what.data;
    while (transfer.sent < data.size() && transfer.link->PendingBytes() <= kMaxPending) {
        const qint64 length = std::min<qint64>(kChunk, data.size() - transfer.sent);
        // Stalls before the chunk that would pass the limit, so whole chunks go out. With
        // stallAfter 300000 the first 262144 bytes are sent; the second chunk would reach 524288
        // and is held back. No end frame follows, and Drop later journals the transfer as stalled.
        if (transfer.stallAfter >= 0 && transfer.sent + length > transfer.stallAfter) {
            transfer.stalled = true;
            return;
        }
        const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData()) + transfer.sent;
        transfer.link->SendStream(id, wire::StreamDataBytes, bytes, size_t(length));
        transfer.hash->addData(QByteArrayView(bytes, length));
        transfer.sent += length;
    }
    if (transfer.sent == data.size()) {
        transfer.link->SendStream(id, wire::StreamDataEnd, nullptr, 0);
        transfer.done = true;
        transfer.link->SetWrittenHandler({});
        const wire::WireHeader none;
        m_journal(QStringLiteral("fileSent"), none,
            QJsonObject { { "purpose", transfer.what.purpose }, { "channel", transfer.what.channel },
                { "bytes", transfer.sent }, { "sha256", QString::fromLatin1(transfer.hash->result().toHex()) },
                { "complete", true } });
    }
}

bool CSimTransferService::Data(CSimConnection *link, const std::vector<uint8_t> &payload)
{
    // The table is keyed by id but the frame is known by its link, hence the search.
    auto it = m_transfers.begin();
    while (it != m_transfers.end() && it->second.link != link) {
        ++it;
    }
    if (it == m_transfers.end()) {
        return false;
    }
    Transfer &transfer = it->second;
    CWireReader reader(payload);
    int32_t type = -1;
    reader.GetI32(type);
    // Such frames are swallowed, yet the answer is true because the link does belong to a
    // transfer.
    if (transfer.what.kind == FromDevice || transfer.done || type != wire::StreamDataBytes) {
        return true;
    }
    // The payload starts with the four-byte type; the rest is file content.
    const size_t length = payload.size() - 4;
    const qint64 total = transfer.sent + qint64(length);
    // With 1000 announced and 900 received, a frame of 200 gives 1100 and ends the transfer. The
    // result must go out before Drop, which removes the entry that transfer refers to.
    if (total > transfer.what.size) {
        // More than was announced: refused, and nothing of it kept.
        SendResult(transfer, it->first, wire::ErrParam, QString());
        Drop(it->first, true);
        return true;
    }
    const auto *bytes = payload.data() + 4;
    transfer.hash->addData(QByteArrayView(bytes, qsizetype(length)));
    // An image is kept only when checkImage will look at it. Otherwise the running hash and the
    // byte count are enough for the journal.
    if (transfer.what.kind == ToDevice || (transfer.what.kind == Upgrade && m_hooks.checkImage)) {
        transfer.received.append(reinterpret_cast<const char *>(bytes), qsizetype(length));
    }
    transfer.sent = total;
    // The announced size alone marks the end; no end frame from the client is needed.
    if (total == transfer.what.size) {
        Received(it->first);
    }
    return true;
}

// Sends the outcome as a result code followed by a text, which is empty except for the new version
// after an upgrade. Without a link nothing is sent.
void CSimTransferService::SendResult(Transfer &transfer, uint32_t id, int result, const QString &text)
{
    if (transfer.link) {
        CWireWriter payload;
        payload.PutI32(result).PutText(text.toStdString());
        transfer.link->SendStream(id, wire::StreamDataResult, payload.Data());
    }
}

void CSimTransferService::Received(uint32_t id)
{
    Transfer &transfer = m_transfers.at(id);
    const wire::WireHeader none;
    if (transfer.what.kind == Upgrade) {
        // done stays false while the upgrade is being applied. If the link closes meanwhile, Drop
        // journals it as incomplete and Applied finds no entry.
        QTimer::singleShot(m_hooks.upgradeMs, this, [this, id] { Applied(id); });
        return;
    }
    transfer.done = true;
    int result = 1;
    if (transfer.what.purpose == 1 && m_hooks.checkConfig) {
        // A refused file is not stored, so an earlier configuration is still what purpose 2
        // returns. done is already set, so Drop adds no second entry to the journal.
        if (!m_hooks.checkConfig(transfer.received)) {
            m_journal(QStringLiteral("fileRefused"), none,
                QJsonObject { { "purpose", transfer.what.purpose }, { "bytes", qint64(transfer.received.size()) } });
            SendResult(transfer, id, wire::ErrParam, QString());
            return;
        }
        result = wire::ErrRebootNeeded; // applied at the next start
    }
    Stored stored;
    stored.name = NameFor(transfer.what.purpose, transfer.what.channel);
    stored.purpose = transfer.what.purpose;
    stored.channel = transfer.what.channel;
    stored.data = std::move(transfer.received);
    // Journaled before Keep, which takes the file over.
    m_journal(QStringLiteral("fileReceived"), none,
        QJsonObject { { "name", stored.name }, { "purpose", stored.purpose }, { "channel", stored.channel },
            { "bytes", qint64(stored.data.size()) }, { "sha256", Sha256(stored.data) }, { "complete", true } });
    Keep(std::move(stored));
    SendResult(transfer, id, result, QString());
}

void CSimTransferService::Applied(uint32_t id)
{
    auto it = m_transfers.find(id);
    if (it == m_transfers.end()) {
        return; // the client left first: nothing was applied
    }
    Transfer &transfer = it->second;
    transfer.done = true;
    const wire::WireHeader none;
    QJsonObject fields { { "upgradeKind", transfer.what.upgradeKind }, { "bytes", transfer.sent },
        { "sha256", QString::fromLatin1(transfer.hash->result().toHex()) }, { "complete", true } };
    // An armed failure hits one upgrade only and is used up here. It comes before checkImage, so
    // the image is not looked at.
    if (m_upgradeFailure) {
        const int error = *m_upgradeFailure;
        m_upgradeFailure.reset();
        fields.insert("result", error);
        m_journal(QStringLiteral("upgrade"), none, fields);
        SendResult(transfer, id, error, QString());
        return;
    }
    // Order of precedence: a version given by checkImage, then the configured upgradeVersion, then
    // the current version counted up.
    QString version = m_hooks.upgradeVersion.isEmpty() ? NextVersion(m_hooks.version ? m_hooks.version() : QString())
                                                       : m_hooks.upgradeVersion;
    if (m_hooks.checkImage) {
        const std::optional<QString> carried = m_hooks.checkImage(transfer.received);
        // Frees the image now, since the entry lives on until the link closes.
        transfer.received.clear();
        if (!carried) {
            fields.insert("result", int(wire::ErrParam));
            m_journal(QStringLiteral("upgrade"), none, fields);
            SendResult(transfer, id, wire::ErrParam, QString());
            return;
        }
        if (!carried->isEmpty())
            version = *carried;
    }
    fields.insert("result", 1);
    fields.insert("version", version);
    m_journal(QStringLiteral("upgrade"), none, fields);
    SendResult(transfer, id, 1, version);
    if (m_hooks.setVersion) {
        m_hooks.setVersion(version);
    }
    // The answer leaves first: a reboot lets what was written go out. A
    // delay keeps the device up long enough to see the client log out.
    QTimer::singleShot(m_hooks.upgradeRebootMs, this, [this] {
        if (m_hooks.reboot) {
            m_hooks.reboot();
        }
    });
}

// Removes a transfer at any stage; an unknown id is ignored. Only an unfinished one is journaled
// here, with the bytes moved so far in either direction. closeLink is false where the link is
// closing already or is to be left alone.
void CSimTransferService::Drop(uint32_t id, bool closeLink)
{
    auto it = m_transfers.find(id);
    if (it == m_transfers.end()) {
        return;
    }
    // Out of the table first: closing the link may come back here.
    Transfer transfer = std::move(it->second);
    m_transfers.erase(it);
    if (!transfer.done) {
        const wire::WireHeader none;
        const QString kind = transfer.what.kind == Upgrade ? QStringLiteral("upgrade")
            : transfer.what.kind == ToDevice               ? QStringLiteral("fileReceived")
                                                           : QStringLiteral("fileSent");
        m_journal(kind, none,
            QJsonObject { { "purpose", transfer.what.purpose }, { "channel", transfer.what.channel },
                { "bytes", transfer.sent }, { "complete", false }, { "stalled", transfer.stalled } });
    }
    if (transfer.link) {
        transfer.link->SetWrittenHandler({});
        if (closeLink) {
            transfer.link->Abort(true);
        }
    }
}

// Cancels what the log-in has at each stage: unused tickets, its announcement and its attached
// transfers, whose links are closed as well.
void CSimTransferService::EndLogin(uint32_t sessionId)
{
    m_tickets.EndLogin(sessionId);
    m_announced.erase(sessionId);
    // Drop erases from m_transfers, so the loop goes over keys and not over the map itself.
    for (const uint32_t id : KeysWhere(m_transfers, [&](const Transfer &t) { return t.what.owner == sessionId; })) {
        Drop(id, true);
    }
}

void CSimTransferService::LinkClosed(CSimConnection *link)
{
    // Also sweeps up transfers whose link object is already gone, as the QPointer is then null.
    for (const uint32_t id : KeysWhere(m_transfers, [&](const Transfer &t) { return t.link == link || !t.link; })) {
        Drop(id, false);
    }
}

// Ends all transfers but leaves their links open. The stored files, the name counter and an armed
// upgrade failure are kept.
void CSimTransferService::Reset()
{
    m_tickets.Clear();
    m_announced.clear();
    for (const uint32_t id : KeysWhere(m_transfers, [](const Transfer &) { return true; })) {
        Drop(id, false);
    }
}

// Oldest first. The hashes are computed anew on each call, over all the stored bytes.
QJsonArray CSimTransferService::Files() const
{
    QJsonArray files;
    for (const Stored &file : m_stored) {
        files.append(QJsonObject { { "name", file.name }, { "purpose", file.purpose }, { "channel", file.channel },
            { "size", qint64(file.data.size()) }, { "sha256", Sha256(file.data) } });
    }
    return files;
}
