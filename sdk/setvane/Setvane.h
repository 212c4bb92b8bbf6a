/*
 * Setvane: the maker's device configuration library.
 *
 * The library never opens a connection of its own. Each device's
 * configuration session registers three callbacks under the device
 * identifier (Config_Module_init); every Config_Module_* function then runs
 * its device exchange through that device's callbacks, on the calling thread,
 * during the call, and fills or reads the caller's record.
 *
 * Callbacks (the user value is the one given at registration):
 *   get     (command, channel, buffer, size, user, length out)
 *   set     (command, channel, buffer, size, user, reserved)
 *   by name (name index 0..30, channel, record, reserved, user, reserved)
 * Commands below 66541 are binary device records; 66541 to 66543 the general,
 * location and time records kept by the device as JSON.
 *
 * Results are in the maker's SDK code space: 0 or above success, a negative
 * code a failure. A device without a registration gives
 * SETVANE_ERR_NOT_REGISTERED and no callback runs; a null record gives
 * SETVANE_ERR_PARAM.
 */
#ifndef SETVANE_H
#define SETVANE_H

#include <stdint.h>

/* By-name indexes and command numbers of the records, record sizes and the
 * bytes the client reads in them. */
#include "setvane_records.h"

#if defined(SETVANE_BUILD)
#define SETVANE_API __attribute__((visibility("default")))
#else
#define SETVANE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define SETVANE_ERR_PARAM (-10002)
#define SETVANE_ERR_NOT_REGISTERED (-10005)

typedef int (*Setvane_GetConfigCallback)(
    int command, int channel, char *buffer, int size, intptr_t user, int *returned);
typedef int (*Setvane_SetConfigCallback)(
    int command, int channel, const char *buffer, int size, intptr_t user, intptr_t reserved);
typedef int (*Setvane_GetConfigByNameCallback)(
    int nameIndex, int channel, void *record, intptr_t reserved, intptr_t user, intptr_t reserved2);

/* The video format handed to FrameChange by value. */
typedef struct SDK_VIDEO_FORMAT
{
    unsigned char Bytes[SETVANE_VIDEO_FORMAT_SIZE];
} SDK_VIDEO_FORMAT;

/* Registers (or replaces) the device's callbacks. 1, or 0 for a null callback. */
SETVANE_API int Config_Module_init(Setvane_GetConfigCallback get, Setvane_SetConfigCallback set,
    Setvane_GetConfigByNameCallback byName, intptr_t user, uint32_t deviceId);
/* Forgets the device's callbacks: 1, or 0 when it had none. Once it returns,
 * no later call reaches them. */
SETVANE_API int Config_Module_UnInit(uint32_t deviceId);

/* Configuration functions: the caller's record first, the channel (or
 * another value) where the function takes one, the device identifier last.
 * Each record has the size of its SETVANE_*_SIZE. */
#define SETVANE_FN(name) SETVANE_API int Config_Module_##name(void *record, uint32_t deviceId);
#define SETVANE_FN_CH(name) SETVANE_API int Config_Module_##name(void *record, int channel, uint32_t deviceId);

SETVANE_FN_CH(GetSystemFunction)
SETVANE_FN(GetSystemVirsionInfo)
SETVANE_FN(GetNetCommonConfigInfo)
SETVANE_FN(SaveNetCommonConfigInfo)
/* service: a number of the network service table; another gives SETVANE_ERR_PARAM. */
SETVANE_API int Config_Module_GetNetServiceConfigInfo(void *record, int service, uint32_t deviceId);
SETVANE_API int Config_Module_SaveNetServiceConfigInfo(void *record, int service, uint32_t deviceId);
SETVANE_FN(SearchWifiDevices)
SETVANE_FN(GetDiskInfo)
SETVANE_FN(SetDiskCtlInfo)
SETVANE_FN_CH(GetRecordConfigInfo)
SETVANE_FN_CH(SaveRecordConfigInfo)
SETVANE_FN_CH(GetSnapshotConfigInfo)
SETVANE_FN_CH(SaveSnapshotConfigInfo)
SETVANE_FN(GetGeneralConfigInfo)
SETVANE_FN(SaveGeneralConfigInfo)
SETVANE_FN(GetDefaultSetInfo)
SETVANE_FN(ResumeDefault)
SETVANE_FN_CH(GetEncodeConfigInfo)
SETVANE_FN_CH(SaveEncodeConfigInfo)
/* The value table (SETVANE_STREAM_TABLE_SIZE bytes) of stream 0 (main) or 1
 * (extra) of the channel's encode record: the device's table, with integers
 * 0..5 the stream's bit rates by the rule of SetvaneStreamRates.h (a 0 ends
 * the list). The result is the stream's stored bit rate, the rate to select,
 * or the device's failure code. */
SETVANE_API int Config_Module_GetCodeStreamValue(void *record, int channel, int stream, int *table, uint32_t deviceId);
/* Sends the video format of the channel, then reads the stream's value table
 * and its rates as GetCodeStreamValue does. */
SETVANE_API int Config_Module_FrameChange(
    void *record, int channel, SDK_VIDEO_FORMAT format, int stream, int *table, uint32_t deviceId);
SETVANE_FN(GetDisplayConfigInfo)
SETVANE_FN(SaveDisplayConfigInfo)
SETVANE_FN(GetPTZConfigInfo)
SETVANE_FN_CH(SavePTZConfigInfo)
SETVANE_FN_CH(GetCameraParamInfo)
SETVANE_FN_CH(SaveCameraParamInfo)
SETVANE_FN(GetAbnormalAlarmConfigInfo)
SETVANE_FN(SaveAbnormalAlarmConfigInfo)
SETVANE_FN_CH(GetMotionAlarmConfigInfo)
SETVANE_FN_CH(SaveMotionAlarmConfigInfo)
SETVANE_FN_CH(GetShelterAlarmConfigInfo)
SETVANE_FN_CH(SaveShelterAlarmConfigInfo)
SETVANE_FN_CH(GetVideoLossAlarmConfigInfo)
SETVANE_FN_CH(SaveVideoLossAlarmConfigInfo)
/* kind: the alarm input kind, sent ahead of the record. */
SETVANE_API int Config_Module_GetAlarmInConfigInfo(void *record, int16_t kind, int channel, uint32_t deviceId);
SETVANE_API int Config_Module_SaveAlarmInConfigInfo(void *record, int16_t kind, int channel, uint32_t deviceId);
SETVANE_FN(GetAlarmOutConfigInfo)
SETVANE_FN(SaveAlarmOutConfigInfo)
SETVANE_FN(GetUserManagerConfigInfo)
SETVANE_FN(AddUserInfo)
SETVANE_FN(AddGroupInfo)
SETVANE_FN(ModifyUserInfo)
SETVANE_FN(ModifyGroupInfo)
SETVANE_FN(ModifyPassword)
/* name: SETVANE_NAME_SIZE bytes. */
SETVANE_API int Config_Module_DeleteUserInfo(const char *name, uint32_t deviceId);
SETVANE_API int Config_Module_DeleteGroupInfo(const char *name, uint32_t deviceId);
SETVANE_FN(GetUserManagerSafeQuestion)
SETVANE_FN(SaveUserManagerSafeQuestion)
SETVANE_FN(GetDigChannelInfo)
SETVANE_FN(SaveDigChannelInfo)
SETVANE_FN(GetDigRemoteChannelInfo)
/* protocol: the search protocol, -1 for all. */
SETVANE_API int Config_Module_SearchLocalDeviceList(void *record, int protocol, uint32_t deviceId);
SETVANE_API int Config_Module_SearchDeviceList(void *record, int protocol, uint32_t deviceId);
SETVANE_FN(ModifyDeviceCommNetInfo)
SETVANE_FN(GetUartConfigInfo)
SETVANE_FN(SaveUartConfigInfo)
SETVANE_FN(GetAutoMaintainConfigInfo)
SETVANE_FN(SaveAutoMaintainConfigInfo)
SETVANE_FN(GetUpgradeConfigInfo)
SETVANE_FN(GetExportConfigInfo)
SETVANE_FN(SaveImportConfigInfo)
SETVANE_FN(GetDecorderChannelState)
SETVANE_FN(GetChannelModeConfigInfo)
SETVANE_FN(SaveChannelModeConfigInfo)
SETVANE_FN_CH(GetPlateCheckAlarmConfigInfo)
SETVANE_FN_CH(SavePlateCheckAlarmConfigInfo)
SETVANE_FN_CH(GetBlurCheckAlarmConfigInfo)
SETVANE_FN_CH(SaveBlurCheckAlarmConfigInfo)
SETVANE_FN_CH(GetFaceCheckAlarmConfigInfo)
SETVANE_FN_CH(SaveFaceCheckAlarmConfigInfo)
SETVANE_FN_CH(GetFaceMotionCheckAlarmConfigInfo)
SETVANE_FN_CH(SaveFaceMotionCheckAlarmConfigInfo)
SETVANE_FN_CH(GetVideoAnalyseAlarmConfigInfo)
SETVANE_FN_CH(SaveVideoAnalyseAlarmConfigInfo)
SETVANE_FN_CH(GetSnapScheduleConfigInfo)
SETVANE_FN_CH(SaveSnapScheduleConfigInfo)
SETVANE_FN_CH(GetHumanMotionAlarmConfigInfo)
SETVANE_FN_CH(SaveHumanMotionAlarmConfigInfo)
SETVANE_FN_CH(GetCarShapeAlarmConfigInfo)
SETVANE_FN_CH(SaveCarShapeAlarmConfigInfo)
SETVANE_FN(GetChannelName)

#undef SETVANE_FN
#undef SETVANE_FN_CH

#ifdef __cplusplus
}
#endif

#endif
