// The live-view page of the program (offscreen) with 64 windows playing the
// simulator's 64 sub streams (320x180, 15 frames a second), against its
// floors in the same run:
//   - frames painted against frames sent (the device paces its streams:
//     sent = frame rate x time x 64; target: all);
//   - CPU of the whole process per painted frame against bare libavcodec
//     decoding of the same stream captured from the device first: whole
//     groups of pictures from a key frame, one decoder opened once, one
//     thread and low delay as the player decodes a sub stream, by thread CPU
//     time in this process, before and after the page plays (the mean is the
//     floor; target ratio 1.10);
//   - switching back to the page (from another page of a stack) until every
//     window has painted a picture drawn after the switch (repainting the
//     picture it held does not count), against the same switch of a plain
//     page of 64 registered widgets playing the same streams (target: under
//     200 ms).
#include "BenchMain.h"
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "Plimsor.h"
#include "Ravok.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/LoginUserName.h"
#include "liveview/CRealPlayWidget.h"
#include "ui/CModelManager.h"

#include "CPrivateFrameHead.h"
#include "LiveBenchKit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QSize>
#include <QStackedWidget>
#include <QTimer>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using livebench::CpuSeconds;
using livebench::RunEvents;

constexpr const char *kPassword = "bench";
// Serves as both the simulator's channel count and the window count, because window i plays
// channel i. The 8-column grid in PlainPage and the "of 64" in the printed report rely on this
// value.
constexpr int kWindows = 64;
// Start does not pass a frame rate to the simulator, so this must equal the rate at which it sends
// sub streams by default. Otherwise paintedOfSent is wrong by the same factor.
constexpr int kRate = 15;
constexpr int kMeasureMs = 3000;

using Clock = std::chrono::steady_clock;

// The struct is zeroed first and the call's result is not checked, so a call that fills in nothing
// reads as 0 painted frames.
int64_t Painted(int window)
{
    PLIMSOR_STATISTICS stats {};
    PLIMSOR_GetStatistics(window, &stats);
    return stats.nPaintedFrames;
}

// Until every window has painted past its count in `from`; milliseconds, or
// -1 after 30 s.
double UntilAllPainted(const std::vector<int64_t> &from, Clock::time_point start)
{
    // The limit runs from the caller's start, so work done between start and this call counts
    // towards the 30 seconds as well as the result.
    const auto deadline = start + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        // This thread has to keep handling events while it waits, or the widgets could not paint.
        // The 2 ms cap returns control often enough for the counts to be polled finely.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        int done = 0;
        for (int i = 0; i < kWindows; ++i) {
            const int64_t now = Painted(i);
            // A count below the old one also marks the window as done, because a port's statistics
            // start again when a new stream opens. From 40, both 41 and 3 count, while 40 does
            // not.
            done += now > from[size_t(i)] || now < from[size_t(i)];
        }
        if (done == kWindows)
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    return -1;
}

// The index is the window number, the order UntilAllPainted expects in `from`.
std::vector<int64_t> PaintedNow()
{
    std::vector<int64_t> counts(kWindows);
    for (int i = 0; i < kWindows; ++i)
        counts[size_t(i)] = Painted(i);
    return counts;
}

// The video payloads of one channel's sub stream.
struct Capture
{
    // Guards all the fields below. OnData fills them while CaptureStream is blocked in its wait on
    // another thread.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> payloads;
    // Parallel to payloads: keys[i] tells whether payloads[i] is a key frame. The two must grow
    // together under one lock, since WholeGroups reads them as a pair.
    std::vector<bool> keys;
    int keyCount = 0;
    int width = 0;
    int height = 0;

    // Runs as the device library's data callback, with `user` carrying the Capture's address, so
    // the Capture must outlive the stream. Buffers without a readable frame head are skipped.
    static int OnData(int, int, unsigned char *buffer, int size, intptr_t user)
    {
        auto *self = reinterpret_cast<Capture *>(user);
        privateframe::FrameHead head;
        if (CPrivateFrameHead::Read(buffer, size_t(size), head) != CPrivateFrameHead::ReadHead)
            return 1;
        // The head's size depends on the frame kind, so it must be looked up before the payload
        // can be located behind it.
        const size_t headSize = CPrivateFrameHead::HeadSize(head.kind);
        {
            // The inner scope releases the mutex before notify_all, so the woken waiter does not
            // run straight into a lock still held here.
            std::lock_guard<std::mutex> lock(self->mutex);
            // Takes video only, and only if the buffer holds the whole payload its head announces.
            // With a 40-byte head and a length of 1000, size must be at least 1040, or the copy
            // below would read past the end.
            if ((head.kind == privateframe::KindKey || head.kind == privateframe::KindVideo)
                && size_t(size) >= headSize + head.length) {
                const bool key = head.kind == privateframe::KindKey;
                if (key) {
                    ++self->keyCount;
                    self->width = head.width;
                    self->height = head.height;
                }
                // From the first key frame on, as the player starts.
                if (self->keyCount > 0) {
                    self->payloads.emplace_back(buffer + headSize, buffer + headSize + head.length);
                    self->keys.push_back(key);
                }
            }
        }
        self->changed.notify_all();
        return 1;
    }
};

// Results gathered across the separate benchmarks and read once by the report in main. A switch
// time of -1 means it was not measured or timed out.
struct Figures
{
    // Zero means there is no second floor measurement, and the report then uses the one from
    // BareDecode alone.
    double floorAfterUs = 0;
    double cpuUsPerFrame = 0;
    double paintedOfSent = 0;
    double switchMs = -1;
    double plainSwitchMs = -1;
    int opened = 0;
};

// Holds everything the benchmarks share. Start brings up the simulator, captures a stream for the
// floor, then starts the program and logs in to the device. PlainPage and LivePage then each open
// all the windows, measure, and stop every stream again, leaving their results in figures.
struct Setup
{
    // Declared first, so it exists before the simulator starts and is destroyed after it.
    CTempHome home;
    CDevsimFixture sim;
    std::vector<std::vector<uint8_t>> stream; // whole groups of pictures
    QSize streamSize;
    QSize decodedSize;
    QSize paintedSize;
    long device = 0;
    Figures figures;

    bool Start()
    {
        // The name and password must match those passed to Ravok_Login and addDevice below, or
        // neither log-in succeeds.
        const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kPassword } } };
        const QJsonArray devices { QJsonObject { { "name", "Bench" }, { "users", users },
            { "analogChannels", kWindows }, { "channelDefaults", QJsonObject { { "audio", false } } } } };
        std::string error;
        if (!sim.Start(QJsonObject { { "devices", devices } }, &error)) {
            std::fprintf(stderr, "devsim: %s\n", error.c_str());
            return false;
        }
        // The capture comes first and ends with Ravok_Cleanup, so its own use of the device
        // library is over before the program starts. A failed capture keeps the program from
        // starting at all.
        return CaptureStream() && StartProgram();
    }

    bool CaptureStream()
    {
        const CDevsimFixture::Device &d = sim.Devices().front();
        Ravok_Init(nullptr, 0);
        Ravok_DeviceInfo info {};
        int code = 0;
        const int login = Ravok_Login(d.address.c_str(), d.port, "admin", kPassword, &info, &code, RAVOK_CONNECT_TCP);
        bool ok = login > 0;
        if (ok) {
            // Declared before the stream opens and destroyed after it is stopped, because the
            // callback writes into it through a raw pointer.
            Capture capture;
            const Ravok_ClientInfo request { 0, RAVOK_STREAM_SUB, { 0, 0, 0 } };
            const int handle = Ravok_RealPlay(login, &request);
            ok = handle > 0;
            if (ok) {
                Ravok_SetRealDataCallBack(handle, &Capture::OnData, reinterpret_cast<intptr_t>(&capture));
                std::unique_lock<std::mutex> lock(capture.mutex);
                // Three key frames: two whole groups of pictures.
                ok = capture.changed.wait_for(lock, std::chrono::seconds(30), [&] { return capture.keyCount >= 3; });
                // Still under the lock, since frames keep arriving and the callback could grow
                // these vectors while they are read.
                stream = livebench::WholeGroups(capture.payloads, capture.keys);
                streamSize = QSize(capture.width, capture.height);
                ok = ok && !stream.empty();
                // OnData takes this same mutex. Holding it while stopping could deadlock if the
                // stop waits for a callback in progress.
                lock.unlock();
                Ravok_StopRealPlay(handle);
            }
            Ravok_Logout(login);
        }
        // Reached on every path, a failed log-in included, so it pairs with the Ravok_Init above.
        Ravok_Cleanup();
        return ok;
    }

    bool StartProgram()
    {
        CMainIni::loadData();
        setLoginUserName(QStringLiteral("admin"));
        CGlobalLogic *facade = CGlobalLogic::Instance();
        if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1)
            return false;
        CModelManager::Instance();
        facade->loadLocalDeviceList();
        const CDevsimFixture::Device &d = sim.Devices().front();
        device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QString::fromLatin1(kPassword), QStringLiteral("Bench"), 0, 0, 0, 2);
        // The log-in finishes in the background, so its handle is polled up to 300 times at 100
        // ms, about 30 seconds, with events handled in between. A device id of 0 or less skips the
        // loop and fails the set-up at once.
        for (int i = 0; i < 300 && device > 0; ++i) {
            Tesra_DeviceInfo info;
            if (facade->getDeviceInfo(device, &info) > 0 && info.LoginHandle > 0)
                return true;
            RunEvents(100);
        }
        return false;
    }

    void StopAll()
    {
        // Stopping is not taken as finished until the simulator reports no viewers, so that old
        // streams do not load the next measurement. The wait ends after 100 rounds of 50 ms, about
        // 5 seconds, even if some remain.
        CGlobalLogic::Instance()->stopPreviewAllChannels(device);
        for (int i = 0; i < 100 && sim.LiveViewers(0) != 0; ++i)
            RunEvents(50);
    }

    // Hides the page behind another of the stack, then shows it again:
    // milliseconds until all 64 windows painted anew.
    static double SwitchBack(QStackedWidget &stack, QWidget *page, QWidget *other, bool renderToggle)
    {
        stack.setCurrentWidget(other);
        if (renderToggle)
            CGlobalLogic::Instance()->setPlayRenderStatus(0, kWindows, 0);
        // Lets paints already under way finish before the counts are taken. Otherwise a late one
        // would pass for a picture drawn after the switch.
        RunEvents(500);
        const std::vector<int64_t> before = PaintedNow();
        // The clock starts before the page is shown, so the cost of showing it and of turning
        // rendering back on is part of the result.
        const auto start = Clock::now();
        stack.setCurrentWidget(page);
        if (renderToggle)
            CGlobalLogic::Instance()->setPlayRenderStatus(0, kWindows, 1);
        return UntilAllPainted(before, start);
    }

    // The floor of the switch: a plain page of 64 widgets registered as the
    // live windows, playing the same streams.
    void PlainPage()
    {
        // The stack takes ownership of both pages through addWidget and destroys them on return.
        // StopAll therefore has to come last in this method, while the widgets the streams draw on
        // still exist.
        QStackedWidget stack;
        auto *page = new QWidget;
        auto *other = new QWidget;
        page->resize(1440, 900);
        for (int i = 0; i < kWindows; ++i) {
            auto *w = new QWidget(page);
            // Eight columns of 180 fill the 1440 width, and 900 / 8 rounds down to 112. Window 63
            // lands at x = 7 * 180 = 1260, y = 7 * 112 = 784, leaving 4 pixels free at the bottom.
            w->setGeometry((i % 8) * 180, (i / 8) * 112, 180, 112);
            Tesra_Client_CreatePlayWindow(i, reinterpret_cast<uintptr_t>(w), 0);
        }
        stack.addWidget(page);
        stack.addWidget(other);
        stack.resize(1440, 900);
        stack.show();
        RunEvents(100);
        const std::vector<int64_t> before = PaintedNow();
        for (int i = 0; i < kWindows; ++i)
            CGlobalLogic::Instance()->startPreview(device, i, i, 1);
        // The opening time itself is not kept. It only has to succeed, because a switch can be
        // timed only once all the windows are playing; otherwise plainSwitchMs stays -1.
        if (UntilAllPainted(before, Clock::now()) >= 0)
            figures.plainSwitchMs = SwitchBack(stack, page, other, true);
        else
            std::fprintf(stderr, "plain page: not every window painted\n");
        StopAll();
    }

    void LivePage(benchmark::State &state)
    {
        QStackedWidget stack;
        auto *live = new CRealPlayWidget(nullptr, 0);
        auto *other = new QWidget;
        stack.addWidget(live);
        stack.addWidget(other);
        stack.resize(1440 + 240, 900 + 120);
        stack.show();
        live->setWindowMode(kWindows);
        RunEvents(100);
        // Taken before playback starts, because the same window numbers may still carry counts
        // from the plain page.
        const std::vector<int64_t> before = PaintedNow();
        live->setActiveWindow(0);
        live->onPlayDevice(device, 1);
        figures.opened = 0;
        // Each comparison adds 0 or 1, so this counts the windows the program lists as playing
        // this device.
        for (const PlayWindowInfo &entry : CGlobalData::Instance()->getPlayWindows())
            figures.opened += entry.device == device;
        if (UntilAllPainted(before, Clock::now()) < 0) {
            state.SkipWithError("not every window painted");
            StopAll();
            return;
        }
        // Keeps the cost of opening 64 streams out of the CPU figure, which is meant for steady
        // playing.
        RunEvents(1000);
        const std::vector<int64_t> start = PaintedNow();
        const double cpuStart = CpuSeconds();
        const auto wallStart = Clock::now();
        RunEvents(kMeasureMs);
        const double cpu = CpuSeconds() - cpuStart;
        // The elapsed time is measured rather than assumed to be kMeasureMs, since handling events
        // can overrun the interval and more frames are sent meanwhile.
        const double seconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
        const std::vector<int64_t> end = PaintedNow();
        int64_t painted = 0;
        for (int i = 0; i < kWindows; ++i)
            painted += end[size_t(i)] - start[size_t(i)];
        // For example, 0.72 s of CPU over 2880 painted frames gives 250 us per frame. With nothing
        // painted the figure is 0 instead of a division by zero.
        figures.cpuUsPerFrame = painted ? cpu * 1e6 / double(painted) : 0;
        // Over exactly 3 seconds, 15 * 3 * 64 = 2880 frames are sent, so 2736 painted give 0.95.
        // Frames falling at the edges of the interval can move the share slightly, even above 1.
        figures.paintedOfSent = double(painted) / (double(kRate) * seconds * kWindows);
        // Only window 0 is sampled for the sizes in the report. It is read before StopAll, while
        // the stream is still open.
        PLIMSOR_STATISTICS stats {};
        PLIMSOR_GetStatistics(0, &stats);
        decodedSize = QSize(stats.nWidth, stats.nHeight);
        paintedSize = QSize(stats.nPaintedWidth, stats.nPaintedHeight);
        // The floor again, right after: the machine's load moves it.
        double floorCpu = 0;
        int64_t floorFrames = 0;
        // Uses the same stream and the same count argument as BareDecode, so that the two floors
        // can be averaged.
        livebench::DecodeOnce(stream, &floorCpu, &floorFrames, 10);
        figures.floorAfterUs = floorFrames ? floorCpu * 1e6 / double(floorFrames) : 0;
        // The page switches rendering off and on itself when hidden and shown.
        figures.switchMs = SwitchBack(stack, live, other, false);
        state.counters["cpu_us_per_frame"] = benchmark::Counter(figures.cpuUsPerFrame);
        state.counters["painted_of_sent"] = benchmark::Counter(figures.paintedOfSent);
        state.counters["switch_ms"] = benchmark::Counter(figures.switchMs);
        StopAll();
    }
};

// Benchmark functions receive only their State, so they reach the set-up through this pointer. It
// refers to a local of main, which sets it before anything runs.
Setup *g_setup = nullptr;

void BareDecode(benchmark::State &state)
{
    double cpu = 0;
    int64_t frames = 0;
    for (auto _ : state)
        livebench::DecodeOnce(g_setup->stream, &cpu, &frames, 10);
    // Set by hand as frames per second of CPU time, not wall time. The report in main reads this
    // rate back and inverts it: 4000 frames per CPU second become 250 us per frame.
    state.counters["items_per_second"] = benchmark::Counter(cpu > 0 ? double(frames) / cpu : 0);
}

void PlainPageSwitch(benchmark::State &state)
{
    for (auto _ : state)
        g_setup->PlainPage();
    state.counters["switch_ms"] = benchmark::Counter(g_setup->figures.plainSwitchMs);
}

void LivePage64(benchmark::State &state)
{
    for (auto _ : state)
        g_setup->LivePage(state);
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, since Qt chooses its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Created after the application object, and so destroyed before it, because the set-up already
    // runs the event loop.
    Setup setup;
    if (!setup.Start()) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    g_setup = &setup;
    benchmark::RegisterBenchmark("BareDecodeSub", BareDecode)->Iterations(3)->Unit(benchmark::kMillisecond);
    // The page benchmarks are fixed at one iteration because each run opens and stops all 64
    // streams and overwrites the same figures.
    benchmark::RegisterBenchmark("PlainPageSwitch", PlainPageSwitch)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LivePage64", LivePage64)->Iterations(1)->Unit(benchmark::kMillisecond);
    const int result = RunBenchmarks(argc, argv, [&setup](const CRateReporter &reporter) {
        // The name must match the registered one exactly. The result is empty if that benchmark
        // did not run, for instance when filtered out.
        const auto bare = reporter.Rate("BareDecodeSub");
        const Figures &f = setup.figures;
        const double beforeUs = bare && *bare > 0 ? 1e6 / *bare : 0;
        // Floors of 240 us before and 260 us after give 250 us. Without a figure from after the
        // page, the first stands alone; without one from before, the floor is 0 and the ratio
        // prints as 0.
        const double floorUs = beforeUs > 0 && f.floorAfterUs > 0 ? (beforeUs + f.floorAfterUs) / 2 : beforeUs;
        std::printf("stream %dx%d, %zu pictures in whole groups; windows decode %dx%d and paint %dx%d; bare "
                    "decoding %.0f us before the page, %.0f us after\n",
            setup.streamSize.width(), setup.streamSize.height(), setup.stream.size(), setup.decodedSize.width(),
            setup.decodedSize.height(), setup.paintedSize.width(), setup.paintedSize.height(), beforeUs,
            f.floorAfterUs);
        std::printf("live page, %d of 64 windows opened: painted %.1f%% of sent (target 100%%)\n", f.opened,
            100 * f.paintedOfSent);
        std::printf("CPU per painted frame %.0f us, bare decoding %.0f us, ratio %.2f (target 1.10)\n", f.cpuUsPerFrame,
            floorUs, floorUs > 0 ? f.cpuUsPerFrame / floorUs : 0);
        std::printf("switch back to a frame in all windows %.1f ms, plain-widget page %.1f ms, ratio %.2f "
                    "(target under 200 ms)\n",
            f.switchMs, f.plainSwitchMs, f.plainSwitchMs > 0 ? f.switchMs / f.plainSwitchMs : 0);
    });
    // The singletons are torn down only after the report has been printed, and while the
    // application object still exists.
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return result;
}
