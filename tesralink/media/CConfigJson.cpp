/*
 * Translates between the device's JSON configuration texts and fixed-layout records, in both
 * directions. ParseGeneralConfig and BuildGeneralConfig form one pair, ReadCarShape and
 * BuildCarShapeJson another; a change to a member's name or coding in one half has to be made in
 * the other. The car-shape pair shares the tables at the top, which tie JSON names to positions in
 * the record. Parse, ReadRet, ParseMask, CopyText and Utf8ToAnsi are the small steps that the
 * by-name reader uses too. No state is kept between calls.
 */
#include "CConfigJson.h"

#include "ConfigRecords.h"
#include "util/TextHelpers.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The car-shape functions step through this many single bytes from RecordEnable on, so the record
// must hold these flags side by side in the order of kHandlerFlags. Moving a field or a name alone
// would put values under the wrong names.
constexpr int kFlagCount = 15;

// The flags of the event handler from RecordEnable on, in record order.
const char *const kHandlerFlags[kFlagCount] = { "RecordEnable", "TourEnable", "SnapEnable", "AlarmOutEnable",
    "PtzEnable", "TipEnable", "MailEnable", "MessageEnable", "BeepEnable", "VoiceEnable", "FTPEnable", "MatrixEnable",
    "LogEnable", "MsgtoNetEnable", "ShowInfo" };

// The position is the number kept in the record: "Tour" is type 2.
const char *const kPtzTypes[4] = { "None", "Preset", "Tour", "Pattern" };
// Used for printing and for scanning, so written sections read back unchanged: enable 1 from 8:00
// to 18:30 is "1 08:00:00-18:30:00".
const char kTimeSectionFormat[] = "%d %02d:%02d:%02d-%02d:%02d:%02d";

// Ties a JSON mask member to the byte offset of its 32 one-byte flags in the record, so that one
// loop can serve all masks when reading and when writing.
struct MaskMember
{
    const char *name;
    size_t offset;
};
const MaskMember kMasks[] = {
    { "RecordMask", offsetof(CarShapeAlarmRecord, RecordMask) },
    { "TourMask", offsetof(CarShapeAlarmRecord, TourMask) },
    { "SnapShotMask", offsetof(CarShapeAlarmRecord, SnapShotMask) },
    { "AlarmOutMask", offsetof(CarShapeAlarmRecord, AlarmOutMask) },
    { "MatrixMask", offsetof(CarShapeAlarmRecord, MatrixMask) },
    { "ShowInfoMask", offsetof(CarShapeAlarmRecord, ShowInfoMask) },
};

// A text of blanks only, or a missing member, gives an empty string; the callers' Contains tests
// then fail and their fallback value applies.
std::string Trimmed(const Json::Value &value)
{
    const std::string text = value.asString();
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool Contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

// Missing members read as 0, because JsonCpp converts null to 0.
void ReadDst(const Json::Value &object, DstTime *time)
{
    time->Year = object["Year"].asInt();
    time->Month = object["Month"].asInt();
    time->Week = object["Week"].asInt();
    time->Day = object["Day"].asInt();
    time->Hour = object["Hour"].asInt();
    time->Minute = object["Minute"].asInt();
}

Json::Value WriteDst(const DstTime &time)
{
    Json::Value object(Json::objectValue);
    object["Day"] = time.Day;
    object["Hour"] = time.Hour;
    object["Minute"] = time.Minute;
    object["Month"] = time.Month;
    object["Week"] = time.Week;
    object["Year"] = time.Year;
    return object;
}

// A field filled to its last byte may have no terminator; strnlen stops at the field's size
// instead of running into the next field.
std::string FieldText(const char *field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

// JsonCpp keeps object members sorted by name, so the order in which the builders assign them does
// not show in the text.
std::string Styled(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    return Json::writeString(builder, value);
}

} // namespace

// Takes a range, so the text needs no terminator. Comments in the text are accepted and dropped,
// and the parser's error message is not kept: callers learn only that parsing failed.
bool CConfigJson::Parse(const char *begin, const char *end, Json::Value *root)
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(begin, end, root, nullptr);
}

// The object test comes first because looking up a name in an array or a plain value makes JsonCpp
// throw. A "Ret" given as text is refused. One too large for int passes isIntegral and throws in
// asInt, so calls belong inside a try block.
bool CConfigJson::ReadRet(const Json::Value &root, int *ret)
{
    if (!root.isObject() || !root["Ret"].isIntegral())
        return false;
    *ret = root["Ret"].asInt();
    return true;
}

// The text must start with "0x" in lower case: "0x0000000A" gives 10, while "A" or an empty text
// gives 0. An unreadable mask therefore looks the same as an empty one.
uint32_t CConfigJson::ParseMask(const std::string &text)
{
    unsigned int value = 0;
    return sscanf(text.c_str(), "0x%08X", &value) == 1 ? value : 0;
}

void CConfigJson::CopyText(char *field, size_t size, const std::string &text)
{
    copyTextField(field, size, QByteArray::fromStdString(text));
}

// Returns 1 when filled, minus the device's "Ret" when it refused, and -1 for null arguments,
// unreadable answers and commands without a branch here.
int CConfigJson::ParseGeneralConfig(const char *answer, int command, void *record)
{
    if (!answer || !record)
        return -1;
    // Set to 1 only as the last step of a branch. A conversion that throws halfway thus returns -1
    // from the catch, though the fields assigned before it keep their new values.
    int result = -1;
    try {
        Json::Value root;
        if (!Parse(answer, answer + strlen(answer), &root) || !root.isObject())
            return -1;
        const std::string name = root["Name"].asString();
        int ret = 0;
        if (!ReadRet(root, &ret))
            return -1;
        if (ret != 100)
            return -ret;
        // Without a member of that name the payload is null: the general and location branches
        // then fill zeros, empty texts and their fallbacks, while the time branch fails on the
        // empty text.
        const Json::Value &payload = root[name];
        if (command == kGeneralCommand) {
            auto *general = static_cast<GeneralRecord *>(record);
            general->LocalNo = payload["LocalNo"].asInt();
            general->AutoLogout = payload["AutoLogout"].asInt();
            general->ScreenAutoShutDown = payload["ScreenAutoShutDown"].asInt();
            general->ScreenSaveTime = payload["ScreenSaveTime"].asInt();
            general->OverWrite = Contains(Trimmed(payload["OverWrite"]), "OverWrite") ? 1 : 0;
            const std::string output = Trimmed(payload["VideoOutPut"]);
            // A text that matches none of the three leaves VideoOutPut as the caller had it.
            if (Contains(output, "Auto"))
                general->VideoOutPut = 0;
            else if (Contains(output, "VGA"))
                general->VideoOutPut = 1;
            else if (Contains(output, "TV"))
                general->VideoOutPut = 2;
            CopyText(general->MachineName, sizeof(general->MachineName), payload["MachineName"].asString());
            general->FontSize = static_cast<int8_t>(payload["FontSize"].asInt());
            general->IranCalendarEnable = static_cast<int8_t>(payload["IranCalendarEnable"].asInt());
            result = 1;
        } else if (command == kLocationCommand) {
            auto *location = static_cast<LocationRecord *>(record);
            ReadDst(payload["DSTEnd"], &location->DSTEnd);
            ReadDst(payload["DSTStart"], &location->DSTStart);
            // Anything that does not contain "Off" counts as on, and so does a missing member.
            location->DSTRule = Contains(Trimmed(payload["DSTRule"]), "Off") ? 0 : 1;
            const std::string dateFormat = Trimmed(payload["DateFormat"]);
            // Year-first order is the fallback 0, matching what BuildGeneralConfig writes for
            // values other than 1 and 2.
            location->DateFormat = Contains(dateFormat, "MMDDYY") ? 1 : Contains(dateFormat, "DDMMYY") ? 2 : 0;
            const std::string separator = payload["DateSeparator"].asString();
            location->DateSeparator = separator == "-" ? 1 : separator == "/" ? 2 : 0;
            location->IranCalendar = payload["IranCalendar"].asInt();
            location->WorkDay = payload["WorkDay"].asInt();
            CopyText(location->Language, sizeof(location->Language), payload["Language"].asString());
            CopyText(location->VideoFormat, sizeof(location->VideoFormat), payload["VideoFormat"].asString());
            location->TimeFormat = Contains(Trimmed(payload["TimeFormat"]), "12") ? 0 : 1;
            result = 1;
        } else if (command == kTimeCommand) {
            // Scanned into a local first, so that a partial match cannot leave a mix of old and
            // new values. A text holding only the day yields 3 values instead of 6 and returns -1
            // with the caller's record untouched.
            TimeRecord read {};
            // A clock text that does not read whole fills nothing.
            if (sscanf(payload.asString().c_str(), "%04d-%02d-%02d %02d:%02d:%02d", &read.Year, &read.Month, &read.Day,
                    &read.Hour, &read.Minute, &read.Second)
                != 6)
                return -1;
            auto *time = static_cast<TimeRecord *>(record);
            time->Year = read.Year;
            time->Month = read.Month;
            time->Day = read.Day;
            time->Hour = read.Hour;
            time->Minute = read.Minute;
            time->Second = read.Second;
            result = 1;
        }
    } catch (const std::exception &) {
        return result;
    }
    return result;
}

// Covers the general and location commands only; for another command it returns false and leaves
// text and name as they were. On success text holds the bare object and name the configuration it
// belongs to.
bool CConfigJson::BuildGeneralConfig(std::string *text, int command, const void *record, char *name)
{
    if (!text || !record || !name)
        return false;
    Json::Value object(Json::objectValue);
    const char *configName = nullptr;
    if (command == kGeneralCommand) {
        const auto *general = static_cast<const GeneralRecord *>(record);
        object["AutoLogout"] = general->AutoLogout;
        object["FontSize"] = static_cast<int>(general->FontSize);
        object["IranCalendarEnable"] = static_cast<int>(general->IranCalendarEnable);
        object["LocalNo"] = general->LocalNo;
        object["MachineName"] = FieldText(general->MachineName, sizeof(general->MachineName));
        object["OverWrite"] = general->OverWrite ? "OverWrite" : "StopRecord";
        // Written under the member it is read from, so the device keeps one value.
        object["ScreenAutoShutDown"] = general->ScreenAutoShutDown;
        object["ScreenSaveTime"] = general->ScreenSaveTime;
        // The reverse of the reading side: 1 is "VGA", 2 is "TV", and any other value goes out as
        // "Auto".
        object["VideoOutPut"] = general->VideoOutPut == 1 ? "VGA" : general->VideoOutPut == 2 ? "TV" : "Auto";
        configName = "General.General";
    } else if (command == kLocationCommand) {
        const auto *location = static_cast<const LocationRecord *>(record);
        object["DSTEnd"] = WriteDst(location->DSTEnd);
        object["DSTStart"] = WriteDst(location->DSTStart);
        object["DSTRule"] = location->DSTRule ? "On" : "Off";
        object["DateFormat"] = location->DateFormat == 1 ? "MMDDYY" : location->DateFormat == 2 ? "DDMMYY" : "YYMMDD";
        object["DateSeparator"] = location->DateSeparator == 1 ? "-" : location->DateSeparator == 2 ? "/" : ".";
        object["IranCalendar"] = location->IranCalendar;
        object["Language"] = FieldText(location->Language, sizeof(location->Language));
        // The flag as it is read: 0 stands for "12", anything else for "24".
        object["TimeFormat"] = location->TimeFormat ? "24" : "12";
        object["VideoFormat"] = FieldText(location->VideoFormat, sizeof(location->VideoFormat));
        object["WorkDay"] = location->WorkDay;
        configName = "General.Location";
    } else {
        return false;
    }
    *text = Styled(object);
    // The caller's name buffer must hold 120 bytes, the same size as a row of kConfigNameTable.
    CopyText(name, 120, configName);
    return true;
}

// Direction 0 turns the mask text into 32 flag bytes, direction 1 turns the bytes into text; other
// values do nothing. Bit i belongs to flags[i].
void CConfigJson::ConvertChannelMask(Json::Value &object, const char *member, uint8_t *flags, int, int direction)
{
    if (!member || !flags)
        return;
    if (direction == 0) {
        // Only set bits are written, so the caller has to supply cleared flags if clear bits are
        // to read as 0. The lookup on a non-const object also adds a null member when the name is
        // missing.
        const uint32_t value = ParseMask(object[member].asString());
        for (int i = 0; i < 32; ++i) {
            if (value & (1u << i))
                flags[i] = 1;
        }
    } else if (direction == 1) {
        uint32_t value = 0;
        // Only the lowest bit of each flag byte counts. With flags 0 and 3 set to 1 the value is 1
        // + 8 = 9, written as "0x00000009".
        for (int i = 0; i < 32; ++i)
            value |= static_cast<uint32_t>(flags[i] & 1) << i;
        char text[16];
        snprintf(text, sizeof(text), "0x%08X", value);
        object[member] = text;
    }
}

// Copies the bytes unchanged once they prove to be well-formed UTF-8; no other encoding is
// produced. Text longer than the capacity is refused, not cut. No terminator is added, so the
// caller either counts it in length or provides a zeroed buffer with a byte to spare.
bool CConfigJson::Utf8ToAnsi(char *output, size_t capacity, const char *input, size_t length)
{
    if (!output || !input || length == 0 || length > capacity)
        return false;
    if (!isWellFormedUtf8(input, length))
        return false;
    memcpy(output, input, length);
    return true;
}

std::string CConfigJson::BuildCarShapeJson(const CarShapeAlarmRecord &record)
{
    Json::Value detection(Json::objectValue);
    detection["Enable"] = record.Enable != 0;
    detection["Level"] = record.Level;
    detection["LoiterLatch"] = record.LoiterLatch;

    Json::Value handler(Json::objectValue);
    // Indexes past RecordEnable into the flag fields that follow it, in step with kHandlerFlags.
    const uint8_t *flags = &record.RecordEnable;
    for (int i = 0; i < kFlagCount; ++i)
        handler[kHandlerFlags[i]] = flags[i] != 0;
    handler["ShortMsgEnable"] = record.ShortMsgEnable != 0;
    handler["MultimediaMsgEnable"] = record.MultimediaMsgEnable != 0;
    const auto *bytes = reinterpret_cast<const uint8_t *>(&record);
    // The cast only satisfies the shared signature: direction 1 reads the flags and does not write
    // them, so the const record stays unchanged.
    for (const MaskMember &mask : kMasks)
        ConvertChannelMask(handler, mask.name, const_cast<uint8_t *>(bytes + mask.offset), 0, 1);
    handler["AlarmOutLatch"] = record.AlarmOutLatch;
    handler["EventLatch"] = record.EventLatch;
    handler["RecordLatch"] = record.RecordLatch;
    handler["AlarmInfo"] = FieldText(record.AlarmInfo, sizeof(record.AlarmInfo));
    handler["VoiceTipInterval"] = record.VoiceTipInterval;
    handler["VoiceType"] = record.VoiceType;

    Json::Value ptz(Json::arrayValue);
    for (Json::ArrayIndex i = 0; i < 32; ++i) {
        const PtzLinkEntry &entry = record.PtzLink[i];
        Json::Value link(Json::arrayValue);
        // A type outside 0 to 3 has no name and goes out as null, which ReadCarShape reads back as
        // 0, "None".
        link[0] = entry.type >= 0 && entry.type <= 3 ? Json::Value(kPtzTypes[entry.type]) : Json::Value();
        link[1] = entry.value;
        ptz[i] = link;
    }
    handler["PtzLink"] = ptz;

    Json::Value sections(Json::arrayValue);
    // The full grid of 7 rows with 6 sections is written, including sections that are not enabled,
    // so a section's position tells its row and slot.
    for (Json::ArrayIndex day = 0; day < 7; ++day) {
        Json::Value row(Json::arrayValue);
        for (Json::ArrayIndex k = 0; k < 6; ++k) {
            const TimeSectionEntry &s = record.TimeSection[day][k];
            char text[32] = {};
            // With two-digit times and a one-digit enable the text takes 19 characters; snprintf
            // cuts anything that would pass the 32 bytes.
            snprintf(text, sizeof(text), kTimeSectionFormat, s.enable, s.startHour, s.startMinute, s.startSecond,
                s.endHour, s.endMinute, s.endSecond);
            row[k] = text;
        }
        sections[day] = row;
    }
    handler["TimeSection"] = sections;

    detection["EventHandler"] = handler;
    return Styled(detection);
}

// Has no catch of its own: a member of the wrong kind throws out to the caller, with the fields
// before it already filled. Missing scalar members read as 0, false or empty text.
void CConfigJson::ReadCarShape(const Json::Value &detection, CarShapeAlarmRecord *record)
{
    record->Enable = detection["Enable"].asBool() ? 1 : 0;
    record->LoiterLatch = detection["LoiterLatch"].asInt();
    record->Level = detection["Level"].asInt();
    const Json::Value &handler = detection["EventHandler"];
    uint8_t *flags = &record->RecordEnable;
    for (int i = 0; i < kFlagCount; ++i)
        flags[i] = handler[kHandlerFlags[i]].asBool() ? 1 : 0;
    record->ShortMsgEnable = handler["ShortMsgEnable"].asBool() ? 1 : 0;
    record->MultimediaMsgEnable = handler["MultimediaMsgEnable"].asBool() ? 1 : 0;
    // ConvertChannelMask needs an object it may change, as its lookup can add members. The copy
    // keeps the caller's JSON as it was and also works when "EventHandler" is missing.
    Json::Value masks = handler;
    auto *bytes = reinterpret_cast<uint8_t *>(record);
    for (const MaskMember &mask : kMasks)
        ConvertChannelMask(masks, mask.name, bytes + mask.offset, 0, 0);
    record->RecordLatch = handler["RecordLatch"].asInt();
    record->EventLatch = handler["EventLatch"].asInt();
    record->AlarmOutLatch = handler["AlarmOutLatch"].asInt();
    CopyText(record->AlarmInfo, sizeof(record->AlarmInfo), handler["AlarmInfo"].asString());
    record->VoiceTipInterval = handler["VoiceTipInterval"].asInt();
    record->VoiceType = handler["VoiceType"].asInt();

    const Json::Value &ptz = handler["PtzLink"];
    // Links past the 32nd are ignored, and with a shorter list the remaining entries keep their
    // earlier values.
    const Json::ArrayIndex links = std::min<Json::ArrayIndex>(ptz.size(), 32);
    for (Json::ArrayIndex i = 0; i < links; ++i) {
        const Json::Value &link = ptz[i];
        record->PtzLink[i].value = link[1].asInt();
        // Stays 0, "None", when the name is unknown or is not a text.
        int type = 0;
        if (link[0].isString()) {
            for (int t = 0; t < 4; ++t) {
                if (link[0].asString() == kPtzTypes[t])
                    type = t;
            }
        }
        record->PtzLink[i].type = type;
    }

    const Json::Value &sections = handler["TimeSection"];
    // Limits rows to 7 and sections to 6, the grid BuildCarShapeJson writes; slots the device does
    // not send are not touched.
    const Json::ArrayIndex days = std::min<Json::ArrayIndex>(sections.size(), 7);
    for (Json::ArrayIndex day = 0; day < days; ++day) {
        const Json::ArrayIndex count = std::min<Json::ArrayIndex>(sections[day].size(), 6);
        for (Json::ArrayIndex k = 0; k < count; ++k) {
            TimeSectionEntry &s = record->TimeSection[day][k];
            // Scans straight into the record, so a text that breaks off fills only the fields
            // before the break: "1 08:00" sets enable, start hour and start minute and leaves the
            // other four as they were.
            sscanf(sections[day][k].asString().c_str(), kTimeSectionFormat, &s.enable, &s.startHour, &s.startMinute,
                &s.startSecond, &s.endHour, &s.endMinute, &s.endSecond);
        }
    }
}
