// Time from Tesra_Client_PlaybackByFile to the first painted picture of a
// recording on the device, against its floor in the same run: the time from
// Tesra_Client_StartPreview to the first painted picture of the same
// channel's live stream (same picture size and frame rate), both through the
// client library from the simulator into offscreen windows. A remote
// playback adds the file's opening on the device to the live path.
#include "BenchMain.h"
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "Plimsor.h"
#include "TesraLink.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Used for the simulator's user and again when the device is added, so the two match.
constexpr const char *kPassword = "bench";
constexpr int kLiveWnd = 0;
constexpr int kPlaybackWnd = 256;
using Clock = std::chrono::steady_clock;

// Waits while this thread's Qt events go on being handled, which a sleep would prevent.
void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The count belongs to one window, so live and playback pictures are not mixed up. The zeroed
// struct gives 0 if nothing is filled in.
int64_t PaintedFrames(int window)
{
    PLIMSOR_STATISTICS stats {};
    PLIMSOR_GetStatistics(window, &stats);
    return stats.nPaintedFrames;
}

struct Setup
{
    CTempHome home;
    CDevsimFixture sim;
    int device = 0;
    std::unique_ptr<QWidget> live;
    std::unique_ptr<QWidget> playback;
    // Guards files, which OnEvent fills and Start reads; searched is atomic and is polled without
    // it.
    std::mutex mutex;
    std::vector<Tesra_RecordInfo> files;
    std::atomic<bool> searched { false };

    // Only type 1 with subtype 12 is used here, the answers to the record query. One call brings
    // one file, and a negative result closes the search.
    static void OnEvent(
        int type, int subType, intptr_t, intptr_t, intptr_t result, intptr_t record, intptr_t, intptr_t, intptr_t user)
    {
        auto *self = reinterpret_cast<Setup *>(user);
        if (type != 1 || subType != 12)
            return;
        // Marks the end without telling why it came; Start judges the search by whether any file
        // was found.
        if (result < 0) {
            self->searched = true;
            return;
        }
        std::lock_guard<std::mutex> lock(self->mutex);
        // Copied by value, so the list does not depend on how long the record stays valid after
        // the callback.
        self->files.push_back(*reinterpret_cast<const Tesra_RecordInfo *>(record));
    }

    bool Start()
    {
        // One description serves the live main stream and, through the same channel, the
        // recordings, which keeps the two figures comparable.
        const QJsonObject picture { { "width", 640 }, { "height", 360 }, { "frameRate", 25 } };
        // One-minute files up to noon, reaching a day back, so the 10:00 to 10:20 query below
        // falls inside the recorded time.
        const QJsonObject recordings { { "until", "2024-03-05 12:00:00" }, { "daysBack", 1 }, { "fileSeconds", 60 },
            { "types", "R" } };
        const QJsonObject description {
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
            { "analogChannels", 1 },
            { "channelDefaults", QJsonObject { { "audio", false }, { "main", picture }, { "recordings", recordings } } }
        };
        std::string error;
        if (!sim.Start(QJsonObject { { "devices", QJsonArray { description } } }, &error)) {
            std::fprintf(stderr, "devsim: %s\n", error.c_str());
            return false;
        }
        // OnEvent gets this object's address here, so the object has to stay in place until
        // Tesra_Client_UnInit.
        if (Tesra_Client_Init(0, &Setup::OnEvent, reinterpret_cast<intptr_t>(this), 0) != 0
            || Tesra_Client_UserLogin("admin", "quast", 0, nullptr) != 1)
            return false;
        const CDevsimFixture::Device &d = sim.Devices().front();
        device = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", kPassword, 0, "Cam", 0, 0, 2, 1);
        if (device <= 0)
            return false;
        Tesra_Client_DeviceLoginOrLogout(device, true);
        bool online = false;
        // The log-in is followed by polling: a positive LoginHandle means online. The limit is 100
        // waits of 100 ms, about 10 s.
        for (int i = 0; i < 100 && !online; ++i) {
            Tesra_DeviceInfo info {};
            Tesra_Client_GetDeviceInfo(device, &info);
            online = info.LoginHandle > 0;
            if (!online)
                RunEvents(100);
        }
        if (!online)
            return false;
        const int64_t begin
            = QDateTime::fromString(QStringLiteral("2024-03-05 10:00:00"), Qt::ISODate).toSecsSinceEpoch();
        Tesra_Client_QueryDeviceRecord(device, 0, begin, begin + 20 * 60, 0, 1, 0);
        // Runs events for up to 10 s until OnEvent reports the end of the search.
        for (int i = 0; i < 200 && !searched; ++i)
            RunEvents(50);
        // Taken before files is looked at, as the wait may also have ended by its limit with
        // answers still coming in.
        std::lock_guard<std::mutex> lock(mutex);
        if (files.empty())
            return false;
        live = MakeTestWindow(640, 360);
        playback = MakeTestWindow(640, 360);
        live->show();
        playback->show();
        Tesra_Client_CreatePlayWindow(kLiveWnd, reinterpret_cast<uintptr_t>(live.get()), 0);
        Tesra_Client_CreatePlayWindow(kPlaybackWnd, reinterpret_cast<uintptr_t>(playback.get()), 1);
        // Lets the events of showing the windows be handled before anything is timed.
        RunEvents(50);
        return true;
    }

    // Milliseconds from `start` to the window's first painted picture; -1 when none came.
    double FirstPicture(int window, const std::function<void()> &start)
    {
        // The count and the clock are both read before start runs, so the call's own time is
        // included and a picture painted during it is not lost.
        const int64_t before = PaintedFrames(window);
        const auto begin = Clock::now();
        start();
        const auto deadline = begin + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            // A count other than the old one means a new picture: after 120 pictures, a restarted
            // count of 3 ends the wait, while 120 is still the old stream's figure and does not.
            const int64_t now = PaintedFrames(window);
            // A port's statistics start again when its new stream opens.
            if (now > 0 && (before == 0 || now < before || now > before))
                return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        }
        return -1;
    }
};

Setup *g_setup = nullptr;
// Milliseconds of each successful run, kept beside the library's own results because main reports
// medians.
std::vector<double> g_live;
std::vector<double> g_playback;

void LivePreview(benchmark::State &state)
{
    Setup &setup = *g_setup;
    for (auto _ : state) {
        // Starting is passed in as a function, so that FirstPicture can note the old count and the
        // time first.
        const double ms
            = setup.FirstPicture(kLiveWnd, [&] { Tesra_Client_StartPreview(setup.device, kLiveWnd, 0, 0, 0); });
        // The figure is already held in ms; from here on the stream is only taken down.
        state.PauseTiming();
        Tesra_Client_StopPreviewByWnd(kLiveWnd, 0);
        // Waits up to about 2 s until the simulator counts no viewer, so the next pass opens a new
        // stream and does not overlap the old one.
        for (int i = 0; i < 100 && setup.sim.LiveViewers(0) != 0; ++i)
            RunEvents(20);
        RunEvents(200);
        state.ResumeTiming();
        // Tested after the stop, so a preview that never painted is stopped as well.
        if (ms < 0) {
            state.SkipWithError("no live picture");
            return;
        }
        g_live.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}

// The device encodes a recording when it is first played: the file is played
// once before the timing, so the figure is the client's path and the device's
// opening of a file it holds.
void RemotePlayback(benchmark::State &state)
{
    Setup &setup = *g_setup;
    const Tesra_RecordInfo file = setup.files.front();
    const auto play = [&] { Tesra_Client_PlaybackByFile(kPlaybackWnd, &file, 1, 0, nullptr, 0); };
    // The 300 ms of events let the stop take effect before the same window is played into again.
    const auto stop = [&] {
        Tesra_Client_StopPlayback(kPlaybackWnd);
        RunEvents(300);
    };
    // The result of this first playing is dropped on purpose; it stays out of g_playback.
    setup.FirstPicture(kPlaybackWnd, play);
    stop();
    for (auto _ : state) {
        const double ms = setup.FirstPicture(kPlaybackWnd, play);
        state.PauseTiming();
        stop();
        state.ResumeTiming();
        if (ms < 0) {
            state.SkipWithError("no playback picture");
            return;
        }
        g_playback.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}

// Takes a copy, so sorting leaves the caller's order alone. With an even count it gives the upper
// of the two middle values: of ten runs, the sixth smallest. No values give 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Constructed before Setup, so it outlives the widgets Setup holds.
    QApplication app(argc, argv);
    Setup setup;
    if (!setup.Start()) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    g_setup = &setup;
    // Ten passes, timed by the value handed to SetIterationTime.
    benchmark::RegisterBenchmark("StartPreviewFirstPicture", LivePreview)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlaybackByFileFirstPicture", RemotePlayback)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // The reporter's rates are left aside: they come from all runs together, and one slow start
    // would shift them more than it shifts a median.
    const int result = RunBenchmarks(argc, argv, [](const CRateReporter &) {
        const double live = Median(g_live);
        const double playback = Median(g_playback);
        // The ratio is of times, so playback is on top: 180 ms against 120 ms gives 1.50. It is
        // printed as 0 when no live run was recorded.
        std::printf("first picture: remote playback by file %.1f ms, live preview %.1f ms (median of %zu and %zu), "
                    "ratio %.2f\n",
            playback, live, g_playback.size(), g_live.size(), live > 0 ? playback / live : 0);
    });
    // The windows are released by hand, because Setup's destructor would do it only after the
    // library is closed.
    setup.live.reset();
    setup.playback.reset();
    Tesra_Client_UnInit();
    return result;
}
