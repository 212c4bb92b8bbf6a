// The alarm and smart-alert configuration records as the device sends them
// (little-endian, packed, 32-bit integers, flags one byte 0/1). One header
// for the GUI pages, the configuration library's stand-in and the simulator,
// so the three agree byte for byte; every size and the offsets the pages
// rely on are checked below.
//
// Bytes named Reserved* are the device's: the pages edit a record in place
// and send those bytes back as they came.
//
// Header only, C++ (static_assert, offsetof); it includes nothing, and may be
// included by anything that speaks these records. The client's configuration
// codes of them are in tesralink/TesraAlarmRecords.h.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Limits of the lists inside the records.
enum : int {
    TESRA_ALARM_FLAG_COUNT = 128, // channel and output lists: one byte per entry
    TESRA_ALARM_PTZ_COUNT = 64, // PTZ linkage entries (channels 1 to 64)
    TESRA_ALARM_VOICE_COUNT = 100, // entries of a voice list
    TESRA_ALARM_VOICE_NAME = 152, // bytes of a voice name, NUL-terminated
    TESRA_ALARM_WEEK_PLAN = 7 * 6 * 28, // Tesra_TimeSection[7][6]
    TESRA_ALARM_CHANNELS = 64, // per-channel arrays of the motion and human records
};

// Voice ids for which the operator may record a custom alarm voice.
enum : int32_t { TESRA_CUSTOM_VOICE_ID = 550, TESRA_CUSTOM_VOICE_ID_ALT = -2 };

// PTZ actions of a linkage entry.
enum : int32_t { TESRA_PTZ_NONE = 0, TESRA_PTZ_PRESET = 1, TESRA_PTZ_CRUISE = 2, TESRA_PTZ_PATTERN = 3 };

struct Tesra_AlarmPtzLink
{
    int32_t Action; // TESRA_PTZ_*
    int32_t Number; // preset, cruise or pattern number
};

// The alarm linkage block the detection records embed (2564 bytes). Entry i
// of a list stands for channel or output i + 1. The week plan is
// Tesra_TimeSection[7][6] (7 days of 6 sections of 28 bytes), kept as bytes
// here so that this header does not define the section type itself.
struct Tesra_AlarmLinkage
{
    uint8_t RecordChannels[TESRA_ALARM_FLAG_COUNT]; // 0x000
    int32_t RecordDelay; // 0x080, seconds
    uint8_t TourChannels[TESRA_ALARM_FLAG_COUNT]; // 0x084
    uint8_t SnapChannels[TESRA_ALARM_FLAG_COUNT]; // 0x104
    uint8_t AlarmOutputs[TESRA_ALARM_FLAG_COUNT]; // 0x184
    uint8_t Reserved204[128]; // 0x204
    int32_t Interval; // 0x284, seconds
    int32_t AlarmOutDelay; // 0x288, seconds
    Tesra_AlarmPtzLink Ptz[TESRA_ALARM_PTZ_COUNT]; // 0x28C
    uint8_t WeekPlan[TESRA_ALARM_WEEK_PLAN]; // 0x48C
    uint8_t RecordOn; // 0x924
    uint8_t TourOn; // 0x925
    uint8_t SnapOn; // 0x926
    uint8_t AlarmOutOn; // 0x927
    uint8_t PtzOn; // 0x928
    uint8_t ShowMessage; // 0x929, alarm lights on device type 2
    uint8_t SendEmail; // 0x92A
    uint8_t PhoneReport; // 0x92B
    uint8_t Beep; // 0x92C
    uint8_t Voice; // 0x92D
    uint8_t FtpUpload; // 0x92E
    uint8_t Reserved92F; // 0x92F
    uint8_t WriteLog; // 0x930
    uint8_t Reserved931; // 0x931
    uint8_t AlarmLights; // 0x932, human and vehicle-shape records only
    uint8_t Reserved933[197]; // 0x933
    int32_t VoiceId; // 0x9F8
    uint8_t Reserved9FC[8]; // 0x9FC
};
typedef Tesra_AlarmLinkage ALARM_LINKAGE_INFO;

// The abnormality record embeds only this many leading bytes of the block
// (up to and including the voice id and four bytes after it).
enum : int { TESRA_ALARM_LINKAGE_SHORT = 2560 };

struct Tesra_AlarmVoice
{
    int32_t Id;
    char Name[TESRA_ALARM_VOICE_NAME]; // local 8-bit encoding, NUL-terminated
};

// The voices a device offers inside a record. Count may say anything: a
// reader takes at most TESRA_ALARM_VOICE_COUNT entries.
struct Tesra_AlarmVoiceList
{
    int32_t Count;
    Tesra_AlarmVoice Entries[TESRA_ALARM_VOICE_COUNT];
};

// --- 46: abnormality ------------------------------------------------------
// Five event entries, stored in the order 0, 2, 1, 4, 3. Linkage holds the
// first TESRA_ALARM_LINKAGE_SHORT bytes of a Tesra_AlarmLinkage: read its
// fields with offsetof(Tesra_AlarmLinkage, ...).
struct Tesra_AbnormalEventPlain // events 0 (storage device missing)
{
    uint8_t Enable;
    uint8_t Reserved1[3];
    uint8_t Linkage[TESRA_ALARM_LINKAGE_SHORT];
    int32_t TimedInterval; // seconds, 0 = timed alarm off
};

struct Tesra_AbnormalEventFailure // event 2 (storage failure)
{
    uint8_t Enable;
    uint8_t Reserved1[3];
    uint8_t Linkage[TESRA_ALARM_LINKAGE_SHORT];
    int32_t TimedInterval;
    uint8_t AutoReboot;
    uint8_t Reserved[11];
};

struct Tesra_AbnormalEventSpace // event 1 (storage space lack)
{
    uint8_t Enable;
    uint8_t Reserved1[3];
    int32_t FreeSpaceLimit; // percent, 0 to 99
    uint8_t Linkage[TESRA_ALARM_LINKAGE_SHORT];
    uint8_t Reserved[20];
};

struct Tesra_AbnormalEventNet // events 4 (network abort) and 3 (IP conflict)
{
    uint8_t Enable;
    uint8_t Reserved1[3];
    uint8_t Linkage[TESRA_ALARM_LINKAGE_SHORT];
    uint8_t Reserved[4];
};

struct ABNORMAL_ALARM_CONFIG_INFO
{
    uint8_t PhoneReportSupported; // 0x00
    uint8_t EmailSupported; // 0x01
    uint8_t BuzzerSupported; // 0x02
    uint8_t Reserved3[2]; // 0x03
    uint8_t IpConflictOffered; // 0x05, event 3
    uint8_t NetAbortOffered; // 0x06, event 4
    uint8_t StorageFailureOffered; // 0x07, event 2
    uint8_t StorageLackOffered; // 0x08, event 1
    uint8_t StorageMissingOffered; // 0x09, event 0
    uint8_t NetRecordLinkage; // 0x0A
    uint8_t ScreenTipRecord; // 0x0B
    uint8_t ReservedC[4]; // 0x0C
    Tesra_AbnormalEventPlain StorageMissing; // 0x0010, event 0
    Tesra_AbnormalEventFailure StorageFailure; // 0x0A18, event 2
    Tesra_AbnormalEventSpace StorageLack; // 0x142C, event 1
    Tesra_AbnormalEventNet NetAbort; // 0x1E48, event 4
    Tesra_AbnormalEventNet IpConflict; // 0x2850, event 3
};

// --- 47: motion detection -------------------------------------------------
struct Tesra_MotionChannelSettings
{
    uint8_t Enable; // 0x000
    uint8_t Reserved1[3];
    int32_t Sensitivity; // 0x004, 1 to 6
    uint32_t Region[32]; // 0x008, one mask per grid row, bit j = column j
    Tesra_AlarmLinkage Linkage; // 0x088
    uint8_t RegionGridFlag; // 0xA8C
    uint8_t ReservedA8D[3];
};

// One channel's humanoid rule (cordon line or alert area); coordinates are
// 16-bit values in 1/8192 of the picture's width (x) or height (y).
struct Tesra_HumanRuleEntry
{
    uint8_t HumanoidOn; // 0
    uint8_t Reserved1[3];
    int32_t ShowTraces; // 4
    int32_t ShowRule; // 8
    uint8_t Reserved12[8];
    uint8_t RuleSet; // 20
    uint8_t Reserved21[3];
    int32_t RuleKind; // 24: 0 cordon line, 1 alert area
    int16_t LinePoints[4]; // 28: x0, y0, x1, y1
    int32_t LineDirection; // 36: 0 L, 1 R, 2 both
    uint8_t LineReserved[64]; // 40
    int32_t AreaPointCount; // 104: 0 to 8
    int16_t AreaPoints[8][2]; // 108: x, y
    int32_t AreaDirection; // 140: 0 R, 1 L, 2 both
    uint8_t AreaReserved[64]; // 144
    uint8_t Reserved208[848]; // 208
};

// What the device allows for a channel's humanoid rule; read only.
struct Tesra_HumanRuleCapability
{
    uint8_t ShowRule; // 0
    uint8_t ShowTraces; // 1
    uint8_t Reserved2;
    uint8_t AreaSupported; // 3
    uint8_t LineSupported; // 4
    uint8_t Reserved5[11];
    int32_t PolygonShapes; // 16: bit n - 1 allows an n-point polygon
    int32_t Reserved20;
    int32_t LineDirections; // 24: bit 0 L, 1 R, 2 both
    int32_t Reserved28;
    int32_t AreaDirections; // 32: bit 0 R, 1 L, 2 both
};

struct MOTION_ALARM_CONFIG_INFO
{
    uint8_t PhoneReportSupported; // 0x00
    uint8_t RecordSupported; // 0x01
    uint8_t SnapSupported; // 0x02
    uint8_t FtpSupported; // 0x03
    uint8_t PtzSupported; // 0x04
    uint8_t LogSupported; // 0x05
    uint8_t HumanoidSupported; // 0x06
    uint8_t HumanoidSupported2; // 0x07
    uint8_t HumanoidRulesSupported; // 0x08
    uint8_t VoiceSupportedType2; // 0x09
    uint8_t VoiceSupported; // 0x0A
    uint8_t IpcLinkSupported; // 0x0B
    int32_t ChannelCount; // 0x0C
    int32_t ChannelCount2; // 0x10, channels = the sum
    int32_t AlarmOutCount; // 0x14
    int32_t GridRows; // 0x18
    int32_t GridColumns; // 0x1C
    Tesra_MotionChannelSettings Settings; // 0x00020
    Tesra_MotionChannelSettings IpcSettings; // 0x00AB0
    Tesra_HumanRuleEntry HumanRules[TESRA_ALARM_CHANNELS]; // 0x01540
    Tesra_HumanRuleCapability RuleCapabilities[TESRA_ALARM_CHANNELS]; // 0x11D40
    Tesra_AlarmVoiceList VoicesType2; // 0x12640
    Tesra_AlarmVoiceList Voices; // 0x16334
    Tesra_AlarmVoiceList VoicesIpc; // 0x1A028
};

// --- 50: alarm inputs -----------------------------------------------------
// One alarm input: the device's own or the alarm input of an IPC camera.
struct ALARM_IN_INFO
{
    uint8_t Enable; // 0
    uint8_t Reserved1[3];
    int32_t SensorType; // 4: 0 normally closed, 1 normally open
    Tesra_AlarmLinkage Linkage; // 8
};

// IPC entry k belongs to digital channel k (device channel AnalogCount + k).
struct ALARM_IN_CONFIG_INFO
{
    uint8_t PhoneReportSupported; // 0x00
    uint8_t Reserved1; // 0x01
    uint8_t KindSelectorShown; // 0x02
    uint8_t Reserved3; // 0x03
    uint8_t FtpSupported; // 0x04
    uint8_t LogSupported; // 0x05
    uint8_t Reserved6[2]; // 0x06
    uint8_t PtzSupported; // 0x08
    uint8_t RecordSupported; // 0x09
    uint8_t SnapSupported; // 0x0A
    uint8_t IpcEnableEditable; // 0x0B
    uint8_t ReservedC; // 0x0C
    uint8_t VoiceSupportedType2; // 0x0D
    uint8_t VoiceSupported; // 0x0E
    uint8_t ReservedF; // 0x0F
    int32_t LocalInputCount; // 0x10
    int32_t DigitalCount; // 0x14
    int32_t AnalogCount; // 0x18
    int32_t AlarmOutCount; // 0x1C
    ALARM_IN_INFO Ipc[64]; // 0x20
    ALARM_IN_INFO Local; // 164640
    uint8_t Reserved28D2C[15604]; // 167212
    Tesra_AlarmVoiceList Voices; // 182816
};

// --- 48: camera masking (blind detection) ---------------------------------
struct SHELTER_ALARM_CONFIG_INFO
{
    uint8_t PhoneReportSupported; // 0x00
    uint8_t RecordSupported; // 0x01
    uint8_t SnapSupported; // 0x02
    uint8_t FtpSupported; // 0x03
    uint8_t PtzSupported; // 0x04
    uint8_t LogSupported; // 0x05
    uint8_t VoiceSupportedType2; // 0x06
    uint8_t VoiceSupported; // 0x07
    int32_t ChannelCount; // 0x08
    int32_t ChannelCount2; // 0x0C
    int32_t AlarmOutCount; // 0x10
    uint8_t Enable; // 0x14
    uint8_t Reserved15[3];
    int32_t Sensitivity; // 0x18, 1 to 6
    Tesra_AlarmLinkage Linkage; // 0x001C
    Tesra_AlarmVoiceList VoicesType2; // 0x0A20
    Tesra_AlarmVoiceList Voices; // 0x4714
};

// --- 49: video loss -------------------------------------------------------
struct VIDEO_LOSS_ALARM_CONFIG_INFO
{
    uint8_t PhoneReportSupported; // 0x00
    uint8_t RecordSupported; // 0x01
    uint8_t SnapSupported; // 0x02
    uint8_t FtpSupported; // 0x03
    uint8_t PtzSupported; // 0x04
    uint8_t LogSupported; // 0x05
    uint8_t VoiceSupportedType2; // 0x06
    uint8_t VoiceSupported; // 0x07
    int32_t ChannelCount; // 0x08
    int32_t ChannelCount2; // 0x0C
    int32_t AlarmOutCount; // 0x10
    uint8_t Enable; // 0x14
    uint8_t Reserved15[3];
    Tesra_AlarmLinkage Linkage; // 0x0018
    Tesra_AlarmVoiceList VoicesType2; // 0x0A1C
    Tesra_AlarmVoiceList Voices; // 0x4710
};

// --- 73: blur check -------------------------------------------------------
struct BLUR_CHECK_ALARM_CONFIG_INFO
{
    uint8_t PhoneReportSupported; // 0
    uint8_t RecordSupported; // 1
    uint8_t SnapSupported; // 2
    uint8_t FtpSupported; // 3
    uint8_t PtzSupported; // 4
    uint8_t LogSupported; // 5
    uint8_t Reserved6[2];
    int32_t ChannelCount; // 8
    int32_t ChannelCount2; // 12
    int32_t AlarmOutCount; // 16
    uint8_t Enable; // 20
    uint8_t Reserved21[3];
    int32_t Level; // 24
    int32_t CheckFrequency; // 28
    Tesra_AlarmLinkage Linkage; // 32
};

// --- 74: face detection ---------------------------------------------------
struct FACE_CHECK_ALARM_CONFIG_INFO
{
    uint8_t PhoneReportSupported; // 0
    uint8_t RecordSupported; // 1
    uint8_t SnapSupported; // 2
    uint8_t FtpSupported; // 3
    uint8_t PtzSupported; // 4
    uint8_t LogSupported; // 5
    uint8_t VoiceSupported; // 6, whatever the device type
    uint8_t Reserved7;
    int32_t ChannelCount; // 8
    int32_t ChannelCount2; // 12
    int32_t AlarmOutCount; // 16
    uint8_t Enable; // 20
    uint8_t Reserved21[3];
    int32_t Area[4]; // 24: x, y, width, height in 1/8192 of the picture
    Tesra_AlarmLinkage Linkage; // 40
    Tesra_AlarmVoiceList Voices; // 2604
};

// --- 302 and 361: human detection, vehicle shape --------------------------
// The first TESRA_CARSHAPE_PART bytes of a channel entry are the vehicle-shape
// detection record the configuration library sends on its own.
struct Tesra_HumanDetectEntry
{
    uint8_t Enable; // 0
    uint8_t Reserved1[3];
    int32_t WanderingTime; // 4, seconds
    int32_t Sensitivity; // 8, 1 to 6
    Tesra_AlarmLinkage Linkage; // 12
};

enum : int { TESRA_CARSHAPE_PART = 2570 };

struct HUMAN_MOTION_DETECT_CONFIG
{
    uint8_t PhoneReportSupported; // 0
    uint8_t RecordSupported; // 1
    uint8_t SnapSupported; // 2
    uint8_t FtpSupported; // 3
    uint8_t PtzSupported; // 4
    uint8_t LogSupported; // 5
    uint8_t VoiceSupportedType2; // 6
    uint8_t VoiceSupported; // 7
    int32_t ChannelCount; // 8
    int32_t ChannelCount2; // 12
    int32_t AlarmOutCount; // 16
    Tesra_HumanDetectEntry Entries[TESRA_ALARM_CHANNELS]; // 20
    Tesra_AlarmVoiceList VoicesType2; // 164884
    Tesra_AlarmVoiceList Voices; // 180488
};

// --- 345: parking-lot detection (device command 328) ----------------------
struct Tesra_PgsDistrict
{
    int32_t X, Y, Width, Height; // 1/8192 of the picture
};

struct Tesra_PgsDetectParam
{
    int32_t CityIndex; // 0: 0 = "A" ... 25 = "Z"
    int32_t ProvinceIndex; // 4: 0 to 35
    uint8_t Reserved8[4];
    Tesra_PgsDistrict Districts[7]; // 12
    int32_t MaxPlate; // 124
    int32_t MinPlate; // 128
    int32_t DistrictCount; // 132
};

struct Tesra_ParkingDetectEntry
{
    uint8_t Enable; // 0
    uint8_t SaveLog; // 1
    uint8_t Reserved2[2];
    Tesra_PgsDetectParam Param; // 4
    uint8_t Reserved140[4];
};

struct Tesra_ParkingDetectConfig
{
    Tesra_ParkingDetectEntry Channels[TESRA_ALARM_CHANNELS]; // entry c at 144 * c
};

// --- 51: alarm outputs ----------------------------------------------------
// Mode of an output entry.
enum : int32_t { TESRA_ALARM_OUT_AUTO = 0, TESRA_ALARM_OUT_MANUAL = 1, TESRA_ALARM_OUT_CLOSED = 2 };

struct Tesra_AlarmOutEntry
{
    int32_t Mode; // TESRA_ALARM_OUT_*
    int32_t Status; // not 0: the output is switched on
};

// Count says how many leading entries describe the device's outputs.
struct ALARM_OUT_CONFIG_INFO
{
    uint8_t Reserved0[12];
    int32_t Count; // 12
    Tesra_AlarmOutEntry Outputs[64]; // 16 + 8 * n
};

#pragma pack(pop)

// The custom alarm voice file: raw A-law, 8000 Hz, mono, no header.
enum : int { TESRA_CUSTOM_VOICE_MAX_BYTES = 40960 };

// Sizes.
static_assert(sizeof(Tesra_AlarmPtzLink) == 8, "PTZ entry is 8 bytes");
static_assert(sizeof(Tesra_AlarmLinkage) == 2564, "linkage block is 2564 bytes");
static_assert(sizeof(Tesra_AlarmVoice) == 156, "voice entry is 156 bytes");
static_assert(sizeof(Tesra_AlarmVoiceList) == 15604, "voice list is 15604 bytes");
static_assert(sizeof(Tesra_AbnormalEventPlain) == 2568, "abnormality event 0 is 2568 bytes");
static_assert(sizeof(Tesra_AbnormalEventFailure) == 2580, "abnormality event 2 is 2580 bytes");
static_assert(sizeof(Tesra_AbnormalEventSpace) == 2588, "abnormality event 1 is 2588 bytes");
static_assert(sizeof(Tesra_AbnormalEventNet) == 2568, "abnormality events 3 and 4 are 2568 bytes");
static_assert(sizeof(ABNORMAL_ALARM_CONFIG_INFO) == 12888, "record 46 is 12888 bytes");
static_assert(sizeof(Tesra_MotionChannelSettings) == 2704, "motion channel settings are 2704 bytes");
static_assert(sizeof(Tesra_HumanRuleEntry) == 1056, "humanoid rule entry is 1056 bytes");
static_assert(sizeof(Tesra_HumanRuleCapability) == 36, "rule capability entry is 36 bytes");
static_assert(sizeof(MOTION_ALARM_CONFIG_INFO) == 122140, "record 47 is 122140 bytes");
static_assert(sizeof(SHELTER_ALARM_CONFIG_INFO) == 33800, "record 48 is 33800 bytes");
static_assert(sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO) == 33796, "record 49 is 33796 bytes");
static_assert(sizeof(BLUR_CHECK_ALARM_CONFIG_INFO) == 2596, "record 73 is 2596 bytes");
static_assert(sizeof(FACE_CHECK_ALARM_CONFIG_INFO) == 18208, "record 74 is 18208 bytes");
static_assert(sizeof(Tesra_HumanDetectEntry) == 2576, "human detection entry is 2576 bytes");
static_assert(sizeof(HUMAN_MOTION_DETECT_CONFIG) == 196092, "records 302 and 361 are 196092 bytes");
static_assert(sizeof(Tesra_PgsDetectParam) == 136, "parking parameters are 136 bytes");
static_assert(sizeof(Tesra_ParkingDetectEntry) == 144, "parking entry is 144 bytes");
static_assert(sizeof(Tesra_ParkingDetectConfig) == 9216, "record 345 is 9216 bytes");

// The linkage block.
static_assert(offsetof(Tesra_AlarmLinkage, RecordDelay) == 0x080, "record delay at 0x080");
static_assert(offsetof(Tesra_AlarmLinkage, TourChannels) == 0x084, "tour channels at 0x084");
static_assert(offsetof(Tesra_AlarmLinkage, SnapChannels) == 0x104, "snapshot channels at 0x104");
static_assert(offsetof(Tesra_AlarmLinkage, AlarmOutputs) == 0x184, "alarm outputs at 0x184");
static_assert(offsetof(Tesra_AlarmLinkage, Interval) == 0x284, "interval at 0x284");
static_assert(offsetof(Tesra_AlarmLinkage, AlarmOutDelay) == 0x288, "alarm-out delay at 0x288");
static_assert(offsetof(Tesra_AlarmLinkage, Ptz) == 0x28C, "PTZ table at 0x28C");
static_assert(offsetof(Tesra_AlarmLinkage, WeekPlan) == 0x48C, "week plan at 0x48C");
static_assert(offsetof(Tesra_AlarmLinkage, RecordOn) == 0x924, "record on at 0x924");
static_assert(offsetof(Tesra_AlarmLinkage, ShowMessage) == 0x929, "show message at 0x929");
static_assert(offsetof(Tesra_AlarmLinkage, Beep) == 0x92C, "beep at 0x92C");
static_assert(offsetof(Tesra_AlarmLinkage, Voice) == 0x92D, "voice at 0x92D");
static_assert(offsetof(Tesra_AlarmLinkage, FtpUpload) == 0x92E, "FTP at 0x92E");
static_assert(offsetof(Tesra_AlarmLinkage, WriteLog) == 0x930, "write log at 0x930");
static_assert(offsetof(Tesra_AlarmLinkage, AlarmLights) == 0x932, "alarm lights at 0x932");
static_assert(offsetof(Tesra_AlarmLinkage, VoiceId) == 0x9F8, "voice id at 0x9F8");
static_assert(offsetof(Tesra_AlarmLinkage, VoiceId) + 4 <= TESRA_ALARM_LINKAGE_SHORT, "short block keeps the voice id");
static_assert(offsetof(Tesra_AlarmVoiceList, Entries) == 4, "voice entries at 4");

// 46.
static_assert(offsetof(ABNORMAL_ALARM_CONFIG_INFO, NetRecordLinkage) == 0x0A, "network record flag at 0x0A");
static_assert(offsetof(ABNORMAL_ALARM_CONFIG_INFO, StorageMissing) == 0x0010, "event 0 at 0x0010");
static_assert(offsetof(ABNORMAL_ALARM_CONFIG_INFO, StorageFailure) == 0x0A18, "event 2 at 0x0A18");
static_assert(offsetof(ABNORMAL_ALARM_CONFIG_INFO, StorageLack) == 0x142C, "event 1 at 0x142C");
static_assert(offsetof(ABNORMAL_ALARM_CONFIG_INFO, NetAbort) == 0x1E48, "event 4 at 0x1E48");
static_assert(offsetof(ABNORMAL_ALARM_CONFIG_INFO, IpConflict) == 0x2850, "event 3 at 0x2850");
static_assert(offsetof(ABNORMAL_ALARM_CONFIG_INFO, StorageMissing.TimedInterval) == 0x0A14, "event 0 timer at 0x0A14");
static_assert(offsetof(ABNORMAL_ALARM_CONFIG_INFO, StorageFailure.AutoReboot) == 0x1420, "auto reboot at 0x1420");
static_assert(offsetof(ABNORMAL_ALARM_CONFIG_INFO, StorageLack.Linkage) == 0x1434, "event 1 linkage at 0x1434");
static_assert(offsetof(ABNORMAL_ALARM_CONFIG_INFO, NetAbort.Linkage) == 0x1E4C, "event 4 linkage at 0x1E4C");
static_assert(
    offsetof(ABNORMAL_ALARM_CONFIG_INFO, IpConflict.Linkage) + offsetof(Tesra_AlarmLinkage, ShowMessage) == 0x317D,
    "event 3 show message at 0x317D");

// 47.
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, ChannelCount) == 0x0C, "channel count at 0x0C");
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, GridRows) == 0x18, "grid rows at 0x18");
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, Settings.Sensitivity) == 0x24, "sensitivity at 0x24");
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, Settings.Region) == 0x28, "region at 0x28");
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, Settings.Linkage) == 0x0A8, "motion linkage at 0x0A8");
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, Settings.Linkage.Interval) == 0x32C, "motion interval at 0x32C");
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, Settings.RegionGridFlag) == 0xAAC, "grid flag at 0xAAC");
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, IpcSettings) == 0x0AB0, "IPC settings at 0x0AB0");
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, IpcSettings.Linkage.Voice) == 0x1465, "IPC alarm flag at 0x1465");
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, IpcSettings.Linkage.VoiceId) == 0x1530, "IPC voice at 0x1530");
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, HumanRules) == 0x01540, "rule entries at 0x01540");
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, RuleCapabilities) == 0x11D40, "capability entries at 0x11D40");
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, VoicesType2) == 0x12640, "voices (type 2) at 0x12640");
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, Voices) == 0x16334, "voices at 0x16334");
static_assert(offsetof(MOTION_ALARM_CONFIG_INFO, VoicesIpc) == 0x1A028, "IPC voices at 0x1A028");
static_assert(offsetof(Tesra_HumanRuleEntry, LinePoints) == 28, "line block at 28");
static_assert(offsetof(Tesra_HumanRuleEntry, LineDirection) == 36, "line direction at 36");
static_assert(offsetof(Tesra_HumanRuleEntry, AreaPointCount) == 104, "area block at 104");
static_assert(offsetof(Tesra_HumanRuleEntry, AreaDirection) == 140, "area direction at 140");
static_assert(offsetof(Tesra_HumanRuleEntry, Reserved208) == 208, "rule tail at 208");
static_assert(offsetof(Tesra_HumanRuleCapability, PolygonShapes) == 16, "polygon shapes at 16");
static_assert(offsetof(Tesra_HumanRuleCapability, LineDirections) == 24, "line directions at 24");
static_assert(offsetof(Tesra_HumanRuleCapability, AreaDirections) == 32, "area directions at 32");

// 50.
static_assert(sizeof(ALARM_IN_INFO) == 2572, "alarm input entry is 2572 bytes");
static_assert(sizeof(ALARM_IN_CONFIG_INFO) == 198420, "record 50 is 198420 bytes");
static_assert(offsetof(ALARM_IN_CONFIG_INFO, LocalInputCount) == 16, "local input count at 16");
static_assert(offsetof(ALARM_IN_CONFIG_INFO, Local) == 164640, "local input at 164640");
static_assert(offsetof(ALARM_IN_CONFIG_INFO, Voices) == 182816, "alarm input voices at 182816");

// 48.
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Enable) == 0x14, "masking on at 0x14");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Sensitivity) == 0x18, "masking sensitivity at 0x18");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Linkage) == 0x1C, "masking linkage at 0x1C");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Linkage.RecordDelay) == 0x9C, "masking record delay at 0x9C");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Linkage.AlarmOutDelay) == 0x2A4, "masking out delay at 0x2A4");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Linkage.Ptz) == 0x2A8, "masking PTZ at 0x2A8");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Linkage.RecordOn) == 0x940, "masking record on at 0x940");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Linkage.Beep) == 0x948, "masking beep at 0x948");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Linkage.WriteLog) == 0x94C, "masking write log at 0x94C");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Linkage.VoiceId) == 0xA14, "masking voice id at 0xA14");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, VoicesType2) == 0x0A20, "masking voices (type 2) at 0x0A20");
static_assert(offsetof(SHELTER_ALARM_CONFIG_INFO, Voices) == 0x4714, "masking voices at 0x4714");

// 49.
static_assert(offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Enable) == 0x14, "video loss on at 0x14");
static_assert(offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Linkage) == 0x18, "video loss linkage at 0x18");
static_assert(offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Linkage.RecordDelay) == 0x98, "video loss record delay at 0x98");
static_assert(offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Linkage.Interval) == 0x29C, "video loss interval at 0x29C");
static_assert(offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Linkage.AlarmOutDelay) == 0x2A0, "video loss out delay at 0x2A0");
static_assert(offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Linkage.Ptz) == 0x2A4, "video loss PTZ at 0x2A4");
static_assert(offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Linkage.WeekPlan) == 0x4A4, "video loss plan at 0x4A4");
static_assert(offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Linkage.RecordOn) == 0x93C, "video loss record on at 0x93C");
static_assert(offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Linkage.WriteLog) == 0x948, "video loss write log at 0x948");
static_assert(offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Linkage.VoiceId) == 0xA10, "video loss voice id at 0xA10");
static_assert(offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, VoicesType2) == 0x0A1C, "video loss voices (type 2) at 0x0A1C");
static_assert(offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Voices) == 0x4710, "video loss voices at 0x4710");

// 73 and 74.
static_assert(offsetof(BLUR_CHECK_ALARM_CONFIG_INFO, Level) == 24, "blur level at 24");
static_assert(offsetof(BLUR_CHECK_ALARM_CONFIG_INFO, Linkage) == 32, "blur linkage at 32");
static_assert(offsetof(BLUR_CHECK_ALARM_CONFIG_INFO, Linkage.VoiceId) == 2584, "blur voice id at 2584");
static_assert(offsetof(FACE_CHECK_ALARM_CONFIG_INFO, Area) == 24, "face area at 24");
static_assert(offsetof(FACE_CHECK_ALARM_CONFIG_INFO, Linkage) == 40, "face linkage at 40");
static_assert(offsetof(FACE_CHECK_ALARM_CONFIG_INFO, Linkage.AlarmOutDelay) == 688, "face out delay at 688");
static_assert(offsetof(FACE_CHECK_ALARM_CONFIG_INFO, Linkage.VoiceId) == 2592, "face voice id at 2592");
static_assert(offsetof(FACE_CHECK_ALARM_CONFIG_INFO, Voices) == 2604, "face voices at 2604");

// 302 and 361.
static_assert(offsetof(HUMAN_MOTION_DETECT_CONFIG, Entries) == 20, "channel entries at 20");
static_assert(offsetof(HUMAN_MOTION_DETECT_CONFIG, VoicesType2) == 164884, "human voices (type 2) at 164884");
static_assert(offsetof(HUMAN_MOTION_DETECT_CONFIG, Voices) == 180488, "human voices at 180488");
static_assert(offsetof(Tesra_HumanDetectEntry, Linkage) == 12, "entry linkage at 12");
static_assert(offsetof(Tesra_HumanDetectEntry, Linkage.RecordOn) == 2352, "entry flags from 2352");
static_assert(offsetof(Tesra_HumanDetectEntry, Linkage.AlarmLights) == 2366, "entry alarm lights at 2366");
static_assert(offsetof(Tesra_HumanDetectEntry, Linkage.VoiceId) == 2564, "entry voice id at 2564");
static_assert(offsetof(Tesra_HumanDetectEntry, Linkage.VoiceId) + 6 == TESRA_CARSHAPE_PART,
    "the vehicle-shape part ends two bytes after the voice id");

// 345.
static_assert(offsetof(Tesra_PgsDetectParam, Districts) == 12, "districts at 12");
static_assert(offsetof(Tesra_PgsDetectParam, MaxPlate) == 124, "max plate at 124");
static_assert(offsetof(Tesra_PgsDetectParam, DistrictCount) == 132, "district count at 132");
static_assert(offsetof(Tesra_ParkingDetectEntry, Param) == 4, "parking parameters at 4");
static_assert(offsetof(Tesra_ParkingDetectEntry, Param.CityIndex) == 4, "city at entry offset 4");
static_assert(offsetof(Tesra_ParkingDetectEntry, Param.MinPlate) == 132, "min plate at entry offset 132");

// 51.
static_assert(sizeof(ALARM_OUT_CONFIG_INFO) == 528, "alarm output record is 528 bytes");
static_assert(offsetof(ALARM_OUT_CONFIG_INFO, Count) == 12, "output count at 12");
static_assert(offsetof(ALARM_OUT_CONFIG_INFO, Outputs) == 16, "output entries from 16");
