// The alarm and smart-alert records through the C interface against the
// simulator (4 analog and 4 digital channels, 2 alarm outputs): each record
// at its length with the device's counts and voices, saved and read back;
// channel -1; the parking-lot record's one device command; the custom alarm
// voice's size limit; and the simulator's hooks (stored records, forced
// results, delayed answers).
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "LoginTestSupport.h"

#include "tesralink/TesraAlarmRecords.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<char>;

// The client's calls name a record by its code, 48, while the simulator's store, journal and hooks
// go by the device command, 1017. Stored, Journal and the hook requests need this number, Read and
// Save need the code.
constexpr int kShelterCommand = 1017; // the device command of record 48
constexpr int kVideoLossCommand = 1018; // and of record 49

// Each test gets its own simulator and a client whose device is already logged in. Requests are
// answered later by events, so the helpers below pair a call with the wait for its event, and a
// test can use them as if they were synchronous.
struct AlarmRecordsRoad : CExportsFixture
{
    CDevsimFixture sim;
    // The client's own id for the device, always above 0 after SetUp. The simulator knows the same
    // device by its index 0, so the two must not be mixed.
    int device = 0;

    void SetUp() override
    {
        // These counts come back in the tests: 4, 4 and 2 are expected inside the records, and 4 +
        // 4 gives the eight channels that a write to channel -1 must reach.
        const QJsonObject profile { { "analogChannels", 4 }, { "digitalChannels", 4 }, { "alarmOutputs", 2 } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { profile } } }, &error)) << error;
        CExportsFixture::SetUp();
        WriteAppConfig(QStringLiteral("autoConnectDevice=true\n"));
        LogIn("admin", "quast");
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        device = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", "", 0, "Sim0", 0, 0, 2, 2);
        ASSERT_GT(device, 0);
        // Adding the device only starts the log-in. Without this wait a test's first request could
        // run before the device is online.
        ASSERT_TRUE(events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == device
                    && e.v[2] >= 1;
            },
            10s));
    }
    void TearDown() override
    {
        // SetUp leaves before the base fixture's SetUp when the simulator does not start, and
        // TearDown runs all the same. The base may then not be torn down. Otherwise the client
        // goes first, while its device still answers.
        if (sim.Running()) {
            CExportsFixture::TearDown();
            sim.Stop();
        }
    }

    // The next configuration event of this sub-type for the code; v[2] -1 when none came.
    TestEvent Next(int subType, int code)
    {
        TestEvent found;
        found.v[2] = -1;
        events.WaitFor(
            [&](const TestEvent &e) { return e.type == TESRA_EVENT_CONFIG && e.subType == subType && e.v[2] == code; },
            10s, &found);
        // An event that has been taken is dropped with all others, so a second wait for the same
        // code cannot be met by the old answer.
        events.Clear();
        return found;
    }
    // Reads a record; the read event, with the record in `record`.
    TestEvent Read(int channel, int code, Bytes &record)
    {
        events.Clear();
        // A return of 1 only says that the request was taken; the outcome is in the event's v[5].
        // The client fills the caller's buffer, so the buffer has to stay in place until Next
        // returns.
        EXPECT_EQ(Tesra_Client_GetDeviceConfig(device, channel, code, record.data(), int(record.size()), 0), 1);
        return Next(TESRA_CONFIG_READ, code);
    }
    int Save(int channel, int code, Bytes &record)
    {
        events.Clear();
        EXPECT_EQ(Tesra_Client_SetDeviceConfig(device, channel, code, record.data(), int(record.size())), 1);
        // The device's result for the write: 1 on success, below 1 when it was refused.
        return int(Next(TESRA_CONFIG_SAVED, code).v[3]);
    }
    QJsonObject Control(QJsonObject request)
    {
        // The request is taken by value, so the index is added to a copy. Index 0 is the one
        // device that SetUp describes.
        request.insert("device", 0);
        return sim.Control(request);
    }
    QByteArray Stored(int command, int channel)
    {
        // Asks the simulator itself for the bytes it holds, past the client, so a test can tell
        // what reached the device from what the client reads back.
        return QByteArray::fromHex(
            Control(QJsonObject { { "cmd", "binary" }, { "command", command }, { "channel", channel } })
                .value("hex")
                .toString()
                .toLatin1());
    }
    QJsonArray Journal(const char *kind, int command)
    {
        QJsonArray found;
        for (const QJsonValue &entry : sim.Received(0, kind)) {
            if (entry.toObject().value("command").toInt() == command)
                found.append(entry);
        }
        return found;
    }
};

template <typename T> T Field(const Bytes &record, size_t offset)
{
    T value {};
    // Copied rather than cast, because an offset into a char buffer need not be aligned for T. The
    // caller must keep offset + sizeof(T) within the record; nothing here checks it.
    std::memcpy(&value, record.data() + offset, sizeof(T));
    return value;
}

template <typename T> void Put(Bytes &record, size_t offset, T value)
{
    std::memcpy(record.data() + offset, &value, sizeof(T));
}

// A record: its code, size, where its counts and voice lists lie (0: none),
// and a field the round trip changes.
struct RecordCase
{
    const char *name;
    int code;
    size_t size;
    // Offset 0 can stand for none because the records with counts start with a flag byte, which
    // the round trip checks as record[0].
    size_t counts; // channel counts and output count, three i32
    std::vector<size_t> voices;
    size_t edit; // an i32 the round trip rewrites
};

const std::vector<RecordCase> &Cases()
{
    static const std::vector<RecordCase> cases {
        { "abnormality", 46, sizeof(ABNORMAL_ALARM_CONFIG_INFO), 0, {},
            offsetof(ABNORMAL_ALARM_CONFIG_INFO, StorageLack.FreeSpaceLimit) },
        { "motion", 47, sizeof(MOTION_ALARM_CONFIG_INFO), offsetof(MOTION_ALARM_CONFIG_INFO, ChannelCount),
            { offsetof(MOTION_ALARM_CONFIG_INFO, VoicesType2), offsetof(MOTION_ALARM_CONFIG_INFO, Voices),
                offsetof(MOTION_ALARM_CONFIG_INFO, VoicesIpc) },
            offsetof(MOTION_ALARM_CONFIG_INFO, Settings.Linkage.RecordDelay) },
        { "masking", 48, sizeof(SHELTER_ALARM_CONFIG_INFO), offsetof(SHELTER_ALARM_CONFIG_INFO, ChannelCount),
            { offsetof(SHELTER_ALARM_CONFIG_INFO, VoicesType2), offsetof(SHELTER_ALARM_CONFIG_INFO, Voices) },
            offsetof(SHELTER_ALARM_CONFIG_INFO, Sensitivity) },
        { "video loss", 49, sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO), offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, ChannelCount),
            { offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, VoicesType2), offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Voices) },
            offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Linkage.AlarmOutDelay) },
        { "blur", 73, sizeof(BLUR_CHECK_ALARM_CONFIG_INFO), offsetof(BLUR_CHECK_ALARM_CONFIG_INFO, ChannelCount), {},
            offsetof(BLUR_CHECK_ALARM_CONFIG_INFO, Linkage.VoiceId) },
        { "face", 74, sizeof(FACE_CHECK_ALARM_CONFIG_INFO), offsetof(FACE_CHECK_ALARM_CONFIG_INFO, ChannelCount),
            { offsetof(FACE_CHECK_ALARM_CONFIG_INFO, Voices) },
            offsetof(FACE_CHECK_ALARM_CONFIG_INFO, Linkage.VoiceId) },
        { "human", 302, sizeof(HUMAN_MOTION_DETECT_CONFIG), offsetof(HUMAN_MOTION_DETECT_CONFIG, ChannelCount),
            { offsetof(HUMAN_MOTION_DETECT_CONFIG, VoicesType2), offsetof(HUMAN_MOTION_DETECT_CONFIG, Voices) },
            offsetof(HUMAN_MOTION_DETECT_CONFIG, Entries[1].Sensitivity) },
        { "parking", 345, sizeof(Tesra_ParkingDetectConfig), 0, {},
            offsetof(Tesra_ParkingDetectConfig, Channels[1].Param.MaxPlate) },
    };
    return cases;
}

} // namespace

TEST_F(AlarmRecordsRoad, EachRecordReadsAtItsLengthWithTheProfileAndRoundTrips)
{
    // Channel 1 differs from a zeroed field in the event, and it is also the slot that the human
    // and parking cases edit, Entries[1] and Channels[1].
    constexpr int kChannel = 1;
    for (const RecordCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        // The filler shows what the read left alone: an unwritten count would be 0x5A5A5A5A, that
        // is 1515870810, instead of 4, and an unwritten first byte 90 instead of 1.
        Bytes record(c.size, '\x5A');
        const TestEvent read = Read(kChannel, c.code, record);
        ASSERT_EQ(read.v[2], c.code);
        EXPECT_EQ(read.v[1], kChannel);
        EXPECT_EQ(read.v[4], intptr_t(c.size));
        EXPECT_GE(read.v[5], 1);
        if (c.counts) {
            EXPECT_EQ(Field<int32_t>(record, c.counts), 4);
            EXPECT_EQ(Field<int32_t>(record, c.counts + 4), 4);
            EXPECT_EQ(Field<int32_t>(record, c.counts + 8), 2);
            EXPECT_EQ(record[0], 1) << "the phone report is offered";
        }
        for (size_t at : c.voices) {
            Tesra_AlarmVoiceList list;
            std::memcpy(&list, record.data() + at, sizeof(list));
            // Checked before the entries, since they mean nothing if the count is wrong. A failure
            // here ends the whole test, so the records after this one are not tried.
            ASSERT_EQ(list.Count, 3);
            EXPECT_EQ(list.Entries[0].Id, 1);
            EXPECT_EQ(list.Entries[1].Id, TESRA_CUSTOM_VOICE_ID);
            EXPECT_EQ(list.Entries[2].Id, TESRA_CUSTOM_VOICE_ID_ALT);
            EXPECT_STRNE(list.Entries[1].Name, "");
        }

        Put<int32_t>(record, c.edit, 77);
        record.back() = '\x3C'; // the last byte travels too
        ASSERT_EQ(Save(kChannel, c.code, record), 1);
        // Starts as zeros, unlike the saved record with its 77 and its last byte 0x3C, so the
        // comparison can only hold if the second read filled the buffer.
        Bytes back(c.size, '\0');
        ASSERT_GE(Read(kChannel, c.code, back).v[5], 1);
        EXPECT_TRUE(back == record) << "the record did not come back byte for byte";
    }
}

TEST_F(AlarmRecordsRoad, ChannelMinusOneReadsChannelZeroAndWritesEveryChannel)
{
    Bytes record(sizeof(SHELTER_ALARM_CONFIG_INFO), 0);
    ASSERT_GE(Read(-1, 48, record).v[5], 1);
    Put<int32_t>(record, offsetof(SHELTER_ALARM_CONFIG_INFO, Sensitivity), 6);
    ASSERT_EQ(Save(-1, 48, record), 1);
    // The client hands -1 on to the device as it is; it does not turn it into channel 0 or into a
    // first write for one channel.
    EXPECT_EQ(Journal("setConfig", kShelterCommand).at(0).toObject().value("channel").toInt(), -1);
    for (int channel = 0; channel < 8; ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(Stored(kShelterCommand, channel), QByteArray(record.data(), qsizetype(record.size())));
    }

    // Channel 2 alone changes; -1 still reads channel 0.
    Bytes second = record;
    // Channel 2 now holds 2 and the others 6, so the value read tells which channel answered.
    Put<int32_t>(second, offsetof(SHELTER_ALARM_CONFIG_INFO, Sensitivity), 2);
    ASSERT_EQ(Save(2, 48, second), 1);
    Bytes back(record.size(), 0);
    ASSERT_GE(Read(-1, 48, back).v[5], 1);
    EXPECT_EQ(Field<int32_t>(back, offsetof(SHELTER_ALARM_CONFIG_INFO, Sensitivity)), 6);
    ASSERT_GE(Read(2, 48, back).v[5], 1);
    EXPECT_EQ(Field<int32_t>(back, offsetof(SHELTER_ALARM_CONFIG_INFO, Sensitivity)), 2);
}

TEST_F(AlarmRecordsRoad, ParkingRecordIsOneDeviceRecordAnsweredWithTheAskedChannel)
{
    Bytes record(sizeof(Tesra_ParkingDetectConfig), 0);
    ASSERT_GE(Read(3, 345, record).v[5], 1);
    // The record holds a slot for each channel. The flag is set in slot 3, and reading through
    // channel 1 further down must still bring it back.
    const size_t enable = offsetof(Tesra_ParkingDetectConfig, Channels[3].Enable);
    record[enable] = 1;
    ASSERT_EQ(Save(3, 345, record), 1);
    ASSERT_EQ(Journal("setConfig", 328).size(), 1);
    // The bytes are looked up under channel -1, the device-wide place, although the save named
    // channel 3.
    EXPECT_EQ(Stored(328, -1), QByteArray(record.data(), qsizetype(record.size())));

    // Any channel reads that one record, and the answer names the channel asked for.
    Bytes back(record.size(), 0);
    const TestEvent read = Read(1, 345, back);
    EXPECT_EQ(read.v[1], 1);
    EXPECT_EQ(read.v[4], intptr_t(record.size()));
    EXPECT_TRUE(back == record);
}

TEST_F(AlarmRecordsRoad, CustomVoiceArrivesWithItsChannelAndALongerOneIsRefused)
{
    const QString path = home.FilePath(QStringLiteral("customAlarmVoice.pcm"));
    auto writeVoice = [&](int size) {
        // The file is closed when the lambda returns, so its bytes are written out before the
        // client opens it. A failed assertion leaves only the lambda, not the test.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(size, '\xD5'));
    };
    char text[] = "[2]";

    writeVoice(TESRA_CUSTOM_VOICE_MAX_BYTES);
    events.Clear();
    // Only the text and its three characters are passed, without the closing null. The sound
    // itself is taken from the file in the home directory.
    ASSERT_EQ(Tesra_Client_SetDeviceConfig(device, 2, 346, text, 3), 1);
    EXPECT_EQ(Next(TESRA_CONFIG_SAVED, 346).v[3], 1);
    const QJsonArray announced = sim.Received(0, "opFile");
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced[0].toObject().value("channel").toInt(), 2);
    // The saved event may come before the simulator has booked the whole file, so this is polled.
    ASSERT_TRUE(Eventually([&] { return sim.Received(0, "fileReceived").size() == 1; }, 10s));
    const QJsonObject received = sim.Received(0, "fileReceived")[0].toObject();
    EXPECT_EQ(received.value("bytes").toInt(), TESRA_CUSTOM_VOICE_MAX_BYTES);
    EXPECT_EQ(received.value("channel").toInt(), 2);

    // One byte more: the device refuses the announcement, nothing is sent.
    ASSERT_TRUE(sim.ClearReceived(0));
    writeVoice(TESRA_CUSTOM_VOICE_MAX_BYTES + 1);
    events.Clear();
    // The call still returns 1, as the request is only queued; the refusal shows in the saved
    // event.
    ASSERT_EQ(Tesra_Client_SetDeviceConfig(device, 2, 346, text, 3), 1);
    EXPECT_LT(Next(TESRA_CONFIG_SAVED, 346).v[3], 0);
    EXPECT_EQ(sim.Received(0, "fileOpen").size(), 0);
}

TEST_F(AlarmRecordsRoad, HooksStoreRecordsForceResultsAndDelayAnswers)
{
    // A stored record is what the next read gets; -1 stores it for every channel.
    Bytes record(sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO), 0);
    ASSERT_GE(Read(0, 49, record).v[5], 1);
    record[offsetof(VIDEO_LOSS_ALARM_CONFIG_INFO, Enable)] = 1;
    const QByteArray bytes(record.data(), qsizetype(record.size()));
    ASSERT_TRUE(Control(QJsonObject { { "cmd", "setbinary" }, { "command", kVideoLossCommand }, { "channel", -1 },
                            { "base64", QString::fromLatin1(bytes.toBase64()) } })
                    .value("ok")
                    .toBool());
    Bytes back(record.size(), 0);
    // Channel 5 was never written by itself, so an equal record proves that the store to -1
    // reached it.
    ASSERT_GE(Read(5, 49, back).v[5], 1);
    EXPECT_TRUE(back == record);

    // A forced result hits only the command it names.
    ASSERT_TRUE(Control(QJsonObject { { "cmd", "next" }, { "match", "setConfig" }, { "command", kShelterCommand },
                            { "error", -11301 } })
                    .value("ok")
                    .toBool());
    // The fault waiting for command 1017 must survive this write of command 1018, and also the
    // read of record 48 below, which is no setConfig.
    EXPECT_EQ(Save(0, 49, back), 1);
    Bytes masking(sizeof(SHELTER_ALARM_CONFIG_INFO), 0);
    ASSERT_GE(Read(0, 48, masking).v[5], 1);
    EXPECT_LT(Save(0, 48, masking), 1);
    EXPECT_EQ(Save(0, 48, masking), 1) << "the fault was for one request";

    // A delayed answer still carries the record, later.
    ASSERT_TRUE(Control(
        QJsonObject { { "cmd", "next" }, { "match", "getConfig" }, { "command", kShelterCommand }, { "delay", 400 } })
                    .value("ok")
                    .toBool());
    QElapsedTimer clock;
    // Started after the hook is set and before the request, so the measured time covers the full
    // delay of 400 ms. Next waits up to 10 s, which leaves ample room.
    clock.start();
    Bytes delayed(masking.size(), 0);
    const TestEvent read = Read(0, 48, delayed);
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_GE(read.v[5], 1);
    // The last accepted save stored masking on channel 0, so that is what the late answer must
    // hold.
    EXPECT_TRUE(delayed == masking);
}
