// The record settings page writing every window's plan: Apply on "All" and
// Restore Default, each from the button to the page enabled again, against
// the floor of 256 bare Tesra_Client_SetSkedra calls that change every plan,
// in wall time (the calls wait for the storage database).
#include "CPageBenchStart.h"
#include "CRateReporter.h"
#include "CTestHost.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "platform/CVolumeList.h"
#include "settings/CRecordSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include <cstdio>
#include <memory>

namespace {

constexpr int kWindows = CRecordSettings::kWindowCount;
CRecordSettings *g_page = nullptr;

void waitEnabled()
{
    // The page is enabled again from the event loop, so events must run here. This relies on the
    // page being disabled by the time the starting call returns; otherwise the wait ends at once.
    while (!g_page->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void PageApplyAll(benchmark::State &state)
{
    g_page->windowList()->setCurrentIndex(0);
    bool enable = false;
    for (auto _ : state) {
        // Flipped before each Apply, so successive passes write opposite values: true, false,
        // true.
        enable = !enable;
        g_page->enableBox()->setChecked(enable);
        g_page->onApply();
        waitEnabled();
    }
    state.SetItemsProcessed(state.iterations() * kWindows);
}

void PageRestoreDefault(benchmark::State &state)
{
    g_page->windowList()->setCurrentIndex(0);
    for (auto _ : state) {
        // Untimed: puts the plans back to enabled, so each restore starts from the same state and
        // not from the defaults the last one left. The wait belongs inside the pause, or the tail
        // of this Apply would be timed too.
        state.PauseTiming();
        g_page->enableBox()->setChecked(true);
        g_page->onApply();
        waitEnabled();
        state.ResumeTiming();
        g_page->startRestoreDefault();
        waitEnabled();
    }
    state.SetItemsProcessed(state.iterations() * kWindows);
}

void BareSetSkedra(benchmark::State &state)
{
    Tesra_WndRecordSchedule plan = CGlobalLogic::defaultRecordSchedule();
    bool enable = false;
    for (auto _ : state) {
        // Flips once a pass, not once a window: all windows get the same value, the opposite of
        // the pass before.
        enable = !enable;
        for (int window = 0; window < kWindows; ++window) {
            plan.Wnd = window;
            plan.Enable = enable ? 1 : 0;
            Tesra_Client_SetSkedra(&plan);
        }
    }
    state.SetItemsProcessed(state.iterations() * kWindows);
}

} // namespace

// Without UseRealTime the rates would be based on CPU time and miss the time spent waiting.
BENCHMARK(BareSetSkedra)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PageApplyAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PageRestoreDefault)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    CPageBenchStart start(argc, argv);
    CVolumeList::setOverride({});
    if (!CPageBenchStart::logInAdmin())
        return 1;
    int result = 0;
    {
        // Scoped so that the page is gone before the singletons it works with are released.
        auto page = std::make_unique<CRecordSettings>();
        page->show();
        g_page = page.get();
        CRateReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const auto floor = reporter.Rate("BareSetSkedra");
        for (const char *name : { "PageApplyAll", "PageRestoreDefault" }) {
            const auto rate = reporter.Rate(name);
            // Each side counts kWindows items a pass, so the rates compare directly: a floor of
            // 5120 windows a second against 2560 for the page prints 2.00.
            if (floor && rate)
                std::printf("%s: %.2f x the time of 256 bare SetSkedra calls\n", name, *floor / *rate);
        }
        g_page = nullptr;
    }
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return result;
}
