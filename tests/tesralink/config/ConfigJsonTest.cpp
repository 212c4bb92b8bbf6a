// The general, location and time records against the device's JSON, channel
// masks and the checked text copy.
#include "media/CConfigJson.h"
#include "media/ConfigRecords.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Each test overrides the member it is about. The rest stay at values the reader must carry back
// unchanged, since the field test compares the whole rebuilt object with this payload.
Json::Value GeneralPayload()
{
    Json::Value p(Json::objectValue);
    p["AutoLogout"] = 10;
    p["FontSize"] = -2;
    p["IranCalendarEnable"] = 1;
    p["LocalNo"] = 7;
    // The two escaped bytes are one UTF-8 character. A hex escape runs on for as long as hex
    // digits follow, so the letter after it has to be a non-digit such as this "s".
    p["MachineName"] = "Gate \xC3\xA9st";
    p["OverWrite"] = "OverWrite";
    p["ScreenAutoShutDown"] = 15;
    p["ScreenSaveTime"] = 5;
    p["VideoOutPut"] = "VGA";
    return p;
}

Json::Value LocationPayload()
{
    Json::Value dst(Json::objectValue);
    // Every member gets the length of its own key as its value: Day 3, Hour 4, Minute 6, Month 5.
    // Both summer-time objects below share the result.
    for (const char *key : { "Day", "Hour", "Minute", "Month", "Week", "Year" })
        dst[key] = static_cast<int>(strlen(key));
    Json::Value p(Json::objectValue);
    p["DSTEnd"] = dst;
    p["DSTStart"] = dst;
    p["DSTRule"] = "On";
    p["DateFormat"] = "DDMMYY";
    p["DateSeparator"] = "/";
    p["IranCalendar"] = 0;
    p["Language"] = "English";
    p["TimeFormat"] = "12";
    p["VideoFormat"] = "PAL";
    p["WorkDay"] = 62;
    return p;
}

// Wraps a payload as the device does: "Name" says which member holds the record. A "Ret" of 100 is
// read as success, and another code comes back negated, so 107 is reported as -107.
std::string Answer(const char *name, const Json::Value &payload, int ret = 100)
{
    Json::Value root(Json::objectValue);
    root["Name"] = name;
    root["Ret"] = ret;
    root["SessionID"] = "0x00000001";
    root[name] = payload;
    return Json::writeString(Json::StreamWriterBuilder(), root);
}

// Builds the text for a record and parses it again, so callers compare JSON values and neither
// member order nor spacing matters. The checks are EXPECT because a fatal gtest assertion cannot
// stand in a function that returns a value.
Json::Value Built(int command, const void *record, std::string *name = nullptr)
{
    std::string text;
    char nameBuffer[120] = {};
    EXPECT_TRUE(CConfigJson::BuildGeneralConfig(&text, command, record, nameBuffer));
    if (name)
        *name = nameBuffer;
    Json::Value value;
    EXPECT_TRUE(CConfigJson::Parse(text.data(), text.data() + text.size(), &value));
    return value;
}

} // namespace

// Every member of a device answer is read and written back as the same text,
// so saving a page the operator did not change leaves the device as it was.
TEST(ConfigJsonTest, GeneralAndLocationFieldsReadAndWriteBackTheSameText)
{
    struct Row
    {
        int command;
        const char *member;
        // Held as a JSON value so that text members and number members such as FontSize fit the
        // same column.
        Json::Value text;
        // Receives both records and looks at the one its row is about; the other stays zeroed.
        std::function<int(const GeneralRecord &, const LocationRecord &)> field;
        int expected;
    };
    const Row rows[] = {
        { 66541, "VideoOutPut", "TV", [](auto &g, auto &) { return g.VideoOutPut; }, 2 },
        { 66541, "VideoOutPut", "VGA", [](auto &g, auto &) { return g.VideoOutPut; }, 1 },
        { 66541, "VideoOutPut", "Auto", [](auto &g, auto &) { return g.VideoOutPut; }, 0 },
        { 66541, "OverWrite", "StopRecord", [](auto &g, auto &) { return g.OverWrite; }, 0 },
        { 66541, "OverWrite", "OverWrite", [](auto &g, auto &) { return g.OverWrite; }, 1 },
        { 66541, "ScreenAutoShutDown", 30, [](auto &g, auto &) { return g.ScreenAutoShutDown; }, 30 },
        { 66541, "FontSize", -2, [](auto &g, auto &) { return int(g.FontSize); }, -2 },
        { 66542, "DateSeparator", ".", [](auto &, auto &l) { return l.DateSeparator; }, 0 },
        { 66542, "DateSeparator", "-", [](auto &, auto &l) { return l.DateSeparator; }, 1 },
        { 66542, "DateFormat", "YYMMDD", [](auto &, auto &l) { return l.DateFormat; }, 0 },
        { 66542, "DateFormat", "MMDDYY", [](auto &, auto &l) { return l.DateFormat; }, 1 },
        { 66542, "DateFormat", "DDMMYY", [](auto &, auto &l) { return l.DateFormat; }, 2 },
        { 66542, "TimeFormat", "12", [](auto &, auto &l) { return l.TimeFormat; }, 0 },
        { 66542, "TimeFormat", "24", [](auto &, auto &l) { return l.TimeFormat; }, 1 },
        { 66542, "DSTRule", "On", [](auto &, auto &l) { return l.DSTRule; }, 1 },
        { 66542, "DSTRule", "Off", [](auto &, auto &l) { return l.DSTRule; }, 0 },
    };
    for (const Row &row : rows) {
        const bool general = row.command == 66541;
        Json::Value payload = general ? GeneralPayload() : LocationPayload();
        // Only this member differs from the base payload, so the object comparison further down
        // also shows that reading it disturbed none of the others.
        payload[row.member] = row.text;
        GeneralRecord g {};
        LocationRecord l {};
        void *record = general ? static_cast<void *>(&g) : static_cast<void *>(&l);
        const std::string answer = Answer(general ? "General.General" : "General.Location", payload);
        ASSERT_EQ(CConfigJson::ParseGeneralConfig(answer.c_str(), row.command, record), 1) << row.member;
        EXPECT_EQ(row.field(g, l), row.expected) << row.member << " " << row.text.asString();
        std::string name;
        // The whole object comes back as the device sent it.
        EXPECT_EQ(Built(row.command, record, &name), payload) << row.member << " " << row.text.asString();
        EXPECT_EQ(name, general ? "General.General" : "General.Location");
    }
}

TEST(ConfigJsonTest, GeneralReadFailuresAndUnknownTexts)
{
    GeneralRecord g {};
    // Values other than zero, so that a failed read that cleared the record would show up as
    // clearly as one that filled it.
    g.VideoOutPut = 2;
    g.LocalNo = 99;
    const GeneralRecord before = g;
    // A refusal, no JSON, no "Ret", another command: nothing is filled.
    EXPECT_EQ(
        CConfigJson::ParseGeneralConfig(Answer("General.General", GeneralPayload(), 107).c_str(), 66541, &g), -107);
    EXPECT_EQ(CConfigJson::ParseGeneralConfig("not json", 66541, &g), -1);
    EXPECT_EQ(CConfigJson::ParseGeneralConfig("{\"Name\":\"General.General\"}", 66541, &g), -1);
    EXPECT_EQ(CConfigJson::ParseGeneralConfig(Answer("General.General", GeneralPayload()).c_str(), 66544, &g), -1);
    EXPECT_EQ(memcmp(&g, &before, sizeof(g)), 0);

    // A text that names no output leaves the field; 5 is written as "Auto".
    Json::Value payload = GeneralPayload();
    payload["VideoOutPut"] = "HDMI";
    ASSERT_EQ(CConfigJson::ParseGeneralConfig(Answer("General.General", payload).c_str(), 66541, &g), 1);
    EXPECT_EQ(g.VideoOutPut, 2);
    g.VideoOutPut = 5;
    EXPECT_EQ(Built(66541, &g)["VideoOutPut"].asString(), "Auto");

    // A payload of the wrong kind.
    EXPECT_EQ(CConfigJson::ParseGeneralConfig(
                  "{\"Name\":\"General.General\",\"Ret\":100,\"General.General\":[1]}", 66541, &g),
        -1);

    // Both outputs start with known text, because a refused build has to leave them alone. The
    // time record is refused although its pointer is valid; the general command is refused for its
    // null record.
    std::string text = "unchanged";
    char name[120] = "unchanged";
    TimeRecord t {};
    EXPECT_FALSE(CConfigJson::BuildGeneralConfig(&text, 66543, &t, name));
    EXPECT_FALSE(CConfigJson::BuildGeneralConfig(&text, 66541, nullptr, name));
    EXPECT_EQ(text, "unchanged");
    EXPECT_STREQ(name, "unchanged");
}

TEST(ConfigJsonTest, ClockTextFillsTheTimeRecord)
{
    TimeRecord t {};
    // The clock text holds six numbers. This seventh field must come through the read with the
    // value the caller gave it.
    t.Reserved12 = 77;
    const std::string answer
        = "{\"Name\":\"OPTimeQuery\",\"Ret\":100,\"SessionID\":\"0x1\",\"OPTimeQuery\":\"2021-03-04 05:06:07\"}";
    ASSERT_EQ(CConfigJson::ParseGeneralConfig(answer.c_str(), 66543, &t), 1);
    EXPECT_EQ(t.Year, 2021);
    EXPECT_EQ(t.Month, 3);
    EXPECT_EQ(t.Day, 4);
    EXPECT_EQ(t.Hour, 5);
    EXPECT_EQ(t.Minute, 6);
    EXPECT_EQ(t.Second, 7);
    EXPECT_EQ(t.Reserved12, 77);
    // Comments are allowed in answers; a clock text that does not read is a failure.
    EXPECT_EQ(CConfigJson::ParseGeneralConfig(
                  "{/* c */\"Name\":\"OPTimeQuery\",\"Ret\":100,\"OPTimeQuery\":\"soon\"}", 66543, &t),
        -1);
    // The year is still the one from the first answer, so a text that does not read leaves the
    // earlier time in place.
    EXPECT_EQ(t.Year, 2021);
}

TEST(ConfigJsonTest, ChannelMasksTravelAsThirtyTwoBits)
{
    Json::Value object(Json::objectValue);
    uint8_t flags[128] = {};
    // Set beforehand on a channel whose bit is clear in the mask: 5 is binary 101, which names
    // channels 0 and 2 only. Reading adds flags and takes none away.
    flags[1] = 1;
    object["Mask"] = "0x00000005";
    CConfigJson::ConvertChannelMask(object, "Mask", flags, 0, 0);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1); // a clear bit leaves its flag
    EXPECT_EQ(flags[2], 1);
    EXPECT_EQ(flags[3], 0);

    uint8_t write[128] = {};
    write[0] = 1;
    write[31] = 1;
    write[40] = 1; // past channel 31: never sent
    // With 1 as the last argument the flags are written into the mask, where 0 reads them out of
    // it. Channels 0 and 31 give bits 0 and 31, hence 0x80000001.
    CConfigJson::ConvertChannelMask(object, "Mask", write, 0, 1);
    EXPECT_EQ(object["Mask"].asString(), "0x80000001");

    const uint8_t zeros[32] = {};
    uint8_t none[32] = {};
    object["Mask"] = "garbage";
    CConfigJson::ConvertChannelMask(object, "Mask", none, 0, 0);
    EXPECT_EQ(memcmp(none, zeros, sizeof(none)), 0);
}

TEST(ConfigJsonTest, Utf8CopyIsChecked)
{
    char out[8];
    // The fill makes a stray write visible: five bytes are copied, so the sixth must still be an
    // "x".
    memset(out, 'x', sizeof(out));
    EXPECT_TRUE(CConfigJson::Utf8ToAnsi(out, sizeof(out), "\xC3\xA9t\xC3\xA9", 5));
    EXPECT_EQ(std::string(out, 5), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(out[5], 'x'); // no terminator of its own
    EXPECT_FALSE(CConfigJson::Utf8ToAnsi(out, sizeof(out), "a\xFF", 2));
    EXPECT_FALSE(CConfigJson::Utf8ToAnsi(out, sizeof(out), "\xC3", 1)); // cut inside a character
    EXPECT_FALSE(CConfigJson::Utf8ToAnsi(out, sizeof(out), "\xC0\xAF", 2)); // overlong
    // The size passed is 4 although the array has 8 bytes, so the refusal comes from the stated
    // size.
    EXPECT_FALSE(CConfigJson::Utf8ToAnsi(out, 4, "abcdef", 6)); // does not fit

    char field[4];
    CConfigJson::CopyText(field, sizeof(field), "a\xC3\xA9\xC3\xA9");
    // Four bytes leave room for three of text and the terminator. "a" and one two-byte character
    // fill them, and the second character is dropped.
    EXPECT_STREQ(field, "a\xC3\xA9");
    CConfigJson::CopyText(field, sizeof(field), "ab\xC3\xA9");
    // After "ab" one text byte is left, too little for a two-byte character. It is left out whole,
    // as half of it would not be valid UTF-8.
    EXPECT_STREQ(field, "ab");
}
