// Device control through the C interface against the simulator: PTZ
// commands reach the device with their command, speed and stop flag; reboot,
// clock synchronisation and log clearing reach it and answer the host; talk
// carries captured audio to the device; unknown devices fail.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "LoginTestSupport.h"
#include "SimPtzJournal.h"

#include "Plimsor.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <cstring>
#include <string>

using namespace std::chrono_literals;

namespace {

// A microphone that hears a quiet tone.
int Tone(char *buffer, int size, intptr_t)
{
    for (int i = 0; i + 1 < size; i += 2) {
        const int16_t sample = static_cast<int16_t>((i % 64) * 100);
        std::memcpy(buffer + i, &sample, 2);
    }
    return size & ~1;
}

struct DevCtrlRoad : CExportsFixture
{
    CDevsimFixture sim;
    int device = 0;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sim.StartDefault(1, &error)) << error;
        CExportsFixture::SetUp();
        WriteAppConfig(QStringLiteral("autoConnectDevice=true\n"));
        LogIn("admin", "quast");
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        device = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", "", 0, "Sim0", 0, 0, 2, 2);
        ASSERT_GT(device, 0);
        ASSERT_TRUE(events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == device
                    && e.v[2] >= 1;
            },
            10s));
    }
    void TearDown() override
    {
        if (sim.Running()) {
            CExportsFixture::TearDown();
            sim.Stop();
        }
    }

    // Waits for a device event of this sub-type; its result, or -100 when none came.
    intptr_t Result(int subType, int id)
    {
        TestEvent found;
        if (!events.WaitFor(
                [&](const TestEvent &e) {
                    return e.type == TESRA_EVENT_DEVICE && e.subType == subType && e.v[0] == id;
                },
                10s, &found)) {
            return -100;
        }
        return found.v[2];
    }
    QJsonArray Ptz(int count)
    {
        QJsonArray journal;
        Eventually([&] {
            journal = sim.Received(0, "ptz");
            return journal.size() >= count;
        });
        return journal;
    }
};

} // namespace

TEST_F(DevCtrlRoad, PtzCommandsReachTheDeviceWithCommandSpeedAndStop)
{
    ASSERT_TRUE(sim.ClearReceived(0));
    // Start and stop a move, a lens command, a command outside the move
    // range, then go to preset 4.
    EXPECT_EQ(Tesra_Client_SendPTZCtrl(device, 1, 3, 5, 0), 1);
    TestEvent moved;
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_PTZ_RESULT, 10s, &moved));
    EXPECT_EQ(moved.v[0], device);
    EXPECT_EQ(moved.v[1], 1);
    EXPECT_EQ(moved.v[2], 3);
    EXPECT_EQ(moved.v[3], 0);
    EXPECT_EQ(Tesra_Client_SendPTZCtrl(device, 1, 3, 5, 1), 1);
    EXPECT_EQ(Tesra_Client_SendPTZCtrl(device, 2, 11, 6, 0), 1);
    EXPECT_EQ(Tesra_Client_SendPTZCtrl(device, 0, 14, 7, 0), 1);
    EXPECT_EQ(Tesra_Client_SendPTZCtrl(device, 1, 19, 4, 0), 1);

    const QJsonArray journal = Ptz(5);
    ASSERT_EQ(journal.size(), 5);
    ExpectPtzJournal(journal,
        {
            { "simple", 1, 3, { 5, 0, 0 }, 0 },
            { "simple", 1, 3, { 5, 0, 0 }, 1 },
            { "simple", 2, 11, { 6, 0, 0 }, 0 },
            { "values", 0, 14, { 7, 7, 0 }, 0 },
            { "buffer", 1, 19, { 4, 2, 3 }, 0 },
        });
    // The stop and the go-to raised no (3, 18); the three moves did.
    const auto moves = [&] {
        int n = 0;
        for (const TestEvent &e : events.Events())
            n += e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_PTZ_RESULT ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(Eventually([&] { return moves() >= 3; }));
    EXPECT_EQ(moves(), 3);
}

TEST_F(DevCtrlRoad, ClockAndLogReachTheDeviceAndAnswerTheHost)
{
    ASSERT_TRUE(sim.ClearReceived(0));
    EXPECT_EQ(Tesra_Client_SycDeviceTime(device), 1);
    EXPECT_EQ(Result(TESRA_DEVICE_CLOCK_SYNCED, device), 1);
    // The device takes local time, or UTC by configuration when its zone differs.
    const bool setTime = !sim.Received(0, "setTime").isEmpty();
    bool setUtc = false;
    for (const QJsonValue &v : sim.Received(0, "setConfig"))
        setUtc = setUtc || v.toObject().value("command").toInt() == 244;
    EXPECT_TRUE(setTime || setUtc);

    EXPECT_EQ(Tesra_Client_ClearDevLog("Sim0"), 1);
    EXPECT_EQ(Result(TESRA_DEVICE_LOG_CLEARED, device), 1);
    const QJsonArray control = sim.Received(0, "control");
    ASSERT_EQ(control.size(), 1);
    EXPECT_EQ(control[0].toObject().value("control").toInt(), 1);
}

TEST_F(DevCtrlRoad, RebootReachesTheDeviceAndAnswersTheHost)
{
    ASSERT_TRUE(sim.ClearReceived(0));
    EXPECT_EQ(Tesra_Client_RebootDevice(device), 1);
    EXPECT_EQ(Result(TESRA_DEVICE_REBOOTED, device), 1);
    const QJsonArray control = sim.Received(0, "control");
    ASSERT_EQ(control.size(), 1);
    EXPECT_EQ(control[0].toObject().value("control").toInt(), 0);
}

TEST_F(DevCtrlRoad, UnknownAndOfflineDevicesFail)
{
    const int unknown = device + 100;
    // Known but never logged in: nothing listens at its address.
    const int offline = Tesra_Client_AddDeviceByIP(
        home.Silent().DeviceAddress(), home.Silent().DevicePort(), "admin", "", 0, "Away", 0, 0, 2, 1);
    ASSERT_GT(offline, 0);
    ASSERT_TRUE(sim.ClearReceived(0));

    for (int id : { unknown, offline }) {
        SCOPED_TRACE(testing::Message() << "device " << id);
        EXPECT_EQ(Tesra_Client_RebootDevice(id), 1);
        EXPECT_EQ(Result(TESRA_DEVICE_REBOOTED, id), 0);
        EXPECT_EQ(Tesra_Client_SycDeviceTime(id), 1);
        EXPECT_EQ(Result(TESRA_DEVICE_CLOCK_SYNCED, id), 0);
    }
    EXPECT_EQ(Tesra_Client_ClearDevLog("Away"), 1);
    EXPECT_EQ(Result(TESRA_DEVICE_LOG_CLEARED, offline), 0);
    EXPECT_EQ(Tesra_Client_ClearDevLog("Nobody"), 0);
    EXPECT_EQ(Tesra_Client_ClearDevLog(nullptr), 0);

    // A PTZ command for an unknown device goes nowhere.
    EXPECT_EQ(Tesra_Client_SendPTZCtrl(unknown, 0, 3, 5, 0), 1);
    // Talk: -2 for the unknown device, -3 for the one not logged in.
    EXPECT_EQ(Tesra_Client_StartTalk(unknown, -1), 1);
    EXPECT_EQ(Result(TESRA_DEVICE_TALK_OPENED, unknown), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
    EXPECT_EQ(Tesra_Client_StartTalk(offline, -1), 1);
    EXPECT_EQ(Result(TESRA_DEVICE_TALK_OPENED, offline), -3);

    // Nothing reached the simulated device.
    EXPECT_TRUE(sim.Received(0, "ptz").isEmpty());
    EXPECT_TRUE(sim.Received(0, "control").isEmpty());
    EXPECT_TRUE(sim.Received(0, "setTime").isEmpty());
}

TEST_F(DevCtrlRoad, TalkCarriesCapturedAudioToTheDevice)
{
    ASSERT_EQ(1, PLIMSOR_SetAudioCaptureSource(&Tone, 0));
    ASSERT_TRUE(sim.ClearReceived(0));
    EXPECT_EQ(Tesra_Client_StartTalk(device, -1), 1);
    EXPECT_EQ(Result(TESRA_DEVICE_TALK_OPENED, device), 0);
    const QJsonArray opened = sim.Received(0, "talkOpen");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toObject().value("channel").toInt(), -1);

    // A second of talk: about 25 blocks of 40 ms, each one A-law packet of 320 bytes.
    QJsonObject talk;
    ASSERT_TRUE(Eventually([&] {
        talk = sim.Control(QJsonObject { { "cmd", "talk" }, { "device", 0 } });
        return talk.value("packets").toInt() >= 5;
    }));
    for (const QJsonValue &packet : talk.value("last").toArray()) {
        EXPECT_EQ(packet["head"].toString(), "000001fa0e024001");
        EXPECT_EQ(packet["size"].toInt(), 328);
    }
    // The device's tone reaches the talk player.
    PLIMSOR_STATISTICS played {};
    EXPECT_TRUE(Eventually([&] { return PLIMSOR_GetStatistics(499, &played) == 1 && played.nInputBytes > 0; }));
    EXPECT_EQ(Tesra_Client_StopTalk(device, -1), 1);
    EXPECT_EQ(Result(TESRA_DEVICE_TALK_CLOSED, device), 1);
    QJsonArray ended;
    ASSERT_TRUE(Eventually([&] {
        ended = sim.Received(0, "talkEnd");
        return !ended.isEmpty();
    }));
    const QJsonObject end = ended[0].toObject();
    EXPECT_GE(end.value("packets").toInt(), 5);
    EXPECT_EQ(end.value("refused").toInt(), 0);
    PLIMSOR_SetAudioCaptureSource(nullptr, 0);
}
