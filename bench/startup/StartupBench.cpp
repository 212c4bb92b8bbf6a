// Start-up time: Vistrel --quit-at-login on a fresh application folder
// (first run: the library makes its stores and the administrator) against a
// bare Qt program that shows one dialog.
//
// Vistrel's time is from its launch to the first paint of its login dialog
// (the target: under one second), read from the start-up timeline it writes
// (TESRA_STARTUP_TIMELINE); the whole run up to the end of the process, which
// adds the shut-down, is printed beside it. After the runs the timeline is
// printed: the median of the runs for every milestone, in milliseconds since
// the launch.
#include "CRateReporter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <time.h>

namespace {

const char kFirstPaint[] = "login-painted";

long long bootClockNs()
{
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Milliseconds since the launch for every milestone, in the order of the
// first run that reached it.
struct Timeline
{
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> marks;
    std::vector<double> wholeRuns;

    void add(const std::string &name, double ms)
    {
        if (!marks.count(name))
            order.push_back(name);
        marks[name].push_back(ms);
    }
};

Timeline &vistrelTimeline()
{
    static Timeline timeline;
    return timeline;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool runOnce(const QString &program, const QStringList &arguments, const QString &home, const QString &runtime,
    const QString &timeline = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("DISPLAY")) && !environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!home.isEmpty())
        environment.insert(QStringLiteral("TESRA_HOME"), home);
    if (!timeline.isEmpty())
        environment.insert(QStringLiteral("TESRA_STARTUP_TIMELINE"), timeline);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A fresh application folder with the build's skin, sounds and translations.
bool freshHome(const QString &path)
{
    QDir(path).removeRecursively();
    if (!QDir().mkpath(path))
        return false;
    for (const char *item : { "skin", "sound", "translations", "version.txt" }) {
        const QString source = QStringLiteral(TESRA_APP_DIR "/") + QLatin1String(item);
        if (QFile::exists(source))
            QFile::link(source, path + QLatin1Char('/') + QLatin1String(item));
    }
    return true;
}

// Reads "<name>\t<boot-clock ns>\t..." lines into milliseconds since
// `launch`; -1 when the file lacks the first paint.
double readTimeline(const QString &path, long long launch, Timeline *timeline)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    double firstPaint = -1;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split('\t');
        if (fields.size() < 2 || fields[0] == "process-start")
            continue;
        bool ok = false;
        const long long at = fields[1].toLongLong(&ok);
        if (!ok)
            continue;
        const double ms = double(at - launch) / 1e6;
        timeline->add(fields[0].toStdString(), ms);
        if (fields[0] == kFirstPaint && firstPaint < 0)
            firstPaint = ms;
    }
    return firstPaint;
}

void BM_VistrelToLogin(benchmark::State &state)
{
    QTemporaryDir scratch;
    const QString home = scratch.filePath(QStringLiteral("home"));
    const QString timelineFile = scratch.filePath(QStringLiteral("timeline.txt"));
    Timeline &timeline = vistrelTimeline();
    for (auto _ : state) {
        if (!freshHome(home)) {
            state.SkipWithError("no application folder");
            return;
        }
        QFile::remove(timelineFile);
        const long long launch = bootClockNs();
        if (!runOnce(QStringLiteral(TESRA_APP_DIR "/Vistrel"), { QStringLiteral("--quit-at-login") }, home,
                scratch.path(), timelineFile)) {
            state.SkipWithError("Vistrel failed");
            return;
        }
        timeline.wholeRuns.push_back(double(bootClockNs() - launch) / 1e6);
        const double firstPaint = readTimeline(timelineFile, launch, &timeline);
        if (firstPaint < 0) {
            state.SkipWithError("no first paint in the start-up timeline");
            return;
        }
        state.SetIterationTime(firstPaint / 1000.0);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BareDialog(benchmark::State &state)
{
    QTemporaryDir scratch;
    for (auto _ : state) {
        if (!runOnce(QStringLiteral(BARE_DIALOG), {}, QString(), scratch.path())) {
            state.SkipWithError("bare dialog failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_VistrelToLogin)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_BareDialog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void printTimeline(const Timeline &timeline)
{
    if (timeline.order.empty())
        return;
    std::printf("Vistrel start-up timeline, ms since the launch (median of %zu runs; step since the milestone "
                "before):\n",
        timeline.wholeRuns.size());
    double before = 0;
    for (const std::string &name : timeline.order) {
        const std::vector<double> &values = timeline.marks.at(name);
        const double at = median(values);
        std::printf("  %-20s %8.1f  %+8.1f%s\n", name.c_str(), at, at - before,
            values.size() < timeline.wholeRuns.size() ? "  (not every run)" : "");
        before = at;
    }
    std::printf("  %-20s %8.1f\n", "process-ended", median(timeline.wholeRuns));
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTimeline(vistrelTimeline());
    const auto ours = reporter.Rate("BM_VistrelToLogin");
    const auto floor = reporter.Rate("BM_BareDialog");
    if (ours && floor && *ours > 0) {
        std::printf("Vistrel to its login dialog (first paint): %.0f ms; whole run with the shut-down: %.0f ms; "
                    "bare dialog: %.0f ms; ratio %.2f (target: under 1000 ms)\n",
            1000.0 / *ours, median(vistrelTimeline().wholeRuns), 1000.0 / *floor, *floor / *ours);
    }
    benchmark::Shutdown();
    return 0;
}
