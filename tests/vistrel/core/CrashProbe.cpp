// Test-only program: installs Vistrel's crash report, then crashes.
#include "core/CAppVersionInfo.h"
#include "core/CCrashReport.h"

#include <QCoreApplication>

// The null store is the point: the undefined-behaviour checker must let the
// signal through to the crash report.
__attribute__((no_sanitize("undefined"))) static void crash()
{
    volatile int *nothing = nullptr;
    *nothing = 1;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CCrashReport::install(
        QCoreApplication::applicationFilePath(), QStringLiteral("CrashProbe"), CAppVersionInfo().versionInfo());
    crash();
    return 0;
}
