/*
 * Plays recordings in the playback windows, from a device or from local files, and runs downloads,
 * captures and recordings beside them. A remote start fills the window's slot, stores a session
 * under a handle and posts an open request carrying that handle; OnAnswer and OnNotify later find
 * the session again by it. Local files drive the window's decode channel directly. A start closes
 * the window's previous playback before it fills the slot, and a local start waits on a semaphore
 * for that close. A one-second timer on the object's own thread reports positions to the hosts'
 * callbacks.
 */
#include "CPlaybackHandle.h"

#include "CAppThread.h"
#include "CDataCenter.h"
#include "CMessageCenter.h"
#include "LocalRecordIndex.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"
#include "media/PlaybackFileSession.h"
#include "media/PlaybackTimeSession.h"
#include "modules/CPlayBackMdl.h"
#include "modules/CSessionCache.h"
#include "modules/LogicMsgViews.h"
#include "platform/PathBytes.h"
#include "stores/CRecordSettingsStore.h"
#include "stores/CStorageManager.h"
#include "util/CCallbackScope.h"
#include "util/CSingletonHolder.h"
#include "util/LogCategories.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <functional>

namespace {

CSingletonHolder<CPlaybackHandle> g_holder;
// Drawn handles start above the window numbers because a file playback uses its window number as
// handle, and both sorts of number are keys of the same session cache and window map.
std::atomic<int> g_nextHandle { CPlaybackHandle::kFirstDrawnHandle };

constexpr int kNotifyPlayPos = 3;
constexpr int kNotifyDownloadPos = 4;
constexpr int kNotifyStalled = 9;
// The kind travels in the requests and comes back in the module's notes. It also tells where the
// session lies: 0 and 2 are kept as file sessions, 1 and 3 as time sessions.
constexpr int kKindFile = 0;
constexpr int kKindTime = 1;
constexpr int kKindFileDownload = 2;
constexpr int kKindTimeDownload = 3;
constexpr int kPositionEnd = 1000;
constexpr int kTextSize = 256;
// How long a local start waits for the close of the window's previous
// playback; a remote close is answered by the module within that.
constexpr int kCloseWaitMs = 10000;
// Fields of the control requests the module does not read: what the slot was
// before the request, so that a refusal can put it back.
constexpr int kBeforeSpeed = 24;
constexpr int kBeforeState = 56;

// Runs fill before it returns, so a caller's lambda may capture locals by reference. Id and kind
// are set first; fill then writes the request's fields and may add texts or extra values after
// them.
void PostRequest(LogicMsgId id, const std::function<void(LogicMsg &)> &fill)
{
    LogicMsg message;
    message.Id() = id;
    message.Kind() = LOGIC_MSG_REQUEST;
    fill(message);
    CAppThread::Post(message);
}

// A file of the caller's list as the device adapters take it.
PlaybackFileItem ItemOf(const Tesra_RecordInfo &record)
{
    PlaybackFileItem item; // every field starts at zero
    item.deviceId = record.DeviceID;
    // Stream 0 marks a local file, the same test by which PlaybackByFile picks the local path.
    item.localFlag = record.Stream == 0 ? 1 : 0;
    item.playbackValue = record.Ext24;
    // Type and channel have to fit one byte, the times and the size 32 bits.
    item.recordType = static_cast<uint8_t>(record.RecordType);
    item.channel = static_cast<uint8_t>(record.Channel);
    item.beginTime = static_cast<uint32_t>(record.BeginTime);
    item.endTime = static_cast<uint32_t>(record.EndTime);
    // Copies as many bytes as the item's field holds, so the record's field must not be smaller.
    // The last byte is then overwritten with zero: a name that fills the field loses its last
    // character but is still terminated.
    std::memcpy(item.fileName, record.FileName, sizeof(item.fileName));
    item.fileName[sizeof(item.fileName) - 1] = '\0';
    item.fileSize = static_cast<uint32_t>(record.FileSize);
    return item;
}

// The time in the first 14 characters of a recording's file name
// ("yyyyMMddhhmmss", local time), or -1.
int64_t TimeOfFileName(const QString &path)
{
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole name is used. A name
    // with fewer than 14 characters does not match the format and ends as -1.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).left(14);
    const QDateTime time = QDateTime::fromString(name, QStringLiteral("yyyyMMddhhmmss"));
    const int64_t seconds = time.isValid() ? time.toSecsSinceEpoch() : -1;
    qCDebug(lcCore) << "CPlaybackHandle::TimeOfFileName" << name << seconds;
    return seconds;
}

// Null when there is no channel pool, so callers test the result before they use the decoder. The
// shared pointer keeps the channel alive for as long as the caller works with it.
std::shared_ptr<CDecodeChannel> ChannelOf(int wnd)
{
    const auto pool = CDecodeChannelManager::Peek();
    return pool ? pool->getChannel(wnd) : nullptr;
}

// A host's position callback, inside a callback scope.
void CallPosition(Tesra_PlayPosCallback callback, int wnd, int position, int64_t time, intptr_t user)
{
    CCallbackScope scope;
    callback(wnd, position, time, user);
}

// Drops the event when there is no message center. Some callers pass the address of a buffer on
// their own stack as a value; such a pointer is good only until the caller returns.
void Notify(int type, int subType, intptr_t v1 = 0, intptr_t v2 = 0, intptr_t v3 = 0, intptr_t v4 = 0, intptr_t v5 = 0,
    intptr_t v6 = 0)
{
    if (const auto center = CMessageCenter::Peek())
        center->NotifyUser(type, subType, v1, v2, v3, v4, v5, v6);
}

// Thousandths of the span, at most 1000 (a stream may run past its record's end).
int PerMille(int64_t done, int64_t span)
{
    // The span must be above zero and done not negative; PollPositions checks both first. 90
    // seconds of 3600 give 25, and 4000 of 3600 would give 1111 and are cut to 1000.
    return int(std::min<int64_t>(done * 1000 / span, kPositionEnd));
}

void PutText(LogicMsg &m, int offset, const QByteArray &text)
{
    copyTextField(LogicText::At(m, offset), kTextSize, text);
}

} // namespace

std::shared_ptr<CPlaybackHandle> CPlaybackHandle::Instance()
{
    return g_holder.Get([] { return new CPlaybackHandle; });
}

CPlaybackHandle::CPlaybackHandle()
{
    // The thread object stays with the creating thread; what runs on the new thread are this
    // object's queued slots and its timer.
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("PlaybackHandle"));
    // The timer is a child of this object, so moveToThread below takes it along.
    m_positionTimer = new QTimer(this);
    m_positionTimer->setInterval(1000);
    connect(m_positionTimer, &QTimer::timeout, this, &CPlaybackHandle::PollPositions);
    QTimer *timer = m_positionTimer;
    // A QTimer can be started only from the thread it lives in. With the timer as context object,
    // the lambda runs on the new thread once its event loop is there.
    connect(m_thread, &QThread::started, m_positionTimer, [timer] { timer->start(); });
    // The timer stops on its own thread, before that thread's loop is gone.
    connect(m_thread, &QThread::finished, m_positionTimer, &QTimer::stop, Qt::DirectConnection);
    // OnFileEnd emits this signal on the player's thread. The default connection type compares
    // threads at the time of the emit, so the slot is queued to the handle's own thread although
    // the connection is made before the move.
    connect(this, &CPlaybackHandle::Sig_FileEnd, this, &CPlaybackHandle::Slot_FileEnd);
    moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
}

CPlaybackHandle::~CPlaybackHandle()
{
    ShutDown();
}

// Stops the thread first, then closes the windows that play local files; remote playbacks are not
// closed here. A second call finds m_thread null and returns, which happens when the destructor
// runs after UnInstance.
void CPlaybackHandle::ShutDown()
{
    if (!m_thread)
        return;
    m_thread->quit();
    // A thread cannot wait for its own end, so in this case the loop is only told to quit and the
    // thread object is deleted later.
    if (QThread::currentThread() == m_thread) {
        // Let go by its own thread: the thread object goes once it has ended.
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        m_thread = nullptr;
    } else {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    std::list<int> local;
    {
        // Works on a copy: ClosePlaybackByWnd takes the same mutex and removes the window from the
        // list, so holding the lock or walking the list itself would block or break the loop.
        QMutexLocker lock(&m_localWndMutex);
        local = m_localWnds;
    }
    for (const int wnd : local)
        ClosePlaybackByWnd(wnd);
}

std::shared_ptr<CPlaybackHandle> CPlaybackHandle::Peek()
{
    return g_holder.Peek();
}

// Calls ShutDown itself instead of leaving it to the destructor, because another holder of the
// shared pointer can keep the object alive for longer.
void CPlaybackHandle::UnInstance()
{
    if (std::shared_ptr<CPlaybackHandle> handle = g_holder.Take())
        handle->ShutDown();
}

// Gives the handle for a time playback or a download. fetch_add lets several threads draw at once
// and still get different numbers.
int CPlaybackHandle::NewPlaybackHandle()
{
    int handle = g_nextHandle.fetch_add(1);
    while (handle < kFirstDrawnHandle || handle == INT_MAX) {
        // Wrapped: start above the window numbers again.
        int expected = handle + 1;
        g_nextHandle.compare_exchange_strong(expected, kFirstDrawnHandle + 1);
        handle = g_nextHandle.fetch_add(1);
    }
    return handle;
}

// The key depends on the playback: the window number for a remote file list, the drawn handle for
// a time span, the decoder's port for a local file. The same key has to be used to remove the
// entry. The lock is needed because the poll reads the map on the handle's thread.
void CPlaybackHandle::SetWindowMapEntry(int key, int wnd)
{
    QMutexLocker lock(&m_windowMapMutex);
    m_windowMap[key] = wnd;
}

void CPlaybackHandle::RemoveWindowMapEntry(int key)
{
    QMutexLocker lock(&m_windowMapMutex);
    m_windowMap.erase(key);
}

// Returns a copy, so that PollPositions can call hosts and close windows, which edits the map,
// without holding the lock.
std::map<int, int> CPlaybackHandle::WindowMap() const
{
    QMutexLocker lock(&m_windowMapMutex);
    return m_windowMap;
}

// Sends the window's state event with 1 as third value, which means closed; the starts send 0 in
// that place. The last value is 1 for a remote playback and 0 for a local one.
void CPlaybackHandle::NotifyClosed(int deviceId, int channel, int wnd, int remote)
{
    Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_PLAYBACK_STATE, deviceId, channel, 1, 0, wnd, remote);
}

// ---------------------------------------------------------------- starts

int CPlaybackHandle::PlaybackByFile(
    int wnd, const Tesra_RecordInfo *files, int count, int64_t startTime, Tesra_PlayPosCallback callback, intptr_t user)
{
    // Checked in this order: no list is an invalid parameter, an unknown window is its own error,
    // and an empty list counts as success without touching what the window plays.
    if (!files)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    const auto center = CMessageCenter::Instance();
    const CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
    if (!slot)
        return TESRA_CLIENT_ERROR_NO_WINDOW;
    // An empty list starts nothing, and no entry beyond the caller's count is read.
    if (count <= 0)
        return 1;
    PlaybackFileSession session;
    // The window number serves as the handle, so the next file playback in this window replaces
    // this session in the cache.
    session.playbackHandle = wnd;
    session.wndNo = wnd;
    session.hwnd = slot->GetHwnd();
    session.deviceId = files[0].DeviceID;
    session.channel = files[0].Channel;
    session.startTime = startTime;
    session.callback = callback;
    session.user = user;
    for (int i = 0; i < count; ++i) {
        session.files.append(ItemOf(files[i]));
        // One player kind serves the whole list; the value of the last entry stays.
        session.playerKind = files[i].Ext32;
    }
    // The first file decides for the whole list whether it plays from the device or from disk.
    if (files[0].Stream != 0)
        PlayNetSeries(session);
    else
        PlayLocalFile(session, true);
    // Says that the start was taken, not that a picture is there; the window's state event tells
    // when the playback has begun.
    return 1;
}

// Starts a list of device files at session.currentIndex. The request holds just the handle and the
// kind, so the session must be in the cache before it is posted.
void CPlaybackHandle::PlayNetSeries(const PlaybackFileSession &session)
{
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *slot = center->GetPlaybackWndInfo(session.wndNo);
    // Has to come before the slot is filled, since closing resets the slot and removes the
    // window's map entry. It also comes before the index check, so a bad index still leaves the
    // window closed.
    ClosePlaybackByWnd(session.wndNo);
    if (!slot || session.currentIndex < 0 || session.currentIndex >= session.files.size())
        return;
    const int handle = session.playbackHandle;
    CSessionCache::Instance().SetFileSession(handle, session);
    slot->SetDeviceID(session.deviceId);
    slot->SetChannel(session.channel);
    slot->SetPlayKind(CPlayWndInfo::KIND_PLAYBACK);
    slot->SetByTime(false);
    slot->SetPlayState(CPlayWndInfo::STATE_PLAYING);
    slot->SetPlayHandle(session.wndNo);
    SetWindowMapEntry(session.wndNo, session.wndNo);
    PostRequest(MSG_PB_OPEN, [handle](LogicMsg &m) {
        PlaybackRequest request;
        request.handle = handle;
        request.kind = kKindFile;
        request.To(m);
    });
    center->NotifyUser(
        TESRA_EVENT_WINDOW, TESRA_WINDOW_PLAYBACK_STATE, session.deviceId, session.channel, 0, 0, session.wndNo, 1);
}

// With wait set this is a fresh start: it waits for the close and stores the session. Without it,
// Slot_FileEnd is moving on to the next file, whose session is already in the cache with its index
// advanced. False means that nothing plays; by then the window's previous playback may already be
// closed.
bool CPlaybackHandle::PlayLocalFile(PlaybackFileSession session, bool wait)
{
    const int wnd = session.wndNo;
    const auto center = CMessageCenter::Instance();
    if (session.files.isEmpty() || !center->GetPlaybackWndInfo(wnd))
        return false;
    if (wait) {
        // Counts left from earlier closes must not stand for this one.
        while (m_closeSemaphore.tryAcquire(1, 0)) { }
        qCDebug(lcCore) << "________ClosePlaybackByWnd______0";
        ClosePlaybackByWnd(wnd);
        // An idle or local window has released the semaphore by now; a posted remote close
        // releases it in OnAnswer. Running out of time is only logged, and the start goes on.
        if (!m_closeSemaphore.tryAcquire(1, kCloseWaitMs))
            qCDebug(lcCore) << "CPlaybackHandle::PlayLocalFile: the previous playback of" << wnd
                            << "did not close in time";
        CSessionCache::Instance().SetFileSession(session.playbackHandle, session);
    } else {
        qCDebug(lcCore) << "________ClosePlaybackByWnd______1";
        // Slot_FileEnd has closed the window already, so this normally finds it idle and merely
        // adds a count to the semaphore, which the next waiting start drains.
        ClosePlaybackByWnd(wnd);
    }
    if (session.currentIndex < 0 || session.currentIndex >= session.files.size())
        return false;
    const PlaybackFileItem &file = session.files.at(session.currentIndex);
    const auto decoder = ChannelOf(wnd);
    if (!decoder)
        return false;
    // The item may hold just the end of a long path; the lookup turns it back into the whole path.
    const QByteArray name = LocalRecordPath(
        file.deviceId, file.channel, int64_t(file.beginTime), fieldBytes(file.fileName, sizeof(file.fileName)));
    if (!decoder->OpenFile(0, session.playerKind, name.constData()))
        return false;

    const int64_t begin = int64_t(file.beginTime);
    const int64_t end = int64_t(file.endTime);
    const int64_t start = session.startTime;
    // Seeks in the first file only; a later file of the list plays from its beginning. The
    // position is a fraction of the file's span: begin 1000, end 1600 and start 1150 give 0.25.
    // start > begin and start < end together also keep the divisor above zero.
    if (session.currentIndex == 0 && start > 0 && start > begin && start < end) {
        decoder->SetPlayPos(0, float(double(start - begin) / double(end - begin)));
    } else if (file.recordType == 2 && start > 0) {
        // Type 2 takes the fraction over the span that the store finds by the time in the file
        // name, not over the item's own times. With a span of 1000 to 3000 and start 1500 the
        // position is 0.25. If the store knows no span or the start does not lie after its begin,
        // the file plays from the beginning.
        int64_t spanBegin = 0;
        int64_t spanEnd = 0;
        const auto store = CStorageManager::Instance();
        if (store->queryRecordSpan(
                session.deviceId, session.channel, TimeOfFileName(pathFromBytes(name)), &spanBegin, &spanEnd)
            && spanBegin < start && spanEnd > spanBegin)
            decoder->SetPlayPos(0, float(double(start - spanBegin) / double(spanEnd - spanBegin)));
    }
    decoder->SetWindow(session.hwnd);
    if (!decoder->StartPreview(0)) {
        // The file is open at this point, so a preview that fails must close it again or the
        // channel would keep it.
        decoder->CloseFile(0);
        return false;
    }
    // No user pointer is handed over; OnFileEnd looks the handle up itself. ClosePlaybackByWnd
    // takes this callback off again.
    decoder->SetFileEndCallBack(0, &CPlaybackHandle::OnFileEnd, nullptr);

    CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
    if (!slot)
        return false;
    slot->SetSound(false);
    slot->SetDeviceID(session.deviceId);
    slot->SetChannel(session.channel);
    slot->SetByTime(false);
    slot->SetPlayKind(CPlayWndInfo::KIND_LOCAL_FILE);
    slot->SetPlayHandle(session.playbackHandle);
    slot->SetPlayState(CPlayWndInfo::STATE_PLAYING);
    {
        QMutexLocker lock(&m_localWndMutex);
        // Keeps a window in the list once, even when one file follows another in it, so ShutDown
        // closes it once.
        if (std::find(m_localWnds.begin(), m_localWnds.end(), wnd) == m_localWnds.end())
            m_localWnds.push_back(wnd);
    }
    SetWindowMapEntry(decoder->GetPort(), wnd);
    Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_PLAYBACK_STATE, session.deviceId, session.channel, 0, 0, wnd, 0);
    return true;
}

// Peek returns a shared pointer, which keeps the object alive during the emit. An end reported
// after UnInstance finds no handle and is dropped.
void CPlaybackHandle::OnFileEnd(int port, void *)
{
    // The player's thread: the handle's own thread does the work.
    if (const auto handle = Peek())
        Q_EMIT handle->Sig_FileEnd(port);
}

// Handles the end of a local file: tells the host with position -1, advances the index in the
// cached session, then plays the next file or closes the window. The port reported by the player
// is used here as the window number. A window that no longer plays locally skips to the clean-up
// of the list.
void CPlaybackHandle::Slot_FileEnd(int wnd)
{
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
    PlaybackFileSession session;
    if (slot && slot->GetPlayKind() == CPlayWndInfo::KIND_LOCAL_FILE
        && CSessionCache::Instance().FindFileSession(slot->GetPlayHandle(), &session)) {
        // Read before the close below, which resets the slot; the handle is needed afterwards to
        // find the session again.
        const int handle = slot->GetPlayHandle();
        if (session.callback)
            CallPosition(session.callback, wnd, -1, 0, session.user);
        const int index = session.currentIndex;
        CSessionCache::Instance().ModifyFileSession(handle, [](PlaybackFileSession &record) { ++record.currentIndex; });
        if (index + 1 < session.files.size()) {
            // Saved because the next file starts at normal speed; the loops below bring the window
            // back to this one.
            const int speed = slot->GetSpeed();
            ClosePlaybackByWnd(wnd);
            qCDebug(lcCore) << "________ClosePlaybackByWnd______3";
            PlaybackFileSession next;
            // Reads the session again, since the local copy still has the old index while the
            // cached one has been advanced.
            if (CSessionCache::Instance().FindFileSession(handle, &next) && PlayLocalFile(next, false)) {
                // Repeats the single steps from normal speed, so slot, decoder and host follow as
                // if the user had asked. A window at four times normal speed gets two FastPlayback
                // calls; one at a quarter gets two SlowPlayback calls from the loop below. At
                // normal speed neither loop runs.
                for (int s = kNormalSpeed; s < speed && s < kFastestSpeed; s *= 2)
                    FastPlayback(wnd);
                for (int s = kNormalSpeed; s > speed && s > kSlowestSpeed; s /= 2)
                    SlowPlayback(wnd);
            }
        } else {
            qCDebug(lcCore) << "________ClosePlaybackByWnd______2";
            ClosePlaybackByWnd(wnd);
        }
    }
    // The window no longer plays locally (a next file that played is listed again).
    if (!slot || slot->GetPlayKind() != CPlayWndInfo::KIND_LOCAL_FILE) {
        QMutexLocker lock(&m_localWndMutex);
        m_localWnds.remove(wnd);
    }
}

// Runs once a second on the handle's thread and calls the hosts' position callbacks. Position -1
// means that the window does not play; otherwise it is in thousandths. A window without a decoder,
// session or callback is passed over until the next round.
void CPlaybackHandle::PollPositions()
{
    const std::map<int, int> windows = WindowMap();
    const auto center = CMessageCenter::Peek();
    if (!center)
        return;
    for (const auto &item : windows) {
        const int key = item.first;
        const int wnd = item.second;
        const auto decoder = ChannelOf(wnd);
        if (!decoder)
            continue;
        PlaybackFileSession file;
        PlaybackTimeSession span;
        // File sessions are looked up by window number, time sessions by the drawn handle, which
        // is the map's key for them.
        if (CSessionCache::Instance().FindFileSession(wnd, &file) && file.callback) {
            const CPlayWndInfo *slot = center->GetPlaybackWndInfo(file.wndNo);
            if (!slot)
                continue;
            if (slot->GetPlayState() == 0) {
                CallPosition(file.callback, wnd, -1, 0, file.user);
                continue;
            }
            const int64_t played = decoder->GetPlayedTime(slot->GetSessionID());
            if (slot->GetPlayKind() == CPlayWndInfo::KIND_LOCAL_FILE) {
                // The decoder gives a fraction of the file: 0.25 is reported as 250.
                const float position = decoder->GetPlayPos(0);
                CallPosition(file.callback, wnd, int(position * 1000), played, file.user);
                // value(0) gives a default item for an empty list where at(0) would not be
                // allowed; the size test in the next condition then rules it out. A single type 2
                // file is closed when the played time reaches its item's end time, even if the
                // file itself goes on.
                const PlaybackFileItem &only = file.files.value(0);
                if (file.files.size() == 1 && only.recordType == 2 && played >= int64_t(only.endTime))
                    ClosePlaybackByWnd(decoder->GetPort());
                continue;
            }
            // A remote list plays one file at a time: its position is the current file's.
            if (file.currentIndex < 0 || file.currentIndex >= file.files.size())
                continue;
            const PlaybackFileItem &current = file.files.at(file.currentIndex);
            const int64_t begin = int64_t(current.beginTime);
            const int64_t end = int64_t(current.endTime);
            // Until the played time has reached the begin, nothing is reported. The second test
            // keeps a zero span away from the division in PerMille.
            if (played - begin >= 0 && end - begin > 0)
                CallPosition(file.callback, wnd, PerMille(played - begin, end - begin), played, file.user);
        } else if (CSessionCache::Instance().FindTimeSession(key, &span) && span.callback) {
            const CPlayWndInfo *slot = center->GetPlaybackWndInfo(span.wndNo);
            if (!slot)
                continue;
            if (slot->GetPlayState() == 0) {
                CallPosition(span.callback, wnd, -1, 0, span.user);
                continue;
            }
            const int64_t played = decoder->GetPlayedTime(slot->GetSessionID());
            const int64_t begin = int64_t(span.beginTime);
            const int64_t end = int64_t(span.endTime);
            if (played - begin >= 0 && end - begin > 0)
                CallPosition(span.callback, wnd, PerMille(played - begin, end - begin), played, span.user);
        }
    }
}

int CPlaybackHandle::PlaybackByTime(
    int wnd, const Tesra_TimeRecordInfo *span, Tesra_PlayPosCallback callback, intptr_t user)
{
    if (!span)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    if (!CMessageCenter::Instance()->GetPlaybackWndInfo(wnd))
        return TESRA_CLIENT_ERROR_NO_WINDOW;
    PlaybackTimeSession session;
    session.deviceId = span->DeviceID;
    session.channel = span->Channel;
    int32_t value = 0;
    // Reads four bytes at offset 12 of the host's struct; memcpy does so without alignment or
    // aliasing trouble. The layout of Tesra_TimeRecordInfo must keep this value at that place.
    std::memcpy(&value, reinterpret_cast<const char *>(span) + 12, sizeof(value));
    session.playbackValue = value;
    session.beginTime = static_cast<uint32_t>(span->BeginTime);
    session.endTime = static_cast<uint32_t>(span->EndTime);
    session.wndNo = wnd;
    session.callback = callback;
    session.user = user;
    PlayNetTime(session);
    return 1;
}

// Plays one time span from a device. The session is taken by value because the handle and window
// fields are filled in here before it goes to the cache.
void CPlaybackHandle::PlayNetTime(PlaybackTimeSession session)
{
    const int wnd = session.wndNo;
    ClosePlaybackByWnd(wnd);
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
    if (!slot)
        return;
    // A time playback gets a fresh handle for each start. A late note about an earlier span then
    // fails the comparison with the slot's handle and cannot stop the new one.
    const int handle = NewPlaybackHandle();
    session.playbackHandle = handle;
    session.wndNo = wnd;
    session.hwnd = slot->GetHwnd();
    slot->SetDeviceID(session.deviceId);
    slot->SetChannel(session.channel);
    slot->SetPlayKind(CPlayWndInfo::KIND_PLAYBACK);
    slot->SetByTime(true);
    slot->SetPlayState(CPlayWndInfo::STATE_PLAYING);
    slot->SetPlayHandle(handle);
    // Stored before the request is posted, as the request names the session by its handle alone.
    CSessionCache::Instance().SetTimeSession(handle, session);
    SetWindowMapEntry(handle, wnd);
    PostRequest(MSG_PB_OPEN, [handle](LogicMsg &m) {
        PlaybackRequest request;
        request.handle = handle;
        request.kind = kKindTime;
        request.To(m);
    });
}

// ---------------------------------------------------------------- stops

int CPlaybackHandle::StopAllPlayback()
{
    // Covers the 64 window numbers from 256 to 319. For an idle window the close does no more than
    // release the semaphore, so none has to be left out.
    for (int wnd = 256; wnd < 320; ++wnd)
        ClosePlaybackByWnd(wnd);
    return 1;
}

// Closes whatever the window plays and sees to it that m_closeSemaphore is released: at once for
// an idle window, at the end for a local file, and for a posted remote close when OnAnswer gets
// the reply. A path without a release would leave PlayLocalFile waiting for its full ten seconds.
void CPlaybackHandle::ClosePlaybackByWnd(int wnd)
{
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
    const int kind = slot ? slot->GetPlayKind() : 0;
    if (kind != CPlayWndInfo::KIND_PLAYBACK && kind != CPlayWndInfo::KIND_LOCAL_FILE) {
        m_closeSemaphore.release();
        return;
    }
    // Taken before the slot is reset, because the closed event still needs both.
    const int deviceId = slot->GetDeviceID();
    const int channel = slot->GetChannel();
    if (kind == CPlayWndInfo::KIND_PLAYBACK) {
        const int handle = slot->GetPlayHandle();
        bool posted = false;
        // The map key differs: a file list is entered under its window number, a time span under
        // its handle.
        if (!slot->GetByTime()) {
            RemoveWindowMapEntry(wnd);
            posted = StopNetSeriesPlayback(handle, true);
        } else {
            RemoveWindowMapEntry(handle);
            posted = StopNetTimePlayback(handle);
        }
        if (!posted) {
            // Nothing to close on the device: the window goes idle all the same.
            slot->Reset();
            m_closeSemaphore.release();
        }
        NotifyClosed(deviceId, channel, wnd, 1);
        return;
    }
    const auto pool = CDecodeChannelManager::Peek();
    if (const auto decoder = pool ? pool->getChannel(wnd) : nullptr) {
        // An end reported after this close belongs to no playback.
        decoder->SetFileEndCallBack(0, nullptr, nullptr);
        decoder->CloseSound(0);
        qCDebug(lcCore) << "________StopPreview______0";
        decoder->Stop(0, 0);
        decoder->CloseFile(0);
    }
    RemoveWindowMapEntry(wnd);
    slot->Reset();
    {
        QMutexLocker lock(&m_localWndMutex);
        m_localWnds.remove(wnd);
    }
    center->NotifyUser(TESRA_EVENT_WINDOW, TESRA_WINDOW_PLAYBACK_STATE, deviceId, channel, 1, 0, wnd, 0);
    m_closeSemaphore.release();
}

// Ends a remote file playback, or with closing false closes the current file and opens another
// under the same handle. nextIndex -1 means the following file: index 2 becomes 3. False means
// that nothing was posted, because the session is gone or the window's slot holds another handle.
bool CPlaybackHandle::StopNetSeriesPlayback(int handle, bool closing, int nextIndex)
{
    PlaybackFileSession session;
    if (!CSessionCache::Instance().FindFileSession(handle, &session))
        return false;
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *slot = center->GetPlaybackWndInfo(session.wndNo);
    if (!slot || slot->GetPlayHandle() != handle)
        return false;
    const int wnd = session.wndNo;
    const int deviceId = session.deviceId;
    const int channel = session.channel;
    PostRequest(MSG_PB_CLOSE, [=](LogicMsg &m) {
        PlaybackRequest request;
        request.handle = handle;
        request.kind = kKindFile;
        request.channel = channel;
        request.flag = closing ? 1 : 0;
        request.window = wnd;
        request.device = deviceId;
        request.To(m);
    });
    if (closing) {
        slot->Reset();
        return true;
    }
    // Must be done before the open is posted: that request has no index, so the file to play
    // follows from the session.
    CSessionCache::Instance().ModifyFileSession(handle, [nextIndex](PlaybackFileSession &record) {
        record.currentIndex = nextIndex == -1 ? record.currentIndex + 1 : nextIndex;
    });
    // Moving on to the following file puts the speed back to 1024; a jump to a given index leaves
    // the slot's speed as it is.
    if (nextIndex == -1)
        slot->SetSpeed(1024);
    PostRequest(MSG_PB_OPEN, [handle](LogicMsg &m) {
        PlaybackRequest request;
        request.handle = handle;
        request.kind = kKindFile;
        request.To(m);
    });
    return true;
}

// The session stays in the cache after this, because the close is still under way; OnAnswer
// removes it when the reply comes. The slot is reset at once, so the window can be used again
// without waiting.
bool CPlaybackHandle::StopNetTimePlayback(int handle)
{
    PlaybackTimeSession session;
    if (!CSessionCache::Instance().FindTimeSession(handle, &session))
        return false;
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *slot = center->GetPlaybackWndInfo(session.wndNo);
    if (!slot || slot->GetPlayHandle() != handle)
        return false;
    const int wnd = session.wndNo;
    PostRequest(MSG_PB_CLOSE, [=](LogicMsg &m) {
        PlaybackRequest request;
        request.handle = handle;
        request.kind = kKindTime;
        request.channel = -1;
        request.window = wnd;
        request.To(m);
    });
    slot->Reset();
    return true;
}

// ---------------------------------------------------------------- controls

namespace {

// The slot of a playback window that plays remotely or locally; null otherwise.
CPlayWndInfo *PlayingSlot(int wnd)
{
    const auto center = CMessageCenter::Peek();
    CPlayWndInfo *slot = center ? center->GetPlaybackWndInfo(wnd) : nullptr;
    if (!slot)
        return nullptr;
    const int kind = slot->GetPlayKind();
    return kind == CPlayWndInfo::KIND_PLAYBACK || kind == CPlayWndInfo::KIND_LOCAL_FILE ? slot : nullptr;
}

bool IsRemote(const CPlayWndInfo *slot)
{
    return slot->GetPlayKind() == CPlayWndInfo::KIND_PLAYBACK;
}

// Gives the two playback kinds only. Downloads take no window slot and set their kind themselves.
int KindOf(const CPlayWndInfo *slot)
{
    return slot->GetByTime() ? kKindTime : kKindFile;
}

} // namespace

// Works as a toggle: a playing window pauses, a paused or stepping one plays on. For a remote
// window the slot changes before the module has answered, and the request takes the old speed and
// state along so that OnAnswer can restore them.
void CPlaybackHandle::PausePlayback(int wnd)
{
    CPlayWndInfo *slot = PlayingSlot(wnd);
    if (!slot)
        return;
    const int state = slot->GetPlayState();
    if (IsRemote(slot)) {
        const int speed = slot->GetSpeed();
        // A toggle also ends fast or slow play, so the speed before it has to be kept for a
        // refusal.
        slot->SetSpeed(kNormalSpeed);
        int pause = 1;
        int leaveStep = 0;
        if (state == CPlayWndInfo::STATE_PAUSED) {
            pause = 0;
            slot->SetPlayState(CPlayWndInfo::STATE_PLAYING);
        } else if (state == CPlayWndInfo::STATE_PLAYING) {
            slot->SetPlayState(CPlayWndInfo::STATE_PAUSED);
        } else if (state == CPlayWndInfo::STATE_STEPPING) {
            pause = 0;
            // Leaving single-step mode is marked in the request's value, since its pause flag is 0
            // just as for a normal resume.
            leaveStep = 1;
            slot->SetPlayState(CPlayWndInfo::STATE_PLAYING);
        }
        const int handle = slot->GetPlayHandle();
        const int kind = KindOf(slot);
        PostRequest(MSG_PB_PAUSE, [=](LogicMsg &m) {
            PlaybackRequest request;
            request.handle = handle;
            request.kind = kind;
            request.channel = -1;
            request.flag = pause;
            request.value = leaveStep;
            request.window = wnd;
            request.To(m);
            // Written after request.To(m), outside the fields of PlaybackRequest.
            m.At(kBeforeSpeed) = speed;
            m.At(kBeforeState) = state;
        });
        return;
    }
    const bool wasPlaying = state == CPlayWndInfo::STATE_PLAYING;
    if (const auto decoder = ChannelOf(wnd)) {
        slot->SetSpeed(kNormalSpeed);
        if (state == CPlayWndInfo::STATE_STEPPING) {
            decoder->Pause(0, false);
            slot->SetPlayState(CPlayWndInfo::STATE_PLAYING);
        } else if (wasPlaying) {
            decoder->Pause(0, true);
            slot->SetPlayState(CPlayWndInfo::STATE_PAUSED);
        } else {
            decoder->Pause(0, false);
            slot->SetPlayState(CPlayWndInfo::STATE_PLAYING);
        }
    }
    // The third value is 1 when the window played before the call, so it has now been paused, and
    // 0 when it plays on.
    Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_LOCAL_PAUSED, slot->GetDeviceID(), slot->GetChannel(), wasPlaying ? 1 : 0);
}

bool CPlaybackHandle::FastPlayback(int wnd)
{
    return StepSpeed(wnd, true);
}

bool CPlaybackHandle::SlowPlayback(int wnd)
{
    return StepSpeed(wnd, false);
}

// Doubles or halves the speed by one step. The order is slot, request, decoder, host event. It
// refuses at the speed limits, in a paused window and without a decoder, and changes nothing then.
bool CPlaybackHandle::StepSpeed(int wnd, bool faster)
{
    CPlayWndInfo *slot = PlayingSlot(wnd);
    if (!slot)
        return false;
    const int speed = slot->GetSpeed();
    if ((faster ? speed >= kFastestSpeed : speed <= kSlowestSpeed)
        || slot->GetPlayState() == CPlayWndInfo::STATE_PAUSED)
        return false;
    const auto decoder = ChannelOf(wnd);
    if (!decoder)
        return false;
    // From 1024 a faster step gives 2048 and a slower one 512. The new speed goes into the
    // request, where OnAnswer compares it with the slot before it undoes the step.
    const int newSpeed = faster ? speed * 2 : speed / 2;
    slot->SetSpeed(newSpeed);
    const bool remote = IsRemote(slot);
    if (remote) {
        const int kind = KindOf(slot);
        const int handle = slot->GetPlayHandle();
        const int session = slot->GetSessionID();
        PostRequest(faster ? MSG_PB_FASTER : MSG_PB_SLOWER, [=](LogicMsg &m) {
            PlaybackStepRequest request;
            request.speed = newSpeed;
            request.kind = kind;
            request.handle = handle;
            request.session = session;
            request.window = wnd;
            request.To(m);
        });
    }
    // The channel decodes a remote stream too: it keeps its pace.
    if (faster)
        decoder->Fast(0);
    else
        decoder->Slow(0);
    Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_PLAYBACK_SPEED, slot->GetDeviceID(), slot->GetChannel(), newSpeed, 0, 0,
        remote ? 1 : 0);
    return true;
}

// perMille is expected in 0 to 1000. The slot is left as it was, so a refused seek has nothing to
// put back in OnAnswer.
void CPlaybackHandle::SeekPlayback(int wnd, int perMille)
{
    CPlayWndInfo *slot = PlayingSlot(wnd);
    if (!slot)
        return;
    if (IsRemote(slot)) {
        const int handle = slot->GetPlayHandle();
        const int kind = KindOf(slot);
        PostRequest(MSG_PB_SEEK, [=](LogicMsg &m) {
            PlaybackRequest request;
            request.handle = handle;
            request.kind = kind;
            request.channel = -1;
            // A time span cannot seek in its stream: the module reopens it from the position.
            request.flag = kind == kKindTime ? 1 : 0;
            request.value = perMille;
            request.window = wnd;
            request.To(m);
        });
        return;
    }
    // Turns thousandths into the decoder's fraction: 250 becomes 0.25.
    if (const auto decoder = ChannelOf(wnd))
        decoder->SetPlayPos(0, float(double(uint32_t(perMille)) / 1000.0));
}

void CPlaybackHandle::NextFrame(int wnd)
{
    StepFrame(wnd, true);
}

void CPlaybackHandle::PreFrame(int wnd)
{
    StepFrame(wnd, false);
}

// A remote window is marked as stepping at once, with its old state in the request for a refusal.
// A local one is marked as paused, and only if the decoder made the step. From either state
// PausePlayback goes on playing.
void CPlaybackHandle::StepFrame(int wnd, bool forward)
{
    CPlayWndInfo *slot = PlayingSlot(wnd);
    if (!slot)
        return;
    if (IsRemote(slot)) {
        const int state = slot->GetPlayState();
        slot->SetPlayState(CPlayWndInfo::STATE_STEPPING);
        const int kind = KindOf(slot);
        const int handle = slot->GetPlayHandle();
        PostRequest(forward ? MSG_PB_NEXT_FRAME : MSG_PB_PREVIOUS_FRAME, [=](LogicMsg &m) {
            PlaybackStepRequest request;
            request.kind = kind;
            request.handle = handle;
            request.window = wnd;
            request.To(m);
            m.At(kBeforeState) = state;
        });
        return;
    }
    const auto decoder = ChannelOf(wnd);
    if (decoder && (forward ? decoder->NextFrame(0) : decoder->PrevFrame(0)))
        slot->SetPlayState(CPlayWndInfo::STATE_PAUSED);
}

// Returns the play state, or 0 for an unknown window, in which case *kind is not written. kind may
// be null.
int CPlaybackHandle::GetPlaybackStatus(int wnd, int *kind)
{
    const auto center = CMessageCenter::Instance();
    const CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
    if (!slot)
        return 0;
    if (kind)
        *kind = slot->GetPlayKind();
    return slot->GetPlayState();
}

// Works only while the window plays, not when it is paused or stepping. For a local file the
// result is the decoder's own; for a remote one true says that the message was posted.
bool CPlaybackHandle::OpenSound(int wnd)
{
    CPlayWndInfo *slot = PlayingSlot(wnd);
    if (!slot || slot->GetPlayState() != CPlayWndInfo::STATE_PLAYING)
        return false;
    if (!IsRemote(slot)) {
        const auto decoder = ChannelOf(wnd);
        return decoder && decoder->OpenSound(slot->GetSessionID());
    }
    const int deviceId = slot->GetDeviceID();
    const int channel = slot->GetChannel();
    const int playKind = slot->GetPlayKind();
    const int kind = KindOf(slot);
    LogicMsg m;
    m.Id() = MSG_PB_SOUND_ON;
    // Sent as a notification instead of through PostRequest, and addressed by device and channel,
    // not by a playback handle.
    m.Kind() = LOGIC_MSG_NOTIFY;
    PlaybackSoundRequest { deviceId, channel, playKind, kind }.To(m);
    CAppThread::Post(m);
    return true;
}

bool CPlaybackHandle::CloseSound(int wnd)
{
    CPlayWndInfo *slot = PlayingSlot(wnd);
    if (!slot || slot->GetPlayState() != CPlayWndInfo::STATE_PLAYING)
        return false;
    if (!IsRemote(slot)) {
        const auto decoder = ChannelOf(wnd);
        return decoder && decoder->CloseSound(slot->GetSessionID());
    }
    LogicMsg m;
    m.Id() = MSG_PB_SOUND_OFF;
    m.Kind() = LOGIC_MSG_NOTIFY;
    PlaybackSoundRequest sound;
    sound.device = slot->GetDeviceID();
    sound.channel = slot->GetChannel();
    sound.kind = KindOf(slot);
    sound.To(m);
    CAppThread::Post(m);
    return true;
}

// True means that the window is in use, not that a size was read: without a decoder width and
// height keep what the caller put there, so set them beforehand.
bool CPlaybackHandle::GetVideoSize(int wnd, int *width, int *height)
{
    const auto center = CMessageCenter::Instance();
    const CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
    if (!slot || slot->GetPlayState() == 0)
        return false;
    if (const auto decoder = ChannelOf(wnd))
        decoder->GetPictureSize(0, width, height);
    return true;
}

// A local file's region goes straight to the decoder, a remote one's is posted with both corners.
// An idle window answers true with nothing done.
bool CPlaybackHandle::DisplayRegion(int wnd, int x1, int y1, int x2, int y2, int a, int b, uint8_t enable)
{
    const auto center = CMessageCenter::Instance();
    const CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
    if (!slot)
        return false;
    if (slot->GetPlayKind() == CPlayWndInfo::KIND_LOCAL_FILE) {
        const auto decoder = ChannelOf(wnd);
        // The leading :: is needed, because inside this method the plain name DisplayRegion means
        // the method itself.
        return decoder
            && decoder->SetDisplayRegion(
                ::DisplayRegion::Of(slot->GetHwnd(), x1, y1, x2, y2, a, b, enable != 0, slot->GetSessionID()));
    }
    if (slot->GetPlayKind() != CPlayWndInfo::KIND_PLAYBACK)
        return true;
    LogicMsg m;
    m.Id() = MSG_PB_DISPLAY_REGION;
    m.Kind() = LOGIC_MSG_NOTIFY;
    m.SetWindowHandle(slot->GetHwnd());
    DisplayRegionRequest region;
    region.device = slot->GetDeviceID();
    region.channel = slot->GetChannel();
    region.a = a;
    region.b = b;
    region.flag = enable;
    region.kind = KindOf(slot);
    region.first = { x1, y1 };
    region.second = { x2, y2 };
    region.To(m);
    CAppThread::Post(m);
    return true;
}

bool CPlaybackHandle::CaptureByWnd(int wnd, const char *path)
{
    const auto center = CMessageCenter::Instance();
    const CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
    if (!slot)
        return false;
    char picture[kTextSize] = {};
    QString file;
    // A path from the caller is used as the target; without one the name is built from the capture
    // folder and the current time down to the millisecond.
    if (path && *path) {
        utf8ToLocal8Bit(path, picture, sizeof(picture));
        file = storagePath(QString::fromUtf8(picture));
    } else {
        // Without a capture folder the picture has nowhere to go.
        const QString folder = storagePath(CDataCenter::Instance()->GetCapturePath());
        if (folder.isEmpty())
            return false;
        file = QStringLiteral("%1/%2.bmp")
                   .arg(folder, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
    }
    copyTextField(picture, sizeof(picture), file.toLocal8Bit());
    bool posted = false;
    if (slot->GetPlayKind() == CPlayWndInfo::KIND_PLAYBACK) {
        const DeviceInfoPtr device = CDataCenter::Instance()->GetDeviceInfo(slot->GetDeviceID());
        // For vendor 7 the module is asked for a picture too, with a copy of the path and a mark
        // that says whether the caller gave it. The decoder below still takes its own.
        if (device && device->Vendor == 7) {
            const int speed = slot->GetSpeed();
            const int kind = KindOf(slot);
            const int handle = slot->GetPlayHandle();
            const int session = slot->GetSessionID();
            const QByteArray given(picture);
            PostRequest(MSG_PB_CAPTURE, [&](LogicMsg &m) {
                PlaybackStepRequest request;
                request.speed = speed;
                request.kind = kind;
                request.hasPath = path && *path ? 1 : 0;
                request.handle = handle;
                request.session = session;
                request.To(m);
                PutText(m, LogicField::kText, given);
            });
            posted = true;
        }
    }
    const auto decoder = ChannelOf(wnd);
    // Without a decoder the result says whether the module was asked.
    if (!decoder)
        return posted;
    const bool captured = decoder->CapturePicture(slot->GetSessionID(), picture);
    // The host gets the address of the path, or 0 if the capture failed. The buffer is on this
    // stack, so the host has to copy the text during the callback.
    Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_CAPTURED, slot->GetDeviceID(), slot->GetChannel(), wnd,
        captured ? reinterpret_cast<intptr_t>(picture) : 0);
    return captured;
}

bool CPlaybackHandle::StartRecord(int wnd)
{
    return PostRecordRequest(wnd, true);
}

// Returns 1 or 0 for a posted or refused stop, or the write error if the module flagged one for
// this window. Reading the error clears it, so it is reported once and the next stop takes the
// normal way.
int CPlaybackHandle::StopRecord(int wnd)
{
    const auto data = CDataCenter::Instance();
    const QString key = QString::fromStdString(CPlayBackMdl::RecordErrorKey(wnd));
    if (data->GetChannelRecordFlag(key) == RecordFileNote::kWriteFailed) {
        // The module has ended it already: that is the answer, and no stop is sent.
        data->SetChannelRecordFlag(key, 0);
        return TESRA_CLIENT_ERROR_RECORD_WRITE;
    }
    return PostRecordRequest(wnd, false) ? 1 : 0;
}

// True does not always mean that a request went out: an unknown or idle window also answers true,
// as there is nothing to do. False comes for a local file, and for a start while no record folder
// is known.
bool CPlaybackHandle::PostRecordRequest(int wnd, bool start)
{
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
    if (!slot)
        return true;
    if (slot->GetPlayKind() == CPlayWndInfo::KIND_LOCAL_FILE)
        return false;
    if (slot->GetPlayKind() != CPlayWndInfo::KIND_PLAYBACK)
        return true;
    // Only a start names the folder the recording goes to; until the record
    // disks give one, nothing is recorded.
    const QByteArray folder
        = start ? pathBytes(storagePath(CRecordSettingsStore::Instance()->RecordFolder())) : QByteArray();
    if (start && folder.isEmpty())
        return false;
    slot->SetPlayState(CPlayWndInfo::STATE_STEPPING);
    const int kind = KindOf(slot);
    const int handle = slot->GetPlayHandle();
    PostRequest(start ? MSG_PB_START_LOCAL_RECORD : MSG_PB_STOP_LOCAL_RECORD, [&](LogicMsg &m) {
        PlaybackStepRequest request;
        request.kind = kind;
        request.handle = handle;
        request.window = wnd;
        request.To(m);
        // A stop carries no folder; the text field is filled for a start alone.
        if (start)
            PutText(m, LogicField::kText, folder);
    });
    return true;
}

// ---------------------------------------------------------------- downloads and conversion

void CPlaybackHandle::DownLoadNetSeries(const PlaybackFileSession &session, const QByteArray &folder)
{
    // The download gets its own handle and a copy of the session, so it runs beside whatever the
    // window plays. It takes no slot and no window map entry; its positions come through
    // OnPlayPoseNotify, not from the timer.
    const int handle = NewPlaybackHandle();
    PlaybackFileSession record = session;
    record.playbackHandle = handle;
    CSessionCache::Instance().SetFileSession(handle, record);
    PostRequest(MSG_PB_OPEN, [&](LogicMsg &m) {
        PlaybackRequest request;
        request.handle = handle;
        request.kind = kKindFileDownload;
        request.To(m);
        PutText(m, LogicField::kText, folder);
    });
}

void CPlaybackHandle::DownLoadNetTime(
    const PlaybackTimeSession &session, const QByteArray &folder, const QByteArray &text)
{
    // As for a file download, but kept as a time session, and with a second text in the request.
    const int handle = NewPlaybackHandle();
    PlaybackTimeSession record = session;
    record.playbackHandle = handle;
    CSessionCache::Instance().SetTimeSession(handle, record);
    PostRequest(MSG_PB_OPEN, [&](LogicMsg &m) {
        PlaybackRequest request;
        request.handle = handle;
        request.kind = kKindTimeDownload;
        request.To(m);
        PutText(m, LogicField::kText, folder);
        PutText(m, LogicField::kSecondText, text);
    });
}

// Only posts the close. The session stays until the module answers, so position notes that arrive
// in between still find it.
void CPlaybackHandle::StopNetSeriesDownLoad(int handle)
{
    PostRequest(MSG_PB_CLOSE, [handle](LogicMsg &m) {
        PlaybackRequest request;
        request.handle = handle;
        request.kind = kKindFileDownload;
        request.To(m);
    });
}

void CPlaybackHandle::StopNetTimeDownLoad(int handle)
{
    PostRequest(MSG_PB_CLOSE, [handle](LogicMsg &m) {
        PlaybackRequest request;
        request.handle = handle;
        request.kind = kKindTimeDownload;
        request.To(m);
    });
}

// Starts a conversion whose end OnConvertProgress reports with the source path, or with an empty
// path if flag is 0. One path is remembered at a time.
bool CPlaybackHandle::ConvertH264ToAvi(const QString &source, const QString &target, int flag)
{
    const QString kept = flag != 0 ? source : QString();
    QString before;
    {
        // The path is stored before the job starts, because the end may be reported before
        // convertH264ToAvi returns.
        QMutexLocker lock(&m_convertMutex);
        before = m_convertSource;
        m_convertSource = kept;
    }
    const auto pool = CDecodeChannelManager::Instance();
    // The user value only says that the handle asked; the handle is looked up when the end comes.
    const bool started = pool->convertH264ToAvi(source.toLocal8Bit().constData(), target.toLocal8Bit().constData(), 2,
        &CPlaybackHandle::OnConvertProgress, this);
    if (!started) {
        // A refused job must not change what a running one reports at its end.
        QMutexLocker lock(&m_convertMutex);
        // Puts the old path back only if the stored one is still this call's; another call may
        // have replaced it in the meantime.
        if (m_convertSource == kept)
            m_convertSource = before;
    }
    return started;
}

// Ignores the steps in between: 50 of 200 returns at once, 200 of 200 reports result 0, and done
// -1 reports -1.
void CPlaybackHandle::OnConvertProgress(int64_t done, int64_t total, void *user)
{
    const auto handle = Peek();
    // The converter ends with done == total, or with done -1 when it failed.
    if (!user || !handle || (done != total && done >= 0))
        return;
    QByteArray source;
    {
        // Copied under the lock, so the address given to the host stays valid even if another
        // conversion replaces the member during the callback.
        QMutexLocker lock(&handle->m_convertMutex);
        source = handle->m_convertSource.toLocal8Bit();
    }
    const intptr_t result = done == total ? 0 : -1;
    Notify(
        TESRA_EVENT_WINDOW, TESRA_WINDOW_CONVERTED, 0, 0, 0, reinterpret_cast<intptr_t>(source.constData()), 0, result);
}

// Shortens a path to what fits in the FileName field with its terminator. If the room were 10,
// "/disk/ab/c.avi" would become "ab/c.avi": after the first slash 13 characters are left, after
// the second 8. The result has no leading slash, by which LocalRecordPath knows a shortened name.
// It is empty when even the last part is too long.
QByteArray CPlaybackHandle::LocalRecordName(const QByteArray &path)
{
    const int room = int(sizeof(Tesra_RecordInfo::FileName)) - 1;
    if (path.size() <= room)
        return path;
    // The end of the path from the first folder boundary that leaves it short enough.
    for (int slash = path.indexOf('/'); slash >= 0; slash = path.indexOf('/', slash + 1)) {
        if (path.size() - (slash + 1) <= room)
            return slash + 1 < path.size() ? path.mid(slash + 1) : QByteArray();
    }
    return QByteArray();
}

// Reverses LocalRecordName: an empty name or one with a leading slash is returned as it is, any
// other is searched among the channel's records. Without a match the name itself comes back.
QByteArray CPlaybackHandle::LocalRecordPath(int deviceId, int channel, int64_t beginTime, const QByteArray &name)
{
    if (name.isEmpty() || name.startsWith('/'))
        return name;
    std::list<RecordFileEntry> rows;
    std::list<QString> paths;
    CStorageManager::Instance()->queryRecordsOfChannel(deviceId, channel, beginTime, beginTime, &rows, 0, &paths);
    // The slash in front makes the match begin at a folder boundary: "ab/c.avi" fits
    // "/disk/ab/c.avi" but not "/disk/xab/c.avi".
    const QByteArray tail = '/' + name;
    auto path = paths.begin();
    // The two lists belong together entry by entry, so both iterators move in step and the loop
    // ends with the shorter one.
    for (auto row = rows.begin(); row != rows.end() && path != paths.end(); ++row, ++path) {
        const QByteArray whole = pathBytes(*path);
        if (row->beginTime == uint32_t(beginTime) && whole.endsWith(tail))
            return whole;
    }
    return name;
}

// ---------------------------------------------------------------- answers and notifications

void CPlaybackHandle::OnAnswer(const LogicMsg &answer, const LogicMsg &request)
{
    const int id = request.Id();
    // These tests rely on the order of the message ids: pause and seek come before faster, and the
    // two frame steps after the speed steps. A new id inside this range has to fit that order.
    if (id >= MSG_PB_PAUSE && id <= MSG_PB_PREVIOUS_FRAME) {
        // The slot was changed when the request went: a refusal puts it back.
        if (answer.Result() != 0) {
            // The request is read in both layouts, and the id decides which handle counts. The
            // window is taken from the first layout for both, so it must lie at the same place in
            // each.
            const PlaybackRequest control = PlaybackRequest::From(request);
            const PlaybackStepRequest step = PlaybackStepRequest::From(request);
            const int wnd = control.window;
            const int handle = id <= MSG_PB_SEEK ? control.handle : step.handle;
            const auto center = CMessageCenter::Instance();
            CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
            // The window may have been closed or given to another playback since the request went;
            // its slot must not be changed then.
            if (slot && slot->GetPlayHandle() == handle && slot->GetPlayKind() == CPlayWndInfo::KIND_PLAYBACK) {
                if (id == MSG_PB_PAUSE) {
                    slot->SetSpeed(request.At(kBeforeSpeed));
                    slot->SetPlayState(request.At(kBeforeState));
                } else if (id == MSG_PB_FASTER || id == MSG_PB_SLOWER) {
                    const int speed = step.speed;
                    // Undone only if the slot still has the speed this request asked for; a later
                    // step or a pause has changed it otherwise. A refused step to 2048 by way of
                    // faster goes back to 1024, and the decoder is slowed by one step to match.
                    if (slot->GetSpeed() == speed) {
                        slot->SetSpeed(id == MSG_PB_FASTER ? speed / 2 : speed * 2);
                        if (const auto decoder = ChannelOf(wnd))
                            id == MSG_PB_FASTER ? decoder->Slow(0) : decoder->Fast(0);
                    }
                } else if (id >= MSG_PB_NEXT_FRAME) {
                    slot->SetPlayState(request.At(kBeforeState));
                }
            }
        }
        if (id >= MSG_PB_FASTER)
            return;
    }
    // Lets a local start that waits for a remote close go on. Counts that nobody waited for are
    // drained in PlayLocalFile before its next wait.
    m_closeSemaphore.release();
    const PlaybackRequest control = PlaybackRequest::From(request);
    // A closed time playback or download is done with its session: each
    // drew a handle of its own, never used again. A file playback's session
    // is its window's and is replaced by the window's next one.
    if (id == MSG_PB_CLOSE && (control.kind == kKindTime || control.kind == kKindTimeDownload))
        CSessionCache::Instance().RemoveTimeSession(control.handle);
    else if (id == MSG_PB_CLOSE && control.kind == kKindFileDownload)
        CSessionCache::Instance().RemoveFileSession(control.handle);
}

// The note's status field holds the session kind, which picks the kind of session to look up.
// Positions of playbacks and downloads share one handler; a stall ends the playback or the file
// download it names.
void CPlaybackHandle::OnNotify(const LogicMsg &message)
{
    const PlaybackEventNote note = PlaybackEventNote::From(message);
    const int sessionKind = note.status;
    const int handle = note.handle;
    switch (note.event) {
    case kNotifyPlayPos:
    case kNotifyDownloadPos:
        OnPlayPoseNotify(sessionKind, handle, note.value, message);
        break;
    case kNotifyStalled:
        if (sessionKind == kKindTime) {
            PlaybackTimeSession session;
            if (CSessionCache::Instance().FindTimeSession(handle, &session)) {
                RemoveWindowMapEntry(handle);
                // False means that the window has no playback with this handle any more, so no
                // closed event is sent for it.
                if (StopNetTimePlayback(handle))
                    NotifyClosed(session.deviceId, session.channel, session.wndNo, 1);
            }
        } else if (sessionKind == kKindFile) {
            PlaybackFileSession session;
            if (CSessionCache::Instance().FindFileSession(handle, &session)) {
                RemoveWindowMapEntry(session.wndNo);
                if (StopNetSeriesPlayback(handle, true))
                    NotifyClosed(session.deviceId, session.channel, session.wndNo, 1);
            }
        } else if (sessionKind == kKindFileDownload) {
            if (CSessionCache::Instance().FindFileSession(handle))
                StopNetSeriesDownLoad(handle);
        }
        // A stalled time download is left to the module.
        break;
    default:
        break;
    }
}

// For a playback only the end, 1000, leads to anything, as the timer reports its positions. For a
// download each value is passed to the host, and 1000 also asks for the close.
void CPlaybackHandle::OnPlayPoseNotify(int sessionKind, int handle, int value, const LogicMsg &message)
{
    const auto center = CMessageCenter::Instance();
    if (sessionKind == kKindFile) {
        PlaybackFileSession session;
        if (!CSessionCache::Instance().FindFileSession(handle, &session))
            return;
        const CPlayWndInfo *slot = center->GetPlaybackWndInfo(session.wndNo);
        if (!slot || slot->GetPlayHandle() != handle)
            return;
        qCDebug(lcCore) << "update playback pos" << value;
        if (value != kPositionEnd)
            return;
        // With three files, index 2 is the last and the window is closed. At index 1 the same call
        // closes that file and opens the next, and the window keeps its map entry so that the poll
        // goes on.
        const bool last = session.currentIndex + 1 >= session.files.size();
        if (last)
            RemoveWindowMapEntry(session.wndNo);
        // The list's end closes the window as a stop would, and says so.
        if (StopNetSeriesPlayback(handle, last) && last)
            NotifyClosed(session.deviceId, session.channel, session.wndNo, 1);
        return;
    }
    if (sessionKind == kKindTime) {
        PlaybackTimeSession session;
        if (!CSessionCache::Instance().FindTimeSession(handle, &session))
            return;
        const CPlayWndInfo *slot = center->GetPlaybackWndInfo(session.wndNo);
        if (!slot || slot->GetPlayHandle() != handle || value != kPositionEnd)
            return;
        RemoveWindowMapEntry(handle);
        if (StopNetTimePlayback(handle))
            NotifyClosed(session.deviceId, session.channel, session.wndNo, 1);
        return;
    }
    // The texts stay in the message while the host's callback runs.
    const intptr_t first = reinterpret_cast<intptr_t>(message.Payload());
    const intptr_t second = reinterpret_cast<intptr_t>(LogicText::Second(message));
    if (sessionKind == kKindFileDownload) {
        if (!CSessionCache::Instance().FindFileSession(handle))
            return;
        // The host hears the end before the close is asked for: the close's
        // own note (TESRA_WINDOW_FILE_DOWNLOAD_ENDED) comes from the module's
        // thread and must not overtake it, or a finished download reads as
        // one stopped short.
        const PlaybackEventNote note = PlaybackEventNote::From(message);
        Notify(
            TESRA_EVENT_WINDOW, TESRA_WINDOW_FILE_DOWNLOAD, note.value52, note.channel, handle, first, second, value);
        if (value == kPositionEnd) {
            qCDebug(lcCore) << "CPlaybackHandle::Instance()->StopNetSeriesDownLoad";
            StopNetSeriesDownLoad(handle);
        }
    } else if (sessionKind == kKindTimeDownload) {
        if (!CSessionCache::Instance().FindTimeSession(handle))
            return;
        char name[kTextSize] = {};
        // Copies one byte less than the zeroed buffer holds, so the name is terminated whatever
        // the message contains.
        std::memcpy(name, message.Payload(), sizeof(name) - 1);
        const PlaybackEventNote note = PlaybackEventNote::From(message);
        Notify(TESRA_EVENT_WINDOW, TESRA_WINDOW_TIME_DOWNLOAD, note.value52, note.channel, handle,
            reinterpret_cast<intptr_t>(name), second, value);
        qCDebug(lcCore) << "CPlaybackHandle::Instance()->OnPlayPoseNotify " << value;
        if (value == kPositionEnd) {
            RemoveWindowMapEntry(handle);
            qCDebug(lcCore) << "CPlaybackHandle::Instance()->StopNetTimeDownLoad";
            StopNetTimeDownLoad(handle);
        }
    }
}

// Enters a finished local recording in the index. The file name is the message's first text and
// the folder its second; the path between them is built from the channel and the device's name, so
// an unknown device ends it here.
void CPlaybackHandle::OnLocalRecordStop(const LogicMsg &m)
{
    const RecordFileNote note = RecordFileNote::From(m);
    const int deviceId = note.device;
    const int channel = note.channel;
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *live = center->FindWndByChannel(deviceId, channel);
    const DeviceInfoPtr device = CDataCenter::Instance()->GetDeviceInfo(deviceId);
    if (!device)
        return;
    // Done before the file name is checked, so the live window's manual record mark goes off even
    // when the message names no file.
    if (live)
        live->SetManualRecord(false);
    // The paths' bytes as they are, UTF-8 or not.
    const QString folder = pathFromBytes(fieldBytes(LogicText::Second(m), kTextSize));
    const QString fileName = pathFromBytes(fieldBytes(m.Payload(), kTextSize));
    const QString deviceName = fieldText(device->Name, sizeof(device->Name));
    const QString path = recordChannelFolder(folder, QString(), channel, deviceName) + QLatin1Char('/') + fileName;
    qCDebug(lcCore).noquote() << "CPlaybackHandle::OnNotifyLocalRecordStop  " << path;
    if (fileName.isEmpty())
        return;
    LocalRecordIndex::Recording recording;
    recording.path = path;
    recording.recordType = note.recordType;
    recording.channel = channel;
    recording.wnd = note.window;
    recording.beginTime = uint32_t(note.begin);
    recording.endTime = uint32_t(note.end);
    LocalRecordIndex::Add(recording, *device);
}
