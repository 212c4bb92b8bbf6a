// The adapter of vendor 2's devices over HCRavok: log-in and log-out, live
// streams with key frames, reboot and the LAN search; every other operation
// answers its constant without touching the device.
//
// The SDK counts log-in and stream handles from 0 while the library takes 0
// and below for "no handle": the adapter hands out SDK handle + 1 and takes 1
// off on every call back into the SDK.
//
// One process-wide instance; the SDK starts with it and is cleaned up when
// its last holder lets go. A release leaves it alone (see SocketFactory.h).
//
// Threads: a stream's data callback runs on the stream's own thread and is
// not called once DisconnectChanel (or the log-out of its log-in) returned.
// Stream starts run on several threads at once, each waiting on its device.
// A log-in the SDK reports lost (its exception notice, on the log-in's own
// thread) reaches the disconnect callback (SetCallback type 1) with the
// adapter's handle, as the other families' adapters report theirs. The
// message callback is never called: the SDK reports no alarms.
#pragma once

#include "ISocketInterFace.h"
#include "adapters/CAdapterCallbacks.h"

#include <QMutex>

#include <cstdint>
#include <map>
#include <memory>

class CHKConnect : public ISocketInterFace
{
public:
    static std::shared_ptr<CHKConnect> Instance();
    static std::shared_ptr<CHKConnect> Peek();
    static void UnInstance();

    ~CHKConnect() override;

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
    bool PTZControl(int, int, int, const int32_t *, char *, int, int) override { return false; }
    int StartTalk(int, const void *, TalkDataCallback, void *) override { return -25; }
    int StartChannelTalk(int, int, const void *, TalkDataCallback, void *) override { return -25; }
    int StopTalk(int, int) override { return 0; }
    int SendTalkData(int, const char *, int) override { return -25; }
    int FindFile(const RecordQueryCondition &, RecordQueryCallback, void *) override { return -25; }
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
    // The devices that answer the SDK's LAN probe, with vendor code 2 and the
    // name each gives; true when any answered.
    bool SearchDevice(Tesra_LanDeviceInfo *records, int capacity, int *count, int waitMs) override;
    bool SyncTime(int) override { return false; }
    int ModifyIPWithoutLogin(void *) override { return -25; }
    bool SetupAlarmChan(int, bool) override { return false; }
    int SendDevCommand(int, const void *, char *, int, int) override { return -25; }
    int RebootDevice(int loginHandle) override;
    int ClearDevLog(int) override { return 1; }
    // The deferred search path (GetNetPicture) reports to this callback.
    void SetRecordQueryCallback(RecordQueryCallback callback) override;
    // No search runs on these devices: the stored callback is told -25, so
    // that the search ends for whoever waits for it.
    int GetNetPicture(const RecordQueryCondition &condition, void *user) override;
    int SetCallback(int type, void *callback, void *user) override;

private:
    CHKConnect();
    CHKConnect(const CHKConnect &) = delete;
    CHKConnect &operator=(const CHKConnect &) = delete;

    static void onSdkRealData(int sdkHandle, uint32_t dataType, uint8_t *buffer, uint32_t size, void *user);
    static void onSdkException(uint32_t type, int sdkLoginHandle, int sdkHandle, void *user);

    // What a stream's data goes to, handed to the SDK as the stream's user
    // value and kept until the stream is stopped.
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
