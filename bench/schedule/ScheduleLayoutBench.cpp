// The schedule devices tab with 36 tiles, resized between two widths so the
// tiles wrap differently, each resize laid out to the end, against the floor
// of a bare FlowLayout of 36 plain widgets of the tiles' size resized the
// same way.
#include "CRateReporter.h"
#include "CTestHost.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "schedule/CSkedraDeviceSetItem.h"
#include "schedule/CSkedraDeviceSetWidget.h"
#include "ui/CModelManager.h"
#include "ui/FlowLayout.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const int kTiles = 36;
// Also the width both widgets start from: main sizes each of them to the first entry before
// showing it.
const int kWidths[2] = { 1200, 900 };
// Set by main just before the benchmarks run, because a benchmark function receives only its
// State. Neither pointer owns its widget.
QWidget *g_tab = nullptr;
QWidget *g_bare = nullptr;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }

// Resizes and runs every layout request it posted; painting is not part of
// the relayout.
void relayout(QWidget *widget, benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        // The low bit of the counter picks the width: 0 gives 1200, 1 gives 900, 2 gives 1200
        // again.
        widget->resize(kWidths[i++ & 1], 700);
        // A null receiver means the requests of all widgets, nested ones included. The type filter
        // leaves other posted events queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Counts tiles, not resizes. Both benchmarks use the same factor, so it cancels out in main's
    // ratio.
    state.SetItemsProcessed(state.iterations() * kTiles);
}

void BareFlowLayout(benchmark::State &state)
{
    relayout(g_bare, state);
}

void DeviceTabResize(benchmark::State &state)
{
    relayout(g_tab, state);
}

} // namespace

BENCHMARK(BareFlowLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(DeviceTabResize)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CTempHome home;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    qInstallMessageHandler(quiet);
    CMainIni::loadData();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr) != 1) {
        std::fprintf(stderr, "log-in failed\n");
        return 1;
    }
    for (int slot = 1; slot <= kTiles; ++slot) {
        Tesra_SkedraDeviceInfo record;
        // Fields not set below reach the library as zero.
        std::memset(&record, 0, sizeof record);
        record.ID = slot;
        record.DeviceID = 100 + slot;
        std::strcpy(record.Name, "Cam");
        Tesra_Client_AddSkedraDevice(record);
    }
    CModelManager::Instance();
    int result = 0;
    {
        // This block ends before the UnInstance calls, so both widgets are destroyed while the
        // singletons still exist.
        auto tab = std::make_unique<CSkedraDeviceSetWidget>();
        tab->resize(kWidths[0], 700);
        tab->show();
        QCoreApplication::processEvents();
        // The ratio only means something if both sides lay out the same number of tiles.
        if (tab->items().size() != kTiles) {
            std::fprintf(stderr, "%d tiles, not %d\n", int(tab->items().size()), kTiles);
            return 1;
        }
        auto bare = std::make_unique<QWidget>();
        auto *flow = new FlowLayout(bare.get(), -1, -1, -1);
        flow->setContentsMargins(20, 20, 20, 20);
        // Read after the events above have run, so it is the size of a tile in the shown tab.
        const QSize tile = tab->items().first()->size();
        for (int i = 0; i < kTiles; ++i) {
            auto *w = new QWidget(bare.get());
            w->setFixedSize(tile);
            flow->addWidget(w);
        }
        bare->resize(kWidths[0], 700);
        bare->show();
        QCoreApplication::processEvents();
        g_tab = tab.get();
        g_bare = bare.get();

        CRateReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const auto floor = reporter.Rate("BareFlowLayout");
        const auto rate = reporter.Rate("DeviceTabResize");
        // Either rate may be absent. Rates are inverse to time, so floor goes on top: 800 against
        // 400 tiles a second prints 2.00.
        if (floor && rate)
            std::printf("DeviceTabResize: %.2f x the time of a bare FlowLayout relayout\n", *floor / *rate);
        g_tab = nullptr;
        g_bare = nullptr;
    }
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return result;
}
