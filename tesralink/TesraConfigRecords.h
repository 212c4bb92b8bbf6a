// The client's configuration codes (the command of
// Tesra_Client_GetDeviceConfig and Tesra_Client_SetDeviceConfig) with the
// length of each code's record: one table for the library's command table,
// the configuration window and its pages, the configuration library's
// stand-in and the simulator, so all of them agree on every length.
//
// A length of 0 names a code without a fixed record: the caller's buffer and
// length go to the device as they are. A save takes the code's length too,
// except the few codes of TESRA_CONFIG_SET_LENGTHS.
//
// Header only, C++; it includes nothing of the project.
#pragma once

#include <cstddef>

// X(code, Name, length) for every code, by code. Each row gives
// tesraconfig::kName (the code) and tesraconfig::kNameLength.
// clang-format off
#define TESRA_CONFIG_RECORDS(X) \
    /* the ability record: a flag a byte */ \
    X(0, SystemFunction, 230) \
    X(1, SystemVersion, 1076) \
    X(2, NetCommon, 3024) \
    X(3, NetDas, 264) \
    X(4, NetCloud, 84) \
    X(5, NetEmail, 716) \
    /* save only: the device mails with the record sent */ \
    X(6, NetEmailTest, 716) \
    X(7, NetFtp, 472) \
    X(8, NetDdns, 2048) \
    X(11, NetPppoe, 212) \
    /* the whole network record; a save sends its RTSP block */ \
    X(12, NetRtsp, 3024) \
    X(13, NetIpFilter, 516) \
    X(16, NetNtp, 216) \
    X(17, NetPemra, 1720) \
    X(18, Net3g, 472) \
    X(19, NetMobile, 208) \
    X(20, NetUpnp, 16) \
    X(21, NetWifi, 452) \
    X(22, WifiDevices, 4484) \
    X(23, NetAlarmCenter, 1380) \
    X(24, NetPms, 232) \
    /* save only */ \
    X(25, NetPmsClear, 4) \
    X(26, NetPhoneMsg, 56) \
    X(27, NetPhoneMms, 140) \
    X(28, NetDomainServer, 228) \
    X(29, NetGodEye, 140) \
    X(30, NetKeyboard, 2104) \
    X(31, NetLocalSdkPlatform, 144) \
    X(32, NetSpvmn, 9068) \
    X(33, NetVpn, 212) \
    X(34, NetIpv6, 168) \
    X(35, NetTutk, 392) \
    X(36, DiskInfo, 5608) \
    X(37, RecordConfig, 1372) \
    X(38, SnapshotConfig, 1356) \
    X(39, GeneralConfig, 8812) \
    X(40, ResumeDefault, 14) \
    X(41, EncodeConfig, 3917164) \
    /* the display record, then the general record */ \
    X(42, OutputMode, 1413528) \
    /* the encode record, read for its picture part */ \
    X(43, EncodeSnapshot, 3917164) \
    X(44, PtzConfig, 17428) \
    X(45, CameraParam, 90872) \
    X(46, AbnormalAlarm, 12888) \
    X(47, MotionAlarm, 122140) \
    X(48, ShelterAlarm, 33800) \
    X(49, VideoLossAlarm, 33796) \
    X(50, AlarmIn, 198420) \
    X(51, AlarmOut, 528) \
    X(54, UserManage, 727732) \
    /* 55 to 61: save only */ \
    X(55, AddUser, 6632) \
    X(56, AddGroup, 6468) \
    X(57, ModifyUser, 6664) \
    X(58, ModifyGroup, 6500) \
    X(59, ModifyPassword, 288) \
    X(60, DeleteUser, 6632) \
    X(61, DeleteGroup, 6468) \
    /* record 54 again */ \
    X(62, UserManageReload, 727732) \
    X(63, DigitChannel, 1239336) \
    X(64, RemoteChannelInfo, 216) \
    X(65, NetSearch, 137220) \
    /* save only */ \
    X(66, DeviceNetwork, 220) \
    X(67, UartConfig, 3308) \
    /* the auto-maintain record, the upgrade record at 96 */ \
    X(68, AutoMaintain, 3084) \
    X(69, ExportConfig, 65604) \
    X(70, DecoderState, 13696) \
    X(71, ChannelMode, 4696) \
    X(72, PlateCheck, 2744) \
    X(73, BlurCheck, 2596) \
    X(74, FaceCheck, 18208) \
    X(75, SafeQuestion, 4016) \
    X(76, VideoAnalyse, 14184) \
    X(188, SerialTrans, 84) \
    X(252, SnapSchedule, 591112) \
    X(302, HumanDetect, 196092) \
    X(308, Lighting, 516) \
    X(309, LightingState, 168) \
    X(340, LogStorage, 2) \
    /* save only: the alarm-out record */ \
    X(343, AlarmOutSwitch, 528) \
    X(344, FaceMotionCheck, 33844) \
    X(345, ParkingDetect, 9216) \
    /* save only: the device tries the FTP record sent */ \
    X(347, NetFtpTest, 472) \
    /* a save switches the log: see TESRA_CONFIG_SET_LENGTHS */ \
    X(350, IpcLostLog, 64268) \
    X(351, IpcLostLogReset, 0) \
    /* at least 128 bytes of text */ \
    X(352, PingUpload, 0) \
    X(353, NetToolUpload, 0) \
    X(354, TrafficUpload, 0) \
    X(356, VideoColor, 204) \
    X(357, SafetyQuestionRequest, 0) \
    X(358, ResetPasswordRequest, 0) \
    X(361, CarShapeDetect, 196092) \
    X(362, JsonConfig, 0) \
    /* fills the device record, no buffer */ \
    X(363, SystemFunctionAbility, 0) \
    /* 500 to 503: the motion record of a live window */ \
    X(500, DetectRegion0, 122140) \
    X(501, DetectRegion1, 122140) \
    X(502, DetectRegion2, 122140) \
    X(503, DetectRegion3, 122140) \
    /* 504 to 507: the volume record of a live window */ \
    X(504, AudioVolume0, 2564) \
    X(505, AudioVolume1, 2564) \
    X(506, AudioVolume2, 2564) \
    X(507, AudioVolume3, 2564)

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
