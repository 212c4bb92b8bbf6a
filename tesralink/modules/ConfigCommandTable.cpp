#include "ConfigCommandTable.h"

#include "media/CDeviceConfigSession.h"
#include "setvane_records.h"

#include <cstddef>

namespace {

// Operation builders: a session operation without and with the channel, and
// a network service by its item number.
#define OP(expr) [](const ConfigCall &c) -> int { return c.session->expr; }
#define GET(Name) OP(Name(c.record))
#define GET_CH(Name) OP(Name(c.channel, c.record))
#define SAVE(Name) OP(Name(c.record))
#define SAVE_CH(Name) OP(Name(c.channel, c.record))
#define NET_GET(item) OP(GetNetServiceConfigInfo(item, c.record))
#define NET_SAVE(item) OP(SaveNetServiceConfigInfo(item, c.record))

constexpr ConfigCopy L = ConfigCopy::Length;
constexpr ConfigCopy W = ConfigCopy::Whole;
constexpr ConfigCopy D = ConfigCopy::Direct;

// The maintenance page: the auto-maintain record, then the upgrade record at 96.
int GetMaintenance(const ConfigCall &c)
{
    c.session->GetAutoMaintainConfigInfo(c.record);
    return c.session->GetUpgradeConfigInfo(static_cast<char *>(c.record) + 96);
}

int GetAlarmIn(const ConfigCall &c)
{
    return c.session->GetAlarmInConfigInfo(c.channel, c.extra, c.record);
}

int SearchDevices(const ConfigCall &c)
{
    return c.extra == -1 ? c.session->SearchLocalDeviceList(c.record) : c.session->SearchDeviceList(c.record, c.extra);
}

// The device pings an address; an empty text asks for its own, written back.
// The text is read within its 128 bytes, so a shorter buffer is refused.
int AppointPing(const ConfigCall &c)
{
    if (c.length < 128)
        return -1;
    return c.session->AppointPingIp(0, static_cast<char *>(c.record));
}

// The RTSP page sends the whole network record; the device's RTSP service
// takes only the record's RTSP block.
int SaveRtsp(const ConfigCall &c)
{
    return c.session->SaveNetServiceConfigInfo(
        SETVANE_NET_RTSP_SERVICE, static_cast<const char *>(c.record) + SETVANE_NET_RTSP_OFFSET);
}

const ConfigCodeEntry kTable[] = {
    // code, get, size, copy, set, size
    { 0, OP(GetSystemFunction(c.record, c.channel)), 230, L, nullptr, 0 },
    { 1, GET(GetSystemVirsionInfo), 1076, L, nullptr, 0 },
    { 2, GET(GetNetCommonConfigInfo), 3024, L, SAVE(SaveNetCommonConfigInfo), 3024 },
    { 3, NET_GET(22), 264, D, NET_SAVE(22), 264 },
    { 4, NET_GET(25), 84, D, NET_SAVE(25), 84 },
    { 5, NET_GET(3), 716, L, NET_SAVE(3), 716 },
    { 6, nullptr, 0, L, NET_SAVE(1006), 716 },
    { 7, NET_GET(12), 472, L, NET_SAVE(12), 472 },
    { 8, GET(GetNetServiceComposite), 2048, L, SAVE(SaveNetServiceComposite), 2048 },
    { 11, NET_GET(6), 212, L, NET_SAVE(6), 212 },
    { 12, GET(GetNetCommonConfigInfo), 3024, D, SaveRtsp, 3024 },
    { 13, NET_GET(0), 516, L, NET_SAVE(0), 516 },
    { 16, NET_GET(5), 216, L, NET_SAVE(5), 216 },
    { 17, NET_GET(8), 1720, L, NET_SAVE(8), 1720 },
    { 18, NET_GET(9), 472, L, NET_SAVE(9), 472 },
    { 19, NET_GET(10), 208, L, NET_SAVE(10), 208 },
    { 20, NET_GET(11), 16, L, NET_SAVE(11), 16 },
    { 21, NET_GET(13), 452, L, NET_SAVE(13), 452 },
    { 22, GET(SearchWifiDevices), 4484, D, nullptr, 0 },
    { 23, NET_GET(14), 1380, L, NET_SAVE(14), 1380 },
    { 24, NET_GET(29), 232, W, NET_SAVE(29), 232 },
    { 25, nullptr, 0, L, NET_SAVE(1005), 4 },
    { 26, NET_GET(20), 56, W, NET_SAVE(20), 56 },
    { 27, NET_GET(21), 140, W, NET_SAVE(21), 140 },
    { 28, NET_GET(32), 228, W, NET_SAVE(32), 228 },
    { 29, NET_GET(24), 140, W, NET_SAVE(24), 140 },
    { 30, NET_GET(-1004), 2104, W, NET_SAVE(-1004), 2104 },
    { 31, NET_GET(23), 144, W, NET_SAVE(23), 144 },
    { 32, NET_GET(28), 9068, W, NET_SAVE(28), 9068 },
    { 33, NET_GET(26), 212, W, NET_SAVE(26), 212 },
    { 34, NET_GET(45), 168, W, NET_SAVE(45), 168 },
    { 35, NET_GET(35), 392, W, NET_SAVE(35), 392 },
    { 36, GET(GetDiskInfo), 5608, L, SAVE(SetDiskCtlInfo), 5608 },
    { 37, GET_CH(GetRecordConfigInfo), 1372, L, SAVE_CH(SaveRecordConfigInfo), 1372 },
    { 38, GET_CH(GetSnapshotConfigInfo), 1356, L, SAVE_CH(SaveSnapshotConfigInfo), 1356 },
    { 39, GET(GetGeneralConfigInfo), 8812, L, SAVE(SaveGeneralConfigInfo), 8812 },
    { 40, GET(GetDefaultSetInfo), 14, L, SAVE(ResumeDefault), 14 },
    { 41, GET_CH(GetEncodeConfigInfo), 3917164, W, SAVE_CH(SaveEncodeConfigInfo), 3917164 },
    { 42, GET(GetDisplayConfigInfo), 1413528, L, SAVE(SaveDisplayConfigInfo), 1413528 },
    { 43, GET_CH(GetEncodeConfigInfo), 3917164, L, SAVE_CH(SaveEncodeConfigInfo), 3917164 },
    { 44, GET(GetPTZConfigInfo), 17428, L, SAVE_CH(SavePTZConfigInfo), 17428 },
    { 45, GET_CH(GetCameraParamInfo), 90872, L, SAVE_CH(SaveCameraParamInfo), 90872 },
    { 46, GET(GetAbnormalAlarmConfigInfo), 12888, D, SAVE(SaveAbnormalAlarmConfigInfo), 12888 },
    { 47, GET_CH(GetMotionAlarmConfigInfo), 122140, L, SAVE_CH(SaveMotionAlarmConfigInfo), 122140 },
    { 48, GET_CH(GetShelterAlarmConfigInfo), 33800, L, SAVE_CH(SaveShelterAlarmConfigInfo), 33800 },
    { 49, GET_CH(GetVideoLossAlarmConfigInfo), 33796, L, SAVE_CH(SaveVideoLossAlarmConfigInfo), 33796 },
    { 50, GetAlarmIn, 198420, L, SAVE_CH(SaveAlarmInConfigInfo), 198420 },
    { 51, GET(GetAlarmOutConfigInfo), 528, L, SAVE(SaveAlarmOutConfigInfo), 528 },
    { 54, GET(GetUserManagerConfigInfo), 727732, L, nullptr, 0 },
    { 55, nullptr, 0, L, SAVE(AddUserInfo), 6632 },
    { 56, nullptr, 0, L, SAVE(AddGroupInfo), 6468 },
    { 57, nullptr, 0, L, SAVE(ModifyUserInfo), 6664 },
    { 58, nullptr, 0, L, SAVE(ModifyGroupInfo), 6500 },
    { 59, nullptr, 0, L, SAVE(ModifyPassword), 288 },
    { 60, nullptr, 0, L, SAVE(DeleteUserInfo), 6632 },
    { 61, nullptr, 0, L, SAVE(DeleteGroupInfo), 6468 },
    { 62, GET(GetUserManagerConfigInfo), 727732, L, nullptr, 0 },
    { 63, GET(GetDigChannelInfo), 1239336, D, SAVE(SaveDigChannelInfo), 1239336 },
    { 64, GET(GetDigRemoteChannelInfo), 216, D, nullptr, 0 },
    { 65, SearchDevices, 137220, D, nullptr, 0 },
    { 66, nullptr, 0, L, SAVE(ModifyDeviceCommNetInfo), 220 },
    { 67, GET(GetUartConfigInfo), 3308, L, SAVE(SaveUartConfigInfo), 3308 },
    { 68, GetMaintenance, 3084, D, SAVE(SaveAutoMaintainConfigInfo), 3084 },
    { 69, GET(GetExportConfigInfo), SETVANE_IMPORT_EXPORT_SIZE, D, SAVE(SaveImportConfigInfo),
        SETVANE_IMPORT_EXPORT_SIZE },
    { 70, OP(GetNetDecorderChnStatusConfig(c.record)), 13696, D, nullptr, 0 },
    { 71, GET(GetChannelModeConfigInfo), 4696, D, SAVE(SaveChannelModeConfigInfo), 4696 },
    { 72, GET_CH(GetPlateCheckAlarmConfigInfo), 2744, D, SAVE_CH(SavePlateCheckAlarmConfigInfo), 2744 },
    { 73, GET_CH(GetBlurCheckAlarmConfigInfo), 2596, D, SAVE_CH(SaveBlurCheckAlarmConfigInfo), 2596 },
    { 74, GET_CH(GetFaceCheckAlarmConfigInfo), 18208, D, SAVE_CH(SaveFaceCheckAlarmConfigInfo), 18208 },
    { 75, GET(GetUserManagerSafeQuestion), 4016, L, SAVE(SaveUserManagerSafeQuestion), 4016 },
    { 76, GET_CH(GetVideoAnalyseAlarmConfigInfo), 14184, L, SAVE_CH(SaveVideoAnalyseAlarmConfigInfo), 14184 },
    { 188, GET(GetConfig188), 84, L, SAVE(SaveConfig188), 84 },
    { 252, GET_CH(GetSnapScheduleConfigInfo), 591112, L, SAVE_CH(SaveSnapScheduleConfigInfo), 591112 },
    { 302, GET_CH(GetHumanMotionAlarmConfigInfo), 196092, W, SAVE_CH(SaveHumanMotionAlarmConfigInfo), 196092 },
    // The lighting road: the controller's record, channel -1, and its state.
    { 308, GET(GetConfig308), 516, D, SAVE(SaveConfig308), 516 },
    { 309, GET(GetConfig309), 168, D, nullptr, 0 },
    { 340, GET(GetConfig340), 2, D, nullptr, 0 },
    { 343, nullptr, 0, L, SAVE(SwitchAlarmOut), 528 },
    { 344, GET_CH(GetFaceMotionCheckAlarmConfigInfo), 33844, D, SAVE_CH(SaveFaceMotionCheckAlarmConfigInfo), 33844 },
    { 345, GET(GetConfig328), 9216, D, SAVE(SaveConfig328), 9216 },
    // The FTP test: the device tries the server of the FTP record it is sent.
    { 347, nullptr, 0, L, NET_SAVE(1007), 472 },
    { 350, GET(GetIpcLostLog), 64268, W, SAVE(SetIpcLogEnable), 0 },
    { 351, nullptr, 0, L, SAVE(ResetIpcLostLog), 0 },
    { 352, nullptr, 0, L, AppointPing, 0 },
    { 353, GET_CH(StartUploadData), 0, D, OP(StopUploadData(0, c.record)), 0 },
    { 354, GET_CH(StartUploadData), 0, D, OP(StopUploadData(0, c.record)), 0 },
    { 356, GET_CH(GetConfig84And94), 204, D, SAVE_CH(SaveConfig84And94), 204 },
    { 357, GET(SafetyQuestionRequest), 0, D, nullptr, 0 },
    { 358, nullptr, 0, L, SAVE(ResetPasswordRequest), 0 },
    { 361, GET_CH(GetCarShapeAlarmConfigInfo), 196092, W, SAVE_CH(SaveCarShapeAlarmConfigInfo), 196092 },
    { 362, GET_CH(GetJsonConfig), 0, D, SAVE_CH(SetJsonConfig), 0 },
    // Needs no buffer and reports nothing: it fills the device record.
    { 363, OP(GetSystemFunctionAbility(c.channel)), 0, D, nullptr, 0 },
    { 500, GET_CH(GetMotionAlarmConfigInfoChecked), 122140, L, nullptr, 0 },
    { 501, GET_CH(GetMotionAlarmConfigInfoChecked), 122140, L, nullptr, 0 },
    { 502, GET_CH(GetMotionAlarmConfigInfoChecked), 122140, L, nullptr, 0 },
    { 503, GET_CH(GetMotionAlarmConfigInfoChecked), 122140, L, nullptr, 0 },
    { 504, GET_CH(GetAudioVolume), 2564, L, SAVE(SetAudioVolume), 2564 },
    { 505, GET_CH(GetAudioVolume), 2564, L, SAVE(SetAudioVolume), 2564 },
    { 506, GET_CH(GetAudioVolume), 2564, L, SAVE(SetAudioVolume), 2564 },
    { 507, GET_CH(GetAudioVolume), 2564, L, SAVE(SetAudioVolume), 2564 },
};

} // namespace

const ConfigCodeEntry *FindConfigCode(int code)
{
    for (const ConfigCodeEntry &entry : kTable) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}
