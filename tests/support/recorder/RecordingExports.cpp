// The exports the recording stand-in answers itself. Each notes its call and
// answers from the recorder's world; SetResult overrides the answer.
#include "CExportRecorder.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Builds the note of one call. A null text leaves the field empty, so a test cannot tell a null
// argument from an empty string by the text alone.
ExportCall call(
    const char *name, std::initializer_list<long long> args, const char *text = nullptr, const char *text2 = nullptr)
{
    ExportCall c;
    c.name = name;
    c.args.assign(args.begin(), args.end());
    if (text)
        c.text = text;
    if (text2)
        c.text2 = text2;
    return c;
}

// Copies the bytes at once, so the note stays valid after the caller frees or reuses its buffer.
// Null data leaves bytes empty whatever the length; otherwise length bytes must be readable.
ExportCall withBytes(ExportCall c, const void *data, size_t length)
{
    if (data)
        c.bytes.assign(static_cast<const unsigned char *>(data), static_cast<const unsigned char *>(data) + length);
    return c;
}

// Notes the call, then looks up its result by the same name. With fallback 1 an export answers 1
// until SetResult stores, say, -5 under its name, and -5 from then on. The name given to call()
// must therefore match the one tests pass to SetResult.
int answer(ExportCall c, int fallback)
{
    // Copied before the move, which leaves the name inside c unspecified.
    const std::string name = c.name;
    CExportRecorder::Record(std::move(c));
    return CExportRecorder::Result(name, fallback);
}

// Cuts the text to fit and always terminates it: "/records/download" into a length of 5 gives
// "/rec" and the terminator. A null buffer or a length below 1 writes nothing.
void copyOut(char *buffer, int length, const std::string &text)
{
    if (!buffer || length <= 0)
        return;
    const size_t n = std::min(text.size(), size_t(length - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Shared by the first and next exports: first passes cursor 0, next passes the stored one. With
// two items, first gives item 0 and stores 1, next gives item 1 and stores 2, and a further next
// finds 2 >= 2, returns 0 and leaves the cursor at 2. A null out returns 0 without moving on.
template <typename T> int iterate(const std::vector<T> &items, int cursor, int which, T *out)
{
    int &at = CExportRecorder::Cursor(which);
    at = cursor;
    if (!out || at >= int(items.size()))
        return 0;
    *out = items[size_t(at)];
    ++at;
    return 1;
}

} // namespace

extern "C" {

// The callback is stored whatever answer is scripted. Only clientType is noted; the first argument
// is dropped.
int Tesra_Client_Init(intptr_t, Tesra_MessageCallback callback, intptr_t user, int clientType)
{
    CExportRecorder::SetEventCallback(callback, user);
    return answer(call("Tesra_Client_Init", { clientType }), 0);
}

// The join comes first because running threads hold their own copies of the callback, so clearing
// the stored one would not stop them.
int Tesra_Client_UnInit(void)
{
    // As the library does: no answer reaches the host once this returns.
    CExportRecorder::WaitServed();
    CExportRecorder::SetEventCallback(nullptr, 0);
    return answer(call("Tesra_Client_UnInit", {}), 0);
}

// The callback is only noted, as the third value with user as the fourth. Nothing here calls it; a
// test can cast the value back and call it itself.
int Tesra_Client_RegisterAllCallback(int type, int index, void *callback, intptr_t user)
{
    return answer(call("Tesra_Client_RegisterAllCallback",
                      { type, index, static_cast<long long>(reinterpret_cast<intptr_t>(callback)), user }),
        1);
}

int Tesra_Client_CreatePlayWindow(int wnd, uintptr_t hwnd, int kind)
{
    return answer(call("Tesra_Client_CreatePlayWindow", { wnd, static_cast<long long>(hwnd), kind }), 1);
}

// Answers from the playing map alone; a result set for this name is not consulted.
bool Tesra_Client_IsWindowPlaying(int wnd)
{
    CExportRecorder::Record(call("Tesra_Client_IsWindowPlaying", { wnd }));
    return CExportRecorder::IsPlaying(wnd);
}

// A playing window is a live one in the playing state.
int Tesra_Client_GetPlayStatus(int wnd, int *playKind)
{
    CExportRecorder::Record(call("Tesra_Client_GetPlayStatus", { wnd }));
    // A scripted result replaces both this -23 and the 1 below, but playKind is written only for a
    // window that is playing.
    if (!CExportRecorder::IsPlaying(wnd))
        return CExportRecorder::Result("Tesra_Client_GetPlayStatus", -23);
    if (playKind)
        *playKind = 1;
    return CExportRecorder::Result("Tesra_Client_GetPlayStatus", 1);
}

// Reads into locals first, so the caller's values stay as they were when the window is not
// playing. Either pointer may be null.
int Tesra_Client_GetWndChannelInfo(int wnd, int *deviceId, int *channel)
{
    CExportRecorder::Record(call("Tesra_Client_GetWndChannelInfo", { wnd }));
    int device = 0;
    int ch = 0;
    if (!CExportRecorder::IsPlaying(wnd, &device, &ch))
        return CExportRecorder::Result("Tesra_Client_GetWndChannelInfo", -23);
    if (deviceId)
        *deviceId = device;
    if (channel)
        *channel = ch;
    return CExportRecorder::Result("Tesra_Client_GetWndChannelInfo", 1);
}

// Answers -2 for a null out as well as for an unknown group, and does not consult SetResult,
// unlike Tesra_Client_GetDeviceInfo.
int Tesra_Client_GetGroupInfo(int groupId, Tesra_DeviceGroupInfo *out)
{
    CExportRecorder::Record(call("Tesra_Client_GetGroupInfo", { groupId }));
    Tesra_DeviceGroupInfo group;
    if (!out || !CExportRecorder::FindGroup(groupId, &group))
        return -2;
    *out = group;
    return 1;
}

// A scripted result replaces both answers, yet a known device is still copied out. A test can thus
// combine a filled record with a failing return value.
int Tesra_Client_GetDeviceInfo(int deviceId, Tesra_DeviceInfo *out)
{
    CExportRecorder::Record(call("Tesra_Client_GetDeviceInfo", { deviceId }));
    Tesra_DeviceInfo device;
    if (!out || !CExportRecorder::FindDevice(deviceId, &device))
        return CExportRecorder::Result("Tesra_Client_GetDeviceInfo", -2);
    *out = device;
    return CExportRecorder::Result("Tesra_Client_GetDeviceInfo", 1);
}

int Tesra_Client_GetVendorCap(void)
{
    return answer(call("Tesra_Client_GetVendorCap", {}), 0x8F);
}

// On entry *count is the room in groups, on return the number written. With room for 2 and three
// groups stored, the two lowest ids are written and both *count and the answer are 2. A null count
// is noted as -1, and a refused call leaves *count alone.
int Tesra_Client_GetGroupList(Tesra_DeviceGroupInfo *groups, int *count)
{
    CExportRecorder::Record(call("Tesra_Client_GetGroupList", { count ? *count : -1 }));
    if (!groups || !count || *count < 1)
        return -1;
    const std::vector<Tesra_DeviceGroupInfo> all = CExportRecorder::Groups();
    const int n = std::min(*count, int(all.size()));
    std::copy(all.begin(), all.begin() + n, groups);
    *count = n;
    return n;
}

// Same count contract as Tesra_Client_GetGroupList, but only devices whose GroupID matches take up
// room. If devices 3 and 5 match and *count is 1, only device 3 is written. A group without
// devices gives 0 in both places.
int Tesra_Client_GetLocalDeviceList(int groupId, Tesra_DeviceInfo *devices, int *count)
{
    CExportRecorder::Record(call("Tesra_Client_GetLocalDeviceList", { groupId, count ? *count : -1 }));
    if (!devices || !count || *count < 1)
        return -1;
    int n = 0;
    for (const Tesra_DeviceInfo &device : CExportRecorder::Devices()) {
        if (device.GroupID == groupId && n < *count)
            devices[n++] = device;
    }
    *count = n;
    return n;
}

// Separates a null out (-1) from an unknown device (-2). A known device that was never given a
// status block succeeds with a zeroed one.
int Tesra_Client_GetDeviceStatusInfo(int deviceId, Tesra_DeviceStatusInfo *out)
{
    CExportRecorder::Record(call("Tesra_Client_GetDeviceStatusInfo", { deviceId }));
    if (!out)
        return -1;
    if (!CExportRecorder::FindDevice(deviceId, nullptr))
        return -2;
    *out = CExportRecorder::StatusInfo(deviceId);
    return 1;
}

// Clearing stores a zeroed block. The device check comes first so that an unknown id does not gain
// an entry.
int Tesra_Client_ClearDeviceStatusInfo(int deviceId)
{
    CExportRecorder::Record(call("Tesra_Client_ClearDeviceStatusInfo", { deviceId }));
    if (!CExportRecorder::FindDevice(deviceId, nullptr))
        return -2;
    CExportRecorder::SetStatusInfo(deviceId, Tesra_DeviceStatusInfo {});
    return 1;
}

// Notes only whether a record was passed, as 1 or 0, and writes nothing into it.
int Tesra_Client_GetChannelName(int deviceId, void *record)
{
    return answer(call("Tesra_Client_GetChannelName", { deviceId, record ? 1 : 0 }), 1);
}

int Tesra_Client_GetDecoderStatus(int deviceId, void *buffer)
{
    return answer(call("Tesra_Client_GetDecoderStatus", { deviceId, buffer ? 1 : 0 }), 1);
}

int Tesra_Client_GetOemDeviceStatusInfo(int deviceId)
{
    return answer(call("Tesra_Client_GetOemDeviceStatusInfo", { deviceId }), 1);
}

// Rewinds cursor 0 and hands out the first group.
int Tesra_Client_GetFirstTourGroup(Tesra_TourGroupInfo *out)
{
    CExportRecorder::Record(call("Tesra_Client_GetFirstTourGroup", {}));
    return iterate(CExportRecorder::TourGroups(), 0, 0, out);
}

// The list is fetched afresh on each call, so a group added in the middle of a walk is still
// reached. Without a first call after Reset, the walk starts at item 0.
int Tesra_Client_GetNextTourGroup(Tesra_TourGroupInfo *out)
{
    CExportRecorder::Record(call("Tesra_Client_GetNextTourGroup", {}));
    return iterate(CExportRecorder::TourGroups(), CExportRecorder::Cursor(0), 0, out);
}

// Only notes the name. The group does not join the list the first/next exports walk; a test adds
// it with AddTourGroup.
int Tesra_Client_AppendTourGroup(Tesra_TourGroupInfo *group)
{
    return answer(call("Tesra_Client_AppendTourGroup", {}, group ? group->Name : nullptr), 1);
}

int Tesra_Client_RemoveTourGroup(int groupId)
{
    return answer(call("Tesra_Client_RemoveTourGroup", { groupId }), 1);
}

// Uses cursor 1, so a walk over projects can run inside a walk over groups without moving it.
int Tesra_Client_GetFirstTourProject(Tesra_ProjectInfo *out)
{
    CExportRecorder::Record(call("Tesra_Client_GetFirstTourProject", {}));
    return iterate(CExportRecorder::TourProjects(), 0, 1, out);
}

int Tesra_Client_GetNextTourProject(Tesra_ProjectInfo *out)
{
    CExportRecorder::Record(call("Tesra_Client_GetNextTourProject", {}));
    return iterate(CExportRecorder::TourProjects(), CExportRecorder::Cursor(1), 1, out);
}

int Tesra_Client_AppendTourProject(Tesra_ProjectInfo *project)
{
    return answer(call("Tesra_Client_AppendTourProject", {}, project ? project->Name : nullptr), 1);
}

int Tesra_Client_RemoveTourProject(int tourIndex)
{
    return answer(call("Tesra_Client_RemoveTourProject", { tourIndex }), 1);
}

int Tesra_Client_CreateViewProject(const char *name, int firstWnd, int count)
{
    return answer(call("Tesra_Client_CreateViewProject", { firstWnd, count }, name), 1);
}

// Uses cursor 2, apart from both tour walks.
int Tesra_Client_GetFirstViewProject(Tesra_ViewProjectInfo *out)
{
    CExportRecorder::Record(call("Tesra_Client_GetFirstViewProject", {}));
    return iterate(CExportRecorder::ViewProjects(), 0, 2, out);
}

int Tesra_Client_GetNextViewProject(Tesra_ViewProjectInfo *out)
{
    CExportRecorder::Record(call("Tesra_Client_GetNextViewProject", {}));
    return iterate(CExportRecorder::ViewProjects(), CExportRecorder::Cursor(2), 2, out);
}

// Searches by ProjectID and leaves the walk's cursor alone, so it may be called between first and
// next. If two views share an id, the one added first is returned.
int Tesra_Client_GetViewProject(int projectId, Tesra_ViewProjectInfo *out)
{
    CExportRecorder::Record(call("Tesra_Client_GetViewProject", { projectId }));
    for (const Tesra_ViewProjectInfo &view : CExportRecorder::ViewProjects()) {
        if (view.ProjectID == projectId && out) {
            *out = view;
            return 1;
        }
    }
    return 0;
}

// The path is stored even when a failing result is scripted. A null path keeps the stored one and
// is noted as empty text.
int Tesra_Client_SetCapturePath(const char *path)
{
    if (path)
        CExportRecorder::SetCapturePath(path);
    return answer(call("Tesra_Client_SetCapturePath", {}, path), 1);
}

// Answers 1 even when the buffer is null or too short, in which case the path is missing or cut.
int Tesra_Client_GetCapturePath(char *buffer, int length)
{
    CExportRecorder::Record(call("Tesra_Client_GetCapturePath", { length }));
    copyOut(buffer, length, CExportRecorder::CapturePath());
    return 1;
}

int Tesra_Client_GetDownloadPath(char *buffer, int length)
{
    CExportRecorder::Record(call("Tesra_Client_GetDownloadPath", { length }));
    copyOut(buffer, length, CExportRecorder::DownloadPath());
    return 1;
}

// Works in two directions. With set non-zero the buffer is input and its text is noted; with 0 it
// is output and must have room for 512 bytes. It is not noted as text when reading, since the
// caller need not have filled it. A path that is set is not kept: a later read still gives
// "/records/alarm".
int Tesra_Client_AlarmRecordPath(char *buffer, int set)
{
    CExportRecorder::Record(call("Tesra_Client_AlarmRecordPath", { set }, set ? buffer : nullptr));
    if (!set)
        copyOut(buffer, 512, "/records/alarm");
    return 1;
}

// Stored settings answer 1 whatever is scripted. The scripted result, or 0, applies only when
// nothing is stored for this device and channel or out is null.
int Tesra_Client_GetDeviceAlarmSettingConfig(int deviceId, int channel, Tesra_AlarmSettingsInfo *out)
{
    CExportRecorder::Record(call("Tesra_Client_GetDeviceAlarmSettingConfig", { deviceId, channel }));
    if (out && CExportRecorder::FindAlarmSettings(deviceId, channel, out))
        return 1;
    return CExportRecorder::Result("Tesra_Client_GetDeviceAlarmSettingConfig", 0);
}

int Tesra_Client_SetSkedra(const Tesra_WndRecordSchedule *plan)
{
    // A null plan is noted with window -1 and no bytes. The sizeof is harmless then, because it
    // does not evaluate its operand.
    ExportCall c = withBytes(call("Tesra_Client_SetSkedra", { plan ? plan->Wnd : -1 }), plan, sizeof *plan);
    if (plan)
        CExportRecorder::SetSchedule(*plan);
    return answer(std::move(c), 1);
}

// Reads back what Tesra_Client_SetSkedra or the test stored for the window; plan is left untouched
// when there is nothing.
int Tesra_Client_GetSkedra(int wnd, Tesra_WndRecordSchedule *plan)
{
    CExportRecorder::Record(call("Tesra_Client_GetSkedra", { wnd }));
    return plan && CExportRecorder::FindSchedule(wnd, plan) ? 1 : 0;
}

// The buffer is input and output. Its text is noted first, because filling in the answer
// overwrites it, so the caller must pass a terminated string. The return value is the one given to
// SetUpdateAnswer.
int Tesra_Client_CheckRilmor(char *buffer)
{
    CExportRecorder::Record(call("Tesra_Client_CheckRilmor", {}, buffer));
    std::string version;
    std::string name;
    std::string description;
    const int result = CExportRecorder::UpdateAnswer(&version, &name, &description);
    if (buffer) {
        // The buffer must hold 1184 bytes, made of three fixed fields: version at 0 (32 bytes),
        // name at 32 (128) and description at 160 (1024). Clearing it first leaves zeros behind
        // each text, and copyOut keeps each text inside its field.
        std::memset(buffer, 0, 1184);
        copyOut(buffer, 32, version);
        copyOut(buffer + 32, 128, name);
        copyOut(buffer + 160, 1024, description);
    }
    return result;
}

// The window is marked as playing before the result is looked up, so a scripted result does not
// change the mark. Tesra_Client_OpenSound, in contrast, follows its result.
int Tesra_Client_StartPreview(int deviceId, int wnd, int channel, int stream, int keep)
{
    CExportRecorder::SetPlaying(wnd, true, deviceId, channel);
    return answer(call("Tesra_Client_StartPreview", { deviceId, wnd, channel, stream, keep }), 1);
}

int Tesra_Client_StopPreviewByWnd(int wnd, int userSource)
{
    CExportRecorder::SetPlaying(wnd, false);
    return answer(call("Tesra_Client_StopPreviewByWnd", { wnd, userSource }), 1);
}

// Only noted. Windows showing this device and channel stay in the playing map;
// Tesra_Client_StopPreviewByWnd is the call that takes one out.
int Tesra_Client_StopPreview(int deviceId, int channel)
{
    return answer(call("Tesra_Client_StopPreview", { deviceId, channel }), 1);
}

int Tesra_Client_DisplayRegion(int wnd, int x1, int y1, int x2, int y2, int a, int b, int flag)
{
    return answer(call("Tesra_Client_DisplayRegion", { wnd, x1, y1, x2, y2, a, b, flag }), 1);
}

int Tesra_Client_StartTour(int windowBase, int groupId)
{
    return answer(call("Tesra_Client_StartTour", { windowBase, groupId }), 1);
}

int Tesra_Client_StopTour(void)
{
    return answer(call("Tesra_Client_StopTour", {}), 1);
}

int Tesra_Client_SetPlayRenderStatus(int firstWnd, int endWnd, int flag)
{
    return answer(call("Tesra_Client_SetPlayRenderStatus", { firstWnd, endWnd, flag }), 1);
}

// True needs a result above 0, so a test makes the capture fail with 0 or a negative value. No
// picture file is written; the path is noted as text.
bool Tesra_Client_CaptureByWnd(int wnd, int reserved, const char *path)
{
    return answer(call("Tesra_Client_CaptureByWnd", { wnd, reserved }, path), 1) > 0;
}

bool Tesra_Client_CaptureByChannel(int deviceId, int channel, int reserved, const char *path, int mode)
{
    return answer(call("Tesra_Client_CaptureByChannel", { deviceId, channel, reserved, mode }, path), 1) > 0;
}

// Does not change what Tesra_Client_isRecording reports; a test does that with SetRecording.
int Tesra_Client_StartManualRecord(int wnd, int reserved, const char *path)
{
    return answer(call("Tesra_Client_StartManualRecord", { wnd, reserved }, path), 1);
}

int Tesra_Client_StopManualRecord(int wnd)
{
    return answer(call("Tesra_Client_StopManualRecord", { wnd }), 1);
}

// Fills in only Disks; the caller's other fields keep their values.
int Tesra_Client_GetRecordSettings(Tesra_RecordSettingsInfo *settings)
{
    if (settings)
        settings->Disks = CExportRecorder::RecordDisks();
    return answer(call("Tesra_Client_GetRecordSettings", {}), 0);
}

int Tesra_Client_isRecording(int wnd)
{
    CExportRecorder::Record(call("Tesra_Client_isRecording", { wnd }));
    return CExportRecorder::IsRecording(wnd) ? 1 : 0;
}

int Tesra_Client_StartDevAlarmRecord(
    int deviceId, int channel, int alarmType, int64_t beginTime, int64_t endTime, int wnd)
{
    return answer(
        call("Tesra_Client_StartDevAlarmRecord", { deviceId, channel, alarmType, beginTime, endTime, wnd }), 1);
}

int Tesra_Client_StopDevAlarmRecord(int deviceId, int channel, int alarmType, int wnd)
{
    return answer(call("Tesra_Client_StopDevAlarmRecord", { deviceId, channel, alarmType, wnd }), 1);
}

// The window counts as sounding only when the answer is above 0, so a scripted failure leaves the
// state as it was.
int Tesra_Client_OpenSound(int wnd)
{
    const int result = answer(call("Tesra_Client_OpenSound", { wnd }), 1);
    if (result > 0)
        CExportRecorder::SetSounding(wnd, true);
    return result;
}

// A close that is scripted to fail leaves the window sounding.
int Tesra_Client_CloseSound(int wnd)
{
    const int result = answer(call("Tesra_Client_CloseSound", { wnd }), 1);
    if (result > 0)
        CExportRecorder::SetSounding(wnd, false);
    return result;
}

bool Tesra_Client_isSounding(int wnd)
{
    CExportRecorder::Record(call("Tesra_Client_isSounding", { wnd }));
    return CExportRecorder::IsSounding(wnd);
}

// The buffer's address is the fourth value: tests fill it as the library
// would before raising the answer.
int Tesra_Client_GetDeviceConfig(int deviceId, int channel, int command, void *buffer, int length, int flag)
{
    const int rc = answer(
        call("Tesra_Client_GetDeviceConfig",
            { deviceId, channel, command, static_cast<long long>(reinterpret_cast<intptr_t>(buffer)), length, flag }),
        1);
    int copied = 0;
    int result = 0;
    // The buffer is filled here, before the event's thread starts, so the callback finds the bytes
    // in place. An 8-byte entry read with length 4 puts 4 bytes in the buffer and 4 in the event's
    // fifth value.
    if (CExportRecorder::Served("Tesra_Client_GetDeviceConfig", command, buffer, length, &copied, &result)) {
        // The event may reach the host before this call has returned, so the host cannot count on
        // having rc first. It is raised whatever rc is.
        CExportRecorder::RaiseServed(TESRA_EVENT_CONFIG, TESRA_CONFIG_READ,
            { deviceId, channel, command, reinterpret_cast<intptr_t>(buffer), copied, result });
    }
    return rc;
}

// The buffer's address is the third value: tests fill it as the library
// would before raising the answer of config id 22.
int Tesra_Client_SearchWifiDevices(int deviceId, int channel, void *buffer)
{
    return answer(call("Tesra_Client_SearchWifiDevices",
                      { deviceId, channel, static_cast<long long>(reinterpret_cast<intptr_t>(buffer)) }),
        1);
}

int Tesra_Client_SetDeviceConfig(int deviceId, int channel, int command, void *buffer, int length)
{
    // The record is copied into the note; a length of 0 or less keeps no bytes.
    const int rc = answer(withBytes(call("Tesra_Client_SetDeviceConfig", { deviceId, channel, command, length }),
                              buffer, length > 0 ? size_t(length) : 0),
        1);
    int copied = 0;
    int result = 0;
    // Null and 0 turn Served into a mere lookup, so the entry's bytes never overwrite the record
    // being saved. The event carries the result as its fourth value, where a read carries it as
    // the sixth.
    if (CExportRecorder::Served("Tesra_Client_SetDeviceConfig", command, nullptr, 0, &copied, &result))
        CExportRecorder::RaiseServed(
            TESRA_EVENT_CONFIG, TESRA_CONFIG_SAVED, { deviceId, channel, command, result, 0, 0 });
    return rc;
}

// The blocking configuration calls: a served read fills the record during
// the call; both answer the served result (0 when nothing serves them). A
// save's record is kept with the call.
int Tesra_Client_GetDeviceConfig_V2(int deviceId, int channel, int command, void *info, int value1, int value2)
{
    CExportRecorder::Record(call("Tesra_Client_GetDeviceConfig_V2", { deviceId, channel, command, value1, value2 }));
    int copied = 0;
    int result = 0;
    // value1 serves as the size of the record, so at most that many bytes are written. A served
    // result takes precedence over one set with SetResult.
    if (CExportRecorder::Served("Tesra_Client_GetDeviceConfig_V2", command, info, value1, &copied, &result))
        return result;
    return CExportRecorder::Result("Tesra_Client_GetDeviceConfig_V2", 0);
}

int Tesra_Client_SetDeviceConfig_V2(int deviceId, int channel, int command, void *info, int value)
{
    // value serves as the size of the record; 0 or less keeps no bytes.
    CExportRecorder::Record(withBytes(call("Tesra_Client_SetDeviceConfig_V2", { deviceId, channel, command, value }),
        info, value > 0 ? size_t(value) : 0));
    int copied = 0;
    int result = 0;
    if (CExportRecorder::Served("Tesra_Client_SetDeviceConfig_V2", command, nullptr, 0, &copied, &result))
        return result;
    return CExportRecorder::Result("Tesra_Client_SetDeviceConfig_V2", 0);
}

// Bit-rate requests: the addresses the library would read later are the
// third, sixth (request array) and fifth (stream format) values.
int Tesra_Client_GetDeviceEncodeConfigBitRateValue(
    int deviceId, int reserved, void *record, int channel, int stream, intptr_t request)
{
    return answer(call("Tesra_Client_GetDeviceEncodeConfigBitRateValue",
                      { deviceId, reserved, static_cast<long long>(reinterpret_cast<intptr_t>(record)), channel, stream,
                          static_cast<long long>(request) }),
        1);
}

int Tesra_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(
    int deviceId, int reserved, void *record, int channel, intptr_t format, int stream, int request)
{
    return answer(call("Tesra_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged",
                      { deviceId, reserved, static_cast<long long>(reinterpret_cast<intptr_t>(record)), channel,
                          static_cast<long long>(format), stream, request }),
        1);
}

int Tesra_Client_SetFishEyeMode(int deviceId, int value, int mode)
{
    return answer(call("Tesra_Client_SetFishEyeMode", { deviceId, value, mode }), 1);
}

// The buffer's address is the fourth value, as for Tesra_Client_GetDeviceConfig.
int Tesra_Client_GetDeviceConfigByFunction(
    int deviceId, int channel, int function, void *buffer, int length, int flag, const char *configName)
{
    const int rc = answer(
        call("Tesra_Client_GetDeviceConfigByFunction",
            { deviceId, channel, function, static_cast<long long>(reinterpret_cast<intptr_t>(buffer)), length, flag },
            configName),
        1);
    int copied = 0;
    int result = 0;
    // Function code 7 names its list in the length, and its answer carries it in the channel's place.
    const bool lists = function == 7;
    // The length -1 copies the whole entry, so the buffer must be as large as the bytes given to
    // Serve. For function 7 the null buffer stops the copy while the result is still found.
    if (CExportRecorder::Served(
            "Tesra_Client_GetDeviceConfigByFunction", function, lists ? nullptr : buffer, -1, &copied, &result)) {
        // Function 7 called with length 3 raises deviceId, 3, 7, 0, 0 and the result; other
        // functions carry the channel as the second value.
        CExportRecorder::RaiseServed(TESRA_EVENT_CONFIG, TESRA_CONFIG_READ_BY_FUNCTION,
            { deviceId, lists ? length : channel, function, 0, 0, result });
    }
    return rc;
}

// The size of the record a write by function code hands over; 0 where the
// buffer is not read.
static size_t functionRecordSize(int function)
{
    // withBytes reads this many bytes from the caller's buffer, so a size must not exceed the
    // record the caller passes. A function missing here is still noted, but without bytes; add a
    // case when a test has to check its record.
    switch (function) {
    case 0: // light control
    case 4: // recognition mode
        return 4;
    case 1: // recognise now
        return 1;
    case 8: // LED number display
    case 11: // open the gate
        return 8;
    case 13: // decoder split
        return 16;
    default:
        return 0;
    }
}

int Tesra_Client_SetDeviceConfigByFunction(
    int deviceId, int channel, int function, void *buffer, int length, int flag, const char *configName)
{
    const size_t size = functionRecordSize(function);
    // The number of bytes kept comes from the function, not from length, which is only noted.
    // Function 13 keeps 16 bytes even when length is 0.
    const int rc = answer(withBytes(call("Tesra_Client_SetDeviceConfigByFunction",
                                        { deviceId, channel, function, length, flag }, configName),
                              size ? buffer : nullptr, size),
        1);
    int copied = 0;
    int result = 0;
    // Looks up the entry without copying, as for Tesra_Client_SetDeviceConfig, but the event
    // carries the result as its sixth value.
    if (CExportRecorder::Served("Tesra_Client_SetDeviceConfigByFunction", function, nullptr, 0, &copied, &result)) {
        CExportRecorder::RaiseServed(
            TESRA_EVENT_CONFIG, TESRA_CONFIG_SAVED_BY_FUNCTION, { deviceId, channel, function, 0, 0, result });
    }
    return rc;
}

int Tesra_Client_SendPTZCommand(int window, int command, int value1, int value2)
{
    return answer(call("Tesra_Client_SendPTZCommand", { window, command, value1, value2 }), 1);
}

int Tesra_Client_SendPTZCtrl(int deviceId, int channel, int command, int value, int stop)
{
    return answer(call("Tesra_Client_SendPTZCtrl", { deviceId, channel, command, value, stop }), 1);
}

int Tesra_Client_RebootDevice(int deviceId)
{
    return answer(call("Tesra_Client_RebootDevice", { deviceId }), 1);
}

int Tesra_Client_ClearDevLog(const char *deviceName)
{
    return answer(call("Tesra_Client_ClearDevLog", {}, deviceName), 1);
}

int Tesra_Client_QueryDeviceLogInfo(
    const char *deviceName, int value, int logType, int64_t beginTime, int64_t endTime, int subType)
{
    return answer(
        call("Tesra_Client_QueryDeviceLogInfo", { value, logType, beginTime, endTime, subType }, deviceName), 1);
}

int Tesra_Client_PlaybackByFile(
    int wnd, const Tesra_RecordInfo *files, int count, int64_t startTime, Tesra_PlayPosCallback callback, intptr_t user)
{
    // Stored so that a test can report progress through RaisePosition; playback itself moves
    // nothing.
    CExportRecorder::SetPositionCallback(callback, user);
    // Keeps the records one after another, so a count of 2 gives twice the size of one record.
    // Null files or a count below 1 keeps none.
    return answer(withBytes(call("Tesra_Client_PlaybackByFile", { wnd, count, startTime }), files,
                      files && count > 0 ? sizeof *files * size_t(count) : 0),
        1);
}

int Tesra_Client_PlaybackByTime(int wnd, const Tesra_TimeRecordInfo *span, int count, int64_t startTime,
    Tesra_PlayPosCallback callback, intptr_t user)
{
    CExportRecorder::SetPositionCallback(callback, user);
    return answer(withBytes(call("Tesra_Client_PlaybackByTime", { wnd, count, startTime }), span,
                      span && count > 0 ? sizeof *span * size_t(count) : 0),
        1);
}

int Tesra_Client_PasuePlayback(int wnd)
{
    return answer(call("Tesra_Client_PasuePlayback", { wnd }), 1);
}

// One status serves all windows. It is both written to *status and returned, so a null status
// still gets the answer.
int Tesra_Client_GetPlaybackStatus(int wnd, int *status)
{
    CExportRecorder::Record(call("Tesra_Client_GetPlaybackStatus", { wnd }));
    if (status)
        *status = CExportRecorder::PlaybackStatus();
    return CExportRecorder::PlaybackStatus();
}

// The device, channel, times and type are noted but do not filter: the answer is whatever
// SetLocalRecords stored. *count is the room in records on entry and the number written on return,
// so 5 stored records with room for 3 give the first 3. With nothing to give, it returns 0 and
// leaves *count as it was.
int Tesra_Client_QureyLocalRecordByChannel(int deviceId, int channel, int64_t beginTime, int64_t endTime,
    int recordType, Tesra_RecordInfo *records, int *count)
{
    CExportRecorder::Record(call("Tesra_Client_QureyLocalRecordByChannel",
        { deviceId, channel, beginTime, endTime, recordType, count ? *count : -1 }));
    const std::vector<Tesra_RecordInfo> found = CExportRecorder::LocalRecords();
    if (!records || !count || found.empty())
        return 0;
    const int n = std::min(int(found.size()), *count);
    std::memcpy(records, found.data(), sizeof *records * size_t(n));
    *count = n;
    return n;
}

// Gives back the record's own name, as the library does for one that fits.
int Tesra_Client_GetLocalRecordPath(const Tesra_RecordInfo *record, char *path, int size)
{
    CExportRecorder::Record(
        withBytes(call("Tesra_Client_GetLocalRecordPath", { size }), record, record ? sizeof *record : 0));
    if (!record || !path || size <= 0)
        return -1;
    // Bounded by the array's size, because a name that fills FileName has no terminator.
    const size_t length = strnlen(record->FileName, sizeof record->FileName);
    path[0] = '\0';
    // The terminator needs room too: a 10-character name fits a size of 11, but with size 10 the
    // path stays empty. The full length is returned either way, so a caller can tell that the name
    // did not fit.
    if (length < size_t(size)) {
        std::memcpy(path, record->FileName, length);
        path[length] = '\0';
    }
    return int(length);
}

int Tesra_Client_StartDownloadRecordFile(const Tesra_RecordInfo *record, Tesra_PlayPosCallback callback, intptr_t user)
{
    CExportRecorder::SetPositionCallback(callback, user);
    return answer(withBytes(call("Tesra_Client_StartDownloadRecordFile", {}), record, record ? sizeof *record : 0), 1);
}

int Tesra_Client_DownloadByTime(const Tesra_TimeRecordInfo *span, Tesra_PlayPosCallback callback, intptr_t user)
{
    CExportRecorder::SetPositionCallback(callback, user);
    // A null span keeps no bytes and answers -1 unless a result is scripted.
    return answer(withBytes(call("Tesra_Client_DownloadByTime", {}), span, span ? sizeof *span : 0), span ? 1 : -1);
}

int Tesra_Client_ChangedRecordFormatFromH264ToAVI(const char *source, const char *target, int flag)
{
    // The source is noted in text and the target in text2; no file is converted.
    return answer(call("Tesra_Client_ChangedRecordFormatFromH264ToAVI", { flag }, source, target), 1);
}

int Tesra_Client_StopDownloadRecordFile(int handle)
{
    return answer(call("Tesra_Client_StopDownloadRecordFile", { handle }), 1);
}

// Group and device edits, device removal and view-project removal: the
// device tree's rename and removal commands and the device pane's list.
int Tesra_Client_EditGroup(int groupId, const char *name)
{
    return answer(call("Tesra_Client_EditGroup", { groupId }, name), 1);
}

// Notes the new name as text and the whole record as bytes. The device in the world keeps its old
// data, so a test that expects the change to be readable calls AddDevice. Success is 0 here, and a
// null record answers -1.
int Tesra_Client_EditDevice(int deviceId, const Tesra_DeviceInfo *record)
{
    return answer(withBytes(call("Tesra_Client_EditDevice", { deviceId }, record ? record->Name : nullptr), record,
                      record ? sizeof *record : 0),
        record ? 0 : -1);
}

// The device stays in the world and can still be looked up afterwards. Success is 0 by default.
int Tesra_Client_RemoveDevice(int deviceId)
{
    return answer(call("Tesra_Client_RemoveDevice", { deviceId }), 0);
}

int Tesra_Client_RemoveViewProject(int projectId)
{
    return answer(call("Tesra_Client_RemoveViewProject", { projectId }), 1);
}

// Microphone capture and the talk player: the callback and user value are
// noted (as integers) so a test can play the capture thread; each played
// frame is noted with its bytes. They fail, as the defaults did, unless a
// test sets a result.
bool Tesra_CLient_OpenAudioRecord(Tesra_AudioCaptureCallback callback, int bitsPerSample, int samplesPerSec, int length,
    int reserved, intptr_t user, int vendorType)
{
    // The callback is the first noted value and user the sixth. Any non-zero result reads as true,
    // a negative one included, while the capture exports need one above 0.
    return answer(call("Tesra_CLient_OpenAudioRecord",
                      { static_cast<long long>(reinterpret_cast<intptr_t>(callback)), bitsPerSample, samplesPerSec,
                          length, reserved, static_cast<long long>(user), vendorType }),
               0)
        != 0;
}

bool Tesra_CLient_CloseAudioRecord(int vendorType)
{
    return answer(call("Tesra_CLient_CloseAudioRecord", { vendorType }), 0) != 0;
}

// The frame is copied into the note, so the caller may reuse its audio buffer at once. A null
// frame or a length below 1 is noted without bytes.
int Tesra_CLient_InputAudioData(const unsigned char *data, int length, intptr_t user)
{
    return answer(withBytes(call("Tesra_CLient_InputAudioData", { length, static_cast<long long>(user) }), data,
                      data && length > 0 ? size_t(length) : 0),
        0);
}

// Opening and closing share this export; the second noted value, 1 or 0, tells them apart.
bool Tesra_Client_OpenTalk(int deviceId, bool open)
{
    return answer(call("Tesra_Client_OpenTalk", { deviceId, open ? 1 : 0 }), 0) != 0;
}

} // extern "C"
