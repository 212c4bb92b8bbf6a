// The adapter of ONVIF devices (vendor type 1) over Pelvane: log-in with the
// device's information, its general record and, for a recorder of network
// cameras, its channel table; live streams, key frames, PTZ, discovery, time,
// the alarm subscription with the device's alarms, reboot and clearing the
// log. Record search answers -25 through its callback; the rest answers its
// constant.
//
// One process-wide instance; the library starts with it and is cleaned up
// when its last holder lets go.
//
// Threads: ConnectChanel of several streams may run at once, each waiting on
// its own camera. A stream's data callback runs on the stream's own thread and is
// not called once DisconnectChanel returned. The disconnect callback
// (SetCallback type 1) runs on the library's threads, with 0 first for a
// device that stopped answering and the log-in's code (-7) for one that
// refuses the log-in's user and password. The message callback
// (type 0) runs on the pull thread of a log-in whose alarm subscription is
// open, with each alarm: its client alarm type, kind 1 and the alarm in the
// maker's alarm record (onvifAlarmRecord). The alarm state callback (type
// 3) runs on that thread too, when the log-in's alarms cannot be had while
// the device answers (lost 1, with the HTTP status its event service
// answered and the cause) and when they come again (lost 0). Once
// DisconnectDevice or SetupAlarmChan(false) returned on another thread, that
// log-in's alarms and their state no longer come. A device without an event
// service gets no alarms, but SetupAlarmChan(true) has its log-in watched
// all the same (a silent device is lost, one that refuses the password gives
// -7). Log-in blocks up to 5 s per request; discovery its wait.
#pragma once

#include "ISocketInterFace.h"
#include "adapters/CAdapterCallbacks.h"

#include <QMutex>

#include <cstdint>
#include <map>
#include <memory>

struct Pelvane_AlarmInfo;
struct Pelvane_FrameInfo;

class COnvifConnect : public ISocketInterFace
{
public:
    static std::shared_ptr<COnvifConnect> Instance();
    static std::shared_ptr<COnvifConnect> Peek();
    static void UnInstance();

    ~COnvifConnect() override;

    int ConnectDeviceEx(Tesra_DeviceInfo, Tesra_DeviceInfo *) override { return 0; }
    int ConnectDevice(Tesra_DeviceInfo device, Tesra_DeviceInfo *target) override;
    int DisconnectDevice(int loginHandle) override;
    int ConnectChanel(int loginHandle, int channel, int stream, uintptr_t hwnd, int *sdkError,
        StreamDataCallback callback, void *user) override;
    int DisconnectChanel(int streamHandle, int loginHandle, int channel, int reserved) override;
    bool ConnectsConcurrently() const override { return true; }
    int Reserved1(int, int, int, int, int, int, int, int, int) override { return 0; }
    int GetDevConfig(int, int, int, int, char *, int, int *, int) override { return -25; }
    int SetDevConfig(int, int, int, int, const char *, int, int) override { return -25; }
    bool Reserved2(int, int, int, int, int, int, int) override { return false; }
    int MakeKeyFrame(int loginHandle, int channel, int stream) override;
    bool PTZControl(int loginHandle, int command, int channel, const int32_t *params, char *reply, int replyLength,
        int wait) override;
    int StartTalk(int, const void *, TalkDataCallback, void *) override { return -25; }
    int StartChannelTalk(int, int, const void *, TalkDataCallback, void *) override { return -25; }
    int StopTalk(int, int) override { return 0; }
    int SendTalkData(int, const char *, int) override { return -25; }
    int FindFile(const RecordQueryCondition &condition, RecordQueryCallback callback, void *user) override;
    int PlaybackByRecordFile(
        int, int, const RecordFileEntry *, PlayPositionCallback, StreamDataCallback, void *, int) override
    {
        return -25;
    }
    int DownLoadByRecordFile(int, int, const RecordFileEntry *, const char *, PlayPositionCallback, void *) override
    {
        return -25;
    }
    int PlaybackByTime(int, int, int64_t, int64_t, PlayPositionCallback, StreamDataCallback, void *, int, int) override
    {
        return -25;
    }
    bool PausePlayback(int, int, int, bool) override { return false; }
    bool StopPlayback(int, int, int) override { return false; }
    bool StopDownload(int, int, int) override { return false; }
    int64_t Reserved3(int) override { return 0; }
    bool SeekPlayback(int, int, int, int, int) override { return false; }
    bool SearchDevice(Tesra_LanDeviceInfo *records, int capacity, int *count, int waitMs) override;
    bool SyncTime(int loginHandle) override;
    int ModifyIPWithoutLogin(void *) override { return -25; }
    bool SetupAlarmChan(int loginHandle, bool open) override;
    int SendDevCommand(int, const void *, char *, int, int) override { return -25; }
    int RebootDevice(int loginHandle) override;
    int ClearDevLog(int loginHandle) override;
    // The deferred search path (GetNetPicture) reports to this callback.
    void SetRecordQueryCallback(RecordQueryCallback callback) override;
    // Tells the stored callback -25, as FindFile does, so the search ends.
    int GetNetPicture(const RecordQueryCondition &condition, void *user) override;
    int SetCallback(int type, void *callback, void *user) override;

private:
    COnvifConnect();
    COnvifConnect(const COnvifConnect &) = delete;
    COnvifConnect &operator=(const COnvifConnect &) = delete;

    // Reads the counts of a logged-in device into the target.
    void ReadCounts(int loginHandle, const Tesra_DeviceInfo &device, Tesra_DeviceInfo *target);
    static int onSdkData(
        int streamHandle, const Pelvane_FrameInfo *info, const unsigned char *buffer, int size, intptr_t user);
    static void onSdkDisconnect(int loginHandle, const char *address, int port, int reason, intptr_t user);
    static void onSdkAlarm(int loginHandle, const Pelvane_AlarmInfo *alarm, intptr_t user);
    static void onSdkAlarmState(int loginHandle, int lost, int httpStatus, const char *cause, intptr_t user);

    // A stream's own route to its caller, the SDK callback's user value from
    // its start on: starts of several streams run at once, each waiting on
    // its own camera, and no start waits for another's.
    struct StreamRoute
    {
        StreamDataCallback callback = nullptr;
        void *user = nullptr;
    };
    QMutex m_routeLock;
    std::map<int, std::unique_ptr<StreamRoute>> m_routes; // by stream handle, guarded by m_routeLock
    CAdapterCallbacks m_callbacks;
    QMutex m_searchLock;
    RecordQueryCallback m_recordQueryCallback = nullptr;
};
