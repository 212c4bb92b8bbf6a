// The configuration records of decoders, plate cameras and lighting
// controllers as the device sends them (little-endian, packed): the digital
// channel record (63) and the decoder channel states (70), the plate check
// record (72, also function code 12) and the lighting records (308, 309).
// One header for the GUI pages, the configuration library's stand-in and the
// simulator, so the three agree byte for byte; every size and the offsets the
// pages rely on are checked below.
//
// Bytes named Reserved* are the device's: the pages edit a record in place
// and send those bytes back as they came.
//
// Header only, C++; it includes nothing of the library but the alarm records
// (the plate check record embeds their linkage block).
#pragma once

#include "TesraAlarmRecords.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

enum : int {
    TESRA_DIGIT_CHANNELS = 64, // digital channel entries of record 63
    TESRA_DIGIT_REMOTE_CONFIGS = 32, // remote configurations per digital channel
    TESRA_DECODER_STATES = 64, // entries of the decoder channel states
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

#pragma pack(pop)

// Configuration ids and function codes of these records.
enum : int {
    TESRA_CFG_DIGIT_CHANNEL = 63,
    TESRA_CFG_DECODER_STATE = 70,
    TESRA_CFG_PLATE_CHECK = 72,
    TESRA_CFG_LIGHTING = 308,
    TESRA_CFG_LIGHTING_STATE = 309,
    TESRA_FUNC_PLATE_AREA = 12,
    TESRA_FUNC_DECODER_SPLIT = 13,
};

static_assert(sizeof(DIGIT_REMOTE_CONFIG) == 604, "remote configuration is 604 bytes");
static_assert(sizeof(DIGIT_CHANNEL_ENTRY) == 19356, "digital channel entry is 19356 bytes");
static_assert(sizeof(DIGIT_CHANNEL_CONFIG_INFO) == 1239336, "record 63 is 1239336 bytes");
static_assert(sizeof(DigitalChannelStatus) == 214, "channel state is 214 bytes");
static_assert(sizeof(SDK_NetDecorderChnStatusAll) == 13696, "record 70 is 13696 bytes");
static_assert(sizeof(Tesra_LPRAreaCfg) == 156, "plate area is 156 bytes");
static_assert(sizeof(PLATE_CHECK_ALARM_CONFIG_INFO) == 2744, "record 72 is 2744 bytes");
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
static_assert(offsetof(Tesra_LPRAreaCfg, InLine) == 16, "in-line at 16");
static_assert(offsetof(Tesra_LPRAreaCfg, Area) == 32, "area at 32");
static_assert(offsetof(Tesra_LPRAreaCfg, MaxPlateWidth) == 144, "maximum plate width at 144");
static_assert(offsetof(PLATE_CHECK_ALARM_CONFIG_INFO, Enable) == 20, "enable at 20");
static_assert(offsetof(PLATE_CHECK_ALARM_CONFIG_INFO, Area) == 24, "plate area at 24");
static_assert(offsetof(PLATE_CHECK_ALARM_CONFIG_INFO, Linkage) == 180, "linkage at 180");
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
