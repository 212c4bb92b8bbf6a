// The C functions of Setvane.h over CSetvaneModule and its function table.
#include "CSetvaneModule.h"
#include "Setvane.h"
#include "SetvaneStreamRates.h"

#include <cstring>

namespace {

using Module = CSetvaneModule;

// Rows whose record travels whole as one binary command.
constexpr Module::Function Get(const char *name, int command, int size, bool channel)
{
    // The step always allows the caller's channel, so `channel` of the row alone decides:
    // CSetvaneModule::Run sends the caller's value only if both flags are set, and -1 otherwise.
    // The size serves as record size and as the length of the one step.
    return { name, size, channel, 1, { { Module::Get, command, 0, size, true } } };
}
constexpr Module::Function Set(const char *name, int command, int size, bool channel)
{
    // The same shape through the set callback. A get and a save row of one record normally share
    // command and size, and only the callback tells the direction.
    return { name, size, channel, 1, { { Module::Set, command, 0, size, true } } };
}

// Each value is the index of a row in kTable, so both lists must keep the same order. A new
// function goes into the same place in each; a value out of step would run another function's
// exchange on the caller's record.
enum Fn {
    // Goes through the by-name callback with a name index instead of a command. That callback is
    // given no length, so the caller's record must have the full size.
    GetSystemFunction,
    GetSystemVirsionInfo,
    GetNetCommonConfigInfo,
    SaveNetCommonConfigInfo,
    // The two network service rows hold only the base command and a size of 0. They are run
    // through NetService, which fills in both for the service asked for.
    GetNetServiceConfigInfo,
    SaveNetServiceConfigInfo,
    SearchWifiDevices,
    GetDiskInfo,
    // Uses the same command and record size as GetDiskInfo, only through the set callback.
    SetDiskCtlInfo,
    GetRecordConfigInfo,
    SaveRecordConfigInfo,
    GetSnapshotConfigInfo,
    SaveSnapshotConfigInfo,
    // Three exchanges fill three parts of one record, each at its own offset. If a later one
    // fails, the parts read before it are already in the caller's record, so the record counts
    // only when the result is not negative.
    GetGeneralConfigInfo,
    // Two exchanges: if the location part is refused, the general part has already been sent and
    // is not taken back.
    SaveGeneralConfigInfo,
    // This and ResumeDefault are the get and the set of one command, with the same record.
    GetDefaultSetInfo,
    ResumeDefault,
    GetEncodeConfigInfo,
    SaveEncodeConfigInfo,
    // The row names the main stream's command; the call replaces it with that of the stream asked
    // for.
    GetCodeStreamValue,
    // The row lists both exchanges, but Config_Module_FrameChange runs only the first from it. The
    // two work on different buffers, while CSetvaneModule::Run gives all steps of a row the same
    // one.
    FrameChange,
    GetDisplayConfigInfo,
    SaveDisplayConfigInfo,
    // Read for the whole device, so -1 goes out as the channel, while SavePTZConfigInfo sends the
    // caller's channel. Command and size are the same for both.
    GetPTZConfigInfo,
    SavePTZConfigInfo,
    GetCameraParamInfo,
    SaveCameraParamInfo,
    GetAbnormalAlarmConfigInfo,
    SaveAbnormalAlarmConfigInfo,
    GetMotionAlarmConfigInfo,
    SaveMotionAlarmConfigInfo,
    GetShelterAlarmConfigInfo,
    SaveShelterAlarmConfigInfo,
    GetVideoLossAlarmConfigInfo,
    SaveVideoLossAlarmConfigInfo,
    // The kind goes out first as an exchange of its own, since the one for the record has no place
    // for it. If the kind is refused, the record is not read.
    GetAlarmInConfigInfo,
    // The same order as the read: a refused kind means the record is not sent.
    SaveAlarmInConfigInfo,
    GetAlarmOutConfigInfo,
    SaveAlarmOutConfigInfo,
    GetUserManagerConfigInfo,
    // The user and group changes have a command each, and each takes a record of its own size, so
    // they cannot stand in for one another.
    AddUserInfo,
    AddGroupInfo,
    ModifyUserInfo,
    ModifyGroupInfo,
    ModifyPassword,
    DeleteUserInfo,
    DeleteGroupInfo,
    GetUserManagerSafeQuestion,
    SaveUserManagerSafeQuestion,
    GetDigChannelInfo,
    SaveDigChannelInfo,
    GetDigRemoteChannelInfo,
    // The row has its channel flag set although the function takes no channel: the flag is what
    // lets the protocol number through. Without it each search would go out with -1.
    SearchLocalDeviceList,
    SearchDeviceList,
    ModifyDeviceCommNetInfo,
    GetUartConfigInfo,
    SaveUartConfigInfo,
    GetAutoMaintainConfigInfo,
    SaveAutoMaintainConfigInfo,
    GetUpgradeConfigInfo,
    // Export and import are the two directions of one command: the get callback reads the record
    // and the set callback sends it.
    GetExportConfigInfo,
    SaveImportConfigInfo,
    GetDecorderChannelState,
    GetChannelModeConfigInfo,
    SaveChannelModeConfigInfo,
    GetPlateCheckAlarmConfigInfo,
    SavePlateCheckAlarmConfigInfo,
    GetBlurCheckAlarmConfigInfo,
    SaveBlurCheckAlarmConfigInfo,
    GetFaceCheckAlarmConfigInfo,
    SaveFaceCheckAlarmConfigInfo,
    GetFaceMotionCheckAlarmConfigInfo,
    SaveFaceMotionCheckAlarmConfigInfo,
    GetVideoAnalyseAlarmConfigInfo,
    SaveVideoAnalyseAlarmConfigInfo,
    GetSnapScheduleConfigInfo,
    SaveSnapScheduleConfigInfo,
    GetHumanMotionAlarmConfigInfo,
    SaveHumanMotionAlarmConfigInfo,
    // The car shape pair is the one whose two directions take different roads: the read uses a
    // name index, the save a binary command. The save sends SETVANE_CARSHAPE_PART_SIZE bytes from
    // the start of the record.
    GetCarShapeAlarmConfigInfo,
    SaveCarShapeAlarmConfigInfo,
    // Takes no channel: one call with -1 reads a single record for the whole device.
    GetChannelName,
    // Not a function but the number of them, so it has to stay last.
    FunctionCount
};

// Every configuration function, in the order of Fn. The network services,
// the stream values and the frame change take their command and size from
// the call; their rows give the shape.
constexpr Module::Function kTable[] = {
    { "GetSystemFunction", SETVANE_SYSTEM_FUNCTION_SIZE, true, 1,
        { { Module::ByName, SETVANE_NAME_SYSTEM_FUNCTION, 0, SETVANE_SYSTEM_FUNCTION_SIZE, true } } },
    Get("GetSystemVirsionInfo", SETVANE_CMD_SYSTEM_VERSION, SETVANE_SYSTEM_VERSION_SIZE, false),
    Get("GetNetCommonConfigInfo", SETVANE_CMD_NET_COMMON, SETVANE_NET_COMMON_SIZE, false),
    Set("SaveNetCommonConfigInfo", SETVANE_CMD_NET_COMMON, SETVANE_NET_COMMON_SIZE, false),
    Get("GetNetServiceConfigInfo", SETVANE_CMD_NET_SERVICE_BASE, 0, false),
    Set("SaveNetServiceConfigInfo", SETVANE_CMD_NET_SERVICE_BASE, 0, false),
    Get("SearchWifiDevices", SETVANE_CMD_WIFI_DEVICES, SETVANE_WIFI_DEVICES_SIZE, false),
    Get("GetDiskInfo", SETVANE_CMD_DISK_INFO, SETVANE_DISK_INFO_SIZE, false),
    Set("SetDiskCtlInfo", SETVANE_CMD_DISK_INFO, SETVANE_DISK_INFO_SIZE, false),
    Get("GetRecordConfigInfo", SETVANE_CMD_RECORD_CONFIG, SETVANE_RECORD_CONFIG_SIZE, true),
    Set("SaveRecordConfigInfo", SETVANE_CMD_RECORD_CONFIG, SETVANE_RECORD_CONFIG_SIZE, true),
    Get("GetSnapshotConfigInfo", SETVANE_CMD_SNAPSHOT_CONFIG, SETVANE_SNAPSHOT_CONFIG_SIZE, true),
    Set("SaveSnapshotConfigInfo", SETVANE_CMD_SNAPSHOT_CONFIG, SETVANE_SNAPSHOT_CONFIG_SIZE, true),
    { "GetGeneralConfigInfo", SETVANE_GENERAL_CONFIG_SIZE, false, 3,
        { { Module::Get, SETVANE_CMD_GENERAL, SETVANE_GENERAL_OFFSET, SETVANE_GENERAL_PART_SIZE, false },
            { Module::Get, SETVANE_CMD_LOCATION, SETVANE_LOCATION_OFFSET, SETVANE_LOCATION_PART_SIZE, false },
            { Module::Get, SETVANE_CMD_TIME, SETVANE_TIME_OFFSET, SETVANE_TIME_PART_SIZE, false } } },
    // The clock is set by its own function; a save sends the general and location parts.
    { "SaveGeneralConfigInfo", SETVANE_GENERAL_CONFIG_SIZE, false, 2,
        { { Module::Set, SETVANE_CMD_GENERAL, SETVANE_GENERAL_OFFSET, SETVANE_GENERAL_PART_SIZE, false },
            { Module::Set, SETVANE_CMD_LOCATION, SETVANE_LOCATION_OFFSET, SETVANE_LOCATION_PART_SIZE, false } } },
    Get("GetDefaultSetInfo", SETVANE_CMD_RESUME_DEFAULT, SETVANE_RESUME_DEFAULT_SIZE, false),
    Set("ResumeDefault", SETVANE_CMD_RESUME_DEFAULT, SETVANE_RESUME_DEFAULT_SIZE, false),
    Get("GetEncodeConfigInfo", SETVANE_CMD_ENCODE_CONFIG, SETVANE_ENCODE_CONFIG_SIZE, true),
    Set("SaveEncodeConfigInfo", SETVANE_CMD_ENCODE_CONFIG, SETVANE_ENCODE_CONFIG_SIZE, true),
    Get("GetCodeStreamValue", SETVANE_CMD_STREAM_MAIN, SETVANE_STREAM_TABLE_SIZE, true),
    { "FrameChange", SETVANE_VIDEO_FORMAT_SIZE, true, 2,
        { { Module::Set, SETVANE_CMD_VIDEO_FORMAT, 0, SETVANE_VIDEO_FORMAT_SIZE, true },
            { Module::Get, SETVANE_CMD_STREAM_MAIN, 0, SETVANE_STREAM_TABLE_SIZE, true } } },
    Get("GetDisplayConfigInfo", SETVANE_CMD_DISPLAY_CONFIG, SETVANE_DISPLAY_CONFIG_SIZE, false),
    Set("SaveDisplayConfigInfo", SETVANE_CMD_DISPLAY_CONFIG, SETVANE_DISPLAY_CONFIG_SIZE, false),
    Get("GetPTZConfigInfo", SETVANE_CMD_PTZ_CONFIG, SETVANE_PTZ_CONFIG_SIZE, false),
    Set("SavePTZConfigInfo", SETVANE_CMD_PTZ_CONFIG, SETVANE_PTZ_CONFIG_SIZE, true),
    Get("GetCameraParamInfo", SETVANE_CMD_CAMERA_PARAM, SETVANE_CAMERA_PARAM_SIZE, true),
    Set("SaveCameraParamInfo", SETVANE_CMD_CAMERA_PARAM, SETVANE_CAMERA_PARAM_SIZE, true),
    Get("GetAbnormalAlarmConfigInfo", SETVANE_CMD_ABNORMAL_ALARM, SETVANE_ABNORMAL_ALARM_SIZE, false),
    Set("SaveAbnormalAlarmConfigInfo", SETVANE_CMD_ABNORMAL_ALARM, SETVANE_ABNORMAL_ALARM_SIZE, false),
    Get("GetMotionAlarmConfigInfo", SETVANE_CMD_MOTION_ALARM, SETVANE_MOTION_ALARM_SIZE, true),
    Set("SaveMotionAlarmConfigInfo", SETVANE_CMD_MOTION_ALARM, SETVANE_MOTION_ALARM_SIZE, true),
    Get("GetShelterAlarmConfigInfo", SETVANE_CMD_SHELTER_ALARM, SETVANE_SHELTER_ALARM_SIZE, true),
    Set("SaveShelterAlarmConfigInfo", SETVANE_CMD_SHELTER_ALARM, SETVANE_SHELTER_ALARM_SIZE, true),
    Get("GetVideoLossAlarmConfigInfo", SETVANE_CMD_VIDEO_LOSS_ALARM, SETVANE_VIDEO_LOSS_ALARM_SIZE, true),
    Set("SaveVideoLossAlarmConfigInfo", SETVANE_CMD_VIDEO_LOSS_ALARM, SETVANE_VIDEO_LOSS_ALARM_SIZE, true),
    { "GetAlarmInConfigInfo", SETVANE_ALARM_IN_SIZE, true, 2,
        { { Module::SetKind, SETVANE_CMD_ALARM_IN_KIND, 0, 2, true },
            { Module::Get, SETVANE_CMD_ALARM_IN, 0, SETVANE_ALARM_IN_SIZE, true } } },
    { "SaveAlarmInConfigInfo", SETVANE_ALARM_IN_SIZE, true, 2,
        { { Module::SetKind, SETVANE_CMD_ALARM_IN_KIND, 0, 2, true },
            { Module::Set, SETVANE_CMD_ALARM_IN, 0, SETVANE_ALARM_IN_SIZE, true } } },
    Get("GetAlarmOutConfigInfo", SETVANE_CMD_ALARM_OUT, SETVANE_ALARM_OUT_SIZE, false),
    Set("SaveAlarmOutConfigInfo", SETVANE_CMD_ALARM_OUT, SETVANE_ALARM_OUT_SIZE, false),
    Get("GetUserManagerConfigInfo", SETVANE_CMD_USER_MANAGE, SETVANE_USER_MANAGE_SIZE, false),
    Set("AddUserInfo", SETVANE_CMD_ADD_USER, SETVANE_USER_INFO_SIZE, false),
    Set("AddGroupInfo", SETVANE_CMD_ADD_GROUP, SETVANE_USER_GROUP_SIZE, false),
    Set("ModifyUserInfo", SETVANE_CMD_MODIFY_USER, SETVANE_MODIFY_USER_SIZE, false),
    Set("ModifyGroupInfo", SETVANE_CMD_MODIFY_GROUP, SETVANE_MODIFY_GROUP_SIZE, false),
    Set("ModifyPassword", SETVANE_CMD_MODIFY_PASSWORD, SETVANE_MODIFY_PASSWORD_SIZE, false),
    Set("DeleteUserInfo", SETVANE_CMD_DELETE_USER, SETVANE_NAME_SIZE, false),
    Set("DeleteGroupInfo", SETVANE_CMD_DELETE_GROUP, SETVANE_NAME_SIZE, false),
    Get("GetUserManagerSafeQuestion", SETVANE_CMD_SAFE_QUESTION, SETVANE_SAFE_QUESTION_SIZE, false),
    Set("SaveUserManagerSafeQuestion", SETVANE_CMD_SAFE_QUESTION, SETVANE_SAFE_QUESTION_SIZE, false),
    Get("GetDigChannelInfo", SETVANE_CMD_DIG_CHANNEL, SETVANE_DIG_CHANNEL_SIZE, false),
    Set("SaveDigChannelInfo", SETVANE_CMD_DIG_CHANNEL, SETVANE_DIG_CHANNEL_SIZE, false),
    Get("GetDigRemoteChannelInfo", SETVANE_CMD_DIG_REMOTE_CHANNEL, SETVANE_DIG_REMOTE_CHANNEL_SIZE, false),
    // The search protocol travels as the channel.
    Get("SearchLocalDeviceList", SETVANE_CMD_LOCAL_SEARCH, SETVANE_NET_COMMON_SEARCH_SIZE, true),
    Get("SearchDeviceList", SETVANE_CMD_DEVICE_SEARCH, SETVANE_NET_DEV_LIST_SIZE, true),
    Set("ModifyDeviceCommNetInfo", SETVANE_CMD_IP_SET, SETVANE_IP_SET_SIZE, false),
    Get("GetUartConfigInfo", SETVANE_CMD_UART, SETVANE_UART_CONFIG_SIZE, false),
    Set("SaveUartConfigInfo", SETVANE_CMD_UART, SETVANE_UART_CONFIG_SIZE, false),
    Get("GetAutoMaintainConfigInfo", SETVANE_CMD_AUTO_MAINTAIN, SETVANE_AUTO_MAINTAIN_SIZE, false),
    Set("SaveAutoMaintainConfigInfo", SETVANE_CMD_AUTO_MAINTAIN, SETVANE_AUTO_MAINTAIN_SIZE, false),
    Get("GetUpgradeConfigInfo", SETVANE_CMD_UPGRADE, SETVANE_UPGRADE_SIZE, false),
    Get("GetExportConfigInfo", SETVANE_CMD_IMPORT_EXPORT, SETVANE_IMPORT_EXPORT_SIZE, false),
    Set("SaveImportConfigInfo", SETVANE_CMD_IMPORT_EXPORT, SETVANE_IMPORT_EXPORT_SIZE, false),
    Get("GetDecorderChannelState", SETVANE_CMD_DECODER_STATE, SETVANE_DECODER_STATE_SIZE, false),
    Get("GetChannelModeConfigInfo", SETVANE_CMD_CHANNEL_MODE, SETVANE_CHANNEL_MODE_SIZE, false),
    Set("SaveChannelModeConfigInfo", SETVANE_CMD_CHANNEL_MODE, SETVANE_CHANNEL_MODE_SIZE, false),
    Get("GetPlateCheckAlarmConfigInfo", SETVANE_CMD_PLATE_CHECK, SETVANE_PLATE_CHECK_SIZE, true),
    Set("SavePlateCheckAlarmConfigInfo", SETVANE_CMD_PLATE_CHECK, SETVANE_PLATE_CHECK_SIZE, true),
    Get("GetBlurCheckAlarmConfigInfo", SETVANE_CMD_BLUR_CHECK, SETVANE_BLUR_CHECK_SIZE, true),
    Set("SaveBlurCheckAlarmConfigInfo", SETVANE_CMD_BLUR_CHECK, SETVANE_BLUR_CHECK_SIZE, true),
    Get("GetFaceCheckAlarmConfigInfo", SETVANE_CMD_FACE_CHECK, SETVANE_FACE_CHECK_SIZE, true),
    Set("SaveFaceCheckAlarmConfigInfo", SETVANE_CMD_FACE_CHECK, SETVANE_FACE_CHECK_SIZE, true),
    Get("GetFaceMotionCheckAlarmConfigInfo", SETVANE_CMD_FACE_MOTION_CHECK, SETVANE_FACE_MOTION_CHECK_SIZE, true),
    Set("SaveFaceMotionCheckAlarmConfigInfo", SETVANE_CMD_FACE_MOTION_CHECK, SETVANE_FACE_MOTION_CHECK_SIZE, true),
    Get("GetVideoAnalyseAlarmConfigInfo", SETVANE_CMD_VIDEO_ANALYSE, SETVANE_VIDEO_ANALYSE_SIZE, true),
    Set("SaveVideoAnalyseAlarmConfigInfo", SETVANE_CMD_VIDEO_ANALYSE, SETVANE_VIDEO_ANALYSE_SIZE, true),
    Get("GetSnapScheduleConfigInfo", SETVANE_CMD_SNAP_SCHEDULE, SETVANE_SNAP_SCHEDULE_SIZE, true),
    Set("SaveSnapScheduleConfigInfo", SETVANE_CMD_SNAP_SCHEDULE, SETVANE_SNAP_SCHEDULE_SIZE, true),
    Get("GetHumanMotionAlarmConfigInfo", SETVANE_CMD_HUMAN_MOTION, SETVANE_HUMAN_MOTION_SIZE, true),
    Set("SaveHumanMotionAlarmConfigInfo", SETVANE_CMD_HUMAN_MOTION, SETVANE_HUMAN_MOTION_SIZE, true),
    { "GetCarShapeAlarmConfigInfo", SETVANE_CARSHAPE_CONFIG_SIZE, true, 1,
        { { Module::ByName, SETVANE_NAME_CARSHAPE, 0, SETVANE_CARSHAPE_PART_SIZE, true } } },
    { "SaveCarShapeAlarmConfigInfo", SETVANE_CARSHAPE_CONFIG_SIZE, true, 1,
        { { Module::Set, SETVANE_CMD_CARSHAPE, 0, SETVANE_CARSHAPE_PART_SIZE, true } } },
    Get("GetChannelName", SETVANE_CMD_CHANNEL_NAME, SETVANE_CHANNEL_NAME_SIZE, false),
};
// Catches a row or a name added on one side only. It compares counts, not order, so two swapped
// rows still build.
static_assert(sizeof(kTable) / sizeof(kTable[0]) == FunctionCount, "one row per configuration function");
// Has to be raised together with the enum and the table when a function is added.
static_assert(FunctionCount == 82, "the library has 82 configuration functions");

// Runs a row as it stands in the table. `kind` matters only to rows with a SetKind step, which are
// the two alarm input ones; the others leave it at 0.
int Run(Fn fn, void *record, int channel, uint32_t deviceId, int16_t kind = 0)
{
    return Module::Instance().Run(kTable[fn], record, channel, deviceId, kind);
}

// A row with its command and size taken from the call.
Module::Function Resized(Fn fn, int command, int size)
{
    // Works on a copy, because the table is constant and shared by all calls.
    Module::Function function = kTable[fn];
    function.recordSize = size;
    // Each step gets the same command and length, so this suits rows with a single step, as the
    // network service and stream value rows are. A row with several different exchanges would lose
    // what sets them apart.
    for (int i = 0; i < function.stepCount; ++i) {
        function.steps[i].command = command;
        function.steps[i].length = size;
    }
    return function;
}

// Turns a service number into a command and a record size, then runs the given get or save row
// with them.
int NetService(Fn fn, void *record, int service, uint32_t deviceId)
{
    const int size = setvane::NetServiceSize(service);
    // A size of zero or less marks a number that is not in the service table, so no callback runs
    // for it.
    if (size <= 0)
        return SETVANE_ERR_PARAM;
    // Services have consecutive commands: service 3 uses the base command plus 3. They belong to
    // the whole device, hence the -1. A null record is caught in CSetvaneModule::Run.
    return Module::Instance().Run(Resized(fn, SETVANE_CMD_NET_SERVICE_BASE + service, size), record, -1, deviceId);
}

// Gives the command that reads a stream's value table. 0 stands for an unknown stream, which the
// callers turn into SETVANE_ERR_PARAM.
int StreamCommand(int stream)
{
    switch (stream) {
    case 0:
        return SETVANE_CMD_STREAM_MAIN;
    case 1:
        return SETVANE_CMD_STREAM_EXTRA;
    default:
        return 0;
    }
}

} // namespace

extern "C" {

SETVANE_API int Config_Module_init(Setvane_GetConfigCallback get, Setvane_SetConfigCallback set,
    Setvane_GetConfigByNameCallback byName, intptr_t user, uint32_t deviceId)
{
    return Module::Instance().Register(get, set, byName, user, deviceId) ? 1 : 0;
}

SETVANE_API int Config_Module_UnInit(uint32_t deviceId)
{
    return Module::Instance().Unregister(deviceId) ? 1 : 0;
}

// The name is used twice, as the end of the exported function's name and as the Fn value.
// SETVANE_ROW(GetDiskInfo) defines Config_Module_GetDiskInfo, which runs the row GetDiskInfo with
// -1 as the channel.
#define SETVANE_ROW(name)                                                                                              \
    SETVANE_API int Config_Module_##name(void *record, uint32_t deviceId)                                              \
    {                                                                                                                  \
        return Run(name, record, -1, deviceId);                                                                        \
    }
// For rows whose channel flag is set. On a row without it the caller's channel would be accepted
// and then replaced by -1.
#define SETVANE_ROW_CH(name)                                                                                           \
    SETVANE_API int Config_Module_##name(void *record, int channel, uint32_t deviceId)                                 \
    {                                                                                                                  \
        return Run(name, record, channel, deviceId);                                                                   \
    }

// The order here is free, since each line finds its row by name. Which macro is used must match
// the declaration in Setvane.h. Functions with another parameter list are written out below.
SETVANE_ROW_CH(GetSystemFunction)
SETVANE_ROW(GetSystemVirsionInfo)
SETVANE_ROW(GetNetCommonConfigInfo)
SETVANE_ROW(SaveNetCommonConfigInfo)
SETVANE_ROW(SearchWifiDevices)
SETVANE_ROW(GetDiskInfo)
SETVANE_ROW(SetDiskCtlInfo)
SETVANE_ROW_CH(GetRecordConfigInfo)
SETVANE_ROW_CH(SaveRecordConfigInfo)
SETVANE_ROW_CH(GetSnapshotConfigInfo)
SETVANE_ROW_CH(SaveSnapshotConfigInfo)
SETVANE_ROW(GetGeneralConfigInfo)
SETVANE_ROW(SaveGeneralConfigInfo)
SETVANE_ROW(GetDefaultSetInfo)
SETVANE_ROW(ResumeDefault)
SETVANE_ROW_CH(GetEncodeConfigInfo)
SETVANE_ROW_CH(SaveEncodeConfigInfo)
SETVANE_ROW(GetDisplayConfigInfo)
SETVANE_ROW(SaveDisplayConfigInfo)
SETVANE_ROW(GetPTZConfigInfo)
SETVANE_ROW_CH(SavePTZConfigInfo)
SETVANE_ROW_CH(GetCameraParamInfo)
SETVANE_ROW_CH(SaveCameraParamInfo)
SETVANE_ROW(GetAbnormalAlarmConfigInfo)
SETVANE_ROW(SaveAbnormalAlarmConfigInfo)
SETVANE_ROW_CH(GetMotionAlarmConfigInfo)
SETVANE_ROW_CH(SaveMotionAlarmConfigInfo)
SETVANE_ROW_CH(GetShelterAlarmConfigInfo)
SETVANE_ROW_CH(SaveShelterAlarmConfigInfo)
SETVANE_ROW_CH(GetVideoLossAlarmConfigInfo)
SETVANE_ROW_CH(SaveVideoLossAlarmConfigInfo)
SETVANE_ROW(GetAlarmOutConfigInfo)
SETVANE_ROW(SaveAlarmOutConfigInfo)
SETVANE_ROW(GetUserManagerConfigInfo)
SETVANE_ROW(AddUserInfo)
SETVANE_ROW(AddGroupInfo)
SETVANE_ROW(ModifyUserInfo)
SETVANE_ROW(ModifyGroupInfo)
SETVANE_ROW(ModifyPassword)
SETVANE_ROW(GetUserManagerSafeQuestion)
SETVANE_ROW(SaveUserManagerSafeQuestion)
SETVANE_ROW(GetDigChannelInfo)
SETVANE_ROW(SaveDigChannelInfo)
SETVANE_ROW(GetDigRemoteChannelInfo)
SETVANE_ROW(ModifyDeviceCommNetInfo)
SETVANE_ROW(GetUartConfigInfo)
SETVANE_ROW(SaveUartConfigInfo)
SETVANE_ROW(GetAutoMaintainConfigInfo)
SETVANE_ROW(SaveAutoMaintainConfigInfo)
SETVANE_ROW(GetUpgradeConfigInfo)
SETVANE_ROW(GetExportConfigInfo)
SETVANE_ROW(SaveImportConfigInfo)
SETVANE_ROW(GetDecorderChannelState)
SETVANE_ROW(GetChannelModeConfigInfo)
SETVANE_ROW(SaveChannelModeConfigInfo)
SETVANE_ROW_CH(GetPlateCheckAlarmConfigInfo)
SETVANE_ROW_CH(SavePlateCheckAlarmConfigInfo)
SETVANE_ROW_CH(GetBlurCheckAlarmConfigInfo)
SETVANE_ROW_CH(SaveBlurCheckAlarmConfigInfo)
SETVANE_ROW_CH(GetFaceCheckAlarmConfigInfo)
SETVANE_ROW_CH(SaveFaceCheckAlarmConfigInfo)
SETVANE_ROW_CH(GetFaceMotionCheckAlarmConfigInfo)
SETVANE_ROW_CH(SaveFaceMotionCheckAlarmConfigInfo)
SETVANE_ROW_CH(GetVideoAnalyseAlarmConfigInfo)
SETVANE_ROW_CH(SaveVideoAnalyseAlarmConfigInfo)
SETVANE_ROW_CH(GetSnapScheduleConfigInfo)
SETVANE_ROW_CH(SaveSnapScheduleConfigInfo)
SETVANE_ROW_CH(GetHumanMotionAlarmConfigInfo)
SETVANE_ROW_CH(SaveHumanMotionAlarmConfigInfo)
SETVANE_ROW_CH(GetCarShapeAlarmConfigInfo)
SETVANE_ROW_CH(SaveCarShapeAlarmConfigInfo)
SETVANE_ROW(GetChannelName)

#undef SETVANE_ROW
#undef SETVANE_ROW_CH

SETVANE_API int Config_Module_GetNetServiceConfigInfo(void *record, int service, uint32_t deviceId)
{
    // Takes a service number where other functions take a channel; the number chooses the command
    // and is not sent as a channel.
    return NetService(GetNetServiceConfigInfo, record, service, deviceId);
}

SETVANE_API int Config_Module_SaveNetServiceConfigInfo(void *record, int service, uint32_t deviceId)
{
    return NetService(SaveNetServiceConfigInfo, record, service, deviceId);
}

SETVANE_API int Config_Module_GetCodeStreamValue(void *record, int channel, int stream, int *table, uint32_t deviceId)
{
    const int command = StreamCommand(stream);
    // The record has to be checked here: CSetvaneModule::Run is given the table, not the record,
    // and would not notice that the record is null.
    if (!record || !table || !command)
        return SETVANE_ERR_PARAM;
    // The device's answer goes straight into the caller's table, which must therefore hold
    // SETVANE_STREAM_TABLE_SIZE bytes, more than the rates alone.
    const int rc = Module::Instance().Run(
        Resized(GetCodeStreamValue, command, SETVANE_STREAM_TABLE_SIZE), table, channel, deviceId);
    // The rates are worked out only once the device's table is there, from the encode record the
    // caller supplies. A failed read returns the device's code and leaves that step out.
    return rc < 0 ? rc : setvane::StreamRates(record, channel, stream, table);
}

SETVANE_API int Config_Module_FrameChange(
    void *record, int channel, SDK_VIDEO_FORMAT format, int stream, int *table, uint32_t deviceId)
{
    const int command = StreamCommand(stream);
    // Checked before anything is sent, so a wrong stream number cannot change the format on the
    // device and then fail at the read.
    if (!record || !table || !command)
        return SETVANE_ERR_PARAM;
    // A copy of the row cut to its first step. With both steps the table would be read into the
    // video format, which is a buffer of another size.
    Module::Function sendFormat = kTable[FrameChange];
    sendFormat.stepCount = 1;
    // The format came by value, so the callback works on this call's own copy and the caller's is
    // not touched.
    const int rc = Module::Instance().Run(sendFormat, format.Bytes, channel, deviceId);
    // If the format is refused, the caller's table stays as it was.
    if (rc < 0)
        return rc;
    // Read after the format has been sent, so the device answers with the values that go with the
    // new one. If this read fails, the format has still been sent.
    const int read = Module::Instance().Run(
        Resized(GetCodeStreamValue, command, SETVANE_STREAM_TABLE_SIZE), table, channel, deviceId);
    return read < 0 ? read : setvane::StreamRates(record, channel, stream, table);
}

SETVANE_API int Config_Module_GetAlarmInConfigInfo(void *record, int16_t kind, int channel, uint32_t deviceId)
{
    // The kind stands before the channel in the exported function but last in Run. Both are
    // integers, so swapping them would still compile.
    return Run(GetAlarmInConfigInfo, record, channel, deviceId, kind);
}

SETVANE_API int Config_Module_SaveAlarmInConfigInfo(void *record, int16_t kind, int channel, uint32_t deviceId)
{
    // Arguments are reordered as in the read.
    return Run(SaveAlarmInConfigInfo, record, channel, deviceId, kind);
}

// The name is the whole record, and SETVANE_NAME_SIZE bytes of it are handed to the callback
// whatever the text's length. The caller must pass a full buffer, not just a short string. A null
// name gives SETVANE_ERR_PARAM from CSetvaneModule::Run.
SETVANE_API int Config_Module_DeleteUserInfo(const char *name, uint32_t deviceId)
{
    // The set callback only reads the name.
    return Run(DeleteUserInfo, const_cast<char *>(name), -1, deviceId);
}

SETVANE_API int Config_Module_DeleteGroupInfo(const char *name, uint32_t deviceId)
{
    // The cast only fits the common record parameter; the row has one set step, whose callback
    // takes its buffer as const.
    return Run(DeleteGroupInfo, const_cast<char *>(name), -1, deviceId);
}

SETVANE_API int Config_Module_SearchLocalDeviceList(void *record, int protocol, uint32_t deviceId)
{
    // The protocol takes the channel's place in the call. -1, which asks for all protocols, is the
    // same value other rows send for the whole device.
    return Run(SearchLocalDeviceList, record, protocol, deviceId);
}

SETVANE_API int Config_Module_SearchDeviceList(void *record, int protocol, uint32_t deviceId)
{
    // Passes the protocol the same way, but with its own command and a larger or smaller list
    // record, so the two searches cannot share a buffer type.
    return Run(SearchDeviceList, record, protocol, deviceId);
}

} // extern "C"
