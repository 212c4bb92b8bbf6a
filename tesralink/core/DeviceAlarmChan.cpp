/*
 * Resolves the identifier to a device record, then the record's type and vendor to an adapter,
 * stopping with false at the first lookup that fails.
 */
#include "DeviceAlarmChan.h"

#include "CDataCenter.h"
#include "adapters/ISocketInterFace.h"
#include "adapters/SocketFactory.h"

bool setupDeviceAlarmChan(int deviceId, bool open)
{
    const DeviceInfoPtr device = CDataCenter::Instance()->GetDeviceInfo(deviceId);
    if (!device)
        return false;
    const std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(device->DeviceType, device->Vendor);
    if (!adapter)
        return false;
    return adapter->SetupAlarmChan(device->LoginHandle, open);
}
