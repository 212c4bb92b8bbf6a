// Binds one device to the configuration library for as long as the configure
// module keeps it: building the session registers the three callbacks under
// the device identifier, destroying it unregisters them. The library calls
// them during its own configuration calls, on the caller's thread; each
// looks the device, its log-in and its adapter up afresh, so a device that
// logged in again is served without touching the session.
//
// Callback results: -1 no session (or no answer buffer), -2 the device is
// gone, -3 not logged in or no adapter, 0 a general record that cannot be
// written; anything else is the adapter's or the SDK's own result.
//
// The operations run on the configure module's thread, one at a time. Most
// are one call of the library function of the same name: records are sized by
// setvane_records.h, a null record gives -1, and the library's answer comes
// back as a client code (1 success, 0 a failure without a code, negative
// codes). Gets marked "cleared" fill a zeroed copy and hand all of it back,
// also after a failure.
#pragma once

#include "media/CSessionBase.h"

#include <cstdint>
#include <memory>

class ISocketInterFace;
struct Tesra_DeviceInfo;

class CDeviceConfigSession : public CSessionBase
{
public:
    CDeviceConfigSession(const QString &key, int deviceId, int value1, int value2);
    ~CDeviceConfigSession();
    CDeviceConfigSession(const CDeviceConfigSession &) = delete;
    CDeviceConfigSession &operator=(const CDeviceConfigSession &) = delete;

    // The library's callbacks; `user` is the session.
    static int onSetvaneGetConfig(int command, int channel, char *buffer, int size, intptr_t user, int *returned);
    static int onSetvaneSetConfig(
        int command, int channel, const char *buffer, int size, intptr_t user, intptr_t reserved);
    static int onSetvaneGetConfigByName(
        int nameIndex, int channel, void *record, intptr_t reserved, intptr_t user, intptr_t reserved2);

    // ---- Operations through the configuration library.
    int GetSystemFunction(void *record, int channel); // the caller clears the record
    int GetSystemVirsionInfo(void *record); // cleared
    int GetNetCommonConfigInfo(void *record); // cleared
    int SaveNetCommonConfigInfo(const void *record);
    // One network service (cleared); -1 for a number outside the service table.
    int GetNetServiceConfigInfo(int service, void *record);
    int SaveNetServiceConfigInfo(int service, const void *record);
    // The network page's composite record: service 1001 (324 bytes), then
    // service 2 (1680 bytes). The read answers service 2's result; the save
    // sends service 2 only.
    int GetNetServiceComposite(void *record);
    int SaveNetServiceComposite(const void *record);
    int SearchWifiDevices(void *record); // in and out
    int GetDiskInfo(void *record); // the record is written only on success
    int SetDiskCtlInfo(const void *record);
    int GetRecordConfigInfo(int channel, void *record); // cleared
    int SaveRecordConfigInfo(int channel, const void *record);
    int GetSnapshotConfigInfo(int channel, void *record); // cleared
    int SaveSnapshotConfigInfo(int channel, const void *record);
    int GetGeneralConfigInfo(void *record); // cleared
    int SaveGeneralConfigInfo(const void *record);
    int GetDefaultSetInfo(void *record); // cleared
    int ResumeDefault(const void *record); // -4 counts as done: the device restarts
    int GetEncodeConfigInfo(int channel, void *record);
    int SaveEncodeConfigInfo(int channel, const void *record);
    // The stream's value table (128 bytes); the library's answer, untranslated.
    int GetCodeStreamValue(void *record, int channel, int stream, int *table);
    // format: the 28-byte SDK_VIDEO_FORMAT; the library's answer, untranslated.
    int FrameChange(void *record, int channel, const void *format, int stream, int *table);
    // The display record followed at byte 1404712 by a general record; the
    // general read's result.
    int GetDisplayConfigInfo(void *record);
    int SaveDisplayConfigInfo(const void *record);
    int GetPTZConfigInfo(void *record);
    int SavePTZConfigInfo(int channel, const void *record);
    int GetCameraParamInfo(int channel, void *record); // cleared
    int SaveCameraParamInfo(int channel, const void *record);
    int GetAbnormalAlarmConfigInfo(void *record); // cleared
    int SaveAbnormalAlarmConfigInfo(const void *record);
    int GetMotionAlarmConfigInfo(int channel, void *record); // cleared
    // The motion read for devices with human detection and without its PEA
    // variant (ability bytes 34 and 39); -1 otherwise, without a read.
    int GetMotionAlarmConfigInfoChecked(int channel, void *record);
    int SaveMotionAlarmConfigInfo(int channel, const void *record);
    int GetShelterAlarmConfigInfo(int channel, void *record); // cleared
    int SaveShelterAlarmConfigInfo(int channel, const void *record);
    int GetVideoLossAlarmConfigInfo(int channel, void *record); // cleared
    int SaveVideoLossAlarmConfigInfo(int channel, const void *record);
    // kind: the request's extra value, cut to 16 bits; the save sends 0.
    int GetAlarmInConfigInfo(int channel, int kind, void *record);
    int SaveAlarmInConfigInfo(int channel, const void *record);
    int GetAlarmOutConfigInfo(void *record);
    int SaveAlarmOutConfigInfo(const void *record);
    int GetUserManagerConfigInfo(void *record); // cleared
    int AddUserInfo(const void *record);
    int AddGroupInfo(const void *record);
    int ModifyUserInfo(const void *record);
    int ModifyGroupInfo(const void *record);
    int ModifyPassword(const void *record);
    int DeleteUserInfo(const void *record); // a whole user record; its name is sent
    int DeleteGroupInfo(const void *record); // a whole group record; its name is sent
    int GetUserManagerSafeQuestion(void *record);
    int SaveUserManagerSafeQuestion(const void *record);
    int GetDigChannelInfo(void *record);
    int SaveDigChannelInfo(const void *record);
    int GetDigRemoteChannelInfo(void *record);
    int SearchLocalDeviceList(void *record); // every protocol
    int SearchDeviceList(void *record, int protocol);
    int ModifyDeviceCommNetInfo(const void *record);
    int GetUartConfigInfo(void *record); // cleared
    int SaveUartConfigInfo(const void *record);
    int GetAutoMaintainConfigInfo(void *record);
    int SaveAutoMaintainConfigInfo(const void *record);
    // The upgrade record; the maintenance page keeps it at byte 96 of its record.
    int GetUpgradeConfigInfo(void *record);
    int GetExportConfigInfo(void *record);
    int SaveImportConfigInfo(const void *record);
    // 0 when the device is gone; the second pointer is not used.
    int GetNetDecorderChnStatusConfig(void *record, void *unused = nullptr);
    int GetChannelModeConfigInfo(void *record);
    int SaveChannelModeConfigInfo(const void *record);
    int GetPlateCheckAlarmConfigInfo(int channel, void *record);
    int SavePlateCheckAlarmConfigInfo(int channel, const void *record);
    int GetBlurCheckAlarmConfigInfo(int channel, void *record);
    int SaveBlurCheckAlarmConfigInfo(int channel, const void *record);
    int GetFaceCheckAlarmConfigInfo(int channel, void *record);
    int SaveFaceCheckAlarmConfigInfo(int channel, const void *record);
    int GetFaceMotionCheckAlarmConfigInfo(int channel, void *record);
    int SaveFaceMotionCheckAlarmConfigInfo(int channel, const void *record);
    int GetVideoAnalyseAlarmConfigInfo(int channel, void *record); // cleared
    int SaveVideoAnalyseAlarmConfigInfo(int channel, const void *record);
    int GetSnapScheduleConfigInfo(int channel, void *record); // cleared
    int SaveSnapScheduleConfigInfo(int channel, const void *record);
    int GetHumanMotionAlarmConfigInfo(int channel, void *record); // cleared
    int SaveHumanMotionAlarmConfigInfo(int channel, const void *record);
    int GetCarShapeAlarmConfigInfo(int channel, void *record); // cleared
    int SaveCarShapeAlarmConfigInfo(int channel, const void *record);
    int GetChannelName(void *record); // the 4096-byte record, cleared here

    // ---- Direct commands through the device's adapter. Results are the
    // adapter's client codes; a missing record, device or adapter gives the
    // operation's own result (noted) and sends nothing.
    int GetConfig188(void *record); // 84 bytes; missing: 0
    int SaveConfig188(const void *record);
    int GetConfig328(void *record); // 9216 bytes; missing: -1
    int SaveConfig328(const void *record);
    int GetConfig340(void *record); // 2 bytes; missing: 0
    // The lighting controller: its whole record (516 bytes, read and written
    // whole for every channel) and its live state (168 bytes).
    int GetConfig308(void *record); // missing: 0
    int SaveConfig308(const void *record); // missing: 0
    int GetConfig309(void *record); // 168 bytes; missing: 0
    int SaveConfig235(const void *record); // 16 bytes; missing: 0
    // Command 84 at bytes 84-203, then command 94 at bytes 0-83 of a 204-byte
    // record; a failed first command ends the call. Missing: -1.
    int GetConfig84And94(int channel, void *record);
    int SaveConfig84And94(int channel, const void *record);
    // Reads the device status (command 275) into the status block of the
    // device record, making the block on the first good read. 0 when the
    // device lacks the ability or is gone.
    int GetDeviceStatusInfo();
    // Flips alarm output n (int32 at byte 12 of the 528-byte request) between
    // modes 1 and 2 and clears its second value. -25 without the alarm
    // ability, 0 for a null record, -1 for an output outside 0-63.
    int SwitchAlarmOut(const void *record);

    // ---- Device services through the maker's SDK: named JSON and file
    // transfers. Each looks the device up first (-1 when it is gone), except
    // the two password-reset requests, which need no device of the session.
    // Transfer callbacks and their user values are handed to the SDK unchanged
    // and run on its thread: (log-in handle, type, value, 0, user) for a send,
    // (log-in handle, bytes, 0, status, user) for a receive.
    using FileSendCallback = void (*)(int loginHandle, int type, int value, int reserved, intptr_t user);
    using FileRecvCallback = void (*)(int loginHandle, int value, int reserved, int status, intptr_t user);

    // AudioVolumeRecord of a single-channel camera: 100 + LeftVolume, -Ret
    // when the device refused, -1 for a recorder or a failure.
    int GetAudioVolume(int channel, void *record);
    int SetAudioVolume(const void *record);
    // Sends "customAlarmVoice.pcm" of the application folder: 1 when the
    // transfer started, -2 for an empty file, -3 when the head was refused.
    int UploadCustomAlarmVoice(int unused, int withChannel, int channel, FileSendCallback callback, intptr_t user);
    // "OPFile" announcement, then the transfer; 0 for a purpose without one.
    int RecvDeviceFile(int purpose, int channel, const char *localPath, FileRecvCallback callback, intptr_t user);
    int SendDeviceFile(
        int purpose, int channel, const char *localPath, int fileSize, FileSendCallback callback, intptr_t user);
    // SafetyRequestRecord; addressed by the record's address and port.
    int SafetyQuestionRequest(void *record);
    int ResetPasswordRequest(void *record);
    // The device pings an address (128-byte text; empty: the device's own
    // address from its network record, written back into the buffer).
    int AppointPingIp(int unused, char *address);
    int StartUploadData(int unused, const void *record); // UploadDataRecord
    int StopUploadData(int unused, const void *record);
    // IpcLostLogRecord: the switch, then the log when it is on.
    int GetIpcLostLog(void *record);
    int SetIpcLogEnable(const void *record);
    int ResetIpcLostLog(const void *entry); // one IpcLostLogChannel
    // JsonRequestRecord: the host's own named exchange.
    int GetJsonConfig(int channel, void *record);
    int SetJsonConfig(int channel, void *record);
    // Works out whether the camera behind a channel is a consumer or a
    // traditional one and stores its flip and mirror bytes in the device
    // record; 0 once the device was found, -1 otherwise.
    int GetSystemFunctionAbility(int channel);

    // The configure module's by-function requests (codes 0 to 13).
    int GetConfigByFunction(int code, int channel, void *record);
    int SetConfigByFunction(int code, int channel, const void *record);

private:
    uint32_t LibraryId() const;
    bool HasDevice() const;
    // The device record and its adapter; false when either is missing.
    bool DeviceAndAdapter(Tesra_DeviceInfo *device, std::shared_ptr<ISocketInterFace> *adapter) const;
    int DirectGet(int command, int channel, void *buffer, int size, int missing);
    int DirectSet(int command, int channel, const void *buffer, int size, int missing);
};
