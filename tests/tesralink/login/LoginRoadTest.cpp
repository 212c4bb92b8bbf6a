// The device log-in road through the C interface against the simulator:
// devices log in after the user's data loads, a device that is down is
// retried until it is back, a lost device comes back, alarms reach the host
// as events of type 8, and the shut-down logs every device out.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "LoginTestSupport.h"
#include "core/CMessageCenter.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct LoginRoad : CExportsFixture
{
    CDevsimFixture sim;
    std::vector<int> devices;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sim.StartDefault(3, &error)) << error;
        CExportsFixture::SetUp();
        WriteAppConfig(QStringLiteral("autoConnectDevice=true\n"));
        LogIn("admin", "quast");
    }
    void TearDown() override
    {
        if (sim.Running()) {
            CExportsFixture::TearDown();
            sim.Stop();
        }
    }

    // The simulator's devices in the device list, each queued for log-in.
    void AddDevices(int count)
    {
        for (int i = 0; i < count; ++i) {
            const CDevsimFixture::Device &d = sim.Devices().at(static_cast<size_t>(i));
            const std::string name = "Sim" + std::to_string(i);
            const int id
                = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", "", 0, name.c_str(), 0, 0, 2, 2);
            ASSERT_GT(id, 0);
            devices.push_back(id);
        }
    }
    bool WaitOnline(int id, std::chrono::milliseconds timeout = 10s)
    {
        return events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id
                    && e.v[2] >= 1;
            },
            timeout);
    }
    static Tesra_DeviceInfo Record(int id)
    {
        Tesra_DeviceInfo record;
        std::memset(&record, 0, sizeof(record));
        EXPECT_EQ(Tesra_Client_GetDeviceInfo(id, &record), 1);
        return record;
    }
};

bool HasThread(const char *name)
{
    const std::vector<std::string> names = ProcessThreadNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TEST_F(LoginRoad, DevicesLogInAfterTheLoadAndADownDeviceWhenItIsBack)
{
    AddDevices(3);
    for (int id : devices)
        ASSERT_TRUE(WaitOnline(id)) << id;
    ASSERT_TRUE(sim.Drop(2));

    // The next session: the load's link-status pass queues every device.
    Restart();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sim.ClearReceived(i));
    LogIn("admin", "quast");
    ASSERT_TRUE(WaitOnline(devices[0]));
    ASSERT_TRUE(WaitOnline(devices[1]));
    TestEvent down;
    ASSERT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == devices[2];
        },
        10s, &down));
    EXPECT_LE(down.v[2], 0);
    EXPECT_EQ(Record(devices[2]).LoginHandle, 0);

    ASSERT_TRUE(sim.Restore(2));
    ASSERT_TRUE(WaitOnline(devices[2]));
    for (int i = 0; i < 3; ++i) {
        const Tesra_DeviceInfo record = Record(devices[static_cast<size_t>(i)]);
        EXPECT_GT(record.LoginHandle, 0) << i;
        EXPECT_EQ(record.Status, 1) << i;
        EXPECT_EQ(record.AnalogChan, 4) << i;
        EXPECT_FALSE(sim.Received(i, "login").isEmpty()) << i;
        EXPECT_FALSE(sim.Received(i, "alarmListen").isEmpty()) << i;
    }
}

TEST_F(LoginRoad, LostDeviceIsReportedAndLoggedInAgain)
{
    AddDevices(2);
    for (int id : devices)
        ASSERT_TRUE(WaitOnline(id));
    const int before = Record(devices[0]).LoginHandle;
    events.Clear();

    ASSERT_TRUE(sim.Drop(0));
    ASSERT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_OFFLINE && e.v[0] == devices[0];
        },
        10s));
    ASSERT_TRUE(sim.Restore(0));
    ASSERT_TRUE(WaitOnline(devices[0]));
    const Tesra_DeviceInfo record = Record(devices[0]);
    EXPECT_GT(record.LoginHandle, 0);
    EXPECT_NE(record.LoginHandle, before);
    // The other device was not touched.
    for (const TestEvent &e : events.Events())
        EXPECT_NE(e.v[0], devices[1]) << e.type << "/" << e.subType;
}

TEST_F(LoginRoad, DeviceAlarmReachesTheHostAsTypeEightOnTheDispatcher)
{
    AddDevices(1);
    ASSERT_TRUE(WaitOnline(devices[0]));
    const std::thread::id dispatcher = DispatcherThread(events);

    // status: the simulator's start (1) or end (0); reported: what the
    // device sends for it, which reaches the host unchanged.
    struct Case
    {
        int event;
        int status;
        int type;
        int reported;
    } cases[] = { { 4, 1, 2, 0 }, { 4, 0, 2, 1 }, { 5, 1, 0, 0 }, { 1, 1, 1, 1 }, { 1, 0, 1, 0 } };
    for (const Case &c : cases) {
        events.Clear();
        int delivered = 0;
        ASSERT_TRUE(sim.InjectAlarm(0, 2, c.event, c.status, &delivered));
        EXPECT_EQ(delivered, 1);
        TestEvent alarm;
        ASSERT_TRUE(events.WaitFor([](const TestEvent &e) { return e.type == TESRA_EVENT_ALARM; }, 5s, &alarm))
            << c.event;
        EXPECT_EQ(alarm.subType, c.type);
        EXPECT_EQ(alarm.v[0], devices[0]);
        EXPECT_EQ(alarm.v[1], 2);
        EXPECT_LE(std::abs(alarm.v[2] - QDateTime::currentSecsSinceEpoch()), 60);
        EXPECT_EQ(alarm.v[3], c.reported) << c.event << "/" << c.status;
        EXPECT_EQ(alarm.thread, dispatcher);
    }
}

TEST_F(LoginRoad, UnInitEndsTheWorkersAndLogsEveryDeviceOut)
{
    AddDevices(3);
    for (int id : devices)
        ASSERT_TRUE(WaitOnline(id));
    EXPECT_TRUE(HasThread("Relogin"));
    EXPECT_TRUE(HasThread("LoginAlarms"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sim.ClearReceived(i));

    RunWithWatchdog("Tesra_Client_UnInit", 30s, [] { EXPECT_EQ(Tesra_Client_UnInit(), 0); });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sim.Received(i, "logout").size(), 1) << i;
    EXPECT_FALSE(HasThread("Relogin"));
    EXPECT_FALSE(HasThread("LoginAlarms"));
    EXPECT_FALSE(HasThread("LinkStatus"));
}

// A device the host only adds, whose password is wrong, right after the
// user's data loaded (when the load's link-status pass runs): each attempt
// of its log-in is told once, and the pass asks it no more.
TEST_F(LoginRoad, ARefusedFirstLogInOfAnAddedDeviceIsToldOnce)
{
    events.Clear();
    const CDevsimFixture::Device &d = sim.Devices().at(0);
    ASSERT_TRUE(sim.ClearReceived(0));
    const int id = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", "wrong", 0, "Refusing", 0, 0, 2, 2);
    ASSERT_GT(id, 0);
    const auto refusals = [&] {
        int found = 0;
        for (const TestEvent &e : events.Events()) {
            found
                += e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id && e.v[2] < 0;
        }
        return found;
    };
    ASSERT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id;
        },
        10s));
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(refusals(), 1);
    EXPECT_EQ(sim.Received(0, "login").size(), 1) << "asked once";
    EXPECT_EQ(Record(id).Status, -7);
}
