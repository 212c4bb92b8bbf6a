// The adapter of the maker's own devices (vendor types 0, 8, 9 and 10) over
// the Ravok SDK: log-in and log-out, live streams, numbered configuration,
// the device log, PTZ, LAN searches, network changes without log-in, time
// sync, the alarm channel, reboot and log clearing, voice talk, record search,
// remote playback, downloads and picture downloads.
//
// One process-wide instance: it starts the SDK with the SeverSet settings of
// the application's config.ini when it is created and cleans it up when the
// last holder lets it go. Its operations may be called from any thread.
//
// Threads and traps:
// - The callbacks of SetCallback run on the SDK's threads: device messages and
//   disconnects on the log-in's reader thread, stream-lost notices on the
//   stream's thread; talk audio on the talk's own thread, never after
//   StopTalk returned. SetCallback (also with a null function, which clears)
//   returns once no other thread runs the callback it replaced.
// - A stream's data callback runs on the stream's own thread; it is not
//   called again once DisconnectChanel (or the log-out of its log-in)
//   returns.
// - DisconnectDevice and DisconnectChanel share one lock and wait for the
//   SDK's threads of what they stop: never call them from inside a callback
//   of this adapter (hand the work to a module thread).
// - Blocking: ConnectDevice up to 2 x 5 s to connect (2 x 10 s by cloud
//   serial) plus up to 20 s for the abilities and 15 s for the language;
//   configuration by command 3 s to 30 s by command (see GetDevConfig);
//   SyncTime up to three device calls; LAN searches their wait; the network
//   change 7 s; PTZ, alarm channel and key frames 5 s; reboot and log 4 s.
// - Record searches (FindFile) run on up to 64 worker threads; more wait in
//   a queue. Each search reports to the callback and user value it was
//   given, on its worker (GetNetPicture on the caller's thread), and ends
//   with a status: 0 nothing found, -1 failed, -2 finished, -3 timed out,
//   -4 the sub stream is not stored. A picture download (record type 16)
//   reports 1 per picture saved under "/FacePath" and -1 after the last, on
//   the SDK's thread. Searches still waiting when the adapter goes get -1.
// - Playback and download callbacks run on the SDK's threads and never
//   after the stop call of their handle returns.
// - The adapter log "/ZelkConnectDeviceLog.txt" in the application folder
//   takes raw log-in and stream texts; no password ever goes into it.
#pragma once

#include "ISocketInterFace.h"
#include "adapters/CAdapterCallbacks.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class CRecordSearchQueue;

class CZelkConnect : public ISocketInterFace
{
public:
    static std::shared_ptr<CZelkConnect> Instance();
    // The instance when one exists; never creates it.
    static std::shared_ptr<CZelkConnect> Peek();
    // Forgets the instance; it goes (with the SDK's sessions) with its last holder.
    static void UnInstance();

    ~CZelkConnect() override;

    int ConnectDeviceEx(Tesra_DeviceInfo device, Tesra_DeviceInfo *target) override;
    int ConnectDevice(Tesra_DeviceInfo device, Tesra_DeviceInfo *target) override;
    int DisconnectDevice(int loginHandle) override;
    int ConnectChanel(int loginHandle, int channel, int stream, uintptr_t hwnd, int *sdkError,
        StreamDataCallback callback, void *user) override;
    int DisconnectChanel(int streamHandle, int loginHandle, int channel, int reserved) override;
    // The device library answers requests on one log-in in any order.
    bool ConnectsConcurrently() const override { return true; }
    int Reserved1(int, int, int, int, int, int, int, int, int) override { return 0; }
    int GetDevConfig(int loginHandle, int deviceId, int command, int channel, char *buffer, int size, int *returned,
        int rawResult) override;
    int SetDevConfig(
        int loginHandle, int deviceId, int command, int channel, const char *buffer, int size, int rawResult) override;
    bool Reserved2(int, int, int, int, int, int, int) override { return false; }
    int MakeKeyFrame(int loginHandle, int channel, int stream) override;
    bool PTZControl(int loginHandle, int command, int channel, const int32_t *params, char *reply, int replyLength,
        int wait) override;
    int StartTalk(int loginHandle, const void *parameters, TalkDataCallback callback, void *user) override;
    int StartChannelTalk(
        int loginHandle, int channel, const void *parameters, TalkDataCallback callback, void *user) override;
    int StopTalk(int talkHandle, int reserved) override;
    int SendTalkData(int talkHandle, const char *data, int length) override;
    int FindFile(const RecordQueryCondition &condition, RecordQueryCallback callback, void *user) override;
    int PlaybackByRecordFile(int loginHandle, int channel, const RecordFileEntry *file, PlayPositionCallback position,
        StreamDataCallback data, void *user, int reserved) override;
    int DownloadByTime(int loginHandle, int channel, int64_t begin, int64_t end, char *nameOut, const char *localPath,
        PlayPositionCallback position, int reserved, void *user) override;
    int DownLoadByRecordFile(int loginHandle, int channel, const RecordFileEntry *file, const char *localPath,
        PlayPositionCallback position, void *user) override;
    int PlaybackByTime(int loginHandle, int channel, int64_t begin, int64_t end, PlayPositionCallback position,
        StreamDataCallback data, void *user, int stream, int reserved) override;
    bool PausePlayback(int streamHandle, int, int, bool pause) override;
    bool StopPlayback(int streamHandle, int, int) override;
    bool StopDownload(int downloadHandle, int, int) override;
    int64_t Reserved3(int) override { return 0; }
    bool SeekPlayback(int streamHandle, int timeOffset, int byteOffset, int, int) override;
    bool FastPlayback(int streamHandle, int reserved, int speed) override;
    bool SlowPlayback(int streamHandle, int reserved, int speed) override;
    bool SearchDevice(Tesra_LanDeviceInfo *records, int capacity, int *count, int waitMs) override;
    bool SearchDevice_V2(Tesra_LanDeviceInfo *records, int capacity, int *found, int waitMs, int mode) override;
    bool SyncTime(int loginHandle) override;
    int ModifyIPWithoutLogin(void *request) override;
    bool SetupAlarmChan(int loginHandle, bool open) override;
    int SendDevCommand(int loginHandle, const void *condition, char *result, int size, int reserved) override;
    int RebootDevice(int loginHandle) override;
    int ClearDevLog(int loginHandle) override;
    void SetRecordQueryCallback(RecordQueryCallback callback) override;
    int GetNetPicture(const RecordQueryCondition &condition, void *user) override;
    int SetCallback(int type, void *callback, void *user) override;

    // Sends the client's language (Local/Language) to a logged-in device.
    void SetDeviceLanguage(int loginHandle);
    // Appends a text to the adapter log as it stands (no line end is added).
    static void writeAdapterLog(const QByteArray &text);

private:
    CZelkConnect();
    CZelkConnect(const CZelkConnect &) = delete;
    CZelkConnect &operator=(const CZelkConnect &) = delete;

    bool InitSdk();
    void DispatchMessage(int loginHandle, char *buffer, int length, int messageType);
    // Reads the abilities into the target after a log-in; false when the log-in must fail.
    bool ReadAbilities(int loginHandle, Tesra_DeviceInfo *target);

    static void onSdkDisconnect(int loginHandle, const char *address, int port, intptr_t user);
    static int onSdkMessage(int loginHandle, char *buffer, int length, intptr_t user, int messageType, int reserved);
    static void onSdkConnectState(int value1, int state, int value3, intptr_t user);
    static int onSdkRealData(int streamHandle, int dataType, unsigned char *buffer, int size, intptr_t user);
    static void onSdkTalkData(int talkHandle, char *data, int length, char kind, intptr_t user);
    int OpenTalk(int loginHandle, int channel, TalkDataCallback callback, void *user);

    struct PictureJob;
    struct PlayContext;
    // One whole search (the steps of a worker, or GetNetPicture's on its caller).
    void RunSearch(const RecordQueryCondition &condition, RecordQueryCallback callback, void *user, bool synchronous);
    void StartPictureDownload(const RecordQueryCondition &condition, RecordQueryCallback callback, void *user);
    static void onNetPictureData(unsigned char *buffer, int size, int total, intptr_t user);
    void OnPicture(PictureJob &job, const unsigned char *buffer, int size, int total);
    // The SDK's callbacks of one playback or download, handed on to the caller's.
    PlayContext *NewPlayContext(PlayPositionCallback position, StreamDataCallback data, void *user);
    void KeepPlayContext(int handle, PlayContext *context);
    void FreePlayContext(int handle);
    static void onSdkPlayPosition(int handle, unsigned int total, unsigned int done, intptr_t user);
    static int onSdkPlayData(int handle, int dataType, unsigned char *buffer, int size, intptr_t user);

    // Held around log-outs and stream stops.
    QMutex m_logoutLock;
    // Talk callbacks by the slot number the SDK hands back as its user value;
    // a slot goes at StopTalk, so late audio finds nothing.
    QMutex m_talkLock;
    std::map<intptr_t, std::pair<TalkDataCallback, void *>> m_talkTargets;
    std::map<int, intptr_t> m_talkSlots;
    intptr_t m_nextTalkSlot = 0;
    CAdapterCallbacks m_callbacks;
    // One callback search at a time.
    QMutex m_lanSearchLock;
    // The callback and user value of the latest FindFile or SetRecordQueryCallback.
    std::mutex m_searchLock;
    RecordQueryCallback m_recordQueryCallback = nullptr;
    void *m_recordQueryUser = nullptr;
    std::unique_ptr<CRecordSearchQueue> m_searches;
    // Picture downloads by the user value the SDK hands back (the job's
    // address); finished ones stay until the adapter goes.
    std::mutex m_pictureLock;
    std::map<intptr_t, std::shared_ptr<PictureJob>> m_pictures;
    // Callback blocks of playbacks and downloads by handle, freed at their stop.
    std::mutex m_playLock;
    std::map<int, std::unique_ptr<PlayContext>> m_plays;
    std::atomic<bool> m_sdkStarted { false };
};
