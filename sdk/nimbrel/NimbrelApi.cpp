// The exported functions: each hands its call to the one client.
#include "CNimbrelClient.h"
#include "Nimbrel.h"

int ZelkCloudClient_Init(const char *server, int port, int timeoutMs)
{
    return CNimbrelClient::Instance().Init(server, port, timeoutMs);
}

// The call carries no buffer size, so the caller must provide room for a full list of
// NIMBREL_MAX_DEVICES entries: 100 of 180 bytes, 18000 bytes.
int ZelkCloudClient_GetDeviceByUserName(void *buffer, const char *account, const char *password)
{
    return CNimbrelClient::Instance().ListDevices(buffer, account, password);
}

// The record arrives by value, all 256 bytes of it, and goes on by reference to this copy, which
// lasts until the blocking call returns.
int ZelkCloudClient_AddDevice(ZelkCloudAddRecord record, const char *account, const char *password)
{
    return CNimbrelClient::Instance().AddDevice(record, account, password);
}

int ZelkCloudClient_ChangeDevInfo(const ZelkCloudDeviceEntry *entry, const char *account, const char *password)
{
    return CNimbrelClient::Instance().ChangeDevice(entry, account, password);
}

int ZelkCloudClient_DeleteDevice(const char *serial, const char *account, const char *password)
{
    return CNimbrelClient::Instance().DeleteDevice(serial, account, password);
}

// The last argument has no name because its value is ignored: each flag gives the same question.
int ZelkCloudClient_TestUpdate(ZelkCloudUpdateResult *result, const ZelkCloudUpdateQuery *query, int)
{
    return CNimbrelClient::Instance().TestUpdate(result, query);
}
