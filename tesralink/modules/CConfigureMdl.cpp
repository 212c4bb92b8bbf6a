#include "CConfigureMdl.h"

#include "adapters/ISocketInterFace.h"
#include "adapters/SocketFactory.h"
#include "stores/CDeviceInfoManager.h"

#include <cstring>

namespace {

constexpr int kPresetRecordSize = 68;

// The logged-in device's log-in handle and adapter; false when the record,
// the log-in or the adapter is missing.
bool LoggedIn(int deviceId, int *loginHandle, std::shared_ptr<ISocketInterFace> *adapter)
{
    const std::shared_ptr<CDeviceInfoManager> store = CDeviceInfoManager::Peek();
    const DeviceInfoPtr device = store ? store->getDeviceById(deviceId) : DeviceInfoPtr();
    if (!device || device->LoginHandle < 1)
        return false;
    *loginHandle = device->LoginHandle;
    *adapter = getSocketInterface(device->DeviceType, device->Vendor);
    return *adapter != nullptr;
}

} // namespace

CConfigureMdl::CConfigureMdl(CProcessBase *parent)
    : CProcessBase(parent, false)
{ }

CConfigureMdl::~CConfigureMdl()
{
    StopThread(-1);
    // A handler that overran the stop time-out still uses this object: wait for it.
    wait();
}

int CConfigureMdl::OnRequest(const LogicQueueMsg &message)
{
    switch (message.msg.Id()) {
    case 255:
        return HandleGotoPreset(message);
    case 260:
    case 261:
        return HandlePtzMove(message);
    default:
        return -1;
    }
}

int CConfigureMdl::HandlePtzMove(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    const int speed = m.At(24);
    const bool stop = m.At(52) != 0;
    int loginHandle = 0;
    std::shared_ptr<ISocketInterFace> adapter;
    if (!LoggedIn(m.DeviceId(), &loginHandle, &adapter))
        return -1;
    // Speed twice, then the stop flag as the byte after the three values.
    int32_t block[4] = { speed, speed, 0, 0 };
    reinterpret_cast<uint8_t *>(block)[12] = stop ? 1 : 0;
    const bool done = adapter->PTZControl(loginHandle, m.At(20), m.At(16), block, nullptr, 0, 0);

    // A stop is not reported; a start is, with 0 or -1.
    if (!stop) {
        LogicQueueMsg note;
        note.msg.Id() = 30;
        note.msg.Kind() = LOGIC_MSG_NOTIFY;
        note.msg.DeviceId() = m.DeviceId();
        note.msg.At(16) = m.At(16);
        note.msg.At(20) = m.At(20);
        note.msg.At(24) = done ? 0 : -1;
        note.source = MODULE_CONFIGURE;
        note.dest = MODULE_DISPATCHER;
        PostMessage(note);
    }
    if (!done)
        return -1;
    LogicQueueMsg answer;
    MakeAnswer(message, &answer, 0);
    PushMessage(Parent(), answer);
    return 0;
}

int CConfigureMdl::HandleGotoPreset(const LogicQueueMsg &message)
{
    const LogicMsg &m = message.msg;
    int loginHandle = 0;
    std::shared_ptr<ISocketInterFace> adapter;
    if (!LoggedIn(m.DeviceId(), &loginHandle, &adapter))
        return -1;
    const int32_t block[4] = { m.At(48), 2, 3, 0 };
    char preset[kPresetRecordSize] = {};
    preset[0] = static_cast<char>(m.At(16));
    if (!adapter->PTZControl(loginHandle, m.At(20), m.At(16), block, preset, sizeof(preset), 1))
        return -1;
    // Answered once either way, so the dispatcher forgets the request.
    LogicQueueMsg answer;
    MakeAnswer(message, &answer, 0);
    PushMessage(Parent(), answer);
    return 0;
}
