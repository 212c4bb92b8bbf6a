// The start the benchmarks of Vistrel's pages share: the offscreen platform,
// a fresh application folder, the application object, Google Benchmark's
// flags and the program's settings; optionally the first-run administrator
// logged in through the facade.
#pragma once

#include "CTestHost.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

class CPageBenchStart
{
public:
    CPageBenchStart(int &argc, char **argv)
        : m_platform(offscreen())
        , m_app(argc, argv)
    {
        benchmark::Initialize(&argc, argv);
        CMainIni::loadData();
    }

    // Logs the first-run administrator in; false, with a line, when that fails.
    static bool logInAdmin()
    {
        if (CGlobalLogic::Instance()->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) == 1)
            return true;
        std::fprintf(stderr, "log-in failed\n");
        return false;
    }

private:
    static bool offscreen()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }

    bool m_platform;
    CTempHome m_home;
    QApplication m_app;
};
