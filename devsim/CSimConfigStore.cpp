/*
 * Holds a device's configuration in two stores: binary records under command and channel, and JSON
 * entries under a name. Reading a record tries the stored ones first and then builds a factory
 * default, which is not kept. Writing works out the new byte total first and changes nothing when
 * a limit would be passed. The running totals must match the stored sizes after every change,
 * since the limits are judged by them alone.
 */
#include "CSimConfigStore.h"

#include "SetvaneDiskRecord.h"
#include "SimAnalyseRecords.h"
#include "SimCameraRecords.h"
#include "SimChannelModes.h"
#include "SimDisplayRecord.h"
#include "SimEncodeRecord.h"
#include "SimNetPlatformRecords.h"
#include "SimNetRecords.h"
#include "SimPortRecords.h"
#include "devicefacts/RecordLengths.h"
#include "setvane_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>
#include <iterator>

CSimConfigStore::CSimConfigStore(const SimDeviceConfig &device)
    : m_encodeStreams(simencode::StreamsOf(device))
    , m_alarmProfile { device.analogChannels, device.digitalChannels, device.alarmOutputs, device.alarmInputs }
    , m_platformFacts { device.analogChannels + device.digitalChannels, device.alarmInputs,
        device.abilities.value("NetServerFunction").toObject().value("Net4G").toBool() }
{
    // The description's own entries are taken whatever their size.
    QMap<QString, QJsonValue> seeds;
    for (auto it = device.json.begin(); it != device.json.end(); ++it) {
        seeds[it.key()] = it.value();
    }
    // Put in last, so the abilities win over an entry of that name in the description. Merging in
    // a map first also makes the byte total count the name once.
    seeds[QStringLiteral("SystemFunction")] = device.abilities;
    for (auto it = seeds.begin(); it != seeds.end(); ++it) {
        m_json[it.key()] = it.value();
        m_jsonSizes[it.key()] = SizeOf(it.key(), it.value());
        m_jsonBytes += m_jsonSizes[it.key()];
    }
    for (const SimBinaryConfig &config : device.configs) {
        // The entry is empty when new. Taking off its old size keeps the total right when the
        // description repeats a key: 100 bytes replaced by 60 leave 60.
        QByteArray &record = m_records[qMakePair(config.command, config.channel)];
        m_recordBytes += config.data.size() - record.size();
        record = config.data;
    }
}

// A JSON document has an array or object at its top, so the value is wrapped in an array and the
// two brackets are taken off again. Name "A" with value 5 gives 1 + 3 - 2 = 2 bytes.
qsizetype CSimConfigStore::SizeOf(const QString &name, const QJsonValue &value)
{
    const QJsonDocument document(QJsonArray { value });
    return name.toUtf8().size() + document.toJson(QJsonDocument::Compact).size() - 2;
}

std::optional<QByteArray> CSimConfigStore::Record(int command, int channel) const
{
    const simalarm::ChannelRule rule = simalarm::RuleOf(command);
    if (rule == simalarm::ChannelRule::Device) {
        channel = -1;
    } else if (rule == simalarm::ChannelRule::PerChannel && channel < 0) {
        // SetRecord spreads a channel-less write of such a command over the channels, so a
        // channel-less read is answered from the first.
        channel = 0;
    }
    auto it = m_records.find(qMakePair(command, channel));
    if (it == m_records.end()) {
        // A record stored without a channel serves the channels that have none of their own.
        it = m_records.find(qMakePair(command, -1));
    }
    if (it != m_records.end()) {
        return it.value();
    }
    // From here on, an empty result means that the source has no default for the command, and the
    // next one is asked.
    QByteArray alarm = simalarm::Factory(command, m_alarmProfile);
    if (!alarm.isEmpty()) {
        return alarm;
    }
    const QByteArray platform = simnet::PlatformServiceDefault(command, m_platformFacts);
    if (!platform.isEmpty()) {
        return platform;
    }
    if (command == SETVANE_CMD_DISPLAY_CONFIG) {
        return simrecords::Display::Build(m_alarmProfile.analogChannels, m_alarmProfile.digitalChannels);
    }
    if (command == SETVANE_CMD_ENCODE_CONFIG) {
        return simencode::Build(m_encodeStreams);
    }
    if (command == SETVANE_CMD_VIDEO_ANALYSE) {
        return simrecords::VideoAnalyse::Build(
            m_alarmProfile.analogChannels, m_alarmProfile.digitalChannels, m_alarmProfile.alarmOutputs);
    }
    const int size = DefaultRecordSize(command);
    if (size > 0) {
        return DefaultRecord(command, size);
    }
    // No value tells the caller that the command is unknown here, unlike a stored record that is
    // empty.
    return std::nullopt;
}

namespace {

void PutI32(QByteArray &record, int offset, int32_t value)
{
    // Written in the host's byte order. The caller must make sure that offset + 4 lies within the
    // record; memcpy allows any alignment.
    memcpy(record.data() + offset, &value, 4);
}

// One time section (enable, start h:m:s, end h:m:s) and its type mask.
struct SimSection
{
    int32_t enable;
    int32_t fields[6];
    uint32_t mask;
};

// A week plan as a recorder leaves the factory with it: working hours on
// weekdays with a switched-off evening section, and whole weekend days.
void PutWeekPlan(QByteArray &record, int planOffset, int maskOffset)
{
    // A section is seven 4-byte numbers, 28 bytes, and the plan 7 * 6 * 28 = 1176 bytes. The masks
    // follow it directly, hence the callers' offsets 24 and 1200, or 12 and 1188.
    constexpr int kSections = 6;
    constexpr int kSectionBytes = 28;
    const SimSection workday[] = { { 1, { 8, 10, 0, 9, 50, 0 }, 1 }, { 0, { 18, 0, 0, 22, 0, 0 }, 4 } };
    const SimSection weekend[] = { { 1, { 0, 0, 0, 24, 0, 0 }, 1 | 2 } };
    for (int day = 0; day < 7; ++day) {
        const bool weekendDay = day == 0 || day == 6;
        const SimSection *sections = weekendDay ? weekend : workday;
        const int count = weekendDay ? int(std::size(weekend)) : int(std::size(workday));
        for (int j = 0; j < count; ++j) {
            // With the plan at 24, section 1 of day 2 has index 2 * 6 + 1 = 13 and starts at 24 +
            // 13 * 28 = 388; its mask is at 1200 + 13 * 4 = 1252. Sections not listed keep the
            // zeros of the new record.
            const int at = planOffset + (day * kSections + j) * kSectionBytes;
            PutI32(record, at, sections[j].enable);
            for (int f = 0; f < 6; ++f)
                PutI32(record, at + 4 + f * 4, sections[j].fields[f]);
            PutI32(record, maskOffset + (day * kSections + j) * 4, int32_t(sections[j].mask));
        }
    }
}

} // namespace

QByteArray CSimConfigStore::DefaultRecord(int command, int size)
{
    // The branches compare the size as well as the command, because the builders and fixed offsets
    // fit one layout only. A known command with another size skips its branch.
    if (command == SETVANE_CMD_DISK_INFO && size == SETVANE_DISK_INFO_SIZE) {
        const std::vector<char> disks = setvane::DiskRecord::Build();
        return QByteArray(disks.data(), qsizetype(disks.size()));
    }
    // What no branch below fills in goes out as zeros of the requested size.
    QByteArray record(size, '\0');
    if (command == SETVANE_CMD_RECORD_CONFIG && size == SETVANE_RECORD_CONFIG_SIZE) {
        // USB storage but no SD slot; 4 s pre-record, one-hour files, Auto.
        record[2] = 1;
        PutI32(record, 8, 4);
        PutI32(record, 16, 60);
        PutI32(record, 20, 2);
        PutWeekPlan(record, 24, 1200);
    } else if (command == SETVANE_CMD_SNAPSHOT_CONFIG && size == SETVANE_SNAPSHOT_CONFIG_SIZE) {
        // Two pictures before an event, Auto.
        PutI32(record, 0, 2);
        PutI32(record, 8, 2);
        PutWeekPlan(record, 12, 1188);
    } else if (command == SETVANE_CMD_UART && size == SETVANE_UART_CONFIG_SIZE) {
        record = simrecords::Uart::Build();
    } else if (command == SETVANE_CMD_SNAP_SCHEDULE && size == SETVANE_SNAP_SCHEDULE_SIZE) {
        record = simrecords::SnapSchedule::Build();
    } else if (command == SETVANE_CMD_CAMERA_PARAM && size == SETVANE_CAMERA_PARAM_SIZE) {
        record = simrecords::CameraParam::Build();
    } else if (command == SETVANE_CMD_PTZ_CONFIG && size == SETVANE_PTZ_CONFIG_SIZE) {
        record = simrecords::PtzConfig::Build();
    } else if (command == SETVANE_CMD_VIDEO_ANALYSE && size == SETVANE_VIDEO_ANALYSE_SIZE) {
        record = simrecords::VideoAnalyse::Build();
    } else if (command == SETVANE_CMD_CHANNEL_MODE && size == SETVANE_CHANNEL_MODE_SIZE) {
        record = simchannels::FactoryChannelModes();
    } else if (const QByteArray service = simnet::ServiceDefault(command, size); !service.isEmpty()) {
        record = service;
    }
    return record;
}

int CSimConfigStore::DefaultRecordSize(int command)
{
    // The records of the direct configuration commands; 188, 309, 328 and 340
    // carry the serial transfer, lighting state, parking and log storage
    // records.
    static const QMap<int, int> kDirect { { 84, 120 }, { 94, 84 }, { 188, devicerecords::kSerialTransLength },
        { 235, 16 }, { 275, 232 }, { 309, devicerecords::kLightingStateLength }, { 224, 64 },
        { 328, devicerecords::kParkingDetectLength }, { 340, devicerecords::kLogStorageLength },
        // The device's base record, its digital-channel tours and its decoder state.
        { 0, 2304 }, { 97, 214660 }, { 98, 2624 },
        // The common network record (address, mask and gateway at 64, 68 and 72).
        { 20, 144 } };
    // The table goes before DeviceRecordSize: command 20 gives 144 without asking it. A result of
    // 0 or less makes Record() answer nothing.
    const int direct = kDirect.value(command, 0);
    return direct > 0 ? direct : setvane::DeviceRecordSize(command);
}

// Looks up the exact key, without the channel rules, fallback or defaults of Record(). A missing
// record and an empty one look the same.
QByteArray CSimConfigStore::StoredRecord(int command, int channel) const
{
    return m_records.value(qMakePair(command, channel));
}

CSimConfigStore::StoreResult CSimConfigStore::SetRecord(int command, int channel, const QByteArray &data)
{
    const simalarm::ChannelRule rule = simalarm::RuleOf(command);
    if (rule == simalarm::ChannelRule::Device) {
        // Device-wide commands live under -1 whatever channel was sent, the same key that Record()
        // reads.
        channel = -1;
    } else if (rule == simalarm::ChannelRule::PerChannel && channel < 0) {
        // All or nothing: every channel takes the record, or none does.
        const qsizetype before = m_recordBytes;
        // Copying the map is cheap, as Qt shares its data until the first write below.
        const QMap<QPair<int, int>, QByteArray> kept = m_records;
        // A device without channels still stores under channel 0, where Record() looks. The inner
        // calls pass c >= 0 and so do not enter this branch again.
        for (int c = 0; c < std::max(1, m_alarmProfile.Channels()); ++c) {
            if (SetRecord(command, c, data) != Stored) {
                m_records = kept;
                m_recordBytes = before;
                return Full;
            }
        }
        return Stored;
    }
    const auto key = qMakePair(command, channel);
    const auto found = m_records.find(key);
    // The replaced record's size is taken off first: with 1000 bytes held, 50 in place of 200 make
    // 850.
    const qsizetype total = m_recordBytes + data.size() - (found == m_records.end() ? 0 : found.value().size());
    // The entry limit applies to new keys only, so a store with kMaxEntries records still takes
    // replacements.
    if (data.size() > kMaxRecordBytes || total > kMaxRecordStoreBytes
        || (found == m_records.end() && m_records.size() >= kMaxEntries)) {
        return Full;
    }
    m_records[key] = data;
    m_recordBytes = total;
    return Stored;
}

// The full name wins. Otherwise "Base@Member" reads one member of a stored object, split at the
// first '@', so "A@B@C" asks A for "B@C". A name starting with '@' has no base.
std::optional<QJsonValue> CSimConfigStore::Lookup(const QString &name) const
{
    auto it = m_json.find(name);
    if (it != m_json.end()) {
        return it.value();
    }
    const int at = name.indexOf('@');
    if (at > 0) {
        auto base = m_json.find(name.left(at));
        const QString member = name.mid(at + 1);
        if (base != m_json.end() && base.value().isObject() && base.value().toObject().contains(member)) {
            return base.value().toObject().value(member);
        }
    }
    return std::nullopt;
}

CSimConfigStore::StoreResult CSimConfigStore::Store(const QString &name, int channel, const QString &text)
{
    // Too long to be stored whatever it holds: not worth parsing.
    if (name.size() + text.size() > kMaxEntryBytes) {
        return Full;
    }
    QJsonParseError error;
    // The brackets let a bare value such as 5 parse. The test for one element then refuses an
    // empty text, which gives [], and "1,2", which gives two.
    const QJsonDocument document = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        return Malformed;
    }
    QJsonValue value = document.array().at(0);
    // A client may send the value inside an envelope, {"Name": "X", "X": ...}; only the inner
    // value is stored. Both parts must match, so an object that merely has a "Name" member stays
    // whole.
    if (value.isObject() && value.toObject().value("Name").toString() == name && value.toObject().contains(name)) {
        value = value.toObject().value(name);
    }
    const auto it = m_json.find(name);
    // A single value for a channel replaces one element: channel 2 of a four-element array leaves
    // 0, 1 and 3 alone. An array, or a channel outside the stored array, replaces the whole entry.
    if (it != m_json.end() && it.value().isArray() && !value.isArray() && channel >= 0
        && channel < it.value().toArray().size()) {
        QJsonArray array = it.value().toArray();
        array[channel] = value;
        value = array;
    }
    // Measured after the merge, since the limits apply to the whole array and not to the element
    // sent.
    const qsizetype size = SizeOf(name, value);
    const qsizetype total = m_jsonBytes + size - m_jsonSizes.value(name, 0);
    if (size > kMaxEntryBytes || total > kMaxStoreBytes || (it == m_json.end() && m_json.size() >= kMaxEntries)) {
        return Full;
    }
    // Value, size and total change together; the next Store subtracts the size kept here.
    m_json[name] = value;
    m_jsonSizes[name] = size;
    m_jsonBytes = total;
    return Stored;
}

// Drops the command's records on every channel, those from the description too, so that Record()
// falls back to the factory default.
void CSimConfigStore::Forget(int command)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it.key().first == command) {
            // The size must be taken off before erase, which invalidates the iterator and returns
            // the next one; hence the step forward only in the other branch.
            m_recordBytes -= it.value().size();
            it = m_records.erase(it);
        } else {
            ++it;
        }
    }
}
