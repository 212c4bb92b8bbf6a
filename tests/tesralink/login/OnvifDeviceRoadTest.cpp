// ONVIF cameras through the C interface, beside a healthy recorder of the
// maker's: one rebooted from the host (with an event service and without) is
// told offline once and online only once it answers again after its
// restart, and its window plays again; a camera of several video sources is
// time-synced at each log-in whatever type it is stored as, and keeps the
// type the user stored; a password put right just after a refused log-in
// logs a camera and a recorder in, while the host keeps asking for log-ins.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char *kOnvifRoadPassword = "onvif-road";
// A rebooted camera answers on for a while, then is away for a while.
constexpr int kAnswersOnMs = 800;
constexpr int kAwayMs = 1500;

QJsonObject OnvifRoadPersonality(const char *vendor, int index, int channels, bool events)
{
    QJsonObject device = CDevsimFixture::SmallDevice(vendor, "OR", 0x3d, index, kOnvifRoadPassword, channels, 5);
    device.insert("rebootAfterMs", kAnswersOnMs);
    device.insert("rebootMs", kAwayMs);
    if (!events)
        device.insert("onvifEvents", false);
    return device;
}

// Device 0 an ONVIF camera with an event service, device 1 one without,
// device 2 a recorder of the maker's, device 3 an ONVIF camera of two video
// sources.
class OnvifDeviceRoad : public CExportsFixture
{
protected:
    CDevsimFixture sim;

    void SetUp() override
    {
        const QJsonArray devices { OnvifRoadPersonality("onvif", 0, 1, true),
            OnvifRoadPersonality("onvif", 1, 1, false), OnvifRoadPersonality(nullptr, 2, 1, true),
            OnvifRoadPersonality("onvif", 3, 2, true) };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", devices } }, &error)) << error;
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
    }
    void TearDown() override
    {
        CExportsFixture::TearDown();
        sim.Stop();
    }

    const CDevsimFixture::Device &SimDevice(int index) const { return sim.Devices().at(size_t(index)); }
    int AddAndLogIn(int index, int vendor)
    {
        const CDevsimFixture::Device &d = SimDevice(index);
        return CExportsFixture::AddAndLogIn(
            d.address, d.port, kOnvifRoadPassword, vendor, "Or" + std::to_string(index));
    }
    bool WaitOnline(int id, std::chrono::milliseconds timeout)
    {
        return events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id
                    && e.v[2] >= 1;
            },
            timeout);
    }
    int DeviceEvents(int subType, int id) const
    {
        int count = 0;
        for (const TestEvent &e : events.Events())
            count += e.type == TESRA_EVENT_DEVICE && e.subType == subType && e.v[0] == id ? 1 : 0;
        return count;
    }
    // Opens the window on the device's first channel and waits for its picture.
    void Play(int id, int wnd)
    {
        Window(wnd);
        ASSERT_EQ(Tesra_Client_StartPreview(id, wnd, 0, 1, 0), 1);
        ASSERT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, { wnd }, 30s));
        ASSERT_TRUE(PumpEvents([&] { return ShowsPicture(windows[wnd].get()); }, 20s));
    }
};

} // namespace

// Rebooted from the host, the camera answers on for a while before it goes
// down: it is told offline once, with its window closed, and online only
// after its restart, with no second loss; its window, opened again as a host
// does, plays. The recorder beside it hears nothing and plays on.
TEST_F(OnvifDeviceRoad, ACameraRebootedFromTheHostIsOnlineOnlyOnceItIsBackAndPlaysAgain)
{
    const int recorder = AddAndLogIn(2, 0);
    ASSERT_NO_FATAL_FAILURE(Play(recorder, 2));
    for (const int index : { 0, 1 }) {
        SCOPED_TRACE(index == 0 ? "with an event service" : "without an event service");
        const int camera = AddAndLogIn(index, 1);
        const int wnd = 10 + index;
        ASSERT_NO_FATAL_FAILURE(Play(camera, wnd));
        events.Clear();

        const auto rebooted = std::chrono::steady_clock::now();
        Tesra_Client_RebootDevice(camera);
        ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_REBOOTED, 10s));
        ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_OFFLINE, 10s));
        EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, { wnd }, 5s));
        ASSERT_TRUE(WaitOnline(camera, 30s));
        const double onlineAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - rebooted).count();
        // It went down after kAnswersOnMs and was away for kAwayMs.
        EXPECT_GE(onlineAfter, (kAnswersOnMs + kAwayMs) / 1000.0 - 0.2);

        // No second loss follows, and the window opened again plays.
        ASSERT_EQ(Tesra_Client_StartPreview(camera, wnd, 0, 1, 0), 1);
        EXPECT_TRUE(WaitEach(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, { wnd }, 30s));
        EXPECT_TRUE(PumpEvents([&] { return ShowsPicture(windows[wnd].get()); }, 20s));
        PumpEvents([] { return false; }, 3s);
        EXPECT_EQ(DeviceEvents(TESRA_DEVICE_OFFLINE, camera), 1);
        EXPECT_TRUE(Tesra_Client_IsWindowPlaying(wnd));
        EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, wnd), 1);

        EXPECT_EQ(DeviceEvents(TESRA_DEVICE_OFFLINE, recorder), 0);
        EXPECT_EQ(CountOf(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, 2), 0);
        EXPECT_TRUE(Tesra_Client_IsWindowPlaying(2));
    }
}

// A camera of two video sources, stored as a camera (type 2) or as a
// recorder (type 0) with fewer channels than it has sources: each log-in
// sets its clock while the user asks for it, takes each source as a channel
// and keeps the type the user stored; with the setting off its clock is
// left alone.
TEST_F(OnvifDeviceRoad, AMultiSourceCameraIsTimeSyncedAtEachLogInAndKeepsItsStoredType)
{
    const CDevsimFixture::Device &d = SimDevice(3);
    for (const int type : { 2, 0 }) {
        SCOPED_TRACE(type);
        const std::string name = "Two sources " + std::to_string(type);
        const int camera = Tesra_Client_AddDeviceByIP(
            d.address.c_str(), d.port, "admin", kOnvifRoadPassword, 1, name.c_str(), 0, 1, type, 1);
        ASSERT_GT(camera, 0);
        ASSERT_TRUE(sim.ClearReceived(3));
        for (int login = 1; login <= 2; ++login) {
            SCOPED_TRACE(login);
            events.Clear();
            ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(camera, true), 1);
            ASSERT_TRUE(WaitOnline(camera, 15s));
            EXPECT_EQ(sim.Received(3, "time").size(), login);
            Tesra_DeviceInfo stored = Device(camera);
            ASSERT_EQ(Tesra_Client_GetDeviceInfo(camera, &stored), 1);
            EXPECT_EQ(stored.DeviceType, type);
            EXPECT_EQ(stored.AnalogChan + stored.DigitalChan, 2);
            ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(camera, false), 1);
            ASSERT_TRUE(PumpEvents(
                [&] {
                    Tesra_DeviceInfo now = Device(camera);
                    return Tesra_Client_GetDeviceInfo(camera, &now) == 1 && now.LoginHandle == 0;
                },
                10s));
        }
        ASSERT_GE(Tesra_Client_RemoveDevice(camera), 0);
    }

    WriteAppConfig(QStringLiteral("AutoSyncSystemTime=false\n"));
    const int camera
        = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", kOnvifRoadPassword, 1, "Unsynced", 0, 1, 2, 1);
    ASSERT_GT(camera, 0);
    ASSERT_TRUE(sim.ClearReceived(3));
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(camera, true), 1);
    ASSERT_TRUE(WaitOnline(camera, 15s));
    EXPECT_EQ(sim.Received(3, "time").size(), 0);
}

// The operator puts the password right just after the device refused the
// wrong one, 20 times, while a host thread keeps asking for the device's
// log-in (so log-ins with the old password are often under way at the
// edit): each time the device logs in with it and stays logged in. For the
// camera and for the maker's recorder.
TEST_F(OnvifDeviceRoad, APasswordPutRightAfterARefusedLogInLogsTheDeviceInEachTime)
{
    for (const int index : { 0, 2 }) {
        SCOPED_TRACE(index == 0 ? "camera" : "recorder");
        const int vendor = index == 0 ? 1 : 0;
        const CDevsimFixture::Device &d = SimDevice(index);
        const int id = Tesra_Client_AddDeviceByIP(
            d.address.c_str(), d.port, "admin", "wrong", vendor, vendor ? "Edited cam" : "Edited rec", 0, 1, 2, 1);
        ASSERT_GT(id, 0);
        std::atomic<bool> asking { true };
        std::thread host([&] {
            for (unsigned turn = 0; asking.load(); ++turn) {
                Tesra_Client_DeviceLoginOrLogout(id, true);
                std::this_thread::sleep_for(std::chrono::milliseconds(5 + turn * 7 % 30));
            }
        });
        const auto edit = [&](const char *password) {
            Tesra_DeviceInfo record = Device(id);
            EXPECT_EQ(Tesra_Client_GetDeviceInfo(id, &record), 1);
            std::strcpy(record.Password, password);
            EXPECT_EQ(Tesra_Client_EditDevice(id, &record), 0);
        };
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(events.WaitFor(
                [&](const TestEvent &e) {
                    return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id
                        && e.v[2] == -7;
                },
                15s));
            events.Clear();
            edit(kOnvifRoadPassword);
            EXPECT_TRUE(WaitOnline(id, 15s));
            EXPECT_TRUE(PumpEvents(
                [&] {
                    Tesra_DeviceInfo now = Device(id);
                    return Tesra_Client_GetDeviceInfo(id, &now) == 1 && now.Status == 1 && now.LoginHandle > 0;
                },
                10s));
            events.Clear();
            edit("wrong");
        }
        asking.store(false);
        host.join();
    }
}
