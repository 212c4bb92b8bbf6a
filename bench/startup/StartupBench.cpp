// Start-up time: Vistrel --quit-at-login on a fresh application folder
// (first run: the library makes its stores and the administrator) against a
// bare Qt program that shows one dialog. Prints both times and their ratio;
// the target is under one second for Vistrel.
#include "CRateReporter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool runOnce(const QString &program, const QStringList &arguments, const QString &home, const QString &runtime)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("DISPLAY")) && !environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!home.isEmpty())
        environment.insert(QStringLiteral("TESRA_HOME"), home);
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

void BM_VistrelToLogin(benchmark::State &state)
{
    QTemporaryDir scratch;
    const QString home = scratch.filePath(QStringLiteral("home"));
    for (auto _ : state) {
        state.PauseTiming();
        if (!freshHome(home)) {
            state.SkipWithError("no application folder");
            return;
        }
        state.ResumeTiming();
        if (!runOnce(QStringLiteral(TESRA_APP_DIR "/Vistrel"), { QStringLiteral("--quit-at-login") }, home,
                     scratch.path())) {
            state.SkipWithError("Vistrel failed");
            return;
        }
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

BENCHMARK(BM_VistrelToLogin)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_BareDialog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.Rate("BM_VistrelToLogin");
    const auto floor = reporter.Rate("BM_BareDialog");
    if (ours && floor && *ours > 0) {
        std::printf("Vistrel to its login dialog: %.0f ms; bare dialog: %.0f ms; ratio %.2f (target: under 1000 ms)\n",
                    1000.0 / *ours, 1000.0 / *floor, *floor / *ours);
    }
    benchmark::Shutdown();
    return 0;
}
