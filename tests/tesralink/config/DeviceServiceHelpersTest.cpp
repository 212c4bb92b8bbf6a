// The device-service texts: the IPC kind rules, the lost-connection log with
// answers that do not fit the record, and the answers of the reset and
// volume exchanges.
#include "media/DeviceServiceHelpers.h"
#include "media/DeviceServiceRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace deviceservice;

namespace {

// Wraps one camera object in a successful answer, as the single element of the array. The text
// goes in as raw JSON, so the caller must pass a complete object.
std::string Ptz(const char *camera)
{
    return std::string("{\"Name\":\"Uart.PTZControlCmd\",\"Ret\":100,\"Uart.PTZControlCmd\":[") + camera + "]}";
}

// Both arguments are spliced in unquoted, so each must be a JSON object of its own; "{}" stands
// for a group without entries.
std::string Ability(const char *other, const char *net)
{
    return std::string("{\"Name\":\"bypass@SystemFunction\",\"Ret\":100,\"bypass@SystemFunction\":{\"OtherFunction\":")
        + other + ",\"NetServerFunction\":" + net + "}}";
}

} // namespace

// Runs a table of device answers through the decision and checks both the result and whether the
// ability test was needed to reach it. Write is false only for the PTZ answer that does not parse;
// a failed PTZ read (null) still leads to a write.
TEST(DeviceServiceHelpers, IpcKindCases)
{
    const std::string modifyFlip = Ptz("{\"ModifyCfg\":true,\"FlipOperation\":true,\"MirrorOperation\":false}");
    const std::string plain = Ptz("{\"ModifyCfg\":false}");
    const std::string wifi = Ability("{}", "{\"NetWifi\":true}");
    const std::string noWifi = Ability("{}", "{\"NetWifi\":false}");
    // Wi-Fi is off here on purpose: the "no Wi-Fi" row gives mirror 0, so the mirror of 1 expected
    // with this answer can only come from the direct entry.
    const std::string direct = Ability("{\"SupportTraditionalPtzNormalDirect\":false}", "{\"NetWifi\":false}");
    struct Case
    {
        const char *what;
        const char *ptz; // null: the read failed
        int channel;
        bool single;
        const char *ability; // null: the read failed
        const char *version;
        bool write;
        int flip;
        int mirror;
        // Keeps the ability read from being made where the answer is already settled, which flip
        // and mirror alone would not show.
        bool asked; // whether the ability test ran
    } cases[] = {
        { "ModifyCfg takes the camera's own flip and mirror", modifyFlip.c_str(), 5, false, wifi.c_str(), "", true, 1,
            0, false },
        { "analog channel of a new recorder", plain.c_str(), 1, false, wifi.c_str(), "1.2.3.4.50000.6.7", true, 0, 0,
            false },
        { "Wi-Fi camera, fifth part 50000", plain.c_str(), 5, false, wifi.c_str(), "1.2.3.4.50000.6.7", true, 0, 1,
            true },
        { "Wi-Fi camera, fifth part 50010", plain.c_str(), 5, false, wifi.c_str(), "1.2.3.4.50010.6.7", true, 0, 0,
            true },
        { "five parts", plain.c_str(), 5, false, wifi.c_str(), "1.2.3.4.5", true, 0, 0, true },
        { "no Wi-Fi", plain.c_str(), 5, false, noWifi.c_str(), "1.2.3.4.50000.6.7", true, 0, 0, true },
        { "the direct ability decides", plain.c_str(), 5, false, direct.c_str(), "1", true, 0, 1, true },
        { "ability read failed", plain.c_str(), 5, false, nullptr, "1.2.3.4.50000.6.7", true, 0, 0, true },
        { "ability answer not JSON", plain.c_str(), 5, false, "oops", "1.2.3.4.50000.6.7", true, 0, 1, true },
        { "old recorder, analog channel", nullptr, 1, false, wifi.c_str(), "1.2.3.4.50000.6.7", true, 0, 0, false },
        { "old single camera asks", nullptr, 0, true, wifi.c_str(), "1.2.3.4.50000.6.7", true, 0, 1, true },
        { "PTZ answer not JSON", "{broken", 5, false, wifi.c_str(), "", false, 0, 0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool asked = false;
        // The ability test is handed over as a callable, so it runs only on demand. With the limit
        // of 4, channel 1 settles without it and channel 5 needs it; channel 0 with a failed PTZ
        // read needs it because single is set.
        const IpcKind kind = DecideIpcKind(c.ptz, c.channel, 4, c.single, [&] {
            asked = true;
            // The version enters only as a flag. With Wi-Fi on, a fifth part of 50000 gives flag 0
            // and mirror 1, while 50010 gives flag 1 and mirror 0.
            return TraditionalByAbility(c.ability, VersionFlag(c.version));
        });
        EXPECT_EQ(kind.write, c.write);
        EXPECT_EQ(kind.flip, c.flip);
        EXPECT_EQ(kind.mirror, c.mirror);
        EXPECT_EQ(asked, c.asked);
    }
    // Empty parts count: "1..3.4.50010.6.7" has seven.
    EXPECT_EQ(VersionFlag("1..3.4.50010.6.7"), 1);
    // The parts are "1", "", "3", "4", "50000", "6", "7". Were the empty one dropped, the fifth
    // would be 6 and not 50000.
    EXPECT_EQ(VersionFlag("1..3.4.50000.6.7"), 0);
    EXPECT_EQ(VersionFlag(""), 1);
}

// Feeds more lost times than the record has slots, along with channel numbers out of range and an
// overlong MAC address, then checks the neighbouring memory first and the kept values after it.
TEST(DeviceServiceHelpers, IpcLogKeepsWithinTheRecord)
{
    // The record sits between guard bytes that must stay as they are.
    const size_t guard = 4096;
    std::vector<uint8_t> memory(sizeof(IpcLostLogRecord) + 2 * guard, 0xA5);
    // The record is laid over raw bytes; the 4096-byte offset also keeps it aligned as the start
    // of the buffer is.
    auto *record = reinterpret_cast<IpcLostLogRecord *>(memory.data() + guard);
    std::memset(record, 0, sizeof(*record));
    record->Total = 10; // what the record held before

    std::string times;
    // 3000 entries are more than the 2048 slots checked below, so one channel alone can overrun
    // the list.
    for (int i = 0; i < 3000; ++i)
        times += std::string(i ? "," : "") + "{\"time\":\"2024-01-01 00:00:" + std::to_string(i % 60) + "\"}";
    // With a channel count of 12, channels 70 and -1 are out of range and must leave no trace. The
    // MAC address of channel 3 has 34 characters for a field of 32.
    const std::string answer = "{\"Ret\":100,\"LostConetLogInfo\":["
                               "{\"chnal\":3,\"LostTime\":2,\"ipAddr\":\"192.168.1.3\",\"MacAddr\":"
                               "\"0123456789abcdef0123456789abcdefXX\",\"time\":[{\"time\":\"t1\"},{\"time\":\"t2\"}]},"
                               "{\"chnal\":70,\"LostTime\":3000,\"MacAddr\":\"x\",\"time\":["
        + times
        + "]},"
          "{\"chnal\":-1,\"LostTime\":1,\"time\":[{\"time\":\"neg\"}]},"
          "{\"chnal\":4,\"LostTime\":3000,\"time\":["
        + times
        + "]},"
          "{\"chnal\":5,\"LostTime\":3,\"time\":[{\"time\":\"a\"},{\"other\":1},{\"time\":\"c\"}]}]}";
    std::string why;
    ASSERT_EQ(FillIpcLostLog(answer.c_str(), 12, record, &why), 1) << why;
    // Walks both guards at once, the front one forwards and the rear one from the last byte
    // backwards.
    for (size_t i = 0; i < guard; ++i) {
        ASSERT_EQ(memory[i], 0xA5) << i;
        ASSERT_EQ(memory[memory.size() - 1 - i], 0xA5) << i;
    }
    EXPECT_EQ(record->ChannelCount, 12);
    const IpcLostLogChannel &three = record->Channels[3];
    EXPECT_EQ(three.LostCount, 2);
    // FirstTime continues from the total of 10 already in the record, although the time itself
    // lands in slot 0.
    EXPECT_EQ(three.FirstTime, 10);
    EXPECT_STREQ(three.IpAddr, "192.168.1.3");
    EXPECT_EQ(std::string(three.MacAddr, 32), "0123456789abcdef0123456789abcdef"); // cut, no terminator
    EXPECT_STREQ(record->Times[0].Time, "t1");
    EXPECT_EQ(record->Times[1].Channel, 3);
    // Channel 4 fills the slots that are left; channel 5 finds none.
    EXPECT_EQ(record->Channels[4].FirstTime, 12);
    EXPECT_EQ(record->Times[2047].Channel, 4);
    EXPECT_EQ(record->Channels[5].LostCount, 3);
    // Comes to 3015: channels 3, 4 and 5 count in full even where no slot was left, while channels
    // 70 and -1 add nothing.
    EXPECT_EQ(record->Total, 10 + 2 + 3000 + 3);

    // A missing time object advances the total but not the slots.
    IpcLostLogRecord fresh {};
    const char *gap = "{\"Ret\":100,\"LostConetLogInfo\":[{\"chnal\":5,\"LostTime\":3,\"time\":[{\"time\":\"a\"},"
                      "{\"other\":1},{\"time\":\"c\"}]},{\"chnal\":6,\"LostTime\":1,\"time\":[{\"time\":\"d\"}]}]}";
    ASSERT_EQ(FillIpcLostLog(gap, 8, &fresh, &why), 1);
    EXPECT_EQ(fresh.Total, 4);
    // Channel 5 advanced the total by 3 but filled only slots 0 and 1, so channel 6 starts at 3
    // while its time "d" sits in slot 2.
    EXPECT_EQ(fresh.Channels[6].FirstTime, 3);
    EXPECT_STREQ(fresh.Times[1].Time, "c");
    EXPECT_STREQ(fresh.Times[2].Time, "d");

    EXPECT_EQ(FillIpcLostLog("{\"Ret\":101}", 8, &fresh, &why), -1);
    EXPECT_EQ(why, "nRet != 100,nRet = 101");
    EXPECT_EQ(FillIpcLostLog("not json", 8, &fresh, &why), -1);
    EXPECT_EQ(FillIpcLostLog("{\"Ret\":\"x\"}", 8, &fresh, &why), -1);
}

TEST(DeviceServiceHelpers, SafetyAndResetAnswers)
{
    // Starts from 7 so that a field missing from the answer shows up: SetResetUser must become 0,
    // not keep its old value.
    SafetyAbilityResult ability { 7, 7, 7 };
    EXPECT_EQ(FillSafetyResult("GetSafetyAbility",
                  "{\"GetSafetyAbility\":{\"Question\":1,\"VerifyQRCode\":1},\"Ret\":100}", &ability),
        0);
    EXPECT_EQ(ability.Question, 1);
    EXPECT_EQ(ability.SetResetUser, 0);

    // This answer carries no "Ret", and filling the record succeeds without it.
    SafetyQuestionResult questions {};
    EXPECT_EQ(FillSafetyResult(
                  "GetSafetyQuestion", "{\"GetSafetyQuestion\":{\"Question\":[\"q1\",\"q2\",\"q3\"]}}", &questions),
        0);
    EXPECT_STREQ(questions.Question[0], "q1");
    EXPECT_STREQ(questions.Question[1], "q2");

    // A code longer than the field is cut at 2048 bytes.
    std::vector<char> memory(sizeof(SafetyQrCodeResult) + 64, 'Z');
    auto *code = reinterpret_cast<SafetyQrCodeResult *>(memory.data());
    const std::string text(3000, 'q');
    const std::string answer = "{\"GetAppQRCode\":{\"AppQRCode\":{\"size\":3000,\"code\":\"" + text + "\"}}}";
    EXPECT_EQ(FillSafetyResult("GetAppQRCode", answer.c_str(), code), 0);
    // Size keeps the 3000 the device reported, so it can exceed the 2048 bytes held in Code and
    // must not be used as the length to read.
    EXPECT_EQ(code->Size, 3000);
    EXPECT_EQ(std::string(code->Code, 2048), text.substr(0, 2048));
    // The first byte behind the record; a terminator written after a full code would change it.
    EXPECT_EQ(memory[sizeof(SafetyQrCodeResult)], 'Z');

    EXPECT_EQ(FillSafetyResult("GetSafetyAbility", "{\"GetSafetyAbility\":{\"Question\":\"x\"}}", &ability), -1);

    const char *refused = "{\"Ret\":220}";
    // For SetNewPassword and CheckSafetyAnswer the device's own "Ret" comes back, whereas
    // GetSafetyQuestion yields 1, the value passed in, and not 100.
    EXPECT_EQ(ResetResult("SetNewPassword", "{\"Ret\":100}", 1), 100);
    EXPECT_EQ(ResetResult("CheckSafetyAnswer", refused, 1), 220);
    EXPECT_EQ(ResetResult("GetSafetyQuestion", "{\"Ret\":100}", 1), 1);
    EXPECT_EQ(ResetResult("SetNewPassword", "{\"Ret\":[1]}", 1), -1);
}

TEST(DeviceServiceHelpers, OpFileAnswers)
{
    // A start value no answer here contains, so the 2048 is known to have been written.
    int size = -5;
    EXPECT_EQ(ReadOpFileSize("{\"Ret\":100,\"OPFile\":{\"FileSize\":2048}}", &size), 1);
    EXPECT_EQ(size, 2048);
    // No "OPFile": a download of size 0.
    EXPECT_EQ(ReadOpFileSize("{\"Ret\":100}", &size), 1);
    EXPECT_EQ(size, 0);
    // Failures differ: text that does not parse gives 0, a size of the wrong type gives -100.
    EXPECT_EQ(ReadOpFileSize("garbage", &size), 0);
    EXPECT_EQ(ReadOpFileSize("{\"OPFile\":{\"FileSize\":\"big\"}}", &size), -100);
    EXPECT_EQ(OpFileRecvRequest(1, 0), "");
    EXPECT_EQ(OpFileSendRequest(2, 0, 10), "");
    // Compared character by character, uneven spacing included. The channel 3 appears twice, at
    // the top level and under "Parameter".
    EXPECT_EQ(OpFileSendRequest(4, 3, 99),
        "{\"Action\" : \"Send\", \"Channel\": [3], \"FileType\": 1,\"FilePurpose\": 4,\"FileSize\": 99,"
        "\"FileName\": \"\",  \"Path\": \"\",\"Parameter\":{ \"Channel\":[3]}}");
}

TEST(DeviceServiceHelpers, VolumeAnswers)
{
    AudioVolumeRecord record {};
    // The expected 130 equals the "Ret" of 100 plus the left volume of 30; the right volume would
    // make it 140.
    EXPECT_EQ(ReadAudioVolume("{\"Ret\":100,\"fVideo.Volume\":[{\"AudioMode\":\"Single\",\"LeftVolume\":30,"
                              "\"RightVolume\":40}]}",
                  &record),
        130);
    EXPECT_EQ(record.Valid, 1);
    EXPECT_STREQ(record.AudioMode, "Single");
    EXPECT_EQ(record.RightVolume, 40);
    // A fresh record, since the first one already has Valid set and could not show that a refusal
    // leaves it at 0.
    AudioVolumeRecord refused {};
    EXPECT_EQ(ReadAudioVolume("{\"Ret\":103}", &refused), -103);
    EXPECT_EQ(refused.Valid, 0);
    EXPECT_EQ(ReadAudioVolume("// comments are allowed\n{\"Ret\":\"x\"}", &refused), -1);
    EXPECT_EQ(ReadAudioVolume("<html>", &refused), -1);
}
