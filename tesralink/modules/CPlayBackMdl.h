// The playback module: the device side of remote playback and download, and
// the record search on devices. It owns one playback session per device,
// channel and kind ("%1:%2:%3"; kinds 0 file playback, 1 time playback,
// 2 file download, 3 time download), opens, controls and closes them on the
// playback handle's requests (MSG_PB_OPEN to MSG_PB_STOP_LOCAL_RECORD), and
// turns the sessions' reports into MSG_NOTE_PLAYBACK_EVENT for the dispatcher.
//
// Record searches (MSG_PB_RECORD_SEARCH) go to the query thread, or for record type 16
// to the adapter's own search threads; either reports through the module's
// search sink, which outlives no module: the destructor closes it.
//
// Threads: only the module thread creates, opens and deletes sessions. The
// table mutex guards the table against IsPlaybackRecording (any thread) and
// the sessions' reports (their worker and adapter threads); no session call
// that can raise an event runs under it.
#pragma once

#include "CProcessBase.h"
#include "media/IPlaybackListener.h"

#include <QMutex>

#include <map>
#include <memory>
#include <string>

class CPlaybackSession;
class CRecordSearchSink;
struct PlaybackFileSession;
struct PlaybackTimeSession;

class CPlayBackMdl : public CProcessBase, public IPlaybackListener
{
public:
    enum SessionKind { KIND_FILE = 0, KIND_TIME = 1, KIND_FILE_DOWNLOAD = 2, KIND_TIME_DOWNLOAD = 3 };

    explicit CPlayBackMdl(CProcessBase *parent);
    ~CPlayBackMdl() override;

    static std::string SessionKey(int deviceId, int channel, int kind);
    // The record flag of a playback window whose local recording a failed
    // write ended: RecordFileNote::kWriteFailed until its stop or next start.
    static std::string RecordErrorKey(int wnd);

    // The local-recording state of the session of that key; false without one. Any thread.
    bool IsPlaybackRecording(int deviceId, int channel, int kind);
    // Whether a session of that key is in the table. Any thread.
    bool HasSession(int deviceId, int channel, int kind);

    void OnPlaybackNotify(int kind, CPlaybackSession *session, int value) override;

protected:
    int OnRequest(const LogicQueueMsg &message) override;
    int OnNotify(const LogicQueueMsg &message) override;
    int OnAnswer(const LogicQueueMsg &answer, const LogicQueueMsg &request) override;

private:
    struct Entry
    {
        std::unique_ptr<CPlaybackSession> session;
        int kind = 0;
        // A playback's end is reported once per open: its position stays at the end.
        bool endReported = false;
    };

    int HandleRecordSearch(const LogicQueueMsg &message);
    int HandleOpenFile(const LogicQueueMsg &message);
    int HandleOpenTime(const LogicQueueMsg &message);
    // The outcome of an open: -1 for no stream, else answered 0 at once.
    int AnswerOpen(const LogicQueueMsg &message, const std::string &key, int wnd, int handle);
    int HandleCloseFile(const LogicQueueMsg &message);
    int HandleCloseTime(const LogicQueueMsg &message);
    int HandlePause(const LogicQueueMsg &message);
    int HandleSeek(const LogicQueueMsg &message);
    int HandleStep(const LogicQueueMsg &message);
    int HandleStartRecord(const LogicQueueMsg &message);
    int HandleStopRecord(const LogicQueueMsg &message);
    void HandleFileEnd(int wnd);
    void HandleRegion(const LogicMsg &m);
    void HandleSound(const LogicMsg &m, bool on);

    // Device, channel and window of a request's record (file record for
    // kind 0, time record for kind 1); false for other kinds or without one.
    bool RecordOf(int handle, int kind, int *deviceId, int *channel, int *wnd);
    // Whether a disk of the record settings has more free space than the reserve.
    static bool HasRecordDisk();

    CPlaybackSession *Find(const std::string &key);
    CPlaybackSession *Enter(const std::string &key, int kind);
    // Takes the session out of the table; the caller deletes it outside the lock.
    std::unique_ptr<CPlaybackSession> Take(const std::string &key);
    void RemoveAndDelete(const std::string &key);
    // The session of the key was (re)opened: its end is to come.
    void ClearEnd(const std::string &key);
    void StopAll();

    // Stops the session's local recording and sends MSG_NOTE_PLAYBACK_RECORD_END.
    void StopLocalRecord(CPlaybackSession *session, const char *line);
    void PostLocalRecordStop(CPlaybackSession *session, int state = 0);
    // Ends the local recording of the session of that key when a write to
    // its file failed; on the module thread, after its session reported it.
    void EndFailedRecord(const std::string &key);
    // Posts the answer now; the handler then returns 0 so that no second one follows.
    int AnswerNow(const LogicQueueMsg &request, int result);
    void Notify(int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4);

    int m_lastSearchId = -1;
    QMutex m_tableMutex;
    std::map<std::string, Entry> m_sessions;
    std::shared_ptr<CRecordSearchSink> m_searchSink;
};
