#include "CDevCtrlHandle.h"

#include "CAppThread.h"
#include "CMessageCenter.h"
#include "util/CSingletonHolder.h"

namespace {

CSingletonHolder<CDevCtrlHandle> g_holder;

LogicMsg Request(int id, int deviceId)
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
    return 1;
}

} // namespace

std::shared_ptr<CDevCtrlHandle> CDevCtrlHandle::Instance()
{
    return g_holder.Get([] { return new CDevCtrlHandle; });
}

void CDevCtrlHandle::UnInstance()
{
    g_holder.Release();
}

int CDevCtrlHandle::StartTalk(int deviceId, int channel)
{
    LogicMsg message = Request(352, deviceId);
    message.At(16) = 2; // talk mode: G.711 A-law
    message.At(20) = channel;
    return Post(message);
}

int CDevCtrlHandle::StopTalk(int deviceId, int channel)
{
    LogicMsg message = Request(353, deviceId);
    message.At(16) = channel;
    return Post(message);
}

int CDevCtrlHandle::RebootDevice(int deviceId)
{
    LogicMsg message = Request(355, deviceId);
    return Post(message);
}

int CDevCtrlHandle::SyncDeviceTime(int deviceId)
{
    LogicMsg message = Request(356, deviceId);
    return Post(message);
}

int CDevCtrlHandle::ClearDevLog(int deviceId)
{
    LogicMsg message = Request(358, deviceId);
    return Post(message);
}

int CDevCtrlHandle::SendPTZCtrl(int deviceId, int channel, int command, int value, int stop)
{
    LogicMsg message;
    message.Kind() = LOGIC_MSG_REQUEST;
    message.DeviceId() = deviceId;
    message.At(16) = channel;
    message.At(20) = command;
    if (command == 19) {
        message.Id() = 255;
        message.At(48) = value;
    } else if (command == 28 || command == 29) {
        message.Id() = 262;
        message.At(24) = value;
    } else {
        // The configuration module's move handler sends the command, the
        // speed and the stop flag to the device.
        message.Id() = 260;
        message.At(24) = value;
        message.At(52) = stop;
    }
    return Post(message);
}

void CDevCtrlHandle::OnAnswer(const LogicMsg &, const LogicMsg &) { }

void CDevCtrlHandle::OnNotify(const LogicMsg &message)
{
    int subType = 0;
    switch (message.Id()) {
    case 27:
        subType = 7;
        break;
    case 28:
        subType = 9;
        break;
    case 29:
        subType = 8;
        break;
    case 37:
        subType = 17;
        break;
    default:
        return; // 39 has no event
    }
    CMessageCenter::Instance()->NotifyUser(1, subType, message.DeviceId(), 0, message.Result());
}
