// Records of the device services of the configuration session: audio volume,
// password reset without log-in, data upload, the IPC lost-connection log and
// named JSON requests. The caller fills them for one call.
//
// Two of them carry pointers (SafetyRequestRecord, JsonRequestRecord). Those
// fields are pointer-sized, so the records are larger on a 64-bit build than
// the 32-bit layout the device tools were written for; each record states
// both sizes below. Every other field keeps its width; where a pointer grows,
// the fields after it move by the growth.
#pragma once

#include "TesraLinkDiagnostics.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The caller passes at least 44 bytes (the configure module hands 2564).
struct AudioVolumeRecord
{
    uint8_t Valid; // 1 after a good read
    uint8_t Reserved[3];
    char AudioMode[32];
    int32_t LeftVolume;
    int32_t RightVolume;
};
static_assert(sizeof(AudioVolumeRecord) == 44, "volume record is 44 bytes");
static_assert(offsetof(AudioVolumeRecord, AudioMode) == 4, "AudioMode at 4");
static_assert(offsetof(AudioVolumeRecord, LeftVolume) == 36, "LeftVolume at 36");

// One camera of the lost-connection log. The texts are copied with at most
// their width, so a full-width text has no terminator.
struct IpcLostLogChannel
{
    int32_t Channel;
    int32_t LostCount;
    int32_t FirstTime; // index of its first IpcLostTime
    char IpAddr[32];
    char GatewayAddr[32];
    char MacAddr[32];
};
static_assert(sizeof(IpcLostLogChannel) == 108, "log channel is 108 bytes");

struct IpcLostTime
{
    int32_t Channel;
    char Time[24];
};
static_assert(sizeof(IpcLostTime) == 28, "lost time is 28 bytes");

struct IpcLostLogRecord
{
    static constexpr int kChannels = 64;
    static constexpr int kTimes = 2048;

    int32_t ChannelCount;
    int32_t Total;
    uint8_t LogEnable;
    uint8_t Reserved[3];
    IpcLostLogChannel Channels[kChannels];
    IpcLostTime Times[kTimes];
};
static_assert(sizeof(IpcLostLogRecord) == 64268, "lost-connection log is 64268 bytes");
static_assert(offsetof(IpcLostLogRecord, Channels) == 12, "channels at 12");
static_assert(offsetof(IpcLostLogRecord, Times) == 6924, "times at 6924");

// Request of a password reset exchange without log-in.
// 32-bit layout: 76 bytes, Data at 72. 64-bit layout: 80 bytes, Data at 72.
struct SafetyRequestRecord
{
    uint8_t Parse; // 0: answer the SDK's result without reading the answer
    char Address[35];
    uint16_t Port;
    uint8_t Reserved[2];
    char Name[32];
    // SafetyQuestionRequest: the result record chosen by Name;
    // ResetPasswordRequest: the JSON text to send.
    void *Data;
};
static_assert(offsetof(SafetyRequestRecord, Port) == 36, "Port at 36");
static_assert(offsetof(SafetyRequestRecord, Name) == 40, "Name at 40");
static_assert(offsetof(SafetyRequestRecord, Data) == 72, "Data at 72");
static_assert(sizeof(SafetyRequestRecord) == 72 + sizeof(void *), "safety request is 76 or 80 bytes");

// Result records of SafetyQuestionRequest.
struct SafetyAbilityResult
{
    int32_t Question;
    int32_t VerifyQRCode;
    int32_t SetResetUser;
};
struct SafetyQuestionResult
{
    char Question[2][256];
};
struct SafetyQrCodeResult
{
    int32_t Size;
    char Code[2048]; // cut at 2048 bytes: a full code has no terminator
};
static_assert(sizeof(SafetyQrCodeResult) == 2052, "QR code result is 2052 bytes");

// A named JSON exchange of the host (configuration id 362).
// 32-bit layout: Request 0, Answer 4, RequestLength 8, AnswerSize 12,
// CommandId 16, Name from 20 (84 bytes in all).
// 64-bit layout: Request 0, Answer 8, RequestLength 16, AnswerSize 20,
// CommandId 24, Name from 28 (92 bytes in all).
struct JsonRequestRecord
{
    const char *Request; // may be null for a get
    char *Answer;
    int32_t RequestLength;
    int32_t AnswerSize;
    int32_t CommandId;
    char Name[64];
};
static_assert(offsetof(JsonRequestRecord, RequestLength) == 2 * sizeof(void *), "RequestLength after the pointers");
static_assert(sizeof(JsonRequestRecord) == 2 * sizeof(void *) + 76, "JSON request is 84 or 92 bytes");

#pragma pack(pop)

// Data upload from the device: the host's record as it stands (the callback
// and its user value are pointer-sized).
using UploadDataRecord = Tesra_UploadDataInfo;

// The host's records of the lost-connection log and of a named JSON exchange
// are these records.
static_assert(sizeof(Tesra_LostConetLogInfo) == sizeof(IpcLostLogRecord), "lost-connection log sizes");
static_assert(sizeof(Tesra_LostConetChannelInfo) == sizeof(IpcLostLogChannel), "lost-connection entry sizes");
static_assert(sizeof(Tesra_JsonConfigInfo) == sizeof(JsonRequestRecord), "JSON request sizes");
static_assert(offsetof(Tesra_JsonConfigInfo, Name) == offsetof(JsonRequestRecord, Name), "JSON request names");
