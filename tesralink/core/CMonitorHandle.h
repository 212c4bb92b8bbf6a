// The live-view handle: the exports' way to open and close live video in the
// host's windows. It fills the window slots of the message centre, posts the
// requests and notifications of the live-view, login and device-control
// modules and returns at once; the dispatcher hands it their answers and the
// modules' notifications, from which it updates the slots and raises the
// stream (2, x), window (3, x) and device (1, 4) events.
//
// Threads: the request builders run on the callers' threads, OnAnswer and
// OnNotify on the dispatcher's. Each slot field is atomic; a live window's
// opening and closing change its slot and post their message under one
// mutex, and the answers and notifications change slots under it too, so
// host threads that open and close one window at once (the event callback's
// among them) leave the slot as the module meets their calls, and a late
// answer changes only the opening it belongs to. The other per-window calls
// (pictures, recordings, sound, colour, PTZ) read the window's fields under
// that mutex as one copy and send after letting it go; the manual-recording
// flag is written under it, only while the window shows the flag's channel.
// The kept-message store has its own mutex. No event is raised with a lock
// held.
//
// A window slot goes: idle, then bound and playing as soon as OpenVideo
// posts its opening, then confirmed (open result 0) or reset (failure), and
// reset again by a close. A window whose device is lost keeps its binding
// (device, channel, stream) with the reconnect flag, but no longer reads as
// playing; in the record program only a scheduled channel's window does (the
// device's return opens those alone), every other is reset and told closed.
// A window that waits for a log-in that fails is reset with the open-failure
// events. The record program's window whose opening fails stays bound and
// playing: the live-view module tries it again until it plays.
#pragma once

#include "TesraLink.h"
#include "modules/LogicMsg.h"

#include <QMutex>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CMonitorProcess;
class CPlayWndInfo;
template <typename T> class CSingletonHolder;

class CMonitorHandle
{
public:
    static std::shared_ptr<CMonitorHandle> Instance();
    // The instance when one exists; never creates it.
    static std::shared_ptr<CMonitorHandle> Peek();
    static void UnInstance();

    // Opens live video of the device channel in the window (notification
    // 168 to the live-view module). The slot reads as playing from here on.
    // closeFirst closes what the window plays first. False when the window
    // has no live slot.
    bool OpenVideo(int deviceId, int channel, int window, int stream, int openRequest, int tourFlag, bool closeFirst,
        int userSource);
    // Closes the live video of a window (request 152) and resets its slot; a
    // window only kept for a device (nothing plays) is let go.
    void CloseVideobyWnd(int window, int recordFlag, int userSource);
    // Closes the channel wherever it plays (request 153); nothing is sent
    // when no window shows it.
    void StopPreviewByChannel(int deviceId, int channel);
    // Closes the live video of every live window.
    void CloseAllVideo();
    // Before a logged-in device is removed or logged out: its windows are
    // reset and the close request (154) is posted, whose answer has the login
    // module log it out (unless logoutAfter is false: the caller logs it out
    // itself); then the device-control module drops its talk (353).
    void CloseDeviceVideo(int deviceId, bool logoutAfter = true);
    // Asks the login module to log the device in (request 202).
    void LoginDevice(int deviceId);
    // Closes the device's video and logs it out on request (not retried).
    void LogoutDevice(int deviceId);
    // Notification 204 to the login module: the log-out handshake.
    void PostLoginNotify(int deviceId, int value);
    // Notification 101 to the router: the device's modules close what they hold.
    void NotifyDeviceLost(int deviceId);

    // The displayed region of a live window's picture (notification 177);
    // false without a slot.
    bool DisplayRegion(int window, int x1, int y1, int x2, int y2, int a, int b, int flag);
    // The picture size of what a live window plays; false when nothing does.
    bool GetVideoSize(int window, int *width, int *height);
    // A PTZ command for the channel a live window plays; false when the
    // window plays no live video. Commands without a request send nothing.
    bool SendPTZCommand(int window, int command, int value, int extra);
    // Fisheye rendering of windows first to end - 1, or of first alone when
    // end is -1 (notification 178).
    void SetPlayRenderStatus(int firstWindow, int endWindow, int flag);
    // The fluency level of every live session (notification 179).
    void SetFluencyLevel(int level);
    // Asks the live-view module to test OpenGL rendering once on window 0
    // (notification 180); false when window 0 has no slot.
    bool TestOpenGL();

    // Tours: StartTour stops a running tour (closing every live window), then
    // cycles the tour projects of the group (-1: every group) through the 64
    // windows from windowBase on, and sets the tour flag. StopTour ends it
    // and clears the flag; it closes every live window when closeAll is set
    // or GUI/CloseAllTourVideo is true.
    bool StartTour(int windowBase, int group);
    bool StopTour(bool closeAll);
    // Ends the scheduler thread alone (the library's shut-down).
    void StopTourThread();

    // ---- pictures, local recording, sound and colour of live windows
    // The picture path: the caller's, or "<capture folder>/<yyyyMMddhhmmsszzz>.bmp".
    static QString PicturePath(const char *path);
    // Request 170 for a playing window; false when nothing was sent.
    bool CaptureByWnd(int window, const char *path);
    // Request 170 for a device channel (window -1); false only for a path
    // that does not fit the message.
    bool CaptureByChannel(int deviceId, int channel, const char *path, int flag);
    // The export's result: 1 when at least one recording was asked for, -1
    // when none (already recording, no slot, nothing open).
    int StartManualRecord(int window, const char *path);
    // 1 for a window; for a window whose manual recording the library had
    // already ended (or could not start), why, once: TESRA_CLIENT_ERROR_RECORD_WRITE
    // for a file that could not be made or written or is gone,
    // TESRA_CLIENT_ERROR_CHANNEL_OFFLINE for a lost stream.
    int StopManualRecord(int window);
    // The schedule checks' requests 159 and 160 (playing windows only; a
    // channel is looked for among windows 0 to 35).
    void StartPlanRecordByWnd(int window, const QString &path);
    void StopPlanRecordByWnd(int window);
    void StartPlanRecordByChannel(int deviceId, int channel, const QString &path);
    void StopPlanRecordByChannel(int deviceId, int channel);
    // Request 161: every plan, motion and alarm recording stops.
    void StopAllRecord();
    // Requests 162 to 165.
    void StartAlarmRecord(int deviceId, int channel, int alarmType, int64_t begin, int64_t end);
    void StopAlarmRecord(int deviceId, int channel, int alarmType, int64_t begin, int64_t end);
    void StartDevAlarmRecord(int deviceId, int channel, int alarmType, int64_t begin, int64_t end, int window);
    void StopDevAlarmRecord(int deviceId, int channel, int alarmType, int window);
    // Notifications 171 and 172 for a playing window; false when none was sent.
    bool OpenSound(int window);
    bool CloseSound(int window);
    // Notification 173 for a window that is not idle.
    bool SetColor(int window, int c1, int c2, int c3, int c4);
    // True and the window's decode channel colours (preset 64 each); the
    // outputs stay as they are without a slot or channel; false for an idle window.
    bool GetColor(int window, int *out0, int *out1, int *out2, int *out3);

    // The device and channel a live window is bound to, read together; false
    // without a slot.
    bool WindowChannel(int window, int *deviceId, int *channel);

    // Kept messages, by id (first 1): a request is kept while the device it
    // needs logs in, and taken again by the answer 286.
    int KeepMessage(const LogicMsg &message);
    // 0 and the message out, or -1 when the id is not kept.
    int TakeMessage(int id, LogicMsg *out);

    // Answers to this handle's requests, with the kept request, on the dispatcher thread.
    void OnAnswer(const LogicMsg &answer, const LogicMsg &request);
    // Notifications for this handle, on the dispatcher thread.
    void OnNotify(const LogicMsg &message);

private:
    friend class CSingletonHolder<CMonitorHandle>;

    // A live window's slot as one reading under m_windowsMutex: the fields
    // one opening or close wrote together. The per-window calls act on it
    // after the mutex is let go.
    struct WindowView
    {
        bool exists = false;
        int playState = 0;
        int playKind = 0;
        int openRequest = 0;
        int device = 0;
        int channel = 0;
        bool manualRecord = false;
        uintptr_t hwnd = 0;
        bool Playing() const;
    };
    WindowView ViewLocked(int window) const;
    WindowView ViewOf(int window);
    // Windows 0 to count - 1, read at once.
    std::vector<WindowView> ViewsOf(int count);
    // The window's manual-recording flag, while it still shows the channel.
    void SetManualRecordFlag(int window, int deviceId, int channel, bool recording);
    // A notification with the device and channel a playing window shows; false without one.
    bool PostToPlayingChannel(LogicMsgId id, int window);
    // The first of windows 0 to 35 that plays the channel; -1 without one.
    int PlanWindowOfChannel(int deviceId, int channel);

    CMonitorHandle();
    ~CMonitorHandle();

    // Another window's opening took the live session of this window's
    // channel: the window is free, and the host hears it closed.
    void OnWindowTaken(int deviceId, int channel, int window);
    void OnOpenVideoResult(const LogicMsg &message);
    // Notification 12: no recording disk has room, or room again; event
    // (3, TESRA_WINDOW_RECORD_DISK_ROOM) at each change.
    void OnNoDisk(const LogicMsg &message);
    void OnDeviceState(int deviceId, int value, int failure);
    // The record program's scheduled channels of the device and their
    // windows, by channel.
    static std::map<int, int> ScheduledWindows(int deviceId, const Tesra_DeviceInfo &device);
    // Windows that wait for a log-in of the device that failed: reset, with
    // the events of a failed opening.
    void ReleaseWaitingWindows(int deviceId, int result);
    // Live windows other than `window` that only wait for the device channel
    // to come back: reset.
    void ReleaseKeptWindows(int deviceId, int channel, int window);
    void OnCloseAnswer(const LogicMsg &request);
    void OnCloseChannelAnswer(const LogicMsg &request);
    // A window's stream was lost: told while the window still shows it (a
    // window its device's loss closed meanwhile hears no more of it).
    void OnStreamLost(const LogicMsg &message);
    // CloseVideobyWnd with m_windowsMutex held.
    void CloseWindowLocked(int window, int recordFlag, int userSource);
    // Whether a live window was opened again after the close `request` was
    // posted: its slot then holds the new opening, which the close's answer
    // leaves alone.
    bool OpenedSince(int window, const LogicMsg &request) const;
    void OnRecordAnswer(const LogicMsg &request);
    void OnCaptureAnswer(const LogicMsg &answer, const LogicMsg &request);
    // Notification 10: a finished local recording goes into the record index.
    void OnNotifyLocalRecordStop(const LogicMsg &message);
    void SendManualRecord(int id, int deviceId, int channel, int window, const QString &path);

    QMutex m_keptMutex;
    std::map<int32_t, LogicMsg> m_kept;
    std::atomic<int32_t> m_keptCounter { 0 };

    // Guards the live windows' slots as whole records (see Threads).
    QMutex m_windowsMutex;
    // Openings of live windows, counted; per window the count of its last
    // opening. A close request carries the count of the last opening posted
    // before it.
    std::atomic<int32_t> m_openCount { 0 };
    std::array<std::atomic<int32_t>, TESRA_MAX_LIVE_WND> m_windowOpens {};

    std::unique_ptr<CMonitorProcess> m_tour;
};
