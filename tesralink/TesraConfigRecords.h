// The client's configuration codes (the command of
// Tesra_Client_GetDeviceConfig and Tesra_Client_SetDeviceConfig) with the
// length of each code's record: one table for the library's command table
// and the configuration window and its pages. The lengths are the device's
// (devicefacts/RecordLengths.h, which the configuration library's stand-in
// and the simulator share), so all of them agree on every length.
//
// A length of 0 names a code without a fixed record: the caller's buffer and
// length go to the device as they are. A save takes the code's length too,
// except the few codes of TESRA_CONFIG_SET_LENGTHS.
//
// Header only, C++; it includes nothing of the library.
#pragma once

#include "devicefacts/RecordLengths.h"

#include <cstddef>

// X(code, Name, length) for every code, by code. Each row gives
// tesraconfig::kName (the code) and tesraconfig::kNameLength.
// clang-format off
#define TESRA_CONFIG_RECORDS(X) \
    /* the ability record: a flag a byte */ \
    X(0, SystemFunction, devicerecords::kSystemFunctionLength) \
    X(1, SystemVersion, devicerecords::kSystemVersionLength) \
    X(2, NetCommon, devicerecords::kNetCommonLength) \
    X(3, NetDas, devicerecords::kNetDasLength) \
    X(4, NetCloud, devicerecords::kNetCloudLength) \
    X(5, NetEmail, devicerecords::kNetEmailLength) \
    /* save only: the device mails with the record sent */ \
    X(6, NetEmailTest, devicerecords::kNetEmailLength) \
    X(7, NetFtp, devicerecords::kNetFtpLength) \
    X(8, NetDdns, devicerecords::kNetDdnsLength) \
    X(11, NetPppoe, devicerecords::kNetPppoeLength) \
    /* the whole network record; a save sends its RTSP block */ \
    X(12, NetRtsp, devicerecords::kNetCommonLength) \
    X(13, NetIpFilter, devicerecords::kNetIpFilterLength) \
    X(16, NetNtp, devicerecords::kNetNtpLength) \
    X(17, NetPemra, devicerecords::kNetPemraLength) \
    X(18, Net3g, devicerecords::kNet3gLength) \
    X(19, NetMobile, devicerecords::kNetMobileLength) \
    X(20, NetUpnp, devicerecords::kNetUpnpLength) \
    X(21, NetWifi, devicerecords::kNetWifiLength) \
    X(22, WifiDevices, devicerecords::kWifiDevicesLength) \
    X(23, NetAlarmCenter, devicerecords::kNetAlarmCenterLength) \
    X(24, NetPms, devicerecords::kNetPmsLength) \
    /* save only */ \
    X(25, NetPmsClear, devicerecords::kNetPmsClearLength) \
    X(26, NetPhoneMsg, devicerecords::kNetPhoneMsgLength) \
    X(27, NetPhoneMms, devicerecords::kNetPhoneMmsLength) \
    X(28, NetDomainServer, devicerecords::kNetDomainServerLength) \
    X(29, NetGodEye, devicerecords::kNetGodEyeLength) \
    X(30, NetKeyboard, devicerecords::kNetKeyboardLength) \
    X(31, NetLocalSdkPlatform, devicerecords::kNetLocalSdkPlatformLength) \
    X(32, NetSpvmn, devicerecords::kNetSpvmnLength) \
    X(33, NetVpn, devicerecords::kNetVpnLength) \
    X(34, NetIpv6, devicerecords::kNetIpv6Length) \
    X(35, NetTutk, devicerecords::kNetTutkLength) \
    X(36, DiskInfo, devicerecords::kDiskInfoLength) \
    X(37, RecordConfig, devicerecords::kRecordConfigLength) \
    X(38, SnapshotConfig, devicerecords::kSnapshotConfigLength) \
    X(39, GeneralConfig, devicerecords::kGeneralConfigLength) \
    X(40, ResumeDefault, devicerecords::kResumeDefaultLength) \
    X(41, EncodeConfig, devicerecords::kEncodeConfigLength) \
    /* the display record, then the general record */ \
    X(42, OutputMode, devicerecords::kOutputModeLength) \
    /* the encode record, read for its picture part */ \
    X(43, EncodeSnapshot, devicerecords::kEncodeConfigLength) \
    X(44, PtzConfig, devicerecords::kPtzConfigLength) \
    X(45, CameraParam, devicerecords::kCameraParamLength) \
    X(46, AbnormalAlarm, devicerecords::kAbnormalAlarmLength) \
    X(47, MotionAlarm, devicerecords::kMotionAlarmLength) \
    X(48, ShelterAlarm, devicerecords::kShelterAlarmLength) \
    X(49, VideoLossAlarm, devicerecords::kVideoLossAlarmLength) \
    X(50, AlarmIn, devicerecords::kAlarmInLength) \
    X(51, AlarmOut, devicerecords::kAlarmOutLength) \
    X(54, UserManage, devicerecords::kUserManageLength) \
    /* 55 to 61: save only */ \
    X(55, AddUser, devicerecords::kUserLength) \
    X(56, AddGroup, devicerecords::kGroupLength) \
    X(57, ModifyUser, devicerecords::kModifyUserLength) \
    X(58, ModifyGroup, devicerecords::kModifyGroupLength) \
    X(59, ModifyPassword, devicerecords::kModifyPasswordLength) \
    X(60, DeleteUser, devicerecords::kUserLength) \
    X(61, DeleteGroup, devicerecords::kGroupLength) \
    /* record 54 again */ \
    X(62, UserManageReload, devicerecords::kUserManageLength) \
    X(63, DigitChannel, devicerecords::kDigitChannelLength) \
    X(64, RemoteChannelInfo, devicerecords::kRemoteChannelInfoLength) \
    X(65, NetSearch, devicerecords::kNetSearchLength) \
    /* save only */ \
    X(66, DeviceNetwork, devicerecords::kDeviceNetworkLength) \
    X(67, UartConfig, devicerecords::kUartConfigLength) \
    /* the auto-maintain record, the upgrade record at 96 */ \
    X(68, AutoMaintain, devicerecords::kAutoMaintainLength) \
    X(69, ExportConfig, devicerecords::kExportConfigLength) \
    X(70, DecoderState, devicerecords::kDecoderStateLength) \
    X(71, ChannelMode, devicerecords::kChannelModeLength) \
    X(72, PlateCheck, devicerecords::kPlateCheckLength) \
    X(73, BlurCheck, devicerecords::kBlurCheckLength) \
    X(74, FaceCheck, devicerecords::kFaceCheckLength) \
    X(75, SafeQuestion, devicerecords::kSafeQuestionLength) \
    X(76, VideoAnalyse, devicerecords::kVideoAnalyseLength) \
    X(188, SerialTrans, devicerecords::kSerialTransLength) \
    X(252, SnapSchedule, devicerecords::kSnapScheduleLength) \
    X(302, HumanDetect, devicerecords::kHumanDetectLength) \
    X(308, Lighting, devicerecords::kLightingLength) \
    X(309, LightingState, devicerecords::kLightingStateLength) \
    X(340, LogStorage, devicerecords::kLogStorageLength) \
    /* save only: the alarm-out record */ \
    X(343, AlarmOutSwitch, devicerecords::kAlarmOutLength) \
    X(344, FaceMotionCheck, devicerecords::kFaceMotionCheckLength) \
    X(345, ParkingDetect, devicerecords::kParkingDetectLength) \
    /* save only: the device tries the FTP record sent */ \
    X(347, NetFtpTest, devicerecords::kNetFtpLength) \
    /* a save switches the log: see TESRA_CONFIG_SET_LENGTHS */ \
    X(350, IpcLostLog, devicerecords::kIpcLostLogLength) \
    X(351, IpcLostLogReset, 0) \
    /* at least 128 bytes of text */ \
    X(352, PingUpload, 0) \
    X(353, NetToolUpload, 0) \
    X(354, TrafficUpload, 0) \
    X(356, VideoColor, devicerecords::kVideoColorLength) \
    X(357, SafetyQuestionRequest, 0) \
    X(358, ResetPasswordRequest, 0) \
    X(361, CarShapeDetect, devicerecords::kCarShapeDetectLength) \
    X(362, JsonConfig, 0) \
    /* fills the device record, no buffer */ \
    X(363, SystemFunctionAbility, 0) \
    /* 500 to 503: the motion record of a live window */ \
    X(500, DetectRegion0, devicerecords::kMotionAlarmLength) \
    X(501, DetectRegion1, devicerecords::kMotionAlarmLength) \
    X(502, DetectRegion2, devicerecords::kMotionAlarmLength) \
    X(503, DetectRegion3, devicerecords::kMotionAlarmLength) \
    /* 504 to 507: the volume record of a live window */ \
    X(504, AudioVolume0, devicerecords::kAudioVolumeLength) \
    X(505, AudioVolume1, devicerecords::kAudioVolumeLength) \
    X(506, AudioVolume2, devicerecords::kAudioVolumeLength) \
    X(507, AudioVolume3, devicerecords::kAudioVolumeLength)

// X(code, Name, length): the codes whose save takes another length than
// their read. Each row gives tesraconfig::kNameSetLength.
#define TESRA_CONFIG_SET_LENGTHS(X) \
    /* the log switch hands the caller's buffer on as it is */ \
    X(350, IpcLostLog, 0)
// clang-format on

namespace tesraconfig {

#define TESRA_CONFIG_CONSTANTS(code, Name, length)                                                                     \
    constexpr int k##Name = code;                                                                                      \
    constexpr int k##Name##Length = length;
TESRA_CONFIG_RECORDS(TESRA_CONFIG_CONSTANTS)
#undef TESRA_CONFIG_CONSTANTS

#define TESRA_CONFIG_SET_CONSTANTS(code, Name, length) constexpr int k##Name##SetLength = length;
TESRA_CONFIG_SET_LENGTHS(TESRA_CONFIG_SET_CONSTANTS)
#undef TESRA_CONFIG_SET_CONSTANTS

struct Record
{
    int code;
    int length;
};

#define TESRA_CONFIG_ROW(code, Name, length) { code, length },
inline constexpr Record kRecords[] = { TESRA_CONFIG_RECORDS(TESRA_CONFIG_ROW) };
inline constexpr Record kSetLengths[] = { TESRA_CONFIG_SET_LENGTHS(TESRA_CONFIG_ROW) };
#undef TESRA_CONFIG_ROW

// The row of a code; null without one.
template <std::size_t N> constexpr const Record *find(const Record (&rows)[N], int code)
{
    for (const Record &row : rows) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

// The record length of a code; 0 for a code without a fixed length or
// without a row.
constexpr int length(int code)
{
    const Record *row = find(kRecords, code);
    return row ? row->length : 0;
}

// The length a save of the code takes.
constexpr int setLength(int code)
{
    const Record *row = find(kSetLengths, code);
    return row ? row->length : length(code);
}

// One row a code, in rising order.
constexpr bool rowsRise()
{
    for (std::size_t i = 1; i < sizeof(kRecords) / sizeof(kRecords[0]); ++i) {
        if (kRecords[i - 1].code >= kRecords[i].code)
            return false;
    }
    return true;
}
static_assert(rowsRise(), "one row a code, by code");

} // namespace tesraconfig
