/*
 * Turns device-control calls into request messages and turns the notifications that come back into
 * host events. A sender fills a LogicMsg, Post() hands it to CAppThread and the call returns
 * without an outcome. Results arrive separately through OnNotify(), which maps the message id to
 * an event subtype for CMessageCenter. The handle has no fields, so nothing links a notification
 * to the call that caused it except the device ID.
 */
#include "CDevCtrlHandle.h"

#include "CAppThread.h"
#include "CMessageCenter.h"
#include "modules/LogicMsgViews.h"
#include "util/CSingletonHolder.h"

namespace {

CSingletonHolder<CDevCtrlHandle> g_holder;

LogicMsg Request(LogicMsgId id, int deviceId)
{
    LogicMsg message;
    message.Id() = id;
    message.Kind() = LOGIC_MSG_REQUEST;
    message.DeviceId() = deviceId;
    return message;
}

int Post(LogicMsg &message)
{
    CAppThread::Post(message);
    // A constant, not a delivery status: callers learn nothing from it about whether the device
    // accepted the request.
    return 1;
}

} // namespace

std::shared_ptr<CDevCtrlHandle> CDevCtrlHandle::Instance()
{
    // The lambda sits inside a member function because the constructor is private.
    return g_holder.Get([] { return new CDevCtrlHandle; });
}

void CDevCtrlHandle::UnInstance()
{
    g_holder.Release();
}

int CDevCtrlHandle::StartTalk(int deviceId, int channel)
{
    LogicMsg message = Request(MSG_CTRL_OPEN_TALK, deviceId);
    TalkRequest { deviceId, 2 /* G.711 A-law */, channel }.To(message);
    return Post(message);
}

int CDevCtrlHandle::StopTalk(int deviceId, int channel)
{
    LogicMsg message = Request(MSG_CTRL_STOP_TALK, deviceId);
    message.At(LogicField::kChannel) = channel;
    return Post(message);
}

int CDevCtrlHandle::RebootDevice(int deviceId)
{
    LogicMsg message = Request(MSG_CTRL_REBOOT, deviceId);
    return Post(message);
}

int CDevCtrlHandle::SyncDeviceTime(int deviceId)
{
    LogicMsg message = Request(MSG_CTRL_SYNC_CLOCK, deviceId);
    return Post(message);
}

int CDevCtrlHandle::ClearDevLog(int deviceId)
{
    LogicMsg message = Request(MSG_CTRL_CLEAR_LOG, deviceId);
    return Post(message);
}

int CDevCtrlHandle::SendPTZCtrl(int deviceId, int channel, int command, int value, int stop)
{
    // Request() isn't used here, as the id depends on the command; the device travels in the
    // PtzRequest.
    LogicMsg message;
    message.Kind() = LOGIC_MSG_REQUEST;
    PtzRequest request;
    request.device = deviceId;
    request.channel = channel;
    request.command = command;
    // The value goes to a different field by command: command 19 with value 5 sets preset to 5 and
    // leaves request.value alone. The stop flag is used only in the last branch.
    if (command == 19) {
        message.Id() = MSG_CFG_GOTO_PRESET;
        request.preset = value;
    } else if (command == 28 || command == 29) {
        message.Id() = MSG_CFG_PTZ_TOUR;
        request.value = value;
    } else {
        // The configuration module's move handler sends the command, the
        // speed and the stop flag to the device.
        message.Id() = MSG_CFG_PTZ_MOVE;
        request.value = value;
        request.stop = stop;
    }
    request.To(message);
    return Post(message);
}

void CDevCtrlHandle::OnAnswer(const LogicMsg &, const LogicMsg &) { }

void CDevCtrlHandle::OnNotify(const LogicMsg &message)
{
    int subType = 0;
    switch (message.Id()) {
    case MSG_NOTE_REBOOTED:
        subType = TESRA_DEVICE_REBOOTED;
        break;
    case MSG_NOTE_CLOCK_SYNCED:
        subType = TESRA_DEVICE_CLOCK_SYNCED;
        break;
    case MSG_NOTE_CONTROL_RESULT:
        subType = TESRA_DEVICE_CONTROL_RESULT;
        break;
    case MSG_NOTE_LOG_CLEARED:
        subType = TESRA_DEVICE_LOG_CLEARED;
        break;
    default:
        // Returning here keeps an unmapped id from reaching the host as subtype 0.
        return; // MSG_NOTE_CONTROL_IDLE has no event
    }
    CMessageCenter::Instance()->NotifyUser(TESRA_EVENT_DEVICE, subType, message.DeviceId(), 0, message.Result());
}
