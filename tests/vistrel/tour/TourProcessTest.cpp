// The tour runner against the real library's project store, with a clock
// that runs the stays at once and a host that notes every window call.
#include "CTestHost.h"
#include "core/FacadeTestSupport.h"
#include "liveview/tour/CTourChannelCache.h"
#include "liveview/tour/CTourClock.h"
#include "liveview/tour/CTourFacadeHost.h"
#include "liveview/tour/CTourProcess.h"
#include "liveview/tour/ITourHost.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

// Fake time in milliseconds: every wait and pause moves it on at once. Once
// it reaches the limit the runner's next wait lasts until stop() wakes it.
class CFakeClock : public CTourClock
{
public:
    // Starts 400 ms into a second, so the rounding in currentSecs() matters: 1700000000400 / 1000
    // gives 1700000000. Atomic because the runner moves it on while the test reads it.
    std::atomic<qint64> ms { 1700000000000LL + 400 };
    // 0 means no limit: such a clock never parks.
    std::atomic<qint64> limit { 0 };
    // Tells waitParked() that the runner has reached the limit and stands still.
    std::atomic<bool> parked { false };

    qint64 currentSecs() override { return ms / 1000; }
    // The caller holds the lock. Below the limit the wait returns at once without releasing it. At
    // the limit parked is set before the lock is released, so a thread that needs this lock to
    // wake the runner cannot come in ahead of the wait.
    void wait(QWaitCondition &wake, QMutex &lock, int d) override
    {
        ms += d;
        if (limit > 0 && ms >= limit) {
            parked = true;
            wake.wait(&lock);
        }
    }
    // A pause can pass the limit but does not park; the runner then stops only at its next wait().
    void pause(int d) override { ms += d; }
};

struct WindowCall
{
    char kind; // 'o' open, 'c' close, 'm' window mode
    // For 'm' this holds the window mode and not a window. The device is filled for opens only and
    // is 0 otherwise.
    int window;
    int device;
    qint64 ms;
};

// Fakes the windows but keeps the real project store. The runner calls it from its own thread
// while the test reads, so the records are kept under m_lock and handed out as copies.
class CRecordingHost : public ITourHost
{
public:
    explicit CRecordingHost(CFakeClock *clock)
        : m_clock(clock)
    { }

    int findProjectAfter(int after, int group, Tesra_ProjectInfo *project) override
    {
        // The walk goes to the real library, so order and group filter are those of the stored
        // projects.
        return CGlobalLogic::Instance()->findTourProjectAfter(after, group, project);
    }
    bool isWindowOpen(int window) override
    {
        QMutexLocker locker(&m_lock);
        return m_open.contains(window);
    }
    void startPreview(long device, int, int window, int) override
    {
        QMutexLocker locker(&m_lock);
        m_open.insert(window);
        m_calls.push_back({ 'o', window, int(device), m_clock->ms });
    }
    void stopPreviewByWnd(int window) override
    {
        QMutexLocker locker(&m_lock);
        m_open.remove(window);
        // Noted even when the window was not open, so that a full close pass can be counted.
        m_calls.push_back({ 'c', window, 0, m_clock->ms });
    }
    void changeWindowMode(int mode) override
    {
        QMutexLocker locker(&m_lock);
        m_calls.push_back({ 'm', mode, 0, m_clock->ms });
    }
    int isChannelAvailable(long device, int) override
    {
        QMutexLocker locker(&m_lock);
        // Noted before the answer, so a test can tell a channel that was refused from one that was
        // not asked for.
        m_asked.insert(int(device));
        return m_unavailable.contains(int(device)) ? 0 : 1;
    }
    bool closeAllTourVideo() override { return closeAll; }

    std::vector<WindowCall> calls()
    {
        QMutexLocker locker(&m_lock);
        return m_calls;
    }
    void clearCalls()
    {
        QMutexLocker locker(&m_lock);
        // Leaves the open windows as they are; open() still shows what an earlier run opened.
        m_calls.clear();
    }
    QSet<int> open()
    {
        QMutexLocker locker(&m_lock);
        return m_open;
    }
    QSet<int> asked()
    {
        QMutexLocker locker(&m_lock);
        return m_asked;
    }
    void setUnavailable(int device)
    {
        QMutexLocker locker(&m_lock);
        m_unavailable.insert(device);
    }

    std::atomic<bool> closeAll { false };

private:
    // Not owned. The fixture declares its clock before the host, so the clock is destroyed after
    // it.
    CFakeClock *m_clock;
    QMutex m_lock;
    std::vector<WindowCall> m_calls;
    QSet<int> m_open;
    QSet<int> m_asked;
    QSet<int> m_unavailable;
};

// Devices of the opens, in order.
std::vector<int> openedDevices(const std::vector<WindowCall> &calls)
{
    std::vector<int> devices;
    for (const WindowCall &call : calls) {
        if (call.kind == 'o')
            devices.push_back(call.device);
    }
    return devices;
}

// The runner sets the window mode on each project change, so these times mark the changes.
std::vector<qint64> modeTimes(const std::vector<WindowCall> &calls)
{
    std::vector<qint64> times;
    for (const WindowCall &call : calls) {
        if (call.kind == 'm')
            times.push_back(call.ms);
    }
    return times;
}

class TourProcessTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        logInAdmin();
        clock = std::make_shared<CFakeClock>();
        host = std::make_shared<CRecordingHost>(clock.get());
        runner = std::make_unique<CTourProcess>(host, clock);
    }

    void TearDown() override
    {
        // The runner goes first: its thread reads projects from the library that the base class
        // takes down next.
        runner.reset();
        FacadeTest::TearDown();
    }

    int addGroup(const char *name)
    {
        Tesra_TourGroupInfo group;
        // The zeroed record and the copy of one byte less than the field keep the name terminated.
        std::memset(&group, 0, sizeof group);
        std::strncpy(group.Name, name, sizeof group.Name - 1);
        EXPECT_EQ(facade->appendTourGroup(&group), 1);
        // appendTourGroup() has written the new identifier into the record. The check above is an
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        return group.ID;
    }

    // A project whose window 0 shows `device`.
    Tesra_ProjectInfo addProject(int group, int device, int stay, int mode = 1)
    {
        Tesra_ProjectInfo project;
        std::memset(&project, 0, sizeof project);
        project.GroupID = group;
        std::snprintf(project.Name, sizeof project.Name, "Project %d", device);
        project.StayTime = stay;
        project.WindowMode = mode;
        // The leading 1 marks the entry as valid; the other windows stay empty from the memset.
        project.Wnd[0] = { 1, { 0, 0, 0 }, device, 0, 0 };
        EXPECT_EQ(facade->appendTourProject(&project), 1);
        return project;
    }

    // The tour runs in fake time up to `seconds` from now, then waits for
    // the stop. Set before start(): a runner started under the old limit
    // would park at once.
    void runUntil(int seconds)
    {
        // Cleared first, since parked is still set from the run before and waitParked() would
        // return at once.
        clock->parked = false;
        // Counted from the present fake time: 40 seconds from 1700000000400 give 1700000040400.
        clock->limit = clock->ms + seconds * 1000LL;
    }

    void waitParked()
    {
        // Polls in real time; the watchdog ends a run that never reaches its limit.
        RunWithWatchdog("tour run", std::chrono::seconds(60), [this] {
            while (!clock->parked)
                QThread::msleep(2);
        });
    }

    std::shared_ptr<CFakeClock> clock;
    std::shared_ptr<CRecordingHost> host;
    std::unique_ptr<CTourProcess> runner;
    CTempHome home;
};

TEST_F(TourProcessTest, GroupsRunInTourIndexOrderAndOtherGroupsAreSkippedWithoutPause)
{
    const int day = addGroup("Day");
    const int night = addGroup("Night");
    addProject(day, 1, 5);
    addProject(night, 2, 5);
    addProject(day, 3, 5);

    runUntil(40);
    // Group -1 tours all groups.
    runner->start(0, -1);
    EXPECT_TRUE(runner->isRunning());
    waitParked();
    runner->stop(false);
    EXPECT_FALSE(runner->isRunning());
    std::vector<int> all = openedDevices(host->calls());
    ASSERT_GE(all.size(), 6u);
    // How many rounds fit into the 40 seconds is left open, so only the first two are compared.
    all.resize(6);
    EXPECT_EQ(all, (std::vector<int> { 1, 2, 3, 1, 2, 3 }));

    // From here on the record belongs to the second run, which tours Day alone.
    host->clearCalls();
    runUntil(40);
    runner->start(0, day);
    waitParked();
    runner->stop(false);
    const std::vector<WindowCall> calls = host->calls();
    std::vector<int> dayOnly = openedDevices(calls);
    ASSERT_GE(dayOnly.size(), 4u);
    dayOnly.resize(4);
    EXPECT_EQ(dayOnly, (std::vector<int> { 1, 3, 1, 3 }));
    // The night project between them costs no time: each change follows the
    // previous one after its stay, within the next whole second.
    const std::vector<qint64> times = modeTimes(calls);
    for (size_t i = 1; i < times.size(); ++i) {
        // The limits are the stay of 5000 ms, then up to 1000 ms of rounding and 100 ms to spare.
        EXPECT_GE(times[i] - times[i - 1], 5000) << i;
        EXPECT_LE(times[i] - times[i - 1], 6100) << i;
    }
}

TEST_F(TourProcessTest, ASingleProjectIsClosedAndReopenedEveryStay)
{
    const int group = addGroup("Gate");
    addProject(group, 7, 10);
    host->setUnavailable(99);

    // The first change comes by about 3 s and three more at most 11.1 s apart, so the four that
    // are needed fit into 37 s.
    runUntil(45);
    // The project's window 0 opens as live window 64. Before that, start() closes the 256 live
    // windows 5 ms apart; these 1280 ms are taken off in the checks below.
    runner->start(64, group);
    waitParked();
    runner->stop(false);
    const std::vector<WindowCall> calls = host->calls();
    const std::vector<qint64> times = modeTimes(calls);
    ASSERT_GE(times.size(), 4u);
    // The first project within about a second of the start.
    EXPECT_LE(times[0] - 1700000000400LL - 256 * 5, 1100 + 640);
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 10000) << i;
        EXPECT_LE(times[i] - times[i - 1], 11100) << i;
    }
    // Every change closes window 64 before opening it again.
    std::vector<char> window64;
    // The time limit leaves out the close pass of start(), which reached window 64 after 64 x 5 =
    // 320 ms. Mode calls are left out because their window field holds a mode.
    for (const WindowCall &call : calls) {
        if (call.window == 64 && call.kind != 'm' && call.ms > 1700000000400LL + 256 * 5)
            window64.push_back(call.kind);
    }
    ASSERT_GE(window64.size(), 4u);
    // Nothing was open there after the close pass, so the first project opens the window without
    // closing it.
    EXPECT_EQ(window64[0], 'o');
    for (size_t i = 1; i < window64.size(); ++i)
        EXPECT_NE(window64[i], window64[i - 1]) << i;
}

TEST_F(TourProcessTest, ANewStartStopsTheFirstAndClosesEveryLiveWindowInOrder)
{
    const int group = addGroup("Lobby");
    addProject(group, 4, 30);

    // 5 seconds end within the stay of 30, so the runner parks while its first project is showing.
    runUntil(5);
    runner->start(0, group);
    waitParked();
    ASSERT_TRUE(host->open().contains(0));
    host->clearCalls();
    // The first runner is still asleep in its wait, and a new limit does not wake it. start() has
    // to end it before the second one runs.
    runUntil(5);
    runner->start(128, group);
    EXPECT_TRUE(runner->isRunning());
    waitParked();
    runner->stop(false);

    const std::vector<WindowCall> calls = host->calls();
    ASSERT_GE(calls.size(), 256u);
    // The first 256 calls are the closes of windows 0 to 255, so the second tour opens nothing
    // until the pass is through.
    for (int w = 0; w < 256; ++w) {
        EXPECT_EQ(calls[size_t(w)].kind, 'c') << w;
        EXPECT_EQ(calls[size_t(w)].window, w);
        if (w > 0) {
            EXPECT_EQ(calls[size_t(w)].ms - calls[size_t(w) - 1].ms, 5);
        }
    }
    EXPECT_EQ(host->open(), QSet<int>({ 128 }));
}

TEST_F(TourProcessTest, StopClosesTheWindowsOnlyWhenAskedOrSet)
{
    const int group = addGroup("Yard");
    addProject(group, 5, 30);

    runUntil(5);
    runner->start(0, group);
    waitParked();
    host->clearCalls();
    // Without the request or the setting, stopping makes no window call at all, and window 0 goes
    // on playing.
    runner->stop(false);
    EXPECT_TRUE(host->calls().empty());
    EXPECT_EQ(host->open(), QSet<int>({ 0 }));

    // GUI/CloseAllTourVideo: the close pass runs also with no tour running.
    host->closeAll = true;
    runner->stop(false);
    const std::vector<WindowCall> calls = host->calls();
    // One close for each live window, although only window 0 was open.
    ASSERT_EQ(calls.size(), 256u);
    EXPECT_EQ(calls.front().window, 0);
    EXPECT_EQ(calls.back().window, 255);
    EXPECT_TRUE(host->open().isEmpty());
}

TEST_F(TourProcessTest, EntriesOpenWithTheirPausesAndOnlyBelowTheLayout)
{
    const int group = addGroup("Dock");
    Tesra_ProjectInfo project;
    std::memset(&project, 0, sizeof project);
    project.GroupID = group;
    project.StayTime = 30;
    project.WindowMode = 4;
    project.Wnd[0] = { 1, { 0, 0, 0 }, 11, 0, 0 };
    // Window 1 empty; window 2's channel cannot play.
    project.Wnd[2] = { 1, { 0, 0, 0 }, 12, 1, 0 };
    project.Wnd[3] = { 1, { 0, 0, 0 }, 13, 2, 1 };
    // Hidden by the four-window layout.
    project.Wnd[5] = { 1, { 0, 0, 0 }, 15, 0, 0 };
    ASSERT_EQ(facade->appendTourProject(&project), 1);
    host->setUnavailable(12);

    runUntil(5);
    runner->start(0, group);
    waitParked();
    runner->stop(false);

    std::vector<WindowCall> opens;
    for (const WindowCall &call : host->calls()) {
        if (call.kind == 'o')
            opens.push_back(call);
    }
    // Windows 0 and 3 remain: 1 is empty, the channel of 2 is refused and 5 lies past the layout
    // of 4.
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].window, 0);
    EXPECT_EQ(opens[1].window, 3);
    // 10 ms after window 0, 10 ms for the empty window 1, none for window 2.
    EXPECT_EQ(opens[1].ms - opens[0].ms, 20);
    // Device 12 was asked for and refused. Device 15 was not even asked for, because the runner
    // stays within windows 0 to 3.
    EXPECT_TRUE(host->asked().contains(12));
    EXPECT_FALSE(host->asked().contains(15));
    EXPECT_EQ(host->open(), QSet<int>({ 0, 3 }));
}

TEST_F(TourProcessTest, ChannelCacheAnswersFromTheGuiThreadsLastRefresh)
{
    const int group = addGroup("Hall");
    addProject(group, 21, 5);
    std::atomic<int> asked { 0 };
    QSet<int> playable { 21 };
    // The first function asks whether a channel can play, the second lists the projects whose
    // channels are worth asking about.
    CTourChannelCache cache(
        [&](long device, int) {
            ++asked;
            return playable.contains(int(device)) ? 1 : 0;
        },
        [this] { return facade->tourProjects(); });
    cache.refresh();
    EXPECT_EQ(cache.lookup(21, 0), 1);
    // One project with one bound window makes one question; lookup() answered from the refresh and
    // did not ask again.
    EXPECT_EQ(asked, 1);

    // A channel of a project added later: 0 at first, known after the
    // queued refresh.
    addProject(group, 22, 5);
    // Playable from now on, yet the next lookup still gives 0: an unknown channel is not asked for
    // on the spot but left to a refresh.
    playable.insert(22);
    EXPECT_EQ(cache.lookup(22, 0), 0);
    // The refresh needs this thread's event loop, so events are pumped until the answer changes.
    EXPECT_TRUE(PumpEvents([&] { return cache.lookup(22, 0) == 1; }));
}

// The runner over the facade walks the projects while the GUI thread lists
// them: one lock keeps the library's single cursor to one walker at a time.
TEST_F(TourProcessTest, TheRunnerAndTheGuiListProjectsTogether)
{
    const int group = addGroup("Busy");
    // Makes the projects Project 31 to Project 36; the last name is looked up below.
    for (int d = 1; d <= 6; ++d)
        addProject(group, 30 + d, 1);
    // A clock of its own with no limit: the waits return at once, so the runner walks the list
    // without rest and meets the loop below as often as possible.
    auto fastClock = std::make_shared<CFakeClock>();
    auto real = std::make_unique<CTourProcess>(std::make_shared<CTourFacadeHost>(), fastClock);
    real->start(0, -1);
    for (int i = 0; i < 200; ++i) {
        // A walk disturbed by the runner would lose or repeat projects, so the count must be 6 in
        // each round.
        EXPECT_EQ(facade->tourProjects().size(), 6);
        EXPECT_TRUE(facade->tourProjectExists(QStringLiteral("Project 36"), group));
        facade->loadTourProjects(group);
        QCoreApplication::processEvents();
    }
    // Stopping waits for the runner's thread, so a deadlock between the two would hang here; the
    // watchdog limits that to 20 seconds.
    RunWithWatchdog("stop", std::chrono::seconds(20), [&] { real->stop(false); });
    EXPECT_FALSE(real->isRunning());
}

} // namespace
