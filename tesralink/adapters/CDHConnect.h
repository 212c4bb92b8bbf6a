// The adapter of vendor 3's devices over dhnetsdk: log-in (which sets the
// device clock to the PC's), live streams, key frames, numbered configuration
// reads, PTZ, record search in the maker's record layout and path names,
// playback and download by file with pause, stop and seek, LAN search (at
// the library's discovery addresses), time, the alarm channel with the
// device's alarms and reboot; the rest answers its constant.
//
// One process-wide instance; the SDK starts with it and is cleaned up when
// its last holder lets go.
//
// Threads and traps:
// - A live stream's data goes from the SDK straight to the caller's
//   callback, on the stream's thread, never after DisconnectChanel returned;
//   playback and download callbacks likewise until their stop returned.
//   Stream starts run on several threads at once, each waiting on its device.
// - FindFile and GetNetPicture search on the caller's thread and report
//   before they return: the found pages, then -2 (or -1 for a failed query).
// - The disconnect callback (SetCallback type 1) runs on the log-in's
//   thread; so does the message callback (type 0), with each alarm of a
//   log-in whose alarm channel is open: its client alarm type, kind 3 and
//   the alarm in the maker's alarm record (dhAlarmRecord).
// - Blocking: log-in up to 2 x 5 s, search 5 s, configuration reads 500 ms,
//   LAN searches their wait.
#pragma once

#include "ISocketInterFace.h"
#include "adapters/CAdapterCallbacks.h"

#include <QMutex>

#include <cstdint>
#include <map>
#include <memory>

struct DHNET_ALARM;

class CDHConnect : public ISocketInterFace
{
public:
    static std::shared_ptr<CDHConnect> Instance();
    static std::shared_ptr<CDHConnect> Peek();
    static void UnInstance();

    ~CDHConnect() override;

    int ConnectDeviceEx(Tesra_DeviceInfo, Tesra_DeviceInfo *) override { return 0; }
    int ConnectDevice(Tesra_DeviceInfo device, Tesra_DeviceInfo *target) override;
    int DisconnectDevice(int loginHandle) override;
    int ConnectChanel(int loginHandle, int channel, int stream, uintptr_t hwnd, int *sdkError,
        StreamDataCallback callback, void *user) override;
    int DisconnectChanel(int streamHandle, int loginHandle, int channel, int reserved) override;
    bool ConnectsConcurrently() const override { return true; }
    int Reserved1(int, int, int, int, int, int, int, int, int) override { return 0; }
    int GetDevConfig(int loginHandle, int deviceId, int command, int channel, char *buffer, int size, int *returned,
        int rawResult) override;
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
    int PlaybackByRecordFile(int loginHandle, int channel, const RecordFileEntry *file, PlayPositionCallback position,
        StreamDataCallback data, void *user, int reserved) override;
    int DownLoadByRecordFile(int loginHandle, int channel, const RecordFileEntry *file, const char *localPath,
        PlayPositionCallback position, void *user) override;
    int PlaybackByTime(int, int, int64_t, int64_t, PlayPositionCallback, StreamDataCallback, void *, int, int) override
    {
        return -25;
    }
    bool PausePlayback(int streamHandle, int, int, bool pause) override;
    bool StopPlayback(int streamHandle, int, int) override;
    bool StopDownload(int downloadHandle, int, int) override;
    int64_t Reserved3(int) override { return 0; }
    bool SeekPlayback(int streamHandle, int timeOffset, int byteOffset, int, int) override;
    bool SearchDevice(Tesra_LanDeviceInfo *records, int capacity, int *count, int waitMs) override;
    bool SyncTime(int loginHandle) override;
    int ModifyIPWithoutLogin(void *) override { return -25; }
    bool SetupAlarmChan(int loginHandle, bool open) override;
    int SendDevCommand(int, const void *, char *, int, int) override { return -25; }
    int RebootDevice(int loginHandle) override;
    int ClearDevLog(int) override { return 0; }
    // The deferred search path (GetNetPicture) reports to this callback.
    void SetRecordQueryCallback(RecordQueryCallback callback) override;
    // The search of FindFile, reported to the callback of SetRecordQueryCallback.
    int GetNetPicture(const RecordQueryCondition &condition, void *user) override;
    int SetCallback(int type, void *callback, void *user) override;

private:
    CDHConnect();
    CDHConnect(const CDHConnect &) = delete;
    CDHConnect &operator=(const CDHConnect &) = delete;

    void RunSearch(const RecordQueryCondition &condition, RecordQueryCallback callback, void *user);
    static void onSdkDisconnect(int loginHandle, const char *address, int port, void *user);
    static void onSdkAlarm(int loginHandle, const DHNET_ALARM *alarm, void *user);
    // A live stream or playback the device ended.
    static void onSdkStreamLost(int handle, int loginHandle, void *user);

    CAdapterCallbacks m_callbacks;
    QMutex m_searchLock;
    RecordQueryCallback m_recordQueryCallback = nullptr;
};
