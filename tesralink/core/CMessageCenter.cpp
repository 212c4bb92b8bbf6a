/*
 * Keeps the message tables, callback and window slots behind separate mutexes, so work on one does
 * not hold up the others. Messages enter through PushIncoming and leave through TakeIncoming or
 * WaitIncoming; requests are numbered by AddPendingRequest and claimed once by TakePendingRequest.
 * CMonitorHandle looks slots up while it holds its own windows mutex, so the slot mutex is the
 * inner one: code under it must not call back into the handle.
 */
#include "CMessageCenter.h"

#include "modules/CLogicMdl.h"
#include "util/CCallbackScope.h"
#include "util/CSingletonHolder.h"

#include <QMutexLocker>

namespace {
CSingletonHolder<CMessageCenter> g_holder;
}

std::shared_ptr<CMessageCenter> CMessageCenter::Instance()
{
    // The lambda sits inside a member function, which gives it access to the private constructor.
    return g_holder.Get([] { return new CMessageCenter; });
}

std::shared_ptr<CMessageCenter> CMessageCenter::Peek()
{
    return g_holder.Peek();
}

void CMessageCenter::UnInstance()
{
    g_holder.Release();
}

CMessageCenter::CMessageCenter()
{
    // Slots numbered below the limit exist from the start with handle 0, so a lookup finds them
    // before the host registers a window.
    for (int wnd = 0; wnd < TESRA_MAX_LIVE_WND; ++wnd)
        SetLiveWnd(0, wnd);
    for (int key = 0; key < 64; ++key)
        m_playbackWnds[key] = std::make_unique<CPlayWndInfo>(key);
    for (int i = 0; i < 9; ++i)
        m_extraWnds[i] = std::make_unique<CPlayWndInfo>(i);
    // Lets NextWnd, called before any FirstWnd, answer null instead of advancing an unset
    // iterator.
    m_cursor = m_liveWnds.end();
}

CMessageCenter::~CMessageCenter()
{
    // Normally shut down already; a centre used without the dispatcher (its
    // router made by a test) stops it here.
    ShutDownRouter();
}

void CMessageCenter::ShutDownRouter()
{
    // The router goes first: it stops and deletes every module thread, so
    // nothing pushes into the tables while they are freed.
    delete m_logicMdl.exchange(nullptr);
}

void CMessageCenter::SetCallback(Tesra_MessageCallback callback, intptr_t user)
{
    QMutexLocker lock(&m_callbackMutex);
    m_callback = callback;
    m_user = user;
}

void CMessageCenter::GetCallback(Tesra_MessageCallback *callback, intptr_t *user) const
{
    QMutexLocker lock(&m_callbackMutex);
    *callback = m_callback;
    *user = m_user;
}

void CMessageCenter::NotifyUser(
    int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6)
{
    Tesra_MessageCallback callback;
    intptr_t user;
    {
        // Function and user value are copied as a pair, then called unlocked, so the callback may
        // itself call SetCallback without deadlock. A call already past this block still uses the
        // old pair.
        QMutexLocker lock(&m_callbackMutex);
        callback = m_callback;
        user = m_user;
    }
    if (!callback)
        return;
    CCallbackScope scope;
    callback(type, subType, v1, v2, v3, v4, v5, v6, user);
}

uint32_t CMessageCenter::PushIncoming(const LogicMsg &message)
{
    // The number is drawn before the lock, so the dispatcher takes messages
    // in the order of their numbers, not of their locking.
    const uint32_t seq = ++m_incomingCounter;
    QMutexLocker lock(&m_incomingMutex);
    m_incoming.emplace(seq, message);
    m_incomingReady.wakeAll();
    return seq;
}

int CMessageCenter::TakeIncoming(LogicMsg *out)
{
    QMutexLocker lock(&m_incomingMutex);
    if (m_incoming.empty())
        return -1;
    // The map is ordered by number: with 7 and 9 waiting, 7 goes first.
    auto it = m_incoming.begin();
    *out = it->second;
    m_incoming.erase(it);
    return 0;
}

int CMessageCenter::WaitIncoming(LogicMsg *out, const std::atomic<bool> &stop)
{
    QMutexLocker lock(&m_incomingMutex);
    for (;;) {
        // Tested before the table, so a stop wins over waiting messages, which then stay in the
        // table.
        if (stop)
            return -1;
        if (!m_incoming.empty())
            break;
        // Releases the mutex while asleep and holds it again on return. The loop then looks again,
        // since another taker may have emptied the table.
        m_incomingReady.wait(&m_incomingMutex);
    }
    auto it = m_incoming.begin();
    *out = it->second;
    m_incoming.erase(it);
    return 0;
}

void CMessageCenter::WakeIncoming()
{
    // Set the stop flag before calling this. The lock keeps the wake from falling between the
    // waiter's test of the flag and its sleep, where it would be lost.
    QMutexLocker lock(&m_incomingMutex);
    m_incomingReady.wakeAll();
}

size_t CMessageCenter::IncomingCount() const
{
    QMutexLocker lock(&m_incomingMutex);
    return m_incoming.size();
}

void CMessageCenter::AddPendingRequest(LogicMsg *message)
{
    QMutexLocker lock(&m_pendingMutex);
    // The id is written into the caller's message before the copy is stored, so both carry the
    // same one; the first is 1.
    message->RequestId() = ++m_pendingCounter;
    m_pending[message->RequestId()] = *message;
}

int CMessageCenter::TakePendingRequest(int requestId, LogicMsg *out)
{
    QMutexLocker lock(&m_pendingMutex);
    auto it = m_pending.find(requestId);
    // An id that was already taken or never issued ends here, so a second answer to one request
    // gets -1.
    if (it == m_pending.end())
        return -1;
    // A null `out` drops the request without copying it.
    if (out)
        *out = it->second;
    m_pending.erase(it);
    return 0;
}

size_t CMessageCenter::PendingCount() const
{
    QMutexLocker lock(&m_pendingMutex);
    return m_pending.size();
}

CLogicMdl *CMessageCenter::GetLogicMdl()
{
    if (!m_logicMdl.load())
        m_logicMdl = new CLogicMdl;
    return m_logicMdl.load();
}

CPlayWndInfo *CMessageCenter::SetWnd(SlotMap &map, uintptr_t hwnd, int wnd)
{
    // Indexing adds an empty entry for a new number, filled just below. A known window keeps its
    // object and only its handle changes, so pointers handed out earlier stay valid. Apart from
    // the constructor's own setup, the caller holds m_wndMutex.
    auto &slot = map[wnd];
    if (!slot)
        slot = std::make_unique<CPlayWndInfo>(wnd);
    slot->SetHwnd(hwnd);
    return slot.get();
}

CPlayWndInfo *CMessageCenter::GetWndInfo(int wnd)
{
    QMutexLocker lock(&m_wndMutex);
    auto it = m_liveWnds.find(wnd);
    return it == m_liveWnds.end() ? nullptr : it->second.get();
}

void CMessageCenter::SetLiveWnd(uintptr_t hwnd, int wnd)
{
    QMutexLocker lock(&m_wndMutex);
    SetWnd(m_liveWnds, hwnd, wnd);
}

void CMessageCenter::SetPlaybackWnd(uintptr_t hwnd, int wnd)
{
    QMutexLocker lock(&m_wndMutex);
    SetWnd(m_playbackWnds, hwnd, wnd);
}

CPlayWndInfo *CMessageCenter::GetPlaybackWndInfo(int wnd)
{
    if (wnd < 0)
        return nullptr;
    QMutexLocker lock(&m_wndMutex);
    auto it = m_playbackWnds.find(wnd);
    return it == m_playbackWnds.end() ? nullptr : it->second.get();
}

CPlayWndInfo *CMessageCenter::GetExtraWndInfo(int index)
{
    if (index < 0 || index > 8)
        return nullptr;
    // No lock: this array is filled in the constructor and its pointers do not change afterwards.
    return m_extraWnds[index].get();
}

CPlayWndInfo *CMessageCenter::FirstWnd()
{
    QMutexLocker lock(&m_wndMutex);
    m_cursor = m_liveWnds.begin();
    return m_cursor == m_liveWnds.end() ? nullptr : m_cursor->second.get();
}

CPlayWndInfo *CMessageCenter::NextWnd()
{
    QMutexLocker lock(&m_wndMutex);
    if (m_cursor == m_liveWnds.end())
        return nullptr;
    // Inserting into the map leaves the cursor valid. A window registered during the walk is met
    // only if its number lies above the cursor: at 5, a new 400 is still visited.
    ++m_cursor;
    return m_cursor == m_liveWnds.end() ? nullptr : m_cursor->second.get();
}

CPlayWndInfo *CMessageCenter::FindWndByChannel(int deviceId, int channel)
{
    QMutexLocker lock(&m_wndMutex);
    // Runs in ascending window number, so the lowest match wins. Playback and extra slots are not
    // searched.
    for (auto &entry : m_liveWnds) {
        CPlayWndInfo *slot = entry.second.get();
        if (slot->GetPlayState() == CPlayWndInfo::STATE_PLAYING && slot->GetPlayKind() == CPlayWndInfo::KIND_LIVE
            && slot->GetDeviceID() == deviceId && slot->GetChannel() == channel)
            return slot;
    }
    return nullptr;
}
