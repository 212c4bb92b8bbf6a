// The configuration records of decoders, plate cameras and lighting
// controllers as the device sends them (little-endian, packed): the digital
// channel record (63), the remote channel offer (64), the counted search
// answer (65), the network change of a found device (66), the
// decoder channel states (70), the channel modes (71), the plate check
// record (72, also function code 12), the face-motion record (344), the
// LED screen records of a plate camera (function codes 3 and 8), the
// lighting records (308, 309), the system version (1) and the general
// settings with the clock (39).
// One header for the GUI pages, the configuration library's stand-in and the
// simulator, so the three agree byte for byte; every size and the offsets the
// pages rely on are checked below.
//
// Bytes named Reserved* are the device's: the pages edit a record in place
// and send those bytes back as they came.
//
// Header only, C++; it includes nothing but the alarm records (the plate
// check record embeds their linkage block). The client's configuration codes
// and function codes of them are in tesralink/TesraDeviceRecords.h.
#pragma once

#include "AlarmRecords.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

enum : int {
    TESRA_DIGIT_CHANNELS = 64, // digital channel entries of record 63
    TESRA_DIGIT_REMOTE_CONFIGS = 32, // remote configurations per digital channel
    TESRA_DECODER_STATES = 64, // entries of the decoder channel states
    TESRA_NET_DEV_LIST = 256, // entries of a counted search answer
    TESRA_CHANNEL_MODES = 32, // mode and module entries of record 71
    TESRA_CHANNEL_MODULE_STATES = 64, // per-channel states of a custom module
};

// --- 63: digital channels ---------------------------------------------------
// One remote source of a digital channel. Texts are NUL-terminated; an empty
// IpAddress marks the slot unused.
struct DIGIT_REMOTE_CONFIG
{
    uint8_t Enable; // 0
    char UserName[64]; // 1
    char Password[64]; // 65
    char IpAddress[131]; // 129
    int32_t Protocol; // 260: 0 NETIP, 1 ONVIF
    int32_t Port; // 264
    int32_t RemoteChannel; // 268, from 0
    int32_t Reserved272; // 272
    char ConfigName[64]; // 276
    int32_t DeviceType; // 340: 0 IPC, 1 DVR, 2 HVR
    int32_t StreamType; // 344: 0 main, 1 extra
    uint8_t Reserved348[256]; // 348
};

struct DIGIT_CHANNEL_ENTRY
{
    uint8_t Enable; // 0
    uint8_t Reserved1[3];
    int32_t ConnectMode; // 4: 0 SingleLink, else MulLink
    int32_t TourTime; // 8, seconds
    int32_t SingleLinkConfig; // 12: slot number from 1; 0 none
    uint8_t TimeSync; // 16
    uint8_t Reserved17[3];
    DIGIT_REMOTE_CONFIG RemoteConfigs[TESRA_DIGIT_REMOTE_CONFIGS]; // 20
    uint8_t Reserved19348[4];
    uint8_t NoSyncResolution; // 19352
    uint8_t Reserved19353[3];
};

struct DIGIT_CHANNEL_CONFIG_INFO
{
    uint8_t TimeSyncFixed; // 0
    uint8_t TimeSyncModeUsed; // 1
    uint8_t ShowTimeSyncMode; // 2
    uint8_t DecodePriorityUsed; // 3
    int32_t ChannelCount; // 4
    int32_t FirstChannelNo; // 8
    uint32_t DecodePriorityLevels[7]; // 12
    uint32_t DecodePriority[TESRA_DIGIT_CHANNELS]; // 40
    DIGIT_CHANNEL_ENTRY Channels[TESRA_DIGIT_CHANNELS]; // 296
    int32_t TimeSyncMode[TESRA_DIGIT_CHANNELS]; // 1239080
};

// --- 70: decoder channel states ---------------------------------------------
// Texts; the list ends at the first entry with an empty ChannelName.
struct DigitalChannelStatus
{
    char ChannelName[64]; // 0
    char MaxResolution[50]; // 64
    char CurResolution[50]; // 114
    char ConnectStatus[50]; // 164
};

struct SDK_NetDecorderChnStatusAll
{
    DigitalChannelStatus Channels[TESRA_DECODER_STATES];
};

// --- 71: channel modes --------------------------------------------------------
// One mode: a channel count per resolution (bytes 0-20 the net channels, 32-52
// the virtual ones) and the playback numbers (6 and 38); see the page for the
// byte of each column.
struct CHANNEL_MODE_ENTRY
{
    uint8_t Counts[64];
};

// The custom channel module a mode allows.
struct CHANNEL_MODULE_ENTRY
{
    uint8_t AllowedCounts[64]; // 0: byte n-1 is 1 when n channels may be chosen
    int32_t DigitalLimit; // 64
    int32_t AnalogChannels; // 68
    int32_t TotalChannels; // 72
};

struct CHANNEL_MODE_CONFIG
{
    uint8_t PlaybackInfo; // 0
    uint8_t Reserved1[131];
    int32_t ModeCount; // 132
    CHANNEL_MODE_ENTRY Modes[TESRA_CHANNEL_MODES]; // 136
    int32_t CurrentMode; // 2184
    uint8_t CustomModule; // 2188
    uint8_t Reserved2[3];
    int32_t ModuleChannelCount; // 2192
    uint8_t ChannelStates[TESRA_CHANNEL_MODULE_STATES]; // 2196: 1 analog, 0 digital
    int32_t ModuleBound; // 2260
    CHANNEL_MODULE_ENTRY Modules[TESRA_CHANNEL_MODES]; // 2264
};

// --- 64: what a recorder offers for its remote channels ---------------------
struct DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO
{
    char Identification[64]; // 0
    uint8_t ProtocolChoice; // 64
    uint8_t MacOffered; // 65
    uint8_t NatOffered; // 66
    uint8_t CountedSearch; // 67: the search answers SDK_NetDevList, else short lists
    uint8_t NetSetOffered; // 68
    uint8_t HideStreamOnEdit; // 69
    uint8_t Reserved70[66];
    uint8_t HostIP[4]; // 136, first octet first
    uint8_t Submask[4]; // 140
    uint8_t Gateway[4]; // 144
    uint8_t Reserved148[68];
};

// --- 66: network settings of a device found by a recorder -------------------
// A device on the recorder's network; also the entry of the short search list.
// Addresses are four bytes, first octet first.
struct SDK_CONFIG_NET_COMMON
{
    char Name[64]; // 0
    uint8_t HostIP[4]; // 64
    uint8_t Submask[4]; // 68
    uint8_t Gateway[4]; // 72
    int32_t HttpPort; // 76
    int32_t TcpPort; // 80
    int32_t SslPort; // 84
    int32_t UdpPort; // 88
    int32_t MaxConnections; // 92
    int32_t ProtocolKind; // 96
    int32_t Reserved100; // 100
    int32_t Reserved104; // 104
    uint8_t CountedFlag; // 108
    char Mac[35]; // 109
};

// --- 65: devices a recorder found on its network (counted list) ------------
struct SDK_NetDevInfo
{
    char Name[64]; // 0
    uint8_t HostIP[4]; // 64
    uint8_t Submask[4]; // 68
    uint8_t Gateway[4]; // 72
    uint8_t Reserved76[132];
    int32_t Ports[8]; // 208: as SDK_CONFIG_NET_COMMON's HttpPort .. Reserved104
    uint8_t CountedFlag; // 240
    char Mac[32]; // 241
    char SerialNo[263]; // 273
};

struct SDK_NetDevList
{
    int32_t Count; // 0; entries beyond the array are not there
    SDK_NetDevInfo Devices[TESRA_NET_DEV_LIST]; // 4
};

// The change of a found device's network settings, with the credentials the
// device checks. PasswordForm 1: Password holds the password; 2: its Base64 text.
struct SDK_IPSetCfg
{
    int32_t Channel; // 0
    int32_t DeviceType; // 4: 0 IPC, 1 DVR, 2 HVR of a found device; 3 the slot's own device
    SDK_CONFIG_NET_COMMON Net; // 8
    char UserName[32]; // 152
    char Password[32]; // 184
    int32_t PasswordForm; // 216
};

// --- 72 and function code 12: plate check -----------------------------------
// Coordinates in 1/8192 of the picture's width (x, widths) or height (y);
// plate widths in pixels of a picture 1280 pixels wide.
struct Tesra_LPRAreaCfg
{
    int32_t City; // 0
    int32_t Province; // 4
    uint8_t PlateTypeMask; // 8
    uint8_t VehicleColorMask; // 9
    uint8_t VehicleSizeMask; // 10
    uint8_t Reserved11;
    int32_t VehicleBrandMask; // 12
    int32_t InLine[4]; // 16: x1, y1, x2, y2
    int32_t Area[4]; // 32: left, top, width, height
    uint8_t Reserved48[96];
    int32_t MaxPlateWidth; // 144
    int32_t MinPlateWidth; // 148
    uint8_t Reserved152[4];
};

struct PLATE_CHECK_ALARM_CONFIG_INFO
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
    Tesra_LPRAreaCfg Area; // 24
    Tesra_AlarmLinkage Linkage; // 180
};

// --- 344: face-motion detection, per channel --------------------------------
// The voice list a page offers depends on the device type: list A for device
// type 2, list B for the others, each switched on by its own flag byte.
struct FACEMOTION_CHECK_ALARM_CONFIG_INFO
{
    uint8_t PhoneReportSupported; // 0
    uint8_t Reserved1[3];
    uint8_t PtzSupported; // 4
    uint8_t LogSupported; // 5
    uint8_t VoiceSupportedType2; // 6
    uint8_t VoiceSupported; // 7
    int32_t ChannelCount; // 8
    int32_t ChannelCount2; // 12
    uint8_t Reserved16[4];
    uint8_t Enable; // 20
    uint8_t Reserved21[51];
    Tesra_AlarmLinkage Linkage; // 72
    Tesra_AlarmVoiceList VoicesType2; // 2636, list A
    Tesra_AlarmVoiceList Voices; // 18240, list B
};

// --- function codes 3 and 8: LED screen of a plate gate camera -------------
// One content item of a screen line. Item 7 (custom) carries its text,
// NUL-terminated UTF-8; every other item leaves the text zero.
struct Tesra_LPRLedItem
{
    uint8_t InUse; // 0: 1 used; an empty slot is all zero
    uint8_t Reserved1;
    uint8_t Line; // 2: 1 first line, 2 second line
    int8_t Item; // 3: content item 0-7
    char Text[120]; // 4
};

// The screen texts (function code 3): audio and four areas of 8 items each,
// In Idle, In Busy, Out Idle, Out Busy, used entries packed from slot 0.
struct Tesra_LPRLedSetRecord
{
    uint8_t AudioEnable; // 0
    uint8_t Reserved1[3];
    Tesra_LPRLedItem Areas[4][8]; // 4
};

// The number display (function code 8).
struct Tesra_LPRLedShowRecord
{
    int8_t ShowType; // 0: 0 free places, 1 amount
    int8_t LineNo; // 1: 1 or 2
    uint8_t Interval; // 2: seconds
    uint8_t Reserved3;
    int32_t Data; // 4
};

// --- function codes 5, 6, 7 and 10: gate, entry and exit, plate lists ------
// The list mode (function code 5): a black and a white entry of four signed
// bytes each. Match flags: bit 0 exact, 1 ignore Chinese, 2 similar
// characters, 3 plain characters (with a misunderstanding length of 1-3).
struct Tesra_LPRListModeEntry
{
    int8_t ListType; // 0: 0 black list, 1 white list
    int8_t WorkMode; // 1: 0 closed, 1 offline work, 2 always work
    int8_t MatchFlags; // 2
    int8_t MisLength; // 3
};

struct Tesra_LPRListModeRecord
{
    Tesra_LPRListModeEntry Black; // 0
    Tesra_LPRListModeEntry White; // 4
};

// Automatic gate control (function code 6): 1 on, 0 off; read, any other
// value than 0 is on.
struct Tesra_LPRGateRecord
{
    uint8_t EntryEnable; // 0
    uint8_t ExitEnable; // 1
};

// Entry or exit camera (function code 10). The name is NUL-terminated UTF-8,
// at most 23 bytes of text.
struct Tesra_LPREntryExitRecord
{
    int8_t CameraMode; // 0: 0 entry, 1 exit
    char CameraName[24]; // 1
};

// One plate list entry; dates as "yyyy-MM-dd", texts NUL-terminated.
struct Tesra_LPRListItemRecord
{
    char Plate[20]; // 0
    char BeginTime[24]; // 20
    char EndTime[24]; // 44
};

// The list operations of function code 7 travel in the request's length as
// list x 6 + operation (list 0 white, 1 black); the answer carries the
// sub-code in the channel's place. A search hands a buffer of 512 items
// (the first one the query) and 4 more bytes, with flag 512.
enum : int {
    TESRA_LPR_LIST_ADD = 0,
    TESRA_LPR_LIST_DELETE = 1,
    TESRA_LPR_LIST_UPDATE = 2,
    TESRA_LPR_LIST_SEEK = 3,
    TESRA_LPR_LIST_IMPORT = 4,
    TESRA_LPR_LIST_EXPORT = 5,
    TESRA_LPR_LIST_OPERATIONS = 6,
    TESRA_LPR_LIST_WHITE = 0,
    TESRA_LPR_LIST_BLACK = 1,
    TESRA_LPR_LIST_QUERY_ITEMS = 512,
    TESRA_LPR_LIST_QUERY_SIZE = 34820,
};

// --- function codes 0, 1, 4 and 11: the plate camera's quick settings --------
// Light (function code 0).
struct Tesra_LPRLightControlRecord
{
    int8_t Mode; // 0: 0 close, 1 open, 2 automatic adjustment
    int8_t Level; // 1: 1 to 10
    uint8_t Reserved2[2];
};

// Recognise now (function code 1).
struct Tesra_LPRRecognizeRecord
{
    uint8_t Trigger; // 0: 1
};

// Recognition mode (function code 4).
struct Tesra_LPRRecognizeModeRecord
{
    int8_t Mode; // 0: 0 video, 1 group coil, 2 automatic
    uint8_t Reserved1[3];
};

// Open the gate (function code 11).
struct Tesra_LPROpenGateRecord
{
    uint8_t Open; // 0: 1
    uint8_t Reserved1[3];
    int32_t Value; // 4: always 0
};

// --- 308 and 309: lighting ----------------------------------------------------
// A sensor field holding this is not connected.
enum : int32_t { SENSOR_NOT_CONNECTED = -1000 };

// One lamp channel. Power in hundredths of a percent; 0 and 255 mean off.
struct Tesra_EBM_Cfg
{
    char name[32]; // 0
    int8_t openHour; // 32
    int8_t openMinute; // 33
    uint8_t Reserved34[2];
    int8_t closeHour; // 36
    int8_t closeMinute; // 37
    uint8_t Reserved38[2];
    int32_t status; // 40
    int32_t mode; // 44
    int32_t protectTemp; // 48
    int32_t illumSet; // 52
    int32_t gearA; // 56
    int32_t gearB; // 60
    int32_t gearC; // 64
    int32_t gearD; // 68
    int32_t power; // 72
    int32_t tempModel; // 76
    int32_t illumModel; // 80
    uint8_t Reserved84[12];
};

// The whole controller (308): the clock, a version, the channel a request
// concerns (-1 all) and whether it changes the output alone.
struct Tesra_EBM_CfgAll
{
    int32_t year; // 0: minus 2000
    int32_t month; // 4
    int32_t day; // 8
    int32_t hour; // 12
    int32_t minute; // 16
    uint8_t Reserved20[44];
    char version[3]; // 64
    uint8_t Reserved67[29];
    int32_t channel; // 96
    uint8_t powerOnly; // 100
    uint8_t Reserved101[3];
    Tesra_EBM_Cfg channels[4]; // 104
    uint8_t Reserved488[28];
};

// The live state (309). Times as hour * 100 + minute.
struct Tesra_EBMSensorInfo
{
    int32_t illum1; // 0
    int32_t illum2; // 4
    int32_t temp1; // 8
    int32_t temp2; // 12
    int32_t humidity; // 16
    uint8_t rs485Ok; // 20
    uint8_t Reserved21[3];
    int32_t mode[4]; // 24
    int32_t power[4]; // 40
    int32_t status[4]; // 56
    int32_t openTime[4]; // 72
    int32_t closeTime[4]; // 88
    int32_t protectTemp[4]; // 104
    int32_t illumSet[4]; // 120
    int32_t year; // 136
    int32_t month; // 140
    int32_t day; // 144
    int32_t hour; // 148
    int32_t minute; // 152
    uint8_t Reserved156[12];
};

// --- 1 and 39: version and general settings ------------------------------
// One end of the daylight saving period. Week 0: by date (Day is the day of
// the month); week 1 to 5: by week (Day is the weekday, 0 Sunday).
struct DST_POINT
{
    int32_t Year;
    int32_t Month;
    int32_t Week;
    int32_t Day;
    int32_t Hour;
    int32_t Minute;
};

enum : int {
    GENERAL_LANGUAGE_SLOTS = 128,
    GENERAL_VIDEO_STANDARD_SLOTS = 3,
    GENERAL_NAME_SIZE = 64,
};

struct GENERAL_CONFIG_INFO
{
    uint8_t TimeZoneFlag; // 0: the device takes no time zone
    uint8_t Reserved1[219];
    int32_t TimeZone; // minutes west of UTC (UTC+08:00 is -480)
    uint8_t Reserved224[4];
    int32_t LanguageCount;
    char Languages[GENERAL_LANGUAGE_SLOTS][GENERAL_NAME_SIZE];
    int32_t VideoStandardCount;
    char VideoStandards[GENERAL_VIDEO_STANDARD_SLOTS][GENERAL_NAME_SIZE];
    int32_t Year;
    int32_t Month;
    int32_t Day;
    uint8_t Reserved8632[4];
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
    uint8_t Reserved8648[8];
    int32_t DiskFullAction; // 0 stop recording, 1 overwrite
    uint8_t Reserved8660[72];
    int32_t StandbyTime; // minutes
    int32_t VideoStandard; // index into VideoStandards
    int32_t Language; // index into the page's language table
    int32_t DateFormat;
    int32_t DateSeparator;
    int32_t TimeFormat; // 0 24-hour, 1 12-hour
    int32_t DstEnabled;
    uint8_t Reserved8760[4];
    DST_POINT DstStart;
    DST_POINT DstEnd;
};

struct SYSTEM_VIRSION_INFO
{
    char Version[64];
    int32_t Channels1;
    int32_t Channels2;
    int32_t ExtraChannels;
    int32_t AlarmIn;
    int32_t AlarmOut;
    int32_t RunTime; // minutes
    uint8_t CloudIdFlag;
    uint8_t Reserved89[3];
    int32_t BuildYear;
    int32_t BuildMonth;
    int32_t BuildDay;
    uint8_t Reserved104[4];
    int32_t BuildHour;
    int32_t BuildMinute;
    int32_t BuildSecond;
    uint8_t Reserved120[4];
    int32_t NatStatus;
    char NatStatusCode[256];
    char CloudId[128];
    char SecondId[128];
    int32_t HardwareFlag;
    char HardwareText[32];
    uint32_t VersionWord;
    int32_t UuidFlag;
    uint8_t Reserved684[72];
    char Uuid[320];
};

#pragma pack(pop)

static_assert(sizeof(DIGIT_REMOTE_CONFIG) == 604, "remote configuration is 604 bytes");
static_assert(sizeof(DIGIT_CHANNEL_ENTRY) == 19356, "digital channel entry is 19356 bytes");
static_assert(sizeof(DIGIT_CHANNEL_CONFIG_INFO) == 1239336, "record 63 is 1239336 bytes");
static_assert(sizeof(DigitalChannelStatus) == 214, "channel state is 214 bytes");
static_assert(sizeof(SDK_NetDecorderChnStatusAll) == 13696, "record 70 is 13696 bytes");
static_assert(sizeof(CHANNEL_MODE_ENTRY) == 64, "channel mode entry is 64 bytes");
static_assert(sizeof(CHANNEL_MODULE_ENTRY) == 76, "channel module entry is 76 bytes");
static_assert(sizeof(CHANNEL_MODE_CONFIG) == 4696, "record 71 is 4696 bytes");
static_assert(sizeof(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO) == 216, "record 64 is 216 bytes");
static_assert(sizeof(SDK_NetDevInfo) == 536, "counted search entry is 536 bytes");
static_assert(sizeof(SDK_NetDevList) == 137220, "counted search answer is 137220 bytes");
static_assert(sizeof(SDK_CONFIG_NET_COMMON) == 144, "network entry is 144 bytes");
static_assert(sizeof(SDK_IPSetCfg) == 220, "record 66 is 220 bytes");
static_assert(sizeof(Tesra_LPRAreaCfg) == 156, "plate area is 156 bytes");
static_assert(sizeof(PLATE_CHECK_ALARM_CONFIG_INFO) == 2744, "record 72 is 2744 bytes");
static_assert(sizeof(FACEMOTION_CHECK_ALARM_CONFIG_INFO) == 33844, "record 344 is 33844 bytes");
static_assert(sizeof(Tesra_LPRLedItem) == 124, "LED item is 124 bytes");
static_assert(sizeof(Tesra_LPRLedSetRecord) == 3972, "LED texts are 3972 bytes");
static_assert(sizeof(Tesra_LPRLedShowRecord) == 8, "LED number display is 8 bytes");
static_assert(sizeof(Tesra_LPRListModeRecord) == 8, "list mode is 8 bytes");
static_assert(sizeof(Tesra_LPRGateRecord) == 2, "gate control is 2 bytes");
static_assert(sizeof(Tesra_LPREntryExitRecord) == 25, "entry or exit is 25 bytes");
static_assert(sizeof(Tesra_LPRListItemRecord) == 68, "list item is 68 bytes");
static_assert(TESRA_LPR_LIST_QUERY_SIZE == TESRA_LPR_LIST_QUERY_ITEMS * sizeof(Tesra_LPRListItemRecord) + 4,
    "list query buffer is 512 items and 4 bytes");
static_assert(sizeof(Tesra_LPRLightControlRecord) == 4, "light control is 4 bytes");
static_assert(sizeof(Tesra_LPRRecognizeRecord) == 1, "recognise trigger is 1 byte");
static_assert(sizeof(Tesra_LPRRecognizeModeRecord) == 4, "recognition mode is 4 bytes");
static_assert(sizeof(Tesra_LPROpenGateRecord) == 8, "open gate is 8 bytes");
static_assert(sizeof(Tesra_EBM_Cfg) == 96, "lamp channel is 96 bytes");
static_assert(sizeof(Tesra_EBM_CfgAll) == 516, "record 308 is 516 bytes");
static_assert(sizeof(Tesra_EBMSensorInfo) == 168, "record 309 is 168 bytes");

static_assert(offsetof(DIGIT_REMOTE_CONFIG, IpAddress) == 129, "address at 129");
static_assert(offsetof(DIGIT_REMOTE_CONFIG, Protocol) == 260, "protocol at 260");
static_assert(offsetof(DIGIT_REMOTE_CONFIG, ConfigName) == 276, "configuration name at 276");
static_assert(offsetof(DIGIT_REMOTE_CONFIG, DeviceType) == 340, "device type at 340");
static_assert(offsetof(DIGIT_REMOTE_CONFIG, StreamType) == 344, "stream type at 344");
static_assert(offsetof(DIGIT_CHANNEL_ENTRY, TimeSync) == 16, "time sync at 16");
static_assert(offsetof(DIGIT_CHANNEL_ENTRY, RemoteConfigs) == 20, "remote configurations at 20");
static_assert(offsetof(DIGIT_CHANNEL_ENTRY, NoSyncResolution) == 19352, "resolution flag at 19352");
static_assert(offsetof(DIGIT_CHANNEL_CONFIG_INFO, DecodePriority) == 40, "decode priorities at 40");
static_assert(offsetof(DIGIT_CHANNEL_CONFIG_INFO, Channels) == 296, "channel entries at 296");
static_assert(offsetof(DIGIT_CHANNEL_CONFIG_INFO, TimeSyncMode) == 1239080, "time sync modes at 1239080");
static_assert(offsetof(DigitalChannelStatus, ConnectStatus) == 164, "connect state at 164");
static_assert(offsetof(CHANNEL_MODE_CONFIG, ModeCount) == 132, "mode count at 132");
static_assert(offsetof(CHANNEL_MODE_CONFIG, CurrentMode) == 2184, "current mode at 2184");
static_assert(offsetof(CHANNEL_MODE_CONFIG, ModuleChannelCount) == 2192, "module channel count at 2192");
static_assert(offsetof(CHANNEL_MODE_CONFIG, ChannelStates) == 2196, "channel states at 2196");
static_assert(offsetof(CHANNEL_MODE_CONFIG, ModuleBound) == 2260, "module bound at 2260");
static_assert(offsetof(CHANNEL_MODE_CONFIG, Modules) == 2264, "module entries at 2264");
static_assert(offsetof(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO, HideStreamOnEdit) == 69, "stream flag at 69");
static_assert(offsetof(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO, HostIP) == 136, "recorder address at 136");
static_assert(offsetof(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO, Gateway) == 144, "recorder gateway at 144");
static_assert(offsetof(SDK_NetDevInfo, Ports) == 208, "port block at 208");
static_assert(offsetof(SDK_NetDevInfo, CountedFlag) == 240, "flag at 240");
static_assert(offsetof(SDK_NetDevInfo, SerialNo) == 273, "serial number at 273");
static_assert(offsetof(SDK_NetDevList, Devices) == 4, "entries at 4");
static_assert(offsetof(SDK_CONFIG_NET_COMMON, HostIP) == 64, "address at 64");
static_assert(offsetof(SDK_CONFIG_NET_COMMON, HttpPort) == 76, "port block at 76");
static_assert(offsetof(SDK_CONFIG_NET_COMMON, ProtocolKind) == 96, "protocol kind at 96");
static_assert(offsetof(SDK_CONFIG_NET_COMMON, Mac) == 109, "MAC text at 109");
static_assert(offsetof(SDK_IPSetCfg, Net) == 8, "network entry at 8");
static_assert(offsetof(SDK_IPSetCfg, UserName) == 152, "user name at 152");
static_assert(offsetof(SDK_IPSetCfg, Password) == 184, "password at 184");
static_assert(offsetof(SDK_IPSetCfg, PasswordForm) == 216, "password form at 216");
static_assert(offsetof(Tesra_LPRAreaCfg, InLine) == 16, "in-line at 16");
static_assert(offsetof(Tesra_LPRAreaCfg, Area) == 32, "area at 32");
static_assert(offsetof(Tesra_LPRAreaCfg, MaxPlateWidth) == 144, "maximum plate width at 144");
static_assert(offsetof(PLATE_CHECK_ALARM_CONFIG_INFO, Enable) == 20, "enable at 20");
static_assert(offsetof(PLATE_CHECK_ALARM_CONFIG_INFO, Area) == 24, "plate area at 24");
static_assert(offsetof(PLATE_CHECK_ALARM_CONFIG_INFO, Linkage) == 180, "linkage at 180");
static_assert(offsetof(FACEMOTION_CHECK_ALARM_CONFIG_INFO, Enable) == 20, "face-motion enable at 20");
static_assert(offsetof(FACEMOTION_CHECK_ALARM_CONFIG_INFO, Linkage) == 72, "face-motion linkage at 72");
static_assert(offsetof(FACEMOTION_CHECK_ALARM_CONFIG_INFO, Linkage.VoiceId) == 2624, "face-motion voice id at 2624");
static_assert(offsetof(FACEMOTION_CHECK_ALARM_CONFIG_INFO, VoicesType2) == 2636, "voice list A at 2636");
static_assert(offsetof(FACEMOTION_CHECK_ALARM_CONFIG_INFO, Voices) == 18240, "voice list B at 18240");
static_assert(offsetof(Tesra_LPRAreaCfg, VehicleBrandMask) == 12, "brand mask at 12");
static_assert(offsetof(Tesra_LPRAreaCfg, MinPlateWidth) == 148, "minimum plate width at 148");
static_assert(offsetof(Tesra_LPRLedItem, Text) == 4, "LED text at 4");
static_assert(offsetof(Tesra_LPRLedSetRecord, Areas) == 4, "In Idle area at 4");
static_assert(offsetof(Tesra_LPRLedSetRecord, Areas[1]) == 996, "In Busy area at 996");
static_assert(offsetof(Tesra_LPRLedSetRecord, Areas[2]) == 1988, "Out Idle area at 1988");
static_assert(offsetof(Tesra_LPRLedSetRecord, Areas[3]) == 2980, "Out Busy area at 2980");
static_assert(offsetof(Tesra_LPRLedShowRecord, Data) == 4, "LED number at 4");
static_assert(offsetof(Tesra_LPRListModeRecord, White) == 4, "white list entry at 4");
static_assert(offsetof(Tesra_LPREntryExitRecord, CameraName) == 1, "camera name at 1");
static_assert(offsetof(Tesra_LPRListItemRecord, BeginTime) == 20, "begin date at 20");
static_assert(offsetof(Tesra_LPRListItemRecord, EndTime) == 44, "end date at 44");
static_assert(offsetof(Tesra_LPRLightControlRecord, Level) == 1, "light level at 1");
static_assert(offsetof(Tesra_LPROpenGateRecord, Value) == 4, "open gate value at 4");
static_assert(offsetof(Tesra_EBM_Cfg, status) == 40, "lamp status at 40");
static_assert(offsetof(Tesra_EBM_Cfg, power) == 72, "lamp power at 72");
static_assert(offsetof(Tesra_EBM_Cfg, illumModel) == 80, "illumination model at 80");
static_assert(offsetof(Tesra_EBM_CfgAll, version) == 64, "version at 64");
static_assert(offsetof(Tesra_EBM_CfgAll, channel) == 96, "request channel at 96");
static_assert(offsetof(Tesra_EBM_CfgAll, powerOnly) == 100, "power-only flag at 100");
static_assert(offsetof(Tesra_EBM_CfgAll, channels) == 104, "lamp channels at 104");
static_assert(offsetof(Tesra_EBMSensorInfo, rs485Ok) == 20, "bus state at 20");
static_assert(offsetof(Tesra_EBMSensorInfo, mode) == 24, "modes at 24");
static_assert(offsetof(Tesra_EBMSensorInfo, illumSet) == 120, "illumination set values at 120");
static_assert(offsetof(Tesra_EBMSensorInfo, year) == 136, "clock at 136");
static_assert(sizeof(DST_POINT) == 24, "a daylight saving point is 24 bytes");
static_assert(sizeof(GENERAL_CONFIG_INFO) == 8812, "the general record is 8812 bytes");
static_assert(offsetof(GENERAL_CONFIG_INFO, TimeZone) == 220, "time zone at 220");
static_assert(offsetof(GENERAL_CONFIG_INFO, LanguageCount) == 228, "language count at 228");
static_assert(offsetof(GENERAL_CONFIG_INFO, VideoStandardCount) == 8424, "video standard count at 8424");
static_assert(offsetof(GENERAL_CONFIG_INFO, Year) == 8620, "clock at 8620");
static_assert(offsetof(GENERAL_CONFIG_INFO, Hour) == 8636, "hour at 8636");
static_assert(offsetof(GENERAL_CONFIG_INFO, DiskFullAction) == 8656, "disk full action at 8656");
static_assert(offsetof(GENERAL_CONFIG_INFO, StandbyTime) == 8732, "standby time at 8732");
static_assert(offsetof(GENERAL_CONFIG_INFO, DstEnabled) == 8756, "DST flag at 8756");
static_assert(offsetof(GENERAL_CONFIG_INFO, DstStart) == 8764, "DST start at 8764");
static_assert(offsetof(GENERAL_CONFIG_INFO, DstEnd) == 8788, "DST end at 8788");
static_assert(sizeof(SYSTEM_VIRSION_INFO) == 1076, "the version record is 1076 bytes");
static_assert(offsetof(SYSTEM_VIRSION_INFO, RunTime) == 84, "run time at 84");
static_assert(offsetof(SYSTEM_VIRSION_INFO, BuildYear) == 92, "build date at 92");
static_assert(offsetof(SYSTEM_VIRSION_INFO, BuildHour) == 108, "build time at 108");
static_assert(offsetof(SYSTEM_VIRSION_INFO, NatStatus) == 124, "NAT status at 124");
static_assert(offsetof(SYSTEM_VIRSION_INFO, CloudId) == 384, "cloud identifier at 384");
static_assert(offsetof(SYSTEM_VIRSION_INFO, SecondId) == 512, "second identifier at 512");
static_assert(offsetof(SYSTEM_VIRSION_INFO, HardwareFlag) == 640, "hardware flag at 640");
static_assert(offsetof(SYSTEM_VIRSION_INFO, VersionWord) == 676, "version word at 676");
static_assert(offsetof(SYSTEM_VIRSION_INFO, UuidFlag) == 680, "UUID flag at 680");
static_assert(offsetof(SYSTEM_VIRSION_INFO, Uuid) == 756, "UUID at 756");
