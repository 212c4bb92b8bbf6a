/*
 * Fetches one named configuration from a device through a callback the caller supplies, and copies
 * the JSON answer into the fixed record that the index stands for. Read finds the request row for
 * the index, runs the callback, parses the text and picks the filler by index. Indexes 22 and 23
 * go straight to fillers of their own; for the others the answer's head is copied and "Ret"
 * checked before the payload is touched. The record arrives as an untyped pointer, so index and
 * record type must agree. The fillers let JSON conversion errors throw, and Read turns them into
 * -1.
 */
#include "CConfigByNameReader.h"

#include "CConfigJson.h"
#include "ConfigRecords.h"
#include "TesraAbilityNames.h"
#include "util/LogCategories.h"

#include <json/json.h>

#include <QDebug>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// Positions are the contract here: kRequests refers to names by position, and rows 25 to 30 also
// serve as the member names for AlarmKind 0 to 5. Inserting or removing a row shifts both; the
// repeated name at 20 and 21 keeps the later rows in place.
const char kConfigNameTable[31][120] = {
    "ChannelCameraAbility",
    "ChannelSystemFunction@SoftPhotoSensitiveMask",
    "ChannelSystemFunction@SmartH264",
    "ChannelSystemFunction@SmartH264V2",
    "ChannelSystemFunction@SupportPeaInHumanPed",
    "NetUse.DigitalHumanAbility",
    "Ability.VoiceTipType",
    "HumanRuleLimit",
    "ChannelHumanRuleLimit",
    "ChannelSystemFunction@SupportFaceDetectV2",
    "QuestionDelivery",
    "General.General",
    "fVideo.Volume",
    "ChannelSystemFunction@CorridorMode",
    "ChannelSystemFunction@BroadTrends",
    "ChannelSystemFunction@SupportDoubleLightBoxCamera",
    "ChannelSystemFunction@SupportCameraWhiteLight",
    "ChannelSystemFunction@SupportDoubleLightBulb",
    "ChannelSystemFunction@SupportMusicLightBulb",
    "ChannelSystemFunction@SupportSetVolume",
    "Camera.WhiteLight",
    "Camera.WhiteLight",
    "SystemFunction",
    "Detect.CarShapeDetection",
    "Ability.LocalVoiceTipType",
    "Detect.BlindDetect",
    "Detect.FaceDetection",
    "Detect.HumanDetectionDVR",
    "Detect.LossDetect",
    "Detect.MotionDetect",
    "Alarm.LocalAlarm",
};

namespace {

// How one index is asked for. The fields are handed to the read callback as they stand, except
// that callerChannel false sends -1 in place of the caller's channel.
struct Request
{
    int index;
    bool withId;
    int commandId;
    bool callerChannel;
    int wait;
};

// An index of the name table without a row here asks the device nothing, and Read answers 1 for
// it. Supporting a new index takes a row here and a filler that knows its record type.
const Request kRequests[] = {
    { 0, false, 0, true, 20000 },
    { 1, false, 0, true, 20000 },
    { 2, false, 0, true, 5000 },
    { 3, false, 0, true, 5000 },
    { 4, false, 0, true, 5000 },
    { 6, true, 1042, true, 20000 },
    { 7, true, 1360, false, 20000 },
    { 8, false, 0, true, 20000 },
    { 9, false, 0, true, 5000 },
    { 10, true, 1360, true, 20000 },
    { 13, false, 0, true, 5000 },
    { 14, false, 0, true, 5000 },
    { 22, true, 1360, true, 20000 },
    { 23, true, 1042, true, 20000 },
    { 24, true, 1042, true, 20000 },
};

// Bounds what both voice fillers write into Entries, however long the device's list is.
constexpr int kMaxVoiceTips = 100;

// A member read as an ability flag; false when it cannot be one (a text, an object, an array).
bool AbilityFlag(const Json::Value &value, uint8_t *flag)
{
    // A member the device leaves out reads as null and so counts as an ability that is off, not as
    // an error.
    if (value.isNull()) {
        *flag = 0;
    } else if (value.isBool() || value.isNumeric()) {
        *flag = value.asBool() ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

// The byte counter runs on across the groups, so the order of kGroups and of the names in it fixes
// the layout of Flags: after a first group of 3 names, the second group starts at Flags[3]. A
// member of the wrong kind stops the filling, and flags written before it stay.
int FillAbilities(const Json::Value &root, SDK_SYSTEM_FUNCTION_EX *record)
{
    int ret = 0;
    if (!CConfigJson::ReadRet(root, &ret))
        return -1;
    if (ret != 100)
        return -ret;
    const Json::Value system = root["SystemFunction"];
    int byte = 0;
    for (const tesraability::Group &group : tesraability::kGroups) {
        const Json::Value &member = system[group.member];
        for (int i = 0; i < group.count; ++i, ++byte) {
            if (!AbilityFlag(member[group.names[i]], &record->Flags[byte]))
                return -1;
        }
    }
    return 100;
}

// Runs before Read checks "Ret", so a caller whose request was refused still finds the device's
// name, code and session in the head. A "Ret" that is no whole number is stored as 0 here and then
// rejected by ReadRet.
void CopyHead(const Json::Value &root, ConfigAnswerHead *head)
{
    CConfigJson::CopyText(head->Name, sizeof(head->Name), root["Name"].asString());
    head->Ret = root["Ret"].isIntegral() ? root["Ret"].asInt() : 0;
    CConfigJson::CopyText(head->SessionID, sizeof(head->SessionID), root["SessionID"].asString());
}

// Texts are taken as hexadecimal with or without the "0x" prefix, numbers as they are: "10" gives
// 16, while 10 gives 10. A text without leading hex digits gives 0.
uint32_t HexValue(const Json::Value &value)
{
    if (value.isString())
        return static_cast<uint32_t>(strtoul(value.asCString(), nullptr, 16));
    return value.asUInt();
}

// The fields of one camera ability entry from its offset 144 on.
void FillCamera(const Json::Value &p, ChannelCameraAbilityInfo *info)
{
    info->Count = p["Count"].asInt();
    info->ElecLevel = p["ElecLevel"].asInt();
    info->Luminace = p["Luminace"].asInt();
    const Json::Value &speeds = p["Speeds"];
    // Speeds past the sixteenth are dropped; with fewer, the remaining slots keep what the caller
    // had in them.
    const Json::ArrayIndex count = std::min<Json::ArrayIndex>(speeds.size(), 16);
    for (Json::ArrayIndex i = 0; i < count; ++i)
        info->Speeds[i] = HexValue(speeds[i]);
    info->Status = p["Status"].asInt();
    info->SupportIntellDoubleLight = p["SupportIntellDoubleLight"].asInt();
    info->SupportPreventOverExpo = p["SupportPreventOverExpo"].asInt();
    CConfigJson::CopyText(info->Version, sizeof(info->Version), p["Version"].asString());
}

void CopyConverted(char *slot, size_t size, const std::string &text)
{
    // Cut first (never inside a character), then the checked copy with its terminator.
    std::vector<char> cut(size, 0);
    CConfigJson::CopyText(cut.data(), size, text);
    // The added 1 takes the terminator along and keeps the length above 0 for an empty text, since
    // Utf8ToAnsi refuses length 0. Malformed text leaves an empty slot instead of failing the
    // whole answer.
    if (!CConfigJson::Utf8ToAnsi(slot, size, cut.data(), strlen(cut.data()) + 1))
        slot[0] = '\0';
}

int FillPayload(int index, int channel, void *record, int channelCount, const Json::Value &root)
{
    // The payload sits under the name the answer itself gives, as in {"Name":"X","X":{...}}. When
    // it is missing, p is null: the array cases return -1, while the object cases read zeros and
    // empty texts.
    const Json::Value &p = root[root["Name"].asString()];
    switch (index) {
    case 0:
        // One channel is answered with a single object, channel -1 with an array of them.
        if (channel >= 0) {
            FillCamera(p, static_cast<ChannelCameraAbilityInfo *>(record));
        } else {
            if (!p.isArray())
                return -1;
            // Entries follow the one head at stride 332, each filled from its own offset 144.
            auto *base = static_cast<char *>(record);
            // Both the device's list and the caller's room limit the count: 8 entries with
            // channelCount 4 fill 4, and a negative channelCount fills none.
            const Json::ArrayIndex count = std::min<Json::ArrayIndex>(p.size(), std::max(channelCount, 0));
            for (Json::ArrayIndex i = 0; i < count; ++i) {
                FillCamera(
                    p[i], reinterpret_cast<ChannelCameraAbilityInfo *>(base + i * sizeof(ChannelCameraAbilityInfo)));
            }
        }
        return 1;
    case 1:
    case 2:
    case 3:
    case 4:
    case 9:
    case 13:
    case 14: {
        if (!p.isArray())
            return -1;
        auto *info = static_cast<ChannelFlagsInfo *>(record);
        const Json::ArrayIndex count = std::min<Json::ArrayIndex>(p.size(), 64);
        // Only the number 1 sets a flag; true or the text "1" gives 0.
        for (Json::ArrayIndex i = 0; i < count; ++i)
            info->Flags[i] = p[i].isInt() && p[i].asInt() == 1 ? 1 : 0;
        return 1;
    }
    case 7:
    case 8: {
        auto *info = static_cast<HumanRuleLimitInfo *>(record);
        info->ShowRule = p["ShowRule"].asBool() ? 1 : 0;
        info->ShowTrack = p["ShowTrack"].asBool() ? 1 : 0;
        info->Sensitivity = p["Sensitivity"].asBool() ? 1 : 0;
        info->SupportArea = p["SupportArea"].asBool() ? 1 : 0;
        info->SupportLine = p["SupportLine"].asBool() ? 1 : 0;
        // The masks travel as "0x" texts. A plain number in their place becomes a text without
        // that prefix, which ParseMask reads as 0.
        info->dwLowObjectType = CConfigJson::ParseMask(p["dwLowObjectType"].asString());
        info->dwHighObjectType = CConfigJson::ParseMask(p["dwHighObjectType"].asString());
        info->dwAreaLine = CConfigJson::ParseMask(p["dwAreaLine"].asString());
        info->dwLineDirect = CConfigJson::ParseMask(p["dwLineDirect"].asString());
        info->dwAreaDirect = CConfigJson::ParseMask(p["dwAreaDirect"].asString());
        info->LineNum = p["LineNum"].asInt();
        info->AreaNum = p["AreaNum"].asInt();
        return 1;
    }
    case 10: {
        if (!p.isArray())
            return -1;
        auto *info = static_cast<QuestionDeliveryInfo *>(record);
        info->Count = static_cast<int32_t>(p.size());
        const Json::ArrayIndex count = std::min<Json::ArrayIndex>(p.size(), 7);
        for (Json::ArrayIndex i = 0; i < count; ++i)
            CopyConverted(info->Questions[i], sizeof(info->Questions[i]), p[i].asString());
        return 1;
    }
    case 6: {
        auto *info = static_cast<VoiceTipTypeInfo *>(record);
        const Json::Value &tips = p["VoiceTip"];
        const Json::ArrayIndex count = std::min<Json::ArrayIndex>(tips.size(), kMaxVoiceTips);
        info->Count = static_cast<int32_t>(count);
        for (Json::ArrayIndex i = 0; i < count; ++i) {
            info->Entries[i].VoiceEnum = tips[i]["VoiceEnum"].asInt();
            CConfigJson::CopyText(
                info->Entries[i].VoiceText, sizeof(info->Entries[i].VoiceText), tips[i]["VoiceText"].asString());
        }
        return 1;
    }
    default:
        return 1;
    }
}

// The numbers come from the list named after the record's AlarmKind, the texts from "VoiceTip" at
// the same position; AlarmKind 1 picks name 26. Read has already limited AlarmKind to 0 to 5,
// which keeps the table lookup inside its 31 rows.
int FillLocalVoiceTips(const Json::Value &root, VoiceTipTypeInfo *info)
{
    const Json::Value &p = root[kConfigNameTable[24]];
    const Json::Value &list = p[kConfigNameTable[25 + info->AlarmKind]];
    const Json::Value &tips = p["VoiceTip"];
    const Json::ArrayIndex count = std::min<Json::ArrayIndex>(list.size(), kMaxVoiceTips);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        info->Entries[i].VoiceEnum = list[i].asInt();
        CConfigJson::CopyText(
            info->Entries[i].VoiceText, sizeof(info->Entries[i].VoiceText), tips[i]["VoiceText"].asString());
    }
    info->Count = static_cast<int32_t>(count);
    // The "no voice" entry closes the device's list; it is offered as well.
    if (tips.size() > 0 && count < kMaxVoiceTips) {
        const Json::Value &last = tips[tips.size() - 1];
        if (last["VoiceEnum"].isInt() && last["VoiceEnum"].asInt() == -2) {
            info->Entries[count].VoiceEnum = -2;
            CConfigJson::CopyText(
                info->Entries[count].VoiceText, sizeof(info->Entries[count].VoiceText), last["VoiceText"].asString());
            ++info->Count;
        }
    }
    return 1;
}

} // namespace

int CConfigByNameReader::Read(int index, int channel, void *record, int channelCount, const JsonRead &read)
{
    if (index < 0 || index >= kNameCount)
        return -1;
    const Request *request = nullptr;
    for (const Request &r : kRequests) {
        if (r.index == index)
            request = &r;
    }
    // Comes before the null checks, so an index that asks nothing gives 1 even without a record or
    // a callback.
    if (!request)
        return 1;
    if (!record || !read)
        return -1;
    // AlarmKind is an input the caller sets in the record, so it is checked before the device is
    // asked.
    if (index == 24) {
        const int kind = static_cast<VoiceTipTypeInfo *>(record)->AlarmKind;
        if (kind < 0 || kind > 5)
            return -1;
    }
    std::unique_ptr<char[]> answer(new (std::nothrow) char[kAnswerSize]());
    if (!answer)
        return -1;
    int length = 0;
    const int rc = read(kConfigNameTable[index], request->withId, request->commandId,
        request->callerChannel ? channel : -1, answer.get(), kAnswerSize, &length, request->wait);
    if (rc != 1)
        return rc;
    // Forces an end inside the buffer, so strlen stays within it even when the callback filled it
    // to the last byte.
    answer[kAnswerSize - 1] = '\0';
    const size_t size = strlen(answer.get());

    // Voice texts are taken as local text: the whole answer is checked first.
    std::vector<char> converted;
    const char *text = answer.get();
    if (index == 6 || index == 24) {
        // The extra zero byte ends the text, as Utf8ToAnsi copies exactly size bytes and adds no
        // terminator.
        converted.assign(size + 1, 0);
        if (size == 0 || !CConfigJson::Utf8ToAnsi(converted.data(), converted.size(), answer.get(), size))
            return -1;
        text = converted.data();
    }

    // JsonCpp throws when a member cannot be converted, for example a text read as a number. The
    // catch below returns -1, but fields filled before the throw stay in the record.
    try {
        Json::Value root;
        if (!CConfigJson::Parse(text, text + size, &root) || !root.isObject())
            return -1;
        // Must come before CopyHead: this record is not treated as one that begins with
        // ConfigAnswerHead, and FillAbilities checks "Ret" itself.
        if (index == 22)
            return FillAbilities(root, static_cast<SDK_SYSTEM_FUNCTION_EX *>(record));
        if (index == 23) {
            CConfigJson::ReadCarShape(root[root["Name"].asString()], static_cast<CarShapeAlarmRecord *>(record));
            return 1;
        }
        auto *head = static_cast<ConfigAnswerHead *>(record);
        CopyHead(root, head);
        // The record carries the name that was asked for, whatever the answer calls itself;
        // FillLocalVoiceTips looks its payload up under the same name.
        if (index == 24)
            CConfigJson::CopyText(head->Name, sizeof(head->Name), kConfigNameTable[24]);
        int ret = 0;
        if (!CConfigJson::ReadRet(root, &ret))
            return -1;
        if (ret != 100)
            return index == 7 ? ret : -ret;
        if (index == 24)
            return FillLocalVoiceTips(root, static_cast<VoiceTipTypeInfo *>(record));
        return FillPayload(index, channel, record, channelCount, root);
    } catch (const std::exception &e) {
        qCDebug(lcMedia) << "configuration by name" << index << "unreadable answer:" << e.what();
        return -1;
    }
}
