// Vendor 3's SDK stand-in against the simulator's "dahua" personality:
// log-in and its errors, live streams dhplay decodes, the device clock,
// configuration reads, PTZ, a day's record query, playback by time, download
// by file, LAN search, alarms and reboot.
#include "DhNetSdk.h"
#include "CDevsimFixture.h"
#include "CPeerRecorder.h"
#include "DhPlay.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr const char *kPassword = "dh-pw";

// Two devices: the tests work on index 0, the dahua one, while the other is there for the LAN
// search to leave out. Expected values all through this file come from here.
QJsonObject SimConfig()
{
    // The guard's password is right in the log-in test, so only the lock can be the reason for the
    // refusal.
    const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kPassword } },
        QJsonObject { { "name", "guard" }, { "password", "x" }, { "locked", true } } };
    // Twenty-five frames a second with a key frame every 25 gives one key frame a second, so a
    // decoder can start soon.
    const QJsonObject small { { "width", 320 }, { "height", 240 }, { "frameRate", 25 }, { "keyFrameInterval", 25 } };
    // Channel 0 recorded a minute a file, channel 1 four seconds a file,
    // from 2024-03-04 00:00:00 to 2024-03-05 12:00:00.
    const QJsonObject recordings { { "daysBack", 1 }, { "until", "2024-03-05 12:00:00" }, { "fileSeconds", 60 },
        { "types", "RMRA" }, { "pictures", false } };
    const QJsonObject shortFiles { { "fileSeconds", 4 }, { "types", "RA" } };
    // Two analogue channels make 0 and 1 valid and 2 the first one out of range. Channel 1
    // replaces only the file length and letters of the defaults.
    const QJsonObject dahua { { "vendor", "dahua" }, { "serial", "DH-0001" }, { "mac", "02:00:00:00:0d:01" },
        { "model", "DH-NVR" }, { "users", users }, { "analogChannels", 2 }, { "alarmOutputs", 2 }, { "alarmInputs", 4 },
        { "configs", QJsonArray { QJsonObject { { "command", 42 }, { "hex", "0102030405060708" } } } },
        { "channelDefaults", QJsonObject { { "main", small }, { "audio", true }, { "recordings", recordings } } },
        { "channels", QJsonArray { QJsonObject { { "channel", 1 }, { "recordings", shortFiles } } } } };
    const QJsonObject maker { { "serial", "MK-0001" }, { "users", users }, { "analogChannels", 1 } };
    return QJsonObject { { "devices", QJsonArray { dahua, maker } } };
}

// Does no checking, so that a test can also build an impossible date such as month 13.
DHNET_TIME Time(int year, int month, int day, int hour, int minute, int second)
{
    return DHNET_TIME { uint32_t(year), uint32_t(month), uint32_t(day), uint32_t(hour), uint32_t(minute),
        uint32_t(second) };
}

// UTC has no daylight saving jumps, so adding 60 seconds to one time gives exactly the next file's
// start.
QDateTime DateTimeOf(const DHNET_TIME &t)
{
    return QDateTime(
        QDate(int(t.Year), int(t.Month), int(t.Day)), QTime(int(t.Hour), int(t.Minute), int(t.Second)), Qt::UTC);
}

// Keeps a copy of the block for checks after the callback, with the data type in `a` and the size
// in `b`. The user pointer must be a CPeerRecorder.
int OnData(int handle, int type, const unsigned char *buffer, int size, void *user)
{
    static_cast<CPeerRecorder *>(user)->Add({ "data", handle, type, size, { buffer, buffer + size } });
    return 1;
}

// The total goes in `a` and the position in `b`, where DHNET_POS_END takes the place of a position
// at the end.
void OnPosition(int handle, int64_t total, int64_t done, void *user)
{
    static_cast<CPeerRecorder *>(user)->Add({ "position", handle, total, done, {} });
}

void OnDisconnect(int loginHandle, const char *, int port, void *user)
{
    static_cast<CPeerRecorder *>(user)->Add({ "disconnect", loginHandle, port, 0, {} });
}

// Stores the whole structure as bytes besides the event and channel, so that the test can rebuild
// it and check the other fields.
void OnAlarm(int loginHandle, const DHNET_ALARM *alarm, void *user)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(alarm);
    static_cast<CPeerRecorder *>(user)->Add(
        { "alarm", loginHandle, alarm->Event, alarm->Channel, { bytes, bytes + sizeof(*alarm) } });
}

// Feeds dhplay from a data callback and keeps what came.
struct PlayerFeed
{
    CPeerRecorder *recorder;
    int port;

    // Here the user pointer is the PlayerFeed, not the recorder; OnData gets the recorder out of
    // it. The feed has to live as long as the stream can call back.
    static int Callback(int handle, int type, const unsigned char *buffer, int size, void *user)
    {
        auto *feed = static_cast<PlayerFeed *>(user);
        DHPLAY_InputData(feed->port, buffer, size);
        return OnData(handle, type, buffer, size, feed->recorder);
    }
};

// Serves as the condition for WaitFor, which may call it before any position has come, hence the
// check for an empty list. Only the latest entry is looked at.
bool EndReported(const std::vector<CPeerRecorder::Entry> &positions)
{
    return !positions.empty() && positions.back().b == DHNET_POS_END;
}

// Runs one simulator and one initialised SDK per test. Callbacks put what they get into
// m_recorder, which outlives the SDK's use of it because TearDown cleans up before the members go.
class DhNetSdkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(SimConfig(), &error)) << error;
        // Lost connections of any log-in are reported to this one callback, so the recorder is
        // handed over here and not at log-in.
        ASSERT_EQ(CLIENT_Init(&OnDisconnect, &m_recorder), 1);
        CLIENT_SetConnectTime(3000, 1);
    }

    void TearDown() override
    {
        // The SDK goes first, while its device is still there, so that stopping the simulator does
        // not look like a lost device. The log-in test has already cleaned up once when this runs.
        CLIENT_Cleanup();
        m_sim.Stop();
    }

    const CDevsimFixture::Device &Dahua() const { return m_sim.Devices().at(0); }

    // Returns the handle, or 0 on failure. m_info is overwritten by the next log-in, so read it
    // before logging in again.
    int Login(const char *user = "admin", const char *password = kPassword, int *error = nullptr)
    {
        return CLIENT_Login(Dahua().address.c_str(), Dahua().port, user, password, &m_info, error);
    }

    bool OpenPlayer(int port)
    {
        // The mode is set before the stream is opened, and playing comes last; && stops at the
        // first step that fails. The stream buffer is 8 << 20 bytes, or 8 MiB.
        return DHPLAY_SetStreamOpenMode(port, DHPLAY_STREAM_REALTIME) == 1
            && DHPLAY_OpenStream(port, nullptr, 0, 8 << 20) == 1 && DHPLAY_Play(port, 0) == 1;
    }

    static void ClosePlayer(int port)
    {
        DHPLAY_Stop(port);
        DHPLAY_CloseStream(port);
    }

    // Polls for up to five seconds, since decoding goes on in the background. The right picture
    // size alone is not enough: five decoded frames show that the stream keeps coming.
    static bool Decoded(int port, int width, int height)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            int w = 0;
            int h = 0;
            DHPLAY_STATISTICS stats {};
            if (DHPLAY_GetPictureSize(port, &w, &h) == 1 && w == width && h == height
                && DHPLAY_GetStatistics(port, &stats) == 1 && stats.nDecodedFrames >= 5) {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The records of a span of a channel, as many as `capacity` holds.
    std::vector<DHNET_RECORD_FILE> Query(int login, int channel, int type, const DHNET_TIME &begin,
        const DHNET_TIME &end, int capacity, int *result = nullptr)
    {
        std::vector<DHNET_RECORD_FILE> records(static_cast<size_t>(capacity));
        int count = -1;
        // The call takes the buffer's size in bytes, not in records, and writes back the number of
        // records found.
        const int ok = CLIENT_QueryRecordFile(login, channel, type, &begin, &end, nullptr, records.data(),
            int(records.size() * sizeof(DHNET_RECORD_FILE)), &count, 5000, 0);
        if (result) {
            *result = ok;
        }
        // A count still at -1 after a failed call becomes 0 and gives an empty list; cast to
        // size_t as it is, it would ask for an enormous vector.
        records.resize(size_t(std::max(0, count)));
        return records;
    }

    CDevsimFixture m_sim;
    DHNET_DEVICE_INFO m_info {};
    CPeerRecorder m_recorder;
};

} // namespace

TEST_F(DhNetSdkTest, LogInFillsTheInformationAndFailuresSetTheVendorsErrors)
{
    int error = -1;
    const int login = Login("admin", kPassword, &error);
    ASSERT_GT(login, 1) << std::hex << CLIENT_GetLastError();
    EXPECT_EQ(error, 0);
    EXPECT_EQ(CLIENT_GetLastError(), 0u);
    // The field may be filled to its last byte without a terminator, so its size bounds the copy;
    // c_str then ends the text at the first zero.
    EXPECT_STREQ(std::string(m_info.SerialNumber, sizeof(m_info.SerialNumber)).c_str(), "DH-0001");
    EXPECT_EQ(m_info.ChannelCount, 2);
    EXPECT_EQ(m_info.AlarmOutputs, 2);
    EXPECT_EQ(m_info.AlarmInputs, 4);

    struct Case
    {
        const char *user;
        const char *password;
        uint32_t error;
    };
    for (const Case &c : { Case { "admin", "wrong", DHNET_ERR_PASSWORD }, Case { "nobody", "x", DHNET_ERR_NO_USER },
             Case { "guard", "x", DHNET_ERR_USER_LOCKED } }) {
        EXPECT_EQ(Login(c.user, c.password, &error), 0) << c.user;
        EXPECT_EQ(CLIENT_GetLastError(), c.error) << c.user;
        // The log-in's own error number is the last-error code without the vendor's base:
        // DHNET_ERROR(n) less DHNET_ERROR(0).
        EXPECT_EQ(uint32_t(error), c.error - DHNET_ERROR(0)) << c.user;
    }
    EXPECT_EQ(CLIENT_Logout(login), 1);
    // The first log-out ended the handle, so a second one finds no log-in.
    EXPECT_EQ(CLIENT_Logout(login), 0);
    EXPECT_EQ(CLIENT_GetLastError(), DHNET_ERR_NOT_LOGGED_IN);
    // A handle of 1 is never handed out, and none is taken for another kind.
    const int again = Login();
    // Handles go up and are not reused at once, so a stale one does not hit the new log-in.
    EXPECT_GT(again, login);
    EXPECT_EQ(CLIENT_StopRealPlayEx(again), 0);
    EXPECT_EQ(CLIENT_GetLastError(), DHNET_ERR_BAD_HANDLE);

    CLIENT_Cleanup();
    // After the clean-up even the right password gets no further than the check for CLIENT_Init.
    EXPECT_EQ(Login(), 0);
    EXPECT_EQ(CLIENT_GetLastError(), DHNET_ERR_NOT_INIT);
}

TEST_F(DhNetSdkTest, LiveStreamsAreBareAccessUnitsThatDhplayDecodes)
{
    const int login = Login();
    ASSERT_GT(login, 1);
    const int port = 21;
    ASSERT_TRUE(OpenPlayer(port));
    // Joins the SDK's stream to the player port; it is a local, so the callback is taken away
    // before the test ends.
    PlayerFeed feed { &m_recorder, port };
    // Opened without a callback on purpose; it is set only after the pause below.
    const int stream = CLIENT_RealPlayEx(login, 0, 0, DHNET_REALPLAY_MAIN);
    ASSERT_GT(stream, 1) << std::hex << CLIENT_GetLastError();
    EXPECT_EQ(CLIENT_MakeKeyFrame(login, 0, 0), 1);
    // The stream waited for its callback: it starts at a key frame all the
    // same. Its frames come at their own pace meanwhile; without a callback
    // nothing here sees them.
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(CLIENT_SetRealDataCallBack(stream, &PlayerFeed::Callback, &feed), 1);
    EXPECT_TRUE(Decoded(port, 320, 240));
    ASSERT_EQ(CLIENT_SetRealDataCallBack(stream, nullptr, nullptr), 1);
    // Counted after the call that removes the callback has returned: from then on no block may be
    // added.
    const size_t atNull = m_recorder.Count("data");
    // A grace of several frames: one that still came would show.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(m_recorder.Count("data"), atNull) << "data after the callback was taken away";
    EXPECT_EQ(CLIENT_StopRealPlayEx(stream), 1);
    ClosePlayer(port);

    const std::vector<CPeerRecorder::Entry> blocks = m_recorder.Entries("data");
    ASSERT_FALSE(blocks.empty());
    for (const CPeerRecorder::Entry &block : blocks) {
        ASSERT_EQ(block.handle, stream);
        ASSERT_EQ(block.a, DHNET_DATA_STREAM);
        ASSERT_GE(block.bytes.size(), 4u);
        // Annex B puts a start code of 00 00 01 or 00 00 00 01 before each unit, so both forms
        // begin with two zero bytes. A private header in front would break this.
        ASSERT_TRUE(block.bytes[0] == 0 && block.bytes[1] == 0) << "Annex B, no private heads";
    }

    // Left running so that the log-out below has a stream to stop.
    const int sub = CLIENT_RealPlayEx(login, 1, 0, DHNET_REALPLAY_SUB);
    EXPECT_GT(sub, 1);
    EXPECT_EQ(CLIENT_RealPlayEx(login, 2, 0, DHNET_REALPLAY_MAIN), 0) << "two channels";
    EXPECT_EQ(CLIENT_GetLastError(), DHNET_ERR_PARAM);
    EXPECT_EQ(CLIENT_RealPlayEx(login, 0, 0, 1), 0) << "no such kind";
    EXPECT_EQ(CLIENT_Logout(login), 1);
    EXPECT_EQ(CLIENT_StopRealPlayEx(sub), 0) << "the log-out stopped it";

    const QJsonArray opened = m_sim.Received(0, "liveOpen");
    // Four opens were tried, but only three are in the simulator's list: one of the two refusals
    // was made without the device. Entry 1 is the sub stream of channel 1.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.at(1).toObject().value("channel").toInt(), 1);
    EXPECT_EQ(opened.at(1).toObject().value("stream").toInt(), 1);
    EXPECT_EQ(m_sim.Received(0, "keyFrame").size(), 1);
}

// A stream stopped on one thread while its log-in is logged out on another:
// the stop, too, returns only once the stream's callback has returned.
TEST_F(DhNetSdkTest, AStopDuringTheLogOutWaitsForTheStreamsCallback)
{
    const int login = Login();
    ASSERT_GT(login, 0);
    const int stream = CLIENT_RealPlayEx(login, 0, 0, DHNET_REALPLAY_SUB);
    ASSERT_GT(stream, 0) << CLIENT_GetLastError();
    // Declared before the callback is set and released by the helper, so the blocked callback has
    // a live gate to wait on.
    CCallbackGate gate;
    // Captures nothing, so it converts to the SDK's plain function pointer; the gate travels in
    // the user argument.
    const auto held = [](int, int, const unsigned char *, int, void *user) {
        static_cast<CCallbackGate *>(user)->Pass();
        return 1;
    };
    ASSERT_EQ(CLIENT_SetRealDataCallBack(stream, held, &gate), 1);
    // The result of the stop is not checked, because the log-out may have ended the stream first
    // and either answer would do. Only the waiting is tested.
    EXPECT_TRUE(StopDuringLogOutWaitsForTheCallback(
        gate, [&] { EXPECT_EQ(CLIENT_Logout(login), 1); }, [&] { CLIENT_StopRealPlayEx(stream); }));
}

TEST_F(DhNetSdkTest, SetTimeMovesTheDeviceClock)
{
    const int login = Login();
    ASSERT_GT(login, 1);
    const DHNET_TIME time = Time(2031, 7, 14, 9, 30, 0);
    ASSERT_EQ(CLIENT_SetupDeviceTime(login, &time), 1) << std::hex << CLIENT_GetLastError();
    // Read through the simulator's control channel and not through the SDK, so the check does not
    // rest on the code under test.
    const QJsonObject answer
        = m_sim.Control(QJsonObject { { "cmd", "json" }, { "device", 0 }, { "name", "OPTimeQuery" } });
    const QDateTime clock = QDateTime::fromString(answer.value("value").toString(), "yyyy-MM-dd hh:mm:ss");
    ASSERT_TRUE(clock.isValid()) << answer.value("value").toString().toStdString();
    // The clock runs on between setting and reading, hence the three seconds of slack. The
    // recorded request on the next line must match exactly.
    EXPECT_LE(std::abs(clock.secsTo(QDateTime(QDate(2031, 7, 14), QTime(9, 30, 0)))), 3);
    EXPECT_EQ(m_sim.Received(0, "setTime").at(0).toObject().value("time").toString(), "2031-07-14 09:30:00");

    const DHNET_TIME bad = Time(2031, 13, 1, 0, 0, 0);
    EXPECT_EQ(CLIENT_SetupDeviceTime(login, &bad), 0);
    EXPECT_EQ(CLIENT_GetLastError(), DHNET_ERR_PARAM);
}

TEST_F(DhNetSdkTest, ConfigurationReadsTheDevicesNumberedRecords)
{
    const int login = Login();
    ASSERT_GT(login, 1);
    uint8_t buffer[16] = {};
    uint32_t returned = 0;
    // Channel -1 asks for the record of the device as a whole. The sixteen-byte buffer is larger
    // than the record, so `returned` has to give the real length of 8.
    ASSERT_EQ(CLIENT_GetDevConfig(login, 42, -1, buffer, sizeof(buffer), &returned, 0), 1);
    ASSERT_EQ(returned, 8u);
    EXPECT_EQ(0, memcmp(buffer, "\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    // A channel without a record of its own reads the device's.
    EXPECT_EQ(CLIENT_GetDevConfig(login, 42, 1, buffer, sizeof(buffer), &returned, 0), 1);
    // Four bytes cannot hold the eight: the call fails rather than cutting the record short, yet
    // still reports the length.
    EXPECT_EQ(CLIENT_GetDevConfig(login, 42, -1, buffer, 4, &returned, 0), 0);
    EXPECT_EQ(CLIENT_GetLastError(), DHNET_ERR_PARAM);
    EXPECT_EQ(returned, 8u) << "the length a buffer needs";
    // Only command 42 is configured, so 43 is a record that the device does not have.
    EXPECT_EQ(CLIENT_GetDevConfig(login, 43, -1, buffer, sizeof(buffer), &returned, 0), 0);
    EXPECT_EQ(CLIENT_GetLastError(), DHNET_ERR_NOT_SUPPORTED);
}

// Moves are recorded; presets and tours change the channel's PTZ state.
TEST_F(DhNetSdkTest, PtzCommandsAreRecordedAndPresetsAndToursKept)
{
    const int login = Login();
    ASSERT_GT(login, 1);
    EXPECT_EQ(CLIENT_PTZControl(login, 1, DHNET_PTZ_UP, 0, 4, 0, 0, nullptr), 1);
    // The same move with the stop argument at 1, which ends it.
    EXPECT_EQ(CLIENT_PTZControl(login, 1, DHNET_PTZ_UP, 0, 4, 0, 1, nullptr), 1);
    EXPECT_EQ(CLIENT_DHPTZControlEx(login, 1, DHNET_PTZ_SET_PRESET, 0, 5, 0, 0), 1);
    // Preset 6 is set, visited and cleared, so that only preset 5 is left in the state read at the
    // end.
    EXPECT_EQ(CLIENT_DHPTZControlEx(login, 1, DHNET_PTZ_SET_PRESET, 0, 6, 0, 0), 1);
    EXPECT_EQ(CLIENT_DHPTZControlEx(login, 1, DHNET_PTZ_GOTO_PRESET, 0, 6, 0, 0), 1);
    EXPECT_EQ(CLIENT_DHPTZControlEx(login, 1, DHNET_PTZ_CLEAR_PRESET, 0, 6, 0, 0), 1);
    // Puts preset 5 into tour 2, which the next call starts.
    EXPECT_EQ(CLIENT_DHPTZControlEx(login, 1, DHNET_PTZ_ADD_TOUR_POINT, 2, 5, 10, 0), 1);
    EXPECT_EQ(CLIENT_DHPTZControlEx(login, 1, DHNET_PTZ_TOUR, 2, 0, DHNET_PTZ_TOUR_START, 0), 1);
    EXPECT_EQ(CLIENT_DHPTZControlEx(login, 1, 99, 0, 0, 0, 0), 0);
    EXPECT_EQ(CLIENT_GetLastError(), DHNET_ERR_NOT_SUPPORTED);
    // The command is known but preset 300 is out of range, so the error is a different one from
    // that of the unknown command.
    EXPECT_EQ(CLIENT_DHPTZControlEx(login, 1, DHNET_PTZ_GOTO_PRESET, 0, 300, 0, 0), 0);
    EXPECT_EQ(CLIENT_GetLastError(), DHNET_ERR_PARAM);
    EXPECT_EQ(CLIENT_PTZControl(login, 2, DHNET_PTZ_LEFT, 0, 1, 0, 0, nullptr), 0) << "two channels";

    const QJsonArray ptz = m_sim.Received(0, "ptz");
    // All eleven calls above are counted, the three refused ones included: the device records a
    // command before it judges it.
    ASSERT_EQ(ptz.size(), 11);
    EXPECT_EQ(ptz.at(0).toObject().value("form").toString(), "basic");
    EXPECT_EQ(ptz.at(0).toObject().value("channel").toInt(), 1);
    EXPECT_EQ(ptz.at(1).toObject().value("stop").toInt(), 1);
    EXPECT_EQ(ptz.at(2).toObject().value("form").toString(), "extended");
    EXPECT_EQ(ptz.at(2).toObject().value("command").toInt(), DHNET_PTZ_SET_PRESET);

    // The recorded list shows what was sent; this shows what the device made of it.
    const QJsonObject state = m_sim.Control(QJsonObject { { "cmd", "ptz" }, { "device", 0 }, { "channel", 1 } });
    const QJsonArray presets = state.value("presets").toArray();
    ASSERT_EQ(presets.size(), 1);
    EXPECT_EQ(presets.at(0).toObject().value("preset").toInt(), 5);
    EXPECT_EQ(state.value("tour").toInt(), 2);
    EXPECT_EQ(state.value("tours").toArray().size(), 1);
}

// A whole day of minute files comes back in order, over more than one of the
// device's pages; a filter by kind and a small buffer give what they ask for.
TEST_F(DhNetSdkTest, RecordQueryOfADay)
{
    const int login = Login();
    ASSERT_GT(login, 1);
    const DHNET_TIME begin = Time(2024, 3, 4, 0, 0, 0);
    const DHNET_TIME end = Time(2024, 3, 5, 0, 0, 0);
    int result = 0;
    // Room for 2000 records is more than the day holds, so the buffer does not limit the result.
    const std::vector<DHNET_RECORD_FILE> day = Query(login, 0, DHNET_RECORD_ALL, begin, end, 2000, &result);
    ASSERT_EQ(result, 1) << std::hex << CLIENT_GetLastError();
    // 24 hours of 60 one-minute files. Recording goes on into 5 March, but the file that starts
    // exactly at the end of the span is left out.
    ASSERT_EQ(day.size(), 1440u);
    QDateTime expected(QDate(2024, 3, 4), QTime(0, 0, 0), Qt::UTC);
    // `expected` moves on a minute with each record, so a gap, a repeat or a wrong order at the
    // seam between two pages fails at once.
    for (const DHNET_RECORD_FILE &record : day) {
        ASSERT_EQ(record.Channel, 0);
        ASSERT_EQ(DateTimeOf(record.Begin), expected);
        ASSERT_EQ(DateTimeOf(record.End), expected.addSecs(60));
        ASSERT_GT(record.Size, 0u);
        ASSERT_EQ(record.Stream, 0);
        expected = expected.addSecs(60);
    }
    EXPECT_EQ(day[1].Tag, 'M');
    EXPECT_EQ(day[3].Tag, 'A');
    // The name counts channels from 1, so channel 0 is ch01; the letter in brackets is the
    // record's type.
    EXPECT_STREQ(day[0].Name, "/rec/ch01/main/2024-03-04/00.00.00-00.01.00[R].h264");

    // One file in four is a motion file: 1440 / 4 = 360.
    EXPECT_EQ(Query(login, 0, DHNET_RECORD_MOTION, begin, end, 2000).size(), 360u);
    // A full buffer is a success with the earliest records; the tenth of them starts at 00:09.
    const std::vector<DHNET_RECORD_FILE> first = Query(login, 0, DHNET_RECORD_ALL, begin, end, 10, &result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(DateTimeOf(first[9].Begin).time(), QTime(0, 9, 0));
    // The recordings end at noon on 5 March, so this day is empty.
    EXPECT_TRUE(
        Query(login, 0, DHNET_RECORD_ALL, Time(2024, 3, 6, 0, 0, 0), Time(2024, 3, 7, 0, 0, 0), 10, &result).empty());
    EXPECT_EQ(result, 1) << "nothing found is no failure";
    Query(login, 2, DHNET_RECORD_ALL, begin, end, 10, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(CLIENT_GetLastError(), DHNET_ERR_PARAM);
}

TEST_F(DhNetSdkTest, PlaybackByTimeDecodesReportsItsPositionAndObeysControls)
{
    const int login = Login();
    ASSERT_GT(login, 1);
    const int port = 22;
    ASSERT_TRUE(OpenPlayer(port));
    PlayerFeed feed { &m_recorder, port };
    const DHNET_TIME begin = Time(2024, 3, 4, 10, 0, 30);
    const DHNET_TIME end = Time(2024, 3, 4, 10, 1, 30); // over two files
    // The two callbacks have different user pointers: the recorder for positions, the feed for
    // data. Swapping them would cast to the wrong type.
    const int play
        = CLIENT_PlayBackByTimeEx(login, 0, &begin, &end, 0, &OnPosition, &m_recorder, &PlayerFeed::Callback, &feed);
    ASSERT_GT(play, 1) << std::hex << CLIENT_GetLastError();
    EXPECT_TRUE(Decoded(port, 320, 240));
    EXPECT_EQ(CLIENT_PausePlayBack(play, 1), 1);
    EXPECT_EQ(CLIENT_PausePlayBack(play, 0), 1);
    // The span holds the second half of one file and the first half of the
    // next: half a file's bytes lie half-way.
    const std::vector<DHNET_RECORD_FILE> files = Query(login, 0, DHNET_RECORD_ALL, begin, end, 4);
    ASSERT_EQ(files.size(), 2u);
    // A time of 0xFFFFFFFF leaves the byte offset to decide. The first file is in the span from
    // its middle on, so half its size uses up its 30 seconds; the device must then see a seek to
    // second 30.
    EXPECT_EQ(CLIENT_SeekPlayBack(play, 0xFFFFFFFFu, files[0].Size / 2), 1);
    // To 55 s of the 60: the rest plays within the test's wait.
    EXPECT_EQ(CLIENT_SeekPlayBack(play, 55, 0), 1);
    ASSERT_TRUE(m_recorder.WaitFor("position", EndReported, 15s));
    const std::vector<CPeerRecorder::Entry> positions = m_recorder.Entries("position");
    // The total is the length of the span in milliseconds: from 10:00:30 to 10:01:30 is 60
    // seconds.
    EXPECT_EQ(positions.back().a, 60000);
    EXPECT_EQ(positions.back().handle, play);
    for (const CPeerRecorder::Entry &position : positions) {
        EXPECT_TRUE(position.b == DHNET_POS_END || (position.b >= 0 && position.b <= 60000));
    }
    // The handle is of the wrong kind for this call, which must leave the playback alone for the
    // next line to stop.
    EXPECT_EQ(CLIENT_StopDownload(play), 0) << "a playback stops as a playback";
    EXPECT_EQ(CLIENT_StopPlayBack(play), 1);
    EXPECT_EQ(CLIENT_StopPlayBack(play), 0);
    ClosePlayer(port);

    const QJsonArray controls = m_sim.Received(0, "playControl");
    // Pause arrives as action 0, resume as 1 and both seeks as 2. The seek by bytes reaches the
    // device in seconds, like the other one.
    ASSERT_EQ(controls.size(), 4);
    EXPECT_EQ(controls.at(0).toObject().value("action").toInt(), 0);
    EXPECT_EQ(controls.at(1).toObject().value("action").toInt(), 1);
    EXPECT_EQ(controls.at(2).toObject().value("action").toInt(), 2);
    EXPECT_EQ(controls.at(2).toObject().value("value").toInt(), 30);
    EXPECT_EQ(controls.at(3).toObject().value("value").toInt(), 55);
    const QJsonArray opened = m_sim.Received(0, "playOpen");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).toObject().value("begin").toString(), "2024-03-04 10:00:30");

    const DHNET_TIME later = Time(2024, 3, 9, 0, 0, 0);
    const DHNET_TIME latest = Time(2024, 3, 9, 1, 0, 0);
    // Nothing was recorded on 9 March. A query of such a span succeeds with no records, but a
    // playback fails to open.
    EXPECT_EQ(CLIENT_PlayBackByTimeEx(login, 0, &later, &latest, 0, &OnPosition, &m_recorder, &OnData, &m_recorder), 0);
    EXPECT_EQ(CLIENT_GetLastError(), DHNET_ERR_NOT_FOUND);
}

// The recording arrives whole in the file (the device's bytes, which dhplay
// opens) before the end is reported.
TEST_F(DhNetSdkTest, DownloadByFileWritesTheRecording)
{
    const int login = Login();
    ASSERT_GT(login, 1);
    // Eight seconds of channel 1 hold two files of four seconds, R and then A.
    const std::vector<DHNET_RECORD_FILE> records
        = Query(login, 1, DHNET_RECORD_ALL, Time(2024, 3, 4, 0, 0, 0), Time(2024, 3, 4, 0, 0, 8), 10);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].Tag, 'A');
    QTemporaryDir dir;
    const std::string path = dir.filePath("clip.h264").toStdString();
    const int download = CLIENT_DownloadByRecordFile(login, &records[1], path.c_str(), &OnPosition, &m_recorder);
    ASSERT_GT(download, 1) << std::hex << CLIENT_GetLastError();
    // Reading the file is right only after the end has been reported; earlier it may still be
    // growing.
    ASSERT_TRUE(m_recorder.WaitFor("position", EndReported, 20s));
    const std::vector<CPeerRecorder::Entry> positions = m_recorder.Entries("position");
    EXPECT_EQ(positions.back().handle, download);

    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A download counts its total in bytes, where a playback counts in milliseconds.
    EXPECT_EQ(positions.back().a, bytes.size());
    const QJsonArray downloads = m_sim.Received(0, "download");
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_TRUE(downloads.at(0).toObject().value("complete").toBool());
    // The simulator's hash of what it sent has to match the hash of the file on disk, so equal
    // length alone does not pass.
    EXPECT_EQ(downloads.at(0).toObject().value("sha256").toString(),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(CLIENT_StopPlayBack(download), 0) << "a download stops as a download";
    EXPECT_EQ(CLIENT_StopDownload(download), 1);
    // Opened only after the download has been stopped, to show that the file plays by itself.
    EXPECT_EQ(DHPLAY_OpenFile(23, path.c_str()), 1) << DHPLAY_GetLastError(23);
    DHPLAY_CloseFile(23);

    DHNET_RECORD_FILE unknown = records[1];
    // The changed id is in a copy with all other fields valid, so the id alone decides that no
    // such file is found.
    unknown.FileId += 1;
    EXPECT_EQ(CLIENT_DownloadByRecordFile(login, &unknown, path.c_str(), &OnPosition, &m_recorder), 0);
    EXPECT_EQ(CLIENT_GetLastError(), DHNET_ERR_NOT_FOUND);
    // The directory "missing" does not exist, so the target cannot be created. The record is a
    // valid one, which leaves the local file as the only cause.
    const std::string nowhere = dir.filePath("missing/clip.h264").toStdString();
    EXPECT_EQ(CLIENT_DownloadByRecordFile(login, &records[0], nowhere.c_str(), &OnPosition, &m_recorder), 0);
    EXPECT_EQ(CLIENT_GetLastError(), DHNET_ERR_FILE);
}

TEST_F(DhNetSdkTest, LanSearchFindsTheVendorsDevicesOnly)
{
    // Tells the search where to look, so it has to be set before the call. It belongs to the
    // process and stays set after this test.
    setenv("TESRA_DISCOVERY", m_sim.DiscoveryList().c_str(), 1);
    std::vector<DHNET_LAN_DEVICE> entries(8);
    int bytes = -1;
    ASSERT_EQ(CLIENT_SearchDevices(reinterpret_cast<char *>(entries.data()),
                  int(entries.size() * sizeof(DHNET_LAN_DEVICE)), &bytes, 3000),
        1);
    // The result is in bytes: exactly one record, although the simulator runs two devices and the
    // buffer has room for eight.
    ASSERT_EQ(bytes, int(sizeof(DHNET_LAN_DEVICE)));
    EXPECT_STREQ(entries[0].IP, Dahua().address.c_str());
    EXPECT_EQ(entries[0].Port, Dahua().port);
    EXPECT_STREQ(entries[0].MAC, "02:00:00:00:0d:01");
    EXPECT_STREQ(std::string(entries[0].SerialNumber, sizeof(entries[0].SerialNumber)).c_str(), "DH-0001");
    EXPECT_EQ(entries[0].Channels, 2);
    EXPECT_STREQ(entries[0].Mask, "255.0.0.0");
}

TEST_F(DhNetSdkTest, AlarmsReachTheLogInThatListens)
{
    const int login = Login();
    ASSERT_GT(login, 1);
    // A second argument of 1 starts listening and 0 ends it.
    ASSERT_EQ(CLIENT_AlarmListen(login, 1, &OnAlarm, &m_recorder), 1);
    int delivered = 0;
    // Device 0, channel 1, event 4, status 1: the same numbers are looked for in the record below.
    // `delivered` tells how many listeners the simulator sent it to.
    ASSERT_TRUE(m_sim.InjectAlarm(0, 1, 4, 1, &delivered));
    EXPECT_EQ(delivered, 1);
    // Being sent does not mean that the callback has run, so wait before reading the entry.
    ASSERT_TRUE(m_recorder.WaitForCount("alarm", 1, 3s));
    const CPeerRecorder::Entry alarm = m_recorder.Entries("alarm").front();
    DHNET_ALARM record;
    // Copied into a real DHNET_ALARM, since the entry holds only bytes.
    memcpy(&record, alarm.bytes.data(), sizeof(record));
    EXPECT_EQ(alarm.handle, login);
    EXPECT_EQ(record.Channel, 1);
    EXPECT_EQ(record.Event, 4);
    EXPECT_EQ(record.Status, 1);
    EXPECT_STREQ(record.Text, "MotionDetect");
    EXPECT_GE(record.Time.Year, 2024u);

    ASSERT_EQ(CLIENT_AlarmListen(login, 0, nullptr, nullptr), 1);
    // Injecting still works with nobody listening; the count of 0 shows that the device itself has
    // dropped the listener.
    ASSERT_TRUE(m_sim.InjectAlarm(0, 1, 4, 0, &delivered));
    EXPECT_EQ(delivered, 0);
}

TEST_F(DhNetSdkTest, RebootDropsTheLogIn)
{
    const int login = Login();
    ASSERT_GT(login, 1);
    ASSERT_EQ(CLIENT_RebootDev(login), 1);
    // The loss is noticed on another thread some time after the reboot call has returned.
    ASSERT_TRUE(m_recorder.WaitForCount("disconnect", 1, 5s));
    EXPECT_EQ(m_recorder.Entries("disconnect").front().handle, login);
    EXPECT_EQ(m_recorder.Entries("disconnect").front().a, Dahua().port);
    EXPECT_EQ(m_sim.Received(0, "reboot").size(), 1);
    uint8_t buffer[16];
    uint32_t returned = 0;
    // The log-in was lost, not logged out, so its handle is still known and the error is OFFLINE
    // rather than NOT_LOGGED_IN.
    EXPECT_EQ(CLIENT_GetDevConfig(login, 42, -1, buffer, sizeof(buffer), &returned, 0), 0);
    EXPECT_EQ(CLIENT_GetLastError(), DHNET_ERR_OFFLINE);
}
