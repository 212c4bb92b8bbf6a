// The recording stand-in of the client library: test programs link it in
// place of TesraLink. Each export notes its call (name, integer arguments,
// texts and the bytes of the record it was handed) and answers from a small
// world the test sets up: devices and groups, playing, recording and sounding
// windows, stored window schedules, local recordings, tour and view projects,
// alarm linkage settings and the update service's answer. SetResult replaces
// an export's answer.
//
// Exports without their own stand-in answer 0 and only note their name.
#pragma once

#include "tesralink/TesraLink.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct ExportCall
{
    std::string name;
    std::vector<long long> args;
    std::string text;
    std::string text2;
    std::vector<unsigned char> bytes;
};

class CExportRecorder
{
public:
    // Forgets every call, answer and the whole world.
    static void Reset();

    static void Record(const char *name);
    static void Record(ExportCall call);
    static std::vector<ExportCall> Calls();
    static std::vector<ExportCall> CallsOf(const std::string &name);
    static size_t CountOf(const std::string &name);
    // Names of the calls in order, leaving out the given names.
    static std::vector<std::string> Names(const std::vector<std::string> &without = {});
    static void ClearCalls();

    // The export answers `result` from now on.
    static void SetResult(const std::string &name, int result);
    static int Result(const std::string &name, int fallback);

    static void AddDevice(const Tesra_DeviceInfo &device);
    static bool FindDevice(int device, Tesra_DeviceInfo *out);
    static void AddGroup(const Tesra_DeviceGroupInfo &group);
    static bool FindGroup(int group, Tesra_DeviceGroupInfo *out);
    // Devices and groups in id order.
    static std::vector<Tesra_DeviceInfo> Devices();
    static std::vector<Tesra_DeviceGroupInfo> Groups();
    // A device's status block; a device without one reads as zeroed.
    static void SetStatusInfo(int device, const Tesra_DeviceStatusInfo &status);
    static Tesra_DeviceStatusInfo StatusInfo(int device);

    static void SetPlaying(int window, bool playing, int device = 0, int channel = 0);
    static bool IsPlaying(int window, int *device = nullptr, int *channel = nullptr);
    static void SetRecording(int window, bool recording);
    static bool IsRecording(int window);
    static void SetSounding(int window, bool sounding);
    static bool IsSounding(int window);
    // The disks Tesra_Client_GetRecordSettings lists (none at first).
    static void SetRecordDisks(const std::list<std::string> &disks);
    static std::list<std::string> RecordDisks();
    static void SetSchedule(const Tesra_WndRecordSchedule &schedule);
    static bool FindSchedule(int window, Tesra_WndRecordSchedule *out);

    static void SetLocalRecords(const std::vector<Tesra_RecordInfo> &records);
    static std::vector<Tesra_RecordInfo> LocalRecords();
    static void SetPlaybackStatus(int status);
    static int PlaybackStatus();

    static void AddTourGroup(const Tesra_TourGroupInfo &group);
    static std::vector<Tesra_TourGroupInfo> TourGroups();
    static void AddTourProject(const Tesra_ProjectInfo &project);
    static std::vector<Tesra_ProjectInfo> TourProjects();
    static void AddViewProject(const Tesra_ViewProjectInfo &view);
    static std::vector<Tesra_ViewProjectInfo> ViewProjects();
    // Iteration cursors of the first/next exports.
    static int &Cursor(int which);

    static void SetAlarmSettings(const Tesra_AlarmSettingsInfo &settings);
    static bool FindAlarmSettings(int device, int channel, Tesra_AlarmSettingsInfo *out);

    // What Tesra_Client_CheckRilmor writes into its buffer and answers.
    static void SetUpdateAnswer(
        int result, const std::string &version, const std::string &name, const std::string &description);
    static int UpdateAnswer(std::string *version, std::string *name, std::string *description);

    static void SetCapturePath(const std::string &path);
    static std::string CapturePath();
    // What Tesra_Client_GetDownloadPath answers (default "/records/download").
    static void SetDownloadPath(const std::string &path);
    static std::string DownloadPath();

    // The play-position callback and user value of the last playback or download.
    static void SetPositionCallback(Tesra_PlayPosCallback callback, intptr_t user);
    static void RaisePosition(int window, int position, int64_t time);

    // The event callback and user value given to Tesra_Client_Init.
    static void SetEventCallback(Tesra_MessageCallback callback, intptr_t user);

    // The serve hook: from now on the configuration export `name`
    // (Tesra_Client_GetDeviceConfig, Tesra_Client_SetDeviceConfig,
    // Tesra_Client_GetDeviceConfigByFunction,
    // Tesra_Client_SetDeviceConfigByFunction, or the blocking
    // Tesra_Client_GetDeviceConfig_V2 and Tesra_Client_SetDeviceConfig_V2,
    // which answer `result` themselves and raise no event) called with this command or
    // function code is served as the library serves it: a read copies `bytes`
    // into the caller's buffer during the call (at most the caller's length;
    // a read by function code takes the whole record, as its code sizes it),
    // and the answer event, with `result`, comes later from another thread
    // through the callback given to Tesra_Client_Init.
    static void Serve(const std::string &name, int code, const std::vector<unsigned char> &bytes, int result = 1);
    // Whether a call is served, and if so fills its buffer (at most length
    // bytes; all of them for a negative length, as a record whose size the
    // code fixes); the answer's event values are raised by RaiseServed.
    static bool Served(const std::string &name, int code, void *buffer, int length, int *copied, int *result);
    // Raises one event from a thread of its own.
    static void RaiseServed(int type, int subType, const intptr_t (&values)[6]);
    // Waits until every served answer has been raised.
    static void WaitServed();
};
