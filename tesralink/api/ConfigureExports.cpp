// LAN search, device configuration, device logs, upgrades and address
// changes. The configuration requests go to the configuration module and
// return 1 at once; their results come back as events of type 4.
#include "ExportHelpers.h"
#include "Setvane.h"
#include "TesraLink.h"
#include "adapters/ISocketInterFace.h"
#include "adapters/SocketFactory.h"
#include "core/CAppThread.h"
#include "core/CConfigureHandle.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "core/CMonitorHandle.h"
#include "modules/CConfigureMdl.h"
#include "modules/CLogicMdl.h"
#include "modules/LogicMsgIds.h"
#include "util/CLocalInterface.h"
#include "util/TextHelpers.h"

#include <cstring>

#include <functional>
#include <vector>

using namespace ExportHelpers;

namespace {

// Vendors 0, 8, 9 and 10 pass; vendor 1, for instance, does not, and PostDeviceLogRequest refuses
// its devices.
bool IsMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

// The device log requests: 0 for an unknown name, -1 for another vendor's device.
LogicMsg Request(LogicMsgId id, int deviceId, int value16, int value20)
{
    // The common start of the configuration messages. What the two values mean depends on the id:
    // channel and command for a configuration read, for example, but two upgrade values for
    // MSG_CFG_UPGRADE. Callers add buffer, length and flag afterwards.
    LogicMsg m;
    m.Id() = id;
    m.Kind() = LOGIC_MSG_REQUEST;
    m.DeviceId() = deviceId;
    m.At(LogicField::kArg16) = value16;
    m.At(LogicField::kArg20) = value20;
    return m;
}

// Posts to the configuration module; the result comes back as an event.
int PostRequest(LogicMsg m)
{
    // The 1 means handed over, not done. A buffer travels as a bare address, so the host must keep
    // it alive until the result event has come.
    CAppThread::Post(m);
    return 1;
}

// A notification for the login module: +44 the value, +36 the record.
int PostLoginNotify(LogicMsgId id, int value, void *record)
{
    LogicMsg m;
    m.Id() = id;
    m.Kind() = LOGIC_MSG_NOTIFY;
    // The device id field doubles as the value slot; both callers do pass a device id in it.
    m.DeviceId() = value;
    m.SetAddress36(record);
    CAppThread::Post(m);
    return 1;
}

// Reading and writing by function share this layout and differ in the message id alone. The buffer
// goes by address, but the name is copied into the payload, so the host's string may go once the
// call returns.
LogicMsg ByFunction(
    LogicMsgId id, int deviceId, int channel, int function, void *buffer, int length, int flag, const char *configName)
{
    LogicMsg m = Request(id, deviceId, channel, function);
    m.SetAddress36(buffer);
    m.At(LogicField::kArg24) = length;
    m.At(LogicField::kArg28) = flag;
    if (configName)
        copyTextField(m.Payload(), LogicMsg::kPayloadSize, QByteArray(configName));
    return m;
}

// The device at a position of the device table, logged in, with its
// adapter: 1, or -2 without a device, 0 without an adapter, -3 offline.
int DeviceAtPosition(int position, int *loginHandle, std::shared_ptr<ISocketInterFace> *adapter)
{
    // The position is an index into the table, not a device id.
    const DeviceInfoPtr device = CDataCenter::Instance()->GetDeviceAt(position);
    if (!device)
        return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
    *adapter = getSocketInterface(device->DeviceType, device->Vendor);
    if (!*adapter)
        return 0;
    // A login handle above 0 is what counts as logged in. On this way out the adapter is already
    // set but the handle is not.
    if (device->LoginHandle <= 0)
        return TESRA_CLIENT_ERROR_DEVICE_OFFLINE;
    *loginHandle = device->LoginHandle;
    // Only with this 1 are both outputs set, so callers return anything else to the host
    // unchanged.
    return 1;
}

// The device log requests: 0 for an unknown name, -1 for another vendor's
// device; else the request (its times cut to 32 bits) is posted: 0.
int PostDeviceLogRequest(LogicMsgId id, const char *deviceName, int value, int logType, int64_t begin, int64_t end,
    const std::function<void(LogicMsg &)> &fill)
{
    if (!deviceName)
        return 0;
    const DeviceInfoPtr device = CDataCenter::Instance()->GetDeviceByName(Text(deviceName));
    if (!device)
        return 0;
    if (!IsMakerVendor(device->Vendor))
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    // The message carries the device's id, so the name is resolved here, once, before posting.
    LogicMsg m = Request(id, device->DeviceID, value, logType);
    m.At(LogicField::kValue48) = static_cast<int32_t>(begin);
    m.At(LogicField::kValue52) = static_cast<int32_t>(end);
    // Adds what just one of the two log requests carries. It has to run before Post, and it runs
    // within this call, so the lambdas may capture the export's arguments by reference.
    fill(m);
    CAppThread::Post(m);
    return 0;
}

// The blocking configuration calls reach the device through the
// configuration library, which knows a device only while its configuration
// session is registered: a decoder's screen may read before any other
// configuration request has made one.
void EnsureConfigSession(int deviceId)
{
    // Peek rather than Instance: a configuration call while the library is not running must not
    // create a message centre. If a link of the chain is missing, no session is made and the
    // caller simply goes on.
    const auto center = CMessageCenter::Peek();
    CLogicMdl *router = center ? center->LogicMdl() : nullptr;
    if (CConfigureMdl *configure = router ? router->ConfigureModule() : nullptr)
        configure->EnsureSession(deviceId);
}

} // namespace

int Tesra_Client_SearchDevice(Tesra_LanDeviceInfo *buffer, int *count, bool includeKnown, int timeoutMs, int mode)
{
    CConfigureHandle::Instance()->SearchDevice(buffer, count, includeKnown, true, timeoutMs, mode);
    return 0;
}

int Tesra_Client_DevGetConfig(int position, int command, void *buffer, int length)
{
    if (!buffer)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    int loginHandle = 0;
    std::shared_ptr<ISocketInterFace> adapter;
    // The adapter is called directly on the host's thread, without a message, so its answer is the
    // return value and no event has to be awaited.
    const int found = DeviceAtPosition(position, &loginHandle, &adapter);
    if (found != 1)
        return found;
    int returned = 0;
    return adapter->GetDevConfig(loginHandle, 0, command, 0, static_cast<char *>(buffer), length, &returned, 0);
}

int Tesra_Client_DevSetConfig(int position, int command, void *buffer, int length)
{
    int loginHandle = 0;
    std::shared_ptr<ISocketInterFace> adapter;
    const int found = DeviceAtPosition(position, &loginHandle, &adapter);
    if (found != 1)
        return found;
    // As with DevGetConfig, the device is named by its table position and the adapter's own answer
    // goes straight back.
    return adapter->SetDevConfig(loginHandle, 0, command, 0, static_cast<const char *>(buffer), length, 0);
}

int Tesra_Client_QueryDeviceLogInfo(
    const char *deviceName, int value, int logType, int64_t beginTime, int64_t endTime, int subType)
{
    return PostDeviceLogRequest(MSG_CFG_LOG_PAGE, deviceName, value, logType, beginTime, endTime,
        [&](LogicMsg &m) { m.At(LogicField::kArg24) = subType; });
}

int Tesra_Client_ExportDeviceLogInfo(const char *deviceName, int value, int logType, int64_t beginTime, int64_t endTime,
    Tesra_LogExportCallback callback, intptr_t user)
{
    return PostDeviceLogRequest(MSG_CFG_LOG_EXPORT, deviceName, value, logType, beginTime, endTime, [&](LogicMsg &m) {
        // The callback takes the address slot that other requests use for a buffer, so the
        // receiver must tell them apart by the message id. The user value fits the second slot
        // because intptr_t is as wide as a pointer.
        m.SetAddress36(reinterpret_cast<const void *>(callback));
        m.SetAddress40(reinterpret_cast<const void *>(user));
    });
}

int Tesra_Client_GetDeviceConfig(int deviceId, int channel, int command, void *buffer, int length, int flag)
{
    LogicMsg m = Request(MSG_CFG_GET_CONFIG, deviceId, channel, command);
    m.SetAddress36(buffer);
    m.At(LogicField::kArg24) = length;
    m.At(LogicField::kArg28) = flag;
    return PostRequest(m);
}

int Tesra_Client_SetDeviceConfig(int deviceId, int channel, int command, void *buffer, int length)
{
    // The settings are not copied into the message: the host must leave the buffer unchanged until
    // the result has come.
    LogicMsg m = Request(MSG_CFG_SET_CONFIG, deviceId, channel, command);
    m.SetAddress36(buffer);
    m.At(LogicField::kArg24) = length;
    return PostRequest(m);
}

int Tesra_Client_GetDeviceConfig_V2(int deviceId, int, int command, void *info, int, int)
{
    if (!info || command != 63)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    // The session must exist before the Config_Module calls below, which run at once on this
    // thread rather than through a posted request.
    EnsureConfigSession(deviceId);
    // The general configuration lands in a scratch buffer that nothing here reads; the answer is
    // that of the digital channel call alone.
    std::vector<char> general(SETVANE_GENERAL_CONFIG_SIZE);
    Config_Module_GetGeneralConfigInfo(general.data(), static_cast<uint32_t>(deviceId));
    return Config_Module_GetDigChannelInfo(info, static_cast<uint32_t>(deviceId));
}

int Tesra_Client_SetDeviceConfig_V2(int deviceId, int, int command, void *info, int)
{
    if (!info || command != 63)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    EnsureConfigSession(deviceId);
    return Config_Module_SaveDigChannelInfo(info, static_cast<uint32_t>(deviceId));
}

int Tesra_Client_GetDeviceEncodeConfigBitRateValue(int deviceId, int, void *a, int b, int c, intptr_t d)
{
    LogicMsg m = Request(MSG_CFG_GET_STREAM_VALUE, deviceId, b, 52);
    m.SetAddress36(a);
    m.At(LogicField::kArg24) = c;
    // The integer travels as an address and keeps its value, since intptr_t holds a full pointer.
    m.SetAddress40(reinterpret_cast<void *>(d));
    return PostRequest(m);
}

int Tesra_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(
    int deviceId, int, void *a, int b, intptr_t c, int d, int)
{
    // Same layout as the bit rate request above, with its own message id and 53 where that one has
    // 52.
    LogicMsg m = Request(MSG_CFG_FRAME_CHANGE, deviceId, b, 53);
    m.SetAddress36(a);
    m.SetAddress40(reinterpret_cast<void *>(c));
    m.At(LogicField::kArg24) = d;
    return PostRequest(m);
}

int Tesra_Client_SearchWifiDevices(int deviceId, int channel, void *buffer)
{
    // An ordinary configuration read with command 22. The host gives no length, so its buffer must
    // hold the 4484 bytes announced here.
    LogicMsg m = Request(MSG_CFG_GET_CONFIG, deviceId, channel, 22);
    m.SetAddress36(buffer);
    m.At(LogicField::kArg24) = 4484;
    return PostRequest(m);
}

int Tesra_Client_GetChannelName(int deviceId, void *record)
{
    // No length goes with the record, so the host must pass one of the full size for this request.
    LogicMsg m = Request(MSG_CFG_CHANNEL_NAMES, deviceId, 0, 0);
    m.SetAddress36(record);
    return PostRequest(m);
}

int Tesra_Client_StartDeviceUpgrade(int deviceId, const char *file, int value1, int value2)
{
    LogicMsg m = Request(MSG_CFG_UPGRADE, deviceId, value1, value2);
    // Copied into the payload, since the upgrade starts after the call has returned and the host's
    // string may be gone by then.
    if (file)
        copyTextField(m.Payload(), LogicMsg::kPayloadSize, QByteArray(file));
    return PostRequest(m);
}

int Tesra_Client_StartDeviceBatchUpgrade(const char *file, int value, const int *devices, int count)
{
    // An empty list is refused here. The batch goes to the configuration handle instead of being
    // posted, and the handle's answer is passed on.
    if (!file || !devices || count <= 0)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return CConfigureHandle::Instance()->StartBatchUpgrade(file, value, devices, count);
}

int Tesra_Client_SetFishEyeMode(int deviceId, int value, int mode)
{
    return PostRequest(Request(MSG_CFG_FISHEYE_MODE, deviceId, value, mode));
}

int Tesra_Client_GetDecoderStatus(int deviceId, void *buffer)
{
    LogicMsg m = Request(MSG_CFG_DECODER_STATUS, deviceId, 0, 0);
    m.SetAddress36(buffer);
    return PostRequest(m);
}

// Both are answered by the login module: events (1, 15) and (1, 16). The
// record is read or written there after the call returns.
int Tesra_Client_GetAutoGetAddress(int deviceId, void *value)
{
    return PostLoginNotify(MSG_LOGIN_FREE_ADDRESS, deviceId, value);
}

int Tesra_Client_ModifyDeviceIP(int deviceId, void *value)
{
    return PostLoginNotify(MSG_LOGIN_CHANGE_ADDRESS, deviceId, value);
}

int Tesra_Client_GetOemDeviceStatusInfo(int deviceId)
{
    return PostRequest(Request(MSG_CFG_DEVICE_STATUS, deviceId, 0, 0));
}

int Tesra_Client_GetDeviceConfigByFunction(
    int deviceId, int channel, int function, void *buffer, int length, int flag, const char *configName)
{
    return PostRequest(
        ByFunction(MSG_CFG_GET_BY_FUNCTION, deviceId, channel, function, buffer, length, flag, configName));
}

int Tesra_Client_SetDeviceConfigByFunction(
    int deviceId, int channel, int function, void *buffer, int length, int flag, const char *configName)
{
    return PostRequest(
        ByFunction(MSG_CFG_SET_BY_FUNCTION, deviceId, channel, function, buffer, length, flag, configName));
}

int Tesra_Client_DeviceLoginOrLogout(int deviceId, bool login)
{
    // Checked first because the answers of the two handle calls are not used: the 1 below says
    // that the log-in or log-out was asked for, not that it worked.
    if (!CDataCenter::Instance()->GetDeviceInfo(deviceId))
        return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
    const auto handle = CMonitorHandle::Instance();
    if (login)
        handle->LoginDevice(deviceId);
    else
        handle->LogoutDevice(deviceId);
    return 1;
}

int Tesra_Client_EnableAutoModDeviceIP(int flag)
{
    const auto center = CMessageCenter::Peek();
    CLogicMdl *router = center ? center->LogicMdl() : nullptr;
    // Without a running library there is no router to hold the switch, hence 0.
    if (!router)
        return 0;
    // Only the low byte counts: 1 switches on, while 256 has a low byte of 0 and switches off.
    router->SetAutoModifyDeviceIP((flag & 0xFF) != 0);
    return 1;
}

int Tesra_Client_SetAutoModifyIP(int flag)
{
    // Kept in the data centre, so unlike the switch above it needs no router, and the whole value
    // counts: 256 is on here.
    CDataCenter::Instance()->SetAutoModifyIP(flag != 0);
    return 1;
}

int Tesra_Client_ModifyIPWithoutLogin(const char *idText, const char *address, int port, const char *mask,
    const char *gateway, const char *userName, const char *password)
{
    if (!idText || !address)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    Tesra_LanDeviceInfo lan;
    Tesra_InitLanDeviceInfo(&lan);
    // The device must be among the LAN search results. Its record is the base for the change, so
    // what the host does not give stays as found.
    const int found = CDataCenter::Instance()->FindLanDevice(Text(idText), &lan);
    if (found <= 0)
        return found;
    copyTextField(lan.IP, sizeof(lan.IP), QByteArray(address));
    copyTextField(lan.Submask, sizeof(lan.Submask), QByteArray(mask ? mask : ""));
    copyTextField(lan.Gateway, sizeof(lan.Gateway), QByteArray(gateway ? gateway : ""));

    Tesra_ModifyIPInfo request;
    // Zeroed so that a field left unset goes out empty, such as localMac when no local interface
    // is found.
    memset(&request, 0, sizeof(request));
    request.lanDevInfo = lan;
    // The port goes into the request alone. lan keeps the old one, which the update after the call
    // relies on when port is 0.
    request.lanDevInfo.TcpPort = port;
    copyTextField(request.userName, sizeof(request.userName), QByteArray(userName ? userName : ""));
    copyTextField(request.password, sizeof(request.password), QByteArray(password ? password : ""));
    request.flag = 1;
    LocalInterfaceInfo local;
    if (CLocalInterface::Get(&local))
        copyTextField(request.localMac, sizeof(request.localMac), local.mac);

    const int result = CConfigureHandle::Instance()->ModifyIPWithoutLogin(&request);
    // Written through a volatile pointer, as the compiler could drop a plain memset on a local
    // that is not read again. It must come after the call that uses the password.
    volatile char *secret = request.password;
    for (size_t i = 0; i < sizeof(request.password); ++i)
        secret[i] = 0;
    // The search results take the new address, mask and gateway only once the change succeeded, so
    // a failed one leaves the old record to try again with.
    if (result > 0) {
        // A device given a new port answers there from now on; 0 keeps it.
        if (port > 0)
            lan.TcpPort = port;
        CDataCenter::Instance()->UpdateLanDevice(Text(idText), lan);
    }
    return result;
}
