// ONVIF live streams against the maker's path, both from one simulator with
// the same channel (640x360 at 25 frames a second):
//   - first frame: from the live request (Pelvane_RealPlay: stream address,
//     RTSP set-up with digest authentication, RTP; Ravok_RealPlay: the
//     device protocol's stream connection) until the first whole frame
//     reaches the data callback; the log-ins are made once, before;
//   - CPU per frame: the client process's CPU time while it receives and
//     repacks (ONVIF: libavformat's RTSP demuxer and the private heads; maker:
//     the frame reader) 100 frames of a running stream, divided by 100.
// The maker's path is the floor; the ratios are ONVIF over maker.
#include "CDevsimFixture.h"
#include "CRateReporter.h"
#include "Pelvane.h"
#include "Ravok.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

// One password goes into the simulator's user list and into both log-ins, so a change here keeps
// them in step.
constexpr const char *kPassword = "bench";
// At 25 frames a second one pass of 100 frames lasts about 4 s. WaitFor gives up after 20 s, so a
// value near 500 would make a healthy stream look stalled.
constexpr int kFrames = 100;

struct Counter
{
    std::mutex lock;
    std::condition_variable changed;
    int frames = 0;

    // The count changes under the lock, so a waiter can't miss it between testing and sleeping.
    // The notify comes after the lock is released, so the woken thread need not block on it again.
    void Add()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            ++frames;
        }
        changed.notify_all();
    }
    // True as soon as at least count frames have come since the last Reset, at once if they are
    // already there; false after 20 s. Testing the count rather than the wake-up covers spurious
    // wake-ups and frames that came before the wait.
    bool WaitFor(int count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), [&] { return frames >= count; });
    }
    void Reset()
    {
        std::lock_guard<std::mutex> guard(lock);
        frames = 0;
    }
    // Static because the library takes a plain function pointer; the counter's address travels in
    // user. The data is not looked at: one call is one frame.
    static int Onvif(int, const Pelvane_FrameInfo *, const unsigned char *, int, intptr_t user)
    {
        reinterpret_cast<Counter *>(user)->Add();
        return 1;
    }
    static int Maker(int, int, unsigned char *, int, intptr_t user)
    {
        reinterpret_cast<Counter *>(user)->Add();
        return 1;
    }
};

// CPU time of the whole process, summed over its threads. Work done on library threads is
// therefore counted while the benchmark thread sleeps in WaitFor.
double CpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Setup
{
    CDevsimFixture sim;
    int onvif = 0;
    int maker = 0;

    bool Start()
    {
        const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kPassword } } };
        // Both devices get this same channel, so the two paths differ in protocol and not in
        // picture size or frame rate.
        const QJsonObject channel { { "audio", false },
            { "main", QJsonObject { { "width", 640 }, { "height", 360 }, { "frameRate", 25 } } } };
        const QJsonArray devices {
            QJsonObject { { "users", users }, { "analogChannels", 1 }, { "channelDefaults", channel } },
            QJsonObject { { "vendor", 1 }, { "users", users }, { "analogChannels", 1 }, { "channelDefaults", channel } }
        };
        std::string error;
        // The two fixed indexes below rely on exactly two devices being listed.
        if (!sim.Start(QJsonObject { { "devices", devices } }, &error) || sim.Devices().size() != 2) {
            std::fprintf(stderr, "devsim: %s\n", error.c_str());
            return false;
        }
        // The order of the list is not relied on: the entry with index 0 is used for the maker's
        // path and the other for ONVIF.
        const CDevsimFixture::Device *makerDevice = &sim.Devices()[0];
        const CDevsimFixture::Device *onvifDevice = &sim.Devices()[1];
        if (makerDevice->index != 0) {
            std::swap(makerDevice, onvifDevice);
        }
        Ravok_Init(nullptr, 0);
        Pelvane_Init();
        Ravok_DeviceInfo info {};
        int code = 0;
        maker = Ravok_Login(
            makerDevice->address.c_str(), makerDevice->port, "admin", kPassword, &info, &code, RAVOK_CONNECT_TCP);
        onvif = Pelvane_Login(onvifDevice->address.c_str(), onvifDevice->port, "admin", kPassword, 0, 0, 0, &code);
        if (maker <= 0 || onvif <= 0) {
            std::fprintf(stderr, "log-in failed: maker %d, ONVIF %d\n", maker, onvif);
            return false;
        }
        return true;
    }
    // The body of a destructor runs before the members are destroyed, so both client libraries are
    // shut down while sim still exists.
    ~Setup()
    {
        Pelvane_Cleanup();
        Ravok_Cleanup();
    }

    // Starts a stream with its callback counting into counter; 0 on failure.
    int StartOnvif(Counter &counter)
    {
        return Pelvane_RealPlay(
            onvif, Pelvane_ClientInfo { 0, 0, {} }, &Counter::Onvif, reinterpret_cast<intptr_t>(&counter));
    }
    void StopOnvif(int stream) { Pelvane_StopRealPlay(stream); }
    // The callback is attached only after the stream has been opened, unlike ONVIF, where it goes
    // in with the request. Frames delivered before it is attached are not counted.
    int StartMaker(Counter &counter)
    {
        const Ravok_ClientInfo request { 0, RAVOK_STREAM_MAIN, { 0, 0, 0 } };
        const int stream = Ravok_RealPlay(maker, &request);
        if (stream > 0) {
            Ravok_SetRealDataCallBack(stream, &Counter::Maker, reinterpret_cast<intptr_t>(&counter));
        }
        return stream;
    }
    void StopMaker(int stream) { Ravok_StopRealPlay(stream); }
};

// Set in main after Start has succeeded and before the benchmarks run; they reach the log-ins
// through it.
Setup *g_setup = nullptr;

template <bool Onvif> void FirstFrame(benchmark::State &state)
{
    for (auto _ : state) {
        // A new counter for each pass, so a frame of the previous stream can't end this wait.
        Counter counter;
        const int stream = Onvif ? g_setup->StartOnvif(counter) : g_setup->StartMaker(counter);
        if (stream <= 0 || !counter.WaitFor(1)) {
            state.SkipWithError("no first frame");
            return;
        }
        // Stopping the stream is not part of the first-frame time. It happens before counter goes
        // out of scope, as the stream's callback holds its address.
        state.PauseTiming();
        Onvif ? g_setup->StopOnvif(stream) : g_setup->StopMaker(stream);
        state.ResumeTiming();
    }
    // One item per pass makes the rate first frames per second, which main turns back into a time:
    // 4 per second is 250 ms.
    state.SetItemsProcessed(int64_t(state.iterations()));
}

template <bool Onvif> void CpuPerFrame(benchmark::State &state)
{
    Counter counter;
    const int stream = Onvif ? g_setup->StartOnvif(counter) : g_setup->StartMaker(counter);
    // Ten frames must arrive first, so that the cost of opening the stream stays out of the CPU
    // figure.
    if (stream <= 0 || !counter.WaitFor(10)) {
        state.SkipWithError("no stream");
        return;
    }
    double cpu = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // Drops the frames counted since the last pass. Without it the count would already stand
        // at 100 or more and the next wait would return at once.
        counter.Reset();
        const double start = CpuSeconds();
        if (!counter.WaitFor(kFrames)) {
            state.SkipWithError("the stream stalled");
            break;
        }
        // The sum comes from the process clock; the time the benchmark library itself measures
        // does not enter the figure.
        cpu += CpuSeconds() - start;
        frames += kFrames;
    }
    // Reached after a stall too, since the loop is left with break; the stream is stopped before
    // counter is destroyed.
    Onvif ? g_setup->StopOnvif(stream) : g_setup->StopMaker(stream);
    // Frames per CPU second: the ratio below turns it into CPU per frame.
    state.counters["items_per_second"] = benchmark::Counter(cpu > 0 ? double(frames) / cpu : 0);
    // With 0.06 s of CPU over 300 frames this gives 200 us, and the rate above 5000 frames per CPU
    // second. Both fall back to 0 when there is nothing to divide by.
    state.counters["cpu_us_per_frame"] = benchmark::Counter(frames ? cpu * 1e6 / double(frames) : 0);
}

} // namespace

int main(int argc, char **argv)
{
    Setup setup;
    if (!setup.Start()) {
        return 1;
    }
    g_setup = &setup;
    // The benchmark thread mostly sleeps while it waits for the frame. Real time makes the 2 s
    // minimum count that waiting; by CPU time far more passes would be run.
    benchmark::RegisterBenchmark("OnvifFirstFrame", FirstFrame<true>)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("MakerFirstFrame", FirstFrame<false>)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    // The count is fixed because a pass takes about 4 s of waiting but little CPU time on this
    // thread: three passes are 300 frames in about 12 s.
    benchmark::RegisterBenchmark("OnvifCpuPerFrame", CpuPerFrame<true>)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MakerCpuPerFrame", CpuPerFrame<false>)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto onvifFirst = reporter.Rate("OnvifFirstFrame");
    const auto makerFirst = reporter.Rate("MakerFirstFrame");
    const auto onvifCpu = reporter.Rate("OnvifCpuPerFrame");
    const auto makerCpu = reporter.Rate("MakerCpuPerFrame");
    // The rates are inverses of times, so the ratio of times is the maker's rate over ONVIF's: 4
    // and 10 per second are 250 ms and 100 ms, ratio 2.50.
    if (onvifFirst && makerFirst) {
        std::printf("First frame: %.1f ms ONVIF (RTSP), %.1f ms maker; ratio %.2f\n", 1000.0 / *onvifFirst,
            1000.0 / *makerFirst, *makerFirst / *onvifFirst);
    }
    // CpuPerFrame reports a rate of 0 when no CPU time was measured, and both rates are divisors
    // here.
    if (onvifCpu && makerCpu && *onvifCpu > 0 && *makerCpu > 0) {
        std::printf("Client CPU per frame: %.0f us ONVIF, %.0f us maker; ratio %.2f\n", 1e6 / *onvifCpu,
            1e6 / *makerCpu, *makerCpu / *onvifCpu);
    }
    if (!onvifFirst || !makerFirst || !onvifCpu || !makerCpu) {
        std::printf("no result\n");
    }
    benchmark::Shutdown();
    return 0;
}
