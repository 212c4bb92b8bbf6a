/*
 * Builds the factory contents of a simulated device's alarm records as raw bytes. Factory() picks
 * a builder by command; the builder starts from a zeroed structure, fills it through the shared
 * Put helpers with the profile's counts, and returns its bytes, which Sized() brings to the length
 * the configuration library exchanges. Whatever a builder does not set therefore reads as zero.
 * RuleOf() tells separately whether a command's record is kept per channel, once for the device,
 * or under neither rule.
 */
#include "SimAlarmRecords.h"

#include "devicefacts/AlarmRecords.h"
#include "devicefacts/DeviceRecords.h"
#include "setvane_records.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>

// The configuration library exchanges these records at the sizes of their layouts.
static_assert(SETVANE_ABNORMAL_ALARM_SIZE == sizeof(ABNORMAL_ALARM_CONFIG_INFO), "record 46");
static_assert(SETVANE_MOTION_ALARM_SIZE == sizeof(MOTION_ALARM_CONFIG_INFO), "record 47");
static_assert(SETVANE_SHELTER_ALARM_SIZE == sizeof(SHELTER_ALARM_CONFIG_INFO), "record 48");
static_assert(SETVANE_VIDEO_LOSS_ALARM_SIZE == sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO), "record 49");
static_assert(SETVANE_PLATE_CHECK_SIZE == sizeof(PLATE_CHECK_ALARM_CONFIG_INFO), "record 72");
static_assert(SETVANE_BLUR_CHECK_SIZE == sizeof(BLUR_CHECK_ALARM_CONFIG_INFO), "record 73");
static_assert(SETVANE_FACE_CHECK_SIZE == sizeof(FACE_CHECK_ALARM_CONFIG_INFO), "record 74");
static_assert(SETVANE_FACE_MOTION_CHECK_SIZE == sizeof(FACEMOTION_CHECK_ALARM_CONFIG_INFO), "record 344");
// The size check alone would miss two fields that changed places, so the offsets of the linkage
// and the voice lists are pinned as well.
static_assert(SETVANE_FACE_MOTION_LINKAGE_OFFSET == offsetof(FACEMOTION_CHECK_ALARM_CONFIG_INFO, Linkage)
        && SETVANE_FACE_MOTION_VOICE_ID_OFFSET == offsetof(FACEMOTION_CHECK_ALARM_CONFIG_INFO, Linkage.VoiceId)
        && SETVANE_FACE_MOTION_VOICES_A_OFFSET == offsetof(FACEMOTION_CHECK_ALARM_CONFIG_INFO, VoicesType2)
        && SETVANE_FACE_MOTION_VOICES_B_OFFSET == offsetof(FACEMOTION_CHECK_ALARM_CONFIG_INFO, Voices),
    "record 344's linkage and voice lists");
static_assert(SETVANE_HUMAN_MOTION_SIZE == sizeof(HUMAN_MOTION_DETECT_CONFIG), "record 302");
static_assert(SETVANE_CARSHAPE_CONFIG_SIZE == sizeof(HUMAN_MOTION_DETECT_CONFIG), "record 361");
static_assert(SETVANE_CARSHAPE_PART_SIZE == TESRA_CARSHAPE_PART, "the car-shape part");
static_assert(SETVANE_ALARM_IN_SIZE == sizeof(ALARM_IN_CONFIG_INFO), "record 50");
static_assert(SETVANE_ALARM_OUT_SIZE == sizeof(ALARM_OUT_CONFIG_INFO), "record 51");

namespace simalarm {

namespace {

// The support bytes every record starts with: phone report, record,
// snapshot, FTP, PTZ, log, then the two voice bytes (where a record has them).
void PutSupport(uint8_t *head, int count)
{
    // Writes through the address of the first flag into the ones after it, so the flags must be
    // adjacent single bytes and the count must not exceed their run, or the fields behind them are
    // overwritten.
    std::fill(head, head + count, uint8_t(1));
}

// The list must be zeroed beforehand: the copy stops one byte short of the name field, and the
// terminator is the zero already there.
void PutVoices(Tesra_AlarmVoiceList &list)
{
    struct Voice
    {
        int32_t id;
        const char *name;
    };
    static const Voice kVoices[]
        = { { 1, "Alarm" }, { TESRA_CUSTOM_VOICE_ID, "Custom" }, { TESRA_CUSTOM_VOICE_ID_ALT, "Custom Record" } };
    list.Count = int32_t(std::size(kVoices));
    for (size_t i = 0; i < std::size(kVoices); ++i) {
        list.Entries[i].Id = kVoices[i].id;
        std::strncpy(list.Entries[i].Name, kVoices[i].name, sizeof(list.Entries[i].Name) - 1);
    }
}

// A linkage as a device leaves the factory: delays within every page's
// range, all day every day, the first voice chosen, PTZ linkage on (as
// every page saves it).
void PutLinkage(Tesra_AlarmLinkage &linkage)
{
    linkage.PtzOn = 1;
    linkage.RecordDelay = 10;
    linkage.AlarmOutDelay = 10;
    constexpr int kSectionBytes = 28;
    // Each day has six sections of 28 bytes (seven 32-bit integers), so day 1 starts at byte 168.
    // Only a day's first section is written, switched on from 0:00:00 to 24:00:00; the other five
    // stay as the caller zeroed them.
    for (int day = 0; day < 7; ++day) {
        const int32_t section[7] = { 1, 0, 0, 0, 24, 0, 0 };
        std::memcpy(linkage.WeekPlan + day * 6 * kSectionBytes, section, sizeof(section));
    }
    linkage.VoiceId = 1;
}

// Copies the object's memory as it stands, padding included, so it suits only plain structures
// without pointers or owning members.
template <typename Record> QByteArray Bytes(const Record &record)
{
    return QByteArray(reinterpret_cast<const char *>(&record), qsizetype(sizeof(record)));
}

// The head most of these records share: support bytes, two channel counts
// and the output count.
template <typename Record> void PutCounts(Record &record, const Profile &profile)
{
    // The counts go in exactly as the profile gives them, with no limit applied here.
    record.ChannelCount = profile.analogChannels;
    record.ChannelCount2 = profile.digitalChannels;
    record.AlarmOutCount = profile.alarmOutputs;
}

QByteArray Abnormal()
{
    // The larger records are built on the heap to keep them off the stack; clearing them with
    // memset also zeroes the padding that Bytes() copies out.
    auto record = std::make_unique<ABNORMAL_ALARM_CONFIG_INFO>();
    std::memset(record.get(), 0, sizeof(*record));
    PutSupport(&record->PhoneReportSupported, 3);
    PutSupport(&record->IpConflictOffered, 5);
    // These events store their linkage as a byte array that takes only the leading part of the
    // full structure. A full one is filled once and its first TESRA_ALARM_LINKAGE_SHORT bytes are
    // copied into each; what lies beyond that length is dropped.
    Tesra_AlarmLinkage full {};
    PutLinkage(full);
    for (uint8_t *linkage : { record->StorageMissing.Linkage, record->StorageFailure.Linkage,
             record->StorageLack.Linkage, record->NetAbort.Linkage, record->IpConflict.Linkage }) {
        std::memcpy(linkage, &full, TESRA_ALARM_LINKAGE_SHORT);
    }
    record->StorageLack.FreeSpaceLimit = 10;
    return Bytes(*record);
}

QByteArray Motion(const Profile &profile)
{
    auto record = std::make_unique<MOTION_ALARM_CONFIG_INFO>();
    std::memset(record.get(), 0, sizeof(*record));
    PutSupport(&record->PhoneReportSupported, 6);
    // The run above covers only the six common support bytes, so the two voice flags are set by
    // name.
    record->VoiceSupportedType2 = 1;
    record->VoiceSupported = 1;
    PutCounts(*record, profile);
    record->GridRows = 18;
    record->GridColumns = 22;
    // Humanoid detection with rules: lines and areas of 3 to 8 points, every
    // direction, traces and the rule shown on request.
    record->HumanoidSupported = 1;
    record->HumanoidRulesSupported = 1;
    for (Tesra_HumanRuleCapability &caps : record->RuleCapabilities) {
        caps.ShowRule = caps.ShowTraces = 1;
        caps.AreaSupported = caps.LineSupported = 1;
        // Bits 2 to 7 are set, one for each point count from 3 to 8, so bit n - 1 stands for a
        // shape of n points. The three low bits below stand for the directions.
        caps.PolygonShapes = 0xFC;
        caps.LineDirections = caps.AreaDirections = 0x7;
    }
    record->Settings.Sensitivity = 3;
    record->Settings.RegionGridFlag = 1;
    // The device's own settings and the IPC settings carry separate linkages, and each needs its
    // defaults; one left out would have an empty week plan and no voice chosen.
    PutLinkage(record->Settings.Linkage);
    PutLinkage(record->IpcSettings.Linkage);
    PutVoices(record->VoicesType2);
    PutVoices(record->Voices);
    PutVoices(record->VoicesIpc);
    return Bytes(*record);
}

// Serves the record types that share these member names and have eight support bytes in a row,
// both voice flags included. A type with a shorter run needs a builder of its own, as the eight
// writes would spill into its next fields.
template <typename Record> QByteArray Detection(const Profile &profile)
{
    auto record = std::make_unique<Record>();
    std::memset(record.get(), 0, sizeof(*record));
    PutSupport(&record->PhoneReportSupported, 8);
    PutCounts(*record, profile);
    PutLinkage(record->Linkage);
    PutVoices(record->VoicesType2);
    PutVoices(record->Voices);
    return Bytes(*record);
}

QByteArray Shelter(const Profile &profile)
{
    QByteArray bytes = Detection<SHELTER_ALARM_CONFIG_INFO>(profile);
    // Detection() has already turned the record into bytes, so the one extra field is patched in
    // at its offset. The copy avoids any assumption about the buffer's alignment.
    const int32_t sensitivity = 3;
    std::memcpy(bytes.data() + offsetof(SHELTER_ALARM_CONFIG_INFO, Sensitivity), &sensitivity, 4);
    return bytes;
}

// Plate detection of a camera with four channels and two outputs: every
// row offered, the alarm on, plates 100 to 160 pixels wide.
QByteArray Plate()
{
    // The profile is not consulted: the four channels and two outputs are the same for every
    // simulated device.
    PLATE_CHECK_ALARM_CONFIG_INFO record {};
    PutSupport(&record.PhoneReportSupported, 6);
    record.ChannelCount = 4;
    record.AlarmOutCount = 2;
    record.Enable = 1;
    record.Area.MaxPlateWidth = 160;
    record.Area.MinPlateWidth = 100;
    PutLinkage(record.Linkage);
    return Bytes(record);
}

QByteArray Blur(const Profile &profile)
{
    BLUR_CHECK_ALARM_CONFIG_INFO record {};
    PutSupport(&record.PhoneReportSupported, 6);
    PutCounts(record, profile);
    record.Level = 3;
    record.CheckFrequency = 5;
    PutLinkage(record.Linkage);
    return Bytes(record);
}

QByteArray Face(const Profile &profile)
{
    auto record = std::make_unique<FACE_CHECK_ALARM_CONFIG_INFO>();
    std::memset(record.get(), 0, sizeof(*record));
    // One support byte fewer than Detection() sets, and only one voice list is filled below.
    PutSupport(&record->PhoneReportSupported, 7);
    PutCounts(*record, profile);
    const int32_t area[4] = { 0, 0, 8192, 8192 };
    std::memcpy(record->Area, area, sizeof(area));
    PutLinkage(record->Linkage);
    PutVoices(record->Voices);
    return Bytes(*record);
}

// Every linkage and both voice flags offered; list A (device type 2) keeps
// only its first voice, so a reader shows which list it took.
QByteArray FaceMotion(const Profile &profile)
{
    auto record = std::make_unique<FACEMOTION_CHECK_ALARM_CONFIG_INFO>();
    std::memset(record.get(), 0, sizeof(*record));
    // The flags are set one by one here instead of as a run, and no output count is written.
    record->PhoneReportSupported = 1;
    record->PtzSupported = 1;
    record->LogSupported = 1;
    record->VoiceSupportedType2 = 1;
    record->VoiceSupported = 1;
    record->ChannelCount = profile.analogChannels;
    record->ChannelCount2 = profile.digitalChannels;
    PutLinkage(record->Linkage);
    PutVoices(record->VoicesType2);
    // PutVoices() has filled three entries; lowering the count hides the last two from a reader
    // that honours it, though their bytes remain in the record.
    record->VoicesType2.Count = 1;
    PutVoices(record->Voices);
    return Bytes(*record);
}

QByteArray Human(const Profile &profile)
{
    auto record = std::make_unique<HUMAN_MOTION_DETECT_CONFIG>();
    std::memset(record.get(), 0, sizeof(*record));
    PutSupport(&record->PhoneReportSupported, 8);
    PutCounts(*record, profile);
    // Every entry of the array gets the defaults, whatever the profile's channel counts, so a
    // reader finds usable values at any index.
    for (Tesra_HumanDetectEntry &entry : record->Entries) {
        entry.WanderingTime = 5;
        entry.Sensitivity = 3;
        PutLinkage(entry.Linkage);
    }
    PutVoices(record->VoicesType2);
    PutVoices(record->Voices);
    return Bytes(*record);
}

// The device's outputs, odd ones Auto and even ones Manual, all off.
QByteArray AlarmOut(const Profile &profile)
{
    ALARM_OUT_CONFIG_INFO record {};
    // The count bounds the loop that writes into the fixed array, so it is limited to the array's
    // length; a negative profile value gives no outputs.
    record.Count = std::clamp(profile.alarmOutputs, 0, int(std::size(record.Outputs)));
    // The index starts at 0 while outputs are numbered from 1: n = 0 is output 1 and Auto, n = 1
    // is output 2 and Manual. Their state is left at zero, which is off.
    for (int n = 0; n < record.Count; ++n)
        record.Outputs[n].Mode = n % 2 == 0 ? TESRA_ALARM_OUT_AUTO : TESRA_ALARM_OUT_MANUAL;
    return Bytes(record);
}

// The device's own inputs and one IPC entry per digital channel, each
// enabled, normally open, with the factory linkage.
QByteArray AlarmIn(const Profile &profile)
{
    auto record = std::make_unique<ALARM_IN_CONFIG_INFO>();
    std::memset(record.get(), 0, sizeof(ALARM_IN_CONFIG_INFO));
    uint8_t *head = reinterpret_cast<uint8_t *>(record.get());
    // The number of support bytes is taken from the layout: everything before LocalInputCount is a
    // flag, so the run ends exactly where the counts begin.
    PutSupport(head, int(offsetof(ALARM_IN_CONFIG_INFO, LocalInputCount)));
    record->LocalInputCount = profile.alarmInputs;
    record->DigitalCount = profile.digitalChannels;
    record->AnalogCount = profile.analogChannels;
    record->AlarmOutCount = profile.alarmOutputs;
    auto put = [](ALARM_IN_INFO &input) {
        input.Enable = 1;
        input.SensorType = 1;
        PutLinkage(input.Linkage);
    };
    put(record->Local);
    // All entries are filled, not just the first DigitalCount of them; the count alone tells a
    // reader how many apply.
    for (ALARM_IN_INFO &input : record->Ipc)
        put(input);
    // This list offers two voices, without the "Custom Record" entry that PutVoices() adds. Id 1
    // has to be among them, because PutLinkage() chose it for every input above.
    record->Voices.Count = 2;
    record->Voices.Entries[0].Id = 1;
    std::strncpy(record->Voices.Entries[0].Name, "Alarm", TESRA_ALARM_VOICE_NAME - 1);
    record->Voices.Entries[1].Id = TESRA_CUSTOM_VOICE_ID;
    std::strncpy(record->Voices.Entries[1].Name, "Custom", TESRA_ALARM_VOICE_NAME - 1);
    return Bytes(*record);
}

QByteArray Parking()
{
    Tesra_ParkingDetectConfig record {};
    // Each channel gets one district; the remaining district places stay zero and lie outside
    // DistrictCount.
    for (Tesra_ParkingDetectEntry &entry : record.Channels) {
        entry.Param.MaxPlate = 100;
        entry.Param.MinPlate = 0;
        entry.Param.DistrictCount = 1;
        entry.Param.Districts[0] = Tesra_PgsDistrict { 0, 0, 8192, 8192 };
    }
    return Bytes(record);
}

// The record as the device keeps it: at the size the configuration library
// exchanges for the command.
QByteArray Sized(QByteArray record, int command)
{
    const int size
        = command == kParkingCommand ? int(sizeof(Tesra_ParkingDetectConfig)) : setvane::DeviceRecordSize(command);
    // A structure shorter than the exchanged size is padded with zeros, and a longer one loses its
    // tail.
    record.resize(size, '\0');
    return record;
}

} // namespace

// Has to be kept in step with Factory(): a command added there but not here falls to None. The
// abnormal alarm record is such a case, being built by Factory() and given no channel rule.
ChannelRule RuleOf(int command)
{
    switch (command) {
    case SETVANE_CMD_MOTION_ALARM:
    case SETVANE_CMD_SHELTER_ALARM:
    case SETVANE_CMD_VIDEO_LOSS_ALARM:
    case SETVANE_CMD_PLATE_CHECK:
    case SETVANE_CMD_BLUR_CHECK:
    case SETVANE_CMD_FACE_CHECK:
    case SETVANE_CMD_FACE_MOTION_CHECK:
    case SETVANE_CMD_HUMAN_MOTION:
    case SETVANE_CMD_ALARM_IN:
        return ChannelRule::PerChannel;
    case kParkingCommand:
    case SETVANE_CMD_ALARM_OUT:
        return ChannelRule::Device;
    default:
        return ChannelRule::None;
    }
}

// Each call builds a new record, so the result carries no earlier changes. A command without a
// builder gives an empty array, which a caller can tell from a record.
QByteArray Factory(int command, const Profile &profile)
{
    switch (command) {
    case SETVANE_CMD_ABNORMAL_ALARM:
        return Sized(Abnormal(), command);
    case SETVANE_CMD_MOTION_ALARM:
        return Sized(Motion(profile), command);
    case SETVANE_CMD_SHELTER_ALARM:
        return Sized(Shelter(profile), command);
    case SETVANE_CMD_VIDEO_LOSS_ALARM:
        return Sized(Detection<VIDEO_LOSS_ALARM_CONFIG_INFO>(profile), command);
    case SETVANE_CMD_PLATE_CHECK:
        return Sized(Plate(), command);
    case SETVANE_CMD_BLUR_CHECK:
        return Sized(Blur(profile), command);
    case SETVANE_CMD_FACE_CHECK:
        return Sized(Face(profile), command);
    case SETVANE_CMD_FACE_MOTION_CHECK:
        return Sized(FaceMotion(profile), command);
    case SETVANE_CMD_HUMAN_MOTION:
        return Sized(Human(profile), command);
    case SETVANE_CMD_ALARM_IN:
        return Sized(AlarmIn(profile), command);
    case kParkingCommand:
        // Needs no Sized() call, as the bytes already have the size of the parking structure.
        return Parking();
    case SETVANE_CMD_ALARM_OUT:
        return Sized(AlarmOut(profile), command);
    default:
        return QByteArray();
    }
}

} // namespace simalarm
