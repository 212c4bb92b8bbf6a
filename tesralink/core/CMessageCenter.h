// What the dispatcher and the handles share: the host's event callback, the
// table of messages waiting for the dispatcher, the table of requests waiting
// for their answers, the window slots and the router, which it owns.
//
// The centre is shared: a caller keeps it (and its window slots) alive while
// it uses it. The router's threads are stopped by ShutDownRouter on the
// thread that shuts the library down, never by whoever lets go last.
#pragma once

#include "CPlayWndInfo.h"
#include "TesraLink.h"
#include "modules/LogicMsg.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <map>
#include <memory>

class CLogicMdl;
template <typename T> class CSingletonHolder;

class CMessageCenter
{
public:
    static std::shared_ptr<CMessageCenter> Instance();
    static std::shared_ptr<CMessageCenter> Peek();
    static void UnInstance();

    void SetCallback(Tesra_MessageCallback callback, intptr_t user);
    void GetCallback(Tesra_MessageCallback *callback, intptr_t *user) const;
    // Calls the host's event callback, when one is set, on the calling thread
    // and without any lock held, inside a CCallbackScope.
    void NotifyUser(int type, int subType, intptr_t v1 = 0, intptr_t v2 = 0, intptr_t v3 = 0, intptr_t v4 = 0,
        intptr_t v5 = 0, intptr_t v6 = 0);

    // Incoming table: messages for the dispatcher, taken lowest number first.
    uint32_t PushIncoming(const LogicMsg &message);
    int TakeIncoming(LogicMsg *out);
    // Waits until a message can be taken (0) or `stop` is set (-1).
    int WaitIncoming(LogicMsg *out, const std::atomic<bool> &stop);
    // Wakes WaitIncoming so it looks at its stop flag.
    void WakeIncoming();
    size_t IncomingCount() const;

    // Pending table: requests posted through the dispatcher, by request id.
    void AddPendingRequest(LogicMsg *message);
    int TakePendingRequest(int requestId, LogicMsg *out);
    size_t PendingCount() const;

    // The router, created (with its module threads) on first use: by the
    // dispatcher's construction, before any other thread can ask.
    CLogicMdl *GetLogicMdl();
    // The router when it exists; never creates it.
    CLogicMdl *LogicMdl() const { return m_logicMdl.load(); }
    // Stops and deletes the router and its module threads, on the calling
    // thread (the library's shut-down).
    void ShutDownRouter();

    // Window slots. Slots are never removed while the centre lives.
    CPlayWndInfo *GetWndInfo(int wnd);
    void SetLiveWnd(uintptr_t hwnd, int wnd);
    void SetPlaybackWnd(uintptr_t hwnd, int wnd);
    CPlayWndInfo *GetPlaybackWndInfo(int wnd);
    CPlayWndInfo *GetExtraWndInfo(int index);
    // Iteration over the live windows through one shared cursor: only one
    // iteration may run at a time.
    CPlayWndInfo *FirstWnd();
    CPlayWndInfo *NextWnd();
    // The first live slot that shows live video (state 1) of this channel.
    CPlayWndInfo *FindWndByChannel(int deviceId, int channel);

    // Kept here for the live-view handle: 1 while a window tour runs, and the
    // device of the open talk.
    int GetTourFlag() const { return m_tourFlag.load(); }
    void SetTourFlag(int flag) { m_tourFlag = flag; }
    int GetTalkDevice() const { return m_talkDevice.load(); }
    void SetTalkDevice(int deviceId) { m_talkDevice = deviceId; }

private:
    friend class CSingletonHolder<CMessageCenter>;
    CMessageCenter();
    ~CMessageCenter();
    CMessageCenter(const CMessageCenter &) = delete;
    CMessageCenter &operator=(const CMessageCenter &) = delete;

    using SlotMap = std::map<int, std::unique_ptr<CPlayWndInfo>>;
    static CPlayWndInfo *SetWnd(SlotMap &map, uintptr_t hwnd, int wnd);

    mutable QMutex m_callbackMutex;
    Tesra_MessageCallback m_callback = nullptr;
    intptr_t m_user = 0;

    mutable QMutex m_incomingMutex;
    QWaitCondition m_incomingReady;
    std::map<uint32_t, LogicMsg> m_incoming;
    std::atomic<uint32_t> m_incomingCounter { 0 };

    mutable QMutex m_pendingMutex;
    std::map<int32_t, LogicMsg> m_pending;
    int32_t m_pendingCounter = 0;

    std::atomic<CLogicMdl *> m_logicMdl { nullptr };

    // Guards the shape of the slot maps (a slot appears when a host registers
    // a new window); the slots' fields are read and written without it.
    mutable QMutex m_wndMutex;
    SlotMap m_liveWnds;
    SlotMap m_playbackWnds;
    std::unique_ptr<CPlayWndInfo> m_extraWnds[9];
    SlotMap::iterator m_cursor;

    std::atomic<int> m_tourFlag { 0 };
    std::atomic<int> m_talkDevice { 0 };
};
