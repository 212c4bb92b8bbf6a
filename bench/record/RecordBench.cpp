// Local recording of live video, against its floor in the same run: the
// process CPU per painted frame while 16 windows play the sub streams of 16
// channels (320x180, 15 frames a second) and every window records manually,
// against the same 16 windows playing without recording. The ratio is the
// cost recording adds to each frame.
#include "BenchMain.h"
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "Plimsor.h"
#include "TesraLink.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Setup brings up the simulator, the client and 16 playing windows once, and both variants of
// Live16 measure on those same live windows. Each variant takes the difference in process CPU time
// and in painted frames over a fixed stretch of event loop, divides one by the other and leaves
// the result in g_cpuUs. After the run main prints the ratio from there. Everything depends on the
// event loop turning, so waits go through RunEvents rather than a sleep.
constexpr const char *kPassword = "bench";
constexpr int kWindows = 16;
constexpr int kMeasureMs = 4000;

double CpuSeconds()
{
    // This clock adds up the CPU time of all threads in the process, so decoding and writing off
    // the GUI thread are counted too. Time spent idle adds nothing.
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void RunEvents(int ms)
{
    // A nested loop that the timer ends, so painting and posted work go on during the wait. It
    // needs the QApplication to exist.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int64_t PaintedFrames()
{
    // Sums the players' running counters, with the window number used as the player port. Only the
    // difference between two calls means anything, as the counts already include the start-up.
    int64_t total = 0;
    for (int i = 0; i < kWindows; ++i) {
        PLIMSOR_STATISTICS stats {};
        PLIMSOR_GetStatistics(i, &stats);
        total += stats.nPaintedFrames;
    }
    return total;
}

struct Setup
{
    CTempHome home;
    CDevsimFixture sim;
    int device = 0;
    std::unique_ptr<QWidget> page;
    // Each window is also a child of page, so the windows must be deleted first; otherwise page
    // would delete them and the pointers here would do it again. Being declared after page gives
    // that order on destruction.
    std::vector<std::unique_ptr<QWidget>> windows;

    bool Start()
    {
        const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kPassword } } };
        const QJsonArray devices { QJsonObject { { "users", users }, { "analogChannels", kWindows },
            { "channelDefaults", QJsonObject { { "audio", false } } } } };
        std::string error;
        if (!sim.Start(QJsonObject { { "devices", devices } }, &error)) {
            std::fprintf(stderr, "devsim: %s\n", error.c_str());
            return false;
        }
        if (Tesra_Client_Init(0, nullptr, 0, 0) != 0 || Tesra_Client_UserLogin("admin", "quast", 0, nullptr) != 1)
            return false;
        const CDevsimFixture::Device &d = sim.Devices().front();
        device = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", kPassword, 0, "Rec", 0, 0, 2, 1);
        if (device <= 0)
            return false;
        Tesra_Client_DeviceLoginOrLogout(device, true);
        // Up to 100 checks with 100 ms of events between them, about 10 s in all. The windows are
        // made only once the device has a log-in handle.
        for (int i = 0; i < 100; ++i) {
            Tesra_DeviceInfo info {};
            Tesra_Client_GetDeviceInfo(device, &info);
            if (info.LoginHandle > 0)
                return Play();
            RunEvents(100);
        }
        return false;
    }

    // 16 windows of 360x225 on one 1440x900 page, each playing its channel.
    bool Play()
    {
        page = std::make_unique<QWidget>();
        page->resize(1440, 900);
        for (int i = 0; i < kWindows; ++i) {
            windows.push_back(std::make_unique<QWidget>(page.get()));
            // Four columns by four rows: window 6 sits in column 2, row 1, at (720, 225).
            windows.back()->setGeometry((i % 4) * 360, (i / 4) * 225, 360, 225);
            Tesra_Client_CreatePlayWindow(i, reinterpret_cast<uintptr_t>(windows.back().get()), 0);
        }
        // Shown after the windows were added, as children made before the page is shown appear
        // with it.
        page->show();
        for (int i = 0; i < kWindows; ++i)
            Tesra_Client_StartPreview(device, i, i, 1, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            RunEvents(200);
            int painting = 0;
            for (int i = 0; i < kWindows; ++i) {
                PLIMSOR_STATISTICS stats {};
                PLIMSOR_GetStatistics(i, &stats);
                painting += stats.nPaintedFrames > 0 ? 1 : 0;
            }
            // All 16 must have painted, or the figure would cover fewer channels than it claims.
            if (painting == kWindows) {
                RunEvents(1000); // past the start
                return true;
            }
        }
        return false;
    }

    void Stop()
    {
        // Previews end first and events run on for half a second, so the windows are no longer
        // being played into when they are deleted. The client is shut down last.
        for (int i = 0; i < kWindows; ++i)
            Tesra_Client_StopPreviewByWnd(i, 0);
        RunEvents(500);
        windows.clear();
        page.reset();
        Tesra_Client_UnInit();
    }
};

Setup *g_setup = nullptr;
// Index 0 is without recording, 1 with it. A value stays 0 when its variant did not run or painted
// nothing.
double g_cpuUs[2] = { 0, 0 };

// CPU per painted frame of the 16 windows; recording or not.
template <bool Recording> void Live16(benchmark::State &state)
{
    const QString folder = g_setup->home.FilePath(QStringLiteral("records"));
    QDir().mkpath(folder);
    for (auto _ : state) {
        if (Recording) {
            Tesra_Client_StartManualRecord(-1, 0, folder.toLocal8Bit().constData());
            // Starting and stopping both lie outside the measured 4 s, so the figure is the steady
            // cost of recording.
            RunEvents(1000); // every recording past its first key frame
        }
        const int64_t paintedBefore = PaintedFrames();
        const double cpuStart = CpuSeconds();
        RunEvents(kMeasureMs);
        const double cpu = CpuSeconds() - cpuStart;
        const int64_t painted = PaintedFrames() - paintedBefore;
        if (Recording) {
            Tesra_Client_StopManualRecord(-1);
            RunEvents(1000);
        }
        // At the full rate 16 windows x 15 frames x 4 s give 960 frames, so 0.48 s of CPU would be
        // 500 us each. With no frame painted the result is 0, which also keeps the ratio from
        // being printed.
        const double cpuUs = painted > 0 ? cpu * 1e6 / double(painted) : 0;
        g_cpuUs[Recording ? 1 : 0] = cpuUs;
        state.counters["cpu_us_per_frame"] = benchmark::Counter(cpuUs);
        state.counters["painted_frames"] = benchmark::Counter(double(painted));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Setup setup;
    if (!setup.Start()) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    g_setup = &setup;
    // One iteration each, as the length is fixed by the waits: the time column shows those, and
    // the counters carry the result. The run without recording comes first.
    benchmark::RegisterBenchmark("Live16NotRecording", Live16<false>)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Live16Recording", Live16<true>)->Iterations(1)->Unit(benchmark::kMillisecond);
    const int result = RunBenchmarks(argc, argv, [](const CRateReporter &) {
        // Both figures are needed, so a run filtered to one variant prints no ratio.
        if (g_cpuUs[0] > 0 && g_cpuUs[1] > 0)
            std::printf("recording / not recording, CPU per frame of 16 live channels: %.1f / %.1f us = %.2f\n",
                g_cpuUs[1], g_cpuUs[0], g_cpuUs[1] / g_cpuUs[0]);
    });
    setup.Stop();
    return result;
}
