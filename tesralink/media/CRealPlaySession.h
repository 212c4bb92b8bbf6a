// One live stream of one device channel shown in one window: joins the
// device's adapter, which delivers the stream, to the window's decode channel,
// which decodes, draws and records it, and reports results to the host as
// events of type 3.
//
// The live-view module creates, keeps and deletes the sessions and calls them
// only on its own thread, except RequestStream (below); the stream data
// handler runs on the adapter's stream thread and touches only the decode
// channel and the last picture size.
//
// Record states, one per pair of start and stop operations:
//   RECORD_WINDOW   startAviRecord / stopAviRecord: the operator's manual
//                   recording (the player, or for vendor 2 the decode channel,
//                   records into "<root>/<window + 1>")
//   RECORD_CHANNEL  StartChannelDataRecord / StopChannelDataRecord
//   RECORD_MANUAL   StartRecord / StopRecord: the plan recording of the record
//                   settings, "<root>/Ch<channel + 1>_<device name>"
//   RECORD_MOTION   StartMotionRecord / StopMotionRecord, below "<root>/Motion"
//   RECORD_ALARM    StartAlarmRecord / StopAlarmRecord, below "<root>/Alarm",
//                   and the device-alarm recording of makeRecordDir /
//                   StopDevAlarmRecord; the state's origin says which one runs,
//                   and each stop ends only its own.
//
// Traps: the stream handle is 0 and the decoder index -1 while not connected;
// every operation that needs the decode channel answers false then.
// ConnectChannel and DisconnectChannel reach the device and can block.
//
// The stream's health: the data handler notes when data last came and
// whether the adapter said the stream ended (ISocketInterFace's
// kStreamEndedData); the live-view module reads it (any thread) to find a
// stream that ended or went silent, and keeps its own watch state here.
#pragma once

#include "media/SessionRecordState.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CDecodeChannel;
class ISocketInterFace;
struct Tesra_DeviceInfo;

class CRealPlaySession
{
public:
    enum RecordKind { RECORD_WINDOW = 0, RECORD_CHANNEL, RECORD_MANUAL, RECORD_MOTION, RECORD_ALARM, RECORD_KINDS };

    // The decoder index of a session that draws into no window (a recording
    // or a picture of its own): it takes a decode channel of its own at its
    // first connection and keeps it until it goes, whatever its window number.
    static constexpr int kOwnDecoder = -2;

    // Stream type 1 when the device logs in by serial number, else 0.
    CRealPlaySession(int deviceId, int channel, int wndNo);
    // Disconnects first when a stream handle is held; gives back a decode
    // channel of its own.
    ~CRealPlaySession();
    CRealPlaySession(const CRealPlaySession &) = delete;
    CRealPlaySession &operator=(const CRealPlaySession &) = delete;

    // Prepares the decode channel of `decoderIndex` on the window and connects
    // the stream through the device's adapter. Windows 320 to 447 use the
    // device's second or third log-in, made first when missing. Events (3, 27),
    // (3, 28) or (3, 29); on the recording-only path of the schedule program
    // only a failure's (3, 28) or (3, 29).
    bool ConnectChannel(uintptr_t hwnd, int decoderIndex);

    // The same without events for the host: a lost stream opened again,
    // whose failures the host has heard of once already.
    bool ConnectChannelQuietly(uintptr_t hwnd, int decoderIndex);

    // ConnectChannel in three steps, so that the stream request, which waits
    // on the device, runs off the owner's thread: BeginConnect and
    // FinishConnect on the thread that owns the session, RequestStream on any
    // one thread in between; it reads only the opening and talks only to the
    // device (every decode-channel setting is made by Begin and Finish), and
    // the owner reconnects nothing meanwhile. Begin answers Pending when the
    // request is left to RequestStream, which it is for every opening of
    // either program, else the outcome (Failed: nothing reached the device).
    struct Opening;
    enum class Begun { Failed, Done, Pending };
    Begun BeginConnect(uintptr_t hwnd, int decoderIndex, Opening &opening);
    // Whether RequestStream may run beside other sessions' requests of the same adapter.
    static bool RequestsConcurrently(const Opening &opening);
    void RequestStream(Opening &opening);
    bool FinishConnect(Opening &opening);
    // A session closed or replaced while its request was in flight: from
    // now on its stream feeds no decode channel (its window may have gone
    // to another session), and once the request returns DropOpening closes
    // what it opened at the device, touching no decode channel. Keep the
    // session alive until then: the adapter calls it with the stream's data.
    void Detach();
    void DropOpening(Opening &opening);
    // Closes the stream and the decode channel and clears the connection state.
    // 0, or -100 when the adapter reported a failure (the decoder side is closed anyway).
    int DisconnectChannel(uintptr_t hwnd, int reserved, int value);
    // For a caller with its own log-in to one of the maker's devices (the alarm
    // video window thread): the window's slot gives the window handle; no events.
    bool ConnectChannel(int wndNo, int channel, int loginHandle, int streamType);
    int DisconnectChannel(int loginHandle, int wndNo);

    // Moves an opened decode channel to another host window.
    bool SetWindow(uintptr_t hwnd);
    // Kept for the next ConnectChannel.
    void setDecodeMode(bool flag);
    bool SetColor(int brightness, int contrast, int saturation, int hue);
    // Creates the folder part of the path (up to the last "/" or "\") first.
    bool CapturePicture(const QString &path);
    // Whether its stream is decoded, so that a picture can be taken of it
    // (a recording-only stream is not).
    bool Decodes() const;
    bool OpenSound();
    bool CloseSound();

    bool StartRecord(int value, const QString &rootPath);
    bool StopRecord();
    // Asks the decode channel and keeps the answer as the RECORD_MANUAL flag.
    bool isRecording();
    bool StartMotionRecord(int value, const QString &rootPath);
    bool StopMotionRecord();
    bool isMotionRecording();
    bool StartAlarmRecord(int value, const QString &rootPath);
    bool StopAlarmRecord();
    bool isAlarmRecording();
    // Device-alarm recording into "<folder>/Ch<channel + 1>_<device name>/<fileName>"
    // with the given start and end; runs in the alarm kind (origin device alarm).
    // The name ends as the family's recordings do, and takes "_1", "_2", ...
    // before its ending where a file of it is there already; `path` gets the
    // file's path.
    bool makeRecordDir(int value, const QString &folder, const QString &fileName, int64_t startTime, int64_t endTime,
        QString *path = nullptr);
    bool StopDevAlarmRecord();

    bool StartChannelDataRecord(int value, const QString &rootPath, const QString &fileName, int value2, int value3);
    bool StopChannelDataRecord();
    // The window's manual recording: an AVI file where the player records
    // itself, the stream byte for byte (".h264") for vendor 2, whose player
    // does not. `why`, when given, gets what failed.
    bool startAviRecord(int value, const QString &rootPath, QString *why = nullptr);
    bool stopAviRecord();

    // Whether the kind's running recording can no longer reach its file: a
    // write to it failed (a full disk) or the file is gone (its folder removed).
    bool RecordWriteFailed(RecordKind kind) const;
    // Whether the kind's running recording writes into a file that lost its
    // name (deleted or moved away by another program).
    bool RecordFileGone(RecordKind kind) const;
    // The kind's running recording goes on into a new file of its folder at
    // the stream's next key picture, so that nothing falls between the two
    // files; TakeSwitchedFile tells when it has. False when its channel
    // cannot (the caller stops and starts it instead).
    bool RollRecord(RecordKind kind);
    // When the channel writes another file for the kind than its state names
    // (a roll done, the stream turned to the other codec): the finished
    // file's state goes to `finished`, and the kind's state names the new
    // file, started now.
    bool TakeSwitchedFile(RecordKind kind, SessionRecordState *finished);
    // Whether the kind's running recording has made its file (a picture
    // came): until then there is nothing to index.
    bool RecordFileMade(RecordKind kind) const;
    // Ends a recording the host did not stop (its file failed, its stream was
    // lost) like its own stop (the file keeps the frames that reached it
    // whole), and tells the host with TESRA_WINDOW_RECORD_STOPPED and `result`.
    void EndRecord(RecordKind kind, int result);

    // The decode channel's manual record path, or null without a decode channel.
    const char *GetRecordPath() const;

    // Points in the 8192 x 8192 space; a and b are carried unchanged.
    bool SetDisplayRegion(uintptr_t hwnd, int x1, int y1, int x2, int y2, int a, int b, bool enable);
    bool SetOverlay(int value1, int value2, int value3, int value4, int value5);
    // Host volume 0 to 10 on the channel's scale (CDecodeChannel::VolumeToPlayer and
    // VolumeFromPlayer): a volume set reads back unchanged.
    bool SetVolume(int volume);
    bool GetVolume(int *volume);
    bool SetFishEye(bool enable);
    bool SetFluency(int level);
    bool Reserved3(int value1, int value2, int value3);

    int GetDeviceID() const { return m_deviceId; }
    int GetChannel() const { return m_channel; }
    int GetWndNo() const { return m_wndNo; }
    void SetWndNo(int wndNo) { m_wndNo = wndNo; }
    int GetStreamType() const { return m_streamType; }
    void SetStreamType(int streamType) { m_streamType = streamType; }
    int GetStreamHandle() const { return m_streamHandle; }
    void SetStreamHandle(int streamHandle) { m_streamHandle = streamHandle; }
    int GetDecoderIndex() const { return m_decoderIndex; }
    SessionRecordState &GetRecordState(RecordKind kind) { return m_records[kind]; }
    const SessionRecordState &GetRecordState(RecordKind kind) const { return m_records[kind]; }

    // The stream since its last connection began (steady clock, ms): when
    // that was, when data last came (0: none since), and whether the
    // adapter said it ended. MarkStreamEnded: the device said so another way.
    int64_t StreamBeganMs() const { return m_streamBeganMs.load(std::memory_order_relaxed); }
    int64_t LastDataMs() const { return m_lastDataMs.load(std::memory_order_relaxed); }
    bool StreamEnded() const { return m_streamEnded.load(std::memory_order_relaxed); }
    void MarkStreamEnded() { m_streamEnded.store(true, std::memory_order_relaxed); }

    // Called on the stream's thread with the first data of each connection
    // (of a detached session: never). Set it before the first connection.
    void SetFirstDataHook(std::function<void()> hook) { m_firstDataHook = std::move(hook); }

    // The live-view module's watch of a window's stream, kept with it.
    struct StreamWatch
    {
        bool watched = false; // the stream of a window: opened again when lost
        bool lost = false; // lost and not playing again yet
        uintptr_t hwnd = 0; // what the window was opened with
        int stream = 0;
        bool tour = false;
        int openCount = 0; // the host's opening it plays for
        int64_t nextTryMs = 0; // steady clock
        int pauseMs = 0; // before the next try; grows with each failed one
    };
    StreamWatch &Watch() { return m_watch; }
    const StreamWatch &Watch() const { return m_watch; }

    struct Opening
    {
        std::shared_ptr<ISocketInterFace> adapter;
        std::shared_ptr<CDecodeChannel> channel;
        int vendor = 0;
        uintptr_t hwnd = 0;
        int loginHandle = 0;
        int deviceChannel = 0; // what the request asks for
        int streamType = 0;
        int result = 0; // the stream handle, or <= 0
        int sdkError = 0;
        // The corridor-mode value the device reported, for the decode channel.
        bool corridorReported = false;
        int32_t corridorValue = 0;
        bool queryCorridor = false;
        bool quiet = false; // no events for the host
        // Set before BeginConnect: the program's own road (the record
        // program records only, the main program decodes and draws), or
        // one road in either program, for a session that only records or
        // one that is there for a picture.
        enum class Road { Program, RecordOnly, Decoded };
        Road road = Road::Program;
        // A recording-only opening: the stream goes to the recorder through
        // the frame splitter, nothing is decoded or drawn, and the host
        // hears only of its failure.
        bool recordOnly = false;
        // A window of its own log-in (2 or 3) that the device does not have
        // yet: the request logs in first, with the device's record.
        int ownLogin = 0;
        std::shared_ptr<const Tesra_DeviceInfo> device;
    };
    // A request that was to make its own log-in takes the one another
    // request made meanwhile.
    void TakeOwnLogin(Opening &opening) const;

private:
    // The adapter's data callback: feeds the decode channel and raises (3, 7)
    // when the picture size changes.
    static int OnStreamData(int streamHandle, int dataType, const unsigned char *buffer, int size, void *user);
    std::shared_ptr<CDecodeChannel> Channel() const;
    // A failed stream request, told unless quiet: (3, 28) when the device has
    // no stream left to give, else (3, 29) with the error.
    void NotifyOpenFailed(const Opening &opening) const;
    // The decode channel's record slot (CDecodeChannel::RecordSlot) of a kind; -1 for none.
    int SlotOf(RecordKind kind) const;
    // Starts and stops of the manual, motion and alarm kinds.
    bool StartKind(RecordKind kind, const QString &root, const QString &sub, const QString &fileOverride,
        SessionRecordState::Origin origin);
    // `result` goes to the host with TESRA_WINDOW_RECORD_STOPPED.
    bool StopKind(RecordKind kind, SessionRecordState::Origin origin, int result = 1);
    // The corridor-mode value of the maker's devices; false when not
    // reported. Asks the device only: the decode channel takes the value on
    // the owner's thread.
    static bool QueryCorridorValue(ISocketInterFace &adapter, int loginHandle, int32_t *value);
    void CloseDecoder(CDecodeChannel &channel, uintptr_t hwnd, bool closeSplitter);
    void ResetConnection();
    // A connection begins: the stream's health starts afresh.
    void BeginWatch();
    bool Connect(uintptr_t hwnd, int decoderIndex, bool quiet);

    int m_ownLoginHandle = 0; // kept by the second ConnectChannel
    int m_deviceId = 0;
    int m_channel = 0;
    bool m_started = false;
    int m_wndNo = 0;
    int m_loginHandle = 0; // the log-in the stream runs on
    int m_streamHandle = 0;
    int m_streamType = 0;
    int m_decoderIndex = -1;
    int m_ownDecoder = -1; // the port of a decode channel of its own, while it has one
    bool m_soundOn = false;
    SessionRecordState m_records[RECORD_KINDS];
    int m_channelRecordValues[2] = { 0, 0 }; // kept by StartChannelDataRecord
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    bool m_decodeMode = false;
    std::atomic<int64_t> m_streamBeganMs { 0 };
    std::atomic<int64_t> m_lastDataMs { 0 };
    std::atomic<bool> m_streamEnded { false };
    // Detach's switch; the data handler feeds under the lock, so once Detach
    // returned no picture of this session reaches a decode channel.
    std::mutex m_feedLock;
    bool m_detached = false; // guarded by m_feedLock
    std::function<void()> m_firstDataHook;
    StreamWatch m_watch;
};
