// A change of the logged-in user against the simulator: the former user's
// devices are logged out and their live windows closed, with the events a
// log-out raises, before the new user's data loads; the new user's devices
// (the same ids in another folder) log in as they always do.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char *kPassword = "cam-pw";

struct UserChange : CExportsFixture
{
    CDevsimFixture sim;
    std::unique_ptr<QWidget> window;

    void SetUp() override
    {
        const QJsonObject device { { "users",
                                       QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
            { "analogChannels", 2 }, { "channelDefaults", QJsonObject { { "audio", false } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device, device } } }, &error)) << error;
        CExportsFixture::SetUp();
    }
    void TearDown() override
    {
        CExportsFixture::TearDown();
        window.reset();
        sim.Stop();
    }

    // The simulator's device `index`, not queued for log-in.
    int AddDevice(int index, const char *name)
    {
        const CDevsimFixture::Device &d = sim.Devices().at(static_cast<size_t>(index));
        const int id = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", kPassword, 0, name, 0, 0, 2, 1);
        EXPECT_GT(id, 0);
        return id;
    }
    bool IsLoginState(const TestEvent &e, int id, bool online) const
    {
        return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id
            && (online ? e.v[2] >= 1 : e.v[2] == 0);
    }
    void LogInDevice(int id)
    {
        events.Clear();
        ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
        ASSERT_TRUE(events.WaitFor([&](const TestEvent &e) { return IsLoginState(e, id, true); }, 10s));
    }
    // The connections the simulated device holds; -1 when unknown.
    int Links(int index)
    {
        const QJsonArray devices = sim.Control(QJsonObject { { "cmd", "list" } }).value("devices").toArray();
        for (const QJsonValue &d : devices) {
            if (d.toObject().value("index").toInt() == index)
                return d.toObject().value("links").toInt(-1);
        }
        return -1;
    }
    // The position of the first event that matches, or the number of events.
    static size_t IndexOf(const std::vector<TestEvent> &seen, const std::function<bool(const TestEvent &)> &match)
    {
        for (size_t i = 0; i < seen.size(); ++i) {
            if (match(seen[i]))
                return i;
        }
        return seen.size();
    }
};

} // namespace

TEST_F(UserChange, TheFormerUsersDevicesAreLoggedOutAndTheirWindowsClosed)
{
    LogIn("admin", "quast");
    ASSERT_GT(Tesra_Client_AddUser("bob", "pb", TESRA_RIGHT_MONITOR | TESRA_RIGHT_DEVICE_MANAGE), 0);
    const int hall = AddDevice(0, "Hall");
    LogInDevice(hall);
    ASSERT_GT(Links(0), 0);

    window = MakeTestWindow(320, 180);
    window->show();
    ASSERT_EQ(Tesra_Client_CreatePlayWindow(4, WindowHandle(window.get()), 0), 0);
    events.Clear();
    ASSERT_EQ(Tesra_Client_StartPreview(hall, 4, 1, 1, 0), 1);
    ASSERT_TRUE(PumpEvents(
        [&] { return events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, 0ms) && sim.LiveViewers(0) == 1; }));

    // Another user: the former user's device goes offline and its window
    // closes, all told before the new user's data has loaded.
    LogIn("bob", "pb");
    const std::vector<TestEvent> seen = events.Events();
    const size_t loaded = IndexOf(seen,
        [](const TestEvent &e) { return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_USER_DATA_LOADED; });
    const size_t offline = IndexOf(seen, [&](const TestEvent &e) { return IsLoginState(e, hall, false); });
    const size_t streamClosed = IndexOf(seen, [&](const TestEvent &e) {
        return e.type == TESRA_EVENT_STREAM && e.subType == TESRA_STREAM_CLOSED && e.v[0] == hall && e.v[2] == 4;
    });
    const size_t windowClosed = IndexOf(seen, [&](const TestEvent &e) {
        return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_CLOSED && e.v[0] == hall && e.v[2] == 4;
    });
    ASSERT_LT(loaded, seen.size());
    EXPECT_LT(offline, loaded);
    EXPECT_LT(streamClosed, loaded);
    EXPECT_LT(windowClosed, loaded);
    EXPECT_FALSE(Tesra_Client_IsWindowPlaying(4));
    EXPECT_TRUE(PumpEvents([&] { return Links(0) == 0 && sim.LiveViewers(0) == 0; }, 10s));

    // Bob's own device has the same id in his folder; it logs in as usual,
    // and admin's stays out.
    const int yard = AddDevice(1, "Yard");
    EXPECT_EQ(yard, hall);
    LogInDevice(yard);
    EXPECT_GT(Links(1), 0);
    EXPECT_EQ(Links(0), 0);

    // And back: bob's device goes, admin's logs in again on request.
    events.Clear();
    LogIn("admin", "quast");
    EXPECT_TRUE(events.WaitFor([&](const TestEvent &e) { return IsLoginState(e, yard, false); }, 0ms));
    EXPECT_TRUE(PumpEvents([&] { return Links(1) == 0; }, 10s));
    LogInDevice(hall);
    EXPECT_GT(Links(0), 0);
}

TEST_F(UserChange, ACloudLogInLogsTheLocalUsersDevicesOut)
{
    const QJsonObject gate { { "serial", "SIMGATE01" }, { "name", "Gate" } };
    const QJsonObject alice { { "name", "alice" }, { "password", "wonder" }, { "devices", QJsonArray { gate } } };
    LogIn("admin", "quast");
    const int hall = AddDevice(0, "Hall");
    LogInDevice(hall);
    ASSERT_GT(Links(0), 0);
    // The simulator of this suite has no cloud role: a second one plays it.
    CDevsimFixture cloud;
    std::string error;
    ASSERT_TRUE(cloud.Start(
        QJsonObject { { "devices", QJsonArray() }, { "cloud", QJsonObject { { "accounts", QJsonArray { alice } } } } },
        &error))
        << error;
    const int port = cloud.Control(QJsonObject { { "cmd", "cloud" } }).value("port").toInt();
    ASSERT_GT(port, 0);
    const std::string server = "127.0.0.1:" + std::to_string(port);
    LogIn("alice", "wonder", 1, server.c_str());
    const std::vector<TestEvent> seen = events.Events();
    const size_t loaded = IndexOf(seen,
        [](const TestEvent &e) { return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_USER_DATA_LOADED; });
    EXPECT_LT(IndexOf(seen, [&](const TestEvent &e) { return IsLoginState(e, hall, false); }), loaded);
    EXPECT_TRUE(PumpEvents([&] { return Links(0) == 0; }, 10s));
}
