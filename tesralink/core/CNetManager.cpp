/*
 * Packs a record search into one request message and posts it through CAppThread; the caller gets
 * no result from the call.
 */
#include "CNetManager.h"

#include "CAppThread.h"
#include "modules/LogicMsgViews.h"

CNetManager &CNetManager::Instance()
{
    static CNetManager *manager = new CNetManager;
    return *manager;
}

void CNetManager::QueryDeviceRecord(
    int deviceId, int channel, int64_t beginTime, int64_t endTime, int recordType, int searchId, int searchOption)
{
    // Cut to its low byte before the picture test: 263 becomes 7 and -1 becomes 255, and both ask
    // for pictures.
    const uint8_t type = static_cast<uint8_t>(recordType);
    LogicMsg message;
    message.Id() = MSG_PB_RECORD_SEARCH;
    message.Kind() = LOGIC_MSG_REQUEST;
    RecordSearchRequest search;
    search.device = deviceId;
    search.channel = static_cast<uint8_t>(channel);
    search.pictures = type >= 7 ? 1 : 0;
    search.recordType = type;
    search.searchId = searchId;
    search.option = searchOption;
    search.begin = static_cast<int32_t>(beginTime);
    search.end = static_cast<int32_t>(endTime);
    search.To(message);
    // The file name text at +60 stays empty.
    CAppThread::Post(message);
}
