// Remote seek: from the maker adapter's SeekPlayback on a running playback
// of a time span to the first frame of the new time in its data callback,
// against its floor, a fresh PlaybackByTime started at that time up to its
// first frame. Seeks alternate between two times far apart, so frames still
// on their way from before a seek never count; every recording is encoded
// once before the measured runs. Both report one item per run; the ratio is
// the seek's time over the fresh start's.
#include "BenchMain.h"
#include "CDevsimFixture.h"
#include "Trobble.h"
#include "adapters/CZelkConnect.h"
#include "adapters/SocketFactory.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr const char *kPassword = "bench";
constexpr const char *kSpanBegin = "2024-03-05 10:00:00";
constexpr int kSpanSeconds = 600;
// Seconds into the span the seeks alternate between.
constexpr int kTargets[2] = { 125, 437 };

int64_t Seconds(const char *local)
{
    return QDateTime::fromString(QString::fromLatin1(local), QStringLiteral("yyyy-MM-dd hh:mm:ss")).toSecsSinceEpoch();
}

QJsonObject SimConfig()
{
    const QJsonObject channel { { "channel", 0 }, { "audio", false },
        { "main",
            QJsonObject { { "width", 640 }, { "height", 360 }, { "frameRate", 25 }, { "keyFrameInterval", 25 } } },
        { "recordings",
            QJsonObject { { "until", "2024-03-05 12:00:00" }, { "daysBack", 1 }, { "fileSeconds", 60 } } } };
    const QJsonObject device { { "users",
                                   QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
        { "analogChannels", 1 }, { "channels", QJsonArray { channel } } };
    return QJsonObject { { "devices", QJsonArray { device } } };
}

// Watches a playback's frames for the first one of a wanted time.
class CFrameWatch
{
public:
    CFrameWatch()
        : m_reader(Trobble_Create(nullptr))
    { }
    ~CFrameWatch() { Trobble_Destroy(m_reader); }

    static int OnData(int, int, const unsigned char *buffer, int size, void *user)
    {
        auto *self = static_cast<CFrameWatch *>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        Trobble_InputData(self->m_reader, buffer, size);
        while (const TROBBLE_FRAME_INFO *frame = Trobble_GetNextFrame(self->m_reader)) {
            if (frame->nType != TROBBLE_FRAME_VIDEO || frame->nSubType != TROBBLE_VIDEO_KEY)
                continue;
            const QDateTime time(
                QDate(frame->nYear, frame->nMonth, frame->nDay), QTime(frame->nHour, frame->nMinute, frame->nSecond));
            if (time.isValid() && time.toSecsSinceEpoch() == self->m_wanted) {
                self->m_seen = true;
                self->m_changed.notify_all();
            }
        }
        return 1;
    }
    void Want(int64_t time)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wanted = time;
        m_seen = false;
    }
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_seen; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    void *m_reader;
    int64_t m_wanted = 0;
    bool m_seen = false;
};

struct Setup
{
    QTemporaryDir home;
    CDevsimFixture sim;
    std::shared_ptr<ISocketInterFace> adapter;
    int login = 0;
    int64_t begin = Seconds(kSpanBegin);

    bool Start()
    {
        qputenv("TESRA_HOME", home.path().toUtf8());
        std::string error;
        if (!sim.Start(SimConfig(), &error)) {
            fprintf(stderr, "bench_playback_seek: %s\n", error.c_str());
            return false;
        }
        adapter = getSocketInterface(0, 0);
        const CDevsimFixture::Device &device = sim.Devices().at(0);
        Tesra_DeviceInfo record {};
        std::strncpy(record.Address, device.address.c_str(), sizeof(record.Address) - 1);
        std::strncpy(record.UserName, "admin", sizeof(record.UserName) - 1);
        std::strncpy(record.Password, kPassword, sizeof(record.Password) - 1);
        record.Port = device.port;
        record.DeviceType = 2;
        Tesra_DeviceInfo target = record;
        login = adapter ? adapter->ConnectDevice(record, &target) : 0;
        if (login <= 0) {
            fprintf(stderr, "bench_playback_seek: no log-in\n");
            return false;
        }
        // The device encodes a recording when it is first played: both
        // targets once, before anything is timed.
        for (const int target : kTargets)
            if (FreshStart(target) < 0)
                return false;
        return true;
    }
    // A playback from `offset` seconds into the span to its first frame: the
    // time in seconds, or -1.
    double FreshStart(int offset)
    {
        CFrameWatch watch;
        watch.Want(begin + offset);
        const auto started = std::chrono::steady_clock::now();
        const int handle = adapter->PlaybackByTime(
            login, 0, begin + offset, begin + kSpanSeconds, nullptr, &CFrameWatch::OnData, &watch, 0, 0);
        const bool seen = handle > 0 && watch.Wait();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        adapter->StopPlayback(handle, 0, 0);
        return seen ? took.count() : -1;
    }
    ~Setup()
    {
        if (adapter && login > 0)
            adapter->DisconnectDevice(login);
        adapter.reset();
        releaseSocketInterface(0, 0);
        sim.Stop();
    }
};

Setup *g_setup = nullptr;

void RemoteSeek(benchmark::State &state)
{
    Setup &setup = *g_setup;
    CFrameWatch watch;
    const int handle = setup.adapter->PlaybackByTime(
        setup.login, 0, setup.begin, setup.begin + kSpanSeconds, nullptr, &CFrameWatch::OnData, &watch, 0, 0);
    if (handle <= 0) {
        state.SkipWithError("no playback");
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        const int target = kTargets[next++ % 2];
        watch.Want(setup.begin + target);
        const auto started = std::chrono::steady_clock::now();
        if (!setup.adapter->SeekPlayback(handle, target, 0, 0, 0) || !watch.Wait()) {
            state.SkipWithError("seek failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    setup.adapter->StopPlayback(handle, 0, 0);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The floor: a new playback of the span from the same times.
void FreshPlayback(benchmark::State &state)
{
    size_t next = 0;
    for (auto _ : state) {
        const double took = g_setup->FreshStart(kTargets[next++ % 2]);
        if (took < 0) {
            state.SkipWithError("fresh playback failed");
            break;
        }
        state.SetIterationTime(took);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

} // namespace

int main(int argc, char **argv)
{
    Setup setup;
    if (!setup.Start())
        return 1;
    g_setup = &setup;
    benchmark::RegisterBenchmark("RemoteSeek", RemoteSeek)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FreshPlayback", FreshPlayback)->UseManualTime()->Unit(benchmark::kMillisecond);
    return RunBenchmarks(argc, argv, [](const CRateReporter &reporter) {
        const auto seek = reporter.Rate("RemoteSeek");
        const auto fresh = reporter.Rate("FreshPlayback");
        if (seek && fresh)
            std::printf("Remote seek to the first frame: %.3f ms, fresh playback from there: %.3f ms; ratio %.2f\n",
                1000.0 / *seek, 1000.0 / *fresh, *fresh / *seek);
        else
            std::printf("no result\n");
    });
}
