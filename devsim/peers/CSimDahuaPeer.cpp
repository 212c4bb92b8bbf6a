/*
 * Answers a simulated recorder's vendor protocol in the SDK's own records and error numbers. A
 * request enters through Attach or Request, which pick a handler by message type; the handler
 * reads its values, asks the shared parts (clock, configuration store, PTZ state, recordings,
 * playback), journals the outcome and writes a result word followed, on success, by the data.
 * Results stay in the simulator's common numbers until Answer turns them into the vendor's as they
 * are written. Records from RecordQuery come back in DownloadOpen to name a file, and the listen
 * flag set in Request decides which links PushAlarm reaches.
 */
#include "CSimDahuaPeer.h"

#include "CDevsimConfig.h"
#include "CSimClock.h"
#include "CSimConfigStore.h"
#include "CSimConnection.h"
#include "CSimMediaServices.h"
#include "CSimPlaybackService.h"
#include "CSimPtz.h"
#include "CSimRecordings.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "DhNetSdk.h"
#include "PeerProtocol.h"
#include "Ravok.h"
#include "SimRecords.h"

#include <QJsonArray>

#include <algorithm>
#include <cstring>
#include <optional>

// These records cross the wire as raw memory, so a changed field or packing would shift what the
// other end reads. The sizes are pinned here to stop the build instead.
static_assert(sizeof(DHNET_TIME) == 24, "DHNET_TIME is 24 bytes");
static_assert(sizeof(DHNET_DEVICE_INFO) == 53, "DHNET_DEVICE_INFO is 53 bytes");
static_assert(sizeof(DHNET_RECORD_FILE) == 196, "DHNET_RECORD_FILE is 196 bytes");
static_assert(sizeof(DHNET_LAN_DEVICE) == 156, "DHNET_LAN_DEVICE is 156 bytes");
static_assert(sizeof(DHNET_ALARM) == 100, "DHNET_ALARM is 100 bytes");
// RecordQuery hands the client's record type to the catalogue's filter without translating it,
// which works only while both sets of numbers agree.
static_assert(DHNET_RECORD_ALL == RAVOK_FILE_ALL && DHNET_RECORD_ALARM == RAVOK_FILE_ALARM
        && DHNET_RECORD_MOTION == RAVOK_FILE_MOTION && DHNET_RECORD_REGULAR == RAVOK_FILE_REGULAR
        && DHNET_RECORD_MANUAL == RAVOK_FILE_MANUAL,
    "the record types are the catalogue's file types");

using namespace simrecords;

namespace {

// Clamps a count to the one byte the record has for it: 300 becomes 255, where a bare cast would
// wrap to 44, and a negative count becomes 0.
uint8_t Count(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// Copies the object's memory as it stands, padding included, so Record must be a plain structure
// without pointers. Callers start it with {} so that unset fields go out as zeros.
template <typename Record> std::vector<uint8_t> BytesOf(const Record &record)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(&record);
    return std::vector<uint8_t>(bytes, bytes + sizeof(record));
}

// Takes one byte block and accepts it only at the exact size of the record; a shorter or longer
// one is refused and leaves `record` as it was.
template <typename Record> bool ReadRecord(CWireReader &in, Record &record)
{
    std::vector<uint8_t> bytes;
    if (!in.GetBytes(bytes) || bytes.size() != sizeof(record)) {
        return false;
    }
    memcpy(&record, bytes.data(), sizeof(record));
    return true;
}

// The device's local date and time of a record, as local fields; invalid when it is no date.
QDateTime LocalOf(const DHNET_TIME &time)
{
    // The upper bounds come before the casts to int, so a huge value cannot turn into a plausible
    // one. A month or day of 0 or a 30 February passes here and is refused by QDate, which makes
    // the result invalid.
    if (time.Year > 9999 || time.Month > 12 || time.Day > 31 || time.Hour > 23 || time.Minute > 59
        || time.Second > 59) {
        return QDateTime();
    }
    // UTC only carries the fields: under a zone with daylight saving, a time inside the skipped
    // hour would be moved.
    return QDateTime(QDate(int(time.Year), int(time.Month), int(time.Day)),
        QTime(int(time.Hour), int(time.Minute), int(time.Second)), Qt::UTC);
}

// Local seconds of a record's time; false when it is no date.
bool SecondsOf(const DHNET_TIME &time, qint64 &seconds)
{
    const QDateTime local = LocalOf(time);
    // A time that is no date gives 0 seconds, so the output is set either way.
    seconds = local.isValid() ? CSimRecordings::LocalSeconds(local) : 0;
    return local.isValid();
}

// A span of two records read from a request; false when either is missing or no date.
bool ReadSpan(CWireReader &in, qint64 &begin, qint64 &end)
{
    DHNET_TIME beginTime {};
    DHNET_TIME endTime {};
    const bool read = ReadRecord(in, beginTime) && ReadRecord(in, endTime);
    // Both times are converted even when the first is no date, so once both records are read
    // neither output is left unset. When a record is missing, begin and end keep the caller's
    // values.
    const bool beginValid = read && SecondsOf(beginTime, begin);
    const bool endValid = read && SecondsOf(endTime, end);
    return beginValid && endValid;
}

// The inverse of LocalOf: copies the date and time fields without any zone conversion, so the
// caller must pass device local time.
DHNET_TIME TimeOf(const QDateTime &local)
{
    DHNET_TIME time {};
    time.Year = uint32_t(local.date().year());
    time.Month = uint32_t(local.date().month());
    time.Day = uint32_t(local.date().day());
    time.Hour = uint32_t(local.time().hour());
    time.Minute = uint32_t(local.time().minute());
    time.Second = uint32_t(local.time().second());
    return time;
}

// The form in which spans appear in the journal.
QString TimeText(qint64 seconds)
{
    return CSimRecordings::LocalTime(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Describes a catalogue file to the client. Begin, stream and tag must survive the round trip
// unchanged, because DownloadOpen finds the file again by FileId, Stream and Tag.
DHNET_RECORD_FILE RecordOf(const SimRecordingFile &file)
{
    DHNET_RECORD_FILE record {};
    record.Channel = file.channel;
    // A negative size would otherwise become a huge unsigned one.
    record.Size = uint32_t(std::max(0, file.size));
    record.Begin = TimeOf(CSimRecordings::LocalTime(file.begin));
    record.End = TimeOf(CSimRecordings::LocalTime(file.End()));
    // Local seconds reach past 2100 in 32 bits.
    record.FileId = uint32_t(file.begin);
    record.Part = uint32_t(file.seconds);
    record.Stream = uint8_t(file.stream);
    record.Tag = uint8_t(file.tag);
    PutText(record.Name, file.name);
    return record;
}

// The SDK's extended PTZ codes as the channel's PTZ state takes them (the
// maker's preset and tour commands), with the values in their order.
bool PtzCommandOf(int code, int p1, int p2, int p3, int &command, int &v1, int &v2, int &v3)
{
    // Values a command does not use reach the PTZ state as 0. On a false return `command` is not
    // set, so the caller must not use it.
    v1 = v2 = v3 = 0;
    switch (code) {
    case DHNET_PTZ_GOTO_PRESET:
    case DHNET_PTZ_SET_PRESET:
    case DHNET_PTZ_CLEAR_PRESET:
        command = code == DHNET_PTZ_GOTO_PRESET ? RAVOK_PTZ_GOTO_PRESET
            : code == DHNET_PTZ_SET_PRESET      ? RAVOK_PTZ_SET_PRESET
                                                : RAVOK_PTZ_CLEAR_PRESET;
        // The preset number is the second value; p1 and p3 are ignored.
        v1 = p2;
        return true;
    case DHNET_PTZ_TOUR:
        // One code both starts and stops a tour: the third value chooses, the first names the
        // tour, and another third value is refused.
        if (p3 != DHNET_PTZ_TOUR_START && p3 != DHNET_PTZ_TOUR_STOP) {
            return false;
        }
        command = p3 == DHNET_PTZ_TOUR_START ? RAVOK_PTZ_START_TOUR : RAVOK_PTZ_STOP_TOUR;
        v1 = p1;
        return true;
    case DHNET_PTZ_ADD_TOUR_POINT:
        command = RAVOK_PTZ_ADD_TOUR_POINT;
        v1 = p1;
        v2 = p2;
        v3 = p3;
        return true;
    case DHNET_PTZ_DEL_TOUR_POINT:
        command = RAVOK_PTZ_DEL_TOUR_POINT;
        v1 = p1;
        v2 = p2;
        return true;
    case DHNET_PTZ_CLEAR_TOUR:
        command = RAVOK_PTZ_CLEAR_TOUR;
        v1 = p1;
        return true;
    default:
        return false;
    }
}

// Tests two separate runs of codes, up to the iris and then the diagonals, so it relies on the
// constants within each run being consecutive.
bool IsMove(int code)
{
    return (code >= DHNET_PTZ_UP && code <= DHNET_PTZ_IRIS_CLOSE)
        || (code >= DHNET_PTZ_LEFT_UP && code <= DHNET_PTZ_RIGHT_DOWN);
}

} // namespace

// Gives the base class this protocol's numbers for hello, login, streaming, keep-alive and reboot
// messages. The types handled in Attach and Request are not in this list.
CSimDahuaPeer::CSimDahuaPeer(const Parts &parts)
    : CSimPeer({ 0x1100, 0x11FF, wire::dahua::MsgHello, wire::dahua::MsgLogin, wire::dahua::MsgLogout,
                   wire::dahua::MsgKeepAlive, wire::dahua::MsgRealPlay, wire::dahua::MsgStreamAttach,
                   wire::dahua::MsgKeyFrame, wire::dahua::MsgReboot, 0 },
        parts)
{ }

// Analog and digital channels are reported in separate fields, ChannelCount holding the analog
// ones alone.
std::vector<uint8_t> CSimDahuaPeer::InfoRecord() const
{
    const SimDeviceConfig &config = *m_parts.config;
    DHNET_DEVICE_INFO info {};
    PutText(info.SerialNumber, config.serial);
    info.AlarmOutputs = Count(config.alarmOutputs);
    info.AlarmInputs = Count(config.alarmInputs);
    info.TalkChannels = Count(config.talkOutputs);
    info.DigitalChannels = Count(config.digitalChannels);
    info.ChannelCount = Count(config.analogChannels);
    return BytesOf(info);
}

// Turns a common result into the vendor's answer: success of any positive value becomes 1, a known
// error becomes a negative number, and the rest, 0 included, become the parameter error.
int32_t CSimDahuaPeer::Answer(int result) const
{
    // Removes the SDK's error base and negates what is left, so an error defined as DHNET_ERROR(n)
    // travels as -n.
    const auto negated = [](uint32_t word) { return -int32_t(word - DHNET_ERROR(0)); };
    switch (result) {
    case wire::ErrPassword:
        return negated(DHNET_ERR_PASSWORD);
    case wire::ErrNoUser:
        return negated(DHNET_ERR_NO_USER);
    case wire::ErrUserLocked:
        return negated(DHNET_ERR_USER_LOCKED);
    case wire::ErrBlackList:
        return negated(DHNET_ERR_BLACKLISTED);
    case wire::ErrNoRight:
        return negated(DHNET_ERR_NO_RIGHT);
    case wire::ErrNotSupported:
        return negated(DHNET_ERR_NOT_SUPPORTED);
    case wire::ErrNotFound:
        return negated(DHNET_ERR_NOT_FOUND);
    case wire::ErrTimeout:
        return negated(DHNET_ERR_TIMEOUT);
    case wire::ErrOffline:
        return negated(DHNET_ERR_OFFLINE);
    default:
        return result > 0 ? 1 : negated(DHNET_ERR_PARAM);
    }
}

// Same form as Answer gives, built directly because Answer has no case for this error.
int32_t CSimDahuaPeer::NotLoggedIn() const
{
    return -int32_t(DHNET_ERR_NOT_LOGGED_IN - DHNET_ERROR(0));
}

// The return value says whether the message type belongs here, not whether the attach succeeded;
// `answer` is set only for a type that does.
bool CSimDahuaPeer::Attach(
    CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out, bool &answer)
{
    if (header.type != wire::dahua::MsgPlayAttach) {
        return false;
    }
    // Journalled by the playback service; a refused link is answered and closed there.
    answer = m_parts.media->Playback()->Attach(link, header, in, out);
    return true;
}

// Returns false with nothing written for a type it does not know. A refused request still returns
// true, since its error is already in `out`.
bool CSimDahuaPeer::Request(
    CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out, bool &)
{
    switch (header.type) {
    case wire::dahua::MsgSetTime:
        SetTime(link, header, in, out);
        return true;
    case wire::dahua::MsgGetConfig:
        GetConfig(header, in, out);
        return true;
    case wire::dahua::MsgPtz:
        Ptz(header, in, out);
        return true;
    case wire::dahua::MsgRecordQuery:
        RecordQuery(header, in, out);
        return true;
    case wire::dahua::MsgPlayOpen:
        PlayOpen(link, header, in, out);
        return true;
    case wire::dahua::MsgDownloadOpen:
        DownloadOpen(link, header, in, out);
        return true;
    case wire::dahua::MsgPlayControl:
        // The maker's request in this vendor's numbers.
        out.PutI32(Answer(m_parts.media->Playback()->TakeControl(link, header, in)));
        return true;
    case wire::dahua::MsgAlarmListen: {
        const int32_t on = in.I32Or(0);
        // PushAlarm passes over links without this flag. Any value but 0 turns it on.
        link->alarmListen = on != 0;
        Journal(QStringLiteral("alarmListen"), header, QJsonObject { { "on", on != 0 } });
        out.PutI32(1);
        return true;
    }
    default:
        return false;
    }
}

void CSimDahuaPeer::SetTime(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    DHNET_TIME time {};
    // A missing record and an impossible date both end as an invalid time, so one test below
    // refuses both.
    const QDateTime local = ReadRecord(in, time) ? LocalOf(time) : QDateTime();
    const QString text = local.isValid() ? local.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
    // Journalled before the check, so a refused request also leaves an entry, with an empty time.
    Journal(QStringLiteral("setTime"), header, QJsonObject { { "time", text }, { "user", link->user } });
    if (!local.isValid()) {
        out.PutI32(Answer(wire::ErrParam));
        return;
    }
    m_parts.clock->SetFromLocal(local);
    m_parts.log(QStringLiteral("SetTime"), text);
    out.PutI32(1);
}

void CSimDahuaPeer::GetConfig(const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    int32_t command = 0;
    int32_t channel = 0;
    in.GetI32(command);
    in.GetI32(channel);
    Journal(QStringLiteral("getConfig"), header, QJsonObject { { "command", command }, { "channel", channel } });
    // The store is asked only when both numbers were read; otherwise zeros left from the initial
    // values could fetch a record nobody asked for. The two failures get different errors below.
    const std::optional<QByteArray> record
        = in.Ok() ? m_parts.store->Record(command, channel) : std::optional<QByteArray>();
    if (!in.Ok()) {
        out.PutI32(Answer(wire::ErrParam));
    } else if (!record) {
        out.PutI32(Answer(wire::ErrNotSupported));
    } else {
        out.PutI32(1).PutBytes(record->constData(), size_t(record->size()));
    }
}

void CSimDahuaPeer::Ptz(const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    int32_t form = 0, channel = 0, code = 0, p1 = 0, p2 = 0, p3 = 0, stop = 0;
    in.GetI32(form);
    in.GetI32(channel);
    in.GetI32(code);
    in.GetI32(p1);
    in.GetI32(p2);
    in.GetI32(p3);
    in.GetI32(stop);
    int result = 1;
    int command = 0, v1 = 0, v2 = 0, v3 = 0;
    // One check after all seven reads is enough to catch a short request; it comes first so that
    // no half-read command reaches the PTZ state.
    if (!in.Ok() || ChannelOf(channel) < 0 || (form != 0 && form != 1)) {
        result = wire::ErrParam;
    } else if (form == 0) {
        result = IsMove(code) ? 1 : wire::ErrNotSupported; // moves and lens leave no state
    } else if (!PtzCommandOf(code, p1, p2, p3, command, v1, v2, v3)) {
        result = wire::ErrNotSupported;
    } else {
        std::vector<uint8_t> unused;
        // Apply needs somewhere to put output data, but this protocol's answer has only the result
        // word.
        result = m_parts.ptz->Apply(channel, command, v1, v2, v3, unused);
    }
    // The entry keeps the code and values as the client sent them, not the mapped command, and the
    // result before Answer changes it.
    Journal(QStringLiteral("ptz"), header,
        QJsonObject { { "form", form == 1 ? "extended" : "basic" }, { "channel", channel }, { "command", code },
            { "values", QJsonArray { p1, p2, p3 } }, { "stop", stop }, { "result", result } });
    out.PutI32(Answer(result));
}

void CSimDahuaPeer::RecordQuery(const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    int32_t channel = 0;
    int32_t type = 0;
    qint64 begin = 0;
    qint64 end = 0;
    uint32_t most = 0;
    in.GetI32(channel);
    in.GetI32(type);
    const bool span = ReadSpan(in, begin, end);
    in.GetU32(most);
    QJsonObject fields { { "channel", channel }, { "recordType", type } };
    if (span) {
        fields.insert("begin", TimeText(begin));
        fields.insert("end", TimeText(end));
    }
    int result = 1;
    std::vector<DHNET_RECORD_FILE> records;
    // Nothing is searched until the whole request is valid. The type's range matters for the next
    // step, which dereferences the filter without testing it.
    if (!in.Ok() || !span || ChannelOf(channel) < 0 || type < DHNET_RECORD_ALL || type > DHNET_RECORD_MANUAL) {
        result = wire::ErrParam;
    } else {
        const SimFileFilter filter = *CSimRecordings::FilterOf(type, QString(), QString());
        // The client's own limit applies up to kMaxRecords, which bounds the size of the answer.
        for (const SimRecordingFile &file :
            m_parts.media->Catalogue()->Find(channel, 0, begin, end, filter, std::min<uint32_t>(most, kMaxRecords))) {
            records.push_back(RecordOf(file));
        }
        fields.insert("count", int(records.size()));
    }
    fields.insert("result", result);
    Journal(QStringLiteral("recordQuery"), header, fields);
    out.PutI32(Answer(result));
    if (result > 0) {
        // The records go out as one block, 3 files making 3 * 196 = 588 bytes. Finding none is
        // still a success, with an empty block.
        out.PutBytes(records.data(), records.size() * sizeof(DHNET_RECORD_FILE));
    }
}

void CSimDahuaPeer::PlayOpen(CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    int32_t channel = 0;
    qint64 begin = 0;
    qint64 end = 0;
    in.GetI32(channel);
    const bool span = ReadSpan(in, begin, end);
    QJsonObject fields { { "mode", wire::PlayByTime }, { "channel", channel } };
    // Stands unless the request was read whole; after that OpenSpan's result decides.
    int result = wire::ErrParam;
    uint32_t id = 0;
    std::vector<uint8_t> ticket;
    QString name;
    qint64 bytes = 0;
    if (in.Ok() && span) {
        fields.insert("begin", TimeText(begin));
        fields.insert("end", TimeText(end));
        result = m_parts.media->Playback()->OpenSpan(
            link, channel, 0, begin, end, CSimMediaSender::Play, id, ticket, name);
    }
    if (result > 0) {
        // What the span's files hold, for a seek by bytes.
        for (const SimRecordingFile &file :
            m_parts.media->Catalogue()->Span(channel, 0, begin, end, CSimPlaybackService::kMaxSpanFiles)) {
            // Cuts the file to the part inside the span and counts its size in proportion. A file
            // of 1000 bytes over seconds 0 to 100 in a span of 50 to 200 adds 1000 * 50 / 100 =
            // 500. Multiplying first, in 64 bits, keeps the precision, and a file of no length
            // adds 0 instead of dividing by zero.
            const qint64 from = std::max(begin, file.begin);
            const qint64 to = std::min(end, file.End());
            bytes += file.seconds > 0 ? qint64(file.size) * (to - from) / file.seconds : 0;
        }
    }
    fields.insert("name", name);
    fields.insert("result", result);
    Journal(QStringLiteral("playOpen"), header, fields);
    out.PutI32(Answer(result));
    if (result > 0) {
        // The client reads these in this order: playback id, ticket, the span's length in
        // milliseconds (90 seconds give 90000) and the estimated bytes.
        out.PutU32(id).PutBytes(ticket.data(), ticket.size()).PutI64((end - begin) * 1000).PutI64(bytes);
    }
}

void CSimDahuaPeer::DownloadOpen(
    CSimConnection *link, const wire::WireHeader &header, CWireReader &in, CWireWriter &out)
{
    DHNET_RECORD_FILE record {};
    const bool read = ReadRecord(in, record);
    QJsonObject fields { { "mode", wire::DownloadByFile }, { "channel", record.Channel } };
    int result = wire::ErrParam;
    uint32_t id = 0;
    std::vector<uint8_t> ticket;
    qint64 size = 0;
    // Checked before the lookup, as the record comes back from the client and may hold anything.
    if (read && ChannelOf(record.Channel) >= 0 && record.Stream <= 1) {
        // The identifying values name the file: its begin, its stream and its kind.
        const qint64 begin = qint64(record.FileId);
        const SimFileFilter all = *CSimRecordings::FilterOf(DHNET_RECORD_ALL, QString(), QString());
        // Searches the single second at which the file should begin, asking for one file.
        const std::vector<SimRecordingFile> found
            = m_parts.media->Catalogue()->Find(record.Channel, record.Stream, begin, begin + 1, all, 1);
        // A file found in that second need not be the one named: for FileId 1000, one that began
        // at 900 is refused as not found, and so is one with another tag. The record's name, size
        // and part are not compared.
        if (found.empty() || found.front().begin != begin || found.front().tag != char(record.Tag)) {
            result = wire::ErrNotFound;
        } else {
            fields.insert("name", found.front().name);
            size = found.front().size;
            result
                = m_parts.media->Playback()->OpenFile(link, found.front(), CSimMediaSender::DownloadFile, id, ticket);
        }
    }
    fields.insert("result", result);
    Journal(QStringLiteral("playOpen"), header, fields);
    out.PutI32(Answer(result));
    if (result > 0) {
        out.PutU32(id).PutBytes(ticket.data(), ticket.size()).PutI64(size);
    }
}

// Gives one datagram holding a single device record, or an empty list for another message type.
std::vector<std::vector<uint8_t>> CSimDahuaPeer::ProbeAnswers(uint16_t type) const
{
    if (type != wire::dahua::MsgProbe) {
        return {};
    }
    const SimDeviceConfig &config = *m_parts.config;
    DHNET_LAN_DEVICE entry {};
    // The LAN address and model, when configured, replace the device's ordinary ones in this
    // answer only.
    PutText(entry.IP, config.lanAddress.isEmpty() ? config.address : config.lanAddress);
    entry.Port = m_parts.port();
    PutText(entry.Mask, config.mask);
    PutText(entry.Gateway, config.gateway);
    PutText(entry.MAC, config.mac);
    PutText(entry.SerialNumber, config.serial);
    PutText(entry.Model, config.lanModel.isEmpty() ? config.model : config.lanModel);
    entry.Channels = ChannelCount();
    entry.HttpPort = config.httpPort;
    CWireWriter answer;
    answer.PutBytes(&entry, sizeof(entry));
    return { answer.Take() };
}

// Builds the alarm once and sends the same bytes to each listening link. The result counts the
// links it was sent on, not receipts by clients.
int CSimDahuaPeer::PushAlarm(
    const QList<QPointer<CSimConnection>> &links, int channel, int event, int status, const QString &text)
{
    DHNET_ALARM alarm {};
    alarm.Channel = channel;
    alarm.Event = event;
    alarm.Status = status;
    // Taken from the simulated clock, so alarms follow a time the client has set through SetTime.
    alarm.Time = TimeOf(m_parts.clock->LocalNow());
    PutText(alarm.Text, text);
    CWireWriter push;
    push.PutBytes(&alarm, sizeof(alarm));
    int delivered = 0;
    for (const QPointer<CSimConnection> &link : links) {
        // The pointer test comes first because a QPointer turns null once its connection is
        // deleted.
        if (link && link->loggedIn && link->alarmListen && link->IsOpen()) {
            link->Send(wire::dahua::MsgAlarm, wire::FlagPush, 0, push.Data());
            ++delivered;
        }
    }
    return delivered;
}
