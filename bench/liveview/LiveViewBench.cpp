// Live video through the client library into offscreen windows (or an X
// display's, when DISPLAY is set), from the simulator, against its floors in
// the same run:
//   - CPU per painted frame: the whole process (receiving, decoding,
//     converting and scaling to the window, the draw callback, painting) per
//     picture painted, while N windows play, against bare libavcodec decoding
//     of the same channel's stream, captured from the device first, with the
//     thread settings the player takes for it (one thread up to 1920x1088);
//     sub streams (320x180, 15 frames a second) in N = 1, 16 and 64 windows of
//     a 1440x900 page, and main streams of 1920x1080 (25 frames a second) in 1
//     and 4 windows of 960x540 (a 1920x1080 page for 4);
//   - frames painted against frames sent (the device paces its streams, so
//     sent = its frame rate x the time x N; frames decoded as a check);
//   - time from Tesra_Client_StartPreview to the first painted picture, the
//     median window and the slowest, against the device library's own first
//     frame (Ravok_RealPlay to the first frame of the data callback);
//   - resident memory per playing window (process growth / N), beside the
//     heap a bare 1920x1080 decoder holds;
//   - the four 1920x1080 windows beside mpv with its software output, when
//     mpv is installed and there is an X display.
// BENCH_MEASURE_MS lengthens each measuring window (for a profile).
#include "BenchMain.h"
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "Plimsor.h"
#include "Ravok.h"
#include "TesraLink.h"

#include "CPrivateFrameHead.h"
#include "LiveBenchKit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using livebench::CpuSeconds;
using livebench::RunEvents;

constexpr const char *kPassword = "bench";
constexpr int kSubChannels = 64;
constexpr int kBigChannels = 4;
constexpr int kSubRate = 15;
constexpr int kBigRate = 25;
// The measuring window; BENCH_MEASURE_MS lengthens it for a profile.
int MeasureMs()
{
    const int ms = qEnvironmentVariableIntValue("BENCH_MEASURE_MS");
    return ms > 0 ? ms : 3000;
}

using Clock = std::chrono::steady_clock;

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

PLIMSOR_STATISTICS Statistics(int window)
{
    PLIMSOR_STATISTICS stats {};
    PLIMSOR_GetStatistics(window, &stats);
    return stats;
}

// The video payloads of one channel's stream as the device sends it.
struct Capture
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> payloads;
    Clock::time_point first;
    bool firstSeen = false;

    static int OnData(int, int, unsigned char *buffer, int size, intptr_t user)
    {
        auto *self = reinterpret_cast<Capture *>(user);
        privateframe::FrameHead head;
        if (CPrivateFrameHead::Read(buffer, size_t(size), head) != CPrivateFrameHead::ReadHead)
            return 1;
        const size_t headSize = CPrivateFrameHead::HeadSize(head.kind);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            if (!self->firstSeen) {
                self->first = Clock::now();
                self->firstSeen = true;
            }
            if ((head.kind == privateframe::KindKey || head.kind == privateframe::KindVideo)
                && size_t(size) >= headSize + head.length)
                self->payloads.emplace_back(buffer + headSize, buffer + headSize + head.length);
        }
        self->changed.notify_all();
        return 1;
    }
    bool WaitFor(size_t frames)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return payloads.size() >= frames; });
    }
};

struct Setup
{
    CTempHome home;
    CDevsimFixture sim;
    int subDevice = 0; // library ids
    int bigDevice = 0;
    std::vector<std::vector<uint8_t>> subStream;
    std::vector<std::vector<uint8_t>> bigStream;
    std::vector<double> sdkFirstFrameMs;
    std::unique_ptr<QWidget> page;
    std::vector<std::unique_ptr<QWidget>> windows; // children of the page, gone before it

    bool Start()
    {
        const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kPassword } } };
        const QJsonArray devices {
            QJsonObject { { "users", users }, { "analogChannels", kSubChannels },
                { "channelDefaults", QJsonObject { { "audio", false } } } },
            QJsonObject { { "users", users }, { "analogChannels", kBigChannels },
                { "channelDefaults",
                    QJsonObject {
                        { "audio", false }, { "main", QJsonObject { { "width", 1920 }, { "height", 1080 } } } } } },
        };
        std::string error;
        if (!sim.Start(QJsonObject { { "devices", devices } }, &error) || sim.Devices().size() != 2) {
            std::fprintf(stderr, "devsim: %s\n", error.c_str());
            return false;
        }
        return CaptureStreams() && StartLibrary();
    }

    const CDevsimFixture::Device &Sim(int index) const
    {
        for (const CDevsimFixture::Device &d : sim.Devices())
            if (d.index == index)
                return d;
        return sim.Devices().front();
    }

    // Before the library starts: the streams for the floors, and the device
    // library's own first frames.
    bool CaptureStreams()
    {
        Ravok_Init(nullptr, 0);
        bool ok = true;
        for (int index : { 0, 1 }) {
            const CDevsimFixture::Device &d = Sim(index);
            Ravok_DeviceInfo info {};
            int code = 0;
            const int login
                = Ravok_Login(d.address.c_str(), d.port, "admin", kPassword, &info, &code, RAVOK_CONNECT_TCP);
            if (login <= 0) {
                std::fprintf(stderr, "log-in failed: %d\n", code);
                ok = false;
                break;
            }
            const Ravok_ClientInfo request { 0, index == 0 ? RAVOK_STREAM_SUB : RAVOK_STREAM_MAIN, { 0, 0, 0 } };
            for (int round = 0; round < (index == 0 ? 10 : 1); ++round) {
                Capture capture;
                const auto start = Clock::now();
                const int stream = Ravok_RealPlay(login, &request);
                if (stream <= 0) {
                    ok = false;
                    break;
                }
                Ravok_SetRealDataCallBack(stream, &Capture::OnData, reinterpret_cast<intptr_t>(&capture));
                const size_t frames = round > 0 ? 1 : index == 0 ? 60 : 100;
                ok = capture.WaitFor(frames) && ok;
                Ravok_StopRealPlay(stream);
                std::lock_guard<std::mutex> lock(capture.mutex);
                if (index == 0)
                    sdkFirstFrameMs.push_back(std::chrono::duration<double, std::milli>(capture.first - start).count());
                if (round == 0)
                    (index == 0 ? subStream : bigStream) = capture.payloads;
            }
            ok = WarmChannels(login, index == 0 ? kSubChannels : kBigChannels, request.Stream) && ok;
            Ravok_Logout(login);
        }
        Ravok_Cleanup();
        return ok;
    }

    // A device encodes every channel all the time, where the simulator starts
    // a channel's encoder for its first viewer (tens of milliseconds each).
    // Each channel plays once first, so that the openings measured wait for
    // the client and the device's answers, not for encoders starting.
    static bool WarmChannels(int login, int channels, int stream)
    {
        std::vector<std::unique_ptr<Capture>> captures;
        std::vector<int> streams;
        for (int channel = 0; channel < channels; ++channel) {
            const Ravok_ClientInfo request { channel, stream, { 0, 0, 0 } };
            const int handle = Ravok_RealPlay(login, &request);
            if (handle <= 0)
                return false;
            captures.push_back(std::make_unique<Capture>());
            Ravok_SetRealDataCallBack(handle, &Capture::OnData, reinterpret_cast<intptr_t>(captures.back().get()));
            streams.push_back(handle);
        }
        bool ok = true;
        for (const auto &capture : captures)
            ok = capture->WaitFor(1) && ok;
        for (int handle : streams)
            Ravok_StopRealPlay(handle);
        return ok;
    }

    bool StartLibrary()
    {
        if (Tesra_Client_Init(0, nullptr, 0, 0) != 0 || Tesra_Client_UserLogin("admin", "quast", 0, nullptr) != 1)
            return false;
        for (int index : { 0, 1 }) {
            const CDevsimFixture::Device &d = Sim(index);
            const int id = Tesra_Client_AddDeviceByIP(
                d.address.c_str(), d.port, "admin", kPassword, 0, index == 0 ? "Sub" : "Big", 0, 0, 2, 1);
            if (id <= 0)
                return false;
            (index == 0 ? subDevice : bigDevice) = id;
            Tesra_Client_DeviceLoginOrLogout(id, true);
        }
        // The log-ins run on the library's threads.
        for (int i = 0; i < 100; ++i) {
            Tesra_DeviceInfo a {}, b {};
            Tesra_Client_GetDeviceInfo(subDevice, &a);
            Tesra_Client_GetDeviceInfo(bigDevice, &b);
            if (a.LoginHandle > 0 && b.LoginHandle > 0)
                return true;
            RunEvents(100);
        }
        return false;
    }

    // Windows 0 .. n-1 of this size in a grid on one page, as a live-view
    // page holds them, registered as live windows.
    void MakeWindows(int n, int columns, int width, int height)
    {
        windows.clear();
        page.reset();
        RunEvents(50);
        page = std::make_unique<QWidget>();
        const int rows = (n + columns - 1) / columns;
        page->resize(columns * width, rows * height);
        for (int i = 0; i < n; ++i) {
            windows.push_back(std::make_unique<QWidget>(page.get()));
            windows.back()->setGeometry((i % columns) * width, (i / columns) * height, width, height);
            Tesra_Client_CreatePlayWindow(i, reinterpret_cast<uintptr_t>(windows.back().get()), 0);
        }
        page->show();
        RunEvents(50);
    }

    void StopAll(int n, int simIndex)
    {
        for (int i = 0; i < n; ++i)
            Tesra_Client_StopPreviewByWnd(i, 0);
        for (int i = 0; i < 100 && sim.LiveViewers(simIndex) != 0; ++i)
            RunEvents(50);
    }
};

Setup *g_setup = nullptr;
double g_bigDecoderHeldMiB = 0; // what a bare 1920x1080 decoder holds

// Bare decoding of a captured stream on one thread: CPU per frame.
template <bool Big> void BareDecode(benchmark::State &state)
{
    const auto &payloads = Big ? g_setup->bigStream : g_setup->subStream;
    double cpu = 0;
    int64_t frames = 0;
    double held = 0;
    for (auto _ : state)
        livebench::DecodeOnce(payloads, &cpu, &frames, 1, &held);
    state.counters["decoder_heap_mib"] = benchmark::Counter(held);
    if (Big)
        g_bigDecoderHeldMiB = held;
    state.counters["items_per_second"] = benchmark::Counter(cpu > 0 ? double(frames) / cpu : 0);
    state.counters["cpu_us_per_frame"] = benchmark::Counter(frames ? cpu * 1e6 / double(frames) : 0);
}

struct PlayFigures
{
    double cpuUsPerFrame = 0;
    double paintedOfSent = 0;
    double paintedOfDecoded = 0;
    double firstFrameMs = 0; // median window
    double lastFirstFrameMs = 0; // the slowest window
    double residentMiBPerWindow = 0;
};
std::map<std::string, PlayFigures> g_play;

// N windows playing one stream kind through the library.
template <bool Big> void Play(benchmark::State &state)
{
    const int n = int(state.range(0));
    Setup &setup = *g_setup;
    const int columns = Big ? 2 : n == 1 ? 1 : n <= 16 ? 4 : 8;
    const int width = Big ? 960 : 1440 / columns;
    const int height = Big ? 540 : 900 / columns;
    const int device = Big ? setup.bigDevice : setup.subDevice;
    const int rate = Big ? kBigRate : kSubRate;
    PlayFigures figures;
    for (auto _ : state) {
        setup.MakeWindows(n, columns, width, height);
        const long residentBefore = ResidentKiB();
        std::vector<Clock::time_point> started(static_cast<size_t>(n));
        std::vector<double> firstMs(size_t(n), -1);
        // A port's statistics start again when its new stream opens.
        std::vector<int64_t> earlier(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            earlier[size_t(i)] = Statistics(i).nPaintedFrames;
        for (int i = 0; i < n; ++i) {
            started[size_t(i)] = Clock::now();
            Tesra_Client_StartPreview(device, i, i, Big ? 0 : 1, 0);
        }
        // Until every window has painted a picture.
        int painted = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (painted < n && Clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            for (int i = 0; i < n; ++i) {
                const int64_t now = Statistics(i).nPaintedFrames;
                const int64_t old = earlier[size_t(i)];
                if (firstMs[size_t(i)] < 0 && now > 0 && (old == 0 || now < old)) {
                    firstMs[size_t(i)]
                        = std::chrono::duration<double, std::milli>(Clock::now() - started[size_t(i)]).count();
                    ++painted;
                }
            }
        }
        if (painted < n) {
            state.SkipWithError("not every window painted");
            setup.StopAll(n, Big ? 1 : 0);
            return;
        }
        RunEvents(1000); // past the start
        std::vector<PLIMSOR_STATISTICS> before(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            before[size_t(i)] = Statistics(i);
        const double cpuStart = CpuSeconds();
        const auto wallStart = Clock::now();
        RunEvents(MeasureMs());
        const double cpu = CpuSeconds() - cpuStart;
        const double seconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
        int64_t paintedFrames = 0;
        int64_t decodedFrames = 0;
        for (int i = 0; i < n; ++i) {
            const PLIMSOR_STATISTICS after = Statistics(i);
            paintedFrames += after.nPaintedFrames - before[size_t(i)].nPaintedFrames;
            decodedFrames += after.nDecodedFrames - before[size_t(i)].nDecodedFrames;
        }
        const long residentAfter = ResidentKiB();
        figures.cpuUsPerFrame = paintedFrames ? cpu * 1e6 / double(paintedFrames) : 0;
        figures.paintedOfSent = double(paintedFrames) / (double(rate) * seconds * n);
        figures.paintedOfDecoded = decodedFrames ? double(paintedFrames) / double(decodedFrames) : 0;
        std::sort(firstMs.begin(), firstMs.end());
        figures.firstFrameMs = firstMs[firstMs.size() / 2];
        figures.lastFirstFrameMs = firstMs.back();
        figures.residentMiBPerWindow = double(residentAfter - residentBefore) / 1024.0 / n;
        state.counters["items_per_second"] = benchmark::Counter(cpu > 0 ? double(paintedFrames) / cpu : 0);
        state.counters["cpu_us_per_frame"] = benchmark::Counter(figures.cpuUsPerFrame);
        state.counters["painted_of_sent"] = benchmark::Counter(figures.paintedOfSent);
        state.counters["first_frame_ms"] = benchmark::Counter(figures.firstFrameMs);
        state.counters["last_first_frame_ms"] = benchmark::Counter(figures.lastFirstFrameMs);
        state.counters["rss_mib_per_window"] = benchmark::Counter(figures.residentMiBPerWindow);
        setup.StopAll(n, Big ? 1 : 0);
    }
    g_play[std::string(Big ? "Big" : "Sub") + "/" + std::to_string(n)] = figures;
}

// The 2x2 job of 1920x1080 streams beside mpv with its software output
// (x11): four players of the captured stream, each in a 960x540 window on the
// same X display, every frame shown (no frame dropping), at 25 frames a
// second; their CPU over a steady stretch per frame shown. Needs mpv and an X
// display (the benchmark then runs its own windows there too).
bool IsIdr(const std::vector<uint8_t> &payload)
{
    for (size_t i = 0; i + 3 < payload.size(); ++i) {
        if (payload[i] == 0 && payload[i + 1] == 0 && payload[i + 2] == 1) {
            const int type = payload[i + 3] & 0x1F;
            if (type == 5)
                return true;
            if (type == 1)
                return false;
        }
    }
    return false;
}

double ProcessCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis: state is the third.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks; // utime, stime
}

void ComparePeer(double vistrelUsPerFrame)
{
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty()) {
        std::printf("1920x1080 4 beside mpv: skipped, mpv is not installed (apt-get install mpv)\n");
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("1920x1080 4 beside mpv: skipped, no X display (run the benchmark under xvfb-run -a -s "
                    "\"-screen 0 1920x1080x24\")\n");
        return;
    }
    if (vistrelUsPerFrame <= 0) {
        std::printf("1920x1080 4 beside mpv: skipped, no figure of the program's own\n");
        return;
    }
    // Whole groups of pictures of the captured stream, over and over: ten seconds.
    const auto &payloads = g_setup->bigStream;
    std::vector<bool> keys;
    for (const auto &payload : payloads)
        keys.push_back(IsIdr(payload));
    const auto groups = livebench::WholeGroups(payloads, keys);
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("stream.h264"));
    QFile file(path);
    if (groups.empty() || !file.open(QIODevice::WriteOnly)) {
        std::printf("1920x1080 4 beside mpv: skipped, no whole group of pictures captured\n");
        return;
    }
    constexpr int kSeconds = 10;
    int written = 0;
    while (written < kSeconds * kBigRate) {
        for (const auto &payload : groups) {
            file.write(reinterpret_cast<const char *>(payload.data()), qint64(payload.size()));
            ++written;
        }
    }
    file.close();
    std::vector<std::unique_ptr<QProcess>> players;
    for (int i = 0; i < 4; ++i) {
        players.push_back(std::make_unique<QProcess>());
        QProcess &player = *players.back();
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.setStandardOutputFile(QProcess::nullDevice());
        player.start(mpv,
            { QStringLiteral("--no-config"), QStringLiteral("--vo=x11"), QStringLiteral("--hwdec=no"),
                QStringLiteral("--no-audio"), QStringLiteral("--framedrop=no"), QStringLiteral("--really-quiet"),
                QStringLiteral("--no-input-default-bindings"), QStringLiteral("--osc=no"),
                QStringLiteral("--demuxer-lavf-format=h264"), QStringLiteral("--fps=%1").arg(kBigRate),
                QStringLiteral("--geometry=960x540+%1+%2").arg((i % 2) * 960).arg((i / 2) * 540),
                QStringLiteral("--autofit=960x540"), path });
    }
    for (auto &player : players) {
        if (!player->waitForStarted(5000)) {
            std::printf("1920x1080 4 beside mpv: skipped, mpv did not start\n");
            return;
        }
    }
    // A steady stretch: from the second second to the eighth.
    const auto started = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double before = 0;
    for (auto &player : players)
        before += ProcessCpuSeconds(player->processId());
    constexpr int kMeasured = 6;
    std::this_thread::sleep_for(std::chrono::seconds(kMeasured));
    double after = 0;
    for (auto &player : players)
        after += ProcessCpuSeconds(player->processId());
    bool inTime = true;
    for (auto &player : players) {
        inTime = player->waitForFinished(30000) && inTime;
        inTime = player->exitCode() == 0 && inTime;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const double frames = double(kMeasured * kBigRate * 4);
    const double mpvUs = (after - before) * 1e6 / frames;
    std::printf("1920x1080 4 beside mpv (software output, every frame shown): this program %.0f us per painted "
                "frame, mpv %.0f us per shown frame, ratio %.2f%s\n",
        vistrelUsPerFrame, mpvUs, mpvUs > 0 ? vistrelUsPerFrame / mpvUs : 0,
        inTime && seconds < kSeconds + 2 ? "" : " (mpv fell behind or failed: its figure is low)");
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen windows, or an X display's when there is one (for the
    // comparison with a player that needs it).
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Setup setup;
    if (!setup.Start()) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    g_setup = &setup;
    benchmark::RegisterBenchmark("BareDecodeSub", BareDecode<false>)->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BareDecode1080p", BareDecode<true>)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlaySub", Play<false>)
        ->Arg(1)
        ->Arg(16)
        ->Arg(64)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Play1080p", Play<true>)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);
    const int result = RunBenchmarks(argc, argv, [&setup](const CRateReporter &reporter) {
        const auto bareSub = reporter.Rate("BareDecodeSub");
        const auto bareBig = reporter.Rate("BareDecode1080p");
        std::vector<double> sdk = setup.sdkFirstFrameMs;
        std::sort(sdk.begin(), sdk.end());
        const double sdkFirst = sdk.empty() ? 0 : sdk[sdk.size() / 2];
        for (const auto &entry : g_play) {
            const bool big = entry.first.rfind("Big", 0) == 0;
            const int n = std::stoi(entry.first.substr(entry.first.find('/') + 1));
            const auto &bare = big ? bareBig : bareSub;
            const double floorUs = bare && *bare > 0 ? 1e6 / *bare : 0;
            const PlayFigures &f = entry.second;
            // The targets: 16 and 64 sub streams within 1.2 times the floor,
            // four 1920x1080 within 1.15; the first picture of every window
            // within 150 ms for one, 300 for 16, 600 for 64; a 1920x1080
            // window within 15 MB.
            const double ratioTarget = big ? (n == 4 ? 1.15 : 0) : (n >= 16 ? 1.20 : 0);
            const double firstTarget = big ? 0 : n == 1 ? 150 : n == 16 ? 300 : 600;
            char ratioText[32] = "no target";
            if (ratioTarget > 0)
                std::snprintf(ratioText, sizeof(ratioText), "target %.2f", ratioTarget);
            char firstText[32] = "no target";
            if (firstTarget > 0)
                std::snprintf(firstText, sizeof(firstText), "target %.0f", firstTarget);
            std::printf(
                "%s %d: CPU per painted frame %.0f us, bare decoding %.0f us, ratio %.2f (%s); "
                "painted %.1f%% of sent (%.1f%% of decoded); first picture median %.1f ms, slowest window "
                "%.1f ms (%s; device library's first frame %.1f ms); resident %.1f MiB = %.1f MB per window%s\n",
                big ? "1920x1080" : "sub stream", n, f.cpuUsPerFrame, floorUs,
                floorUs > 0 ? f.cpuUsPerFrame / floorUs : 0, ratioText, 100 * f.paintedOfSent, 100 * f.paintedOfDecoded,
                f.firstFrameMs, f.lastFirstFrameMs, firstText, sdkFirst, f.residentMiBPerWindow,
                f.residentMiBPerWindow * 1.048576, big ? " (target 15 MB)" : "");
        }
        if (g_bigDecoderHeldMiB > 0)
            std::printf("a bare 1920x1080 decoder alone holds %.1f MiB = %.1f MB of heap\n", g_bigDecoderHeldMiB,
                g_bigDecoderHeldMiB * 1.048576);
        const auto four = g_play.find("Big/4");
        ComparePeer(four != g_play.end() ? four->second.cpuUsPerFrame : 0);
        if (g_play.empty())
            std::printf("no result\n");
    });
    Tesra_Client_UnInit();
    return result;
}
