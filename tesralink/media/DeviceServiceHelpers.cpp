/*
 * Turns request parameters into JSON text and device answers into plain records or small result
 * codes. The readers share one path: parse the text, check "Ret" where the operation uses it,
 * convert the fields, and map a conversion exception to the operation's own failure value. Lookups
 * lean on jsoncpp reading a missing value as 0, false or an empty text, so absence is tested apart
 * where it matters. The camera-kind decision builds on the ability and version readers, and takes
 * its ability test as a callback so that the test runs only when needed.
 */
#include "DeviceServiceHelpers.h"

#include "CConfigJson.h"
#include "DeviceServiceRecords.h"
#include "util/LogCategories.h"

#include <json/json.h>

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace deviceservice {

namespace {

bool Parse(const char *text, Json::Value *root)
{
    *root = Json::Value();
    // A null answer counts as a failed parse and leaves root as a JSON null, in which callers can
    // still look up keys.
    if (!text)
        return false;
    return CConfigJson::Parse(text, text + strlen(text), root);
}

// Copies at most `width` bytes of a text; the rest of the field is zeroed.
void CopyText(char *field, size_t width, const std::string &text)
{
    // A text of width bytes or more fills the field without a terminator, so whoever reads it must
    // stop at the width.
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// The same, keeping a terminator.
void CopyTerminated(char *field, size_t width, const std::string &text)
{
    // Width must be at least 1, since one byte is set aside for the terminator.
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width - 1, text.size()));
}

// Writes with an indentation of three spaces, so the result spans several lines.
// ResetIpcLostLogJson sets an empty indentation instead and gets a single line.
std::string Styled(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    return Json::writeString(builder, value);
}

// Fills in the first marker and leaves later ones alone; a text without the marker comes back
// unchanged.
std::string Replace(std::string text, const char *marker, const std::string &value)
{
    const size_t at = text.find(marker);
    if (at != std::string::npos)
        text.replace(at, strlen(marker), value);
    return text;
}

// False for a missing key as well as for an explicit JSON null, which the as... conversions would
// turn into 0, false or an empty text.
bool Present(const Json::Value &value)
{
    return !value.isNull();
}

} // namespace

int ReadAudioVolume(const char *answer, AudioVolumeRecord *record)
{
    Json::Value root;
    if (!Parse(answer, &root))
        return -1;
    try {
        // A missing "Ret" reads as 0, so the function then returns 0. A "Ret" of 103 gives -103.
        const int ret = root["Ret"].asInt();
        if (ret != 100)
            return -ret;
        const Json::Value &volume = root["fVideo.Volume"][0];
        CopyTerminated(record->AudioMode, sizeof(record->AudioMode), volume["AudioMode"].asString());
        record->LeftVolume = volume["LeftVolume"].asInt();
        record->RightVolume = volume["RightVolume"].asInt();
        // Set after the conversions, so an answer that throws midway leaves Valid as the caller
        // had it.
        record->Valid = 1;
        // The offset keeps a volume of 0 apart from the failure codes: 0 gives 100 and 60 gives
        // 160.
        return record->LeftVolume + 100;
    } catch (const std::exception &) {
        return -1;
    }
}

std::string AudioVolumeJson(const AudioVolumeRecord &record)
{
    Json::Value volume(Json::objectValue);
    // The length is bounded by the field, so a mode without a terminator is not read past its end.
    volume["AudioMode"] = std::string(record.AudioMode, strnlen(record.AudioMode, sizeof(record.AudioMode)));
    volume["LeftVolume"] = record.LeftVolume;
    volume["RightVolume"] = record.RightVolume;
    Json::Value array(Json::arrayValue);
    // The single volume is wrapped in an array, the shape ReadAudioVolume takes apart with index
    // 0.
    array.append(volume);
    return Styled(array);
}

std::string AlarmVoiceHead(bool withChannel, int channel, int64_t size)
{
    static const char kTail[] = "\"FilePurpose\": 0,\"FileSize\": %S,\"FileName\": "
                                "\"customAlarmVoice.pcm\",\"Parameter\": {\"AudioFormat\": {\"BitRate\": 128,"
                                "\"SampleRate\": 8000,\"SampleBit\": 8,\"EncodeType\": \"G711_ALAW\"}}}";
    std::string head = "{\"FileType\": 1,";
    if (withChannel)
        head += "\"Channel\": " + std::to_string(channel) + ",";
    // The size is the last thing filled in. For channel 2 and size 800 the text starts with
    // FileType 1, Channel 2 and FilePurpose 0, followed by FileSize 800.
    return Replace(head + kTail, "%S", std::to_string(size));
}

std::string OpFileRecvRequest(int purpose, int channel)
{
    // Purpose 2 carries no channel, while 5 and 6 share a template that names the channel twice,
    // at the top level and inside "Parameter".
    if (purpose == 2)
        return "{\"Action\" : \"Recv\", \"FileType\": 1,\"FilePurpose\": 2,\"FileSize\": 0,\"FileName\": \"\",  "
               "\"Path\": \"\",\"Parameter\":{}}";
    if (purpose != 5 && purpose != 6)
        return std::string();
    const std::string ch = std::to_string(channel);
    return "{\"Action\" : \"Recv\", \"Channel\": [" + ch
        + "],\"FileType\": 1,\"FilePurpose\": " + std::to_string(purpose)
        + ",\"FileSize\": 0,\"FileName\": \"\",  \"Path\": \"\",\"Parameter\":{ \"Channel\":[" + ch + "]}}";
}

std::string OpFileSendRequest(int purpose, int channel, int64_t size)
{
    const std::string bytes = std::to_string(size);
    if (purpose == 1)
        return "{\"Action\" : \"Send\", \"FileType\": 1,\"FilePurpose\": 1,\"FileSize\": " + bytes
            + ",\"FileName\": \"\",  \"Path\": \"\",\"Parameter\":{}}";
    // Purpose 1 is sent without a channel and 4 with it; other values give an empty text, which
    // callers must treat as no request.
    if (purpose != 4)
        return std::string();
    const std::string ch = std::to_string(channel);
    return "{\"Action\" : \"Send\", \"Channel\": [" + ch + "], \"FileType\": 1,\"FilePurpose\": 4,\"FileSize\": "
        + bytes + ",\"FileName\": \"\",  \"Path\": \"\",\"Parameter\":{ \"Channel\":[" + ch + "]}}";
}

int ReadOpFileSize(const char *answer, int *size)
{
    Json::Value root;
    if (!Parse(answer, &root))
        return 0;
    try {
        *size = root["OPFile"]["FileSize"].asInt();
        return 1;
    } catch (const std::exception &) {
        // The conversion throws before the assignment, so size keeps its earlier value here, as it
        // does for an answer that does not parse.
        return -100;
    }
}

// The name selects the record type that result is cast to, with no check possible, so the caller
// must pass the struct that belongs to the name. A name outside the ones handled writes nothing
// and returns 0.
int FillSafetyResult(const char *name, const char *answer, void *result)
{
    Json::Value root;
    // An answer that does not parse reads as empty.
    Parse(answer, &root);
    const std::string request = name;
    try {
        const Json::Value &object = root[request];
        if (request == "GetSafetyAbility") {
            auto *ability = static_cast<SafetyAbilityResult *>(result);
            ability->Question = object["Question"].asInt();
            ability->VerifyQRCode = object["VerifyQRCode"].asInt();
            ability->SetResetUser = Present(object["SetResetUser"]) ? object["SetResetUser"].asInt() : 0;
        } else if (request == "GetSafetyQuestion") {
            auto *questions = static_cast<SafetyQuestionResult *>(result);
            for (int i = 0; i < 2; ++i)
                CopyTerminated(
                    questions->Question[i], sizeof(questions->Question[i]), object["Question"][i].asString());
        } else if (request == "GetVerifyQRCode" || request == "GetAppQRCode" || request == "GetIOSAppQRCode") {
            auto *code = static_cast<SafetyQrCodeResult *>(result);
            // The inner key is the request without its "Get": "GetVerifyQRCode" looks up
            // "VerifyQRCode" inside the object.
            const Json::Value &qr = object[request.substr(3)];
            // Size is the number the device gave, while the code text is cut to the field, so the
            // two need not agree.
            code->Size = qr["size"].asInt();
            CopyText(code->Code, sizeof(code->Code), qr["code"].asString());
        }
        return 0;
    } catch (const std::exception &) {
        return -1;
    }
}

int ResetResult(const char *name, const char *answer, int sdkResult)
{
    const std::string request = name;
    if (request != "CheckSafetyAnswer" && request != "SetNewPassword" && request != "CheckVerifyCode"
        && request != "ChangeRandomUser") {
        return sdkResult;
    }
    Json::Value root;
    Parse(answer, &root);
    try {
        // For these four names the SDK's result is ignored. A missing "Ret" reads as 0.
        return root["Ret"].asInt();
    } catch (const std::exception &) {
        return -1;
    }
}

std::string PingJson(const std::string &address)
{
    Json::Value root(Json::objectValue);
    root["pingIpAddr"] = address;
    return Styled(root);
}

int ReadIpcLogEnable(const char *answer, uint8_t *enable)
{
    Json::Value root;
    if (!Parse(answer, &root)) {
        qCDebug(lcMedia) << "parse json error";
        return -1;
    }
    try {
        if (root["Ret"].asInt() != 100)
            return -1;
        *enable = root["LostConetLogEnable"]["IpcLogEnable"].asInt() != 0 ? 1 : 0;
        return 1;
    } catch (const std::exception &) {
        qCDebug(lcMedia) << "json error";
        return -1;
    }
}

int FillIpcLostLog(const char *answer, int channelCount, IpcLostLogRecord *record, std::string *why)
{
    Json::Value root;
    if (!Parse(answer, &root)) {
        *why = "parse json error";
        return -1;
    }
    try {
        const int ret = root["Ret"].asInt();
        if (ret != 100) {
            *why = "nRet != 100,nRet = " + std::to_string(ret);
            return -1;
        }
        // The caller must pass a zeroed record: Total is added to below but not reset, and an
        // address missing from the answer leaves its field as it was.
        record->ChannelCount = channelCount;
        // Next free entry of the one time table that the cameras share; it runs on from camera to
        // camera.
        int slot = 0;
        const Json::Value &entries = root["LostConetLogInfo"];
        for (Json::ArrayIndex i = 0; i < entries.size(); ++i) {
            const Json::Value &entry = entries[i];
            const int count = entry["LostTime"].asInt();
            const int channel = entry["chnal"].asInt();
            // The record holds 64 cameras: another channel number would write past it.
            if (channel < 0 || channel >= IpcLostLogRecord::kChannels)
                continue;
            IpcLostLogChannel &camera = record->Channels[channel];
            camera.Channel = channel;
            camera.LostCount = count;
            // Total before this camera is added, so it is the sum of the earlier counts. Cameras
            // with 3 and 2 losses get 0 and 3, and Total ends at 5. It matches the position in
            // Times as long as the earlier cameras listed as many times as they counted.
            camera.FirstTime = record->Total;
            if (Present(entry["MacAddr"]))
                CopyText(camera.MacAddr, sizeof(camera.MacAddr), entry["MacAddr"].asString());
            if (Present(entry["GetwayAddr"]))
                CopyText(camera.GatewayAddr, sizeof(camera.GatewayAddr), entry["GetwayAddr"].asString());
            if (Present(entry["ipAddr"]))
                CopyText(camera.IpAddr, sizeof(camera.IpAddr), entry["ipAddr"].asString());
            const Json::Value &times = entry["time"];
            // Anything but an array counts as no times, and the cap keeps the conversion to int
            // from going negative.
            const int listed
                = times.isArray() ? static_cast<int>(std::min<Json::ArrayIndex>(times.size(), 1u << 30)) : 0;
            // Bounded by the stated count, the list's real length and the free slots: a count of 5
            // with 3 listed times copies at most 3. An entry without a time uses no slot.
            for (int k = 0; k < std::min(count, listed) && slot < IpcLostLogRecord::kTimes; ++k) {
                if (!Present(times[k]["time"]))
                    continue;
                IpcLostTime &time = record->Times[slot++];
                time.Channel = channel;
                CopyText(time.Time, sizeof(time.Time), times[k]["time"].asString());
            }
            // Added in 64 bits and then clamped, because the count comes from the answer and a
            // 32-bit sum could overflow.
            const int64_t total = static_cast<int64_t>(record->Total) + count;
            record->Total = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
        }
        return 1;
    } catch (const std::exception &) {
        *why = "json error";
        return -1;
    }
}

std::string IpcLogEnableJson(int enable)
{
    return "{\"IpcLogEnable\": " + std::to_string(enable) + " }";
}

std::string ResetIpcLostLogJson(const std::string &mac)
{
    Json::Value root(Json::objectValue);
    root["MacAddr"] = mac;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, root);
}

int AbilityFlag(const char *answer, const char *group, const char *key)
{
    Json::Value root;
    if (!Parse(answer, &root))
        return -2;
    try {
        // The answer names its own payload: with "Name" equal to X, the flag is at
        // root[X][group][key]. A missing group or key ends as null and gives -1, whereas a value
        // of the wrong type throws and gives -2.
        const Json::Value &value = root[root["Name"].asString()][group][key];
        if (!Present(value))
            return -1;
        return value.asBool() ? 1 : 0;
    } catch (const std::exception &) {
        return -2;
    }
}

bool ReadCameraVersion(const char *answer, std::string *version)
{
    Json::Value root;
    if (!Parse(answer, &root))
        return false;
    try {
        if (root["Ret"].asInt() != 100)
            return false;
        // The text sits under the answer's name, or beside "Ret".
        const Json::Value &named = root[root["Name"].asString()];
        // The isObject test comes first, because looking up a key in a text or number would throw
        // and skip the fallback beside "Ret".
        const Json::Value &text = named.isObject() && named["IpcVersionValue"].isString() ? named["IpcVersionValue"]
                                                                                          : root["IpcVersionValue"];
        if (!text.isString())
            return false;
        *version = text.asString();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

int VersionFlag(const std::string &version)
{
    // Starts with one part, so six dots make seven parts, and empty parts count too.
    std::vector<std::string> parts(1);
    for (char c : version) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() != 7)
        return 1;
    // With seven parts, a fifth part of "0001" gives 1 and "0010" gives 0. One shorter than four
    // characters also gives 0.
    return parts[4].size() >= 4 && parts[4][3] == '1' ? 1 : 0;
}

bool TraditionalByAbility(const char *answer, int versionFlag)
{
    if (!answer)
        return true;
    const int direct = AbilityFlag(answer, "OtherFunction", "SupportTraditionalPtzNormalDirect");
    // An unreadable answer counts as not traditional, unlike a null one. A flag that is merely
    // absent goes on to the Wi-Fi test below.
    if (direct == -2)
        return false;
    if (direct >= 0)
        return direct == 1;
    qCDebug(lcMedia) << "not found OtherFunction.SupportTraditionalPtzNormalDirect";
    const int wifi = AbilityFlag(answer, "NetServerFunction", "NetWifi");
    if (wifi < 0)
        qCDebug(lcMedia) << "not found NetServerFunction.NetWifi";
    // The version decides only when Wi-Fi is reported as 1; an absent or zero flag means
    // traditional.
    return wifi != 1 || versionFlag == 1;
}

IpcKind DecideIpcKind(
    const char *ptzAnswer, int channel, int analogCount, bool singleChannel, const std::function<bool()> &abilityTest)
{
    IpcKind kind;
    bool traditional = true;
    if (ptzAnswer) {
        qCDebug(lcMedia) << "new NVR/DVR/IPC";
        Json::Value root;
        if (!Parse(ptzAnswer, &root))
            return kind;
        try {
            const Json::Value &camera = root[root["Name"].asString()][0];
            // A camera with this flag set states its own flip and mirror values, so neither the
            // channel number nor the ability test matters.
            if (camera["ModifyCfg"].asBool()) {
                qCDebug(lcMedia) << "Consumer IPC,ModifyCfg = true,FlipOperation and FlipOperation";
                kind.write = true;
                kind.flip = camera["FlipOperation"].asBool() ? 1 : 0;
                kind.mirror = camera["MirrorOperation"].asBool() ? 1 : 0;
                return kind;
            }
        } catch (const std::exception &) {
            return kind;
        }
        // Channels below analogCount are traditional without a test. With 4 analog channels,
        // channel 3 skips the test and channel 4 runs it.
        traditional = channel < analogCount ? true : abilityTest();
    } else {
        qCDebug(lcMedia) << "old NVR/DVR/IPC";
        // Without a PTZ answer, a single-channel device is tested as well, even if its channel
        // lies below analogCount.
        traditional = channel >= analogCount || singleChannel ? abilityTest() : true;
    }
    qCDebug(lcMedia) << (traditional ? "Traditional IPC" : "Consumer IPC");
    kind.write = true;
    kind.flip = 0;
    // The fallback rules differ only in mirror: 0 for traditional, 1 for consumer cameras.
    kind.mirror = traditional ? 0 : 1;
    return kind;
}

} // namespace deviceservice
