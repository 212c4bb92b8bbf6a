// The playback handle behind the playback exports: it plays recordings in
// the playback windows (256 up) the host registered. A record on a device is
// played remotely: the handle keeps the playback's record in the session
// cache under its playback handle, marks the window's slot and asks the
// playback module to open the device stream; closing works the same way. It
// moves on to the next file of a list when the module reports a file's end,
// and closes a playback whose stream stalled.
//
// Playback handles: a file playback's is its window number; a time span's
// (and a download's) is drawn by NewPlaybackHandle, always above every
// window number, so no record of one is ever taken for a window's.
//
// Threads: the exports run on the callers' threads, OnAnswer and OnNotify on
// the dispatcher's. Slots are read and written without a lock; the window
// map and the local-window list have their own.
#pragma once

#include "TesraLink.h"
#include "modules/LogicMsg.h"

#include <QMutex>
#include <QSemaphore>

#include <list>
#include <map>
#include <memory>

template <typename T> class CSingletonHolder;
struct PlaybackFileSession;
struct PlaybackTimeSession;

class CPlaybackHandle
{
public:
    // The first handle NewPlaybackHandle gives: above every window number.
    static constexpr int kFirstDrawnHandle = 0x10000;

    static std::shared_ptr<CPlaybackHandle> Instance();
    static std::shared_ptr<CPlaybackHandle> Peek();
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

    // Answers to this handle's requests, with the kept request, on the dispatcher thread.
    void OnAnswer(const LogicMsg &answer, const LogicMsg &request);
    // Notification 7 of the playback module, on the dispatcher thread.
    void OnNotify(const LogicMsg &message);
    // Notification 40: a local recording of a playback window stopped.
    void OnLocalRecordStop(const LogicMsg &message);

    // Released once whenever a window's playback has been closed.
    QSemaphore &CloseSemaphore() { return m_closeSemaphore; }
    // The windows whose positions are polled: key (window number, or a time
    // span's playback handle) to window number.
    void SetWindowMapEntry(int key, int wnd);
    void RemoveWindowMapEntry(int key);
    std::map<int, int> WindowMap() const;

private:
    friend class CSingletonHolder<CPlaybackHandle>;
    CPlaybackHandle() = default;
    ~CPlaybackHandle() = default;

    void PlayNetSeries(const PlaybackFileSession &session);
    void PlayNetTime(PlaybackTimeSession session);
    void PlayLocalFile(const PlaybackFileSession &session);
    void OnPlayPoseNotify(int sessionKind, int handle, int value);
    // Event (3, 15) of a closed remote playback.
    static void NotifyClosed(int deviceId, int channel, int wnd, int remote);

    QSemaphore m_closeSemaphore;
    mutable QMutex m_windowMapMutex;
    std::map<int, int> m_windowMap;
    QMutex m_localWndMutex;
    std::list<int> m_localWnds;
};
