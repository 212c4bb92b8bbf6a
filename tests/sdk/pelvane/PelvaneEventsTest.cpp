// The ONVIF client's alarm subscription against a scripted camera: failed
// pulls, forgotten and refused subscriptions are ridden out without losing
// the device, and each alarm arrives once, on its input's or video source's
// channel, with the state its message means.
#include "COnvifEventSource.h"
#include "Pelvane.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Reply = COnvifEventSource::Reply;

namespace {

struct Alarms
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Pelvane_AlarmInfo> alarms;

    static void Callback(int, const Pelvane_AlarmInfo *alarm, intptr_t user)
    {
        auto *self = reinterpret_cast<Alarms *>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->alarms.push_back(*alarm);
        self->changed.notify_all();
    }
    bool WaitFor(size_t count, std::chrono::seconds timeout = 30s)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, timeout, [&] { return alarms.size() >= count; });
    }
    std::vector<Pelvane_AlarmInfo> Copy()
    {
        std::lock_guard<std::mutex> guard(lock);
        return alarms;
    }
};

struct Disconnects
{
    std::mutex lock;
    std::condition_variable changed;
    int count = 0;
    std::vector<int> reasons;

    static void Callback(int, const char *, int, int reason, intptr_t user)
    {
        auto *self = reinterpret_cast<Disconnects *>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        ++self->count;
        self->reasons.push_back(reason);
        self->changed.notify_all();
    }
    int Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return count;
    }
    bool WaitFor(int wanted, std::chrono::seconds timeout = 30s)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, timeout, [&] { return count >= wanted; });
    }
};

// What the alarm state callback was told: lost (1) or back (0), with the
// HTTP status and the cause.
struct AlarmStates
{
    struct State
    {
        int handle;
        int lost;
        int status;
        std::string cause;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::vector<State> states;

    static void Callback(int handle, int lost, int httpStatus, const char *cause, intptr_t user)
    {
        auto *self = reinterpret_cast<AlarmStates *>(user);
        std::lock_guard<std::mutex> guard(self->lock);
        self->states.push_back(State { handle, lost, httpStatus, cause ? cause : "" });
        self->changed.notify_all();
    }
    // The states told of one log-in.
    std::vector<State> Of(int handle)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<State> told;
        for (const State &state : states) {
            if (state.handle == handle) {
                told.push_back(state);
            }
        }
        return told;
    }
    bool WaitFor(int handle, size_t count, std::chrono::seconds timeout = 60s)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, timeout, [&] {
            return std::count_if(states.begin(), states.end(), [&](const State &s) { return s.handle == handle; })
                >= static_cast<std::ptrdiff_t>(count);
        });
    }
};

// The lines the library logs about its alarm subscriptions.
class SubscriptionLog
{
public:
    SubscriptionLog() { m_previous = qInstallMessageHandler(&SubscriptionLog::Handler); }
    ~SubscriptionLog() { qInstallMessageHandler(m_previous); }
    static void Clear()
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_lines.clear();
    }
    // Lines holding both texts.
    static int Lines(const std::string &text, const std::string &also = "")
    {
        std::lock_guard<std::mutex> guard(s_lock);
        int count = 0;
        for (const std::string &line : s_lines) {
            count += line.find(text) != std::string::npos && line.find(also) != std::string::npos;
        }
        return count;
    }
    // Lines about the subscription holding this text.
    static int Count(const char *text)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        int count = 0;
        for (const std::string &line : s_lines) {
            count += line.find("alarm subscription") != std::string::npos && line.find(text) != std::string::npos;
        }
        return count;
    }

private:
    static void Handler(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_lines.push_back(text.toStdString());
    }
    static std::mutex s_lock;
    static std::vector<std::string> s_lines;
    QtMessageHandler m_previous = nullptr;
};
std::mutex SubscriptionLog::s_lock;
std::vector<std::string> SubscriptionLog::s_lines;

std::string Motion(const std::string &source, bool on, const std::string &operation = "Changed")
{
    return COnvifEventSource::Message("VideoSource/MotionAlarm", operation, COnvifEventSource::UtcNow(),
        { { "Source", source } }, { { "State", on ? "true" : "false" } });
}

std::string Input(const std::string &token, bool on, const std::string &operation = "Changed")
{
    return COnvifEventSource::Message("Device/Trigger/DigitalInput", operation, COnvifEventSource::UtcNow(),
        { { "InputToken", token } }, { { "LogicalState", on ? "true" : "false" } });
}

std::string Tamper(const std::string &source, bool on, const std::string &operation = "Changed")
{
    return COnvifEventSource::Message("VideoSource/GlobalSceneChange/ImagingService", operation,
        COnvifEventSource::UtcNow(), { { "Source", source } }, { { "State", on ? "true" : "false" } });
}

// A property the camera deletes: no data.
std::string DeletedInput(const std::string &token)
{
    return COnvifEventSource::Message(
        "Device/Trigger/DigitalInput", "Deleted", COnvifEventSource::UtcNow(), { { "InputToken", token } }, {});
}

class PelvaneEvents : public testing::Test
{
protected:
    void SetUp() override
    {
        Pelvane_Init();
        Pelvane_SetConnectTime(5000, 1);
        Pelvane_SetAlarmCallBack(&Alarms::Callback, reinterpret_cast<intptr_t>(&m_alarms));
        Pelvane_SetDisconnectCallBack(&Disconnects::Callback, reinterpret_cast<intptr_t>(&m_disconnects));
        Pelvane_SetAlarmStateCallBack(&AlarmStates::Callback, reinterpret_cast<intptr_t>(&m_states));
        SubscriptionLog::Clear();
    }
    void TearDown() override
    {
        Pelvane_Cleanup();
        Pelvane_SetAlarmCallBack(nullptr, 0);
        Pelvane_SetDisconnectCallBack(nullptr, 0);
        Pelvane_SetAlarmStateCallBack(nullptr, 0);
    }
    int Login(COnvifEventSource &camera)
    {
        int error = 0;
        const int handle = Pelvane_Login("127.0.0.1", camera.Port(), "admin", "any", 0, 0, 0, &error);
        EXPECT_GT(handle, 0) << error;
        return handle;
    }
    // Logs in and subscribes; returns once the first pull waits on the camera.
    int Subscribed(COnvifEventSource &camera)
    {
        const int handle = Login(camera);
        EXPECT_EQ(1, Pelvane_SubscribeAlarm(handle));
        EXPECT_TRUE(camera.WaitUntil([&] { return camera.Count("PullMessages") >= 1; }, 30s));
        return handle;
    }

    SubscriptionLog m_log;
    Alarms m_alarms;
    Disconnects m_disconnects;
    AlarmStates m_states;
};

// A pull closed without an answer is a fault of the event channel: the
// device still answers, so it is not lost; the same subscription is renewed
// and pulled again after a growing pause, and nothing is left behind on the
// camera. Only a device that itself stops answering is lost.
TEST_F(PelvaneEvents, ClosedPullsAreRiddenOutAndOnlyADeviceThatStopsAnsweringIsLost)
{
    COnvifEventSource camera;
    const int handle = Subscribed(camera);
    camera.Script("PullMessages", Reply::Close, 4);
    const int clocks = camera.Count("GetSystemDateAndTime");
    camera.Notify(Motion("vs-front", true)); // ends the held pull: the next four are closed
    ASSERT_TRUE(m_alarms.WaitFor(1));
    ASSERT_TRUE(camera.WaitUntil([&] { return camera.Count("PullMessages") >= 6; }, 60s));
    camera.Notify(Motion("vs-front", false));
    ASSERT_TRUE(m_alarms.WaitFor(2));

    EXPECT_EQ(0, m_disconnects.Count()) << "the device was never lost";
    EXPECT_EQ(2u, m_alarms.Copy().size());
    EXPECT_EQ(1, camera.LiveSubscriptions()) << "no subscription is left behind";
    EXPECT_EQ(1, camera.Count("CreatePullPointSubscription"));
    EXPECT_GE(camera.Count("Renew"), 1);
    EXPECT_GE(camera.Count("GetSystemDateAndTime") - clocks, 1) << "the device was asked whether it still answers";
    EXPECT_EQ(1, SubscriptionLog::Count("lost"));
    EXPECT_EQ(1, SubscriptionLog::Count("works again"));

    Pelvane_DeviceInfo info;
    EXPECT_EQ(PELVANE_OK, Pelvane_GetDeviceInfo(handle, 0, -1, &info, sizeof(info)));

    // A device that answers nothing more is lost, once.
    camera.SetAnswering(false);
    std::unique_lock<std::mutex> guard(m_disconnects.lock);
    EXPECT_TRUE(m_disconnects.changed.wait_for(guard, 60s, [&] { return m_disconnects.count > 0; }));
    EXPECT_EQ(1, m_disconnects.count);
    guard.unlock();
    EXPECT_EQ(PELVANE_ERR_OFFLINE, Pelvane_GetDeviceInfo(handle, 0, -1, &info, sizeof(info)));
}

// A camera that forgets the subscription (its own restart) answers every
// pull with ResourceUnknown: the subscription is made again, through
// refusals, and alarms come again. The loss and the recovery are logged once.
TEST_F(PelvaneEvents, ASubscriptionTheCameraForgetsIsMadeAgain)
{
    COnvifEventSource camera;
    Subscribed(camera);
    camera.Script("CreatePullPointSubscription", Reply::Refuse, 2);
    camera.Forget();
    ASSERT_TRUE(camera.WaitUntil([&] { return camera.LiveSubscriptions() == 1; }, 60s));
    EXPECT_EQ(4, camera.Count("CreatePullPointSubscription"));
    camera.Notify(Input("Input_1", true));
    ASSERT_TRUE(m_alarms.WaitFor(1));
    EXPECT_EQ(0, m_disconnects.Count());
    EXPECT_EQ(1, SubscriptionLog::Count("lost"));
    EXPECT_EQ(1, SubscriptionLog::Count("works again"));
}

// A camera that refuses the subscription at first is asked again until it
// takes it.
TEST_F(PelvaneEvents, ARefusedSubscriptionIsAskedForAgain)
{
    COnvifEventSource camera;
    camera.Script("CreatePullPointSubscription", Reply::Refuse, 2);
    const int handle = Login(camera);
    EXPECT_EQ(1, Pelvane_SubscribeAlarm(handle));
    ASSERT_TRUE(camera.WaitUntil([&] { return camera.LiveSubscriptions() == 1; }, 60s));
    camera.Notify(Motion("vs-back", true));
    ASSERT_TRUE(m_alarms.WaitFor(1));
    EXPECT_EQ(1, m_alarms.Copy().front().Channel);
    EXPECT_EQ(3, camera.Count("CreatePullPointSubscription"));
    EXPECT_EQ(1, Pelvane_UnsubscribeAlarm(handle));
    EXPECT_EQ(0, camera.LiveSubscriptions());
}

// Inputs are numbered from 0 as the maker's devices number theirs: by the
// device IO service's list where the camera has one, else by the number the
// token ends with (counted from 1). Rule-engine detections name a video
// source configuration, which the profiles lead to its video source.
TEST_F(PelvaneEvents, AlarmsArriveOnTheirInputsAndVideoSourcesChannel)
{
    struct Case
    {
        std::string message;
        int event;
        int channel;
        int status;
    };
    const std::string now = COnvifEventSource::UtcNow();
    const std::vector<Case> cases {
        { Input("Input_1", true), 2, 0, 1 },
        { Input("Input_2", true), 2, 1, 1 },
        { Input("Input_3", false), 2, 2, 0 },
        { Input("DI_1", true), 2, 0, 1 },
        { Input("DI_2", true), 2, 1, 1 },
        { COnvifEventSource::Message("RuleEngine/CellMotionDetector/Motion", "Changed", now,
              { { "VideoSourceConfigurationToken", "vsc-back" }, { "VideoAnalyticsConfigurationToken", "va-back" },
                  { "Rule", "MyMotionDetectorRule" } },
              { { "IsMotion", "true" } }),
            1, 1, 1 },
        { COnvifEventSource::Message("RuleEngine/TamperDetector/Tamper", "Changed", now,
              { { "VideoSourceConfigurationToken", "vsc-front" }, { "VideoAnalyticsConfigurationToken", "va-front" },
                  { "Rule", "MyTamperDetectorRule" } },
              { { "IsTamper", "true" } }),
            3, 0, 1 },
        { COnvifEventSource::Message("RuleEngine/TamperDetector/Tamper", "Changed", now,
              { { "VideoSourceConfigurationToken", "vsc-back" }, { "VideoAnalyticsConfigurationToken", "va-back" },
                  { "Rule", "MyTamperDetectorRule" } },
              { { "IsTamper", "false" } }),
            3, 1, 0 },
        { Motion("vs-back", true), 1, 1, 1 },
    };
    COnvifEventSource camera;
    const int handle = Subscribed(camera);
    for (const Case &c : cases) {
        camera.Notify(c.message);
    }
    ASSERT_TRUE(m_alarms.WaitFor(cases.size()));
    const std::vector<Pelvane_AlarmInfo> alarms = m_alarms.Copy();
    ASSERT_EQ(cases.size(), alarms.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(alarms[i].Topic + std::string(" ") + alarms[i].Source);
        EXPECT_EQ(cases[i].event, alarms[i].Event);
        EXPECT_EQ(cases[i].channel, alarms[i].Channel);
        EXPECT_EQ(cases[i].status, alarms[i].Status);
    }
    EXPECT_EQ(1, Pelvane_UnsubscribeAlarm(handle));
    Pelvane_Logout(handle);

    // A camera that lists its inputs: their place in its list.
    COnvifEventSource::Settings listing;
    listing.inputTokens = { "door", "window", "Input_1" };
    COnvifEventSource lister(listing);
    Subscribed(lister);
    lister.Notify(Input("window", true));
    lister.Notify(Input("Input_1", true));
    ASSERT_TRUE(m_alarms.WaitFor(cases.size() + 2));
    const std::vector<Pelvane_AlarmInfo> listed = m_alarms.Copy();
    EXPECT_EQ(1, listed[cases.size()].Channel);
    EXPECT_EQ(2, listed[cases.size() + 1].Channel);
}

// The messages a camera sends when a subscription starts tell each
// property's state: only an active one starts an alarm. A change is an
// alarm's start or end; a deleted property ends only an alarm that was on.
// A subscription made again reports only what changed meanwhile.
TEST_F(PelvaneEvents, InitializedMessagesAreTheStateAndDeletedEndsOnlyWhatWasOn)
{
    COnvifEventSource camera;
    camera.SetInitialMessages({ Motion("vs-front", false, "Initialized"), Motion("vs-back", false, "Initialized"),
        Tamper("vs-front", false, "Initialized"), Tamper("vs-back", false, "Initialized"),
        Input("Input_1", false, "Initialized"), Input("Input_2", true, "Initialized") });
    Subscribed(camera);
    ASSERT_TRUE(m_alarms.WaitFor(1));
    camera.Notify(DeletedInput("Input_1")); // never on: nothing
    camera.Notify(Motion("vs-front", true));
    camera.Notify(DeletedInput("Input_2")); // on: its end
    ASSERT_TRUE(m_alarms.WaitFor(3));

    // The camera restarts: its new subscription's states are taken against
    // what was reported.
    camera.SetInitialMessages({ Motion("vs-front", false, "Initialized"), Motion("vs-back", false, "Initialized"),
        Tamper("vs-front", false, "Initialized"), Tamper("vs-back", false, "Initialized"),
        Input("Input_1", true, "Initialized"), Input("Input_2", false, "Initialized") });
    camera.Forget();
    ASSERT_TRUE(m_alarms.WaitFor(5));
    camera.Notify(Tamper("vs-back", true)); // a last one: nothing else is on its way
    ASSERT_TRUE(m_alarms.WaitFor(6));

    struct Expected
    {
        int event;
        int channel;
        int status;
    };
    const std::vector<Expected> expected {
        { 2, 1, 1 }, // Input_2 is on at the start
        { 1, 0, 1 }, // motion starts
        { 2, 1, 0 }, // Input_2 deleted
        { 1, 0, 0 }, // after the restart: the motion is over
        { 2, 0, 1 }, // Input_1 is on
        { 3, 1, 1 },
    };
    const std::vector<Pelvane_AlarmInfo> alarms = m_alarms.Copy();
    ASSERT_EQ(expected.size(), alarms.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].event, alarms[i].Event);
        EXPECT_EQ(expected[i].channel, alarms[i].Channel);
        EXPECT_EQ(expected[i].status, alarms[i].Status);
    }
}

// The state is the item named for it, whatever follows; a time without a
// zone is UTC (the PC here is at UTC+8).
TEST_F(PelvaneEvents, TheStateIsItsNamedItemAndAZonelessTimeIsUtc)
{
    const char *zone = std::getenv("TZ");
    const std::string saved = zone ? zone : "";
    setenv("TZ", "XST-8", 1);
    tzset();
    COnvifEventSource camera;
    Subscribed(camera);
    camera.Notify(COnvifEventSource::Message("VideoSource/MotionAlarm", "Changed", "2024-03-05T10:20:30",
        { { "Source", "vs-back" } }, { { "State", "true" }, { "Region", "0" } }));
    camera.Notify(COnvifEventSource::Message("RuleEngine/CellMotionDetector/Motion", "Changed",
        "2024-03-05T23:59:58.250+02:00", { { "VideoSourceConfigurationToken", "vsc-front" } },
        { { "IsMotion", "true" }, { "Threshold", "false" } }));
    const bool arrived = m_alarms.WaitFor(2);
    if (zone) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    ASSERT_TRUE(arrived);
    const std::vector<Pelvane_AlarmInfo> alarms = m_alarms.Copy();
    EXPECT_EQ(1, alarms[0].Status);
    EXPECT_EQ(1, alarms[0].Channel);
    EXPECT_EQ(2024, alarms[0].Year);
    EXPECT_EQ(5, alarms[0].Day);
    EXPECT_EQ(10, alarms[0].Hour);
    EXPECT_EQ(20, alarms[0].Minute);
    EXPECT_EQ(30, alarms[0].Second);
    EXPECT_EQ(1, alarms[1].Status);
    EXPECT_EQ(0, alarms[1].Channel);
    EXPECT_EQ(21, alarms[1].Hour);
    EXPECT_EQ(59, alarms[1].Minute);
}

// A camera refusing GetCapabilities is logged in through GetServices, which
// leads to its device IO service and so to its inputs.
TEST_F(PelvaneEvents, ACameraRefusingGetCapabilitiesLogsInThroughGetServices)
{
    COnvifEventSource::Settings settings;
    settings.capabilities = false;
    settings.inputTokens = { "in-a", "in-b" };
    COnvifEventSource camera(settings);
    const int handle = Subscribed(camera);
    EXPECT_EQ(1, camera.Count("GetCapabilities"));
    EXPECT_EQ(1, camera.Count("GetServices"));
    Pelvane_GeneralConfig general;
    int returned = 0;
    ASSERT_EQ(PELVANE_OK, Pelvane_GetDevConfig(handle, PELVANE_CFG_GENERAL, -1, &general, sizeof(general), &returned));
    EXPECT_EQ(2, general.VideoSources);
    EXPECT_EQ(4, general.Profiles);
    EXPECT_EQ(2, general.AlarmInputs);
    EXPECT_EQ(1, general.AlarmOutputs);
    camera.Notify(Input("in-b", true));
    ASSERT_TRUE(m_alarms.WaitFor(1));
    EXPECT_EQ(1, m_alarms.Copy().front().Channel);
}

// A pull answer nested some fifty thousand elements deep is an answer that
// cannot be read, not the end of the program: alarms come on after it.
TEST_F(PelvaneEvents, APullAnswerNestedFiftyThousandDeepDoesNotEndTheHost)
{
    COnvifEventSource camera;
    std::string deep
        = "<tev:PullMessagesResponse><tev:CurrentTime>" + COnvifEventSource::UtcNow() + "</tev:CurrentTime>";
    for (int i = 0; i < 50000; ++i) {
        deep += "<tt:x>";
    }
    for (int i = 0; i < 50000; ++i) {
        deep += "</tt:x>";
    }
    deep += "</tev:PullMessagesResponse>";
    camera.ScriptBody("PullMessages", deep);
    Subscribed(camera);
    ASSERT_TRUE(camera.WaitUntil([&] { return camera.Count("PullMessages") >= 2; }, 60s));
    camera.Notify(Motion("vs-front", true));
    ASSERT_TRUE(m_alarms.WaitFor(1));
    EXPECT_EQ(0, m_disconnects.Count());
}

// The first subscription of a log-in that gets no answer, or is refused as
// not supported, by a camera busy at the log-in is made again as a later one
// would be: its clock is read again, after a pause it is asked once more, and
// the loss and recovery are logged once each.
TEST_F(PelvaneEvents, AFirstSubscriptionWithoutAnswerOrNotSupportedIsMadeAgain)
{
    for (const Reply reply : { Reply::Close, Reply::ActionNotSupported }) {
        SCOPED_TRACE(static_cast<int>(reply));
        SubscriptionLog::Clear();
        COnvifEventSource camera;
        camera.Script("CreatePullPointSubscription", reply);
        const int handle = Login(camera);
        const int clocks = camera.Count("GetSystemDateAndTime");
        EXPECT_EQ(1, Pelvane_SubscribeAlarm(handle));
        ASSERT_TRUE(camera.WaitUntil([&] { return camera.LiveSubscriptions() == 1; }, 60s));
        EXPECT_EQ(2, camera.Count("CreatePullPointSubscription"));
        EXPECT_GE(camera.Count("GetSystemDateAndTime") - clocks, 1) << "the clock was read again";
        camera.Notify(Motion("vs-front", true));
        ASSERT_TRUE(m_alarms.WaitFor(m_alarms.Copy().size() + 1));
        EXPECT_EQ(1, SubscriptionLog::Count("lost"));
        EXPECT_EQ(1, SubscriptionLog::Count("works again"));
        EXPECT_EQ(0, m_disconnects.Count());
        Pelvane_Logout(handle);
    }
}

// A camera that offers no event service at all is not asked for alarms (one
// line says it gives no alarms), but its log-in is watched at the pace of
// the pulls, a guarded request every ten seconds: the camera that goes
// silent is lost, and the one whose password was changed (it refuses every
// request but its clock) is lost for its credentials.
TEST_F(PelvaneEvents, ACameraWithoutAnEventServiceIsWatchedAndLostWhenSilentOrRefusing)
{
    COnvifEventSource::Settings settings;
    settings.events = false;
    COnvifEventSource silent(settings);
    COnvifEventSource refusing(settings);
    const int silentHandle = Login(silent);
    const int refusingHandle = Login(refusing);
    for (const int handle : { silentHandle, refusingHandle }) {
        EXPECT_EQ(PELVANE_ERR_NOT_SUPPORTED, Pelvane_SubscribeAlarm(handle));
        EXPECT_EQ(PELVANE_ERR_NOT_SUPPORTED, Pelvane_SubscribeAlarm(handle));
    }
    // Not hammered: two rounds take their twenty seconds.
    const int asked = silent.Count("GetDeviceInformation");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(silent.WaitUntil([&] { return silent.Count("GetDeviceInformation") >= asked + 2; }, 60s));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 15s);
    EXPECT_EQ(0, m_disconnects.Count());

    silent.SetAnswering(false);
    refusing.ReplyToAll(Reply::Unauthorized);
    ASSERT_TRUE(m_disconnects.WaitFor(2, 60s));
    EXPECT_FALSE(m_disconnects.WaitFor(3, 1s)) << "each told once";
    {
        std::lock_guard<std::mutex> guard(m_disconnects.lock);
        std::vector<int> reasons = m_disconnects.reasons;
        std::sort(reasons.begin(), reasons.end());
        EXPECT_EQ((std::vector<int> { PELVANE_ERR_PASSWORD, PELVANE_ERR_OFFLINE }), reasons);
    }
    EXPECT_EQ(0, silent.Count("CreatePullPointSubscription") + refusing.Count("CreatePullPointSubscription"));
    EXPECT_EQ(2, SubscriptionLog::Lines("gives no alarms"));
}

// An event service that alone refuses the account (HTTP 401), from the
// log-in on, or that is not found (HTTP 404) while the rest of the camera
// works: the device stays, the state callback hears once that its alarms
// cannot be had, with the cause, and once that they come again; the log
// line names the status.
TEST_F(PelvaneEvents, AnEventServiceThatRefusesOrIsNotFoundIsToldOnceAndSoIsItsReturn)
{
    COnvifEventSource refusing;
    COnvifEventSource missing;
    refusing.ReplyToEvents(Reply::Unauthorized);
    const int refusingHandle = Login(refusing);
    EXPECT_EQ(1, Pelvane_SubscribeAlarm(refusingHandle));
    const int missingHandle = Subscribed(missing);
    missing.ReplyToEvents(Reply::NotFound);
    struct Case
    {
        COnvifEventSource &camera;
        int handle;
        int status;
    };
    const Case cases[] = { { refusing, refusingHandle, 401 }, { missing, missingHandle, 404 } };
    // Told once, however often the subscription is asked for meanwhile.
    int asked[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_states.WaitFor(cases[i].handle, 1));
        asked[i] = cases[i].camera.Count("CreatePullPointSubscription");
    }
    for (int i = 0; i < 2; ++i) {
        COnvifEventSource &camera = cases[i].camera;
        ASSERT_TRUE(camera.WaitUntil([&] { return camera.Count("CreatePullPointSubscription") > asked[i]; }, 60s));
        camera.ReplyNormally();
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        ASSERT_TRUE(m_states.WaitFor(c.handle, 2));
        c.camera.Notify(Motion("vs-back", true));
        ASSERT_TRUE(m_alarms.WaitFor(m_alarms.Copy().size() + 1));
        const std::vector<AlarmStates::State> told = m_states.Of(c.handle);
        ASSERT_EQ(2u, told.size());
        EXPECT_EQ(1, told[0].lost);
        EXPECT_EQ(c.status, told[0].status);
        const std::string status = "HTTP " + std::to_string(c.status);
        EXPECT_NE(std::string::npos, told[0].cause.find(status)) << told[0].cause;
        EXPECT_EQ(0, told[1].lost);
        EXPECT_EQ(1, SubscriptionLog::Lines("is lost", status));
    }
    EXPECT_EQ(0, m_disconnects.Count());
    EXPECT_EQ(2, SubscriptionLog::Count("works again"));
}

// A camera that refuses to renew (ter:ActionNotSupported) and forgets a
// subscription not renewed within its 4 s: a new subscription takes the
// place of each before it runs out, so none lapses, none is left behind, the
// refusal is logged once and the camera's states come through once.
TEST_F(PelvaneEvents, ACameraThatRefusesRenewGetsANewSubscriptionBeforeTheOldRunsOut)
{
    COnvifEventSource::Settings settings;
    settings.grantedSeconds = 4;
    COnvifEventSource camera(settings);
    camera.Script("Renew", Reply::ActionNotSupported, 1000);
    Subscribed(camera);
    ASSERT_TRUE(camera.WaitUntil([&] { return camera.Count("CreatePullPointSubscription") >= 2; }, 60s));
    // A motion under way: each new subscription starts with it.
    camera.SetInitialMessages({ Motion("vs-front", true, "Initialized") });
    ASSERT_TRUE(camera.WaitUntil(
        [&] { return camera.Count("CreatePullPointSubscription") >= 6 && camera.LiveSubscriptions() == 1; }, 60s));
    ASSERT_TRUE(m_alarms.WaitFor(1));

    EXPECT_EQ(0, camera.Lapsed()) << "each old one is unsubscribed, none runs out";
    EXPECT_EQ(1, camera.Count("Renew")) << "asked once";
    EXPECT_EQ(1, SubscriptionLog::Lines("does not renew", "ActionNotSupported"));
    EXPECT_EQ(0, SubscriptionLog::Count("lost"));
    EXPECT_EQ(1u, m_alarms.Copy().size()) << "the motion starts once";
    EXPECT_EQ(0, m_disconnects.Count());
}

// A camera granting one second: every renewal comes before the grant runs
// out, for a minute, at about two a second and no more, with pulls between.
TEST_F(PelvaneEvents, AOneSecondGrantIsRenewedInTimeForAMinuteWithoutHammering)
{
    COnvifEventSource::Settings settings;
    settings.grantedSeconds = 1;
    COnvifEventSource camera(settings);
    Subscribed(camera);
    EXPECT_FALSE(
        camera.WaitUntil([&] { return camera.Lapsed() > 0 || camera.Count("CreatePullPointSubscription") > 1; }, 60s));
    EXPECT_EQ(0, camera.Lapsed());
    EXPECT_EQ(1, camera.Count("CreatePullPointSubscription"));
    EXPECT_EQ(0, SubscriptionLog::Count("lost"));
    EXPECT_GE(camera.Count("Renew"), 60);
    EXPECT_LE(camera.Count("Renew"), 125);
    EXPECT_LE(camera.Count("PullMessages"), 125);
    camera.Notify(Input("Input_1", true));
    ASSERT_TRUE(m_alarms.WaitFor(1));
}

// A camera whose password was changed refuses every request but its clock
// (HTTP 401 with a Digest challenge, or ter:NotAuthorized): the log-in is
// lost for its credentials, once. One that answers everything, its clock
// too, with HTTP 500 is no device any more: lost as a silent one.
TEST_F(PelvaneEvents, RefusedCredentialsAndAServerAnsweringOnlyErrorsLoseTheLogIn)
{
    struct Case
    {
        Reply reply;
        bool clockToo;
        int reason;
    };
    const Case cases[] = {
        { Reply::Unauthorized, false, PELVANE_ERR_PASSWORD },
        { Reply::NotAuthorized, false, PELVANE_ERR_PASSWORD },
        { Reply::ServerError, true, PELVANE_ERR_OFFLINE },
    };
    int lost = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reply));
        COnvifEventSource camera;
        const int handle = Subscribed(camera);
        camera.ReplyToAll(c.reply, c.clockToo);
        ASSERT_TRUE(m_disconnects.WaitFor(++lost));
        {
            std::lock_guard<std::mutex> guard(m_disconnects.lock);
            EXPECT_EQ(c.reason, m_disconnects.reasons.back());
        }
        Pelvane_DeviceInfo info;
        EXPECT_EQ(PELVANE_ERR_OFFLINE, Pelvane_GetDeviceInfo(handle, 0, -1, &info, sizeof(info)));
        Pelvane_Logout(handle);
        EXPECT_EQ(lost, m_disconnects.Count()) << "told once";
    }
}

// A camera granting a subscription less time than asked (8 s of 60) and
// forgetting it when it runs out: it is renewed in time, so the one
// subscription lives on and carries the alarms.
TEST_F(PelvaneEvents, ASubscriptionIsRenewedWithinTheTimeTheCameraGranted)
{
    COnvifEventSource::Settings settings;
    settings.grantedSeconds = 8;
    COnvifEventSource camera(settings);
    Subscribed(camera);
    ASSERT_TRUE(camera.WaitUntil(
        [&] { return camera.Count("Renew") >= 3 || camera.Count("CreatePullPointSubscription") >= 2; }, 60s));
    EXPECT_EQ(1, camera.Count("CreatePullPointSubscription"));
    EXPECT_GE(camera.Count("Renew"), 3);
    EXPECT_EQ(0, SubscriptionLog::Count("lost"));
    camera.Notify(Input("Input_1", true));
    ASSERT_TRUE(m_alarms.WaitFor(1));
    EXPECT_EQ(1, camera.LiveSubscriptions());
}

// A camera without the device IO service whose input tokens count from 0
// (it tells each input's state at the start of a subscription): AlarmIn_0 is
// input 0 and AlarmIn_1 input 1.
TEST_F(PelvaneEvents, InputTokensCountingFromZeroAreNumberedFromZero)
{
    COnvifEventSource camera;
    camera.SetInitialMessages({ Input("AlarmIn_0", false, "Initialized"), Input("AlarmIn_1", false, "Initialized") });
    Subscribed(camera);
    camera.Notify(Input("AlarmIn_1", true));
    camera.Notify(Input("AlarmIn_0", true));
    ASSERT_TRUE(m_alarms.WaitFor(2));
    const std::vector<Pelvane_AlarmInfo> alarms = m_alarms.Copy();
    ASSERT_EQ(2u, alarms.size());
    EXPECT_EQ(1, alarms[0].Channel);
    EXPECT_EQ(0, alarms[1].Channel);
}

// A camera that names AlarmIn_1 before AlarmIn_0 and tells no initial
// states: once AlarmIn_0 was named, AlarmIn_1 is input 1, also after the
// camera is logged in to again.
TEST_F(PelvaneEvents, InputsCountedFromZeroOnceLearntHoldAcrossALogInAgain)
{
    COnvifEventSource camera;
    const int first = Subscribed(camera);
    camera.Notify(Input("AlarmIn_1", true)); // nothing tells yet how the camera counts
    ASSERT_TRUE(m_alarms.WaitFor(1));
    camera.Notify(Input("AlarmIn_0", true));
    ASSERT_TRUE(m_alarms.WaitFor(2));
    camera.Notify(Input("AlarmIn_1", false));
    ASSERT_TRUE(m_alarms.WaitFor(3));
    Pelvane_Logout(first);

    const int second = Subscribed(camera);
    camera.Notify(Input("AlarmIn_1", true));
    ASSERT_TRUE(m_alarms.WaitFor(4));
    const std::vector<Pelvane_AlarmInfo> alarms = m_alarms.Copy();
    ASSERT_EQ(4u, alarms.size());
    EXPECT_EQ(0, alarms[1].Channel);
    EXPECT_EQ(1, alarms[2].Channel);
    EXPECT_EQ(1, alarms[3].Channel) << "learnt in the first log-in";
    EXPECT_EQ(1, alarms[3].Status);
    Pelvane_Logout(second);
}

// A camera that keeps failing the log-in is logged once per cause (a closed
// connection, then an answer that is refused), not once per attempt, and
// once when a log-in works again.
TEST_F(PelvaneEvents, ALogInThatKeepsFailingIsLoggedOncePerCause)
{
    COnvifEventSource camera;
    const std::string where = "log-in to 127.0.0.1:" + std::to_string(camera.Port());
    int error = 0;
    camera.SetAnswering(false);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(Pelvane_Login("127.0.0.1", camera.Port(), "admin", "any", 0, 0, 0, &error), 0);
    }
    EXPECT_EQ(1, SubscriptionLog::Lines(where, "failed"));
    camera.SetAnswering(true);
    camera.ReplyToAll(Reply::Unreadable, true);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(Pelvane_Login("127.0.0.1", camera.Port(), "admin", "any", 0, 0, 0, &error), 0);
    }
    EXPECT_EQ(2, SubscriptionLog::Lines(where, "failed"));
    EXPECT_EQ(1, SubscriptionLog::Lines(where, "GetSystemDateAndTime is refused"));
    EXPECT_EQ(1, SubscriptionLog::Lines("GetSystemDateAndTime is refused")) << "the cause is in the failure's line";
    camera.ReplyNormally();
    Login(camera);
    Login(camera);
    EXPECT_EQ(1, SubscriptionLog::Lines(where, "works again"));
    EXPECT_EQ(3, SubscriptionLog::Lines(where));
}

} // namespace

// An event service that keeps refusing for a moment and answering again:
// each refusal is shorter than a loss that is told by itself, yet alarms are
// missed. The state callback hears once that the event service is unsteady,
// with the refusal's cause in words, however many rounds follow, and hears
// it is steady again only once the alarms came for a while without a loss.
TEST_F(PelvaneEvents, AnEventServiceThatKeepsRefusingAndAnsweringIsToldOnceAsUnsteady)
{
    COnvifEventSource camera;
    const int handle = Subscribed(camera);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        camera.ReplyToEvents(Reply::Refuse);
        ASSERT_TRUE(camera.WaitUntil([&] { return SubscriptionLog::Count("is lost") >= round; }, 30s));
        camera.ReplyNormally();
        ASSERT_TRUE(camera.WaitUntil([&] { return SubscriptionLog::Count("works again") >= round; }, 30s));
    }
    const auto recovered = std::chrono::steady_clock::now();
    std::vector<AlarmStates::State> told = m_states.Of(handle);
    ASSERT_EQ(1u, told.size());
    EXPECT_EQ(1, told[0].lost);
    EXPECT_NE(std::string::npos, told[0].cause.find("keeps failing")) << told[0].cause;
    EXPECT_NE(std::string::npos, told[0].cause.find("cannot do it now")) << told[0].cause;
    EXPECT_EQ(0, m_disconnects.Count());

    // Alarms come meanwhile; the end is told once they came steadily a while.
    camera.Notify(Motion("vs-steady", true));
    ASSERT_TRUE(m_alarms.WaitFor(1));
    ASSERT_TRUE(m_states.WaitFor(handle, 2, 120s));
    EXPECT_GE(std::chrono::steady_clock::now() - recovered, 50s) << "not before it was steady a while";
    told = m_states.Of(handle);
    EXPECT_EQ(0, told[1].lost);
    EXPECT_EQ(0, m_disconnects.Count());
}

// A subscription the camera refuses for longer than a moment is told with a
// cause that says what happened, not only the fault's code.
TEST_F(PelvaneEvents, ARefusedSubscriptionIsToldInWordsWithItsFault)
{
    COnvifEventSource camera;
    camera.ReplyToEvents(Reply::Refuse);
    const int handle = Login(camera);
    EXPECT_EQ(1, Pelvane_SubscribeAlarm(handle));
    ASSERT_TRUE(m_states.WaitFor(handle, 1));
    const std::string cause = m_states.Of(handle).at(0).cause;
    EXPECT_EQ("the subscription was refused: the camera's event service cannot do it now (fault ter:Action: "
              "\"Not now\")",
        cause);
}
