// Talk, PTZ by device, reboot, log clearing and clock synchronisation: each
// posts its request to the device-control or configuration module and
// returns at once; the outcome comes as an event.
#include "ExportHelpers.h"
#include "TesraLink.h"
#include "core/CDataCenter.h"
#include "core/CDevCtrlHandle.h"

using namespace ExportHelpers;

int Tesra_Client_StartTalk(int deviceId, int channel)
{
    return CDevCtrlHandle::Instance()->StartTalk(deviceId, channel);
}

int Tesra_Client_StopTalk(int deviceId, int channel)
{
    return CDevCtrlHandle::Instance()->StopTalk(deviceId, channel);
}

int Tesra_Client_SendPTZCtrl(int deviceId, int channel, int command, int value, int stop)
{
    return CDevCtrlHandle::Instance()->SendPTZCtrl(deviceId, channel, command, value, stop);
}

int Tesra_Client_RebootDevice(int deviceId)
{
    return CDevCtrlHandle::Instance()->RebootDevice(deviceId);
}

int Tesra_Client_ClearDevLog(const char *deviceName)
{
    if (!deviceName)
        return 0;
    const DeviceInfoPtr device = CDataCenter::Instance()->GetDeviceByName(Text(deviceName));
    return device ? CDevCtrlHandle::Instance()->ClearDevLog(device->DeviceID) : 0;
}

int Tesra_Client_SycDeviceTime(int deviceId)
{
    return CDevCtrlHandle::Instance()->SyncDeviceTime(deviceId);
}
