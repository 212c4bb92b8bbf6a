// Test-only program: installs Vistrel's crash report, then crashes.
#include "core/CAppVersionInfo.h"
#include "core/CCrashReport.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CCrashReport::install(
        QCoreApplication::applicationFilePath(), QStringLiteral("CrashProbe"), CAppVersionInfo().versionInfo());
    volatile int *nothing = nullptr;
    *nothing = 1;
    return 0;
}
