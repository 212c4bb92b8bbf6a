// Live video end to end through the C interface against the simulator: a
// preview paints decoded pictures into its window and raises the stream and
// window events, the draw callback gets a painter; stopping closes the
// device's stream; a channel shared by two windows; openings while the
// device is not logged in; a window opened again right after its stop;
// sixteen windows at once; tours.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "core/CMessageCenter.h"
#include "modules/CLogicMdl.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char *kPassword = "live-pw";
constexpr int kSubStream = 1;

// What the draw callback of window group 0 saw, by window.
struct DrawLog
{
    struct Call
    {
        int count = 0;
        bool painter = false;
        uintptr_t hwnd = 0;
        int width = 0;
        int height = 0;
        int fps = 0;
    };
    std::mutex mutex;
    std::map<int, Call> calls;

    static void Callback(int wnd, void *dc, uintptr_t hwnd, int width, int height, int fps, int, intptr_t user)
    {
        auto *self = reinterpret_cast<DrawLog *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        Call &call = self->calls[wnd];
        ++call.count;
        call.painter = dc != nullptr;
        call.hwnd = hwnd;
        call.width = width;
        call.height = height;
        call.fps = fps;
    }
    Call Of(int wnd)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls[wnd];
    }
};

struct LiveViewRoad : CExportsFixture
{
    CDevsimFixture sim;
    int device = 0;
    DrawLog draws;

    void SetUp() override
    {
        const QJsonObject device { { "users",
                                       QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
            { "analogChannels", 16 }, { "channelDefaults", QJsonObject { { "audio", false } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
        this->device = AddDevice(kPassword);
        ASSERT_EQ(Tesra_Client_RegisterAllCallback(
                      0, 0, reinterpret_cast<void *>(&DrawLog::Callback), reinterpret_cast<intptr_t>(&draws)),
            1);
    }
    void TearDown() override
    {
        CExportsFixture::TearDown();
        sim.Stop();
    }

    // The simulator's device, not queued for log-in.
    int AddDevice(const char *password)
    {
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        const int id = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", password, 0, "Hall", 0, 0, 2, 1);
        EXPECT_GT(id, 0);
        return id;
    }
    void LogInDevice()
    {
        ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(device, true), 1);
        ASSERT_TRUE(events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == device
                    && e.v[2] >= 1;
            },
            10s));
        events.Clear();
    }
    // The first event (type, subType) of this window (third value). The GUI
    // thread serves its events meanwhile, as a host's does: a window's thread
    // asks it about the display while the window opens.
    bool WaitWindowEvent(
        int type, int subType, int wnd, TestEvent *found = nullptr, std::chrono::milliseconds timeout = 10s)
    {
        const auto match = [=](const TestEvent &e) { return e.type == type && e.subType == subType && e.v[2] == wnd; };
        return PumpEvents([&] { return events.WaitFor(match, 0ms, found); }, timeout);
    }
    int CountOf(int type, int subType) const
    {
        int count = 0;
        for (const TestEvent &e : events.Events())
            count += e.type == type && e.subType == subType ? 1 : 0;
        return count;
    }
};

} // namespace

TEST_F(LiveViewRoad, PreviewPaintsItsWindowRaisesTheRoadsEventsAndStops)
{
    LogInDevice();
    QWidget *window = Window(5);
    ASSERT_EQ(Tesra_Client_StartPreview(device, 5, 2, kSubStream, 0), 1);

    // The stream state, then the window state, both with result 0.
    TestEvent shown;
    ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, 5, &shown));
    EXPECT_EQ(shown.v[0], device);
    EXPECT_EQ(shown.v[1], 2);
    EXPECT_EQ(shown.v[5], 0);
    const std::vector<TestEvent> seen = events.Events();
    size_t stream = seen.size();
    size_t windowState = seen.size();
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].type == TESRA_EVENT_STREAM && seen[i].subType == TESRA_STREAM_OPENED && stream == seen.size())
            stream = i;
        if (seen[i].type == TESRA_EVENT_WINDOW && seen[i].subType == TESRA_WINDOW_LIVE_SHOWN
            && windowState == seen.size())
            windowState = i;
    }
    ASSERT_LT(stream, seen.size());
    EXPECT_LT(stream, windowState);
    EXPECT_EQ(seen[stream].v[0], device);
    EXPECT_EQ(seen[stream].v[1], 2);
    EXPECT_EQ(seen[stream].v[2], kSubStream);
    EXPECT_EQ(seen[stream].v[5], 0);
    EXPECT_TRUE(Tesra_Client_IsWindowPlaying(5));

    ASSERT_TRUE(PumpEvents([&] { return ShowsPicture(window) && draws.Of(5).count >= 5; }));
    const DrawLog::Call draw = draws.Of(5);
    EXPECT_TRUE(draw.painter);
    EXPECT_EQ(draw.hwnd, WindowHandle(window));
    EXPECT_EQ(draw.width, 320);
    EXPECT_EQ(draw.height, 180);
    int width = 0;
    int height = 0;
    EXPECT_EQ(Tesra_Client_GetVideoSize(5, &width, &height), 1);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 180);
    EXPECT_EQ(sim.LiveViewers(0), 1);

    events.Clear();
    ASSERT_EQ(Tesra_Client_StopPreview(device, 2), 1);
    ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, 5));
    ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_STREAM, TESRA_STREAM_CLOSED, 5));
    EXPECT_FALSE(Tesra_Client_IsWindowPlaying(5));
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 0; }, 5s));
}

TEST_F(LiveViewRoad, ChannelMovesBetweenWindowsOnOneStream)
{
    LogInDevice();
    QWidget *seven = Window(7);
    QWidget *five = Window(5);
    ASSERT_EQ(Tesra_Client_StartPreview(device, 7, 1, kSubStream, 0), 1);
    ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, 7));
    ASSERT_TRUE(PumpEvents([&] { return ShowsPicture(seven); }));

    // The same window again: only the handle is passed, no new stream.
    ASSERT_TRUE(sim.ClearReceived(0));
    events.Clear();
    ASSERT_EQ(Tesra_Client_StartPreview(device, 7, 1, kSubStream, 1), 1);
    ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, 7));
    EXPECT_TRUE(sim.Received(0, "liveOpen").isEmpty());

    // Another window of the same channel takes the one session over; the
    // window it left is told closed.
    events.Clear();
    ASSERT_EQ(Tesra_Client_StartPreview(device, 5, 1, kSubStream, 1), 1);
    ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, 5));
    ASSERT_TRUE(PumpEvents([&] { return ShowsPicture(five); }));
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 1; }, 5s));
    ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, 7));
    EXPECT_FALSE(Tesra_Client_IsWindowPlaying(7));

    // Closing the window the channel left leaves the other playing.
    events.Clear();
    Tesra_Client_StopPreviewByWnd(7, 0);
    const int before = draws.Of(5).count;
    ASSERT_TRUE(PumpEvents([&] { return draws.Of(5).count >= before + 10; }));
    EXPECT_EQ(sim.LiveViewers(0), 1);
    EXPECT_TRUE(Tesra_Client_IsWindowPlaying(5));

    ASSERT_EQ(Tesra_Client_StopPreviewByWnd(5, 0), 1);
    ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, 5));
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 0; }, 5s));
}

// A window stopped and opened again at once keeps its new opening: the
// answer to the stop comes while the new stream connects and must not free
// the window, which would read as idle until the stream is there and lose
// what the opening set (its stream type, its sound and recording flags).
TEST_F(LiveViewRoad, WindowOpenedAgainRightAfterItsStopStaysPlaying)
{
    LogInDevice();
    QWidget *window = Window(5);
    struct Case
    {
        const char *what;
        bool stopChannelFirst;
    };
    const Case cases[]
        = { { "the channel stopped, then opened again", true }, { "the playing window opened again", false } };
    ASSERT_EQ(Tesra_Client_StartPreview(device, 5, 2, kSubStream, 0), 1);
    ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, 5));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PumpEvents([&] { return ShowsPicture(window); }));
        events.Clear();
        if (c.stopChannelFirst)
            ASSERT_EQ(Tesra_Client_StopPreview(device, 2), 1);
        ASSERT_EQ(Tesra_Client_StartPreview(device, 5, 2, kSubStream, 0), 1);
        // The slots are read without locks, as a host's other threads do.
        std::atomic<bool> watching { true };
        std::atomic<int> idle { 0 };
        std::thread watcher([&] {
            while (watching) {
                if (!Tesra_Client_IsWindowPlaying(5))
                    ++idle;
            }
        });
        const bool shown = WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, 5);
        const int before = draws.Of(5).count;
        const bool draws10 = PumpEvents([&] { return draws.Of(5).count >= before + 10; });
        watching = false;
        watcher.join();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(draws10);
        EXPECT_EQ(idle.load(), 0) << "the window read as idle while its new stream opened";
        int channelDevice = 0;
        int channel = -1;
        EXPECT_EQ(Tesra_Client_GetWndChannelInfo(5, &channelDevice, &channel), 1);
        EXPECT_EQ(channelDevice, device);
        EXPECT_EQ(channel, 2);
        EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 1; }, 5s)) << sim.LiveViewers(0);
    }
}

TEST_F(LiveViewRoad, LoggingTheDeviceOutClosesEveryWindowOfIt)
{
    LogInDevice();
    for (int wnd : { 1, 2 }) {
        Window(wnd);
        ASSERT_EQ(Tesra_Client_StartPreview(device, wnd, wnd + 4, kSubStream, 0), 1);
        ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, wnd));
    }
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 2; }, 5s));
    events.Clear();
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(device, false), 1);
    for (int wnd : { 1, 2 }) {
        TestEvent closed;
        ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_STREAM, TESRA_STREAM_CLOSED, wnd, &closed)) << wnd;
        EXPECT_EQ(closed.v[1], wnd + 4);
        ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, wnd)) << wnd;
        EXPECT_FALSE(Tesra_Client_IsWindowPlaying(wnd));
    }
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 0; }, 5s));
    EXPECT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_OFFLINE && e.v[0] == device;
        },
        5s));
}

TEST_F(LiveViewRoad, OpeningLogsTheDeviceInFirst)
{
    QWidget *window = Window(3);
    ASSERT_EQ(Tesra_Client_StartPreview(device, 3, 0, kSubStream, 0), 1);
    TestEvent shown;
    ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, 3, &shown));
    EXPECT_EQ(shown.v[5], 0);
    EXPECT_EQ(sim.Received(0, "login").size(), 1);
    EXPECT_TRUE(PumpEvents([&] { return ShowsPicture(window); }));
}

TEST_F(LiveViewRoad, OpeningOnAFailedLogInFreesTheWindow)
{
    ASSERT_EQ(Tesra_Client_RemoveDevice(device), 0);
    device = AddDevice("wrong");
    Window(3);
    // The log-in it asks for fails: the window is freed with the failure.
    ASSERT_EQ(Tesra_Client_StartPreview(device, 3, 0, kSubStream, 0), 1);
    TestEvent failed;
    ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, 3, &failed));
    EXPECT_LT(failed.v[5], 0);
    EXPECT_FALSE(Tesra_Client_IsWindowPlaying(3));

    // Now the device's log-in has failed: the next opening fails at once.
    events.Clear();
    sim.ClearReceived(0);
    ASSERT_EQ(Tesra_Client_StartPreview(device, 3, 0, kSubStream, 0), 1);
    ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, 3, &failed));
    EXPECT_EQ(failed.v[5], TESRA_CLIENT_ERROR_DEVICE_OFFLINE);
    EXPECT_EQ(CountOf(TESRA_EVENT_STREAM, TESRA_STREAM_OPENED), 1);
    EXPECT_FALSE(Tesra_Client_IsWindowPlaying(3));
    EXPECT_TRUE(sim.Received(0, "login").isEmpty());
}

TEST_F(LiveViewRoad, SixteenWindowsPlaySixteenChannelsAtOnce)
{
    LogInDevice();
    for (int wnd = 0; wnd < 16; ++wnd) {
        Window(wnd);
        ASSERT_EQ(Tesra_Client_StartPreview(device, wnd, wnd, kSubStream, 0), 1);
    }
    for (int wnd = 0; wnd < 16; ++wnd) {
        TestEvent shown;
        ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_LIVE_SHOWN, wnd, &shown)) << wnd;
        EXPECT_EQ(shown.v[1], wnd);
        EXPECT_EQ(shown.v[5], 0);
    }
    EXPECT_TRUE(PumpEvents(
        [&] {
            for (int wnd = 0; wnd < 16; ++wnd)
                if (!ShowsPicture(windows[wnd].get()))
                    return false;
            return true;
        },
        20s));
    EXPECT_EQ(sim.LiveViewers(0), 16);
    for (int wnd = 0; wnd < 16; ++wnd)
        EXPECT_GE(draws.Of(wnd).count, 1) << wnd;

    for (int wnd = 0; wnd < 16; ++wnd)
        ASSERT_EQ(Tesra_Client_StopPreviewByWnd(wnd, 0), 1);
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 0; }, 10s));
}

TEST_F(LiveViewRoad, OpeningsQueuedTogetherKeepTheirOrderWithTheMessagesAround)
{
    LogInDevice();
    for (int wnd : { 2, 3, 4 })
        Window(wnd);
    // The module is held while a layout asks: its openings and closes queue
    // up and are taken together when it runs again.
    CProcessBase *monitor = CMessageCenter::Instance()->GetLogicMdl()->Module(MODULE_MONITOR);
    monitor->StopThread(-1);
    ASSERT_EQ(Tesra_Client_StartPreview(device, 2, 1, kSubStream, 0), 1);
    ASSERT_EQ(Tesra_Client_StartPreview(device, 3, 2, kSubStream, 0), 1);
    ASSERT_EQ(Tesra_Client_StartPreview(device, 4, 3, kSubStream, 0), 1);
    ASSERT_EQ(Tesra_Client_StartPreview(device, 2, 5, kSubStream, 0), 1); // closes channel 1 first
    ASSERT_EQ(Tesra_Client_StopPreviewByWnd(3, 0), 1);
    // Through the logic module's thread: three openings, the close of window 2, its opening, the close of 3.
    ASSERT_TRUE(PumpEvents([&] { return monitor->QueuedCount() >= 6; }, 5s)) << monitor->QueuedCount();
    monitor->StartThread(QThread::InheritPriority);

    // Window 3's first close is the answer to its stop, which comes last; a
    // failed opening closes it at once, with its error, while channel 1 still
    // plays in window 2, and nothing below would be checked in order.
    TestEvent closed;
    ASSERT_TRUE(WaitWindowEvent(TESRA_EVENT_WINDOW, TESRA_WINDOW_CLOSED, 3, &closed));
    ASSERT_EQ(closed.v[5], 0) << "an opening of window 3 failed";
    ASSERT_TRUE(PumpEvents(
        [&] {
            for (const TestEvent &e : events.Events())
                if (e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_LIVE_SHOWN && e.v[2] == 2 && e.v[1] == 5)
                    return true;
            return false;
        },
        10s));
    ASSERT_TRUE(PumpEvents(
        [&] {
            return Tesra_Client_IsWindowPlaying(2) && Tesra_Client_IsWindowPlaying(4)
                && !Tesra_Client_IsWindowPlaying(3) && sim.LiveViewers(0) == 2 && ShowsPicture(windows[2].get())
                && ShowsPicture(windows[4].get());
        },
        10s));
    // Window 2 was closed before the device answered its opening of channel
    // 1, which it therefore never shows, then opened channel 5.
    std::vector<int> shownInTwo;
    for (const TestEvent &e : events.Events())
        if (e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_LIVE_SHOWN && e.v[2] == 2 && e.v[5] == 0)
            shownInTwo.push_back(e.v[1]);
    EXPECT_EQ(shownInTwo, (std::vector<int> { 5 }));
    int width = 0;
    int height = 0;
    EXPECT_EQ(Tesra_Client_GetVideoSize(2, &width, &height), 1);
    EXPECT_EQ(width, 320);

    for (int wnd : { 2, 4 })
        ASSERT_EQ(Tesra_Client_StopPreviewByWnd(wnd, 0), 1);
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 0; }, 10s));
}

TEST_F(LiveViewRoad, DrawCallbackCountsFramesWhenNoRendererTakesThePictures)
{
    LogInDevice();
    Window(6);
    ASSERT_EQ(Tesra_Client_StartPreview(device, 6, 0, kSubStream, 0), 1);
    // Offscreen there is no OpenGL, so the decoded pictures are not handed
    // over; the frame rate the callback gets is counted as they are drawn.
    ASSERT_TRUE(PumpEvents([&] { return draws.Of(6).fps > 0; }, 10s));
    ASSERT_TRUE(PumpEvents([&] { return draws.Of(6).count >= 40; }, 10s));
    const DrawLog::Call draw = draws.Of(6);
    EXPECT_GE(draw.fps, 10);
    EXPECT_LE(draw.fps, 20);
    EXPECT_EQ(draw.width, 320);
    EXPECT_EQ(draw.height, 180);
    ASSERT_EQ(Tesra_Client_StopPreviewByWnd(6, 0), 1);
}

TEST_F(LiveViewRoad, TourCyclesItsGroupsProjectsThroughTheWindows)
{
    LogInDevice();
    Window(64);
    Window(65);
    Tesra_TourGroupInfo group {};
    std::strcpy(group.Name, "Gate");
    ASSERT_EQ(Tesra_Client_AppendTourGroup(&group), 1);
    Tesra_TourGroupInfo other {};
    std::strcpy(other.Name, "Yard");
    ASSERT_EQ(Tesra_Client_AppendTourGroup(&other), 1);
    // In index order: channels 0 and 1, a project of the other group, channel 2.
    const struct
    {
        int group;
        int channels[2];
        int mode;
    } projects[] = { { group.ID, { 0, 1 }, 4 }, { other.ID, { 9, -1 }, 1 }, { group.ID, { 2, -1 }, 1 } };
    for (const auto &p : projects) {
        Tesra_ProjectInfo project {};
        project.GroupID = p.group;
        project.StayTime = 1;
        project.WindowMode = p.mode;
        for (int i = 0; i < 2; ++i) {
            if (p.channels[i] < 0)
                continue;
            project.Wnd[i].Valid = 1;
            project.Wnd[i].DeviceID = device;
            project.Wnd[i].Channel = p.channels[i];
            project.Wnd[i].Stream = kSubStream;
        }
        ASSERT_EQ(Tesra_Client_AppendTourProject(&project), 1);
    }

    ASSERT_EQ(Tesra_Client_StartTour(64, group.ID), 1);
    EXPECT_EQ(Tesra_Client_IsTouring(), 1);
    EXPECT_EQ(Tesra_Client_IsAlarmLinking(), 0);
    // Window 64 shows channel 0, then 2, then 0 again; the other group's
    // channel 9 never shows.
    const auto shownAt = [&](int channel, size_t from, size_t *at) {
        return PumpEvents(
            [&] {
                const std::vector<TestEvent> seen = events.Events();
                for (size_t i = from; i < seen.size(); ++i) {
                    const TestEvent &e = seen[i];
                    if (e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_LIVE_SHOWN && e.v[2] == 64
                        && e.v[1] == channel && e.v[5] == 0) {
                        *at = i + 1;
                        return true;
                    }
                }
                return false;
            },
            15s);
    };
    size_t at = 0;
    ASSERT_TRUE(shownAt(0, at, &at));
    ASSERT_TRUE(shownAt(2, at, &at));
    ASSERT_TRUE(shownAt(0, at, &at));
    std::vector<int> modes;
    for (const TestEvent &e : events.Events()) {
        EXPECT_FALSE(e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_LIVE_SHOWN && e.v[1] == 9);
        if (e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_LAYOUT)
            modes.push_back(int(e.v[2]));
    }
    ASSERT_GE(modes.size(), 3u);
    EXPECT_EQ(modes[0], 4);
    EXPECT_EQ(modes[1], 1);
    EXPECT_EQ(modes[2], 4);

    // Stopping ends the tour and closes its windows (GUI/CloseAllTourVideo
    // is true by default).
    RunWithWatchdog("Tesra_Client_StopTour", 10s, [] { EXPECT_EQ(Tesra_Client_StopTour(), 1); });
    EXPECT_EQ(Tesra_Client_IsTouring(), 0);
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 0; }, 10s));
    EXPECT_FALSE(Tesra_Client_IsWindowPlaying(64));
}

TEST_F(LiveViewRoad, StoppingTheTourInItsOwnEventLeavesNoWindowOpen)
{
    LogInDevice();
    Window(64);
    Tesra_TourGroupInfo group {};
    std::strcpy(group.Name, "Gate");
    ASSERT_EQ(Tesra_Client_AppendTourGroup(&group), 1);
    Tesra_ProjectInfo project {};
    project.GroupID = group.ID;
    project.StayTime = 1;
    project.WindowMode = 1;
    project.Wnd[0].Valid = 1;
    project.Wnd[0].DeviceID = device;
    project.Wnd[0].Channel = 3;
    project.Wnd[0].Stream = kSubStream;
    ASSERT_EQ(Tesra_Client_AppendTourProject(&project), 1);

    // The host stops the tour as the first project's layout is announced.
    std::atomic<int> stops { 0 };
    events.SetReaction([&](const TestEvent &e) {
        if (e.type == TESRA_EVENT_WINDOW && e.subType == TESRA_WINDOW_LAYOUT && stops++ == 0)
            Tesra_Client_StopTour();
    });
    ASSERT_EQ(Tesra_Client_StartTour(64, group.ID), 1);
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_LAYOUT, 10s));
    EXPECT_TRUE(PumpEvents([&] { return Tesra_Client_IsTouring() == 0; }, 5s));
    // Long enough for the switch under way to have opened its window.
    PumpEvents([] { return false; }, 1500ms);
    events.SetReaction(nullptr);
    EXPECT_FALSE(Tesra_Client_IsWindowPlaying(64));
    EXPECT_EQ(sim.LiveViewers(0), 0);
    EXPECT_EQ(stops.load(), 1);
}
