/*
 * Carries out talk, reboot, clock and log-clearing requests on a session kept per device.
 * OnRequest picks the handler by message id; the handler gets the session from Session(), runs the
 * operation and reports the outcome, talk straight to the host and the other commands as a
 * notification to the dispatcher. A request that ends in 0 is answered here through AnswerZero,
 * while other results are left to the base class. Sessions leave the map only in the destructor,
 * so the raw pointers that Session() returns stay valid while handlers run.
 */
#include "CDevControlMdl.h"

#include "LogicMsgViews.h"
#include "TesraLink.h"
#include "media/CDevControlSession.h"
#include "stores/CDeviceInfoManager.h"
#include "util/IModuleHost.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QMutexLocker>

#include <new>

CDevControlMdl::CDevControlMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{ }

CDevControlMdl::~CDevControlMdl()
{
    StopThread(-1);
    // A handler that overran the stop time-out still uses this object: wait for it.
    wait();
    // Deleting a session closes its talk; that happens outside the map's lock.
    std::map<QString, std::unique_ptr<CDevControlSession>> sessions;
    {
        QMutexLocker lock(&m_sessionMutex);
        sessions.swap(m_sessions);
    }
}

size_t CDevControlMdl::SessionCount() const
{
    QMutexLocker lock(&m_sessionMutex);
    return m_sessions.size();
}

// Searches by the id each session reports, not by map key. Search and insertion share one lock, so
// two callers cannot make two sessions for the same device.
CDevControlSession *CDevControlMdl::Session(int deviceId)
{
    QMutexLocker lock(&m_sessionMutex);
    for (const auto &entry : m_sessions) {
        if (entry.second->GetDeviceID() == deviceId)
            return entry.second.get();
    }
    const QString key = QString::number(deviceId);
    std::unique_ptr<CDevControlSession> session(new (std::nothrow) CDevControlSession(key, deviceId));
    // The nothrow new gives null instead of an exception when memory runs out, so callers have to
    // test the result.
    if (!session)
        return nullptr;
    // Taken before the move, which leaves the local pointer empty.
    CDevControlSession *made = session.get();
    m_sessions[key] = std::move(session);
    return made;
}

int CDevControlMdl::OnRequest(const LogicQueueMsg &message)
{
    switch (message.msg.Id()) {
    case MSG_CTRL_OPEN_TALK:
        return HandleOpenTalk(message);
    case MSG_CTRL_STOP_TALK:
        return HandleStopTalk(message, true);
    case MSG_CTRL_REBOOT:
        return HandleDeviceCommand(message, MSG_NOTE_REBOOTED);
    case MSG_CTRL_SYNC_CLOCK:
        return HandleDeviceCommand(message, MSG_NOTE_CLOCK_SYNCED);
    case MSG_CTRL_CLEAR_LOG:
        return HandleDeviceCommand(message, MSG_NOTE_LOG_CLEARED);
    default:
        return -1;
    }
}

int CDevControlMdl::OnNotify(const LogicQueueMsg &message)
{
    // The device went offline: its talk closes without event or answer.
    if (message.msg.Id() == MSG_CTRL_DEVICE_OFFLINE)
        HandleStopTalk(message, false);
    return 0;
}

int CDevControlMdl::OnAnswer(const LogicQueueMsg &, const LogicQueueMsg &)
{
    return 0;
}

// The host's event tells the cases apart: 0 started, -2 no device record, -4 channel without talk,
// -3 start failed. The return value is coarser, since -2 and -4 both come back as -1. Without a
// session the result is -1 and no event is sent.
int CDevControlMdl::HandleOpenTalk(const LogicQueueMsg &message)
{
    const TalkRequest talk = TalkRequest::From(message.msg);
    const int deviceId = talk.device;
    const int mode = talk.mode;
    const int channel = talk.channel;
    const std::shared_ptr<IModuleHost> host = IModuleHost::Current();
    CDevControlSession *session = Session(deviceId);
    if (!session)
        return -1;
    const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek();
    const DeviceInfoPtr device = store ? store->getDeviceById(deviceId) : DeviceInfoPtr();
    if (!device) {
        // Told to the host, which would otherwise wait for an answer that never comes.
        host->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_TALK_OPENED, deviceId, channel, -2, 0, 0, 0);
        return -1;
    }
    // Type 2 devices and channel -1 skip the support check. For example, channel 3 on a type 1
    // device is checked, and if unsupported ends here with event -4 before the session's format is
    // touched.
    if (device->DeviceType != 2 && channel != -1 && !session->IsChannelSupportTalk(channel)) {
        qCDebug(lcModules) << "********************Open Talk******************** result = channel not support";
        host->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_TALK_OPENED, deviceId, channel, -4, 0, 0, 0);
        return -1;
    }
    session->SetTalkFormat(mode);
    const bool started = session->StartTalk(channel);
    const int result = started ? 0 : -3;
    qCDebug(lcModules) << "********************Open Talk******************** result = " << started;
    host->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_TALK_OPENED, deviceId, channel, result, 0, 0, 0);
    if (result == 0)
        AnswerZero(message);
    return result;
}

int CDevControlMdl::HandleStopTalk(const LogicQueueMsg &message, bool report)
{
    const int deviceId = message.msg.DeviceId();
    CDevControlSession *session = Session(deviceId);
    if (!session)
        return report ? -1 : 0;
    // Here 1 means stopped and 0 means not, the reverse of opening, where 0 means started.
    const int result = session->StopTalk() ? 1 : 0;
    if (!report)
        return 0;
    qCDebug(lcModules) << "********************Stop Talk******************** result = " << result;
    IModuleHost::Current()->NotifyUser(
        TESRA_EVENT_DEVICE, TESRA_DEVICE_TALK_CLOSED, deviceId, message.msg.At(LogicField::kChannel), result, 0, 0, 0);
    if (result == 0)
        AnswerZero(message);
    return result;
}

// The notification id also selects the command: anything other than the reboot and clock ids
// clears the device log, so a new command needs its own branch. The notification carries 1 for
// done and 0 for failed, and goes out before any answer.
int CDevControlMdl::HandleDeviceCommand(const LogicQueueMsg &message, int notifyId)
{
    const int deviceId = message.msg.DeviceId();
    CDevControlSession *session = Session(deviceId);
    if (!session)
        return -1;
    bool done = false;
    if (notifyId == MSG_NOTE_REBOOTED)
        done = session->RebootDevice();
    else if (notifyId == MSG_NOTE_CLOCK_SYNCED)
        done = session->SyncTime();
    else
        done = session->ClearDevLog();
    const int result = done ? 1 : 0;
    NotifyDispatcher(notifyId, deviceId, result);
    if (result == 0)
        AnswerZero(message);
    return result;
}

void CDevControlMdl::AnswerZero(const LogicQueueMsg &request)
{
    LogicQueueMsg answer;
    MakeAnswer(request, &answer, 0);
    PushMessage(Parent(), answer);
}

void CDevControlMdl::NotifyDispatcher(int id, int deviceId, int result)
{
    LogicQueueMsg note;
    note.msg.Id() = id;
    note.msg.Kind() = LOGIC_MSG_NOTIFY;
    note.msg.DeviceId() = deviceId;
    note.msg.Result() = result;
    note.source = MODULE_DEVCTRL;
    note.dest = MODULE_DISPATCHER;
    PostMessage(note);
}
