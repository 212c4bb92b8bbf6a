// One remote playback or download of a recording on a device, by record file
// or by time span. The playback module creates one per request and drives it;
// the session calls the device's adapter for the remote side and the window's
// decode channel for decoding and local recording. Progress goes to the
// listener: a worker thread reports the play position at most once a second
// (every 500 ms it looks), and the adapter's position callback reports
// download progress.
//
// States: 0 idle, 1 playing by time, 2 playing or downloading a record file,
// 3 downloading by time. The handle is non-zero exactly while the adapter holds
// a playback or download for the session.
//
// Traps: only the playback module's thread drives a session; the adapter's
// callback threads and the worker share its progress fields under a lock that
// is never held while the listener runs. The destructor waits for the worker
// without a limit. The clock (seconds since 1970) times the once-a-second
// position reports, the 10 s stall reports of downloads, the 30 s end rule of
// playbacks and the stamps of download names; tests give their own.
#pragma once

#include "media/SessionRecordState.h"
#include "stores/RecordFileEntry.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CDecodeChannel;
class CMyThread;
class IPlaybackListener;
class ISocketInterFace;
class QFile;
struct PlaybackFileSession; // the playback handle's record of a file list
struct PlaybackTimeSession; // the playback handle's record of a time span
struct Tesra_DeviceInfo;

class CPlaybackSession
{
public:
    enum State { STATE_IDLE = 0, STATE_BY_TIME = 1, STATE_BY_FILE = 2, STATE_DOWNLOAD_BY_TIME = 3 };

    // Seconds since 1970.
    using Clock = std::function<int64_t()>;

    // Starts the worker thread. Without a clock the system's is used.
    explicit CPlaybackSession(IPlaybackListener *listener, Clock clock = Clock());
    // Stops the worker (waiting for it), then StopPlayback when a handle is held.
    ~CPlaybackSession();
    CPlaybackSession(const CPlaybackSession &) = delete;
    CPlaybackSession &operator=(const CPlaybackSession &) = delete;

    // Plays (download false) or downloads the request's current file; with
    // `byTime` its begin-end span is played or downloaded instead. `perMille`
    // is the start position; `folder` receives a download, under a name that
    // is made free with "_1", "_2"... when taken. The handle, 0 on failure, -1
    // for an unknown device. Event (3, 8) for a started file playback.
    int StartByFile(
        bool download, const PlaybackFileSession &request, bool byTime, int perMille, const QString &folder);
    // Plays or downloads the request's time span; `name` is the file name kept
    // for the module. The handle, 0 on failure, -1 for an unknown device.
    int StartByTime(
        bool download, const PlaybackTimeSession &request, int perMille, const QString &folder, const QString &name);
    // With `restart`: closes and reopens by file from the position; true when
    // that opened. Without: seeks the running stream in place; the adapter's answer.
    bool SeekPlayback(int perMille, const PlaybackFileSession &request, bool restart);
    // Closes and reopens by time from the position when `restart` is set; false otherwise.
    bool RestartByTime(int perMille, const PlaybackTimeSession &request, bool restart);

    // Toggles pause; `reserved` is not read.
    bool PausePlayback(int reserved = 0);
    // 0 normal, 1 one step slower, 2 one step faster (at most three steps).
    bool SetPlaySpeed(int kind);
    bool NextFrame();
    bool PrevFrame();
    // Closes the running playback or download; event (3, 9) for a playback.
    bool StopPlayback();
    bool StopDownload();

    // Points in the 8192 x 8192 space; a and b are carried unchanged.
    bool SetDisplayRegion(uintptr_t hwnd, int x1, int y1, int x2, int y2, int a, int b, bool enable);
    bool OpenSound();
    bool CloseSound();

    // Local recording of the played stream into "<root>/Ch<channel + 1>_<device name>";
    // events (3, 30) and (3, 31).
    bool StartRecord(int value, const QString &rootPath);
    bool StopRecord();
    bool isRecording();
    // The worker looks once a second whether a write to the recording's file
    // failed (a full disk) and then tells the listener, once per recording,
    // with NOTIFY_RECORD_WRITE_FAILED; the module's thread then ends it with
    // EndFailedRecord: the file is closed at its last whole frame and (3, 31)
    // carries TESRA_CLIENT_ERROR_RECORD_WRITE.
    static constexpr int NOTIFY_RECORD_WRITE_FAILED = 40;
    bool RecordWriteFailed() const;
    bool EndFailedRecord();

    // The status word, which notifications carry; the module sets 5 after
    // closing a finished file download.
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    int GetHandle() const { return m_handle; }
    // The request's value: the playback handle of the module's session record.
    int GetRequestValue() const { return m_requestValue; }
    int GetDeviceID() const { return m_deviceId; }
    int GetChannel() const { return m_channel; }
    int GetWndNo() const { return m_wndNo; }
    // Kept for the module: 4 while a download runs, 5 when it finished.
    int GetDownloadState() const { return m_downloadState; }
    void SetDownloadState(int state) { m_downloadState = state; }
    // The window a local recording belongs to, kept for the module.
    int GetRecordWnd() const { return m_recordWnd; }
    void SetRecordWnd(int wndNo) { m_recordWnd = wndNo; }
    // The download flag byte of the module's file record.
    void SetFileDownload(bool flag) { m_fileDownload = flag; }
    int64_t GetTotalSize() const { return m_totalSize; }
    int64_t GetDownloadedSize() const { return m_downloadedSize; }
    // The record file name and the local path (download folder or downloaded file).
    const QString &GetFileName() const { return m_fileName; }
    const QString &GetLocalPath() const { return m_localPath; }
    const SessionRecordState &GetRecordState() const { return m_record; }

private:
    // Adapter callbacks, with the session as user value.
    static void OnPlayPosition(int handle, int64_t total, int64_t done, void *user);
    static int OnStreamData(int handle, int dataType, const unsigned char *buffer, int size, void *user);
    // The worker: position reports, stall rule, stalled downloads.
    static void WorkerLoop(void *user);
    void WorkerPass();
    void StartWorker();
    void StopWorker();
    void Reset();
    int64_t Now() const;
    std::shared_ptr<CDecodeChannel> Channel() const;
    // The position of the played frame in the span; false when there is none.
    bool PositionFromTime(int *position) const;
    // "<device>_<channel + 1>_<stamp><ending>" in the folder, free of any file there.
    QString DownloadPath(const Tesra_DeviceInfo &device, const QString &folder, const QString &ending) const;
    // The adapter of a known device; null for an unknown device or vendor.
    static std::shared_ptr<ISocketInterFace> Adapter(int deviceId);
    bool StepFrame(bool forward);
    void StepDown();
    // The window's decode channel opened for playback into `hwnd`; null when that fails.
    static std::shared_ptr<CDecodeChannel> OpenWindow(int wndNo, uintptr_t hwnd, int vendor);
    void StopChannel(const std::shared_ptr<CDecodeChannel> &channel);
    void Notify(int kind, int value);
    bool StopRecordWith(int result);
    // Whether the recording's write failed and the listener is yet to hear of it; worker only.
    bool CheckRecordWrite(int64_t now);

    const Clock m_clock;
    int m_state = STATE_IDLE;
    IPlaybackListener *const m_listener;
    int m_requestValue = 0;
    std::atomic<int> m_handle { 0 };
    std::atomic<bool> m_download { false };
    std::atomic<bool> m_fileDownload { true };
    int m_deviceId = 0;
    int m_channel = 0;
    std::atomic<int> m_wndNo { -1 };
    std::atomic<bool> m_paused { false };
    std::atomic<int64_t> m_totalSize { 0 };
    std::atomic<int64_t> m_downloadedSize { 0 };
    std::atomic<int> m_vendor { 0 };
    bool m_byTime = false;
    RecordFileEntry m_entry;
    QString m_fileName;
    QString m_localPath;
    int m_speedDirection = 0; // 0 normal, 1 slower, 2 faster
    int m_speedLevel = 0;
    QFile *m_downloadFile = nullptr;
    CMyThread *m_worker = nullptr;
    std::atomic<bool> m_stopWorker { false };
    std::mutex m_workerLock;
    std::condition_variable m_workerWake;

    // Shared with the callbacks and the worker.
    mutable std::mutex m_lock;
    int64_t m_lastReport = 0;
    int64_t m_spanBegin = 0;
    int64_t m_spanEnd = 0;
    int64_t m_lastProgress = 0;
    int m_stallPosition = 0;
    int64_t m_stallTime = 0;
    bool m_endForced = false;
    bool m_endReported = false;

    int m_downloadState = 0;
    int m_recordWnd = -1;
    SessionRecordState m_record;
    // The decode channel's slot of the running recording, -1 without one.
    std::atomic<int> m_recordSlot { -1 };
    std::atomic<bool> m_recordFailTold { false };
    int64_t m_lastRecordCheck = 0; // worker only
};
