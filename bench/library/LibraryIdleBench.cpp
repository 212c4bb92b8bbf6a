// The library at rest and its hand-overs between threads, each against its
// floor in the same run:
//  - idle CPU of an initialised library whose user has 10 devices, over 30 s
//    (TESRA_BENCH_IDLE_SECONDS), against the same process before the library
//    starts; the target is under 1 % of a core;
//  - the round trip of a message through the dispatcher: a module's alarm
//    notification goes through the router, the dispatcher, the alarm handle
//    and the dispatcher again to the host's callback, which wakes the caller
//    (five hand-overs between threads), against a bare QWaitCondition
//    hand-over between two threads.
#include "TesraLink.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "modules/CLogicMdl.h"
#include "modules/LogicMsgViews.h"
#include "stores/CDeviceInfoManager.h"
#include "util/TextHelpers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kDevices = 10;
constexpr int kRoundTripHandOvers = 5;

int IdleSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("TESRA_BENCH_IDLE_SECONDS");
    return seconds > 0 ? seconds : 30;
}

// CPU seconds of the whole process, every thread counted.
double ProcessCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Percent of one core the process used while the caller slept.
double IdleCpuPercent(int seconds)
{
    const double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 100.0 * (ProcessCpuSeconds() - before) / seconds;
}

// What the host sees: the load's end and each alarm, handed to the waiting
// benchmark thread.
struct Host
{
    QMutex mutex;
    QWaitCondition changed;
    bool loaded = false;
    long alarms = 0;

    static void Callback(int type, int sub, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t user)
    {
        auto *self = reinterpret_cast<Host *>(user);
        QMutexLocker lock(&self->mutex);
        if (type == TESRA_EVENT_WINDOW && sub == TESRA_WINDOW_USER_DATA_LOADED)
            self->loaded = true;
        if (type == TESRA_EVENT_ALARM)
            ++self->alarms;
        self->changed.wakeAll();
    }
};

// An initialised library with a logged-in user of kDevices devices, loaded.
class Library
{
public:
    Library()
    {
        qputenv("TESRA_HOME", m_home.path().toUtf8());
        Tesra_Client_Init(0, &Host::Callback, reinterpret_cast<intptr_t>(&host), 0);
        Tesra_UserInfo user;
        std::memset(&user, 0, sizeof(user));
        copyTextField(user.Name, sizeof(user.Name), QByteArray("bench"));
        user.Right = 65535;
        const auto center = CDataCenter::Instance();
        center->SetLoginedUser(user);
        for (int i = 0; i < kDevices; ++i) {
            Tesra_DeviceInfo device;
            Tesra_InitDeviceInfo(&device);
            copyTextField(device.Name, sizeof(device.Name), QByteArray("camera ") + QByteArray::number(i));
            copyTextField(device.Address, sizeof(device.Address), QByteArray("127.0.0.") + QByteArray::number(i + 2));
            CDeviceInfoManager::Instance()->insertDevice(&device, true);
        }
        center->StartLoad();
        QMutexLocker lock(&host.mutex);
        while (!host.loaded)
            host.changed.wait(&host.mutex);
    }
    ~Library() { Tesra_Client_UnInit(); }

    // One alarm notification from the login module to the host's callback.
    void AlarmRoundTrip()
    {
        LogicQueueMsg alarm;
        alarm.msg.Id() = MSG_NOTE_DEVICE_ALARM;
        alarm.msg.Kind() = LOGIC_MSG_NOTIFY;
        DeviceAlarmNote reported;
        reported.device = 1;
        reported.alarmType = TESRA_ALARM_MOTION;
        reported.To(alarm.msg);
        alarm.source = MODULE_LOGIN;
        alarm.dest = MODULE_DISPATCHER;
        QMutexLocker lock(&host.mutex);
        const long before = host.alarms;
        CMessageCenter::Instance()->LogicMdl()->Module(MODULE_LOGIN)->PostMessage(alarm);
        while (host.alarms == before)
            host.changed.wait(&host.mutex);
    }

    Host host;

private:
    QTemporaryDir m_home;
};

void IdleCpu(benchmark::State &state)
{
    const int seconds = IdleSeconds();
    for (auto _ : state) {
        const double floor = IdleCpuPercent(seconds);
        Library library;
        const double idle = IdleCpuPercent(seconds);
        state.counters["floor_cpu_percent"] = floor;
        state.counters["idle_cpu_percent"] = idle;
    }
}

void DispatcherRoundTrip(benchmark::State &state)
{
    Library library;
    for (int i = 0; i < 100; ++i)
        library.AlarmRoundTrip(); // every thread awake once
    for (auto _ : state)
        library.AlarmRoundTrip();
}

// Two threads hand a token back and forth through one QWaitCondition: an
// iteration is two hand-overs.
void BareHandOff(benchmark::State &state)
{
    QMutex mutex;
    QWaitCondition changed;
    int token = 0; // 1 asks the worker, 2 answers, -1 ends it
    std::thread worker([&] {
        QMutexLocker lock(&mutex);
        for (;;) {
            while (token == 0 || token == 2)
                changed.wait(&mutex);
            if (token < 0)
                return;
            token = 2;
            changed.wakeAll();
        }
    });
    for (auto _ : state) {
        QMutexLocker lock(&mutex);
        token = 1;
        changed.wakeAll();
        while (token != 2)
            changed.wait(&mutex);
        token = 0;
    }
    {
        QMutexLocker lock(&mutex);
        token = -1;
        changed.wakeAll();
    }
    worker.join();
}

// Keeps what the summary needs.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    SummaryReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    { }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            // In the benchmark's own unit: microseconds for the hand-overs.
            times[name] = run.GetAdjustedRealTime();
            for (const auto &counter : run.counters)
                counters[counter.first] = counter.second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> counters;
};

} // namespace

int main(int argc, char **argv)
{
    // The library's debug lines would bury the tables.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("IdleCpu", IdleCpu)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("DispatcherRoundTrip", DispatcherRoundTrip)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BareHandOff", BareHandOff)->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    if (reporter.counters.count("idle_cpu_percent")) {
        const double idle = reporter.counters["idle_cpu_percent"];
        std::printf("idle CPU of the library with %d devices over %d s: %.3f %% of a core (floor %.3f %%; "
                    "target under 1 %%)\n",
            kDevices, IdleSeconds(), idle, reporter.counters["floor_cpu_percent"]);
    }
    const auto trip = reporter.times.find("DispatcherRoundTrip");
    const auto bare = reporter.times.find("BareHandOff");
    if (trip != reporter.times.end() && bare != reporter.times.end() && bare->second > 0) {
        const double perHandOver = trip->second / kRoundTripHandOvers;
        const double barePerHandOver = bare->second / 2;
        std::printf("round trip through the dispatcher: %.1f us (%d hand-overs, %.1f us each); bare QWaitCondition "
                    "hand-over: %.1f us; ratio per hand-over %.2f\n",
            trip->second, kRoundTripHandOvers, perHandOver, barePerHandOver, perHandOver / barePerHandOver);
    }
    benchmark::Shutdown();
    return 0;
}
