// The C functions of Ravok.h over CRavokSdk.
#include "CRavokDiscovery.h"
#include "CRavokSdk.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "Ravok.h"

#include <cstddef>
#include <cstring>
#include <string>

// Gives C callers the SDK by turning raw pointers and sizes into strings and wire records, handing
// them to the shared CRavokSdk object and folding the outcome into a plain int. A request on a
// login is packed field by field with CWireWriter, sent through Call, and its reply unpacked into
// the caller's buffer by the copy helpers. Calls without a login build their payload inside a
// callback, while the network search and address setup go through CRavokDiscovery. Results follow
// two conventions, 1/0 through Bool or a positive value/error code through Code, and both store
// the last error for Ravok_GetLastError.
static_assert(offsetof(Ravok_DeviceInfo, SerialNo) == 224, "info serial");
static_assert(offsetof(Ravok_DeviceInfo, ChannelNum) == 288, "info analog channels");
static_assert(offsetof(Ravok_DeviceInfo, AlarmInPortNum) == 296, "info alarm inputs");
static_assert(offsetof(Ravok_DeviceInfo, AlarmOutPortNum) == 300, "info alarm outputs");
static_assert(offsetof(Ravok_DeviceInfo, DigChannel) == 324, "info digital channels");
static_assert(offsetof(Ravok_DeviceInfo, DeviceType) == 332, "info device type");
static_assert(offsetof(Ravok_DeviceInfo, DeviceModel) == 336, "info text");
static_assert(offsetof(Ravok_DeviceInfo, CloudErrorCode) == 444, "info cloud error");
// Search results are copied into the host's buffer as raw bytes, so a field that moves would be
// misread by a host built against the old layout. The build stops instead.
static_assert(offsetof(Ravok_LanDevice, Model) == 76, "lan model");
static_assert(offsetof(Ravok_LanDevice, Pid) == 108, "lan pid");
static_assert(offsetof(Ravok_LanDevice, Brand) == 148, "lan brand");
static_assert(offsetof(Ravok_LanDevice, ShortVersion) == 156, "lan short version");
static_assert(offsetof(Ravok_LanDevice, ProductType) == 166, "lan product type");
static_assert(offsetof(Ravok_LanDevice, HttpPort) == 208, "lan http port");
static_assert(offsetof(Ravok_LanDevice, TcpPort) == 212, "lan tcp port");
static_assert(offsetof(Ravok_LanDevice, UseHSDownLoad) == 240, "lan byte");
static_assert(offsetof(Ravok_LanDevice, MAC) == 241, "lan mac");
static_assert(offsetof(Ravok_LanDevice, SerialNo) == 273, "lan serial");
static_assert(offsetof(Ravok_LanDevice, DeviceKind) == 312, "lan kind");
static_assert(offsetof(Ravok_LanDevice, CloudDomain) == 316, "lan text 316");
static_assert(offsetof(Ravok_LanDevice, CloudKey) == 444, "lan bytes 444");
// Ravok_SetConfigOverNet fills this struct with memcpy from an untyped record, so the host's
// layout and this one must agree byte for byte.
static_assert(offsetof(Ravok_NetConfig, TcpPort) == 80, "net tcp port");
static_assert(offsetof(Ravok_NetConfig, UseHSDownLoad) == 108, "net byte");
static_assert(offsetof(Ravok_NetConfig, DeviceMAC) == 109, "net mac");
static_assert(offsetof(Ravok_NetConfig, UserName) == 141, "net user");
static_assert(offsetof(Ravok_NetConfig, Password) == 205, "net password");
static_assert(offsetof(Ravok_NetConfig, LocalMAC) == 269, "net local mac");
static_assert(offsetof(Ravok_NetConfig, Value) == 304, "net value");
// The query is sent to the device as its bytes lie in memory, which makes this offset part of the
// wire format.
static_assert(offsetof(Ravok_LogQuery, End) == 40, "log query end");
static_assert(offsetof(Ravok_LogEntry, Time) == 124, "log entry time");

namespace {

// Stands in for the command id in Ravok_GetDevConfig_Json, whose signature has no parameter for
// one.
constexpr int kDefaultReadCommandId = 1042;

CRavokSdk *Sdk()
{
    return CRavokSdk::Instance();
}

// A null pointer becomes an empty string, because building std::string from null is undefined.
// Optional text can therefore be passed straight through.
std::string Text(const char *text)
{
    return text ? std::string(text) : std::string();
}

// Takes text that may lack a terminator: at most length bytes are looked at, and the first zero
// byte ends it earlier. With length 10 and "abc" followed by a zero, the result is the 3
// characters.
std::string Text(const char *text, int length)
{
    if (!text || length <= 0) {
        return std::string();
    }
    return std::string(text, strnlen(text, static_cast<size_t>(length)));
}

// Result for calls that report 1/0: the error goes to the last error.
int Bool(int rc)
{
    CRavokSdk::SetLastError(rc);
    // Zero is the one success value here, so a call that returns a positive handle must map it to
    // 0 before using this helper.
    return rc == 0 ? 1 : 0;
}

// Result for calls that report the device's positive result or an error.
int Code(int rc, int result)
{
    CRavokSdk::SetLastError(rc);
    // A device result of 5 is returned as 5, while 0 or -3 becomes 1, so success stays positive
    // for the caller. When rc is not 0 the device result is ignored and rc itself is returned.
    return rc == 0 ? (result > 0 ? result : 1) : rc;
}

// Copies an answer text with its terminator; RAVOK_ERR_PARAM when it does not fit.
int CopyText(const std::string &text, char *buffer, int size, int *length)
{
    // The extra 1 is the terminator: a text of 15 characters needs a size of 16. On refusal
    // neither the buffer nor the length is touched.
    if (!buffer || size <= 0 || text.size() + 1 > static_cast<size_t>(size)) {
        return RAVOK_ERR_PARAM;
    }
    memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    if (length) {
        *length = static_cast<int>(text.size());
    }
    return 0;
}

// Copies the record of an answer into the caller's buffer: RAVOK_ERR_OFFLINE
// when the answer holds none, RAVOK_ERR_PARAM when it does not fit.
int CopyRecord(const std::vector<uint8_t> &reply, void *buffer, int size, int *length)
{
    // Callers must have checked buffer and size already, since a negative size would turn into a
    // huge limit in the cast below.
    CWireReader reader(reply);
    std::vector<uint8_t> record;
    if (!reader.GetBytes(record)) {
        return RAVOK_ERR_OFFLINE;
    }
    if (record.size() > static_cast<size_t>(size)) {
        return RAVOK_ERR_PARAM;
    }
    // An empty record counts as success: the buffer keeps its contents and the length becomes 0.
    // Likewise, a record shorter than the buffer leaves the bytes behind it unchanged.
    if (!record.empty()) {
        memcpy(buffer, record.data(), record.size());
    }
    if (length) {
        *length = static_cast<int>(record.size());
    }
    return 0;
}

// Common path of the JSON calls on a login. It packs name, command id and channel, adds the text
// where the message type carries one, and hands back the answer text and the device result
// separately from the returned code.
int JsonExchange(int handle, uint16_t type, const char *name, int commandId, int channel, const char *text, int length,
    int waitMs, std::string &answer, int32_t &result)
{
    // An empty name still goes to the device, which refuses it in its answer.
    if (!name) {
        return RAVOK_ERR_PARAM;
    }
    CWireWriter request;
    request.PutText(name).PutI32(commandId).PutI32(channel);
    // A read request ends after the channel, so text and length are ignored for it;
    // Ravok_GetDevConfig_JsonV2 passes null and 0.
    if (type != wire::MsgJsonGet) {
        request.PutText(Text(text, length));
    }
    std::vector<uint8_t> reply;
    const int rc = Sdk()->Call(handle, type, request.Data(), waitMs, reply, result);
    CWireReader reader(reply);
    // Runs after a failed call too, so callers must look at rc before they use the answer.
    reader.GetText(answer);
    return rc;
}

} // namespace

extern "C" {

// Success is reported unconditionally, and an error left from earlier calls is cleared.
RAVOK_API int Ravok_Init(Ravok_DisconnectCallback callback, intptr_t user)
{
    Sdk()->Init(callback, user);
    CRavokSdk::SetLastError(0);
    return 1;
}

// Goes to the static function directly, as Sdk() would first ask for the instance that is to be
// given up.
RAVOK_API void Ravok_Cleanup(void)
{
    CRavokSdk::UnInstance();
}

RAVOK_API int Ravok_InitAppInfo(const void *info, int size)
{
    if (!info || size <= 0) {
        return Bool(RAVOK_ERR_PARAM);
    }
    Sdk()->SetAppInfo(info, size);
    return Bool(0);
}

RAVOK_API int Ravok_SetP2PServer(const char *address, int reserved)
{
    Sdk()->SetP2PServer(Text(address));
    return Bool(0);
}

RAVOK_API int Ravok_SetSkipP2P(int skip)
{
    Sdk()->SetSkipP2P(skip != 0);
    return Bool(0);
}

RAVOK_API int Ravok_SetEncrypt(int on)
{
    Sdk()->SetEncrypt(on != 0);
    return Bool(0);
}

RAVOK_API int Ravok_SetMessCallBack(Ravok_MessageCallback callback, intptr_t user)
{
    Sdk()->SetMessageCallback(callback, user);
    return Bool(0);
}

RAVOK_API int Ravok_SetConnectStateCallBack(Ravok_ConnectStateCallback callback, intptr_t user)
{
    Sdk()->SetConnectStateCallback(callback, user);
    return Bool(0);
}

RAVOK_API int Ravok_SetConnectTime(int waitMs, int tries)
{
    Sdk()->SetConnectTime(waitMs, tries);
    return Bool(0);
}

// Successful calls store 0 here as well, so the error has to be read before the next SDK call
// replaces it.
RAVOK_API int Ravok_GetLastError(void)
{
    return CRavokSdk::LastError();
}

RAVOK_API int Ravok_SetDiscoveryAddresses(const char *list)
{
    Sdk()->SetDiscoveryList(Text(list));
    return Bool(0);
}

// A positive return is the login handle and a negative one the error itself. The last error and
// *error get 0 for a handle: a return of 3 stores 0, a negative code is stored unchanged. Null
// address, user or password are passed on as empty strings.
RAVOK_API int Ravok_Login(const char *address, int port, const char *user, const char *password, Ravok_DeviceInfo *info,
    int *error, int connectType)
{
    const int rc = Sdk()->Login(Text(address), port, Text(user), Text(password), info, connectType);
    const int code = rc > 0 ? 0 : rc;
    CRavokSdk::SetLastError(code);
    if (error) {
        *error = code;
    }
    return rc;
}

RAVOK_API int Ravok_Logout(int loginHandle)
{
    return Bool(Sdk()->Logout(loginHandle));
}

// Returns a positive stream handle, which the data callback and stop functions take, or 0. Unlike
// Ravok_Login it does not return the error code, so the reason must be fetched with
// Ravok_GetLastError.
RAVOK_API int Ravok_RealPlay(int loginHandle, const Ravok_ClientInfo *info)
{
    if (!info) {
        CRavokSdk::SetLastError(RAVOK_ERR_PARAM);
        return 0;
    }
    const int rc = Sdk()->RealPlay(loginHandle, info->Channel, info->Stream);
    CRavokSdk::SetLastError(rc > 0 ? 0 : rc);
    return rc > 0 ? rc : 0;
}

RAVOK_API int Ravok_SetRealDataCallBack(int streamHandle, Ravok_RealDataCallback callback, intptr_t user)
{
    return Bool(Sdk()->SetRealDataCallback(streamHandle, callback, user));
}

RAVOK_API int Ravok_StopRealPlay(int streamHandle)
{
    return Bool(Sdk()->StopRealPlay(streamHandle));
}

// The outcome is judged by the return code of Call alone; reply and result are there because Call
// needs somewhere to put them.
RAVOK_API int Ravok_MakeKeyFrame(int loginHandle, int channel, int stream)
{
    CWireWriter request;
    request.PutI32(channel).PutI32(stream);
    std::vector<uint8_t> reply;
    int32_t result = 0;
    return Bool(Sdk()->Call(loginHandle, wire::MsgLiveKeyFrame, request.Data(), 0, reply, result));
}

// On success this returns the device's positive result, or 1, and not a byte count. The size of
// the record comes back through length.
RAVOK_API int Ravok_GetDevConfig(
    int loginHandle, int command, int channel, void *buffer, int size, int *length, int waitMs)
{
    // Cleared before the first check, so a caller that reads the length after a failure finds 0
    // and not an old value.
    if (length) {
        *length = 0;
    }
    if (!buffer || size <= 0) {
        return Code(RAVOK_ERR_PARAM, 0);
    }
    CWireWriter request;
    // The device is told how much room the caller has, yet CopyRecord still measures the record
    // that actually arrives.
    request.PutI32(command).PutI32(channel).PutU32(static_cast<uint32_t>(size));
    std::vector<uint8_t> reply;
    int32_t result = 0;
    int rc = Sdk()->Call(loginHandle, wire::MsgGetConfig, request.Data(), waitMs, reply, result);
    // A record that is missing or too large turns a successful exchange into an error, and the
    // device result is then dropped by Code.
    if (rc == 0) {
        rc = CopyRecord(reply, buffer, size, length);
    }
    return Code(rc, result);
}

// Channel and command stand in the opposite order from Ravok_GetDevConfig, so the two calls cannot
// be swapped without exchanging these arguments.
RAVOK_API int Ravok_GetDevConfigByChannel(
    int loginHandle, int channel, int command, void *buffer, int size, int *length, int waitMs)
{
    return Ravok_GetDevConfig(loginHandle, command, channel, buffer, size, length, waitMs);
}

RAVOK_API int Ravok_SetDevConfig(int loginHandle, int command, int channel, const void *buffer, int size, int waitMs)
{
    // Size 0 is allowed with a non-null buffer and sends an empty record, whereas reading requires
    // a positive size.
    if (!buffer || size < 0) {
        return Code(RAVOK_ERR_PARAM, 0);
    }
    CWireWriter request;
    request.PutI32(command).PutI32(channel).PutBytes(buffer, static_cast<size_t>(size));
    std::vector<uint8_t> reply;
    int32_t result = 0;
    const int rc = Sdk()->Call(loginHandle, wire::MsgSetConfig, request.Data(), waitMs, reply, result);
    return Code(rc, result);
}

RAVOK_API int Ravok_GetDevInfo(int loginHandle, void *buffer, int size, int kind, int waitMs)
{
    if (!buffer || size <= 0) {
        return Bool(RAVOK_ERR_PARAM);
    }
    CWireWriter request;
    request.PutI32(kind).PutU32(static_cast<uint32_t>(size));
    std::vector<uint8_t> reply;
    int32_t result = 0;
    int rc = Sdk()->Call(loginHandle, wire::MsgGetDevInfo, request.Data(), waitMs, reply, result);
    if (rc == 0) {
        // No length is passed back, and a short record leaves the rest of the buffer as it was. A
        // caller that needs to tell the two apart should clear the buffer first.
        rc = CopyRecord(reply, buffer, size, nullptr);
    }
    return Bool(rc);
}

// The buffer receives the answer as terminated text, so size must be one more than the text
// length. The length reported excludes the terminator.
RAVOK_API int Ravok_GetDevConfig_JsonV2(
    int loginHandle, const char *name, int commandId, int channel, char *buffer, int size, int *length, int waitMs)
{
    if (length) {
        *length = 0;
    }
    if (!buffer || size <= 0) {
        return Code(RAVOK_ERR_PARAM, 0);
    }
    std::string answer;
    int32_t result = 0;
    int rc = JsonExchange(loginHandle, wire::MsgJsonGet, name, commandId, channel, nullptr, 0, waitMs, answer, result);
    if (rc == 0) {
        rc = CopyText(answer, buffer, size, length);
    }
    // The device result is left out on purpose of the return value: success is 1, whatever number
    // came with the answer.
    return Code(rc, 1);
}

RAVOK_API int Ravok_GetDevConfig_Json(
    int loginHandle, const char *name, int channel, char *buffer, int size, int *length, int waitMs)
{
    return Ravok_GetDevConfig_JsonV2(loginHandle, name, kDefaultReadCommandId, channel, buffer, size, length, waitMs);
}

// The answer text is read but not handed out; a caller that needs it uses
// Ravok_DevConfig_JsonRequestEx. The outgoing text ends at length or at its first zero byte, and
// null text is sent as empty.
RAVOK_API int Ravok_SetDevConfig_Json(
    int loginHandle, const char *name, int commandId, int channel, const char *text, int length, int waitMs)
{
    std::string answer;
    int32_t result = 0;
    const int rc
        = JsonExchange(loginHandle, wire::MsgJsonSet, name, commandId, channel, text, length, waitMs, answer, result);
    return Code(rc, 1);
}

RAVOK_API int Ravok_DevConfig_JsonRequestEx(int loginHandle, const char *name, int commandId, int channel,
    const char *text, int length, char *answer, int answerSize, int *answerLength, int waitMs)
{
    if (answerLength) {
        *answerLength = 0;
    }
    if (!answer || answerSize <= 0) {
        return Code(RAVOK_ERR_PARAM, 0);
    }
    std::string reply;
    int32_t result = 0;
    int rc = JsonExchange(
        loginHandle, wire::MsgJsonRequest, name, commandId, channel, text, length, waitMs, reply, result);
    // Counted in a local because the return value depends on it even when the caller passes no
    // answerLength.
    int copied = 0;
    if (rc == 0) {
        rc = CopyText(reply, answer, answerSize, &copied);
    }
    if (answerLength) {
        *answerLength = copied;
    }
    CRavokSdk::SetLastError(rc);
    // An answer of 120 characters returns 120. An empty answer returns 1, with *answerLength at 0,
    // so that success remains positive.
    return rc == 0 ? (copied > 0 ? copied : 1) : rc;
}

RAVOK_API int Ravok_DevConfig_JsonRequest(int loginHandle, const char *name, int commandId, int channel,
    const char *text, int length, char *answer, int answerSize, int waitMs)
{
    int copied = 0;
    const int rc = Ravok_DevConfig_JsonRequestEx(
        loginHandle, name, commandId, channel, text, length, answer, answerSize, &copied, waitMs);
    // The call above returns 1 both for an empty answer and for one of a single character.
    // Returning copied keeps them apart, so here 0 means success with an empty answer.
    return rc > 0 ? copied : rc;
}

RAVOK_API int Ravok_GetDevConfig_JsonNoLogin(
    const char *address, int port, const char *name, char *buffer, int size, int *length, int waitMs)
{
    if (length) {
        *length = 0;
    }
    // An empty name is refused here, unlike in the calls on a login, where it travels to the
    // device.
    if (!buffer || size <= 0 || !name || !*name) {
        return Code(RAVOK_ERR_PARAM, 0);
    }
    CWireWriter request;
    request.PutText(name);
    std::vector<uint8_t> reply;
    int32_t result = 0;
    // The payload is supplied by a callback that receives bytes from the exchange. A read has no
    // use for them and returns the request prepared above. The callback holds locals by reference,
    // so it must not be kept beyond this call.
    int rc = Sdk()->CallNoLogin(
        Text(address), port, wire::MsgNoLoginJsonGet,
        [&](const std::vector<uint8_t> &, std::vector<uint8_t> &payload) {
            payload = request.Data();
            return 0;
        },
        waitMs, reply, result);
    if (rc == 0) {
        CWireReader reader(reply);
        std::string answer;
        reader.GetText(answer);
        rc = CopyText(answer, buffer, size, length);
    }
    return Code(rc, 1);
}

RAVOK_API int Ravok_SetDevConfig_JsonNoLogin(const char *address, int port, const char *name, const char *text,
    char *answer, int answerSize, int *answerLength, int waitMs)
{
    if (answerLength) {
        *answerLength = 0;
    }
    if (!answer || answerSize <= 0 || !name || !*name) {
        return Code(RAVOK_ERR_PARAM, 0);
    }
    // The secrets of a password reset never go out as the host wrote them.
    const bool reset = CRavokReset::Carries(name);
    // Key under which the reset object is addressed before and after the exchange: host "cam" with
    // port 80 gives "cam:80". Prepare and Answered must get the same key.
    const std::string device = Text(address) + ":" + std::to_string(port);
    // Declared outside the callback because it carries what belongs to this request from Prepare
    // over to Answered.
    CRavokReset::Step step;
    std::vector<uint8_t> reply;
    int32_t result = 0;
    int rc = Sdk()->CallNoLogin(
        Text(address), port, wire::MsgNoLoginJsonSet,
        [&](const std::vector<uint8_t> &nonce, std::vector<uint8_t> &payload) {
            // Has to happen inside the callback, as the nonce is not available earlier. For names
            // outside the reset path the host's text goes out unchanged.
            std::string wireText = Text(text);
            if (reset) {
                const int prepared = Sdk()->Reset().Prepare(device, name, Text(text), nonce, wireText, step);
                // Returning here leaves the payload unset, so the host's plain text is not put
                // into a request when preparation fails.
                if (prepared != 0) {
                    return prepared;
                }
            }
            CWireWriter request;
            request.PutText(name).PutText(wireText);
            payload = request.Take();
            return 0;
        },
        waitMs, reply, result);
    if (rc == 0) {
        CWireReader reader(reply);
        std::string answerText;
        reader.GetText(answerText);
        // Comes before the copy, so the reset object learns the device's answer even when the
        // caller's buffer is too small and the call ends in an error.
        if (reset) {
            Sdk()->Reset().Answered(device, step, answerText);
        }
        rc = CopyText(answerText, answer, answerSize, answerLength);
    }
    return Code(rc, 1);
}

RAVOK_API int Ravok_SetConfigOverNet(int command, int subCommand, const void *record, int size, int waitMs)
{
    // This one pair of command and subcommand is served; other values are refused before the
    // record is looked at.
    if (command != 20 || subCommand != 254) {
        return Code(RAVOK_ERR_NOT_SUPPORTED, 0);
    }
    // A larger record is accepted, but the bytes past the struct are ignored.
    if (!record || size < static_cast<int>(sizeof(Ravok_NetConfig))) {
        return Code(RAVOK_ERR_PARAM, 0);
    }
    Ravok_NetConfig config;
    // The record comes as an untyped pointer with no promise of alignment, so it is copied into a
    // real struct before its fields are used.
    memcpy(&config, record, sizeof(config));
    const int rc = CRavokDiscovery::NetConfig(Sdk()->DiscoveryTargets(), config, waitMs > 0 ? waitMs : 5000);
    // Values of 0 and above all count as success and become 1: a return of 3 from NetConfig does
    // not reach the caller. A wait of 0 or less was replaced by 5000 above.
    return Code(rc < 0 ? rc : 0, 1);
}

// Fills the buffer with whole device entries one after another and reports the bytes used, not the
// number of entries. The caller divides *returned by the entry size to get the count.
RAVOK_API int Ravok_SearchDevice(char *buffer, int bufferSize, int *returned, int waitMs)
{
    if (returned) {
        *returned = 0;
    }
    if (!buffer || bufferSize < 0) {
        return Bool(RAVOK_ERR_PARAM);
    }
    // Rounded down, so room for two and a half entries holds two. A buffer smaller than one entry
    // is valid too: the search runs and reports 0 bytes.
    const size_t capacity = static_cast<size_t>(bufferSize) / sizeof(Ravok_LanDevice);
    size_t count = 0;
    const bool ran = CRavokDiscovery::Search(
        Sdk()->DiscoveryTargets(), waitMs > 0 ? waitMs : 5000, [&](const Ravok_LanDevice &entry) {
            // Devices found after the buffer is full are dropped without an error, so a completely
            // filled buffer may mean that there were more.
            if (count < capacity) {
                memcpy(buffer + count * sizeof(Ravok_LanDevice), &entry, sizeof(entry));
                ++count;
            }
        });
    if (returned) {
        *returned = static_cast<int>(count * sizeof(Ravok_LanDevice));
    }
    return Bool(ran ? 0 : RAVOK_ERR_OFFLINE);
}

RAVOK_API int Ravok_SearchDeviceEx(Ravok_SearchCallback callback, intptr_t user, int waitMs)
{
    if (!callback) {
        return Bool(RAVOK_ERR_PARAM);
    }
    const bool ran = CRavokDiscovery::Search(
        Sdk()->DiscoveryTargets(), waitMs > 0 ? waitMs : 5000, [&](const Ravok_LanDevice &entry) {
            // The host gets a pointer to a private copy, which it may alter without touching the
            // search's own entry. The copy ends with this call, so the host must save what it
            // wants to keep.
            Ravok_LanDevice copy = entry;
            callback(&copy, user);
        });
    return Bool(ran ? 0 : RAVOK_ERR_OFFLINE);
}

// Packs the movement calls into one message layout. The form number tells the device which entry
// point was used: 0 for the plain call, 1 for the extended one, 2 for the block; the variant with
// a buffer writes 3 itself.
static int Ptz(int loginHandle, int form, int channel, int command, int value1, int value2, int value3, int stop)
{
    CWireWriter request;
    request.PutI32(form).PutI32(channel).PutI32(command).PutI32(value1).PutI32(value2).PutI32(value3).PutI32(stop);
    std::vector<uint8_t> reply;
    int32_t result = 0;
    return Bool(Sdk()->Call(loginHandle, wire::MsgPtz, request.Data(), 0, reply, result));
}

RAVOK_API int Ravok_PTZControl(int loginHandle, int channel, int command, int stop, int speed)
{
    // The speed travels as the first value and the other two are 0. Stop moves to the end,
    // although it precedes the speed in this function's parameters.
    return Ptz(loginHandle, 0, channel, command, speed, 0, 0, stop);
}

RAVOK_API int Ravok_PTZControlEx(
    int loginHandle, int channel, int command, int value1, int value2, int value3, int stop)
{
    return Ptz(loginHandle, 1, channel, command, value1, value2, value3, stop);
}

RAVOK_API int Ravok_PTZControlExtend(int loginHandle, int channel, const Ravok_PtzBlock *block)
{
    if (!block) {
        return Bool(RAVOK_ERR_PARAM);
    }
    // The block has no command of its own here, so the fixed number 31 goes out with form 2.
    return Ptz(loginHandle, 2, channel, 31, block->Value1, block->Value2, block->Value3, block->Stop);
}

// The buffer serves both directions: its size bytes are sent after the same seven numbers that Ptz
// writes, and the answer then overwrites its beginning. The layout must stay in step with Ptz, as
// both use the same message type.
RAVOK_API int Ravok_PTZControlWithBuffer(int loginHandle, int channel, int command, int value1, int value2, int value3,
    int stop, char *buffer, int size, int waitMs)
{
    if (!buffer || size <= 0) {
        return Bool(RAVOK_ERR_PARAM);
    }
    CWireWriter request;
    request.PutI32(3).PutI32(channel).PutI32(command).PutI32(value1).PutI32(value2).PutI32(value3).PutI32(stop);
    request.PutBytes(buffer, static_cast<size_t>(size));
    std::vector<uint8_t> reply;
    int32_t result = 0;
    int rc = Sdk()->Call(loginHandle, wire::MsgPtz, request.Data(), waitMs, reply, result);
    if (rc == 0) {
        CWireReader reader(reply);
        std::vector<uint8_t> answer;
        // A device that answers nothing leaves the buffer as it was.
        if (reader.GetBytes(answer) && !answer.empty()) {
            // An answer that is too long is not cut: the buffer stays as it was and the call
            // fails, though the device has already replied.
            if (answer.size() > static_cast<size_t>(size)) {
                rc = RAVOK_ERR_PARAM;
            } else {
                memcpy(buffer, answer.data(), answer.size());
            }
        }
    }
    return Bool(rc);
}

RAVOK_API int Ravok_SetDevTime(int loginHandle, const Ravok_Time *time, int reserved)
{
    if (!time) {
        return Bool(RAVOK_ERR_PARAM);
    }
    CWireWriter request;
    // Sent as raw struct bytes, so changing the fields of Ravok_Time changes the message.
    request.PutBytes(time, sizeof(*time));
    std::vector<uint8_t> reply;
    int32_t result = 0;
    return Bool(Sdk()->Call(loginHandle, wire::MsgSetTime, request.Data(), 0, reply, result));
}

static int AlarmListen(int loginHandle, int on)
{
    CWireWriter request;
    request.PutI32(on);
    std::vector<uint8_t> reply;
    int32_t result = 0;
    return Bool(Sdk()->Call(loginHandle, wire::MsgAlarmListen, request.Data(), 0, reply, result));
}

RAVOK_API int Ravok_SetupAlarmChan(int loginHandle)
{
    return AlarmListen(loginHandle, 1);
}

RAVOK_API int Ravok_CloseAlarmChan(int loginHandle)
{
    return AlarmListen(loginHandle, 0);
}

RAVOK_API int Ravok_ControlDevice(int loginHandle, int kind, int waitMs)
{
    CWireWriter request;
    request.PutI32(kind);
    std::vector<uint8_t> reply;
    int32_t result = 0;
    return Bool(Sdk()->Call(loginHandle, wire::MsgDevControl, request.Data(), waitMs, reply, result));
}

// Fetches one reply structure of log entries. The buffer must hold a full Ravok_LogReply; a larger
// one is accepted, but nothing past that structure is written.
RAVOK_API int Ravok_FindDevLog(int loginHandle, const Ravok_LogQuery *query, void *reply, int size, int waitMs)
{
    if (!query || !reply || size < static_cast<int>(sizeof(Ravok_LogReply))) {
        return Bool(RAVOK_ERR_PARAM);
    }
    CWireWriter request;
    request.PutBytes(query, sizeof(*query));
    std::vector<uint8_t> answer;
    int32_t result = 0;
    int rc = Sdk()->Call(loginHandle, wire::MsgLogQuery, request.Data(), waitMs, answer, result);
    if (rc == 0) {
        CWireReader reader(answer);
        std::vector<uint8_t> page;
        // A page longer than the structure is treated like a missing one and refused whole, since
        // cutting it could split an entry.
        if (!reader.GetBytes(page) || page.size() > sizeof(Ravok_LogReply)) {
            rc = RAVOK_ERR_OFFLINE;
        } else {
            // Clearing first makes a short page read as zeros in the part the device did not send.
            // It waits until the page is accepted, so a failed query leaves the caller's buffer
            // alone.
            memset(reply, 0, sizeof(Ravok_LogReply));
            if (!page.empty()) {
                memcpy(reply, page.data(), page.size());
            }
        }
    }
    return Bool(rc);
}

// Start and stop share this layout and differ in the leading flag. Stopping sends 0 for both
// values, because the receiver expects the same fields; null text goes out as an empty string.
static int UploadData(int loginHandle, int on, int kind, int value1, int value2, const char *text)
{
    CWireWriter request;
    request.PutI32(on).PutI32(kind).PutI32(value1).PutI32(value2).PutText(Text(text));
    std::vector<uint8_t> reply;
    int32_t result = 0;
    return Bool(Sdk()->Call(loginHandle, wire::MsgUploadData, request.Data(), 0, reply, result));
}

RAVOK_API int Ravok_StartUploadData(int loginHandle, int kind, int value1, int value2, const char *text)
{
    return UploadData(loginHandle, 1, kind, value1, value2, text);
}

RAVOK_API int Ravok_StopUploadData(int loginHandle, int kind, const char *text)
{
    return UploadData(loginHandle, 0, kind, 0, 0, text);
}

RAVOK_API int Ravok_SetUploadDataCallBack(Ravok_UploadDataCallback callback, intptr_t user)
{
    Sdk()->SetUploadCallback(callback, user);
    return Bool(0);
}

} // extern "C"
