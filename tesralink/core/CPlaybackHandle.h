// The playback handle behind the playback exports: it plays recordings in
// the playback windows (256 up) the host registered. A record on a device is
// played remotely: the handle keeps the playback's record in the session
// cache under its playback handle, marks the window's slot and asks the
// playback module to open the device stream; closing works the same way. A
// file on the local disk is played by the window's decode channel directly.
// It moves on to the next file of a list when a file ends, reports the play
// positions of the polled windows once a second, and runs the controls,
// downloads, the local record index and the conversion to AVI.
//
// Playback handles: a file playback's is its window number; a time span's
// (and a download's) is drawn by NewPlaybackHandle, always above every
// window number, so no record of one is ever taken for a window's.
//
// Threads: the object lives on a thread of its own that runs an event loop,
// so the end of a local file (Sig_FileEnd, raised on a player's thread) and
// the once-a-second position round always run there. The exports run on the
// callers' threads, OnAnswer and OnNotify on the dispatcher's. Slots are read
// and written without a lock; the window map and the local-window list have
// their own. UnInstance stops the thread before the object goes.
#pragma once

#include "TesraLink.h"
#include "modules/LogicMsg.h"

#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QString>

#include <cstdint>
#include <list>
#include <map>
#include <memory>

template <typename T> class CSingletonHolder;
class QThread;
class QTimer;
struct PlaybackFileSession;
struct PlaybackTimeSession;

class CPlaybackHandle : public QObject
{
    Q_OBJECT

public:
    // The first handle NewPlaybackHandle gives: above every window number.
    static constexpr int kFirstDrawnHandle = 0x10000;
    static constexpr int kNormalSpeed = 1024;
    static constexpr int kFastestSpeed = 8192;
    static constexpr int kSlowestSpeed = 128;
    // Local recordings of this size or less are deleted, not indexed.
    static constexpr qint64 kSmallestRecording = 3000;

    // Created with the dispatcher at the library's start; the first call
    // starts the handle's thread.
    static std::shared_ptr<CPlaybackHandle> Instance();
    static std::shared_ptr<CPlaybackHandle> Peek();
    // Stops the handle's thread and the local playbacks, then lets go.
    static void UnInstance();

    // A new handle for a time-span playback or a download.
    static int NewPlaybackHandle();

    // The exports.
    int PlaybackByFile(int wnd, const Tesra_RecordInfo *files, int count, int64_t startTime,
        Tesra_PlayPosCallback callback, intptr_t user);
    int PlaybackByTime(int wnd, const Tesra_TimeRecordInfo *span, Tesra_PlayPosCallback callback, intptr_t user);
    int StopAllPlayback();

    // Stops whatever plays in a playback window.
    void ClosePlaybackByWnd(int wnd);
    // Closes a file list's current file (closing set) or moves on to the next
    // file (nextIndex -1: the following one); false without its record or
    // when its window plays something else.
    bool StopNetSeriesPlayback(int handle, bool closing, int nextIndex = -1);
    bool StopNetTimePlayback(int handle);

    // Controls of a playback window.
    void PausePlayback(int wnd);
    bool FastPlayback(int wnd);
    bool SlowPlayback(int wnd);
    void SeekPlayback(int wnd, int perMille);
    void NextFrame(int wnd);
    void PreFrame(int wnd);
    // The run state, and the play kind into `kind`; 0 without a slot (kind untouched).
    int GetPlaybackStatus(int wnd, int *kind);
    // The playback-window halves of the live-view exports.
    bool OpenSound(int wnd);
    bool CloseSound(int wnd);
    bool GetVideoSize(int wnd, int *width, int *height);
    bool DisplayRegion(int wnd, int x1, int y1, int x2, int y2, int a, int b, uint8_t enable);
    bool CaptureByWnd(int wnd, const char *path);
    bool StartRecord(int wnd);
    // 1 when the stop was sent; TESRA_CLIENT_ERROR_RECORD_WRITE (once) when
    // a failed write already ended the window's recording; 0 otherwise.
    int StopRecord(int wnd);

    // Downloads; their handles reach the host with the progress events.
    void DownLoadNetSeries(const PlaybackFileSession &session, const QByteArray &folder);
    void DownLoadNetTime(const PlaybackTimeSession &session, const QByteArray &folder, const QByteArray &text);
    void StopNetSeriesDownLoad(int handle);
    void StopNetTimeDownLoad(int handle);
    // Converts a stream file to AVI; (3, 26) with the source (flag set) or ""
    // at its end, the last value 0 when converted, -1 when it failed. False
    // when the converter refused the job (nothing will be reported).
    bool ConvertH264ToAvi(const QString &source, const QString &target, int flag);

    // The name a record's FileName field gives an indexed local recording:
    // its whole path when that fits the field, else the path's end from a
    // folder on (no leading '/'), as far as fits; empty when not even the
    // file's own name fits.
    static QByteArray LocalRecordName(const QByteArray &path);
    // The whole path of a local recording named as LocalRecordName names it:
    // an absolute name as it is; a shortened one is looked up in the index
    // by device, channel and begin time. Any other name comes back as given.
    static QByteArray LocalRecordPath(int deviceId, int channel, int64_t beginTime, const QByteArray &name);

    // Answers to this handle's requests, with the kept request, on the dispatcher thread.
    void OnAnswer(const LogicMsg &answer, const LogicMsg &request);
    // Notification 7 of the playback module, on the dispatcher thread.
    void OnNotify(const LogicMsg &message);
    // Notification 40: a local recording of a playback window stopped; it goes into the index.
    void OnLocalRecordStop(const LogicMsg &message);

    // Released once whenever a window's playback has been closed.
    QSemaphore &CloseSemaphore() { return m_closeSemaphore; }
    // The windows whose positions are polled: key (window number, or a time
    // span's playback handle) to window number.
    void SetWindowMapEntry(int key, int wnd);
    void RemoveWindowMapEntry(int key);
    std::map<int, int> WindowMap() const;

    // One round of position reports (the timer runs it once a second).
    void PollPositions();
    // The handle's own thread.
    QThread *HandleThread() const { return m_thread; }

Q_SIGNALS:
    // A local file of the window ended; raised on the player's thread.
    void Sig_FileEnd(int wnd);

private Q_SLOTS:
    void Slot_FileEnd(int wnd);

private:
    // One frame on (410) or back (411): a request for a device's file, the
    // decoder for a local one.
    void StepFrame(int wnd, bool forward);
    // Recording of a device's file in a window: start (417) or stop (418);
    // false for a local file, which cannot be recorded.
    bool PostRecordRequest(int wnd, bool start);
    friend class CSingletonHolder<CPlaybackHandle>;
    CPlaybackHandle();
    ~CPlaybackHandle() override;
    void ShutDown();

    void PlayNetSeries(const PlaybackFileSession &session);
    void PlayNetTime(PlaybackTimeSession session);
    // Opens the session's current file in the window's decode channel and
    // plays it; with `wait` it first waits until the window's previous
    // playback has closed and stores the session.
    bool PlayLocalFile(PlaybackFileSession session, bool wait);
    void OnPlayPoseNotify(int sessionKind, int handle, int value, const LogicMsg &message);
    bool StepSpeed(int wnd, bool faster);
    static void OnFileEnd(int port, void *user);
    static void OnConvertProgress(int64_t done, int64_t total, void *user);
    // Event (3, 15) of a closed remote playback.
    static void NotifyClosed(int deviceId, int channel, int wnd, int remote);

    QString m_convertSource;
    QMutex m_convertMutex;
    QSemaphore m_closeSemaphore;
    mutable QMutex m_windowMapMutex;
    std::map<int, int> m_windowMap;
    QMutex m_localWndMutex;
    std::list<int> m_localWnds;
    QThread *m_thread = nullptr;
    QTimer *m_positionTimer = nullptr;
};
