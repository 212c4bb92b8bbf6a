// 1000 rows of 8 columns appended one by one (as the device manager's search
// fills its table) to a shown table with a frozen first column, against the
// same rows appended to a plain QTableView. Items are rows.
#include "BenchMain.h"
#include "ui/FreezeTableWidget.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>
#include <memory>

namespace {

// Times how long a visible table takes to absorb rows that arrive singly, once for a plain view
// and once for one with a frozen column. Both go through the same template, so only the view type
// and the way it gets its model differ. Set-up and tear-down are kept out of the timing.
constexpr int kRows = 1000;
constexpr int kColumns = 8;

// The cells are handed over to the model by appendRow, which then owns and deletes them.
QList<QStandardItem *> makeRow(int row)
{
    QList<QStandardItem *> cells;
    for (int column = 0; column < kColumns; ++column)
        cells << new QStandardItem(QStringLiteral("%1:%2").arg(row).arg(column));
    return cells;
}

template <class View> void insertRows(benchmark::State &state, bool freeze)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<QStandardItemModel>(0, kColumns);
        auto view = std::make_unique<View>();
        if constexpr (std::is_same_v<View, FreezeTableWidget>)
            view->setFrozenModel(model.get(), freeze);
        else
            view->setModel(model.get());
        view->resize(900, 500);
        view->show();
        // Handles the show and first layout before the clock starts.
        QApplication::processEvents();
        state.ResumeTiming();
        for (int row = 0; row < kRows; ++row)
            model->appendRow(makeRow(row));
        // Includes the layout and paint work that the inserts left pending in the event queue.
        QApplication::processEvents();
        state.PauseTiming();
        // The view goes first, as it still refers to the model.
        view.reset();
        model.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void PlainTableInsert(benchmark::State &state)
{
    insertRows<QTableView>(state, false);
}

void FrozenTableInsert(benchmark::State &state)
{
    insertRows<FreezeTableWidget>(state, true);
}

} // namespace

BENCHMARK(PlainTableInsert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrozenTableInsert)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin on construction; no display is
    // needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv, [](const CRateReporter &reporter) {
        const auto ours = reporter.Rate("FrozenTableInsert");
        const auto floor = reporter.Rate("PlainTableInsert");
        // Dividing the rates this way round gives a ratio of times: 200 rows/s plain against 100
        // frozen prints 2.00.
        if (ours && floor && *ours > 0)
            std::printf("frozen table / plain table time: %.2f\n", *floor / *ours);
    });
}
