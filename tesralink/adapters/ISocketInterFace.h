// The one interface through which the library reaches a device: an adapter
// per device family (the maker's devices, ONVIF, Hikvision, Dahua), each a
// process-wide singleton that the vendor factory hands out by vendor type.
// Handles are the log-in handles ConnectDevice returned (0 or below: not
// logged in) and the stream handles of ConnectChanel and the playback calls.
//
// Results: client result codes (translateSdkError) or booleans. An operation
// an adapter does not support answers -25 (false, or 0 where the result is a
// handle or count) without touching the device.
#pragma once

#include "TesraLink.h"

#include <QMutex>

#include <cstdint>
#include <map>

struct RecordQueryCondition; // record search request of the playback module
struct RecordFileEntry; // one recorded file of the playback module

// Stream data of one stream handle: (stream handle, data type, buffer, size, user).
typedef int (*StreamDataCallback)(int streamHandle, int dataType, const unsigned char *buffer, int size, void *user);
// Device message (type 0): (log-in handle, client alarm type, kind, data, length, user);
// the kind is the vendor type of the devices (0 the maker's, 1 ONVIF, 3 Dahua's, 7).
typedef void (*DeviceMessageCallback)(
    int loginHandle, int alarmType, int kind, const char *data, int length, void *user);
// Connection lost (type 1): (0, log-in handle, user); an adapter that knows
// the device refuses the log-in's credentials gives the log-in's code (-7) in
// place of the 0.
typedef void (*DisconnectCallback)(int reason, int loginHandle, void *user);
// Connection state (type 2): (SDK value, 1, SDK value, user).
typedef void (*ConnectStateCallback)(int value, int kind, int value2, void *user);
// Alarm state (type 3, ONVIF): (log-in handle, lost 1 or back 0, the HTTP
// status the event service answered or 0, the cause's text or "", user).
typedef void (*AlarmStateCallback)(int loginHandle, int lost, int httpStatus, const char *cause, void *user);
// Record search results: (request id, records, count or status, user).
typedef void (*RecordQueryCallback)(int requestId, const void *records, int count, void *user);
// Playback and download position: (stream handle, total size, current position, user).
typedef void (*PlayPositionCallback)(int streamHandle, int64_t total, int64_t position, void *user);
// Talk audio from the device: (talk handle, data, length, kind, user).
typedef void (*TalkDataCallback)(int talkHandle, const char *data, int length, int kind, void *user);

class ISocketInterFace
{
public:
    // The data type of a stream's last call, without data: the stream
    // ended (its connection closed, its device stopped sending it). The
    // adapter of an SDK that tells of such an end passes it on.
    static constexpr int kStreamEndedData = -1;

    virtual ~ISocketInterFace() = default;

    virtual int ConnectDeviceEx(Tesra_DeviceInfo device, Tesra_DeviceInfo *target) = 0;
    virtual int ConnectDevice(Tesra_DeviceInfo device, Tesra_DeviceInfo *target) = 0;
    virtual int DisconnectDevice(int loginHandle) = 0;
    virtual int ConnectChanel(int loginHandle, int channel, int stream, uintptr_t hwnd, int *sdkError,
        StreamDataCallback callback, void *user)
        = 0;
    virtual int DisconnectChanel(int streamHandle, int loginHandle, int channel, int reserved) = 0;
    // Whether ConnectChanel (and the configuration reads) of different
    // channels may run on several threads at once.
    virtual bool ConnectsConcurrently() const { return false; }
    virtual int Reserved1(int, int, int, int, int, int, int, int, int) = 0;
    // Binary configuration by command number. `rawResult` 1 returns the SDK's
    // own value, 0 the translated client code; `deviceId` (0: none) is there
    // for adapters that want it; `returned` gets the record's length.
    virtual int GetDevConfig(
        int loginHandle, int deviceId, int command, int channel, char *buffer, int size, int *returned, int rawResult)
        = 0;
    virtual int SetDevConfig(
        int loginHandle, int deviceId, int command, int channel, const char *buffer, int size, int rawResult)
        = 0;
    virtual bool Reserved2(int, int, int, int, int, int, int) = 0;
    virtual int MakeKeyFrame(int loginHandle, int channel, int stream) = 0;
    // `params`: three 32-bit values (speed or preset) and the stop flag as the
    // byte after them (16 bytes). Preset (17-19) and tour (26, 27, 30)
    // commands send `reply` to the device and get its record back in it (68
    // bytes for a preset, the tour byte and 68 for a tour point). `wait` is
    // taken for the callers' sake: the call always waits for the answer.
    virtual bool PTZControl(
        int loginHandle, int command, int channel, const int32_t *params, char *reply, int replyLength, int wait)
        = 0;
    // `parameters`: the caller's talk parameter record, which the SDKs may ignore.
    virtual int StartTalk(int loginHandle, const void *parameters, TalkDataCallback callback, void *user) = 0;
    virtual int StartChannelTalk(
        int loginHandle, int channel, const void *parameters, TalkDataCallback callback, void *user)
        = 0;
    virtual int StopTalk(int talkHandle, int reserved) = 0;
    virtual int SendTalkData(int talkHandle, const char *data, int length) = 0;
    virtual int FindFile(const RecordQueryCondition &condition, RecordQueryCallback callback, void *user) = 0;
    virtual int PlaybackByRecordFile(int loginHandle, int channel, const RecordFileEntry *file,
        PlayPositionCallback position, StreamDataCallback data, void *user, int reserved)
        = 0;
    virtual int DownloadByTime(int loginHandle, int channel, int64_t begin, int64_t end, char *nameOut,
        const char *localPath, PlayPositionCallback position, int reserved, void *user)
    {
        return -1;
    }
    virtual int DownLoadByRecordFile(int loginHandle, int channel, const RecordFileEntry *file, const char *localPath,
        PlayPositionCallback position, void *user)
        = 0;
    virtual int PlaybackByTime(int loginHandle, int channel, int64_t begin, int64_t end, PlayPositionCallback position,
        StreamDataCallback data, void *user, int stream, int reserved)
        = 0;
    virtual bool PausePlayback(int streamHandle, int, int, bool pause) = 0;
    virtual bool StopPlayback(int streamHandle, int, int) = 0;
    virtual bool StopDownload(int downloadHandle, int, int) = 0;
    // A time within the span being played or downloaded.
    virtual int64_t Reserved3(int streamHandle) = 0;
    virtual bool SeekPlayback(int streamHandle, int timeOffset, int byteOffset, int, int) = 0;
    virtual bool FastPlayback(int streamHandle, int reserved, int speed) { return false; }
    virtual bool SlowPlayback(int streamHandle, int reserved, int speed) { return false; }
    virtual bool SearchDevice(Tesra_LanDeviceInfo *records, int capacity, int *count, int waitMs) = 0;
    virtual bool SearchDevice_V2(Tesra_LanDeviceInfo *records, int capacity, int *found, int waitMs, int mode)
    {
        return false;
    }
    virtual bool SyncTime(int loginHandle) = 0;
    // `request`: a 720-byte LAN record with credentials.
    virtual int ModifyIPWithoutLogin(void *request) = 0;
    virtual bool SetupAlarmChan(int loginHandle, bool open) = 0;
    virtual int SendDevCommand(int loginHandle, const void *condition, char *result, int size, int reserved) = 0;
    virtual int RebootDevice(int loginHandle) = 0;
    virtual int ClearDevLog(int loginHandle) = 0;
    virtual void SetRecordQueryCallback(RecordQueryCallback callback) = 0;
    // The search condition is followed by the result callback's user value.
    virtual int GetNetPicture(const RecordQueryCondition &condition, void *user) = 0;
    // type 0 device message, 1 connection lost, 2 connection state, 3 alarm
    // state; a null callback clears the type. 1 stored; the type itself for
    // any other type (or one the adapter does not tell).
    virtual int SetCallback(int type, void *callback, void *user) = 0;

    // The stream-callback map, shared by every adapter.
    int AddStreamCallback(int streamHandle, StreamDataCallback callback, void *user);
    int RemoveStreamCallback(int streamHandle);
    int FindStreamCallback(int streamHandle, StreamDataCallback *callback, void **user);
    // Hands SDK stream data to the callback registered for the handle; the
    // map's lock is not held while the callback runs.
    void OnStreamData(int streamHandle, int dataType, const unsigned char *buffer, int size);
    // An SDK whose stream delivers before its start call has returned the
    // handle: between these two calls (one start at a time, under the
    // adapter's start lock) the first unknown handle that delivers takes this
    // callback, so the stream's opening key frame is not lost. The end
    // registers the started handle (when above 0) and forgets a handle taken
    // by a start that then failed.
    void BeginStreamStart(StreamDataCallback callback, void *user);
    void EndStreamStart(int streamHandle);

private:
    struct StartingStream
    {
        StreamDataCallback callback = nullptr;
        void *user = nullptr;
        bool active = false;
        int taken = 0;
    };

    QMutex m_streamMutex;
    std::map<int, std::pair<StreamDataCallback, void *>> m_streams;
    StartingStream m_starting;
};
