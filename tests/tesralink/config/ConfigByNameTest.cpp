// The by-name reader over scripted device answers: which request each of the
// 31 indexes makes and how its answer lands in the record.
#include "media/CConfigByNameReader.h"
#include "media/ConfigRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Sent
{
    std::string name;
    bool withId;
    int commandId;
    int channel;
    int wait;
};

// A device SDK that answers one scripted text and remembers what it was asked.
class CScriptedDevice
{
public:
    // What the scripted call returns. With 1 the reader goes on to the answer text, while a
    // failure such as -11301 comes back to the caller as it is.
    int result = 1;
    std::string answer;
    std::vector<Sent> sent;

    // The returned function holds a pointer to this device, so the device must outlive it. It
    // reads result and answer at the time of the call, so a test can change them between reads.
    CConfigByNameReader::JsonRead Reader()
    {
        return [this](const char *name, bool withId, int commandId, int channel, char *buffer, int capacity,
                   int *length, int wait) {
            sent.push_back({ name, withId, commandId, channel, wait });
            // Cuts the answer so that the terminator still fits. The length reported below counts
            // that terminator, so a text of 3 characters gives 4.
            const size_t n = std::min(answer.size(), static_cast<size_t>(capacity - 1));
            memcpy(buffer, answer.data(), n);
            buffer[n] = '\0';
            *length = static_cast<int>(n + 1);
            return result;
        };
    }
};

// The payload is pasted in as raw JSON under a key equal to the name. Wrap("A", "[1]") gives Name
// "A", Ret 100, the fixed SessionID and "A":[1]. Nothing is escaped, so the payload must be valid
// JSON unless a test wants it broken.
std::string Wrap(const std::string &name, const std::string &payload, int ret = 100)
{
    return "{\"Name\":\"" + name + "\",\"Ret\":" + std::to_string(ret) + ",\"SessionID\":\"0x0000002A\",\"" + name
        + "\":" + payload + "}";
}

// Element 3 is 2 whatever the value, to show what becomes of a number that is neither 0 nor 1.
// Flags(5, 1) gives [1,1,1,2,1].
std::string Flags(int count, int value)
{
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + std::to_string(i == 3 ? 2 : value);
    return text + "]";
}

} // namespace

TEST(ConfigByNameTest, EachIndexAsksForItsNameAndFillsItsRecord)
{
    // The request of every index: read with or without id, id, channel sent, wait.
    struct Row
    {
        int index;
        // False for an index that returns 1 without sending a request; the remaining columns are
        // then not looked at.
        bool asks;
        bool withId;
        int commandId;
        // True when the channel given to Read, 3 in this test, must reach the device. False means
        // that -1 must be sent in its place.
        bool callerChannel;
        int wait;
    };
    const Row rows[] = {
        { 0, true, false, 0, true, 20000 },
        { 1, true, false, 0, true, 20000 },
        { 2, true, false, 0, true, 5000 },
        { 3, true, false, 0, true, 5000 },
        { 4, true, false, 0, true, 5000 },
        { 5, false, false, 0, false, 0 },
        { 6, true, true, 1042, true, 20000 },
        { 7, true, true, 1360, false, 20000 },
        { 8, true, false, 0, true, 20000 },
        { 9, true, false, 0, true, 5000 },
        { 10, true, true, 1360, true, 20000 },
        { 11, false, false, 0, false, 0 },
        { 12, false, false, 0, false, 0 },
        { 13, true, false, 0, true, 5000 },
        { 14, true, false, 0, true, 5000 },
        { 15, false, false, 0, false, 0 },
        { 16, false, false, 0, false, 0 },
        { 17, false, false, 0, false, 0 },
        { 18, false, false, 0, false, 0 },
        { 19, false, false, 0, false, 0 },
        { 20, false, false, 0, false, 0 },
        { 21, false, false, 0, false, 0 },
        { 22, true, true, 1360, true, 20000 },
        { 23, true, true, 1042, true, 20000 },
        { 24, true, true, 1042, true, 20000 },
        { 25, false, false, 0, false, 0 },
        { 26, false, false, 0, false, 0 },
        { 27, false, false, 0, false, 0 },
        { 28, false, false, 0, false, 0 },
        { 29, false, false, 0, false, 0 },
        { 30, false, false, 0, false, 0 },
    };
    ASSERT_EQ(std::size(rows), 31u);
    for (const Row &row : rows) {
        CScriptedDevice device;
        device.answer = Wrap(kConfigNameTable[row.index], "{}");
        // One buffer serves every index, so it must be at least as large as any record read here.
        // The 0x5A fill makes a stray write visible in the comparison with the copy taken below.
        std::vector<char> record(sizeof(VoiceTipTypeInfo), '\x5A');
        // Index 24 takes the alarm kind from the record and refuses one outside 0 to 5 before it
        // asks. The fill pattern would be such a kind, and no request would be seen.
        reinterpret_cast<VoiceTipTypeInfo *>(record.data())->AlarmKind = 0;
        const std::vector<char> before = record;
        const int result = CConfigByNameReader::Read(row.index, 3, record.data(), 4, device.Reader());
        if (!row.asks) {
            EXPECT_EQ(result, 1) << row.index;
            EXPECT_TRUE(device.sent.empty()) << row.index;
            EXPECT_EQ(record, before) << row.index;
            continue;
        }
        // The result is not checked for these rows, because the empty object is not a valid
        // payload for every index. Index 1, for example, wants an array and returns -1 for an
        // object, but its request has been recorded by then.
        ASSERT_EQ(device.sent.size(), 1u) << row.index;
        const Sent &sent = device.sent[0];
        EXPECT_EQ(sent.name, kConfigNameTable[row.index]);
        EXPECT_EQ(sent.withId, row.withId) << row.index;
        EXPECT_EQ(sent.commandId, row.withId ? row.commandId : 0) << row.index;
        EXPECT_EQ(sent.channel, row.callerChannel ? 3 : -1) << row.index;
        EXPECT_EQ(sent.wait, row.wait) << row.index;
    }
    // The loop takes both the answer's name and the expected name from the same table, so it
    // cannot notice a wrong entry. This checks one entry against a literal.
    EXPECT_STREQ(kConfigNameTable[21], "Camera.WhiteLight");
    // 31 is the first index past the table. It is refused before the record is used, which is why
    // a null record will do here.
    EXPECT_EQ(CConfigByNameReader::Read(31, 0, nullptr, 0, CScriptedDevice().Reader()), -1);
}

TEST(ConfigByNameTest, RefusalsAndAnswersThatAreNotJson)
{
    CScriptedDevice device;
    HumanRuleLimitInfo rule {};
    device.answer = Wrap("HumanRuleLimit", "{}", 103);
    // Index 7 hands back the device's code as it came, 103, while index 8 below returns the same
    // code negated. A caller cannot detect a refusal by a negative result alone.
    EXPECT_EQ(CConfigByNameReader::Read(7, 0, &rule, 0, device.Reader()), 103);
    // The head is filled even when the device refuses, so the caller can still read the code and
    // the session from the record.
    EXPECT_STREQ(rule.Head.Name, "HumanRuleLimit");
    EXPECT_EQ(rule.Head.Ret, 103);
    EXPECT_STREQ(rule.Head.SessionID, "0x0000002A");
    device.answer = Wrap("ChannelHumanRuleLimit", "{}", 103);
    EXPECT_EQ(CConfigByNameReader::Read(8, 0, &rule, 0, device.Reader()), -103);

    // The SDK's own failure is handed back; text that is not JSON is a failure too.
    ChannelFlagsInfo flags {};
    // 7 is a value the reader does not produce for a flag, so finding it below proves that neither
    // the failed call nor the text that is not JSON touched the record.
    memset(flags.Flags, 7, sizeof(flags.Flags));
    device.result = -11301;
    EXPECT_EQ(CConfigByNameReader::Read(1, 0, &flags, 0, device.Reader()), -11301);
    device.result = 1;
    device.answer = "<html>";
    EXPECT_EQ(CConfigByNameReader::Read(1, 0, &flags, 0, device.Reader()), -1);
    EXPECT_EQ(flags.Flags[0], 7);
    // An answer without "Ret" cannot say it succeeded.
    device.answer = "{\"Name\":\"x\",\"x\":[1]}";
    EXPECT_EQ(CConfigByNameReader::Read(1, 0, &flags, 0, device.Reader()), -1);
    // A payload of the wrong kind.
    device.answer = Wrap(kConfigNameTable[1], "{\"a\":1}");
    EXPECT_EQ(CConfigByNameReader::Read(1, 0, &flags, 0, device.Reader()), -1);
}

TEST(ConfigByNameTest, PayloadsLandInTheirRecords)
{
    CScriptedDevice device;

    // Flags: 70 elements fill 64; an element of 2 gives 0.
    ChannelFlagsInfo flags {};
    device.answer = Wrap(kConfigNameTable[2], Flags(70, 1));
    ASSERT_EQ(CConfigByNameReader::Read(2, 0, &flags, 0, device.Reader()), 1);
    EXPECT_EQ(flags.Flags[0], 1);
    EXPECT_EQ(flags.Flags[3], 0);
    EXPECT_EQ(flags.Flags[63], 1);

    // Camera ability: speeds are hexadecimal texts.
    ChannelCameraAbilityInfo camera {};
    device.answer = Wrap(kConfigNameTable[0],
        "{\"Count\":2,\"ElecLevel\":3,\"Luminace\":4,\"Speeds\":[\"1A\",\"ff\"],\"Status\":1,"
        "\"SupportIntellDoubleLight\":1,\"SupportPreventOverExpo\":0,\"Version\":\"v2\"}");
    // For a single channel the payload is one object, not an array. "1A" is 1 * 16 + 10 = 26 and
    // "ff" is 255, so either letter case is read.
    ASSERT_EQ(CConfigByNameReader::Read(0, 1, &camera, 4, device.Reader()), 1);
    EXPECT_EQ(camera.Speeds[0], 26u);
    EXPECT_EQ(camera.Speeds[1], 255u);
    EXPECT_EQ(camera.Count, 2);
    EXPECT_STREQ(camera.Version, "v2");

    // All channels: one head, then one entry per channel the device has, and no more.
    std::vector<char> all(144 + 3 * sizeof(ChannelCameraAbilityInfo), '\x11');
    device.answer = Wrap(kConfigNameTable[0], "[{\"Count\":1},{\"Count\":2},{\"Count\":3}]");
    // Channel -1 asks for all channels, and the 2 is the number of channels the device has. The
    // answer deliberately carries one entry more than that.
    ASSERT_EQ(CConfigByNameReader::Read(0, -1, all.data(), 2, device.Reader()), 1);
    const auto entry = [&all](int i) {
        // Neighbouring channels lie one full record size apart, so the Count of channel 1 is found
        // that far behind the Count of channel 0.
        return reinterpret_cast<const ChannelCameraAbilityInfo *>(all.data() + i * sizeof(ChannelCameraAbilityInfo));
    };
    EXPECT_EQ(entry(0)->Count, 1);
    EXPECT_EQ(entry(1)->Count, 2);
    // Still the 0x11 fill in all four bytes: the channel count passed in bounds the writing, not
    // the length of the answer. A caller's buffer sized for its channels depends on this.
    EXPECT_EQ(entry(2)->Count, 0x11111111);

    // Rule limits: the five values travel as "0x%08X" texts.
    HumanRuleLimitInfo rule {};
    device.answer = Wrap("HumanRuleLimit",
        "{\"ShowRule\":true,\"SupportLine\":true,\"dwLowObjectType\":\"0x0000000F\",\"dwAreaDirect\":\"0x80000000\","
        "\"LineNum\":4,\"AreaNum\":2}");
    ASSERT_EQ(CConfigByNameReader::Read(7, 0, &rule, 0, device.Reader()), 1);
    EXPECT_EQ(rule.ShowRule, 1);
    EXPECT_EQ(rule.ShowTrack, 0);
    EXPECT_EQ(rule.SupportLine, 1);
    EXPECT_EQ(rule.dwLowObjectType, 15u);
    // The top bit is set, so the text has to be read as an unsigned number; this value does not
    // fit a signed 32-bit integer.
    EXPECT_EQ(rule.dwAreaDirect, 0x80000000u);
    EXPECT_EQ(rule.LineNum, 4);

    // Nine questions: Count 9, seven stored.
    QuestionDeliveryInfo questions {};
    device.answer
        = Wrap("QuestionDelivery", "[\"q1\",\"q2\",\"q3\",\"q4\",\"q5\",\"q6\",\"q\\u00e9 7\",\"q8\",\"q9\"]");
    ASSERT_EQ(CConfigByNameReader::Read(10, 0, &questions, 0, device.Reader()), 1);
    // Count is the number of questions in the answer, not of those stored. Code that walks
    // Questions must stop at seven even when Count is higher.
    EXPECT_EQ(questions.Count, 9);
    // The JSON escape for U+00E9 becomes the two bytes C3 A9, so texts in the record are UTF-8 and
    // a character may take more than one byte.
    EXPECT_STREQ(questions.Questions[6], "q\xC3\xA9 7");

    // Voice tips.
    auto tips = std::make_unique<VoiceTipTypeInfo>();
    device.answer = Wrap("Ability.VoiceTipType",
        "{\"VoiceTip\":[{\"VoiceEnum\":100,\"VoiceText\":\"Alarm\"},{\"VoiceEnum\":-2,\"VoiceText\":\"None\"}]}");
    ASSERT_EQ(CConfigByNameReader::Read(6, 0, tips.get(), 0, device.Reader()), 1);
    EXPECT_EQ(tips->Count, 2);
    EXPECT_EQ(tips->Entries[0].VoiceEnum, 100);
    EXPECT_STREQ(tips->Entries[1].VoiceText, "None");
}

TEST(ConfigByNameTest, LocalVoiceTipsFollowTheAlarmKind)
{
    CScriptedDevice device;
    device.answer = Wrap("Ability.LocalVoiceTipType",
        "{\"Detect.MotionDetect\":[550,551],\"Detect.BlindDetect\":[9],"
        "\"VoiceTip\":[{\"VoiceEnum\":1,\"VoiceText\":\"Motion\"},{\"VoiceEnum\":2,\"VoiceText\":\"Person\"},"
        "{\"VoiceEnum\":-2,\"VoiceText\":\"Quiet\"}]}");
    auto tips = std::make_unique<VoiceTipTypeInfo>();
    // The record is input as well as output here: the kind set before the call picks the list of
    // numbers, and 4 picks "Detect.MotionDetect".
    tips->AlarmKind = 4;
    ASSERT_EQ(CConfigByNameReader::Read(24, 0, tips.get(), 0, device.Reader()), 1);
    EXPECT_STREQ(tips->Head.Name, "Ability.LocalVoiceTipType");
    ASSERT_EQ(tips->Count, 3);
    // The number comes from the chosen list and the text from "VoiceTip": the first tip gets 550
    // instead of its own 1, and the second 551. The tip with -2 keeps its number and comes last,
    // which makes three.
    EXPECT_EQ(tips->Entries[0].VoiceEnum, 550);
    EXPECT_STREQ(tips->Entries[0].VoiceText, "Motion");
    EXPECT_EQ(tips->Entries[1].VoiceEnum, 551);
    EXPECT_EQ(tips->Entries[2].VoiceEnum, -2);
    EXPECT_STREQ(tips->Entries[2].VoiceText, "Quiet");

    // A kind outside 0 to 5 names no list: refused without asking the device.
    for (int kind : { -1, 6 }) {
        // The successful read above left its request in the list, which would defeat the check
        // that nothing was sent.
        device.sent.clear();
        tips->AlarmKind = kind;
        EXPECT_EQ(CConfigByNameReader::Read(24, 0, tips.get(), 0, device.Reader()), -1) << kind;
        EXPECT_TRUE(device.sent.empty());
    }
    // Voice texts that are not UTF-8.
    tips->AlarmKind = 0;
    // The byte FF occurs in no UTF-8 text. The kind is valid again, so this refusal is not the one
    // tested in the loop.
    device.answer = "{\"Name\":\"Ability.LocalVoiceTipType\",\"Ret\":100,\"x\":\"\xFF\"}";
    EXPECT_EQ(CConfigByNameReader::Read(24, 0, tips.get(), 0, device.Reader()), -1);
}

TEST(ConfigByNameTest, CarShapeAnswerNeedsNoRet)
{
    CScriptedDevice device;
    device.answer = "{\"Name\":\"Detect.CarShapeDetection\",\"Detect.CarShapeDetection\":{\"Enable\":true,\"Level\":4,"
                    "\"EventHandler\":{\"RecordMask\":\"0x00000011\",\"PtzLink\":[[\"Tour\",3],[\"Swing\",8]],"
                    "\"TimeSection\":[[\"1 08:00:00-17:30:00\"]],\"AlarmInfo\":\"car\",\"RecordEnable\":true}}}";
    CarShapeAlarmRecord record {};
    // Marks a day for which the answer has no entry, to show that the reader leaves it alone
    // instead of clearing it.
    record.TimeSection[1][0].endHour = 24;
    ASSERT_EQ(CConfigByNameReader::Read(23, 0, &record, 0, device.Reader()), 1);
    EXPECT_EQ(record.Enable, 1);
    EXPECT_EQ(record.Level, 4);
    // The mask text is spread over bytes, one per bit from the lowest: 0x11 has bits 0 and 4 set,
    // so bytes 0 and 4 are 1 and byte 1 is 0.
    EXPECT_EQ(record.RecordMask[0], 1);
    EXPECT_EQ(record.RecordMask[4], 1);
    EXPECT_EQ(record.RecordMask[1], 0);
    // The link's name turns into a number, "Tour" into 2 and "Swing" into 0, while the value
    // beside it is kept in both cases.
    EXPECT_EQ(record.PtzLink[0].type, 2);
    EXPECT_EQ(record.PtzLink[0].value, 3);
    EXPECT_EQ(record.PtzLink[1].type, 0);
    EXPECT_EQ(record.PtzLink[1].value, 8);
    // In "1 08:00:00-17:30:00" the leading 1 is the enable flag, followed by start and end. The
    // first subscript is the day, the second the section within it.
    EXPECT_EQ(record.TimeSection[0][0].enable, 1);
    EXPECT_EQ(record.TimeSection[0][0].startHour, 8);
    EXPECT_EQ(record.TimeSection[0][0].endMinute, 30);
    EXPECT_EQ(record.TimeSection[1][0].endHour, 24); // days the answer lacks stay
    EXPECT_STREQ(record.AlarmInfo, "car");
    EXPECT_EQ(record.RecordEnable, 1);
}

// The ability record: each byte from its group's key, every byte written.
TEST(ConfigByNameTest, AbilityMap)
{
    struct Row
    {
        const char *system;
        // Positions of the bytes that must be 1; the rest of the 230 must be 0.
        std::vector<int> set;
    };
    // Flags may come as booleans or numbers. In the third row LossDetect is 2 and still sets byte
    // 15, unlike the channel flags, where an element of 2 gives 0.
    const Row rows[] = {
        { "{\"OtherFunction\":{\"SupportAIBox\":true}}", { 227 } },
        { "{\"AlarmFunction\":{\"MotionDetect\":1,\"CarShapeDetection\":true}}", { 13, 229 } },
        { "{\"AlarmFunction\":{\"MotionDetect\":0,\"BlindDetect\":false,\"LossDetect\":2}}", { 15 } },
        { "{\"EncodeFunction\":{\"DoubleStream\":true,\"MultiChannel\":true},\"MobileDVR\":{\"DVRBootType\":true}}",
            { 0, 12, 113 } },
        { "{\"NetServerFunction\":{\"NetGa1400\":true},\"PreviewFunction\":{\"GUISet\":true},"
          "\"OtherFunction\":{\"SupportAcrossIPCTalk\":true,\"DownLoadPause\":true}}",
            { 99, 101, 114, 204 } },
    };
    for (const Row &row : rows) {
        CScriptedDevice device;
        device.answer = Wrap("SystemFunction", row.system);
        SDK_SYSTEM_FUNCTION_EX record;
        // 9 is neither 0 nor 1, so a byte the reader skips fails the comparison below.
        memset(&record, 9, sizeof(record));
        // Success is the device's own 100 for this index, not the 1 that the other records give.
        ASSERT_EQ(CConfigByNameReader::Read(22, -1, &record, 0, device.Reader()), 100) << row.system;
        for (int i = 0; i < 230; ++i) {
            const bool set = std::find(row.set.begin(), row.set.end(), i) != row.set.end();
            EXPECT_EQ(record.Flags[i], set ? 1 : 0) << row.system << " byte " << i;
        }
    }

    CScriptedDevice device;
    SDK_SYSTEM_FUNCTION_EX record;
    memset(&record, 9, sizeof(record));
    device.answer = Wrap("SystemFunction", "{\"OtherFunction\":{\"SupportAIBox\":true}}", 101);
    EXPECT_EQ(CConfigByNameReader::Read(22, -1, &record, 0, device.Reader()), -101);
    // The payload would have set byte 227, so the 9 shows that a refused answer leaves the flags
    // unwritten.
    EXPECT_EQ(record.Flags[227], 9);
    // A text where a flag belongs ends the read; the bytes before it are written.
    device.answer = Wrap("SystemFunction", "{\"AlarmFunction\":{\"BlindDetect\":\"yes\"}}");
    EXPECT_EQ(CConfigByNameReader::Read(22, -1, &record, 0, device.Reader()), -1);
    EXPECT_EQ(record.Flags[0], 0);
    // Byte 14 belongs to BlindDetect, where the read stopped, so it keeps the fill. Byte 0 was
    // already written as 0, because its key is missing. After -1 the record can thus be partly
    // new.
    EXPECT_EQ(record.Flags[14], 9);
}
