/*
 * TesraLink: the request records of the network diagnostics commands of
 * Tesra_Client_GetDeviceConfig / Tesra_Client_SetDeviceConfig (350 to 354,
 * 362). Same conventions as TesraLink.h: little-endian, fixed sizes; a field
 * that carries a pointer is pointer-sized, so those records are larger on a
 * 64-bit build and state both sizes. Pass sizeof as the length.
 */
#ifndef TESRALINK_DIAGNOSTICS_H
#define TESRALINK_DIAGNOSTICS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define TESRA_DIAG_STATIC_ASSERT static_assert
#else
#define TESRA_DIAG_STATIC_ASSERT _Static_assert
#endif

/* Command 350 (read; write: the enabled byte of the whole record) and 351
 * (write one channel entry: its MAC names the camera whose log is reset):
 * the lost-connection log of a recorder's network cameras. Texts are
 * NUL-padded and may fill their arrays without a terminator. */
typedef struct Tesra_LostConetChannelInfo
{
    int32_t Channel; /* 0 */
    int32_t LostCount; /* 4 */
    int32_t FirstRecord; /* 8: index of the channel's first drop record */
    char IPAddr[32]; /* 12 */
    char GatewayAddr[32]; /* 44 */
    char MacAddr[32]; /* 76 */
} Tesra_LostConetChannelInfo;
TESRA_DIAG_STATIC_ASSERT(sizeof(Tesra_LostConetChannelInfo) == 108, "Tesra_LostConetChannelInfo size");
typedef struct Tesra_LostConetTime
{
    int32_t Channel; /* 0 */
    char Time[24]; /* 4: "yyyy-MM-dd hh:mm:ss" */
} Tesra_LostConetTime;
TESRA_DIAG_STATIC_ASSERT(sizeof(Tesra_LostConetTime) == 28, "Tesra_LostConetTime size");
#define TESRA_LOST_CONET_CHANNELS 64
#define TESRA_LOST_CONET_RECORDS 2048
typedef struct Tesra_LostConetLogInfo
{
    int32_t ChannelCount; /* 0 */
    int32_t RecordCount; /* 4 */
    uint8_t Enabled; /* 8 */
    uint8_t Reserved[3]; /* 9 */
    Tesra_LostConetChannelInfo Channels[TESRA_LOST_CONET_CHANNELS]; /* 12 */
    Tesra_LostConetTime Records[TESRA_LOST_CONET_RECORDS]; /* 6924 */
} Tesra_LostConetLogInfo;
TESRA_DIAG_STATIC_ASSERT(offsetof(Tesra_LostConetLogInfo, Channels) == 12, "Tesra_LostConetLogInfo::Channels");
TESRA_DIAG_STATIC_ASSERT(offsetof(Tesra_LostConetLogInfo, Records) == 6924, "Tesra_LostConetLogInfo::Records");
TESRA_DIAG_STATIC_ASSERT(sizeof(Tesra_LostConetLogInfo) == 64268, "Tesra_LostConetLogInfo size");

/* Commands 353 ("ping" results) and 354 ("netflow" samples): a get starts
 * the device's upload of that name, a set stops it. Every result reaches
 * Callback on a library thread as the device's JSON text (valid during the
 * call only) with the device, the kind and User. After the stop's answer
 * event no further call starts. 76 bytes on a 32-bit build, 88 here
 * (Callback and User are pointer-sized); pass sizeof. */
typedef void (*Tesra_UploadDataCallback)(int deviceId, int kind, const char *json, int length, intptr_t user);
typedef struct Tesra_UploadDataInfo
{
    int32_t Kind; /* 0: 8 */
    char Name[64]; /* 4 */
    Tesra_UploadDataCallback Callback; /* 68 (72 here): null when stopping */
    intptr_t User; /* 72 (80 here) */
} Tesra_UploadDataInfo;
TESRA_DIAG_STATIC_ASSERT(sizeof(Tesra_UploadDataInfo) == (sizeof(void *) == 8 ? 88 : 76), "Tesra_UploadDataInfo size");

/* Command 362: a named JSON exchange. A get with a null Request reads the
 * item into Answer (AnswerSize bytes); the record comes back as the answer
 * event's record. 84 bytes on a 32-bit build, 92 here (two pointers);
 * pass sizeof. */
#pragma pack(push, 4)
typedef struct Tesra_JsonConfigInfo
{
    const char *Request; /* 0 */
    char *Answer; /* 4 (8 here) */
    int32_t RequestLength; /* 8 (16 here) */
    int32_t AnswerSize; /* 12 (20 here) */
    int32_t CommandId; /* 16 (24 here) */
    char Name[64]; /* 20 (28 here) */
} Tesra_JsonConfigInfo;
#pragma pack(pop)
TESRA_DIAG_STATIC_ASSERT(sizeof(Tesra_JsonConfigInfo) == 2 * sizeof(void *) + 76, "Tesra_JsonConfigInfo size");

#endif
