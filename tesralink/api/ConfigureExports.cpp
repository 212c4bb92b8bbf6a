// LAN search, device configuration, device logs, upgrades and address
// changes. Until the device adapters and the login and configuration modules
// run, no device is logged in: requests on a device answer that it is
// offline (-2 for an unknown one), and the searches find nothing.
#include "ExportHelpers.h"
#include "TesraLink.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "core/CMonitorHandle.h"
#include "modules/CLogicMdl.h"

using namespace ExportHelpers;

namespace {

bool IsMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

// The device log requests: 0 for an unknown name, -1 for another vendor's device.
int DeviceLogRequest(const char *deviceName)
{
    if (!deviceName)
        return 0;
    const DeviceInfoPtr device = CDataCenter::Instance()->GetDeviceByName(Text(deviceName));
    if (!device)
        return 0;
    if (!IsMakerVendor(device->Vendor))
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return DeviceUnavailable(device->DeviceID);
}

} // namespace

int Tesra_Client_SearchDevice(Tesra_LanDeviceInfo *buffer, int *count, bool, int, int)
{
    if (!buffer || !count)
        return 0;
    // No vendor search runs yet: each contributes nothing.
    *count = 0;
    return 0;
}

int Tesra_Client_DevGetConfig(int position, int, void *buffer, int)
{
    if (!buffer)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    if (!CDataCenter::Instance()->GetDeviceAt(position))
        return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
    return 0; // no adapter for the device's vendor
}

int Tesra_Client_DevSetConfig(int position, int, void *, int)
{
    if (!CDataCenter::Instance()->GetDeviceAt(position))
        return TESRA_CLIENT_ERROR_DEVICE_NOTEXIST;
    return 0; // no adapter for the device's vendor
}

int Tesra_Client_QueryDeviceLogInfo(const char *deviceName, int, int, int64_t, int64_t, int)
{
    return DeviceLogRequest(deviceName);
}

int Tesra_Client_ExportDeviceLogInfo(
    const char *deviceName, int, int, int64_t, int64_t, Tesra_LogExportCallback, intptr_t)
{
    return DeviceLogRequest(deviceName);
}

int Tesra_Client_GetDeviceConfig(int deviceId, int, int, void *, int, int)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_SetDeviceConfig(int deviceId, int, int, void *, int)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_GetDeviceConfig_V2(int deviceId, int, int command, void *info, int, int)
{
    if (!info || command != 63)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_SetDeviceConfig_V2(int deviceId, int, int command, void *info, int)
{
    if (!info || command != 63)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_GetDeviceEncodeConfigBitRateValue(int deviceId, int, void *, int, int, int)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(int deviceId, int, void *, int, int, int, int)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_SearchWifiDevices(int deviceId, int, void *)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_GetChannelName(int deviceId, void *)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_StartDeviceUpgrade(int deviceId, const char *, int, int)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_StartDeviceBatchUpgrade(const char *file, int, const int *devices, int count)
{
    if (!file || !devices || count <= 0)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    return DeviceUnavailable(devices[0]);
}

int Tesra_Client_SetFishEyeMode(int deviceId, int, int)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_GetDecoderStatus(int deviceId, void *)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_GetAutoGetAddress(int deviceId, void *)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_ModifyDeviceIP(int deviceId, void *)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_GetOemDeviceStatusInfo(int deviceId)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_GetDeviceConfigByFunction(int deviceId, int, int, void *, int, int, const char *)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_SetDeviceConfigByFunction(int deviceId, int, int, void *, int, int, const char *)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_DeviceLoginOrLogout(int deviceId, bool login)
{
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
    if (!router)
        return 0;
    router->SetAutoModifyDeviceIP((flag & 0xFF) != 0);
    return 1;
}

int Tesra_Client_SetAutoModifyIP(int flag)
{
    CDataCenter::Instance()->SetAutoModifyIP(flag != 0);
    return 1;
}

int Tesra_Client_ModifyIPWithoutLogin(
    const char *idText, const char *, int, const char *, const char *, const char *, const char *)
{
    if (!idText)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    Tesra_LanDeviceInfo lan;
    Tesra_InitLanDeviceInfo(&lan);
    if (CDataCenter::Instance()->FindLanDevice(Text(idText), &lan) != 1)
        return 0;
    return 0; // no adapter to send the change through
}
