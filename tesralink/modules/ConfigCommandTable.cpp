/*
 * Maps a numeric configuration code to the session operations that read and write its record,
 * together with their record sizes. Each row of the constant table joins a get and a set, either
 * of which may be absent, and Entry adds the sizes from the shared table. FindConfigCode hands out
 * a row; its operations then take a ConfigCall, whose session, channel, extra, record and length
 * are all they work on. Two compile-time checks tie the codes to the shared table and the record
 * sizes to the configuration library's, so a mismatch stops the build.
 */
#include "ConfigCommandTable.h"

#include "TesraConfigRecords.h"
#include "media/CDeviceConfigSession.h"
#include "setvane_records.h"

#include <cstddef>
#include <iterator>

namespace {

// Operation builders: a session operation without and with the channel, and
// a network service by its item number.
#define OP(expr) [](const ConfigCall &c) -> int { return c.session->expr; }
// The lambdas capture nothing, so they convert to plain function pointers and can stand in a
// constant table beside named functions such as GetMaintenance. None of these builders looks at
// the call's length; the record pointer goes on as it is.
#define GET(Name) OP(Name(c.record))
// For operations that work on one channel: the channel goes first, then the record. The parameter
// list of the session method decides whether a row needs this form or GET.
#define GET_CH(Name) OP(Name(c.channel, c.record))
// Expands to the same call as GET; the separate name only marks the operation as the set of its
// row.
#define SAVE(Name) OP(Name(c.record))
#define SAVE_CH(Name) OP(Name(c.channel, c.record))
// The item is the session's own service number and not the configuration code: code 3 reads item
// 22, while code 22 is no network item at all but the Wi-Fi search.
#define NET_GET(item) OP(GetNetServiceConfigInfo(item, c.record))
// Where a row has both NET_GET and NET_SAVE they name the same item. Codes 6, 25 and 347 have only
// the save, with items 1006, 1005 and 1007.
#define NET_SAVE(item) OP(SaveNetServiceConfigInfo(item, c.record))

// Short names for the copy column of the table. Entry stores the value without acting on it, and
// the rows without a get all carry L.
constexpr ConfigCopy L = ConfigCopy::Length;
constexpr ConfigCopy W = ConfigCopy::Whole;
constexpr ConfigCopy D = ConfigCopy::Direct;

// The maintenance page: the auto-maintain record, then the upgrade record at 96.
int GetMaintenance(const ConfigCall &c)
{
    // The caller's buffer must hold both records, as the second is written from byte 96 on; the
    // size check further down pins this code's length to the sum of the two. The value returned is
    // that of the upgrade read alone.
    c.session->GetAutoMaintainConfigInfo(c.record);
    return c.session->GetUpgradeConfigInfo(static_cast<char *>(c.record) + 96);
}

// Has a function of its own because the read needs the call's extra value between channel and
// record, which GET_CH does not pass. The save of the same code goes without it.
int GetAlarmIn(const ConfigCall &c)
{
    return c.session->GetAlarmInConfigInfo(c.channel, c.extra, c.record);
}

int SearchDevices(const ConfigCall &c)
{
    // An extra of -1 selects the local search, which takes only the record. Any other value, 0
    // included, goes to the device search as its second argument.
    return c.extra == -1 ? c.session->SearchLocalDeviceList(c.record) : c.session->SearchDeviceList(c.record, c.extra);
}

// The device pings an address; an empty text asks for its own, written back.
// The text is read within its 128 bytes, so a shorter buffer is refused.
int AppointPing(const ConfigCall &c)
{
    // Checked before the session is touched: a length of 127 returns -1 and nothing is sent, 128
    // is enough.
    if (c.length < 128)
        return -1;
    return c.session->AppointPingIp(0, static_cast<char *>(c.record));
}

// The RTSP page sends the whole network record; the device's RTSP service
// takes only the record's RTSP block.
int SaveRtsp(const ConfigCall &c)
{
    // The get of this code reads the whole network record, so the caller's buffer has that layout
    // and the pointer is moved to the block inside it. A caller that passed just the block would
    // have bytes beyond it read.
    return c.session->SaveNetServiceConfigInfo(
        SETVANE_NET_RTSP_SERVICE, static_cast<const char *>(c.record) + SETVANE_NET_RTSP_OFFSET);
}

// A code's entry with the sizes of the shared table; an operation that is
// absent takes no size.
constexpr ConfigCodeEntry Entry(int code, ConfigOp get, ConfigCopy copy, ConfigOp set)
{
    // Being constant, the lookups run while compiling. Code 6, for example, has no get, so its get
    // size is 0 and only its set size comes from the shared table; code 1 is the reverse.
    return { code, get, get ? tesraconfig::length(code) : 0, copy, set, set ? tesraconfig::setLength(code) : 0 };
}

// The rows must stand in the order of the shared table, so a new code goes to the same position in
// both. Codes may share operations: 41 and 43 call the same encode methods and differ in the copy
// column, and 500 to 503 share one read without a save. Get and set need not take the same
// arguments: 44 reads without a channel but saves with one, 504 to 507 the other way round. A
// number in a method's name is not the code, as 345 calls GetConfig328.
constexpr ConfigCodeEntry kTable[] = {
    // code, get, copy, set
    Entry(0, OP(GetSystemFunction(c.record, c.channel)), L, nullptr),
    Entry(1, GET(GetSystemVirsionInfo), L, nullptr),
    Entry(2, GET(GetNetCommonConfigInfo), L, SAVE(SaveNetCommonConfigInfo)),
    Entry(3, NET_GET(22), D, NET_SAVE(22)),
    Entry(4, NET_GET(25), D, NET_SAVE(25)),
    Entry(5, NET_GET(3), L, NET_SAVE(3)),
    Entry(6, nullptr, L, NET_SAVE(1006)),
    Entry(7, NET_GET(12), L, NET_SAVE(12)),
    Entry(8, GET(GetNetServiceComposite), L, SAVE(SaveNetServiceComposite)),
    Entry(11, NET_GET(6), L, NET_SAVE(6)),
    Entry(12, GET(GetNetCommonConfigInfo), D, SaveRtsp),
    Entry(13, NET_GET(0), L, NET_SAVE(0)),
    Entry(16, NET_GET(5), L, NET_SAVE(5)),
    Entry(17, NET_GET(8), L, NET_SAVE(8)),
    Entry(18, NET_GET(9), L, NET_SAVE(9)),
    Entry(19, NET_GET(10), L, NET_SAVE(10)),
    Entry(20, NET_GET(11), L, NET_SAVE(11)),
    Entry(21, NET_GET(13), L, NET_SAVE(13)),
    Entry(22, GET(SearchWifiDevices), D, nullptr),
    Entry(23, NET_GET(14), L, NET_SAVE(14)),
    Entry(24, NET_GET(29), W, NET_SAVE(29)),
    Entry(25, nullptr, L, NET_SAVE(1005)),
    Entry(26, NET_GET(20), W, NET_SAVE(20)),
    Entry(27, NET_GET(21), W, NET_SAVE(21)),
    Entry(28, NET_GET(32), W, NET_SAVE(32)),
    Entry(29, NET_GET(24), W, NET_SAVE(24)),
    Entry(30, NET_GET(-1004), W, NET_SAVE(-1004)),
    Entry(31, NET_GET(23), W, NET_SAVE(23)),
    Entry(32, NET_GET(28), W, NET_SAVE(28)),
    Entry(33, NET_GET(26), W, NET_SAVE(26)),
    Entry(34, NET_GET(45), W, NET_SAVE(45)),
    Entry(35, NET_GET(35), W, NET_SAVE(35)),
    Entry(36, GET(GetDiskInfo), L, SAVE(SetDiskCtlInfo)),
    Entry(37, GET_CH(GetRecordConfigInfo), L, SAVE_CH(SaveRecordConfigInfo)),
    Entry(38, GET_CH(GetSnapshotConfigInfo), L, SAVE_CH(SaveSnapshotConfigInfo)),
    Entry(39, GET(GetGeneralConfigInfo), L, SAVE(SaveGeneralConfigInfo)),
    Entry(40, GET(GetDefaultSetInfo), L, SAVE(ResumeDefault)),
    Entry(41, GET_CH(GetEncodeConfigInfo), W, SAVE_CH(SaveEncodeConfigInfo)),
    Entry(42, GET(GetDisplayConfigInfo), L, SAVE(SaveDisplayConfigInfo)),
    Entry(43, GET_CH(GetEncodeConfigInfo), L, SAVE_CH(SaveEncodeConfigInfo)),
    Entry(44, GET(GetPTZConfigInfo), L, SAVE_CH(SavePTZConfigInfo)),
    Entry(45, GET_CH(GetCameraParamInfo), L, SAVE_CH(SaveCameraParamInfo)),
    Entry(46, GET(GetAbnormalAlarmConfigInfo), D, SAVE(SaveAbnormalAlarmConfigInfo)),
    Entry(47, GET_CH(GetMotionAlarmConfigInfo), L, SAVE_CH(SaveMotionAlarmConfigInfo)),
    Entry(48, GET_CH(GetShelterAlarmConfigInfo), L, SAVE_CH(SaveShelterAlarmConfigInfo)),
    Entry(49, GET_CH(GetVideoLossAlarmConfigInfo), L, SAVE_CH(SaveVideoLossAlarmConfigInfo)),
    Entry(50, GetAlarmIn, L, SAVE_CH(SaveAlarmInConfigInfo)),
    Entry(51, GET(GetAlarmOutConfigInfo), L, SAVE(SaveAlarmOutConfigInfo)),
    Entry(54, GET(GetUserManagerConfigInfo), L, nullptr),
    Entry(55, nullptr, L, SAVE(AddUserInfo)),
    Entry(56, nullptr, L, SAVE(AddGroupInfo)),
    Entry(57, nullptr, L, SAVE(ModifyUserInfo)),
    Entry(58, nullptr, L, SAVE(ModifyGroupInfo)),
    Entry(59, nullptr, L, SAVE(ModifyPassword)),
    Entry(60, nullptr, L, SAVE(DeleteUserInfo)),
    Entry(61, nullptr, L, SAVE(DeleteGroupInfo)),
    Entry(62, GET(GetUserManagerConfigInfo), L, nullptr),
    Entry(63, GET(GetDigChannelInfo), D, SAVE(SaveDigChannelInfo)),
    Entry(64, GET(GetDigRemoteChannelInfo), D, nullptr),
    Entry(65, SearchDevices, D, nullptr),
    Entry(66, nullptr, L, SAVE(ModifyDeviceCommNetInfo)),
    Entry(67, GET(GetUartConfigInfo), L, SAVE(SaveUartConfigInfo)),
    Entry(68, GetMaintenance, D, SAVE(SaveAutoMaintainConfigInfo)),
    Entry(69, GET(GetExportConfigInfo), D, SAVE(SaveImportConfigInfo)),
    Entry(70, OP(GetNetDecorderChnStatusConfig(c.record)), D, nullptr),
    Entry(71, GET(GetChannelModeConfigInfo), D, SAVE(SaveChannelModeConfigInfo)),
    Entry(72, GET_CH(GetPlateCheckAlarmConfigInfo), D, SAVE_CH(SavePlateCheckAlarmConfigInfo)),
    Entry(73, GET_CH(GetBlurCheckAlarmConfigInfo), D, SAVE_CH(SaveBlurCheckAlarmConfigInfo)),
    Entry(74, GET_CH(GetFaceCheckAlarmConfigInfo), D, SAVE_CH(SaveFaceCheckAlarmConfigInfo)),
    Entry(75, GET(GetUserManagerSafeQuestion), L, SAVE(SaveUserManagerSafeQuestion)),
    Entry(76, GET_CH(GetVideoAnalyseAlarmConfigInfo), L, SAVE_CH(SaveVideoAnalyseAlarmConfigInfo)),
    Entry(188, GET(GetConfig188), L, SAVE(SaveConfig188)),
    Entry(252, GET_CH(GetSnapScheduleConfigInfo), L, SAVE_CH(SaveSnapScheduleConfigInfo)),
    Entry(302, GET_CH(GetHumanMotionAlarmConfigInfo), W, SAVE_CH(SaveHumanMotionAlarmConfigInfo)),
    // The lighting road: the controller's record, channel -1, and its state.
    Entry(308, GET(GetConfig308), D, SAVE(SaveConfig308)),
    Entry(309, GET(GetConfig309), D, nullptr),
    Entry(340, GET(GetConfig340), D, nullptr),
    Entry(343, nullptr, L, SAVE(SwitchAlarmOut)),
    Entry(344, GET_CH(GetFaceMotionCheckAlarmConfigInfo), D, SAVE_CH(SaveFaceMotionCheckAlarmConfigInfo)),
    Entry(345, GET(GetConfig328), D, SAVE(SaveConfig328)),
    // The FTP test: the device tries the server of the FTP record it is sent.
    Entry(347, nullptr, L, NET_SAVE(1007)),
    Entry(350, GET(GetIpcLostLog), W, SAVE(SetIpcLogEnable)),
    Entry(351, nullptr, L, SAVE(ResetIpcLostLog)),
    Entry(352, nullptr, L, AppointPing),
    Entry(353, GET_CH(StartUploadData), D, OP(StopUploadData(0, c.record))),
    Entry(354, GET_CH(StartUploadData), D, OP(StopUploadData(0, c.record))),
    Entry(356, GET_CH(GetConfig84And94), D, SAVE_CH(SaveConfig84And94)),
    Entry(357, GET(SafetyQuestionRequest), D, nullptr),
    Entry(358, nullptr, L, SAVE(ResetPasswordRequest)),
    Entry(361, GET_CH(GetCarShapeAlarmConfigInfo), W, SAVE_CH(SaveCarShapeAlarmConfigInfo)),
    Entry(362, GET_CH(GetJsonConfig), D, SAVE_CH(SetJsonConfig)),
    // Needs no buffer and reports nothing: it fills the device record.
    Entry(363, OP(GetSystemFunctionAbility(c.channel)), D, nullptr),
    Entry(500, GET_CH(GetMotionAlarmConfigInfoChecked), L, nullptr),
    Entry(501, GET_CH(GetMotionAlarmConfigInfoChecked), L, nullptr),
    Entry(502, GET_CH(GetMotionAlarmConfigInfoChecked), L, nullptr),
    Entry(503, GET_CH(GetMotionAlarmConfigInfoChecked), L, nullptr),
    Entry(504, GET_CH(GetAudioVolume), L, SAVE(SetAudioVolume)),
    Entry(505, GET_CH(GetAudioVolume), L, SAVE(SetAudioVolume)),
    Entry(506, GET_CH(GetAudioVolume), L, SAVE(SetAudioVolume)),
    Entry(507, GET_CH(GetAudioVolume), L, SAVE(SetAudioVolume)),
};

// The shared table has a row for every code here and none else, so a code
// cannot fall back to the caller's length by a missing row.
constexpr bool SameCodesAsTheSharedTable()
{
    // Must come first: the loop uses one index for both tables, and an index past the shorter one
    // would not be a constant expression.
    if (std::size(kTable) != std::size(tesraconfig::kRecords))
        return false;
    for (std::size_t i = 0; i < std::size(kTable); ++i) {
        // Compares position by position, so the same codes in a different order fail too.
        if (kTable[i].code != tesraconfig::kRecords[i].code)
            return false;
    }
    return true;
}
// Adding or removing a code in only one of the two tables ends here. The lengths themselves are
// not compared by this check.
static_assert(SameCodesAsTheSharedTable(), "the codes of the shared configuration table");

// The configuration library's records that are also the client's
// configuration records: a record's size there is the client's length of that
// code here, so the two cannot drift apart.
struct ClientRecord
{
    // In bytes, taken from a constant of the configuration library or from its size function for a
    // network item.
    int size;
    int clientLength;
};
// A size is compared only when it has a row here, so a new shared record needs its own. The
// argument of NetServiceSize is the item number used by NET_GET and NET_SAVE, not the code: 22
// here belongs to code 3. Some library sizes appear twice, which also forces the client's lengths
// to agree: adding and deleting a user both use the user record, and the group record is paired in
// the same way. The maintenance page is the one row with a sum, because its buffer holds two
// records in a row.
constexpr ClientRecord kClientRecords[] = {
    { SETVANE_SYSTEM_FUNCTION_SIZE, tesraconfig::kSystemFunctionLength },
    { SETVANE_SYSTEM_VERSION_SIZE, tesraconfig::kSystemVersionLength },
    { SETVANE_NET_COMMON_SIZE, tesraconfig::kNetCommonLength },
    { SETVANE_WIFI_DEVICES_SIZE, tesraconfig::kWifiDevicesLength },
    { SETVANE_DISK_INFO_SIZE, tesraconfig::kDiskInfoLength },
    { SETVANE_RECORD_CONFIG_SIZE, tesraconfig::kRecordConfigLength },
    { SETVANE_SNAPSHOT_CONFIG_SIZE, tesraconfig::kSnapshotConfigLength },
    { SETVANE_GENERAL_CONFIG_SIZE, tesraconfig::kGeneralConfigLength },
    { SETVANE_RESUME_DEFAULT_SIZE, tesraconfig::kResumeDefaultLength },
    { SETVANE_ENCODE_CONFIG_SIZE, tesraconfig::kEncodeConfigLength },
    { SETVANE_DISPLAY_COMPOSITE_SIZE, tesraconfig::kOutputModeLength },
    { SETVANE_PTZ_CONFIG_SIZE, tesraconfig::kPtzConfigLength },
    { SETVANE_CAMERA_PARAM_SIZE, tesraconfig::kCameraParamLength },
    { SETVANE_ABNORMAL_ALARM_SIZE, tesraconfig::kAbnormalAlarmLength },
    { SETVANE_MOTION_ALARM_SIZE, tesraconfig::kMotionAlarmLength },
    { SETVANE_SHELTER_ALARM_SIZE, tesraconfig::kShelterAlarmLength },
    { SETVANE_VIDEO_LOSS_ALARM_SIZE, tesraconfig::kVideoLossAlarmLength },
    { SETVANE_ALARM_IN_SIZE, tesraconfig::kAlarmInLength },
    { SETVANE_ALARM_OUT_SIZE, tesraconfig::kAlarmOutLength },
    { SETVANE_USER_MANAGE_SIZE, tesraconfig::kUserManageLength },
    { SETVANE_USER_INFO_SIZE, tesraconfig::kAddUserLength },
    { SETVANE_USER_INFO_SIZE, tesraconfig::kDeleteUserLength },
    { SETVANE_USER_GROUP_SIZE, tesraconfig::kAddGroupLength },
    { SETVANE_USER_GROUP_SIZE, tesraconfig::kDeleteGroupLength },
    { SETVANE_MODIFY_USER_SIZE, tesraconfig::kModifyUserLength },
    { SETVANE_MODIFY_GROUP_SIZE, tesraconfig::kModifyGroupLength },
    { SETVANE_MODIFY_PASSWORD_SIZE, tesraconfig::kModifyPasswordLength },
    { SETVANE_SAFE_QUESTION_SIZE, tesraconfig::kSafeQuestionLength },
    { SETVANE_DIG_CHANNEL_SIZE, tesraconfig::kDigitChannelLength },
    { SETVANE_DIG_REMOTE_CHANNEL_SIZE, tesraconfig::kRemoteChannelInfoLength },
    { SETVANE_NET_DEV_LIST_SIZE, tesraconfig::kNetSearchLength },
    { SETVANE_IP_SET_SIZE, tesraconfig::kDeviceNetworkLength },
    { SETVANE_AUTO_MAINTAIN_SIZE + SETVANE_UPGRADE_SIZE, tesraconfig::kAutoMaintainLength },
    { SETVANE_IMPORT_EXPORT_SIZE, tesraconfig::kExportConfigLength },
    { SETVANE_DECODER_STATE_SIZE, tesraconfig::kDecoderStateLength },
    { SETVANE_CHANNEL_MODE_SIZE, tesraconfig::kChannelModeLength },
    { SETVANE_PLATE_CHECK_SIZE, tesraconfig::kPlateCheckLength },
    { SETVANE_BLUR_CHECK_SIZE, tesraconfig::kBlurCheckLength },
    { SETVANE_FACE_CHECK_SIZE, tesraconfig::kFaceCheckLength },
    { SETVANE_FACE_MOTION_CHECK_SIZE, tesraconfig::kFaceMotionCheckLength },
    { SETVANE_VIDEO_ANALYSE_SIZE, tesraconfig::kVideoAnalyseLength },
    { SETVANE_SNAP_SCHEDULE_SIZE, tesraconfig::kSnapScheduleLength },
    { SETVANE_HUMAN_MOTION_SIZE, tesraconfig::kHumanDetectLength },
    { SETVANE_CARSHAPE_CONFIG_SIZE, tesraconfig::kCarShapeDetectLength },
    { SETVANE_UART_CONFIG_SIZE, tesraconfig::kUartConfigLength },
    { setvane::NetServiceSize(25), tesraconfig::kNetCloudLength },
    { setvane::NetServiceSize(3), tesraconfig::kNetEmailLength },
    { setvane::NetServiceSize(1006), tesraconfig::kNetEmailTestLength },
    { setvane::NetServiceSize(12), tesraconfig::kNetFtpLength },
    { setvane::NetServiceSize(6), tesraconfig::kNetPppoeLength },
    { setvane::NetServiceSize(0), tesraconfig::kNetIpFilterLength },
    { setvane::NetServiceSize(5), tesraconfig::kNetNtpLength },
    { setvane::NetServiceSize(8), tesraconfig::kNetPemraLength },
    { setvane::NetServiceSize(9), tesraconfig::kNet3gLength },
    { setvane::NetServiceSize(10), tesraconfig::kNetMobileLength },
    { setvane::NetServiceSize(11), tesraconfig::kNetUpnpLength },
    { setvane::NetServiceSize(13), tesraconfig::kNetWifiLength },
    { setvane::NetServiceSize(14), tesraconfig::kNetAlarmCenterLength },
    { setvane::NetServiceSize(29), tesraconfig::kNetPmsLength },
    { setvane::NetServiceSize(1005), tesraconfig::kNetPmsClearLength },
    { setvane::NetServiceSize(20), tesraconfig::kNetPhoneMsgLength },
    { setvane::NetServiceSize(21), tesraconfig::kNetPhoneMmsLength },
    { setvane::NetServiceSize(32), tesraconfig::kNetDomainServerLength },
    { setvane::NetServiceSize(24), tesraconfig::kNetGodEyeLength },
    { setvane::NetServiceSize(-1004), tesraconfig::kNetKeyboardLength },
    { setvane::NetServiceSize(23), tesraconfig::kNetLocalSdkPlatformLength },
    { setvane::NetServiceSize(28), tesraconfig::kNetSpvmnLength },
    { setvane::NetServiceSize(26), tesraconfig::kNetVpnLength },
    { setvane::NetServiceSize(45), tesraconfig::kNetIpv6Length },
    { setvane::NetServiceSize(35), tesraconfig::kNetTutkLength },
    { setvane::NetServiceSize(22), tesraconfig::kNetDasLength },
    { setvane::NetServiceSize(1007), tesraconfig::kNetFtpTestLength },
};

// Stops at the first pair that differs. The rows are independent of each other, so their order
// does not matter, unlike that of the code table.
constexpr bool SameAsTheClient()
{
    for (const ClientRecord &entry : kClientRecords) {
        if (entry.size != entry.clientLength)
            return false;
    }
    return true;
}
// The message does not name the row. After changing a record, look at the pair of that record
// first; both its sides have to change together.
static_assert(SameAsTheClient(), "a record size differs from the client's length of its code");

} // namespace

// The result points into the constant table: it stays valid for the whole run, must not be freed
// and can be read from several threads without a lock. A found entry may still lack the wanted
// operation, as code 1 has no set and code 55 no get, so the caller has to test the pointer before
// calling it.
const ConfigCodeEntry *FindConfigCode(int code)
{
    // The codes have gaps and run up to 507, so a code is no index into the table and the rows are
    // searched one after the other. Each code occurs once, which makes the first match the only
    // one.
    for (const ConfigCodeEntry &entry : kTable) {
        if (entry.code == code)
            return &entry;
    }
    // Reached for the gaps as well, for example codes 9, 10 and 52.
    return nullptr;
}
