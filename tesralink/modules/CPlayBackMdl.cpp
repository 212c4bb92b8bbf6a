/*
 * Carries out playback, download, record search and local recording requests for recorded video.
 * OnRequest and OnNotify pick a handler by message id; for playback most handlers turn the
 * request's handle into a cached file or time record, look up the CPlaybackSession for that
 * record's device, channel and kind, and drive it. Sessions report back through OnPlaybackNotify,
 * which turns their reports into notes for the dispatcher. The session table is shared between the
 * module's thread and the reporting threads under m_tableMutex, and sessions are stopped and
 * destroyed with that lock released. A close takes the session out of the table, and its later
 * reports are dropped.
 */
#include "CPlayBackMdl.h"

#include "CRecordSearchSink.h"
#include "CSessionCache.h"
#include "LogicMsgViews.h"
#include "QueryThread.h"
#include "TesraLink.h"
#include "adapters/RecordQueryCondition.h"
#include "adapters/SocketFactory.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"
#include "media/CPlaybackSession.h"
#include "media/PlaybackFileSession.h"
#include "media/PlaybackTimeSession.h"
#include "platform/PathBytes.h"
#include "stores/CDeviceInfoManager.h"
#include "stores/CRecordSettingsStore.h"
#include "util/CCallbackScope.h"
#include "util/CRecordClock.h"
#include "util/CWriteLogThread.h"
#include "util/IModuleHost.h"
#include "util/LogCategories.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <QDebug>
#include <QMutexLocker>

#include <cstring>
#include <vector>

namespace {

constexpr int kResetSearch = -101; // device id of a reset request
constexpr int kPictureSearchType = 16; // searched on the adapter's own threads
constexpr int kSearchPage = 512; // the most entries the adapter is to ask for at a time
// Returned by the open handlers when a stream for the same device and channel is in the way;
// nothing is started then.
constexpr int kBusy = 2;
constexpr int kNoDevice = 5;
// Goes to the host with a download-ended event when an open was refused, while kStopped marks a
// download that was closed.
constexpr int kRefused = -1;
constexpr int kStopped = -2;
constexpr int kManualRecord = 4;
constexpr qint64 kMiB = 1024 * 1024;

// A missing store counts the same as an unknown device, so callers test one pointer.
DeviceInfoPtr DeviceOf(int deviceId)
{
    const auto store = CDeviceInfoManager::Peek();
    return store ? store->getDeviceById(deviceId) : nullptr;
}

// The 256-byte text at LogicField::kText or LogicField::kSecondText.
QString TextAt(const LogicMsg &m, int offset)
{
    return fieldText(LogicText::At(m, offset), LogicField::kTextSize);
}

// The record folder at LogicField::kText: a path travels as its bytes, UTF-8
// or not.
QString FolderAt(const LogicMsg &m)
{
    return pathFromBytes(fieldBytes(LogicText::At(m, LogicField::kText), LogicField::kTextSize));
}

void PutText(LogicMsg &m, int offset, const QString &text)
{
    copyTextField(LogicText::At(m, offset), LogicField::kTextSize, text);
}

// A path travels as its bytes, UTF-8 or not.
void PutPath(LogicMsg &m, int offset, const QString &path)
{
    copyTextField(LogicText::At(m, offset), LogicField::kTextSize, pathBytes(path));
}

// The current file's entry of a file record, or null when the index lies outside its list.
const RecordFileEntry *CurrentEntry(const PlaybackFileSession &record)
{
    // HandleFileEnd raises currentIndex without looking at the list, so an index equal to the size
    // is normal: after the last of 3 files it is 3 and the result is null. The pointer reaches
    // into the record passed in and must not outlive it.
    const int index = record.currentIndex;
    return index >= 0 && index < record.files.size() ? &record.files.at(index) : nullptr;
}

} // namespace

// The search sink is shared with the searches in flight, each of which holds its own reference
// through its User value, so the sink can outlive this object.
CPlayBackMdl::CPlayBackMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
    , m_searchSink(std::make_shared<CRecordSearchSink>(parent))
{ }

CPlayBackMdl::~CPlayBackMdl()
{
    StopThread(-1);
    // A handler that overran the stop time-out still uses this object: wait for it.
    wait();
    // Searches may still hold the sink, so dropping this object's reference would not be enough to
    // end its work; it is closed explicitly.
    m_searchSink->Close();
    // Comes last: with the module's thread gone, no handler can enter a new session or still be
    // using one that is destroyed here.
    StopAll();
}

// Device 12, channel 0, kind 1 gives "12:0:1". The colons keep device 1, channel 23 apart from
// device 12, channel 3. The window is not part of the key, so one channel has a single session per
// kind, whichever window shows it.
std::string CPlayBackMdl::SessionKey(int deviceId, int channel, int kind)
{
    return std::to_string(deviceId) + ":" + std::to_string(channel) + ":" + std::to_string(kind);
}

// The host keeps the write-failure flag of a window's recording under this key: HandleStartRecord
// clears it and EndFailedRecord sets it.
std::string CPlayBackMdl::RecordErrorKey(int wnd)
{
    return "playback-record:" + std::to_string(wnd);
}

// ---------------------------------------------------------------- session table

CPlaybackSession *CPlayBackMdl::Find(const std::string &key)
{
    // The lock covers the lookup, not the use of the result. The table keeps ownership, so the
    // pointer holds only as long as entries are removed on the same thread that uses it, as the
    // close handlers do.
    QMutexLocker lock(&m_tableMutex);
    const auto it = m_sessions.find(key);
    return it == m_sessions.end() ? nullptr : it->second.session.get();
}

CPlaybackSession *CPlayBackMdl::Enter(const std::string &key, int kind)
{
    auto session = std::make_unique<CPlaybackSession>(this);
    CPlaybackSession *raw = session.get();
    // Declared outside the locked block so that a session already under this key is destroyed
    // after the lock is released; its destructor waits for a worker whose reports need that lock.
    std::unique_ptr<CPlaybackSession> replaced;
    {
        QMutexLocker lock(&m_tableMutex);
        Entry &entry = m_sessions[key];
        replaced = std::move(entry.session);
        // An existing entry keeps its endReported flag here; AnswerOpen clears it once the stream
        // has started.
        entry.session = std::move(session);
        entry.kind = kind;
    }
    return raw;
}

// Hands ownership to the caller, or null for an unknown key. From here on OnPlaybackNotify no
// longer finds the session and drops what it reports, even while the session is still shutting
// down.
std::unique_ptr<CPlaybackSession> CPlayBackMdl::Take(const std::string &key)
{
    QMutexLocker lock(&m_tableMutex);
    const auto it = m_sessions.find(key);
    if (it == m_sessions.end())
        return nullptr;
    std::unique_ptr<CPlaybackSession> session = std::move(it->second.session);
    m_sessions.erase(it);
    return session;
}

void CPlayBackMdl::RemoveAndDelete(const std::string &key)
{
    // Deleted outside the lock: the session waits for its worker, whose reports take the lock.
    Take(key).reset();
}

// Re-arms the end report after a successful open or seek. Without it, a stream that had reached
// its end once would have its next end swallowed by OnPlaybackNotify.
void CPlayBackMdl::ClearEnd(const std::string &key)
{
    QMutexLocker lock(&m_tableMutex);
    const auto it = m_sessions.find(key);
    if (it != m_sessions.end())
        it->second.endReported = false;
}

void CPlayBackMdl::StopAll()
{
    std::map<std::string, Entry> sessions;
    {
        QMutexLocker lock(&m_tableMutex);
        // The whole table is emptied in one step, so reports sent while the sessions stop find no
        // entry and are ignored, and the stops run without the lock.
        sessions.swap(m_sessions);
    }
    for (auto &item : sessions) {
        CPlaybackSession *session = item.second.session.get();
        // Handle 0 means no stream was started; such a session is just destroyed with the local
        // map.
        if (session && session->GetHandle() != 0) {
            session->StopPlayback();
            session->StopDownload();
        }
    }
    sessions.clear();
}

bool CPlayBackMdl::IsPlaybackRecording(int deviceId, int channel, int kind)
{
    QMutexLocker lock(&m_tableMutex);
    const auto it = m_sessions.find(SessionKey(deviceId, channel, kind));
    // Asked under the lock, unlike the handlers' use of Find, so the session cannot be taken out
    // and destroyed during the call.
    return it != m_sessions.end() && it->second.session && it->second.session->isRecording();
}

bool CPlayBackMdl::HasSession(int deviceId, int channel, int kind)
{
    QMutexLocker lock(&m_tableMutex);
    // True as soon as an entry exists, also for a session whose open failed and which has no
    // stream.
    return m_sessions.count(SessionKey(deviceId, channel, kind)) != 0;
}

// ---------------------------------------------------------------- reports

void CPlayBackMdl::OnPlaybackNotify(int kind, CPlaybackSession *session, int value)
{
    // The kind of the session's table entry goes out where the handle reads
    // the session kind: a file playback's status word is 2, which the handle
    // would take for a file download.
    int sessionKind = -1;
    std::string key;
    {
        QMutexLocker lock(&m_tableMutex);
        // The report brings the session's address, not its key, so the table is searched by
        // pointer. The session is not touched until it has been found.
        for (auto &item : m_sessions) {
            if (item.second.session.get() != session)
                continue;
            key = item.first;
            // A play position of 1000 or more is the end, and it goes out once per run: the first
            // 1000 sets the flag and passes, a second one returns here, while 999 passes every
            // time. Test and set happen under one lock, so two threads cannot both report the end.
            if (kind == NOTIFY_PLAY_POS && value >= 1000) {
                if (item.second.endReported)
                    return;
                item.second.endReported = true;
            }
            sessionKind = item.second.kind;
            break;
        }
    }
    if (sessionKind < 0)
        return; // out of the table: closed, its reports are over
    if (kind == CPlaybackSession::NOTIFY_RECORD_WRITE_FAILED) {
        // Only the module's thread drives a session: the recording ends there.
        LogicQueueMsg failed;
        failed.msg.Id() = MSG_PB_RECORD_WRITE_FAILED;
        failed.msg.Kind() = LOGIC_MSG_NOTIFY;
        // The key travels instead of the pointer, because the session may be closed before the
        // message is handled; EndFailedRecord looks it up again. Three 32-bit numbers and two
        // colons take at most 35 characters, well inside the 256-byte field.
        PutText(failed.msg, LogicField::kText, QString::fromStdString(key));
        failed.source = MODULE_PLAYBACK;
        failed.dest = MODULE_PLAYBACK;
        PushMessage(this, failed);
        return;
    }
    if (session->GetState() == 5)
        sessionKind = 5; // a finished file download being closed
    // HandleOpenFile reads this state: 4 makes a repeated open of a running file download busy,
    // while 5, set from position 1000 on, lets the same session start again.
    if (kind == NOTIFY_DOWNLOAD_POS)
        session->SetDownloadState(value >= 1000 ? 5 : 4);

    LogicQueueMsg note;
    LogicMsg &m = note.msg;
    m.Id() = MSG_NOTE_PLAYBACK_EVENT;
    m.Kind() = LOGIC_MSG_NOTIFY;
    PlaybackEventNote event;
    event.event = kind;
    event.status = sessionKind;
    event.handle = session->GetRequestValue();
    // The fields filled depend on the report; for the others the event keeps its default values.
    // The event, the table kind and the handle go out in each case.
    switch (kind) {
    case NOTIFY_PLAY_POS:
        event.value = value;
        break;
    case NOTIFY_DOWNLOAD_POS:
        event.channel = session->GetChannel();
        event.value = value;
        event.value52 = session->GetDeviceID();
        PutText(m, LogicField::kText, session->GetFileName());
        PutText(m, LogicField::kSecondText, session->GetLocalPath());
        break;
    case 6:
        event.value = static_cast<int32_t>(session->GetDownloadedSize());
        event.value52 = static_cast<int32_t>(session->GetTotalSize());
        break;
    default:
        break;
    }
    event.To(m);
    note.source = MODULE_PLAYBACK;
    note.dest = MODULE_DISPATCHER;
    PostMessage(note);
}

// Some callers pass addresses of their own locals as v4, such as a record entry or UTF-8 text.
// They are gone once the handler returns, so the host may read them only during this call.
void CPlayBackMdl::Notify(int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4)
{
    IModuleHost::Current()->NotifyUser(type, subType, v1, v2, v3, v4, 0, 0);
}

// Returns 0 whatever the result, meaning the request has been answered. A handler that returns
// another value has pushed no answer of its own, so a failure can travel either in the answer or
// as the return value.
int CPlayBackMdl::AnswerNow(const LogicQueueMsg &request, int result)
{
    LogicQueueMsg answer;
    MakeAnswer(request, &answer, result);
    PushMessage(Parent(), answer);
    return 0;
}

// ---------------------------------------------------------------- messages

int CPlayBackMdl::OnRequest(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    const int kind = PlaybackRequest::From(m).kind;
    // Matters for open and close, where file and time records live in separate caches. A kind that
    // is neither file kind takes the time path, and HandleOpenTime sorts out the unknown ones.
    const bool byFile = kind == KIND_FILE || kind == KIND_FILE_DOWNLOAD;
    switch (m.Id()) {
    case MSG_PB_RECORD_SEARCH:
        return HandleRecordSearch(message);
    case MSG_PB_OPEN:
        return byFile ? HandleOpenFile(message) : HandleOpenTime(message);
    case MSG_PB_CLOSE:
        return byFile ? HandleCloseFile(message) : HandleCloseTime(message);
    case MSG_PB_FILE_END:
        HandleFileEnd(m.At(LogicField::kArg16)); // the window number
        return 0;
    case MSG_PB_PAUSE:
        return HandlePause(message);
    case MSG_PB_SEEK:
        return HandleSeek(message);
    case MSG_PB_FASTER:
    case MSG_PB_SLOWER:
    case MSG_PB_NEXT_FRAME:
    case MSG_PB_PREVIOUS_FRAME:
        return HandleStep(message);
    case MSG_PB_NO_OPERATION:
        return AnswerNow(message, 0);
    case MSG_PB_START_LOCAL_RECORD:
        return HandleStartRecord(message);
    case MSG_PB_STOP_LOCAL_RECORD:
        return HandleStopRecord(message);
    default:
        return -1;
    }
}

int CPlayBackMdl::OnNotify(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    switch (m.Id()) {
    case MSG_PB_DISPLAY_REGION:
        HandleRegion(m);
        break;
    case MSG_PB_SOUND_ON:
    case MSG_PB_SOUND_OFF:
        HandleSound(m, m.Id() == MSG_PB_SOUND_ON);
        break;
    case MSG_PB_RECORD_WRITE_FAILED:
        // The text is the session key that OnPlaybackNotify put into its message to this module.
        EndFailedRecord(TextAt(m, LogicField::kText).toStdString());
        break;
    default:
        break;
    }
    return 0;
}

// The messages this module sends are notes and answers, not requests, so there is no answer to act
// on.
int CPlayBackMdl::OnAnswer(const LogicQueueMsg &, const LogicQueueMsg &)
{
    return 0;
}

// ---------------------------------------------------------------- record search

int CPlayBackMdl::HandleRecordSearch(const LogicQueueMsg &message)
{
    const RecordSearchRequest search = RecordSearchRequest::From(message.msg);
    if (search.device == kResetSearch)
        return 1;
    // A new search id empties the cached results, walking the indexes up from 0 until
    // RemoveQueryResult returns something other than 0. Requests that share an id leave earlier
    // results in place. This comes before the device checks, so a new search that then fails has
    // still cleared the old results.
    if (search.searchId != m_lastSearchId) {
        for (int index = 0; CSessionCache::Instance().RemoveQueryResult(index) == 0; ++index) { }
        m_lastSearchId = search.searchId;
    }
    RecordQueryCondition condition;
    condition.pictureFlag = search.pictures != 0 ? 1 : 0;
    condition.requestId = search.device;
    condition.channel = search.channel;
    condition.beginTime = static_cast<uint32_t>(search.begin);
    condition.endTime = static_cast<uint32_t>(search.end);
    condition.recordType = search.recordType;
    condition.pageCapacity = kSearchPage;
    condition.stream = search.option;

    const DeviceInfoPtr device = DeviceOf(search.device);
    // The search needs a logged-in device. These refusals come before the User value exists, so
    // nothing has to be freed.
    if (!device || device->LoginHandle < 1)
        return -1;
    condition.loginHandle = device->LoginHandle;
    const auto adapter = getSocketInterface(device->DeviceType, device->Vendor);
    if (!adapter)
        return -1;

    auto user = std::make_unique<CRecordSearchSink::User>();
    user->sink = m_searchSink;
    if (condition.recordType == kPictureSearchType) {
        // The adapter reports on its own threads, possibly after FindFile
        // returned: the callback frees the value with the final status.
        user->freedByCallback = true;
        // Ownership is given up before the call because the callback may free the value before
        // FindFile even returns; it must not be used here afterwards. A result other than 0 is
        // returned without an answer.
        const int result = adapter->FindFile(condition, CRecordSearchSink::Callback(), user.release());
        return result != 0 ? result : AnswerNow(message, 0);
    }
    // Set before the request is queued, so the adapter has its callback when the query thread gets
    // to it. On this path the User value stays owned by the request, which carries it to that
    // thread.
    adapter->SetRecordQueryCallback(CRecordSearchSink::Callback());
    QueryThread::Request request;
    request.condition = condition;
    request.user = std::move(user);
    QueryThread::Instance()->AddRequest(std::move(request));
    // Answered now, so the dispatcher lets go of its pending copy; the
    // results follow as notifications.
    return AnswerNow(message, 0);
}

// ---------------------------------------------------------------- open and close

int CPlayBackMdl::HandleOpenFile(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    const PlaybackRequest request = PlaybackRequest::From(m);
    const int kind = request.kind;
    PlaybackFileSession record;
    if (!CSessionCache::Instance().FindFileSession(request.handle, &record))
        return AnswerNow(message, 0);
    if (!DeviceOf(record.deviceId))
        return kNoDevice;
    // A download has nowhere to go without a folder.
    if (kind == KIND_FILE_DOWNLOAD && storagePath(TextAt(m, LogicField::kText)).isEmpty())
        return TESRA_CLIENT_ERROR_NO_FOLDER;
    const int deviceId = record.deviceId;
    const int channel = record.channel;
    // Points into the local record and is null when the index has run past the list, so it is
    // tested before it decides anything and is good only until this handler returns.
    const RecordFileEntry *entry = CurrentEntry(record);
    if (kind == KIND_FILE_DOWNLOAD) {
        // A file download and a time download of one channel exclude each other, whichever came
        // first; HandleOpenTime makes the mirrored check. Playback of the channel does not take
        // part in this.
        CPlaybackSession *byTime = Find(SessionKey(deviceId, channel, KIND_TIME_DOWNLOAD));
        if (byTime && byTime->GetHandle() != 0) {
            Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_FILE_DOWNLOAD_ENDED, deviceId, channel, kRefused,
                reinterpret_cast<intptr_t>(entry));
            return kBusy;
        }
    }
    const std::string key = SessionKey(deviceId, channel, kind);
    CPlaybackSession *session = Find(key);
    // A session left without a stream, for instance after a failed open, is used again instead of
    // being replaced.
    if (!session) {
        session = Enter(key, kind);
    } else if (session->GetHandle() != 0) {
        // A running file playback is not restarted by a second open; it has to be closed first.
        if (kind == KIND_FILE)
            return kBusy;
        // Refused only while the download still runs. In any other download state the open falls
        // through and starts the next file on the same session.
        if (session->GetDownloadState() == 4 && entry) {
            Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_FILE_DOWNLOAD_ENDED, deviceId, channel, kRefused,
                reinterpret_cast<intptr_t>(entry));
            return kBusy;
        }
    }
    if (kind == KIND_FILE_DOWNLOAD)
        session->SetFileDownload(record.downloadFlag != 0);
    const int handle
        = session->StartByFile(kind == KIND_FILE_DOWNLOAD, record, request.flag != 0, 0, TextAt(m, LogicField::kText));
    return AnswerOpen(message, key, record.wndNo, handle);
}

int CPlayBackMdl::HandleOpenTime(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    const PlaybackRequest request = PlaybackRequest::From(m);
    const int kind = request.kind;
    // OnRequest sends every kind here that is not a file kind; those that are not time kinds
    // either are answered with nothing opened.
    if (kind != KIND_TIME && kind != KIND_TIME_DOWNLOAD)
        return AnswerNow(message, 0);
    PlaybackTimeSession record;
    if (!CSessionCache::Instance().FindTimeSession(request.handle, &record))
        return AnswerNow(message, 0);
    if (!DeviceOf(record.deviceId))
        return kNoDevice;
    if (kind == KIND_TIME_DOWNLOAD && storagePath(TextAt(m, LogicField::kText)).isEmpty())
        return TESRA_CLIENT_ERROR_NO_FOLDER;
    const int deviceId = record.deviceId;
    const int channel = record.channel;
    // The refusal's text lives in this copy of the request while the host reads it.
    const QByteArray refusedText = TextAt(m, LogicField::kSecondText).toUtf8();
    if (kind == KIND_TIME_DOWNLOAD) {
        CPlaybackSession *byFile = Find(SessionKey(deviceId, channel, KIND_FILE_DOWNLOAD));
        if (byFile && byFile->GetHandle() != 0) {
            Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_TIME_DOWNLOAD_ENDED, deviceId, channel, kRefused,
                reinterpret_cast<intptr_t>(refusedText.constData()));
            return kBusy;
        }
    }
    const std::string key = SessionKey(deviceId, channel, kind);
    CPlaybackSession *session = Find(key);
    if (!session) {
        session = Enter(key, kind);
    } else if (session->GetHandle() != 0) {
        Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_TIME_DOWNLOAD_ENDED, deviceId, channel, kRefused,
            reinterpret_cast<intptr_t>(refusedText.constData()));
        return kBusy;
    }
    const int handle = session->StartByTime(
        kind == KIND_TIME_DOWNLOAD, record, 0, TextAt(m, LogicField::kText), TextAt(m, LogicField::kSecondText));
    return AnswerOpen(message, key, record.wndNo, handle);
}

int CPlayBackMdl::AnswerOpen(const LogicQueueMsg &message, const std::string &key, int wnd, int handle)
{
    // Handle 0 is a failed start. The session stays in the table without a stream, and the next
    // open for the same key picks it up.
    if (handle == 0)
        return -1;
    // The window's slot keeps the stream handle as its session id.
    IModuleHost::Current()->SetPlaybackSessionID(wnd, handle);
    ClearEnd(key);
    return AnswerNow(message, 0);
}

int CPlayBackMdl::HandleCloseFile(const LogicQueueMsg &message)
{
    const PlaybackRequest request = PlaybackRequest::From(message.msg);
    const int kind = request.kind;
    PlaybackFileSession record;
    if (!CSessionCache::Instance().FindFileSession(request.handle, &record))
        return -1;
    // A playback is found by the device and channel named in the request, a download by those in
    // its cached record. The record must exist in both cases.
    const int deviceId = kind == KIND_FILE ? request.device : record.deviceId;
    const int channel = kind == KIND_FILE ? request.channel : record.channel;
    if (!DeviceOf(deviceId))
        return -1;
    const std::string key = SessionKey(deviceId, channel, kind);
    CPlaybackSession *session = Find(key);
    if (!session)
        return -1;
    // The recording ends first, while the session still exists, because its end note is built from
    // the session's own record state.
    if (session->GetRecordState().running)
        StopLocalRecord(session, "pSession->StopRecord() 3");
    // For a download that was really stopped, state 5 is set before the host is told, so that
    // reports arriving until the removal below go out with status 5.
    if (session->StopPlayback() && kind == KIND_FILE_DOWNLOAD) {
        session->SetState(5);
        Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_FILE_DOWNLOAD_ENDED, deviceId, channel, kStopped,
            reinterpret_cast<intptr_t>(CurrentEntry(record)));
    }
    // The session pointer is dead after this, so everything that reads it stands above.
    RemoveAndDelete(key);
    return AnswerNow(message, 0);
}

int CPlayBackMdl::HandleCloseTime(const LogicQueueMsg &message)
{
    PlaybackTimeSession record;
    if (!CSessionCache::Instance().FindTimeSession(PlaybackRequest::From(message.msg).handle, &record))
        return -1;
    // A record without a window, its number below 1, is a time download; from 1 on it is a
    // playback. The cached record decides this, not the kind in the request.
    if (record.wndNo < 1) {
        const std::string key = SessionKey(record.deviceId, record.channel, KIND_TIME_DOWNLOAD);
        CPlaybackSession *session = Find(key);
        if (!session)
            return -1;
        session->StopDownload();
        // Copied out of the session and kept in a local, so the pointer passed on stays good for
        // the whole Notify call.
        const QByteArray name = session->GetFileName().toUtf8();
        Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_TIME_DOWNLOAD_ENDED, record.deviceId, record.channel, kStopped,
            reinterpret_cast<intptr_t>(name.constData()));
        RemoveAndDelete(key);
        return AnswerNow(message, 0);
    }
    // Only playback asks for the device; the download branch above can be closed after the device
    // has left the store.
    if (!DeviceOf(record.deviceId))
        return -1;
    const std::string key = SessionKey(record.deviceId, record.channel, KIND_TIME);
    CPlaybackSession *session = Find(key);
    if (!session)
        return -1;
    if (session->GetRecordState().running)
        StopLocalRecord(session, "pSession->StopRecord() 3");
    session->StopPlayback();
    RemoveAndDelete(key);
    return AnswerNow(message, 0);
}

void CPlayBackMdl::HandleFileEnd(int wnd)
{
    const auto host = IModuleHost::Current();
    int playKind = 0;
    int playHandle = 0;
    // The window's slot supplies the handle, since the message brings just the window number. Kind
    // 0 is an empty slot, with nothing to end.
    if (!host->GetPlaybackWnd(wnd, &playKind, &playHandle) || playKind == 0)
        return;
    PlaybackFileSession record;
    if (!CSessionCache::Instance().FindFileSession(playHandle, &record))
        return;
    // Runs before the index moves on, so the cached record still names the finished file while the
    // callback looks at it. The scope object lives exactly as long as the call.
    if (record.callback) {
        CCallbackScope scope;
        record.callback(wnd, -1, 0, record.user);
    }
    // The step is made in the cache because the local record is a copy: after the first file
    // currentIndex goes from 0 to 1, which is the entry the next open works with.
    CSessionCache::Instance().ModifyFileSession(playHandle, [](PlaybackFileSession &r) { ++r.currentIndex; });
    const auto pool = CDecodeChannelManager::Peek();
    // With no pool, or no decode channel for the window, there is nothing to shut down and just
    // the slot is reset. The entry in the session table is left alone; a close request removes it.
    if (const auto channel = pool ? pool->getChannel(wnd) : nullptr) {
        channel->CloseSound(0);
        channel->Stop(0, 0);
        channel->CloseFile(0);
    }
    host->ResetPlaybackWnd(wnd);
}

// ---------------------------------------------------------------- controls

bool CPlayBackMdl::RecordOf(int handle, int kind, int *deviceId, int *channel, int *wnd)
{
    // Knows the two playback kinds only. Download kinds give false, which is how stepping and
    // local recording are refused for them. The output values are written on success alone.
    if (kind == KIND_FILE) {
        PlaybackFileSession record;
        if (!CSessionCache::Instance().FindFileSession(handle, &record))
            return false;
        *deviceId = record.deviceId;
        *channel = record.channel;
        *wnd = record.wndNo;
        return true;
    }
    if (kind == KIND_TIME) {
        PlaybackTimeSession record;
        if (!CSessionCache::Instance().FindTimeSession(handle, &record))
            return false;
        *deviceId = record.deviceId;
        *channel = record.channel;
        *wnd = record.wndNo;
        return true;
    }
    return false;
}

int CPlayBackMdl::HandlePause(const LogicQueueMsg &message)
{
    const PlaybackRequest request = PlaybackRequest::From(message.msg);
    const int kind = request.kind;
    int deviceId = 0;
    int channel = 0;
    // Unlike RecordOf, this accepts downloads too. A kind that is none of the four ends up in the
    // time branch and then finds no session.
    if (kind == KIND_FILE || kind == KIND_FILE_DOWNLOAD) {
        PlaybackFileSession record;
        if (!CSessionCache::Instance().FindFileSession(request.handle, &record))
            return -1;
        deviceId = record.deviceId;
        channel = record.channel;
    } else {
        PlaybackTimeSession record;
        if (!CSessionCache::Instance().FindTimeSession(request.handle, &record))
            return -1;
        deviceId = record.deviceId;
        channel = record.channel;
    }
    CPlaybackSession *session = Find(SessionKey(deviceId, channel, kind));
    if (!session)
        return -1;
    // A refused pause returns 1 and is not answered here, which sets it apart from the -1 for a
    // missing record or session.
    if (!session->PausePlayback())
        return 1;
    return AnswerNow(message, 0);
}

int CPlayBackMdl::HandleSeek(const LogicQueueMsg &message)
{
    const PlaybackRequest request = PlaybackRequest::From(message.msg);
    const int kind = request.kind;
    const bool restart = request.flag != 0;
    const int position = request.value;
    // Stays false when the record or the session is missing or the session refuses, so all three
    // cases end in -1 at the bottom.
    bool done = false;
    if (kind == KIND_FILE || kind == KIND_FILE_DOWNLOAD) {
        PlaybackFileSession record;
        if (CSessionCache::Instance().FindFileSession(request.handle, &record)) {
            const std::string key = SessionKey(record.deviceId, record.channel, kind);
            if (CPlaybackSession *session = Find(key))
                done = session->SeekPlayback(position, record, restart);
            // After a jump back from the end, the stream can reach its end again and must be able
            // to report it. A failed seek leaves the flag as it was.
            if (done)
                ClearEnd(key);
        }
    } else {
        PlaybackTimeSession record;
        if (CSessionCache::Instance().FindTimeSession(request.handle, &record)) {
            const std::string key = SessionKey(record.deviceId, record.channel, kind);
            if (CPlaybackSession *session = Find(key))
                done = session->RestartByTime(position, record, restart);
            if (done)
                ClearEnd(key);
        }
    }
    return done ? AnswerNow(message, 0) : -1;
}

int CPlayBackMdl::HandleStep(const LogicQueueMsg &message)
{
    const PlaybackStepRequest request = PlaybackStepRequest::From(message.msg);
    const int kind = request.kind;
    int deviceId = 0;
    int channel = 0;
    int wnd = 0;
    if (!RecordOf(request.handle, kind, &deviceId, &channel, &wnd))
        return -1;
    CPlaybackSession *session = Find(SessionKey(deviceId, channel, kind));
    if (!session)
        return -1;
    bool done = false;
    switch (message.msg.Id()) {
    case MSG_PB_FASTER:
        done = session->SetPlaySpeed(2);
        break;
    case MSG_PB_SLOWER:
        done = session->SetPlaySpeed(1);
        break;
    case MSG_PB_NEXT_FRAME:
        done = session->NextFrame();
        break;
    // OnRequest sends four ids here, so what remains is the previous-frame request. A new id
    // routed to this handler needs its own case, or it would step back a frame.
    default:
        done = session->PrevFrame();
        break;
    }
    // A step the session refuses goes into the answer as -1, with 0 returned; the failed lookups
    // above return -1 unanswered.
    return AnswerNow(message, done ? 0 : -1);
}

// ---------------------------------------------------------------- local recording

bool CPlayBackMdl::HasRecordDisk()
{
    const auto store = CRecordSettingsStore::Instance();
    std::list<std::string> disks;
    qint64 reserveMiB = 0;
    {
        // Held just while the settings are copied, so that disk list and reserve belong together.
        // The disks are queried after it is released, as that can take a while.
        QMutexLocker lock(&store->SettingsMutex());
        if (IModuleHost::Current()->GetClientType() == 1) {
            store->LoadConfig();
            disks = store->ScheduleDisks();
            // Stored in GiB, as the disk worker reads it.
            reserveMiB = qint64(store->ScheduleReserveSpace()) * 1024;
        } else {
            disks = store->Disks();
            reserveMiB = store->ReservedSpace();
        }
    }
    for (const std::string &disk : disks) {
        // The folder's own bytes, also where its name is no UTF-8.
        int64_t freeBytes = 0;
        // Free space is cut to whole MiB and must exceed the reserve: with 1024 MiB reserved,
        // exactly 1073741824 free bytes give 1024 and do not qualify, 1025 MiB do. One such disk
        // is enough; a disk that cannot be queried is passed over, and an empty list gives false.
        if (CRecordClock::DiskSpace(pathFromBytes(QByteArray::fromStdString(disk)), &freeBytes, nullptr)
            && freeBytes / kMiB > reserveMiB)
            return true;
    }
    return false;
}

int CPlayBackMdl::HandleStartRecord(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    if (!HasRecordDisk())
        return -1;
    // Until the record disks give a folder, nothing is recorded.
    if (storagePath(FolderAt(m)).isEmpty())
        return TESRA_CLIENT_ERROR_NO_FOLDER;
    const PlaybackStepRequest request = PlaybackStepRequest::From(m);
    const int kind = request.kind;
    int deviceId = 0;
    int channel = 0;
    int wnd = 0;
    if (!RecordOf(request.handle, kind, &deviceId, &channel, &wnd))
        return -1;
    CPlaybackSession *session = Find(SessionKey(deviceId, channel, kind));
    if (!session)
        return -1;
    // A start during a running recording ends that one first, so the new recording never begins on
    // top of it.
    if (session->GetRecordState().running) {
        qCDebug(lcModules) << "pSession->StopRecord() 0";
        session->StopRecord();
    }
    // Remembered for the end of the recording: the end note and the write-failure key both take
    // the window from here.
    session->SetRecordWnd(wnd);
    // Clears a write failure left by an earlier recording in this window, which would otherwise be
    // taken for a failure of the new one.
    IModuleHost::Current()->SetChannelRecordFlag(RecordErrorKey(wnd), 0);
    qCDebug(lcModules) << "pSession->StartRecord" << session->GetRecordWnd() << " " << wnd;
    Notify(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STARTED, deviceId, channel, wnd, 0);
    if (!session->StartRecord(0, FolderAt(m)))
        return -1;
    // Answered on success too, so the dispatcher lets go of its pending copy.
    return AnswerNow(message, 0);
}

int CPlayBackMdl::HandleStopRecord(const LogicQueueMsg &message)
{
    const PlaybackStepRequest request = PlaybackStepRequest::From(message.msg);
    const int kind = request.kind;
    int deviceId = 0;
    int channel = 0;
    int wnd = 0;
    if (!RecordOf(request.handle, kind, &deviceId, &channel, &wnd))
        return -1;
    CPlaybackSession *session = Find(SessionKey(deviceId, channel, kind));
    // Stopping twice gives -1, because the second request finds no recording running.
    if (!session || !session->GetRecordState().running)
        return -1;
    qCDebug(lcModules) << "pSession->StopRecord() 9";
    session->StopRecord();
    Notify(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STOPPED, deviceId, channel, -1, 0);
    AnswerNow(message, 0);
    // Needs the session after StopRecord, since the note carries the recording's start and stop
    // times, file and folder from its record state.
    PostLocalRecordStop(session);
    return 0;
}

// Used when a close ends the recording along the way. Unlike HandleStopRecord it sends the host no
// stopped event and answers nothing; the close handler answers its own request.
void CPlayBackMdl::StopLocalRecord(CPlaybackSession *session, const char *line)
{
    qCDebug(lcModules) << line;
    session->StopRecord();
    PostLocalRecordStop(session);
}

void CPlayBackMdl::EndFailedRecord(const std::string &key)
{
    CPlaybackSession *session = Find(key);
    // The message waited in the queue, so things may have changed: the session may be closed, the
    // recording stopped, or a new one without a failure be running. Each of these makes it stale,
    // and it is dropped.
    if (!session || !session->GetRecordState().running || !session->RecordWriteFailed())
        return;
    // The window set by HandleStartRecord wins; a negative one means none was set, and the
    // session's own window is used. PostLocalRecordStop chooses the same way, so flag and note
    // name the same window.
    const int wnd = session->GetRecordWnd() >= 0 ? session->GetRecordWnd() : session->GetWndNo();
    // Stored before the host hears of it: a stop it sends at once answers the error.
    IModuleHost::Current()->SetChannelRecordFlag(RecordErrorKey(wnd), RecordFileNote::kWriteFailed);
    session->EndFailedRecord();
    // Channels count from 0 in the code and from 1 in the log, so channel 0 reads as 1. The file
    // name is filled in last, because a percent sign with a digit in it would be taken as a
    // placeholder by a later arg().
    const QString text = QStringLiteral("Playback recording stopped, its file could not be written (disk full?): "
                                        "device %1 channel %2 window %3 file %4")
                             .arg(session->GetDeviceID())
                             .arg(session->GetChannel() + 1)
                             .arg(wnd)
                             .arg(session->GetRecordState().fileName);
    qCWarning(lcModules).noquote() << text;
    CWriteLogThread::Instance()->WriteLog(text);
    Notify(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOCAL_RECORD_STOPPED, session->GetDeviceID(), session->GetChannel(), -1, 0);
    // Sent after the recording has ended, with the failure as its state so that the dispatcher can
    // tell it from an ordinary stop.
    PostLocalRecordStop(session, RecordFileNote::kWriteFailed);
}

void CPlayBackMdl::PostLocalRecordStop(CPlaybackSession *session, int state)
{
    // A reference into the session, so the session must live until the note is filled; the close
    // handlers delete it only afterwards.
    const SessionRecordState &record = session->GetRecordState();
    LogicQueueMsg note;
    LogicMsg &m = note.msg;
    m.Id() = MSG_NOTE_PLAYBACK_RECORD_END;
    m.Kind() = LOGIC_MSG_NOTIFY;
    RecordFileNote file;
    file.device = session->GetDeviceID();
    file.channel = session->GetChannel();
    file.state = state;
    file.window = session->GetRecordWnd() >= 0 ? session->GetRecordWnd() : session->GetWndNo();
    file.recordType = kManualRecord;
    file.begin = static_cast<int32_t>(record.startTime);
    file.end = static_cast<int32_t>(record.stopTime);
    file.To(m);
    // Written as raw path bytes, not as text, so a folder or file whose name is not UTF-8 arrives
    // unchanged.
    PutPath(m, LogicField::kText, record.fileName);
    PutPath(m, LogicField::kSecondText, record.rootPath);
    note.source = MODULE_PLAYBACK;
    note.dest = MODULE_DISPATCHER;
    PostMessage(note);
}

// ---------------------------------------------------------------- window notifications

void CPlayBackMdl::HandleRegion(const LogicMsg &m)
{
    const DisplayRegionRequest region = DisplayRegionRequest::From(m);
    // Found by the device, channel and kind in the message itself, with no cached record involved.
    // A notification gets no answer, so one for a session already closed is silently dropped;
    // HandleSound does the same.
    CPlaybackSession *session = Find(SessionKey(region.device, region.channel, region.kind));
    if (!session)
        return;
    session->SetDisplayRegion(m.WindowHandle(), region.first.x, region.first.y, region.second.x, region.second.y,
        region.a, region.b, region.flag != 0);
}

void CPlayBackMdl::HandleSound(const LogicMsg &m, bool on)
{
    const PlaybackSoundRequest sound = PlaybackSoundRequest::From(m);
    CPlaybackSession *session = Find(SessionKey(sound.device, sound.channel, sound.kind));
    if (!session)
        return;
    if (on)
        session->OpenSound();
    else
        session->CloseSound();
}
