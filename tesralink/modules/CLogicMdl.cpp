/*
 * Creates the module threads, moves messages between them and the dispatcher, and takes the
 * modules down in a fixed order. Post turns a message id into a destination and queues the message
 * on the router; OnRoute then pushes it to the module, hands it to the outgoing callback, or lets
 * the base class handle it by kind when the router itself is addressed. OnNotify serves that last
 * path, spreading device and connection losses to the modules concerned. The remaining methods
 * pass calls directly to a module without queueing a message.
 */
#include "CLogicMdl.h"

#include "CAlarmMdl.h"
#include "CConfigureMdl.h"
#include "CDevControlMdl.h"
#include "CLoginDeviceMdl.h"
#include "CMonitorMdl.h"
#include "CPlayBackMdl.h"
#include "CRecordMdl.h"
#include "LogicMsgViews.h"
#include "util/LogCategories.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>

namespace {

// The time stamp goes down to milliseconds, so the log shows which shutdown step was reached last
// and how long each one took.
void StepLine(const char *text)
{
    qCDebug(lcModules).noquote() << text
                                 << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz "));
}

// Takes the pointer by reference so that the member itself becomes null, which the null tests
// elsewhere in the class rely on.
template <typename T> void SafeDelete(T *&p)
{
    delete p;
    p = nullptr;
}

} // namespace

CLogicMdl::CLogicMdl()
    : CProcessBase(this, true)
{
    m_monitorMdl = new CMonitorMdl(this);
    m_logDevMdl = new CLoginDeviceMdl(this);
    m_cfgMdl = new CConfigureMdl(this);
    m_devCtrlMdl = new CDevControlMdl(this);
    m_playbackMdl = new CPlayBackMdl(this);
    m_recordMdl = new CRecordMdl(this);
    m_alarmMdl = new CAlarmMdl;

    // Threads start only after every module exists, and the router's own starts last, so OnRoute
    // never meets a module pointer that is still unset. The record module is not started here; its
    // worker waits for StartRecordThread.
    m_monitorMdl->StartThread(QThread::InheritPriority);
    m_logDevMdl->StartThread(QThread::InheritPriority);
    m_cfgMdl->StartThread(QThread::InheritPriority);
    m_devCtrlMdl->StartThread(QThread::InheritPriority);
    m_playbackMdl->StartThread(QThread::InheritPriority);
    StartThread(QThread::InheritPriority);
}

CLogicMdl::~CLogicMdl()
{
    StepLine("StopThread() before");
    // The router stops first because its thread pushes into the modules. Then all module threads
    // stop, and only after that is any module deleted, so no running module can reach one that is
    // already gone.
    StopThread(-1);
    wait(); // the modules below must outlive any routing still under way
    StepLine("StopAllThread() before");
    StopAllThread();
    StepLine("SAFE_DELETE(m_monitorMdl) before");
    SafeDelete(m_monitorMdl);
    StepLine("SAFE_DELETE(m_logDevMdl) before");
    SafeDelete(m_logDevMdl);
    StepLine("SAFE_DELETE(m_cfgMdl) before");
    SafeDelete(m_cfgMdl);
    StepLine("SAFE_DELETE(m_devCtrlMdl) before");
    SafeDelete(m_devCtrlMdl);
    StepLine("SAFE_DELETE(m_playbackMdl) before");
    SafeDelete(m_playbackMdl);
    StepLine("SAFE_DELETE(m_alarmMdl) before");
    SafeDelete(m_alarmMdl);
    SafeDelete(m_recordMdl);
}

// Both ends of each range belong to it. An id outside all five ranges goes to the router itself.
int CLogicMdl::DestinationOf(int id)
{
    if (id >= LogicMsgRange::kLiveFirst && id <= LogicMsgRange::kLiveLast)
        return MODULE_MONITOR;
    if (id >= LogicMsgRange::kLoginFirst && id <= LogicMsgRange::kLoginLast)
        return MODULE_LOGIN;
    if (id >= LogicMsgRange::kConfigureFirst && id <= LogicMsgRange::kConfigureLast)
        return MODULE_CONFIGURE;
    if (id >= LogicMsgRange::kDevControlFirst && id <= LogicMsgRange::kDevControlLast)
        return MODULE_DEVCTRL;
    if (id >= LogicMsgRange::kPlaybackFirst && id <= LogicMsgRange::kPlaybackLast)
        return MODULE_PLAYBACK;
    return MODULE_ROUTER;
}

void CLogicMdl::Post(const LogicMsg &message)
{
    LogicQueueMsg queued;
    queued.msg = message;
    queued.source = MODULE_DISPATCHER;
    queued.dest = DestinationOf(message.Id());
    PushMessage(this, queued);
}

// Callback and user value change under one lock, and OnRoute copies them under the same lock, so a
// new callback is never paired with an old user value. A null callback makes OnRoute drop messages
// for the dispatcher.
void CLogicMdl::SetOutCallback(LogicOutCallback callback, intptr_t user)
{
    QMutexLocker lock(&m_callbackMutex);
    m_outCallback = callback;
    m_outUser = user;
}

// Stops the workers but deletes nothing and leaves the router's own thread running. Recording ends
// first, then the five message modules one after the other.
void CLogicMdl::StopAllThread()
{
    StepLine("m_recordMdl->stopRecordThread() before");
    if (m_recordMdl)
        m_recordMdl->stopRecordThread();
    StepLine("m_monitorMdl->StopThread() before");
    if (m_monitorMdl)
        m_monitorMdl->StopThread(-1);
    StepLine(" m_logDevMdl->StopThread before");
    if (m_logDevMdl)
        m_logDevMdl->StopThread(-1);
    StepLine("m_cfgMdl->StopThread() before");
    if (m_cfgMdl)
        m_cfgMdl->StopThread(-1);
    StepLine("m_devCtrlMdl->StopThread() before");
    if (m_devCtrlMdl)
        m_devCtrlMdl->StopThread(-1);
    StepLine("  m_playbackMdl->StopThread() before");
    if (m_playbackMdl)
        m_playbackMdl->StopThread(-1);
    StepLine("  m_playbackMdl->StopThread() after");
}

void CLogicMdl::StartRecordThread()
{
    if (m_recordMdl)
        m_recordMdl->startRecordThread();
}

void CLogicMdl::StopRecordThread()
{
    if (m_recordMdl)
        m_recordMdl->stopRecordThread();
}

// Answers false when the module does not exist.
bool CLogicMdl::IsLiveRecording(int deviceId, int channel) const
{
    return m_monitorMdl && m_monitorMdl->IsLiveRecording(deviceId, channel);
}

bool CLogicMdl::IsPlaybackRecording(int deviceId, int channel, int kind) const
{
    return m_playbackMdl && m_playbackMdl->IsPlaybackRecording(deviceId, channel, kind);
}

void CLogicMdl::AddReloginDevice(int deviceId)
{
    m_logDevMdl->AddReloginDevice(deviceId);
}

void CLogicMdl::AddUnreachableDevice(int deviceId)
{
    m_logDevMdl->AddUnreachableDevice(deviceId);
}

void CLogicMdl::ReloginDevice(int deviceId)
{
    m_logDevMdl->ReloginDevice(deviceId);
}

void CLogicMdl::SetAutoModifyDeviceIP(bool on)
{
    m_logDevMdl->SetAutoModifyDeviceIP(on);
}

void CLogicMdl::StartCheckLinkStatusThread()
{
    m_logDevMdl->StartCheckAllDevLinkStatus();
}

// Covers just the five modules that OnRoute forwards to; the record and alarm modules receive no
// routed messages and give null here.
CProcessBase *CLogicMdl::Module(int number) const
{
    switch (number) {
    case MODULE_MONITOR:
        return m_monitorMdl;
    case MODULE_DEVCTRL:
        return m_devCtrlMdl;
    case MODULE_PLAYBACK:
        return m_playbackMdl;
    case MODULE_CONFIGURE:
        return m_cfgMdl;
    case MODULE_LOGIN:
        return m_logDevMdl;
    default:
        return nullptr;
    }
}

int CLogicMdl::OnRoute(const LogicQueueMsg &message)
{
    switch (message.dest) {
    case MODULE_MONITOR:
    case MODULE_DEVCTRL:
    case MODULE_PLAYBACK:
    case MODULE_CONFIGURE:
    case MODULE_LOGIN:
        // Forwarded unchanged, so the receiving module still sees the original source and can
        // address its answer.
        PushMessage(Module(message.dest), message);
        return 0;
    case MODULE_DISPATCHER: {
        LogicOutCallback callback = nullptr;
        intptr_t user = 0;
        {
            QMutexLocker lock(&m_callbackMutex);
            callback = m_outCallback;
            user = m_outUser;
        }
        // Called on copies, outside the lock, so the callback may itself call SetOutCallback
        // without deadlocking. Its return value is ignored.
        if (callback)
            callback(&message, user);
        return 0;
    }
    default:
        break;
    }
    // Addressed to the router itself: handled by kind. Its request handler
    // does nothing and returns 0, so no answer goes out; it keeps no requests,
    // so answers are dropped.
    HandleByKind(message);
    return 0;
}

// Reached from OnRoute through HandleByKind for notifications addressed to the router. Ids not
// listed are ignored.
int CLogicMdl::OnNotify(const LogicQueueMsg &message)
{
    switch (message.msg.Id()) {
    case MSG_ROUTER_DEVICE_OFFLINE: {
        // A device went offline: the live-view and device-control modules
        // close what they hold open for it.
        LogicQueueMsg note;
        note.msg.Id() = MSG_LIVE_DEVICE_LOST;
        note.msg.Kind() = LOGIC_MSG_NOTIFY;
        note.msg.DeviceId() = message.msg.DeviceId();
        note.source = MODULE_ROUTER;
        note.dest = MODULE_MONITOR;
        PushMessage(m_monitorMdl, note);
        // The same note is used again: only id and destination change, while kind, device and
        // source stay as set for the live-view module. On receipt the device-control module closes
        // the talk without reporting it.
        note.msg.Id() = MSG_CTRL_DEVICE_OFFLINE;
        note.dest = MODULE_DEVCTRL;
        PushMessage(m_devCtrlMdl, note);
        break;
    }
    // Handled by a direct call into the login module, not by a queued message, so it runs on the
    // thread that is routing.
    case MSG_ROUTER_CONNECTION_LOST:
        // A lost connection named by its log-in handle and its library.
        m_logDevMdl->OnConnectionLost(
            DeviceStateNote::From(message.msg).extra, DeviceStateNote::From(message.msg).value);
        break;
    default:
        break;
    }
    return 0;
}
