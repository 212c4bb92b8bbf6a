#include "CPlaybackHandle.h"

#include "CAppThread.h"
#include "CMessageCenter.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"
#include "media/PlaybackFileSession.h"
#include "media/PlaybackTimeSession.h"
#include "modules/CSessionCache.h"
#include "util/CSingletonHolder.h"

#include <QDebug>
#include <QMutexLocker>

#include <atomic>
#include <climits>
#include <cstring>
#include <functional>

namespace {

CSingletonHolder<CPlaybackHandle> g_holder;
std::atomic<int> g_nextHandle { CPlaybackHandle::kFirstDrawnHandle };

constexpr int kNotifyPlayPos = 3;
constexpr int kNotifyDownloadPos = 4;
constexpr int kNotifyStalled = 9;
constexpr int kKindFile = 0;
constexpr int kKindTime = 1;
constexpr int kPositionEnd = 1000;

void PostRequest(int id, const std::function<void(LogicMsg &)> &fill)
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
    item.localFlag = record.Stream == 0 ? 1 : 0;
    item.playbackValue = record.Ext24;
    item.recordType = static_cast<uint8_t>(record.RecordType);
    item.channel = static_cast<uint8_t>(record.Channel);
    item.beginTime = static_cast<uint32_t>(record.BeginTime);
    item.endTime = static_cast<uint32_t>(record.EndTime);
    std::memcpy(item.fileName, record.FileName, sizeof(item.fileName));
    item.fileName[sizeof(item.fileName) - 1] = '\0';
    item.fileSize = static_cast<uint32_t>(record.FileSize);
    return item;
}

} // namespace

std::shared_ptr<CPlaybackHandle> CPlaybackHandle::Instance()
{
    return g_holder.Get([] { return new CPlaybackHandle; });
}

std::shared_ptr<CPlaybackHandle> CPlaybackHandle::Peek()
{
    return g_holder.Peek();
}

void CPlaybackHandle::UnInstance()
{
    g_holder.Release();
}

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

std::map<int, int> CPlaybackHandle::WindowMap() const
{
    QMutexLocker lock(&m_windowMapMutex);
    return m_windowMap;
}

void CPlaybackHandle::NotifyClosed(int deviceId, int channel, int wnd, int remote)
{
    if (const auto center = CMessageCenter::Peek())
        center->NotifyUser(3, 15, deviceId, channel, 1, 0, wnd, remote);
}

// ---------------------------------------------------------------- starts

int CPlaybackHandle::PlaybackByFile(
    int wnd, const Tesra_RecordInfo *files, int count, int64_t startTime, Tesra_PlayPosCallback callback, intptr_t user)
{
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
    session.playbackHandle = wnd;
    session.wndNo = wnd;
    session.hwnd = slot->GetHwnd();
    session.deviceId = files[0].DeviceID;
    session.channel = files[0].Channel;
    session.startTime = startTime;
    for (int i = 0; i < count; ++i) {
        session.files.append(ItemOf(files[i]));
        session.playerKind = files[i].Ext32;
    }
    if (files[0].Stream != 0)
        PlayNetSeries(session);
    else
        PlayLocalFile(session);
    return 1;
}

void CPlaybackHandle::PlayNetSeries(const PlaybackFileSession &session)
{
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *slot = center->GetPlaybackWndInfo(session.wndNo);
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
    PostRequest(403, [handle](LogicMsg &m) {
        m.At(16) = handle;
        m.At(20) = kKindFile;
    });
    center->NotifyUser(3, 15, session.deviceId, session.channel, 0, 0, session.wndNo, 1);
}

void CPlaybackHandle::PlayLocalFile(const PlaybackFileSession &session)
{
    // Local files are played by the window's decode channel without the module.
    qDebug() << "CPlaybackHandle::PlayLocalFile" << session.wndNo << session.files.size();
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

void CPlaybackHandle::PlayNetTime(PlaybackTimeSession session)
{
    const int wnd = session.wndNo;
    ClosePlaybackByWnd(wnd);
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
    if (!slot)
        return;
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
    CSessionCache::Instance().SetTimeSession(handle, session);
    SetWindowMapEntry(handle, wnd);
    PostRequest(403, [handle](LogicMsg &m) {
        m.At(16) = handle;
        m.At(20) = kKindTime;
    });
}

// ---------------------------------------------------------------- stops

int CPlaybackHandle::StopAllPlayback()
{
    for (int wnd = 256; wnd < 320; ++wnd)
        ClosePlaybackByWnd(wnd);
    return 1;
}

void CPlaybackHandle::ClosePlaybackByWnd(int wnd)
{
    const auto center = CMessageCenter::Instance();
    CPlayWndInfo *slot = center->GetPlaybackWndInfo(wnd);
    const int kind = slot ? slot->GetPlayKind() : 0;
    if (kind != CPlayWndInfo::KIND_PLAYBACK && kind != CPlayWndInfo::KIND_LOCAL_FILE) {
        m_closeSemaphore.release();
        return;
    }
    const int deviceId = slot->GetDeviceID();
    const int channel = slot->GetChannel();
    if (kind == CPlayWndInfo::KIND_PLAYBACK) {
        const int handle = slot->GetPlayHandle();
        bool posted = false;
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
        decoder->CloseSound(0);
        qDebug() << "________StopPreview______0";
        decoder->Stop(0, 0);
        decoder->CloseFile(0);
    }
    RemoveWindowMapEntry(wnd);
    slot->Reset();
    {
        QMutexLocker lock(&m_localWndMutex);
        m_localWnds.remove(wnd);
    }
    center->NotifyUser(3, 15, deviceId, channel, 1, 0, wnd, 0);
    m_closeSemaphore.release();
}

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
    PostRequest(404, [=](LogicMsg &m) {
        m.At(16) = handle;
        m.At(20) = kKindFile;
        m.At(28) = channel;
        m.At(44) = closing ? 1 : 0;
        m.At(52) = wnd;
        m.At(56) = deviceId;
    });
    if (closing) {
        slot->Reset();
        return true;
    }
    CSessionCache::Instance().ModifyFileSession(handle, [nextIndex](PlaybackFileSession &record) {
        record.currentIndex = nextIndex == -1 ? record.currentIndex + 1 : nextIndex;
    });
    if (nextIndex == -1)
        slot->SetSpeed(1024);
    PostRequest(403, [handle](LogicMsg &m) {
        m.At(16) = handle;
        m.At(20) = kKindFile;
    });
    return true;
}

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
    PostRequest(404, [=](LogicMsg &m) {
        m.At(16) = handle;
        m.At(20) = kKindTime;
        m.At(28) = -1;
        m.At(52) = wnd;
    });
    slot->Reset();
    return true;
}

// ---------------------------------------------------------------- answers and notifications

void CPlaybackHandle::OnAnswer(const LogicMsg &, const LogicMsg &request)
{
    m_closeSemaphore.release();
    if (request.Id() == 404 && request.At(20) == kKindTime)
        CSessionCache::Instance().RemoveTimeSession(request.At(16));
}

void CPlaybackHandle::OnNotify(const LogicMsg &message)
{
    const int event = message.At(16);
    const int sessionKind = message.At(20);
    const int handle = message.DeviceId();
    switch (event) {
    case kNotifyPlayPos:
    case kNotifyDownloadPos:
        OnPlayPoseNotify(sessionKind, handle, message.At(48));
        break;
    case kNotifyStalled:
        if (sessionKind == kKindTime) {
            PlaybackTimeSession session;
            if (CSessionCache::Instance().FindTimeSession(handle, &session)) {
                RemoveWindowMapEntry(handle);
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
        }
        // A stalled file download is the download half's (kind 2); time downloads stay.
        break;
    default:
        break;
    }
}

void CPlaybackHandle::OnPlayPoseNotify(int sessionKind, int handle, int value)
{
    const auto center = CMessageCenter::Instance();
    if (sessionKind == kKindFile) {
        PlaybackFileSession session;
        if (!CSessionCache::Instance().FindFileSession(handle, &session))
            return;
        const CPlayWndInfo *slot = center->GetPlaybackWndInfo(session.wndNo);
        if (!slot || slot->GetPlayHandle() != handle)
            return;
        qDebug() << "update playback pos" << value;
        if (value != kPositionEnd)
            return;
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
    }
    // Sessions of kinds 2 and 3 report download progress: the download half's.
}

void CPlaybackHandle::OnLocalRecordStop(const LogicMsg &) { }
