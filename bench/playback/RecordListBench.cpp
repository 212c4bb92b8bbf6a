// The record file list taking a search's results: 10,000 records through the
// facade's recordSearched signal and, at the end of the search, a page of
// 100 rows (texts, record roles, row buttons), against keeping the same
// records in a vector and filling a plain QStandardItemModel with the same
// 100 rows of texts.
#include "CPageBenchStart.h"
#include "CRateReporter.h"
#include "core/CGlobalLogic.h"
#include "playback/CPlaybackRecordList.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QStandardItemModel>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kResults = 10000;
constexpr int kPageRows = 100;

std::vector<Tesra_RecordInfo> g_results;

void makeResults()
{
    for (int i = 0; i < kResults; ++i) {
        Tesra_RecordInfo record {};
        record.DeviceID = 1;
        record.Channel = i % 4;
        record.Stream = 1;
        record.RecordType = 3;
        record.FileSize = 2048 + i;
        std::snprintf(record.FileName, sizeof record.FileName, "/rec/ch%02d/%06d.h264", i % 4, i);
        record.BeginTime = 1700000000 + int64_t(i) * 600;
        record.EndTime = record.BeginTime + 600;
        g_results.push_back(record);
    }
}

void RecordList(benchmark::State &state)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    CPlaybackRecordList list(256);
    list.resize(1200, 400);
    list.pageSizeBox()->setCurrentIndex(list.pageSizeBox()->findData(kPageRows));
    QObject::connect(facade, &CGlobalLogic::recordSearched, &list, &CPlaybackRecordList::onRecordSearched);
    for (auto _ : state) {
        list.onClearRecordList();
        // Results arrive later: the event loop runs in between.
        QCoreApplication::sendPostedEvents();
        list.onSearchStateChanged(true);
        for (const Tesra_RecordInfo &record : g_results)
            Q_EMIT facade->recordSearched(record.DeviceID, record.Channel, record, 1);
        list.onSearchStateChanged(false);
        // What the program's event loop does next: lay the page out and delete
        // the rows of the page before.
        QCoreApplication::sendPostedEvents();
    }
    if (list.model()->rowCount() != kPageRows || list.totalCount() != kResults)
        state.SkipWithError("wrong page");
    state.SetItemsProcessed(state.iterations() * kResults);
}

void PlainModel(benchmark::State &state)
{
    QStandardItemModel model(0, 7);
    for (auto _ : state) {
        std::vector<std::unique_ptr<Tesra_RecordInfo>> kept;
        model.removeRows(0, model.rowCount());
        for (const Tesra_RecordInfo &record : g_results)
            kept.push_back(std::make_unique<Tesra_RecordInfo>(record));
        for (int i = 0; i < kPageRows; ++i) {
            const Tesra_RecordInfo &record = *kept[size_t(i)];
            QList<QStandardItem *> row;
            row << new QStandardItem(QString())
                << new QStandardItem(QStringLiteral("Channel%1").arg(record.Channel + 1))
                << new QStandardItem(QStringLiteral("Regular"))
                << new QStandardItem(
                       QDateTime::fromSecsSinceEpoch(record.BeginTime).toString(QStringLiteral("yyyy-MM-dd,hh:mm:ss")))
                << new QStandardItem(
                       QDateTime::fromSecsSinceEpoch(record.EndTime).toString(QStringLiteral("yyyy-MM-dd,hh:mm:ss")))
                << new QStandardItem(CPlaybackRecordList::recordLengthText(record)) << new QStandardItem;
            row.front()->setData(QString::fromLocal8Bit(record.FileName), Qt::UserRole);
            model.appendRow(row);
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kResults);
}

} // namespace

BENCHMARK(PlainModel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RecordList)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    CPageBenchStart start(argc, argv);
    // The list writes a debug line per row built; the figure is the list's work.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    makeResults();
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({ { "RecordList", "PlainModel" } });
    CGlobalLogic::UnInstance();
    benchmark::Shutdown();
    return 0;
}
