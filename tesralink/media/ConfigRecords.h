// Records exchanged with the configuration library: their layouts are fixed
// by the library (byte offsets, little-endian), so each is packed and its
// size and offsets are checked here.
#pragma once

#include "tesralink/TesraAlarmRecords.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The car-shape detection record: set command 65540, name index 23.
struct PtzLinkEntry
{
    int32_t type; // 0 none, 1 preset, 2 tour, 3 pattern
    int32_t value;
};

// Seven 32-bit values make 28 bytes, so the 7 by 6 table in CarShapeAlarmRecord takes 42 * 28 =
// 1176 bytes.
struct TimeSectionEntry
{
    int32_t enable;
    int32_t startHour;
    int32_t startMinute;
    int32_t startSecond;
    int32_t endHour;
    int32_t endMinute;
    int32_t endSecond;
};

// The record relies on packing: ShowInfoMask starts at the odd offset 2367, and the total of 2570
// is not a multiple of 4, so default alignment would add bytes at the end. Fields may be renamed
// freely, but changing a type, a width or the order moves what follows and stops the build at the
// checks below.
struct CarShapeAlarmRecord
{
    uint8_t Enable;
    // Fills bytes 1 to 3, so that LoiterLatch starts at 4.
    uint8_t Reserved1[3];
    int32_t LoiterLatch;
    int32_t Level;
    // Each mask of 128 bytes pushes the next field on by that much: this one runs from 12 to 139,
    // and RecordLatch follows at 140.
    uint8_t RecordMask[128];
    int32_t RecordLatch;
    uint8_t TourMask[128];
    uint8_t SnapShotMask[128];
    uint8_t AlarmOutMask[128];
    uint8_t MatrixMask[128];
    int32_t EventLatch;
    int32_t AlarmOutLatch;
    // 32 entries of 8 bytes take 256 bytes, from 664 up to 920.
    PtzLinkEntry PtzLink[32];
    // Named after its offset. It spans 920 to 1175 and has to stay, because TimeSection must begin
    // at 1176.
    uint8_t Reserved920[256];
    // Begins at 1176 and ends just before 2352, where the one-byte flags start.
    TimeSectionEntry TimeSection[7][6];
    // Fourteen one-byte flags run from here to MsgtoNetEnable, at 2352 to 2365, which puts
    // ShowInfo at 2366. A flag added among them would shift the mask and text behind them.
    uint8_t RecordEnable;
    uint8_t TourEnable;
    uint8_t SnapEnable;
    uint8_t AlarmOutEnable;
    uint8_t PtzEnable;
    uint8_t TipEnable;
    uint8_t MailEnable;
    uint8_t MessageEnable;
    uint8_t BeepEnable;
    uint8_t VoiceEnable;
    uint8_t FTPEnable;
    uint8_t MatrixEnable;
    uint8_t LogEnable;
    uint8_t MsgtoNetEnable;
    uint8_t ShowInfo;
    uint8_t ShowInfoMask[128];
    // Covers 2495 to 2558, terminator included if there is one.
    char AlarmInfo[64];
    // One byte at 2559 that brings VoiceTipInterval to 2560.
    uint8_t Reserved2559;
    int32_t VoiceTipInterval;
    int32_t VoiceType;
    uint8_t ShortMsgEnable;
    uint8_t MultimediaMsgEnable;
};

// The size check catches a change at the tail that the offset checks miss: VoiceType ends at 2568,
// and the two one-byte flags after it give 2570.
static_assert(sizeof(CarShapeAlarmRecord) == 2570, "car-shape record is 2570 bytes");
static_assert(offsetof(CarShapeAlarmRecord, LoiterLatch) == 4, "LoiterLatch at 4");
static_assert(offsetof(CarShapeAlarmRecord, RecordMask) == 12, "RecordMask at 12");
static_assert(offsetof(CarShapeAlarmRecord, RecordLatch) == 140, "RecordLatch at 140");
static_assert(offsetof(CarShapeAlarmRecord, TourMask) == 144, "TourMask at 144");
static_assert(offsetof(CarShapeAlarmRecord, SnapShotMask) == 272, "SnapShotMask at 272");
static_assert(offsetof(CarShapeAlarmRecord, AlarmOutMask) == 400, "AlarmOutMask at 400");
static_assert(offsetof(CarShapeAlarmRecord, MatrixMask) == 528, "MatrixMask at 528");
static_assert(offsetof(CarShapeAlarmRecord, EventLatch) == 656, "EventLatch at 656");
static_assert(offsetof(CarShapeAlarmRecord, AlarmOutLatch) == 660, "AlarmOutLatch at 660");
static_assert(offsetof(CarShapeAlarmRecord, PtzLink) == 664, "PtzLink at 664");
static_assert(offsetof(CarShapeAlarmRecord, TimeSection) == 1176, "TimeSection at 1176");
static_assert(offsetof(CarShapeAlarmRecord, RecordEnable) == 2352, "flags from 2352");
static_assert(offsetof(CarShapeAlarmRecord, ShowInfo) == 2366, "ShowInfo at 2366");
static_assert(offsetof(CarShapeAlarmRecord, ShowInfoMask) == 2367, "ShowInfoMask at 2367");
static_assert(offsetof(CarShapeAlarmRecord, AlarmInfo) == 2495, "AlarmInfo at 2495");
static_assert(offsetof(CarShapeAlarmRecord, VoiceTipInterval) == 2560, "VoiceTipInterval at 2560");
static_assert(offsetof(CarShapeAlarmRecord, VoiceType) == 2564, "VoiceType at 2564");
static_assert(offsetof(CarShapeAlarmRecord, ShortMsgEnable) == 2568, "ShortMsgEnable at 2568");
// The record is the first bytes of a channel entry of the human detection
// record the pages exchange (id 361): the same fields at the same places.
static_assert(sizeof(CarShapeAlarmRecord) == TESRA_CARSHAPE_PART, "car-shape record is the entry's first part");
// Linkage is a nested struct, so its offset in the entry is added to the member's offset within
// it. These checks compare where a field starts, not its width or type.
static_assert(offsetof(CarShapeAlarmRecord, RecordMask)
        == offsetof(Tesra_HumanDetectEntry, Linkage) + offsetof(Tesra_AlarmLinkage, RecordChannels),
    "record channels line up");
static_assert(offsetof(CarShapeAlarmRecord, PtzLink)
        == offsetof(Tesra_HumanDetectEntry, Linkage) + offsetof(Tesra_AlarmLinkage, Ptz),
    "PTZ table lines up");
static_assert(offsetof(CarShapeAlarmRecord, ShowInfo)
        == offsetof(Tesra_HumanDetectEntry, Linkage) + offsetof(Tesra_AlarmLinkage, AlarmLights),
    "alarm lights line up");
static_assert(offsetof(CarShapeAlarmRecord, VoiceType)
        == offsetof(Tesra_HumanDetectEntry, Linkage) + offsetof(Tesra_AlarmLinkage, VoiceId),
    "voice id lines up");

// The first 144 bytes of most by-name records: the answer's own head.
struct ConfigAnswerHead
{
    // 120 bytes of name, 4 of result and 20 of session text give the 144 bytes at which the
    // records below start their own data.
    char Name[120];
    int32_t Ret;
    char SessionID[20];
};
static_assert(sizeof(ConfigAnswerHead) == 144, "answer head is 144 bytes");

// After the 144-byte head, three integers bring Speeds to 156. Its 16 values take 64 bytes, so
// Status is at 220, and three more integers put Version at 232, which ends at 332.
struct ChannelCameraAbilityInfo
{
    ConfigAnswerHead Head;
    int32_t Count;
    int32_t ElecLevel;
    int32_t Luminace;
    uint32_t Speeds[16];
    int32_t Status;
    int32_t SupportIntellDoubleLight;
    int32_t SupportPreventOverExpo;
    char Version[100];
};
static_assert(sizeof(ChannelCameraAbilityInfo) == 332, "camera ability is 332 bytes");
static_assert(offsetof(ChannelCameraAbilityInfo, Speeds) == 156, "Speeds at 156");
static_assert(offsetof(ChannelCameraAbilityInfo, Status) == 220, "Status at 220");
static_assert(offsetof(ChannelCameraAbilityInfo, Version) == 232, "Version at 232");

struct ChannelFlagsInfo
{
    ConfigAnswerHead Head;
    // 64 bytes behind the head give 144 + 64 = 208.
    uint8_t Flags[64];
};
static_assert(sizeof(ChannelFlagsInfo) == 208, "channel flags are 208 bytes");

struct HumanRuleLimitInfo
{
    ConfigAnswerHead Head;
    uint8_t ShowRule;
    uint8_t ShowTrack;
    uint8_t Sensitivity;
    uint8_t SupportArea;
    uint8_t SupportLine;
    // The five one-byte fields before it occupy 144 to 148. These three bytes complete the gap to
    // 152, where the 32-bit fields start.
    uint8_t Reserved149[3];
    // Seven 32-bit fields from here to dwAreaDirect take 28 bytes, 152 to 179.
    uint32_t dwLowObjectType;
    uint32_t dwHighObjectType;
    uint32_t dwAreaLine;
    int32_t LineNum;
    uint32_t dwLineDirect;
    int32_t AreaNum;
    uint32_t dwAreaDirect;
};
static_assert(sizeof(HumanRuleLimitInfo) == 180, "human rule limits are 180 bytes");
static_assert(offsetof(HumanRuleLimitInfo, dwLowObjectType) == 152, "dwLowObjectType at 152");
static_assert(offsetof(HumanRuleLimitInfo, dwAreaDirect) == 176, "dwAreaDirect at 176");

struct QuestionDeliveryInfo
{
    ConfigAnswerHead Head;
    int32_t Count;
    // Seven fixed slots of 256 bytes take 1792 bytes, and with the head and Count that makes 144 +
    // 4 + 1792 = 1940. Count must not be used as an index limit beyond 7.
    char Questions[7][256];
};
static_assert(sizeof(QuestionDeliveryInfo) == 1940, "questions are 1940 bytes");

// 156 bytes per entry. The width of the text decides where AlarmKind lands in VoiceTipTypeInfo,
// because 100 entries precede it.
struct VoiceTipEntry
{
    int32_t VoiceEnum;
    char VoiceText[152];
};

struct VoiceTipTypeInfo
{
    ConfigAnswerHead Head;
    int32_t Count;
    // The table has its full size whatever Count says: 148 + 100 * 156 = 15748, which is the
    // offset of AlarmKind. A loop over it has to stop at 100 even if Count is larger.
    VoiceTipEntry Entries[100];
    int32_t AlarmKind; // input of name index 24: 0 to 5
};
static_assert(sizeof(VoiceTipTypeInfo) == 15752, "voice tips are 15752 bytes");
static_assert(offsetof(VoiceTipTypeInfo, AlarmKind) == 15748, "AlarmKind at 15748");

// The device's ability record: one flag byte per ability.
struct SDK_SYSTEM_FUNCTION_EX
{
    uint8_t Flags[230];
};
static_assert(sizeof(SDK_SYSTEM_FUNCTION_EX) == 230, "ability record is 230 bytes");
// Indexes into Flags, so a constant added here must stay below 230.
constexpr int kAbilitySupportAcrossIPCTalk = 204;
constexpr int kAbilitySupportAIBox = 227;

// General records kept by the device as JSON (commands 66541 to 66543).
struct GeneralRecord
{
    int32_t LocalNo;
    int32_t OverWrite;
    // The two one-byte fields at 8 and 9 are signed, unlike the unsigned flags of the other
    // records.
    int8_t IranCalendarEnable;
    int8_t FontSize;
    // Bytes 10 and 11, which bring MachineName to 12. Its 64 bytes end at 76, and four integers
    // then reach the size of 92.
    uint8_t Reserved10[2];
    char MachineName[64];
    int32_t VideoOutPut;
    int32_t AutoLogout;
    int32_t ScreenAutoShutDown;
    int32_t ScreenSaveTime;
};
static_assert(sizeof(GeneralRecord) == 92, "general record is 92 bytes");
static_assert(offsetof(GeneralRecord, MachineName) == 12, "MachineName at 12");
static_assert(offsetof(GeneralRecord, ScreenSaveTime) == 88, "ScreenSaveTime at 88");

// Six integers, 24 bytes. LocationRecord holds two in a row, so DSTEnd is at 64 + 24 = 88 and the
// record ends at 112.
struct DstTime
{
    int32_t Year;
    int32_t Month;
    int32_t Week;
    int32_t Day;
    int32_t Hour;
    int32_t Minute;
};

struct LocationRecord
{
    // The two texts take 8 + 32 = 40 bytes, and the six integers from DateFormat on take 24 more,
    // up to DSTStart at 64.
    char VideoFormat[8];
    char Language[32];
    int32_t DateFormat; // 1 MMDDYY, 2 DDMMYY, 0 YYMMDD
    int32_t DateSeparator; // 1 "-", 2 "/", 0 "."
    int32_t TimeFormat; // 0 for a 12-hour clock, 1 for 24 hours
    int32_t DSTRule;
    int32_t WorkDay;
    int32_t IranCalendar;
    DstTime DSTStart;
    DstTime DSTEnd;
};
static_assert(sizeof(LocationRecord) == 112, "location record is 112 bytes");
static_assert(offsetof(LocationRecord, DateFormat) == 40, "DateFormat at 40");
static_assert(offsetof(LocationRecord, DSTStart) == 64, "DSTStart at 64");
static_assert(offsetof(LocationRecord, DSTEnd) == 88, "DSTEnd at 88");

struct TimeRecord
{
    int32_t Year;
    int32_t Month;
    int32_t Day;
    // Sits at 12, between the date and the clock fields. Without it Hour would move from 16 to 12.
    int32_t Reserved12;
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
};
static_assert(sizeof(TimeRecord) == 28, "time record is 28 bytes");

#pragma pack(pop)
