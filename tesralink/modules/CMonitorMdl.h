// The live-view module: owns every live session of the library. It opens a
// device channel in a window (logging the device in first when needed),
// closes by window, by channel and by device, and passes sound, colour,
// volume, display-region, fisheye and fluency settings to the sessions.
//
// One session per device channel and window class ("%1:%2:%3": device,
// channel, class), so every live window 0 to 255 of a channel shares one: a
// second window takes the session over, the first window's decoder is
// closed, and the host hears that window closed (MSG_NOTE_LIVE_WINDOW_TAKEN).
// A device-alarm recording has a session of its own by its window number, and
// a picture of a channel no window shows one of its own too (keys that no
// live session can have, so neither ever meets a live window's session);
// each takes a decode channel of its own, so neither feeds, draws into or
// closes a window's, whatever window number the host gave.
// Results go to the dispatcher as notifications: the open result
// (MSG_NOTE_LIVE_OPEN_RESULT), the volume (MSG_NOTE_CHANNEL_VOLUME), the sound
// state (MSG_NOTE_SOUND_STATE) and the colour (MSG_NOTE_COLOR_SET); closing a
// device raises TESRA_STREAM_CLOSED and TESRA_WINDOW_CLOSED itself.
//
// Local recording: manual, plan (and the stop of all), motion and alarm, and
// device-alarm recordings (MSG_LIVE_START_MANUAL_RECORD to
// MSG_LIVE_STOP_DEV_ALARM_RECORD) run on the sessions; each finished file goes
// to the dispatcher as MSG_NOTE_LIVE_RECORD_FILE. Pictures (MSG_LIVE_CAPTURE)
// use the window's session or a short-lived one of their own per channel,
// side by side (a picture asked while its channel's opens is taken with
// it); every picture is answered, and one that fails is told and logged.
//
// A window's live stream is watched while it is open: one that ends, or
// brings nothing for a few seconds while its device stays logged in, is lost.
// Its recordings end as for any lost stream, the host hears it once
// (TESRA_STREAM_SUB_LOST through MSG_NOTE_SUB_STREAM_LOST), and the stream is
// opened again quietly after pauses that grow, until it brings data again
// (the host then hears the opening result as for any opening) or the window
// is closed; plan and alarm recordings then start again by their rules. The
// record program, whose windows no operator opens again, treats a window's
// opening that fails or goes unanswered the same way (no failed result: the
// window stays), and tells every failed try (TESRA_WINDOW_LIVE_FAILED).
//
// Threads: the handlers run on the module thread, and the session table and
// the sessions are that thread's alone (created, driven and deleted there),
// so no lock guards them and no event is raised under one. The one part of
// an opening that waits on the device, the stream request, runs on a thread
// of its own and posts its end back, so no device's silence holds up the
// queue (see "stream requests in flight"). Every opening takes that road: a
// live window's, a lost stream's quiet try, the record program's, a
// device-alarm recording's and a picture's; so do the waits that follow the
// last two (the recording starts a second after its stream opened, a picture
// is taken two seconds after), as a later step. The watch thread
// only queues a pass once a second; the pass itself (roll-overs and ends of
// recordings, lost streams and their reopening) runs on the module thread
// between handlers.
// IsLiveRecording reads a table of recording channels under its own lock,
// which the module thread refreshes after each message. The destructor runs
// after the thread has stopped.
#pragma once

#include "CProcessBase.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CMyThread;
class CRealPlaySession;
struct LiveOpenRequest;
struct SessionRecordState;
struct SkedraWeekInfo;

class CMonitorMdl : public CProcessBase
{
public:
    explicit CMonitorMdl(CProcessBase *parent);
    ~CMonitorMdl() override;

    // 1 for windows 320 to 383, 2 for 384 to 447, 0 for every other.
    static int WindowClass(int window);
    static std::string SessionKey(int deviceId, int channel, int windowClass);
    // The session of a device-alarm recording of a window, and of a picture
    // of a channel no window shows: never the key of a live session.
    static std::string DevAlarmKey(int deviceId, int channel, int window);
    static std::string PictureKey(int deviceId, int channel);

    // Whether the time lies outside every period of its day in the week that
    // has the kind's bit (kind 2: bit 2, kind 1: bit 1, others: bit 4).
    static bool IsOutsideSchedule(const SkedraWeekInfo &week, int64_t time, int kind);
    // The name of an alarm type in device-alarm file names; types past the
    // table get names of their own.
    static QString AlarmTypeName(int alarmType);
    // Whether the channel's class-0 session records locally; any thread.
    bool IsLiveRecording(int deviceId, int channel) const;
    // Whether the record watch thread runs.
    bool IsRecordWatchRunning() const;
    // MSG_LIVE_START_PLAN_RECORD's disk check: a disk of the client type's list has room
    // beyond the reserve by the disk worker's rule (CRecordMdl::RoomOf; the
    // schedule program's GiB taken as MiB).
    static bool HasRecordingDisk();

    // The internal notification of a record watch pass.
    static constexpr int kRecordWatchPass = MSG_LIVE_RECORD_WATCH_PASS;
    // Manual recordings are cut into files of this many minutes.
    static constexpr int kManualPackageMinutes = 3;

protected:
    int OnRequest(const LogicQueueMsg &message) override;
    int OnNotify(const LogicQueueMsg &message) override;
    int OnAnswer(const LogicQueueMsg &answer, const LogicQueueMsg &request) override;

private:
    // An opening kept while its device logs in.
    struct WaitingOpen
    {
        int keepId = 0;
        int deviceId = 0;
        int channel = 0;
    };

    int HandleRequest(const LogicQueueMsg &message);
    // afterLogin: the device's log-in just answered, so a device still not
    // logged in fails the opening instead of being asked for again.
    void HandleOpenVideo(const LogicQueueMsg &message, bool afterLogin);
    void OpenOnDevice(const LogicQueueMsg &message);
    // The end of an opening: the host's channel state and the answer. The
    // record program's window whose opening failed stays, tried again as a
    // lost stream is.
    void FinishOpen(const LogicQueueMsg &message, bool opened, int sdkError);
    // The window's stream is watched from here on (StreamWatch).
    void WatchStream(CRealPlaySession &session, const LiveOpenRequest &open);
    int HandleCloseVideoByWndNo(const LogicQueueMsg &message);
    int HandleCloseVideoByCamera(const LogicQueueMsg &message);
    int HandleCloseVideoByDevID(const LogicQueueMsg &message);
    void HandleDeviceLost(int deviceId);
    // The live stream of a channel's windows 0 to 255 broke: their recordings
    // end, and a window's stream is lost (below).
    void HandleStreamLost(int deviceId, int channel);

    // ---- stream requests in flight
    // A stream request waits on its device off this thread, on a thread of
    // its own once its lane has room: a few at once per device, or one at a
    // time for an adapter that takes no more. Its return comes back as MSG_LIVE_OPEN_DONE,
    // and its session is reconnected by nothing meanwhile.
    struct Flight;
    class RequestRunner;
    // What an opening is for, which says what follows its end.
    enum class Purpose { Window, Reopen, DevAlarm, Picture };
    // Begins the session's opening for the purpose and sends its request
    // off; an opening that ends at once (nothing reached the device) ends
    // as a returned one would.
    void OpenSession(CRealPlaySession &session, Purpose purpose, uintptr_t hwnd, int decoderIndex,
        const LogicQueueMsg &message, const std::string &key);
    void Launch(std::unique_ptr<Flight> flight);
    // Starts the lane's waiting requests it has room for.
    void NextInLane(const std::string &key);
    void StartFlight(Flight &flight);
    void HandleOpenDone(int flightId);
    // What follows an opening of the purpose, opened or not.
    void OpeningEnded(Purpose purpose, CRealPlaySession &session, const LogicQueueMsg &message, const std::string &key,
        bool opened, int sdkError);
    bool InFlight(const CRealPlaySession &session) const;
    // The end of a try of a lost stream; the pause counts from here.
    void ReopenDone(CRealPlaySession &session, bool opened, int sdkError);
    // The debug line of a try that failed, with its next pause.
    static void LogFailedTry(const CRealPlaySession &session, int sdkError);
    // Every session leaves the table through here, its recordings ended by
    // the caller: a later step it waits for is given up (its request
    // answered -1), and it is disconnected. One with a request in flight is
    // detached first (no late picture reaches its window) and kept until
    // the request returns; what it opened is then closed.
    void Retire(std::unique_ptr<CRealPlaySession> session, uintptr_t hwnd = 0, int value = 0);
    // Takes the session of the key out of the table and retires it.
    void RemoveSession(const std::string &key);

    // ---- later steps of an opening
    // A device-alarm recording starts a second after its stream opened, a
    // picture is taken two seconds after: the wait runs off this thread and
    // its end comes back as MSG_LIVE_STEP_DUE. A session leaves the table
    // only through Retire, which gives its step up.
    struct Step
    {
        CRealPlaySession *session = nullptr;
        Purpose purpose = Purpose::DevAlarm;
        LogicQueueMsg message;
        std::string key;
    };
    void ScheduleStep(
        CRealPlaySession &session, Purpose purpose, const LogicQueueMsg &message, const std::string &key, int waitMs);
    void HandleStepDue(int stepId);
    // The session's step, given up: its request is answered -1.
    void CancelStep(const CRealPlaySession &session);
    bool HasStep(const CRealPlaySession &session) const;
    // A host window whose channel another window's opening takes over: the
    // handle frees it and the host hears it closed.
    void NoteWindowTaken(const CRealPlaySession &session);

    // ---- lost streams
    // Why the stream counts as lost now (steady ms), or null.
    static const char *StreamFault(const CRealPlaySession &session, int64_t now);
    // The pass over the watched streams, and one of them: a stream that
    // fails is lost; a lost one is opened again when its pause is over and
    // plays again once it brings data.
    void CheckLiveStreams();
    void CheckLiveStream(CRealPlaySession &session, int64_t now);
    void LoseStream(CRealPlaySession &session, const char *why, int64_t now);
    void StreamBack(CRealPlaySession &session);
    // Motion and alarm recordings whose alarms are still on start again.
    void RestartAlarmRecordings(CRealPlaySession &session);
    void OnLoginAnswer(const LogicQueueMsg &answer, const LogicQueueMsg &kept);
    void HandleRenderStatus(int first, int end, bool enable);
    void HandleFluency(int level);
    void HandleOpenGLTest(int window, uintptr_t hwnd);
    void HandleSettings(const LogicQueueMsg &message);

    // Notification 3 for the opening message with this result.
    void PostOpenResult(const LogicQueueMsg &open, int result);
    // A notification for the dispatcher on one channel (ChannelNote).
    void PostChannelNote(int id, int deviceId, int channel, int value, int extra);
    // Posts the answer now; the handler then returns 0 so that no second one follows.
    int AnswerNow(const LogicQueueMsg &request, int result);
    // The class-0 session of the message's device and channel, or null.
    CRealPlaySession *ChannelSession(const LogicQueueMsg &message);
    // Forgets openings that wait for a log-in and match (window -1, channel -1: any).
    void DropWaitingOpens(int deviceId, int channel, int window);

    // ---- local recording and pictures
    int HandleStartManualRecord(const LogicQueueMsg &message);
    int HandleStopManualRecord(const LogicQueueMsg &message);
    int HandleStartPlanRecord(const LogicQueueMsg &message);
    int HandleStopPlanRecord(const LogicQueueMsg &message);
    int HandleStopAllRecord();
    int HandleStartAlarmRecord(const LogicQueueMsg &message);
    int HandleStopAlarmRecord(const LogicQueueMsg &message);
    int HandleStartDevAlarmRecord(const LogicQueueMsg &message);
    int HandleStopDevAlarmRecord(const LogicQueueMsg &message);
    // The device-alarm file of a connected session (start and end moved on
    // by `laterSeconds`); 1 when it started, -1 otherwise.
    int StartDevAlarmFile(CRealPlaySession &session, const LogicQueueMsg &message, int laterSeconds);
    // A device-alarm recording that cannot start: the host hears it as a
    // recording ended with `error` (TESRA_WINDOW_RECORD_STOPPED, of the
    // window it was asked for), and the error log says why.
    void FailDevAlarmRecord(const LogicQueueMsg &message, int error, const QString &why, const QString &file);
    // afterLogin: as for openings.
    int HandleCapture(const LogicQueueMsg &message, bool afterLogin);
    // The picture of a connected session, answered.
    void TakePicture(CRealPlaySession &session, const LogicQueueMsg &message);
    // A picture that could not be taken: the error log says why, and its
    // answer (`result`, negative) has the host told (a picture event
    // without a path).
    void FailPicture(const LogicQueueMsg &message, int result, const QString &why);
    // The request of a device-alarm recording or a picture whose opening
    // was given up, answered -1 (a picture told failed).
    void GiveUp(Purpose purpose, const LogicQueueMsg &message, const QString &why);
    // The pictures to be taken with the session's, taken out; told failed.
    std::vector<LogicQueueMsg> TakeJoinedPictures(const CRealPlaySession &session);
    void FailJoinedPictures(const CRealPlaySession &session, const QString &why);
    // MSG_LIVE_STOP_ALL_RECORD's work; also the destructor's.
    void StopAllRecord();
    // MSG_NOTE_LIVE_RECORD_FILE for a record state of the session.
    void NotifyRecordFile(const CRealPlaySession &session, int kind, int state, int recordType);
    // The same for a record state kept apart from the session.
    void NotifyRecordFile(
        const CRealPlaySession &session, int kind, const SessionRecordState &record, int state, int recordType);
    // Recordings of the session whose file could not be written, or is gone,
    // end at once: the host is told (TESRA_CLIENT_ERROR_RECORD_WRITE), the
    // error log gets a line and the file is filed with its real length.
    void EndFailedRecordings(CRealPlaySession &session, bool schedule);
    // A recording whose file another program deleted or moved away (its
    // folder still there) goes on in a new file: the host hears the stop
    // with TESRA_CLIENT_ERROR_RECORD_WRITE and the start, the error log says
    // why. False when no new file could be started.
    bool GoOnInNewFile(CRealPlaySession &session, int kind, const SessionRecordState &gone);
    // Recordings of a session whose stream was lost end the same way, with
    // TESRA_CLIENT_ERROR_CHANNEL_OFFLINE, and their files are filed.
    void EndLostRecordings(CRealPlaySession &session);
    // A manual recording whose file could not be made, at its start or its
    // roll-over: it does not run, the host is told as for a failed file, and
    // the error log says what failed (`why`).
    void RefuseManualRecord(CRealPlaySession &session, const QString &folder, const QString &why);
    // The error log's line of a recording the library ended.
    static void LogRecordEnd(
        const CRealPlaySession &session, const char *kind, const QString &reason, const QString &file);
    // The manual and plan recordings of a session that is being closed are
    // stopped and reported first; so are its motion and alarm recordings,
    // whose files would otherwise be left out of the index.
    void StopRecordsOnClose(CRealPlaySession &session);
    void StartRecordWatch();
    void StopRecordWatch();
    static void RecordWatchLoop(void *user);
    // Queues a pass (CheckRecordFiles, CheckLiveStreams) unless one waits; any thread.
    void QueuePass();
    // One pass: roll-overs of long files and the ends of alarm recordings.
    void CheckRecordFiles();
    // Motion (kind RECORD_MOTION) or alarm recordings of the schedule program.
    void CheckAlarmKind(CRealPlaySession &session, int kind, int64_t now, int packageMinutes, int delaySeconds,
        const SkedraWeekInfo *week);
    // Refreshes the table IsLiveRecording reads.
    void RefreshRecordingTable();
    // Tells of recording files opened since the last call (their index rows
    // are written at once) and, every few seconds, of the growth of the others.
    void AnnounceRecordings();
    // Stores the channel's record state where the live-view handle reads it.
    static void StoreRecordFlag(const CRealPlaySession &session, bool recording);

    std::map<std::string, std::unique_ptr<CRealPlaySession>> m_sessions;
    // Requests in flight or waiting for their turn, by id; the sessions
    // they belong to; the sessions closed meanwhile, by the request's id;
    // the lanes they take turns in (a device's, or a vendor library's that
    // takes one at a time). All of this thread.
    std::map<int, std::unique_ptr<Flight>> m_flights;
    std::map<const CRealPlaySession *, int> m_flying;
    std::map<int, std::unique_ptr<CRealPlaySession>> m_orphans;
    struct Lane
    {
        int capacity = 1;
        int running = 0;
        std::deque<int> waiting;
    };
    std::map<std::string, Lane> m_lanes;
    int m_nextFlightId = 0;
    std::unique_ptr<RequestRunner> m_runner;
    // Later steps by id, and the sessions that wait for them.
    std::map<int, Step> m_steps;
    std::map<const CRealPlaySession *, int> m_stepOf;
    int m_nextStepId = 0;
    // Pictures asked of a channel while its picture session opens, taken
    // with that session's picture (or told failed with it), by session.
    std::map<const CRealPlaySession *, std::vector<LogicQueueMsg>> m_joinedPictures;
    // Openings waiting for a log-in, by window: only the latest request of a
    // window counts, and a close of it cancels it.
    std::map<int, WaitingOpen> m_waitingOpens;
    // Channels closed by closing whole devices, for the debug line.
    int m_closeCount = 0;
    // Windows whose rendering is switched off. A channel opened in a window
    // takes its window's switch: its player port may keep the one of an
    // earlier stream, and a switch meets only the channels open at the time.
    std::set<int> m_renderOff;

    std::unique_ptr<CMyThread> m_watchThread;
    QMutex m_watchMutex;
    QWaitCondition m_watchWake;
    bool m_watchStop = false; // guarded by m_watchMutex
    std::atomic<bool> m_passQueued { false };

    mutable QMutex m_recordingMutex;
    std::set<std::string> m_recordingKeys; // guarded by m_recordingMutex

    // The recording files told of, by session key and kind.
    struct AnnouncedFile
    {
        QString fileName;
        int64_t startTime = 0;
        int64_t noted = 0; // when the last note went
    };
    std::map<std::string, AnnouncedFile> m_announced;
};
