#include "CPlayBackMdl.h"

#include "CRecordSearchSink.h"
#include "CSessionCache.h"
#include "util/IModuleHost.h"
#include "QueryThread.h"
#include "TesraLink.h"
#include "adapters/RecordQueryCondition.h"
#include "adapters/SocketFactory.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"
#include "media/CPlaybackSession.h"
#include "media/PlaybackFileSession.h"
#include "media/PlaybackTimeSession.h"
#include "stores/CDeviceInfoManager.h"
#include "stores/CRecordSettingsStore.h"
#include "util/CCallbackScope.h"
#include "util/TextHelpers.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QMutexLocker>
#include <QStorageInfo>

#include <cstring>
#include <vector>

namespace {

constexpr int kResetSearch = -101; // device id of a reset request
constexpr int kPictureSearchType = 16; // searched on the adapter's own threads
constexpr int kSearchPage = 512; // the most entries the adapter is to ask for at a time
constexpr int kTextSize = 256;
constexpr int kBusy = 2;
constexpr int kNoDevice = 5;
constexpr int kRefused = -1;
constexpr int kStopped = -2;
constexpr int kManualRecord = 4;
constexpr qint64 kMiB = 1024 * 1024;

DeviceInfoPtr DeviceOf(int deviceId)
{
    const auto store = CDeviceInfoManager::Peek();
    return store ? store->getDeviceById(deviceId) : nullptr;
}

// The 256-byte text at +60 or +316.
QString TextAt(const LogicMsg &m, int offset)
{
    return fieldText(reinterpret_cast<const char *>(&m.body[offset / 4]), kTextSize);
}

void PutText(LogicMsg &m, int offset, const QString &text)
{
    copyTextField(reinterpret_cast<char *>(&m.body[offset / 4]), kTextSize, text);
}

// The current file's entry of a file record, or null when the index lies outside its list.
const RecordFileEntry *CurrentEntry(const PlaybackFileSession &record)
{
    const int index = record.currentIndex;
    return index >= 0 && index < record.files.size() ? &record.files.at(index) : nullptr;
}

} // namespace

CPlayBackMdl::CPlayBackMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
    , m_searchSink(std::make_shared<CRecordSearchSink>(parent))
{ }

CPlayBackMdl::~CPlayBackMdl()
{
    StopThread(-1);
    // A handler that overran the stop time-out still uses this object: wait for it.
    wait();
    m_searchSink->Close();
    StopAll();
}

std::string CPlayBackMdl::SessionKey(int deviceId, int channel, int kind)
{
    return std::to_string(deviceId) + ":" + std::to_string(channel) + ":" + std::to_string(kind);
}

// ---------------------------------------------------------------- session table

CPlaybackSession *CPlayBackMdl::Find(const std::string &key)
{
    QMutexLocker lock(&m_tableMutex);
    const auto it = m_sessions.find(key);
    return it == m_sessions.end() ? nullptr : it->second.session.get();
}

CPlaybackSession *CPlayBackMdl::Enter(const std::string &key, int kind)
{
    auto session = std::make_unique<CPlaybackSession>(this);
    CPlaybackSession *raw = session.get();
    std::unique_ptr<CPlaybackSession> replaced;
    {
        QMutexLocker lock(&m_tableMutex);
        Entry &entry = m_sessions[key];
        replaced = std::move(entry.session);
        entry.session = std::move(session);
        entry.kind = kind;
    }
    return raw;
}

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
        sessions.swap(m_sessions);
    }
    for (auto &item : sessions) {
        CPlaybackSession *session = item.second.session.get();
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
    return it != m_sessions.end() && it->second.session && it->second.session->isRecording();
}

bool CPlayBackMdl::HasSession(int deviceId, int channel, int kind)
{
    QMutexLocker lock(&m_tableMutex);
    return m_sessions.count(SessionKey(deviceId, channel, kind)) != 0;
}

// ---------------------------------------------------------------- reports

void CPlayBackMdl::OnPlaybackNotify(int kind, CPlaybackSession *session, int value)
{
    // The kind of the session's table entry goes out where the handle reads
    // the session kind: a file playback's status word is 2, which the handle
    // would take for a file download.
    int sessionKind = -1;
    {
        QMutexLocker lock(&m_tableMutex);
        for (auto &item : m_sessions) {
            if (item.second.session.get() != session)
                continue;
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
    if (session->GetState() == 5)
        sessionKind = 5; // a finished file download being closed
    if (kind == NOTIFY_DOWNLOAD_POS)
        session->SetDownloadState(value >= 1000 ? 5 : 4);

    LogicQueueMsg note;
    LogicMsg &m = note.msg;
    m.Id() = 7;
    m.Kind() = LOGIC_MSG_NOTIFY;
    m.At(16) = kind;
    m.At(20) = sessionKind;
    m.DeviceId() = session->GetRequestValue();
    switch (kind) {
    case NOTIFY_PLAY_POS:
        m.At(48) = value;
        break;
    case NOTIFY_DOWNLOAD_POS:
        m.At(24) = session->GetChannel();
        m.At(48) = value;
        m.At(52) = session->GetDeviceID();
        PutText(m, 60, session->GetFileName());
        PutText(m, 316, session->GetLocalPath());
        break;
    case 6:
        m.At(48) = static_cast<int32_t>(session->GetDownloadedSize());
        m.At(52) = static_cast<int32_t>(session->GetTotalSize());
        break;
    default:
        break;
    }
    note.source = MODULE_PLAYBACK;
    note.dest = MODULE_DISPATCHER;
    PostMessage(note);
}

void CPlayBackMdl::Notify(int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4)
{
    IModuleHost::Current()->NotifyUser(type, subType, v1, v2, v3, v4, 0, 0);
}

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
    switch (m.Id()) {
    case 402:
        return HandleRecordSearch(message);
    case 403:
        return (m.At(20) == KIND_FILE || m.At(20) == KIND_FILE_DOWNLOAD) ? HandleOpenFile(message)
                                                                         : HandleOpenTime(message);
    case 404:
        return (m.At(20) == KIND_FILE || m.At(20) == KIND_FILE_DOWNLOAD) ? HandleCloseFile(message)
                                                                         : HandleCloseTime(message);
    case 405:
        HandleFileEnd(m.At(16));
        return 0;
    case 406:
        return HandlePause(message);
    case 407:
        return HandleSeek(message);
    case 408:
    case 409:
    case 410:
    case 411:
        return HandleStep(message);
    case 415:
        return AnswerNow(message, 0);
    case 417:
        return HandleStartRecord(message);
    case 418:
        return HandleStopRecord(message);
    default:
        return -1;
    }
}

int CPlayBackMdl::OnNotify(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    switch (m.Id()) {
    case 412:
        HandleRegion(m);
        break;
    case 413:
    case 414:
        HandleSound(m, m.Id() == 413);
        break;
    default:
        break;
    }
    return 0;
}

int CPlayBackMdl::OnAnswer(const LogicQueueMsg &, const LogicQueueMsg &)
{
    return 0;
}

// ---------------------------------------------------------------- record search

int CPlayBackMdl::HandleRecordSearch(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    if (m.DeviceId() == kResetSearch)
        return 1;
    const int searchId = m.At(28);
    if (searchId != m_lastSearchId) {
        for (int index = 0; CSessionCache::Instance().RemoveQueryResult(index) == 0; ++index) { }
        m_lastSearchId = searchId;
    }
    RecordQueryCondition condition;
    condition.pictureFlag = m.At(20) != 0 ? 1 : 0;
    condition.requestId = m.DeviceId();
    condition.channel = m.At(16);
    condition.beginTime = static_cast<uint32_t>(m.At(52));
    condition.endTime = static_cast<uint32_t>(m.At(56));
    condition.recordType = m.At(24);
    condition.pageCapacity = kSearchPage;
    condition.stream = m.At(32);

    const DeviceInfoPtr device = DeviceOf(m.DeviceId());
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
        const int result = adapter->FindFile(condition, CRecordSearchSink::Callback(), user.release());
        return result != 0 ? result : AnswerNow(message, 0);
    }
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
    const int kind = m.At(20);
    PlaybackFileSession record;
    if (!CSessionCache::Instance().FindFileSession(m.At(16), &record))
        return AnswerNow(message, 0);
    if (!DeviceOf(record.deviceId))
        return kNoDevice;
    const int deviceId = record.deviceId;
    const int channel = record.channel;
    const RecordFileEntry *entry = CurrentEntry(record);
    if (kind == KIND_FILE_DOWNLOAD) {
        CPlaybackSession *byTime = Find(SessionKey(deviceId, channel, KIND_TIME_DOWNLOAD));
        if (byTime && byTime->GetHandle() != 0) {
            Notify(3, 12, deviceId, channel, kRefused, reinterpret_cast<intptr_t>(entry));
            return kBusy;
        }
    }
    const std::string key = SessionKey(deviceId, channel, kind);
    CPlaybackSession *session = Find(key);
    if (!session) {
        session = Enter(key, kind);
    } else if (session->GetHandle() != 0) {
        if (kind == KIND_FILE)
            return kBusy;
        if (session->GetDownloadState() == 4 && entry) {
            Notify(3, 12, deviceId, channel, kRefused, reinterpret_cast<intptr_t>(entry));
            return kBusy;
        }
    }
    if (kind == KIND_FILE_DOWNLOAD)
        session->SetFileDownload(record.downloadFlag != 0);
    const int handle = session->StartByFile(
        kind == KIND_FILE_DOWNLOAD, record, m.At(44) != 0, 0, TextAt(m, LogicMsg::kPayloadOffset));
    return AnswerOpen(message, key, record.wndNo, handle);
}

int CPlayBackMdl::HandleOpenTime(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    const int kind = m.At(20);
    if (kind != KIND_TIME && kind != KIND_TIME_DOWNLOAD)
        return AnswerNow(message, 0);
    PlaybackTimeSession record;
    if (!CSessionCache::Instance().FindTimeSession(m.At(16), &record))
        return AnswerNow(message, 0);
    if (!DeviceOf(record.deviceId))
        return kNoDevice;
    const int deviceId = record.deviceId;
    const int channel = record.channel;
    // The refusal's text lives in this copy of the request while the host reads it.
    const QByteArray refusedText = TextAt(m, 316).toUtf8();
    if (kind == KIND_TIME_DOWNLOAD) {
        CPlaybackSession *byFile = Find(SessionKey(deviceId, channel, KIND_FILE_DOWNLOAD));
        if (byFile && byFile->GetHandle() != 0) {
            Notify(3, 13, deviceId, channel, kRefused, reinterpret_cast<intptr_t>(refusedText.constData()));
            return kBusy;
        }
    }
    const std::string key = SessionKey(deviceId, channel, kind);
    CPlaybackSession *session = Find(key);
    if (!session) {
        session = Enter(key, kind);
    } else if (session->GetHandle() != 0) {
        Notify(3, 13, deviceId, channel, kRefused, reinterpret_cast<intptr_t>(refusedText.constData()));
        return kBusy;
    }
    const int handle = session->StartByTime(
        kind == KIND_TIME_DOWNLOAD, record, 0, TextAt(m, LogicMsg::kPayloadOffset), TextAt(m, 316));
    return AnswerOpen(message, key, record.wndNo, handle);
}

int CPlayBackMdl::AnswerOpen(const LogicQueueMsg &message, const std::string &key, int wnd, int handle)
{
    if (handle == 0)
        return -1;
    // The window's slot keeps the stream handle as its session id.
    IModuleHost::Current()->SetPlaybackSessionID(wnd, handle);
    ClearEnd(key);
    return AnswerNow(message, 0);
}

int CPlayBackMdl::HandleCloseFile(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    const int kind = m.At(20);
    PlaybackFileSession record;
    if (!CSessionCache::Instance().FindFileSession(m.At(16), &record))
        return -1;
    const int deviceId = kind == KIND_FILE ? m.At(56) : record.deviceId;
    const int channel = kind == KIND_FILE ? m.At(28) : record.channel;
    if (!DeviceOf(deviceId))
        return -1;
    const std::string key = SessionKey(deviceId, channel, kind);
    CPlaybackSession *session = Find(key);
    if (!session)
        return -1;
    if (session->GetRecordState().running)
        StopLocalRecord(session, "pSession->StopRecord() 3");
    if (session->StopPlayback() && kind == KIND_FILE_DOWNLOAD) {
        session->SetState(5);
        Notify(3, 12, deviceId, channel, kStopped, reinterpret_cast<intptr_t>(CurrentEntry(record)));
    }
    RemoveAndDelete(key);
    return AnswerNow(message, 0);
}

int CPlayBackMdl::HandleCloseTime(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    PlaybackTimeSession record;
    if (!CSessionCache::Instance().FindTimeSession(m.At(16), &record))
        return -1;
    if (record.wndNo < 1) {
        const std::string key = SessionKey(record.deviceId, record.channel, KIND_TIME_DOWNLOAD);
        CPlaybackSession *session = Find(key);
        if (!session)
            return -1;
        session->StopDownload();
        const QByteArray name = session->GetFileName().toUtf8();
        Notify(3, 13, record.deviceId, record.channel, kStopped, reinterpret_cast<intptr_t>(name.constData()));
        RemoveAndDelete(key);
        return AnswerNow(message, 0);
    }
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
    if (!host->GetPlaybackWnd(wnd, &playKind, &playHandle) || playKind == 0)
        return;
    PlaybackFileSession record;
    if (!CSessionCache::Instance().FindFileSession(playHandle, &record))
        return;
    if (record.callback) {
        CCallbackScope scope;
        record.callback(wnd, -1, 0, record.user);
    }
    CSessionCache::Instance().ModifyFileSession(playHandle, [](PlaybackFileSession &r) { ++r.currentIndex; });
    const auto pool = CDecodeChannelManager::Peek();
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
    const LogicMsg &m = message.msg;
    const int kind = m.At(20);
    int deviceId = 0;
    int channel = 0;
    if (kind == KIND_FILE || kind == KIND_FILE_DOWNLOAD) {
        PlaybackFileSession record;
        if (!CSessionCache::Instance().FindFileSession(m.At(16), &record))
            return -1;
        deviceId = record.deviceId;
        channel = record.channel;
    } else {
        PlaybackTimeSession record;
        if (!CSessionCache::Instance().FindTimeSession(m.At(16), &record))
            return -1;
        deviceId = record.deviceId;
        channel = record.channel;
    }
    CPlaybackSession *session = Find(SessionKey(deviceId, channel, kind));
    if (!session)
        return -1;
    if (!session->PausePlayback())
        return 1;
    return AnswerNow(message, 0);
}

int CPlayBackMdl::HandleSeek(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    const int kind = m.At(20);
    const bool restart = m.At(44) != 0;
    const int position = m.At(48);
    bool done = false;
    if (kind == KIND_FILE || kind == KIND_FILE_DOWNLOAD) {
        PlaybackFileSession record;
        if (CSessionCache::Instance().FindFileSession(m.At(16), &record)) {
            const std::string key = SessionKey(record.deviceId, record.channel, kind);
            if (CPlaybackSession *session = Find(key))
                done = session->SeekPlayback(position, record, restart);
            if (done)
                ClearEnd(key);
        }
    } else {
        PlaybackTimeSession record;
        if (CSessionCache::Instance().FindTimeSession(m.At(16), &record)) {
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
    const LogicMsg &m = message.msg;
    const int kind = m.At(20);
    int deviceId = 0;
    int channel = 0;
    int wnd = 0;
    if (!RecordOf(m.At(44), kind, &deviceId, &channel, &wnd))
        return -1;
    CPlaybackSession *session = Find(SessionKey(deviceId, channel, kind));
    if (!session)
        return -1;
    bool done = false;
    switch (m.Id()) {
    case 408:
        done = session->SetPlaySpeed(2);
        break;
    case 409:
        done = session->SetPlaySpeed(1);
        break;
    case 410:
        done = session->NextFrame();
        break;
    default:
        done = session->PrevFrame();
        break;
    }
    return AnswerNow(message, done ? 0 : -1);
}

// ---------------------------------------------------------------- local recording

bool CPlayBackMdl::HasRecordDisk()
{
    const auto store = CRecordSettingsStore::Instance();
    QMutexLocker lock(&store->SettingsMutex());
    std::list<std::string> disks;
    qint64 reserveMiB = 0;
    if (IModuleHost::Current()->GetClientType() == 1) {
        store->LoadConfig();
        disks = store->ScheduleDisks();
        // Stored in GiB, as the disk worker reads it.
        reserveMiB = qint64(store->ScheduleReserveSpace()) * 1024;
    } else {
        disks = store->Disks();
        reserveMiB = store->ReservedSpace();
    }
    bool found = false;
    for (const std::string &disk : disks) {
        const QStorageInfo storage(QString::fromStdString(disk));
        if (storage.isValid() && storage.isReady() && storage.bytesAvailable() / kMiB > reserveMiB)
            found = true;
    }
    return found;
}

int CPlayBackMdl::HandleStartRecord(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    if (!HasRecordDisk())
        return -1;
    const int kind = m.At(20);
    int deviceId = 0;
    int channel = 0;
    int wnd = 0;
    if (!RecordOf(m.At(44), kind, &deviceId, &channel, &wnd))
        return -1;
    CPlaybackSession *session = Find(SessionKey(deviceId, channel, kind));
    if (!session)
        return -1;
    if (session->GetRecordState().running) {
        qCDebug(lcModules) << "pSession->StopRecord() 0";
        session->StopRecord();
    }
    session->SetRecordWnd(wnd);
    qCDebug(lcModules) << "pSession->StartRecord" << session->GetRecordWnd() << " " << wnd;
    Notify(1, 13, deviceId, channel, wnd, 0);
    if (!session->StartRecord(0, TextAt(m, LogicMsg::kPayloadOffset)))
        return -1;
    // Answered on success too, so the dispatcher lets go of its pending copy.
    return AnswerNow(message, 0);
}

int CPlayBackMdl::HandleStopRecord(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    const int kind = m.At(20);
    int deviceId = 0;
    int channel = 0;
    int wnd = 0;
    if (!RecordOf(m.At(44), kind, &deviceId, &channel, &wnd))
        return -1;
    CPlaybackSession *session = Find(SessionKey(deviceId, channel, kind));
    if (!session || !session->GetRecordState().running)
        return -1;
    qCDebug(lcModules) << "pSession->StopRecord() 9";
    session->StopRecord();
    Notify(1, 14, deviceId, channel, -1, 0);
    AnswerNow(message, 0);
    PostLocalRecordStop(session);
    return 0;
}

void CPlayBackMdl::StopLocalRecord(CPlaybackSession *session, const char *line)
{
    qCDebug(lcModules) << line;
    session->StopRecord();
    PostLocalRecordStop(session);
}

void CPlayBackMdl::PostLocalRecordStop(CPlaybackSession *session)
{
    const SessionRecordState &record = session->GetRecordState();
    LogicQueueMsg note;
    LogicMsg &m = note.msg;
    m.Id() = 40;
    m.Kind() = LOGIC_MSG_NOTIFY;
    m.DeviceId() = session->GetDeviceID();
    m.At(16) = session->GetChannel();
    m.At(20) = 0;
    m.At(24) = session->GetRecordWnd() >= 0 ? session->GetRecordWnd() : session->GetWndNo();
    m.At(28) = kManualRecord;
    m.At(48) = static_cast<int32_t>(record.startTime);
    m.At(52) = static_cast<int32_t>(record.stopTime);
    PutText(m, 60, record.fileName);
    PutText(m, 316, record.rootPath);
    note.source = MODULE_PLAYBACK;
    note.dest = MODULE_DISPATCHER;
    PostMessage(note);
}

// ---------------------------------------------------------------- window notifications

void CPlayBackMdl::HandleRegion(const LogicMsg &m)
{
    CPlaybackSession *session = Find(SessionKey(m.DeviceId(), m.At(16), m.At(48)));
    if (!session)
        return;
    session->SetDisplayRegion(
        m.WindowHandle(), m.At(60), m.At(64), m.At(316), m.At(320), m.At(20), m.At(24), m.At(28) != 0);
}

void CPlayBackMdl::HandleSound(const LogicMsg &m, bool on)
{
    CPlaybackSession *session = Find(SessionKey(m.DeviceId(), m.At(16), m.At(48)));
    if (!session)
        return;
    if (on)
        session->OpenSound();
    else
        session->CloseSound();
}
