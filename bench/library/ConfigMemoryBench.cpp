// What the library keeps of the encode record reads a configuration window
// makes (record 41, 3,917,164 bytes, into a buffer of the host's, answered
// through the event callback), from a 16-channel device of the simulator:
// resident memory once logged in, after the first read and its buffer freed,
// and after many more, against the floor of allocating, filling and freeing
// the same buffer alone. Closing the window should give back what its reads
// took: the kept figure stays within a few MB. Timings are reads a second,
// with the ratio ours over the floor.
#include "CDevsimFixture.h"
#include "CRateReporter.h"
#include "TesraLink.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kEncodeRecord = 41;
constexpr int kEncodeLength = 3917164;

std::atomic<int> g_answers { 0 };

void OnEvent(int type, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)
{
    if (type == TESRA_EVENT_CONFIG)
        ++g_answers;
}

double ResidentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

struct Setup
{
    QTemporaryDir home;
    CDevsimFixture sim;
    int device = 0;
    bool started = false;

    bool Start()
    {
        std::string error;
        if (!sim.Start(
                QJsonObject { { "devices", QJsonArray { QJsonObject { { "analogChannels", 16 } } } } }, &error)) {
            std::fprintf(stderr, "devsim: %s\n", error.c_str());
            return false;
        }
        qputenv("TESRA_HOME", home.path().toLocal8Bit());
        if (Tesra_Client_Init(0, &OnEvent, 0, 0) < 0)
            return false;
        started = true;
        const QByteArray password = qEnvironmentVariableIsSet("TESRA_BENCH_ADMIN_PASSWORD")
            ? qgetenv("TESRA_BENCH_ADMIN_PASSWORD")
            : QByteArray("quast");
        if (Tesra_Client_UserLogin("admin", password.constData(), 0, nullptr) != 1) {
            std::fprintf(stderr, "the client user did not log in\n");
            return false;
        }
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        device = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", "", 0, "Recorder", 0, 0, 0, 1);
        if (device <= 0 || Tesra_Client_DeviceLoginOrLogout(device, true) != 1)
            return false;
        for (int i = 0; i < 1000; ++i) {
            Tesra_DeviceInfo info;
            Tesra_InitDeviceInfo(&info);
            if (Tesra_Client_GetDeviceInfo(device, &info) == 1 && info.LoginHandle > 0)
                return true;
            QThread::msleep(10);
        }
        std::fprintf(stderr, "the device did not log in\n");
        return false;
    }

    // One read as the window makes it: its own buffer, freed after the answer.
    bool Read()
    {
        auto buffer = std::make_unique<char[]>(kEncodeLength);
        const int before = g_answers;
        if (Tesra_Client_GetDeviceConfig(device, 0, kEncodeRecord, buffer.get(), kEncodeLength, -1) <= 0)
            return false;
        for (int i = 0; i < 1000 && g_answers == before; ++i)
            QThread::msleep(5);
        return g_answers != before;
    }

    ~Setup()
    {
        if (started)
            Tesra_Client_UnInit();
        sim.Stop();
    }
};

Setup *g_setup = nullptr;

void EncodeRecordRead(benchmark::State &state)
{
    for (auto _ : state) {
        if (!g_setup->Read()) {
            state.SkipWithError("read failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BufferAlone(benchmark::State &state)
{
    for (auto _ : state) {
        auto buffer = std::make_unique<char[]>(kEncodeLength);
        std::memset(buffer.get(), 1, kEncodeLength);
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto setup = std::make_unique<Setup>();
    if (!setup->Start())
        return 1;
    g_setup = setup.get();
    // The reads settle the library's own first allocations before measuring.
    const double loggedIn = ResidentMb();
    if (!setup->Read())
        return 1;
    const double first = ResidentMb();
    for (int i = 0; i < 10; ++i)
        setup->Read();
    const double tenMore = ResidentMb();

    benchmark::RegisterBenchmark("EncodeRecordRead", EncodeRecordRead)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BufferAlone", BufferAlone)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({ { "EncodeRecordRead", "BufferAlone" } });
    const double after = ResidentMb();
    std::printf("resident memory: %.1f MB logged in; %.1f MB after one encode read (%+.1f MB kept), %.1f MB after "
                "ten more (%+.1f MB), %.1f MB after the timed reads (%+.1f MB)\n",
        loggedIn, first, first - loggedIn, tenMore, tenMore - loggedIn, after, after - loggedIn);
    benchmark::Shutdown();
    return 0;
}
