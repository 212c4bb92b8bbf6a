#include "CAppThread.h"

#include "CAlarmHandle.h"
#include "CConfigureHandle.h"
#include "CDataCenter.h"
#include "CDevCtrlHandle.h"
#include "CLibraryModuleHost.h"
#include "CMessageCenter.h"
#include "CMonitorHandle.h"
#include "CPlaybackHandle.h"
#include "adapters/SocketFactory.h"
#include "media/CDecodeChannelManager.h"
#include "media/IDecodeHost.h"
#include "media/ISessionHost.h"
#include "modules/CLogicMdl.h"
#include "util/IModuleHost.h"
#include "modules/QueryThread.h"
#include "stores/CDeviceStatusTable.h"
#include "util/LogCategories.h"

#include <QDebug>

#include <atomic>

namespace {
std::atomic<CAppThread *> g_current { nullptr };

// What the decode channels read of the library: the host's draw callbacks and
// the OpenGL support value of the data centre, and the incoming table.
class CLibraryDecodeHost : public IDecodeHost
{
public:
    bool GetDrawCallback(int group, Tesra_DrawCallback *callback, intptr_t *user) override
    {
        const auto data = CDataCenter::Peek();
        return data && data->GetDrawCallback(group, callback, user);
    }
    int GetOpenGLSupport() override
    {
        const auto data = CDataCenter::Peek();
        return data ? data->GetOpenGLSupport() : -1;
    }
    void SetOpenGLSupport(int support) override
    {
        if (const auto data = CDataCenter::Peek())
            data->SetOpenGLSupport(support);
    }
    void PostChannelStatus(int index, int value) override
    {
        const auto center = CMessageCenter::Peek();
        if (!center)
            return;
        LogicMsg message;
        message.Id() = 14;
        message.Kind() = LOGIC_MSG_NOTIFY;
        message.At(16) = index;
        message.DeviceId() = value;
        center->PushIncoming(message);
    }
};

// What the live and playback sessions read of the library: device records,
// settings, the host's windows and its event callback.
class CLibrarySessionHost : public ISessionHost
{
public:
    bool GetDevice(int deviceId, Tesra_DeviceInfo *device) override
    {
        const auto data = CDataCenter::Peek();
        const DeviceInfoPtr info = data ? data->GetDeviceInfo(deviceId) : nullptr;
        if (!info)
            return false;
        *device = *info;
        return true;
    }
    int32_t EnsureStatusBlock(int deviceId) override
    {
        const auto data = CDataCenter::Peek();
        const DeviceInfoPtr info = data ? data->GetDeviceInfo(deviceId) : nullptr;
        if (!info)
            return 0;
        const int32_t old = info->StatusBlock;
        if (CDeviceStatusTable::Exists(old))
            return old;
        // Made outside the table lock; the change only sets the field.
        const int32_t made = CDeviceStatusTable::Create();
        int32_t block = 0;
        data->ModifyDevice(deviceId, [old, made, &block](Tesra_DeviceInfo &device) {
            if (device.StatusBlock == old)
                device.StatusBlock = made;
            block = device.StatusBlock;
        });
        if (block != made)
            CDeviceStatusTable::Free(made);
        return block;
    }
    void SetChannelByte(int deviceId, ChannelTable table, int channel, uint8_t value) override
    {
        const auto data = CDataCenter::Peek();
        if (!data || channel < 0 || channel >= 64)
            return;
        data->ModifyDevice(deviceId, [table, channel, value](Tesra_DeviceInfo &device) {
            uint8_t *bytes = table == TwoLensTable ? device.TwoLens : table == FlipTable ? device.Flip : device.Mirror;
            bytes[channel] = value;
        });
    }
    void SetStreamLogin(int deviceId, int which, int loginHandle) override
    {
        if (const auto data = CDataCenter::Peek()) {
            data->ModifyDevice(deviceId, [which, loginHandle](Tesra_DeviceInfo &device) {
                (which == 3 ? device.LoginHandle3 : device.LoginHandle2) = loginHandle;
            });
        }
    }
    int GetClientType() override
    {
        const auto data = CDataCenter::Peek();
        return data ? data->GetClientType() : 0;
    }
    int GetRecordFormat() override
    {
        const auto data = CDataCenter::Peek();
        return data ? data->GetRecordFormat() : 0;
    }
    int GetFluencyLevel() override
    {
        const auto data = CDataCenter::Peek();
        return data ? data->GetFluencyLevel() : 0;
    }
    bool GetWindow(int wnd, uintptr_t *hwnd, int *playState) override
    {
        const auto center = CMessageCenter::Peek();
        const CPlayWndInfo *info = center ? center->GetWndInfo(wnd) : nullptr;
        if (!info)
            return false;
        *hwnd = info->GetHwnd();
        *playState = info->GetPlayState();
        return true;
    }
    void CloseVideoByWnd(int wnd) override { CMonitorHandle::Instance()->CloseVideobyWnd(wnd, 0, 0); }
    void NotifyUser(
        int type, int subType, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6) override
    {
        if (const auto center = CMessageCenter::Peek())
            center->NotifyUser(type, subType, v1, v2, v3, v4, v5, v6);
    }
};

} // namespace

CAppThread *CAppThread::Current()
{
    return g_current.load();
}

void CAppThread::SetCurrent(CAppThread *thread)
{
    g_current = thread;
}

CAppThread::CAppThread()
    : m_center(CMessageCenter::Instance())
{
    // The maker's adapter, and with it its SDK, starts with the library.
    getSocketInterface(0, 0);
    IDecodeHost::Install(std::make_shared<CLibraryDecodeHost>());
    ISessionHost::Install(std::make_shared<CLibrarySessionHost>());
    // The pool outlives the dispatcher: it lives until the process ends.
    CDecodeChannelManager::Instance()->init(CDecodeChannelManager::kMaxChannels);
    // The modules reach the data and message centres through it from their first message on.
    IModuleHost::Install(std::make_shared<CLibraryModuleHost>());
    CLogicMdl *router = m_center->GetLogicMdl();
    router->SetOutCallback(&CAppThread::OnModuleMessage, reinterpret_cast<intptr_t>(this));
    m_stop = false;
    start(QThread::InheritPriority);
    QueryThread::Instance()->StartThread(QThread::InheritPriority);
    // The playback handle's thread runs from the start, so the end of a local
    // file is handled whichever thread first uses the handle.
    CPlaybackHandle::Instance();
}

CAppThread::~CAppThread()
{
    if (isRunning())
        Stop();
    // The threads that feed the dispatcher or raise events end first, here,
    // so that none of them uses what is released below, and none is left to
    // end up destroying its own thread by letting go last.
    if (const auto alarms = CAlarmHandle::Peek())
        alarms->StopThread(-1);
    if (const auto data = CDataCenter::Peek()) {
        // Never the loader thread itself: the host cannot shut down from
        // inside the load's events.
        while (!data->StopLoad()) { }
    }
    // The tour's thread posts to the router and reads the slots.
    if (const auto monitor = CMonitorHandle::Peek())
        monitor->StopTourThread();
    // Deferred searches report into the playback module: they end before it.
    QueryThread::UnInstance();
    // Its position round and end-of-file handling use the window slots and
    // the host's callbacks: it ends while the message centre is still there.
    qCDebug(lcCore) << "CPlaybackHandle::UnInstance"
             << "before";
    CPlaybackHandle::UnInstance();
    m_center->ShutDownRouter();
    CMessageCenter::UnInstance();
    qCDebug(lcCore) << "CMonitorHandle::UnInstance"
             << "before";
    CMonitorHandle::UnInstance();
    qCDebug(lcCore) << "CAlarmHandle::UnInstance"
             << "before";
    CAlarmHandle::UnInstance();
    qCDebug(lcCore) << "CConfigureHandle::UnInstance"
             << "before";
    CConfigureHandle::UnInstance();
    CDevCtrlHandle::UnInstance();
    qCDebug(lcCore) << "CDataCenter::UnInstance"
             << "before";
    CDataCenter::UnInstance();
    qCDebug(lcCore) << "CDataCenter::UnInstance"
             << "after";
    // Only the maker's adapter goes; the others keep their SDKs until the process ends.
    releaseSocketInterface(0, 0);
    releaseSocketInterface(0, 5);
    qCDebug(lcCore) << "~CAppThread"
             << "after";
}

int CAppThread::Post(LogicMsg &message)
{
    const auto center = CMessageCenter::Instance();
    CLogicMdl *router = center->LogicMdl();
    if (!router)
        return 0;
    if (message.Kind() == LOGIC_MSG_REQUEST)
        center->AddPendingRequest(&message);
    router->Post(message);
    return 0;
}

int CAppThread::OnModuleMessage(const LogicQueueMsg *message, intptr_t user)
{
    if (user && message)
        reinterpret_cast<CAppThread *>(user)->m_center->PushIncoming(message->msg);
    return 0;
}

void CAppThread::Stop()
{
    m_stop = true;
    m_center->WakeIncoming();
    wait();
}

void CAppThread::run()
{
    LogicMsg message;
    while (m_center->WaitIncoming(&message, m_stop) == 0) {
        Dispatch(message);
        message.Clear();
    }
}

void CAppThread::Dispatch(const LogicMsg &message)
{
    switch (message.Kind()) {
    case LOGIC_MSG_ANSWER:
        DispatchAnswer(message);
        break;
    case LOGIC_MSG_NOTIFY:
        DispatchNotify(message);
        break;
    default:
        break; // requests and unknown kinds are dropped
    }
}

void CAppThread::DispatchAnswer(const LogicMsg &answer)
{
    LogicMsg request;
    if (CMessageCenter::Instance()->TakePendingRequest(answer.RequestId(), &request) != 0)
        return;
    switch (answer.Id()) {
    case 152:
    case 153:
    case 154:
    case 157:
    case 158:
    case 166:
    case 170:
    case 202:
    case 286:
    case 352:
    case 353:
        CMonitorHandle::Instance()->OnAnswer(answer, request);
        break;
    case 279:
    case 280:
    case 281:
    case 282:
    case 283:
    case 284:
    case 285:
        CConfigureHandle::Instance()->OnAnswer(answer, request);
        break;
    case 402:
    case 403:
    case 404:
    case 406:
    case 407:
    case 408:
    case 409:
    case 410:
    case 411:
    case 415:
        CPlaybackHandle::Instance()->OnAnswer(answer, request);
        break;
    default:
        break; // the kept request is gone; nobody waits for this answer
    }
}

void CAppThread::DispatchNotify(const LogicMsg &m)
{
    CMessageCenter *center = m_center.get();
    // The payload address is only valid while the callback runs.
    const intptr_t payload = reinterpret_cast<intptr_t>(m.Payload());
    switch (m.Id()) {
    case 1:
    case 3:
    case 4:
    case 6:
    case 10:
    case 11:
    case 12:
    case 36:
        CMonitorHandle::Instance()->OnNotify(m);
        break;
    case 2:
        CAlarmHandle::Instance()->PushEvent(m);
        break;
    case 5:
        center->NotifyUser(8, m.At(20), m.DeviceId(), m.At(16), m.At(48), m.At(52));
        break;
    case 7:
        CPlaybackHandle::Instance()->OnNotify(m);
        break;
    case 8:
        CDataCenter::Instance()->SaveDevice(m.DeviceId());
        break;
    case 13:
        // The volume level of a channel: the window that plays it with sound
        // is found, but hosts get no event for it.
        center->FindWndByChannel(m.DeviceId(), m.At(16));
        break;
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
        CConfigureHandle::Instance()->OnNotify(m);
        break;
    case 27:
    case 28:
    case 29:
    case 37:
    case 39:
        CDevCtrlHandle::Instance()->OnNotify(m);
        break;
    case 30:
        center->NotifyUser(3, 18, m.DeviceId(), m.At(16), m.At(20), m.At(24));
        break;
    case 31:
        center->NotifyUser(3, 19, m.DeviceId(), m.At(16), m.At(20), m.At(24));
        break;
    case 32:
        center->NotifyUser(3, 20, m.DeviceId(), m.At(16), m.At(20));
        break;
    case 33:
        center->NotifyUser(4, 10, m.DeviceId(), m.At(16), m.At(20), m.At(24), m.At(28), m.At(48));
        if (m.At(16) == 2 && (m.At(24) == 0 || m.At(24) == 1))
            CConfigureHandle::Instance()->NextBatchUpgrade();
        if (m.DeviceId() == -1)
            qCDebug(lcCore) << "notification 33 for device" << m.DeviceId();
        break;
    case 35:
        CConfigureHandle::Instance()->OnDeviceNotify(m.DeviceId());
        break;
    case 38:
        center->NotifyUser(2, 4, m.DeviceId(), m.At(48));
        break;
    case 40:
        CPlaybackHandle::Instance()->OnLocalRecordStop(m);
        break;
    case 276:
        center->NotifyUser(1, 10, m.DeviceId(), 0, m.At(16), payload);
        break;
    case 277:
        center->NotifyUser(1, 11, m.DeviceId(), m.At(16), m.At(20), payload);
        break;
    case 402:
        center->NotifyUser(1, 12, m.DeviceId(), m.At(48), m.Result(), m.Result() < 0 ? 0 : payload);
        break;
    default:
        break;
    }
}
