// Skedra's status poll runs every 20 ms for as long as the program runs. One
// pass when the file is unchanged (a stat), and one fresh pass that parses
// the whole 300-key config.ini, against the floor of reading the file's bytes.
// Prints each pass's share of one core at one pass per 20 ms.
#include "CRateReporter.h"
#include "CRunStatus.h"
#include "CTestHost.h"

#include <QFile>

#include <cstdio>

namespace {

const int kKeys = 300;
const double kPollSeconds = 0.020;
QString g_path;

void writeConfig(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QByteArray text;
    for (int i = 0; i < kKeys; ++i) {
        if (i % 20 == 0)
            text += "[Section" + QByteArray::number(i / 20) + "]\n";
        text += "Key" + QByteArray::number(i) + "=value of key " + QByteArray::number(i) + "\n";
    }
    text += "[Skedra]\nUserName=admin\nPassword=0123456789ABCDEF\nRunStatus=5\n";
    file.write(text);
}

void BareFileRead(benchmark::State &state)
{
    for (auto _ : state) {
        QFile file(g_path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    state.SetItemsProcessed(state.iterations());
}

void PollPassFresh(benchmark::State &state)
{
    for (auto _ : state) {
        CRunStatusReader reader(g_path);
        benchmark::DoNotOptimize(reader.poll());
    }
    state.SetItemsProcessed(state.iterations());
}

void PollPassUnchanged(benchmark::State &state)
{
    CRunStatusReader reader(g_path);
    reader.poll();
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.poll());
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BareFileRead);
BENCHMARK(PollPassFresh);
BENCHMARK(PollPassUnchanged);

int main(int argc, char **argv)
{
    CTempHome home;
    g_path = home.FilePath(QStringLiteral("config.ini"));
    writeConfig(g_path);
    benchmark::Initialize(&argc, argv);
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto floor = reporter.Rate("BareFileRead");
    for (const char *name : { "PollPassFresh", "PollPassUnchanged" }) {
        const auto rate = reporter.Rate(name);
        if (!floor || !rate)
            continue;
        std::printf("%s: %.2f x the time of a bare read; %.4f %% of a core at one pass per 20 ms\n", name,
            *floor / *rate, 100.0 / (*rate * kPollSeconds));
    }
    return 0;
}
