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
#include "modules/LogicMsgViews.h"
#include "modules/QueryThread.h"
#include "stores/CDeviceStatusTable.h"
#include "util/IModuleHost.h"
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
        message.Id() = MSG_NOTE_DECODE_CHANNEL;
        message.Kind() = LOGIC_MSG_NOTIFY;
        message.At(LogicField::kArg16) = index;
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
    // The host is told until Tesra_Client_UnInit returns: what the stores
    // released below say as they end (the record index's recordings that
    // could not be indexed, (7, 1)) reaches it through the centre that
    // follows, which keeps its callback.
    Tesra_MessageCallback callback = nullptr;
    intptr_t user = 0;
    m_center->GetCallback(&callback, &user);
    CMessageCenter::UnInstance();
    CMessageCenter::Instance()->SetCallback(callback, user);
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
    case MSG_LIVE_CLOSE_BY_WINDOW:
    case MSG_LIVE_CLOSE_BY_CHANNEL:
    case MSG_LIVE_CLOSE_BY_DEVICE:
    case MSG_LIVE_START_MANUAL_RECORD:
    case MSG_LIVE_STOP_MANUAL_RECORD:
    case MSG_LIVE_RESERVED:
    case MSG_LIVE_CAPTURE:
    case MSG_LOGIN_DEVICE:
    case MSG_CFG_LOGIN_THEN_READ:
    case MSG_CTRL_OPEN_TALK:
    case MSG_CTRL_STOP_TALK:
        CMonitorHandle::Instance()->OnAnswer(answer, request);
        break;
    case MSG_CFG_READ_DEVICE_CONFIG:
    case MSG_CFG_UNUSED_280:
    case MSG_CFG_GET_DIGITAL_TOUR:
    case MSG_CFG_SET_DIGITAL_TOUR:
    case MSG_CFG_UNUSED_283:
    case MSG_CFG_READ_DECODER_STATE:
    case MSG_CFG_UNUSED_285:
        CConfigureHandle::Instance()->OnAnswer(answer, request);
        break;
    case MSG_PB_RECORD_SEARCH:
    case MSG_PB_OPEN:
    case MSG_PB_CLOSE:
    case MSG_PB_PAUSE:
    case MSG_PB_SEEK:
    case MSG_PB_FASTER:
    case MSG_PB_SLOWER:
    case MSG_PB_NEXT_FRAME:
    case MSG_PB_PREVIOUS_FRAME:
    case MSG_PB_NO_OPERATION:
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
    case MSG_NOTE_DEVICE_STATE:
    case MSG_NOTE_LIVE_OPEN_RESULT:
    case MSG_NOTE_LIVE_WINDOW_TAKEN:
    case MSG_NOTE_ALARM_LINK_DONE:
    case MSG_NOTE_LIVE_SPARE_6:
    case MSG_NOTE_LIVE_RECORD_FILE:
    case MSG_NOTE_LIVE_SPARE_11:
    case MSG_NOTE_NO_DISK:
    case MSG_NOTE_CONNECTION_LOST:
    case MSG_NOTE_SUB_STREAM_LOST:
        CMonitorHandle::Instance()->OnNotify(m);
        break;
    case MSG_NOTE_DEVICE_ALARM:
        CAlarmHandle::Instance()->PushEvent(m);
        break;
    case MSG_NOTE_HOST_ALARM: {
        const HostAlarmNote alarm = HostAlarmNote::From(m);
        center->NotifyUser(TESRA_EVENT_ALARM, alarm.alarmType, alarm.device, alarm.channel, alarm.time, alarm.state);
        break;
    }
    case MSG_NOTE_PLAYBACK_EVENT:
        CPlaybackHandle::Instance()->OnNotify(m);
        break;
    case MSG_NOTE_DEVICE_CHANNELS:
        CDataCenter::Instance()->SaveDevice(m.DeviceId());
        break;
    case MSG_NOTE_CHANNEL_VOLUME:
        // The volume level of a channel: the window that plays it with sound
        // is found, but hosts get no event for it.
        center->FindWndByChannel(m.DeviceId(), m.At(LogicField::kChannel));
        break;
    case MSG_NOTE_CONFIG_READ:
    case MSG_NOTE_CONFIG_SAVED:
    case MSG_NOTE_CONFIG_SAVED_NAMED:
    case MSG_NOTE_STREAM_RATE:
    case MSG_NOTE_CHANNEL_NAMES:
    case MSG_NOTE_DECODER_STATUS:
    case MSG_NOTE_FISHEYE:
    case MSG_NOTE_OEM_STATUS:
    case MSG_NOTE_READ_BY_FUNCTION:
    case MSG_NOTE_SAVED_BY_FUNCTION:
    case MSG_NOTE_ENCODE_RATE:
        CConfigureHandle::Instance()->OnNotify(m);
        break;
    case MSG_NOTE_REBOOTED:
    case MSG_NOTE_CLOCK_SYNCED:
    case MSG_NOTE_CONTROL_RESULT:
    case MSG_NOTE_LOG_CLEARED:
    case MSG_NOTE_CONTROL_IDLE:
        CDevCtrlHandle::Instance()->OnNotify(m);
        break;
    case MSG_NOTE_PTZ_RESULT: {
        const ChannelNote ptz = ChannelNote::From(m);
        center->NotifyUser(TESRA_EVENT_WINDOW, TESRA_WINDOW_PTZ_RESULT, ptz.device, ptz.channel, ptz.value, ptz.extra);
        break;
    }
    case MSG_NOTE_SOUND_STATE: {
        const ChannelNote sound = ChannelNote::From(m);
        center->NotifyUser(
            TESRA_EVENT_WINDOW, TESRA_WINDOW_SOUND, sound.device, sound.channel, sound.value, sound.extra);
        break;
    }
    case MSG_NOTE_COLOR_SET: {
        const ChannelNote color = ChannelNote::From(m);
        center->NotifyUser(TESRA_EVENT_WINDOW, TESRA_WINDOW_COLOR_SET, color.device, color.channel, color.value);
        break;
    }
    case MSG_NOTE_UPGRADE_PROGRESS: {
        const UpgradeNote upgrade = UpgradeNote::From(m);
        center->NotifyUser(TESRA_EVENT_CONFIG, TESRA_CONFIG_UPGRADE, upgrade.device, upgrade.type, upgrade.progress,
            upgrade.state, upgrade.error, upgrade.handle);
        if (upgrade.type == 2 && (upgrade.state == 0 || upgrade.state == 1))
            CConfigureHandle::Instance()->NextBatchUpgrade();
        if (upgrade.device == -1)
            qCDebug(lcCore) << "notification 33 for device" << upgrade.device;
        break;
    }
    case MSG_NOTE_DEVICE_LOGGED_OUT:
        CConfigureHandle::Instance()->OnDeviceNotify(m.DeviceId());
        break;
    case MSG_NOTE_PLAYBACK_RECORD_END:
        CPlaybackHandle::Instance()->OnLocalRecordStop(m);
        break;
    case MSG_CFG_LOG_PAGE: {
        const DeviceLogNote entry = DeviceLogNote::From(m);
        center->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_LOG_ENTRY, entry.device, 0, entry.count, payload);
        break;
    }
    case MSG_CFG_LOG_PAGING: {
        const DeviceLogNote paging = DeviceLogNote::From(m);
        center->NotifyUser(
            TESRA_EVENT_DEVICE, TESRA_DEVICE_LOG_PAGING, paging.device, paging.count, paging.next, payload);
        break;
    }
    case MSG_PB_RECORD_SEARCH: {
        const RecordSearchResult found = RecordSearchResult::From(m);
        center->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_RECORD_FOUND, found.device, found.channel, found.result,
            found.result < 0 ? 0 : payload);
        break;
    }
    default:
        break;
    }
}
