// The live-view handle as the exports drive it: what it posts to the modules,
// how it fills and resets the window slots, and the events its answers and
// notifications raise. No device answers here (its address is a silent one
// of the test's own), so every opening fails: the log-in it asks for does.
#include "CExportsFixture.h"
#include "LoginTestSupport.h"
#include "core/CMessageCenter.h"
#include "core/CMonitorHandle.h"
#include "modules/CLogicMdl.h"
#include "modules/LogicMsgViews.h"

#include <cstring>

using namespace std::chrono_literals;

namespace {

struct MonitorHandle : CExportsFixture
{
    int device = 0;

    void SetUp() override
    {
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
        // Nothing answers at its address, whatever else runs on the machine.
        device = Tesra_Client_AddDeviceByIP(
            home.Silent().DeviceAddress(), home.Silent().DevicePort(), "admin", "", 0, "Cam", 0, 0, 2, 1);
        ASSERT_GT(device, 0);
        events.Clear();
    }

    static CPlayWndInfo *Slot(int window) { return CMessageCenter::Instance()->GetWndInfo(window); }
    static void MarkPlaying(int window, int deviceId, int channel, int session = 0)
    {
        CPlayWndInfo *slot = Slot(window);
        slot->SetDeviceID(deviceId);
        slot->SetChannel(channel);
        slot->SetOpenRequest(1);
        slot->SetSessionID(session);
        slot->SetPlayState(CPlayWndInfo::STATE_PLAYING);
        slot->SetPlayKind(CPlayWndInfo::KIND_LIVE);
    }
    // A module whose queue the test reads instead of its thread.
    static CProcessBase *HeldModule(int number)
    {
        CProcessBase *module = CMessageCenter::Instance()->GetLogicMdl()->Module(number);
        module->StopThread(-1);
        return module;
    }
    // The stream and window events so far (the device's log-in attempts left out).
    std::vector<TestEvent> Played() const
    {
        std::vector<TestEvent> played;
        for (const TestEvent &e : events.Events())
            if (e.type == TESRA_EVENT_STREAM || e.type == TESRA_EVENT_WINDOW)
                played.push_back(e);
        return played;
    }
    // Their (type, subType) pairs.
    std::vector<std::pair<int, int>> Seen() const
    {
        std::vector<std::pair<int, int>> kinds;
        for (const TestEvent &e : Played())
            kinds.emplace_back(e.type, e.subType);
        return kinds;
    }
};

using Kinds = std::vector<std::pair<int, int>>;

constexpr std::pair<int, int> kStreamOpened { TESRA_EVENT_STREAM, TESRA_STREAM_OPENED };
constexpr std::pair<int, int> kStreamClosed { TESRA_EVENT_STREAM, TESRA_STREAM_CLOSED };
constexpr std::pair<int, int> kWindowClosed { TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED };

} // namespace

TEST_F(MonitorHandle, StartPreviewClosesAPlayingWindowFirstUnlessKept)
{
    const auto failed = [](const TestEvent &e) {
        return e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_CLOSED && e.v[5] < 0;
    };
    // keep 0: the close (stream and window closed), then the failed opening
    // (stream opened with an error, window closed).
    MarkPlaying(4, device, 0);
    ASSERT_EQ(Tesra_Client_StartPreview(device, 4, 1, 1, 0), 1);
    ASSERT_TRUE(events.WaitFor(failed, 10s));
    EXPECT_EQ(Seen(), (Kinds { kStreamClosed, kWindowClosed, kStreamOpened, kWindowClosed }));
    const std::vector<TestEvent> closeFirst = Played();
    EXPECT_EQ(closeFirst[0].v[1], 0); // the channel it played
    EXPECT_EQ(closeFirst[2].v[1], 1); // the channel asked for
    EXPECT_EQ(closeFirst[2].v[2], 1); // its stream
    EXPECT_LT(closeFirst[2].v[5], 0);
    EXPECT_EQ(closeFirst[3].v[2], 4);
    // A failed opening leaves nothing marked.
    int kind = -1;
    EXPECT_EQ(Tesra_Client_GetPlayStatus(4, &kind), TESRA_CLIENT_ERROR_NOT_PLAYING);

    // keep 1: no close.
    events.Clear();
    MarkPlaying(4, device, 0);
    ASSERT_EQ(Tesra_Client_StartPreview(device, 4, 1, 1, 1), 1);
    ASSERT_TRUE(events.WaitFor(failed, 10s));
    EXPECT_EQ(Seen(), (Kinds { kStreamOpened, kWindowClosed }));
}

TEST_F(MonitorHandle, OpeningAChannelReleasesWindowsThatOnlyWaitForIt)
{
    // Windows kept for the device's channels (a new device's first window,
    // or the windows of a lost connection): bound, nothing playing.
    const auto keep = [&](int window, int channel) {
        CPlayWndInfo *slot = Slot(window);
        slot->SetDeviceID(device);
        slot->SetChannel(channel);
        slot->SetStreamType(1);
        slot->SetOpenRequest(1);
        slot->SetReconnect(true);
    };
    keep(0, 0);
    keep(5, 1);
    keep(3, 0);
    ASSERT_EQ(Tesra_Client_StartPreview(device, 3, 0, 1, 1), 1);
    // Channel 0 now shows in window 3: window 0 would take it back at the
    // device's return. Window 5 still waits for channel 1.
    EXPECT_FALSE(Tesra_Client_IsWindowPlaying(0));
    EXPECT_FALSE(Slot(0)->GetReconnect());
    EXPECT_TRUE(Tesra_Client_IsWindowPlaying(5));
    EXPECT_TRUE(Slot(5)->GetReconnect());
}

TEST_F(MonitorHandle, OpeningsThatCannotBeAskedForSaySo)
{
    EXPECT_EQ(Tesra_Client_StartPreview(device + 50, 4, 0, 1, 0), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
    EXPECT_EQ(Tesra_Client_StartPreview(device, 700, 0, 1, 0), TESRA_CLIENT_ERROR_NO_WINDOW);
    EXPECT_EQ(Tesra_Client_DeviceLoginOrLogout(device + 50, true), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
    EXPECT_FALSE(Tesra_Client_IsWindowPlaying(4));
}

TEST_F(MonitorHandle, CloseAnswersRaiseEventsByWindowRange)
{
    EXPECT_EQ(Tesra_Client_CreatePlayWindow(330, 0, 0), 0);
    EXPECT_EQ(Tesra_Client_CreatePlayWindow(400, 0, 0), 0);
    struct Case
    {
        int window;
        Kinds kinds;
    } cases[] = { { 330, {} }, { 400, { kWindowClosed } }, { 10, { kStreamClosed, kWindowClosed } } };
    const auto handle = CMonitorHandle::Instance();
    for (const Case &c : cases) {
        events.Clear();
        MarkPlaying(c.window, device, 2, 9);
        LogicMsg request;
        request.Id() = MSG_LIVE_CLOSE_BY_WINDOW;
        LiveCloseRequest close;
        close.device = device;
        close.channel = 2;
        close.window = c.window;
        close.session = 9;
        close.To(request);
        LogicMsg answer = request;
        answer.Kind() = LOGIC_MSG_ANSWER;
        answer.Result() = 0;
        handle->OnAnswer(answer, request);
        EXPECT_EQ(Seen(), c.kinds) << c.window;
        EXPECT_EQ(Slot(c.window)->GetPlayKind(), CPlayWndInfo::KIND_NONE) << c.window;
        for (const TestEvent &e : events.Events())
            EXPECT_EQ(e.v[2], c.window);
    }
}

TEST_F(MonitorHandle, StopPreviewAsksOnlyWhenAWindowShowsTheChannel)
{
    CProcessBase *monitor = HeldModule(MODULE_MONITOR);
    EXPECT_EQ(Tesra_Client_StopPreview(device, 3), 1);
    MarkPlaying(6, device, 3, 21);
    MarkPlaying(9, device, 3, 22);
    EXPECT_EQ(Tesra_Client_StopPreview(device, 3), 1);
    ASSERT_TRUE(Eventually([&] { return monitor->QueuedCount() >= 1; }));
    EXPECT_FALSE(Eventually([&] { return monitor->QueuedCount() > 1; }, 200ms));
    LogicQueueMsg close;
    ASSERT_EQ(monitor->TakeQueued(&close), 0);
    EXPECT_EQ(close.msg.Id(), MSG_LIVE_CLOSE_BY_CHANNEL);
    const LiveCloseRequest asked = LiveCloseRequest::From(close.msg);
    EXPECT_EQ(asked.device, device);
    EXPECT_EQ(asked.channel, 3);
    EXPECT_EQ(asked.session, 22); // the last window's session
}

TEST_F(MonitorHandle, PtzCommandsBecomeTheirRequests)
{
    using namespace LogicField;
    CProcessBase *configure = HeldModule(MODULE_CONFIGURE);
    MarkPlaying(2, device, 5);
    struct Case
    {
        int command;
        int value;
        int extra;
        LogicMsgId id;
        std::vector<std::pair<int, int>> fields; // offset, value
    } cases[] = {
        { 3, 6, 1, MSG_CFG_PTZ_MOVE, { { kArg20, 3 }, { kArg24, 6 }, { kValue52, 1 } } },
        { 11, 4, 0, MSG_CFG_PTZ_LENS, { { kArg20, 11 }, { kArg24, 4 } } },
        { 18, 0, 7, MSG_CFG_REMOVE_PRESET, { { kValue48, 7 } } },
        { 26, 0, 1 + 2 * 256 + 3 * 65536, MSG_CFG_TOUR_ADD_POINT, { { kArg24, 1 }, { kArg28, 2 }, { kValue48, 3 } } },
        { 27, 0, 0xFF + (-2 * 65536), MSG_CFG_TOUR_REMOVE_POINT,
            { { kArg24, 0xFF }, { kArg28, 0 }, { kValue48, -2 } } },
        { 29, 0, 12, MSG_CFG_PTZ_TOUR, { { kArg24, 12 } } },
        { 30, 0, 0x1234, MSG_CFG_CLEAR_TOUR, { { kArg24, 0x34 } } },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Tesra_Client_SendPTZCommand(2, c.command, c.value, c.extra), 1);
        ASSERT_TRUE(Eventually([&] { return configure->QueuedCount() == 1; })) << c.command;
        LogicQueueMsg request;
        ASSERT_EQ(configure->TakeQueued(&request), 0);
        EXPECT_EQ(request.msg.Id(), c.id) << c.command;
        EXPECT_EQ(request.msg.DeviceId(), device);
        EXPECT_EQ(request.msg.At(kChannel), 5);
        for (auto [offset, value] : c.fields)
            EXPECT_EQ(request.msg.At(offset), value) << c.command << " +" << offset;
    }
    // No request for command 15; a window that plays nothing refuses.
    EXPECT_EQ(Tesra_Client_SendPTZCommand(2, 15, 0, 0), 1);
    EXPECT_EQ(Tesra_Client_SendPTZCommand(3, 1, 0, 0), TESRA_CLIENT_ERROR_NOT_PLAYING);
    EXPECT_FALSE(Eventually([&] { return configure->QueuedCount() > 0; }, 200ms));
}
