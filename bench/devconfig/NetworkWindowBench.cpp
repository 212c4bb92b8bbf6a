// Showing the network window with all 27 tabs once its pages are built (the
// tab set checked against the ability record, TCP/IP made current and its
// read handed to the library), against the floor of showing a bare tab
// widget of 27 empty pages. Items are showings. No target: the ratio is
// printed.
#include "CExportRecorder.h"
#include "CPageBenchStart.h"
#include "CRateReporter.h"
#include "app/CFuncWidgetManager.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/network/CNetworkConfig.h"
#include "devconfig/window/CDeviceConfigPanel.h"
#include "devconfig/window/CDeviceConfigWidget.h"
#include "ui/CModelManager.h"

#include <QApplication>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Both are filled by main once the widgets exist and cleared before these go, so the benchmarks
// may run only between those two points.
CNetworkConfig *g_network = nullptr;
QTabWidget *g_bare = nullptr;

void NetworkWindowShow(benchmark::State &state)
{
    for (auto _ : state) {
        // Showing a visible widget does nothing, so each round hides it first, untimed. Clearing
        // the recorder keeps the logged calls from piling up over the rounds.
        state.PauseTiming();
        g_network->hide();
        CExportRecorder::ClearCalls();
        state.ResumeTiming();
        g_network->show();
        // Showing queues layout and paint events; draining them here counts that work in the time.
        QApplication::processEvents();
    }
    // A skipped run reports an error, so the reporter keeps no rate for it and no ratio is
    // printed.
    if (g_network->tabs()->count() != CNetworkConfig::kRows)
        state.SkipWithError("the window lost tabs");
    state.SetItemsProcessed(state.iterations());
}

void BareTabWidgetShow(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        g_bare->hide();
        state.ResumeTiming();
        g_bare->show();
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BareTabWidgetShow)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(NetworkWindowShow)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char **argv)
{
    CPageBenchStart start(argc, argv);
    CExportRecorder::Reset();
    Tesra_DeviceInfo device;
    Tesra_InitDeviceInfo(&device);
    device.DeviceID = 1;
    device.DeviceType = 0;
    device.AnalogChan = 2;
    CExportRecorder::AddDevice(device);
    CGlobalLogic::Instance();
    CModelManager::Instance();
    {
        auto *window = qobject_cast<CDeviceConfigWidget *>(CFuncWidgetManager::Instance()->getPage(13));
        window->resize(1200, 800);
        window->show();
        window->onBindDeviceChannel(1, 0);
        window->panel()->onBindDeviceChannel(1, 0);
        // Row 0 gets no flag here. The flags must be in place before function 17 is selected, as
        // the tab set is checked against them.
        for (int row = 1; row < CNetworkConfig::kRows; ++row)
            g_deviceAbility->Flags[CNetworkConfig::rowAbility(row)] = 1;
        window->onFunctionSelected(17);
        QApplication::processEvents();
        g_network = qobject_cast<CNetworkConfig *>(window->pageOf(17));

        // The host owns the tab widget and its pages, and has the configuration window's size. It
        // must be shown itself, or showing its child would display nothing.
        QWidget host;
        host.resize(1200, 800);
        auto *layout = new QVBoxLayout(&host);
        g_bare = new QTabWidget(&host);
        layout->addWidget(g_bare);
        for (int i = 0; i < CNetworkConfig::kRows; ++i)
            g_bare->addTab(new QWidget(g_bare), CNetworkConfig::rowTitle(i));
        host.show();
        QApplication::processEvents();

        CRateReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // The ratio is floor rate over window rate: 2000 bare showings a second against 500 gives
        // 4.00 x.
        reporter.PrintRatios({ { "NetworkWindowShow", "BareTabWidgetShow" } });
        g_network = nullptr;
        g_bare = nullptr;
    }
    // The block has ended, so the bare host is gone before the singletons end, while the
    // application object in start still lives.
    CFuncWidgetManager::UnInstance();
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return 0;
}
