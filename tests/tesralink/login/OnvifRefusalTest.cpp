// An ONVIF camera whose password is changed while the library is logged in:
// from then on it refuses every request but its clock. The host learns it as
// from a log-in the camera refuses: the device goes offline, its log-in state
// event carries -7, and it is not tried again until the host asks.
#include "CExportsFixture.h"
#include "COnvifEventSource.h"
#include "LoginTestSupport.h"
#include "core/CDataCenter.h"
#include "modules/CLoginDeviceMdl.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <string>

using namespace std::chrono_literals;
using Reply = COnvifEventSource::Reply;

namespace {

struct OnvifRefusal : CExportsFixture
{
    void SetUp() override
    {
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
    }
    bool WaitLoginEvent(int id, int status, std::chrono::milliseconds timeout)
    {
        return events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id
                    && e.v[2] == status;
            },
            timeout);
    }
};

} // namespace

TEST_F(OnvifRefusal, APasswordChangedMidSessionReachesTheHostAsTheLogInsRefusal)
{
    for (const Reply refusal : { Reply::Unauthorized, Reply::NotAuthorized }) {
        SCOPED_TRACE(static_cast<int>(refusal));
        COnvifEventSource camera;
        ASSERT_NE(camera.Port(), 0);
        const int id
            = Tesra_Client_AddDeviceByIP("127.0.0.1", camera.Port(), "admin", "old-pass", 1, "Cam", 0, 0, 2, 1);
        ASSERT_GT(id, 0);
        events.Clear();
        EXPECT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
        ASSERT_TRUE(WaitLoginEvent(id, 1, 30s));
        ASSERT_TRUE(camera.WaitUntil([&] { return camera.Count("PullMessages") >= 1; }, 30s));

        camera.ReplyToAll(refusal);
        ASSERT_TRUE(WaitLoginEvent(id, -7, 30s));
        EXPECT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_OFFLINE, 1s));
        const Tesra_DeviceInfo record = DeviceRecord(id);
        EXPECT_EQ(record.Status, -7);
        EXPECT_EQ(record.LoginHandle, 0);
        // Not tried again: in neither list, and the camera sees no log-in.
        const int capabilities = camera.Count("GetCapabilities");
        const auto queued = [&] {
            const std::list<int> login = RunningLoginModule()->ReloginDevices();
            const std::list<int> retry = RunningLoginModule()->UnreachableDevices();
            return std::find(login.begin(), login.end(), id) != login.end()
                || std::find(retry.begin(), retry.end(), id) != retry.end();
        };
        EXPECT_FALSE(Eventually(queued, 1500ms));
        EXPECT_EQ(camera.Count("GetCapabilities"), capabilities);
        EXPECT_EQ(CDataCenter::Instance()->GetDeviceLoginState(id), 1);
        Tesra_Client_RemoveDevice(id);
    }
}

// An ONVIF camera that offers no event service is watched all the same: one
// that is switched off goes offline, one whose password is changed gives
// the log-in's refusal, -7, as a camera with an event service does.
TEST_F(OnvifRefusal, ACameraWithoutAnEventServiceIsLostWhenSilentAndRefusedWhenItsPasswordChanges)
{
    COnvifEventSource::Settings settings;
    settings.events = false;
    for (const bool silent : { true, false }) {
        SCOPED_TRACE(silent);
        COnvifEventSource camera(settings);
        ASSERT_NE(camera.Port(), 0);
        const int id = Tesra_Client_AddDeviceByIP("127.0.0.1", camera.Port(), "admin", "pass", 1, "Cam", 0, 0, 2, 1);
        ASSERT_GT(id, 0);
        events.Clear();
        EXPECT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
        ASSERT_TRUE(WaitLoginEvent(id, 1, 30s));
        if (silent) {
            camera.SetAnswering(false);
            EXPECT_TRUE(events.WaitFor(
                [&](const TestEvent &e) {
                    return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_OFFLINE && e.v[0] == id;
                },
                60s));
        } else {
            camera.ReplyToAll(Reply::Unauthorized);
            ASSERT_TRUE(WaitLoginEvent(id, -7, 60s));
            EXPECT_EQ(DeviceRecord(id).Status, -7);
        }
        // Removed at once, while the lost session's log-out may still run.
        EXPECT_GE(Tesra_Client_RemoveDevice(id), 0);
    }
}

// A camera whose event service alone refuses the account while the rest of
// it works: the device stays online, and the host hears once that its alarms
// cannot be had, with the HTTP status and the cause, and once that they come
// again.
TEST_F(OnvifRefusal, AnEventServiceThatRefusesTheAccountReachesTheHostOnceAndSoDoesItsReturn)
{
    COnvifEventSource camera;
    ASSERT_NE(camera.Port(), 0);
    const int id = Tesra_Client_AddDeviceByIP("127.0.0.1", camera.Port(), "admin", "pass", 1, "Cam", 0, 0, 2, 1);
    ASSERT_GT(id, 0);
    std::mutex lock;
    std::string cause;
    events.SetReaction([&](const TestEvent &e) {
        if (e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_ALARMS_LOST && e.v[3]) {
            std::lock_guard<std::mutex> guard(lock);
            cause = reinterpret_cast<const char *>(e.v[3]);
        }
    });
    events.Clear();
    EXPECT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
    ASSERT_TRUE(WaitLoginEvent(id, 1, 30s));
    ASSERT_TRUE(camera.WaitUntil([&] { return camera.Count("PullMessages") >= 1; }, 30s));

    camera.ReplyToEvents(Reply::Unauthorized);
    TestEvent lost;
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_ALARMS_LOST, 60s, &lost));
    EXPECT_EQ(lost.v[0], id);
    EXPECT_EQ(lost.v[2], 401);
    // The reaction runs after the event is recorded: its copy is read once it ran.
    std::string told;
    EXPECT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> guard(lock);
        told = cause;
        return !told.empty();
    }));
    EXPECT_NE(told.find("HTTP 401"), std::string::npos) << told;
    const int asked = camera.Count("CreatePullPointSubscription");
    ASSERT_TRUE(camera.WaitUntil([&] { return camera.Count("CreatePullPointSubscription") > asked; }, 60s));
    camera.ReplyNormally();
    TestEvent back;
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_DEVICE, TESRA_DEVICE_ALARMS_BACK, 60s, &back));
    EXPECT_EQ(back.v[0], id);
    const auto count = [&](int subType) {
        int found = 0;
        for (const TestEvent &e : events.Events())
            found += e.type == TESRA_EVENT_DEVICE && e.subType == subType;
        return found;
    };
    EXPECT_EQ(count(TESRA_DEVICE_ALARMS_LOST), 1);
    EXPECT_EQ(count(TESRA_DEVICE_OFFLINE), 0) << "the device stays online";
    EXPECT_EQ(CDataCenter::Instance()->GetDeviceLoginState(id), 2);
    events.SetReaction(nullptr);
    Tesra_Client_RemoveDevice(id);
}

// A camera that refuses the password from the first log-in on: the host's
// log-in and the relogin worker's queued one meet, and the host hears the
// refusal once.
TEST_F(OnvifRefusal, ARefusedFirstLogInIsToldOnce)
{
    COnvifEventSource camera;
    ASSERT_NE(camera.Port(), 0);
    camera.ReplyToAll(Reply::Unauthorized);
    // A device added is queued for its log-in at once, as hosts have it.
    WriteAppConfig(QStringLiteral("autoConnectDevice=true\n"));
    events.Clear();
    const int id = Tesra_Client_AddDeviceByIP("127.0.0.1", camera.Port(), "admin", "wrong", 1, "Cam", 0, 0, 2, 1);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
    ASSERT_TRUE(WaitLoginEvent(id, -7, 30s));
    const auto refusals = [&] {
        int found = 0;
        for (const TestEvent &e : events.Events()) {
            found += e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == id
                && e.v[2] == -7;
        }
        return found;
    };
    EXPECT_FALSE(Eventually([&] { return refusals() > 1; }, 3s));
    EXPECT_EQ(refusals(), 1);
    EXPECT_EQ(camera.Count("GetSystemDateAndTime"), 1) << "asked once";
    Tesra_Client_RemoveDevice(id);
}
