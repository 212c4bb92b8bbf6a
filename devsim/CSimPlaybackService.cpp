/*
 * Answers record searches and turns play, download and picture requests into running senders. An
 * open request checks its record, lists the segments to send and puts them under a ticket; the
 * later attach redeems the ticket and starts a CSimMediaSender with them. The id given out with
 * the ticket becomes the key in m_active, where control requests, ends of log-ins and closed links
 * find the sender. Requests are journalled with their result, refused ones too, and a stream once
 * more when it ends or is dropped.
 */
#include "CSimPlaybackService.h"

#include "CSimConnection.h"
#include "CSimRecordingCache.h"
#include "CSimRecordings.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "Ravok.h"
#include "SimKeys.h"
#include "SimRecords.h"

#include <algorithm>
#include <cstring>

using namespace simrecords;

namespace {

// Tickets waiting and senders running, per device.
constexpr size_t kMaxStreams = 64;
// Passed to the catalogue as the limit of its search, so a longer list is cut here rather than
// refused.
constexpr size_t kMaxPictures = 10000;

// The fields are carried as UTC so that no daylight rule shifts them. An invalid time gives 0,
// which is also a real moment, so the caller has to look at `valid`.
qint64 SecondsOf(const Ravok_SearchTime &time, bool &valid)
{
    const QDateTime local(QDate(time.Year, time.Month, time.Day), QTime(time.Hour, time.Minute, time.Second), Qt::UTC);
    valid = local.isValid();
    return valid ? CSimRecordings::LocalSeconds(local) : 0;
}

// With both overloads SpanOf() works for either condition record, whichever time type it holds.
qint64 SecondsOf(const Ravok_Time &time, bool &valid)
{
    const QDateTime local = FromTime(time, Qt::UTC);
    valid = local.isValid();
    return valid ? CSimRecordings::LocalSeconds(local) : 0;
}

// The span of a condition in local seconds; false when a time is no date.
template <typename Condition> bool SpanOf(const Condition &condition, qint64 &begin, qint64 &end)
{
    // Only the validity of the two times is checked, not their order; a caller that needs end
    // after begin tests that itself.
    bool beginValid = false;
    bool endValid = false;
    begin = SecondsOf(condition.Begin, beginValid);
    end = SecondsOf(condition.End, endValid);
    return beginValid && endValid;
}

Ravok_FileEntry EntryOf(const SimRecordingFile &file)
{
    // Zeroed first because the entry is sent as raw bytes: fields not set below and the tails of
    // texts go out as zeros.
    Ravok_FileEntry entry {};
    entry.Channel = file.channel;
    entry.Size = file.size;
    PutText(entry.FileName, file.name);
    entry.Begin = ToTime(CSimRecordings::LocalTime(file.begin));
    entry.End = ToTime(CSimRecordings::LocalTime(file.End()));
    return entry;
}

QString TimeText(qint64 seconds)
{
    return CSimRecordings::LocalTime(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

// The catalogue and the cache are borrowed and must outlive this service, whose senders go on
// using the cache.
CSimPlaybackService::CSimPlaybackService(const CSimRecordings *catalogue, CSimRecordingCache *cache, int channelCount,
    Journal journal, TakeStall takeStall, QObject *parent)
    : QObject(parent)
    , m_catalogue(catalogue)
    , m_cache(cache)
    , m_channelCount(channelCount)
    , m_journal(std::move(journal))
    , m_takeStall(std::move(takeStall))
    , m_tickets(kMaxStreams)
{ }

CSimPlaybackService::~CSimPlaybackService()
{
    // Streams still running get their journal entry while the members exist. Their senders are
    // children of this object, so they go with it even if the event loop never gets to their
    // deleteLater().
    Reset();
}

QString CSimPlaybackService::KindOfMode(CSimMediaSender::Mode mode)
{
    switch (mode) {
    case CSimMediaSender::Play:
        return QStringLiteral("playback");
    case CSimMediaSender::Pictures:
        return QStringLiteral("pictures");
    default:
        return QStringLiteral("download");
    }
}

void CSimPlaybackService::FindFile(const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    std::vector<uint8_t> bytes;
    uint32_t most = 0;
    in.GetBytes(bytes);
    in.GetU32(most);
    // The size must match exactly before the bytes may be copied over the struct.
    if (!in.Ok() || bytes.size() != sizeof(Ravok_FindCondition)) {
        m_journal(QStringLiteral("findFile"), header, QJsonObject { { "result", wire::ErrParam } });
        out.PutI32(wire::ErrParam);
        return;
    }
    Ravok_FindCondition condition;
    memcpy(&condition, bytes.data(), sizeof(condition));
    qint64 begin = 0;
    qint64 end = 0;
    const bool spanValid = SpanOf(condition, begin, end);
    const std::optional<SimFileFilter> filter
        = CSimRecordings::FilterOf(condition.FileType, GetText(condition.TypeText), GetText(condition.Extension));
    // Filled in before the checks, so that the journal of a refused search also shows what was
    // asked; a span that is no date appears as two empty texts.
    QJsonObject fields { { "channel", condition.Channel }, { "stream", condition.Stream },
        { "fileType", condition.FileType }, { "begin", spanValid ? TimeText(begin) : QString() },
        { "end", spanValid ? TimeText(end) : QString() } };
    if (!filter || !spanValid || condition.Channel < 0 || condition.Channel >= m_channelCount || condition.Stream < 0
        || condition.Stream > 1) {
        fields.insert("result", wire::ErrParam);
        m_journal(QStringLiteral("findFile"), header, fields);
        out.PutI32(wire::ErrParam);
        return;
    }
    // The client can ask for less than a page but not for more; 0 gives an empty answer.
    const size_t page = std::min<size_t>(kPageEntries, most);
    const std::vector<SimRecordingFile> files
        = m_catalogue->Find(condition.Channel, condition.Stream, begin, end, *filter, page);
    std::vector<Ravok_FileEntry> entries;
    entries.reserve(files.size());
    for (const SimRecordingFile &file : files) {
        entries.push_back(EntryOf(file));
    }
    fields.insert("count", int(entries.size()));
    fields.insert("result", 1);
    m_journal(QStringLiteral("findFile"), header, fields);
    // The number of entries follows from the length of the block. Finding nothing is still a
    // success here, with result 1 and an empty block, whereas Open() answers ErrNotFound.
    out.PutI32(1).PutBytes(entries.data(), entries.size() * sizeof(Ravok_FileEntry));
}

int CSimPlaybackService::Issue(CSimConnection *link, Pending &&pending, uint32_t &id, std::vector<uint8_t> &ticket)
{
    // Waiting tickets and running senders share one limit: 40 waiting and 24 active make 64, and
    // the next request is refused. An attach moves a stream from one count to the other, so the
    // sum does not grow by it.
    if (m_tickets.Waiting() + m_active.size() >= kMaxStreams) {
        return wire::ErrNoRight;
    }
    // `pending` is moved away here, so a caller takes out what it still needs beforehand.
    id = m_tickets.Issue(link->SessionId(), std::move(pending), ticket);
    return id == 0 ? wire::ErrNoRight : 1;
}

void CSimPlaybackService::Open(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    int32_t mode = -1;
    std::vector<uint8_t> record;
    in.GetI32(mode);
    in.GetBytes(record);
    QJsonObject fields { { "mode", mode } };
    Pending pending;
    int result = 1;
    // The mode decides which struct the record is, a file entry or a condition, and so which size
    // the check below demands.
    const bool byFile = mode == wire::PlayByFile || mode == wire::DownloadByFile;
    const bool byTime = mode == wire::PlayByTime || mode == wire::DownloadByTime;
    if (!in.Ok() || (!byFile && !byTime)
        || record.size() != (byFile ? sizeof(Ravok_FileEntry) : sizeof(Ravok_FindCondition))) {
        result = wire::ErrParam;
    } else if (byFile) {
        Ravok_FileEntry entry;
        memcpy(&entry, record.data(), sizeof(entry));
        const QString name = GetText(entry.FileName);
        fields.insert("name", name);
        const std::optional<SimRecordingFile> file = m_catalogue->FileByName(name);
        // The name alone finds the file, but the entry's channel must agree with it, or the file
        // counts as not found.
        if (!file || file->channel != entry.Channel) {
            result = wire::ErrNotFound;
        } else if (file->picture && mode == wire::PlayByFile) {
            result = wire::ErrNotSupported; // a picture downloads; it does not play
        } else {
            pending.mode = mode == wire::PlayByFile ? CSimMediaSender::Play : CSimMediaSender::DownloadFile;
            // The whole file, lying at the start of what is played: 4 seconds give a part from 0
            // to 4000 ms at offset 0.
            pending.segments.push_back({ *file, 0, file->seconds * 1000, 0 });
            pending.totalMs = qint64(file->seconds) * 1000;
            pending.name = file->name;
        }
    } else {
        Ravok_FindCondition condition;
        memcpy(&condition, record.data(), sizeof(condition));
        qint64 begin = 0;
        qint64 end = 0;
        const bool spanValid = SpanOf(condition, begin, end);
        fields.insert("channel", condition.Channel);
        fields.insert("stream", condition.Stream);
        if (!spanValid || end <= begin || condition.Channel < 0 || condition.Channel >= m_channelCount
            || condition.Stream < 0 || condition.Stream > 1) {
            result = wire::ErrParam;
        } else {
            fields.insert("begin", TimeText(begin));
            fields.insert("end", TimeText(end));
            // One more than allowed is asked for, so a span with too many files can be told from
            // one that just fits.
            const std::vector<SimRecordingFile> files
                = m_catalogue->Span(condition.Channel, condition.Stream, begin, end, kMaxSpanFiles + 1);
            if (files.empty()) {
                result = wire::ErrNotFound;
            } else if (files.size() > kMaxSpanFiles) {
                result = wire::ErrParam;
            } else {
                pending.mode = mode == wire::PlayByTime ? CSimMediaSender::Play : CSimMediaSender::DownloadTime;
                for (const SimRecordingFile &file : files) {
                    CSimMediaSender::Segment segment;
                    segment.file = file;
                    // Example: asked 10:00:02 to 10:00:06, with one file from 10:00:00 to 10:00:04
                    // and one from there to 10:00:08. The first gets 2000 to 4000 ms at offset
                    // -2000, the second 0 to 2000 ms at offset 2000. Offset plus file time is the
                    // time since the asked begin, so a file that starts earlier has a negative
                    // offset.
                    segment.fromMs = int32_t(std::max<qint64>(0, begin - file.begin) * 1000);
                    segment.toMs = int32_t((std::min(end, file.End()) - file.begin) * 1000);
                    segment.offsetMs = (file.begin - begin) * 1000;
                    pending.segments.push_back(segment);
                }
                // The length asked for, not the sum of the segments, so gaps between recordings
                // count as well.
                pending.totalMs = (end - begin) * 1000;
                // "CH02M_20240305100002-100006.h264": the end's date only when it differs.
                const QDateTime from = CSimRecordings::LocalTime(begin);
                const QDateTime to = CSimRecordings::LocalTime(end);
                // Channels count from 1 in the name, so channel 1 of stream 0 starts with CH02M.
                // The extension is whatever follows the last dot in the first file's name.
                pending.name = QStringLiteral("CH%1%2_%3-%4.%5")
                                   .arg(condition.Channel + 1, 2, 10, QLatin1Char('0'))
                                   .arg(condition.Stream == 0 ? QLatin1Char('M') : QLatin1Char('S'))
                                   .arg(from.toString(QStringLiteral("yyyyMMddhhmmss")),
                                       to.toString(from.date() == to.date() ? QStringLiteral("hhmmss")
                                                                            : QStringLiteral("yyyyMMddhhmmss")),
                                       files.front().name.section(QLatin1Char('.'), -1));
            }
        }
    }
    uint32_t id = 0;
    std::vector<uint8_t> ticket;
    // Copied now, since the move into Issue() empties `pending` and the answer below still needs
    // the name.
    const QString name = pending.name;
    if (result > 0) {
        result = Issue(link, std::move(pending), id, ticket);
    }
    fields.insert("result", result);
    m_journal(QStringLiteral("playOpen"), header, fields);
    // A refusal is the code alone; id, ticket and name follow only a positive result.
    out.PutI32(result);
    if (result > 0) {
        out.PutU32(id).PutBytes(ticket.data(), ticket.size()).PutText(name.toStdString());
    }
}

void CSimPlaybackService::OpenPictures(
    CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    std::vector<uint8_t> record;
    in.GetBytes(record);
    QJsonObject fields;
    int result = 1;
    Pending pending;
    if (!in.Ok() || record.size() != sizeof(Ravok_PictureCondition)) {
        result = wire::ErrParam;
    } else {
        Ravok_PictureCondition condition;
        memcpy(&condition, record.data(), sizeof(condition));
        qint64 begin = 0;
        qint64 end = 0;
        const bool spanValid = SpanOf(condition, begin, end);
        fields.insert("channel", condition.Channel);
        fields.insert("kind", condition.Kind);
        // Only the kind for all pictures is served; this is tested before the span and the
        // channel, so another kind gets ErrNotSupported even if those are wrong too.
        if (condition.Kind != RAVOK_PICTURE_ALL) {
            result = wire::ErrNotSupported;
        } else if (!spanValid || condition.Channel < 0 || condition.Channel >= m_channelCount) {
            result = wire::ErrParam;
        } else {
            fields.insert("begin", TimeText(begin));
            fields.insert("end", TimeText(end));
            SimFileFilter filter = *CSimRecordings::FilterOf(RAVOK_FILE_PICTURES, QString(), QString());
            // Pictures are looked up under stream 0; the condition's stream plays no part.
            const std::vector<SimRecordingFile> pictures
                = m_catalogue->Find(condition.Channel, 0, begin, end, filter, kMaxPictures);
            if (pictures.empty()) {
                result = wire::ErrNotFound;
            }
            pending.mode = CSimMediaSender::Pictures;
            for (const SimRecordingFile &picture : pictures) {
                // Each picture is a segment of its own with the same part, 0 to 1000 ms, and no
                // offset, so the list carries their order but no place in time.
                pending.segments.push_back({ picture, 0, 1000, 0 });
            }
        }
    }
    // Counted before the move below; a refused request journals 0.
    const int count = int(pending.segments.size());
    uint32_t id = 0;
    std::vector<uint8_t> ticket;
    if (result > 0) {
        result = Issue(link, std::move(pending), id, ticket);
    }
    fields.insert("count", count);
    fields.insert("result", result);
    m_journal(QStringLiteral("pictureOpen"), header, fields);
    out.PutI32(result);
    if (result > 0) {
        out.PutU32(id).PutBytes(ticket.data(), ticket.size()).PutI32(count);
    }
}

void CSimPlaybackService::Control(
    CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    uint32_t id = 0;
    int32_t action = -1;
    int32_t value = 0;
    in.GetU32(id);
    in.GetI32(action);
    in.GetI32(value);
    auto it = m_active.find(id);
    int result = 1;
    if (!in.Ok()) {
        result = wire::ErrParam;
    } else if (it == m_active.end() || it->second.owner != link->SessionId()) {
        result = wire::ErrNotFound;
    } else {
        // The sender's own result goes to the client unchanged. A stream that has ended still has
        // its entry, so control requests reach its sender until it is dropped.
        result = it->second.sender->Control(action, value);
    }
    m_journal(QStringLiteral("playControl"), header,
        QJsonObject { { "action", action }, { "value", value }, { "result", result } });
    out.PutI32(result);
}

bool CSimPlaybackService::Attach(
    CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    CSimTicketBook<Pending>::Taken taken = m_tickets.TakeAttach(link, in);
    const int result = taken.ok ? 1 : wire::ErrNoRight;
    m_journal(
        QStringLiteral("playAttach"), header, QJsonObject { { "name", taken.payload.name }, { "result", result } });
    // On false the caller must send no answer, and no stream is set up.
    if (!CSimTicketBook<Pending>::AnswerAttach(link, header, result, out)) {
        return false;
    }
    Pending &prepared = taken.payload;
    const bool download
        = prepared.mode == CSimMediaSender::DownloadFile || prepared.mode == CSimMediaSender::DownloadTime;
    // Taking the stall disarms it, so it is taken for downloads only; a playback that attached
    // first would otherwise use it up.
    const qint64 stall = download && m_takeStall ? m_takeStall() : -1;
    const uint32_t id = taken.id;
    // The entry stands before the sender starts, so the end callback finds it.
    Active &active = m_active[id];
    active.link = link;
    active.owner = taken.owner;
    active.mode = prepared.mode;
    active.name = prepared.name;
    // The callback carries the id rather than a pointer to the entry: a call that comes after
    // Drop() finds nothing and is ignored.
    active.sender = new CSimMediaSender(
        prepared.mode, link, id, std::move(prepared.segments), prepared.totalMs, m_cache, stall,
        [this, id](const CSimMediaSender::Summary &summary) { Ended(id, summary); }, this);
    active.sender->Start();
    return true;
}

// Only writes the journal. The entry stays in m_active, and counts towards kMaxStreams, until the
// link closes, the log-in ends or the service is reset.
void CSimPlaybackService::Ended(uint32_t id, const CSimMediaSender::Summary &summary)
{
    auto it = m_active.find(id);
    if (it == m_active.end() || it->second.journalled) {
        return;
    }
    // Drop() calls this again for a stream that already ended; the flag keeps that from giving a
    // second entry.
    it->second.journalled = true;
    // No request belongs to the end of a stream, so the journal gets a blank header.
    const wire::WireHeader none;
    QJsonObject fields { { "name", it->second.name }, { "bytes", qint64(summary.bytes) },
        { "complete", summary.complete }, { "stalled", summary.stalled } };
    if (it->second.mode == CSimMediaSender::DownloadFile || it->second.mode == CSimMediaSender::DownloadTime) {
        fields.insert("sha256", summary.sha256);
    }
    m_journal(KindOfMode(it->second.mode), none, fields);
}

void CSimPlaybackService::Drop(uint32_t id, bool closeLink)
{
    auto it = m_active.find(id);
    if (it == m_active.end()) {
        return;
    }
    // Must come before the erase, as Ended() looks the stream up by id. A stream cut short is
    // journalled here with what it had sent so far.
    Ended(id, it->second.sender->Result());
    // Out of the table first: closing the link may come back here.
    const Active active = it->second;
    m_active.erase(it);
    active.sender->Stop();
    // Deleted later rather than at once, so a drop reached from inside one of the sender's own
    // calls does not destroy it under that call.
    active.sender->deleteLater();
    // The link may already be gone, so it is tested before the abort.
    if (closeLink && active.link) {
        active.link->Abort(true);
    }
}

void CSimPlaybackService::EndLogin(uint32_t sessionId)
{
    // Tickets go first, so nothing of this log-in can still be attached. The streams run on links
    // of their own, which are therefore closed as well.
    m_tickets.EndLogin(sessionId);
    for (const uint32_t id : KeysWhere(m_active, [&](const Active &active) { return active.owner == sessionId; })) {
        Drop(id, true);
    }
}

void CSimPlaybackService::LinkClosed(CSimConnection *link)
{
    // Drop() erases from m_active, so the loop runs over ids and not over the map itself. Entries
    // whose link has vanished are swept up here too. Tickets stay, as they belong to the log-in
    // and not to this link.
    for (const uint32_t id :
        KeysWhere(m_active, [&](const Active &active) { return active.link == link || !active.link; })) {
        Drop(id, false);
    }
}

void CSimPlaybackService::Reset()
{
    // Takes every ticket and every stream, whoever owns them, but leaves closing the links to the
    // caller.
    m_tickets.Clear();
    for (const uint32_t id : KeysWhere(m_active, [](const Active &) { return true; })) {
        Drop(id, false);
    }
}
