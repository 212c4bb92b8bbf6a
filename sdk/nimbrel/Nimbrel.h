/*
 * Nimbrel: the maker's cloud account client. It logs a cloud account in,
 * lists the account's devices and adds, changes and deletes them, and asks
 * the update service about a newer client version. It speaks the cloud
 * account service of the device protocol (sdk/wire/WireProtocol.h) over TCP,
 * to loopback servers only: the account password is proven by challenge and
 * response and the devices' passwords travel sealed.
 *
 * Every call runs on the caller's thread and blocks for at most the time
 * limit given to ZelkCloudClient_Init per step. Results above 0 are success;
 * 0 and below are the NIMBREL_ERR_* codes. Texts are UTF-8.
 */
#ifndef NIMBREL_H
#define NIMBREL_H

#include <stddef.h>
#include <stdint.h>

#if defined(NIMBREL_BUILD)
#define NIMBREL_API __attribute__((visibility("default")))
#else
#define NIMBREL_API
#endif

#define NIMBREL_OK 1
#define NIMBREL_ERR_FAILED (-1) /* the service refused without a reason */
#define NIMBREL_ERR_CONNECT (-2) /* no server at the address, or not a loopback address */
#define NIMBREL_ERR_NOT_INIT (-3) /* ZelkCloudClient_Init was not called */
#define NIMBREL_ERR_TIMEOUT (-12) /* no answer within the time limit */
#define NIMBREL_ERR_NO_USER (-21) /* no such account */
#define NIMBREL_ERR_PASSWORD (-22) /* wrong account password */
#define NIMBREL_ERR_PROTOCOL (-30) /* an answer that does not parse */
#define NIMBREL_ERR_PARAM (-40) /* a null or over-long argument */
#define NIMBREL_ERR_NO_DEVICE (-41) /* the device is not one of the account's */
#define NIMBREL_ERR_DEVICE_TAKEN (-42) /* the device belongs to an account already */

/* At most this many entries are written into a device list buffer. */
#define NIMBREL_MAX_DEVICES 100
#define NIMBREL_DEFAULT_PORT 15010

#pragma pack(push, 4)

/* One device of an account, 180 bytes (list and change). */
typedef struct ZelkCloudDeviceEntry
{
    char SerialNo[20];
    char DevName[128];
    char UserName[16];
    char Password[16];
} ZelkCloudDeviceEntry;

/* A device to add to an account, 256 bytes. Port is decimal text. */
typedef struct ZelkCloudAddRecord
{
    char SerialNo[32];
    char DevName[128];
    char Address[32];
    char Port[32];
    char UserName[16];
    char Password[16];
} ZelkCloudAddRecord;

/* The answer of the update service, 1188 bytes. */
typedef struct ZelkCloudUpdateResult
{
    int32_t Status; /* the service's answer: 1 a newer version exists, 0 none */
    char Version[32];
    char Info[128];
    char Detail[1024];
} ZelkCloudUpdateResult;

/* The question to the update service, 71936 bytes. */
typedef struct ZelkCloudUpdateQuery
{
    int32_t Reserved0;
    char Product[64]; /* 4 */
    char Build[64]; /* 68 */
    uint8_t Reserved[71936 - 132];
} ZelkCloudUpdateQuery;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(ZelkCloudDeviceEntry) == 180, "ZelkCloudDeviceEntry size");
static_assert(sizeof(ZelkCloudAddRecord) == 256, "ZelkCloudAddRecord size");
static_assert(sizeof(ZelkCloudUpdateResult) == 1188, "ZelkCloudUpdateResult size");
static_assert(sizeof(ZelkCloudUpdateQuery) == 71936, "ZelkCloudUpdateQuery size");
static_assert(offsetof(ZelkCloudUpdateQuery, Build) == 68, "ZelkCloudUpdateQuery::Build");
extern "C" {
#endif

/* Where the service is: a loopback address or host name, optionally with
 * ":port", which then replaces `port`; the time limit in ms of each step
 * (connect, each answer). 1 when the server answers its hello. */
NIMBREL_API int ZelkCloudClient_Init(const char *server, int port, int timeoutMs);
/* The account's devices as ZelkCloudDeviceEntry records, at most
 * NIMBREL_MAX_DEVICES: their number (0 or more) or an error. */
NIMBREL_API int ZelkCloudClient_GetDeviceByUserName(void *buffer, const char *account, const char *password);
NIMBREL_API int ZelkCloudClient_AddDevice(ZelkCloudAddRecord record, const char *account, const char *password);
/* Changes name, user name and password of the account's device of SerialNo. */
NIMBREL_API int ZelkCloudClient_ChangeDevInfo(
    const ZelkCloudDeviceEntry *entry, const char *account, const char *password);
NIMBREL_API int ZelkCloudClient_DeleteDevice(const char *serial, const char *account, const char *password);
/* Asks the update service; fills the result and returns 1, or an error. */
NIMBREL_API int ZelkCloudClient_TestUpdate(ZelkCloudUpdateResult *result, const ZelkCloudUpdateQuery *query, int flag);

#ifdef __cplusplus
}
#endif

#endif /* NIMBREL_H */
