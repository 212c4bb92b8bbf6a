#include "CNetManager.h"

#include "CAppThread.h"
#include "modules/LogicMsg.h"

CNetManager &CNetManager::Instance()
{
    static CNetManager *manager = new CNetManager;
    return *manager;
}

void CNetManager::QueryDeviceRecord(
    int deviceId, int channel, int64_t beginTime, int64_t endTime, int recordType, int searchId, int searchOption)
{
    const uint8_t type = static_cast<uint8_t>(recordType);
    LogicMsg message;
    message.Id() = 402;
    message.Kind() = LOGIC_MSG_REQUEST;
    message.At(16) = static_cast<uint8_t>(channel);
    message.At(20) = type >= 7 ? 1 : 0;
    message.At(24) = type;
    message.At(28) = searchId;
    message.At(32) = searchOption;
    message.DeviceId() = deviceId;
    message.At(48) = 0;
    message.At(52) = static_cast<int32_t>(beginTime);
    message.At(56) = static_cast<int32_t>(endTime);
    // The file name text at +60 stays empty.
    CAppThread::Post(message);
}
