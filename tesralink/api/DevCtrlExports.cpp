// Talk, PTZ by device, reboot, log clearing and clock synchronisation. Until
// the device-control and login modules run, no device is logged in: requests
// answer that the device is offline (-2 for an unknown one).
#include "ExportHelpers.h"
#include "TesraLink.h"
#include "core/CDataCenter.h"

using namespace ExportHelpers;

int Tesra_Client_StartTalk(int deviceId, int)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_StopTalk(int, int)
{
    return 1;
}

int Tesra_Client_SendPTZCtrl(int deviceId, int, int, int, int)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_RebootDevice(int deviceId)
{
    return DeviceUnavailable(deviceId);
}

int Tesra_Client_ClearDevLog(const char *deviceName)
{
    if (!deviceName)
        return 0;
    const DeviceInfoPtr device = CDataCenter::Instance()->GetDeviceByName(Text(deviceName));
    return device ? DeviceUnavailable(device->DeviceID) : 0;
}

int Tesra_Client_SycDeviceTime(int deviceId)
{
    return DeviceUnavailable(deviceId);
}
