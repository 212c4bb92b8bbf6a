// The log database over 100k operation rows against bare QSqlQuery work on
// the same file:
//  - Search: one new search that walks the whole table (its only matches are
//    at the end) against a bare walk of `select *` reading every column;
//  - TenPages: a new search and nine next pages of 128 rows against ten bare
//    `where id > last limit 129` queries;
//  - Export: the client tab's CSV export of every row against a bare walk
//    that writes each row as a UTF-8 line;
//  - QueuedWrites: 10k records through addLogInfo until written against 10k
//    bare prepared inserts in one transaction.
#include "CPageBenchStart.h"
#include "CRateReporter.h"
#include "CTestHost.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/RecordText.h"
#include "logs/CLogInfoClient.h"
#include "logs/CSqlLogManager.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Builds a log table through the shared manager, then times paired benchmarks on it: one of each
// pair goes through the application's own classes, the other through plain Qt SQL. main does the
// filling and sets g_logs and g_path, which the benchmark functions rely on, so none of them may
// run before it has finished. The bare readers open their own connection to the manager's file,
// while the bare writer uses a separate file beside it. Each pair counts the same number of items
// per iteration, so the rates can be divided directly.
constexpr int kRows = 100000;
constexpr int kWrites = 10000;
// Row i is stamped i seconds after this, so times are unique and rise with the insert order. The
// last row, 99999, falls on 2026-01-02 at 03:46:39.
const QDateTime kStart(QDate(2026, 1, 1), QTime(0, 0, 0));

// Shares ownership of the manager, so main must reset it before it calls UnInstance.
std::shared_ptr<CSqlLogManager> g_logs;
QString g_path;

// Builds row i from its index alone, so a run is repeatable. Row 1 gets time 00:00:01, SubType 6
// and Channel 1; row 99999 has remainder 15, so SubType 20 and Channel 15.
Tesra_LogInfo record(int i)
{
    Tesra_LogInfo row;
    // Clears the fields not set below as well as the unused ends of the text arrays. This is valid
    // only while the struct holds plain data; a member such as a QString would be corrupted.
    std::memset(&row, 0, sizeof row);
    const QDateTime t = kStart.addSecs(i);
    row.LogType = 0;
    row.SubType = 5 + i % 16;
    row.Year = t.date().year();
    row.Month = t.date().month();
    row.Day = t.date().day();
    row.Hour = t.time().hour();
    row.Minute = t.time().minute();
    row.Second = t.time().second();
    row.DeviceID = -1;
    row.Channel = i % 16;
    RecordText::copy(row.DeviceName, sizeof row.DeviceName, QByteArray("admin"));
    RecordText::copy(row.Text, sizeof row.Text, QByteArray("View Name : Lobby"));
    return row;
}

// Keeps one named connection per path, because the benchmark library may call a function several
// times while it settles the iteration count. The "bench-" prefix is what main looks for when it
// removes these connections.
QSqlDatabase bareConnection(const QString &path)
{
    const QString name = QStringLiteral("bench-") + path;
    // Adding a connection under a name in use would replace the earlier one, so an existing one is
    // handed back instead.
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.open();
    return db;
}

void Search(benchmark::State &state)
{
    // Only the last 10 rows match.
    const QDateTime begin = kStart.addSecs(kRows - 10);
    // Rows 99990 to 99999 lie in the range and no row carries the end time itself. The expected 10
    // matches therefore need a begin that is inclusive.
    const QDateTime end = kStart.addSecs(kRows);
    int rows = 0;
    // Ties the connection to this call. The manager outlives the function, and without the context
    // a later query would run the lambda on a dead rows counter.
    QObject context;
    QObject::connect(g_logs.get(), &CSqlLogManager::queryLogInfoResult, &context, [&rows](Tesra_LogInfo) { ++rows; });
    for (auto _ : state)
        g_logs->queryLogInfo(128, begin, end, 0, 0, -1, 0);
    // The counter runs on over the iterations: three searches must give 30. No event loop is run
    // here, so the results have to arrive during queryLogInfo.
    if (rows != 10 * int(state.iterations()))
        state.SkipWithError("wrong row count");
    // Counts the rows walked, not the 10 found, to match BareSearch.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BareSearch(benchmark::State &state)
{
    QSqlDatabase db = bareConnection(g_path);
    for (auto _ : state) {
        QSqlQuery query(db);
        // Lets Qt drop each row after it is read instead of caching the whole result in memory.
        query.setForwardOnly(true);
        query.exec(QStringLiteral("select * from operateLogInfo "));
        qint64 sum = 0;
        while (query.next()) {
            for (int column = 0; column < 9; ++column)
                sum += query.value(column).toString().size();
        }
        // Gives the sum a use, so the compiler cannot drop the work that leads to it.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void TenPages(benchmark::State &state)
{
    const QDateTime end = kStart.addSecs(kRows);
    for (auto _ : state) {
        // The final argument 0 starts a new search, and the calls with 2 continue from where the
        // previous one stopped. The manager holds that position between calls, so another query in
        // between would disturb the pages.
        g_logs->queryLogInfo(128, kStart, end, 0, 0, -1, 0);
        for (int page = 1; page < 10; ++page)
            g_logs->queryLogInfo(128, kStart, end, 0, 0, -1, 2);
    }
    state.SetItemsProcessed(state.iterations() * 10 * 128);
}

void BareTenPages(benchmark::State &state)
{
    QSqlDatabase db = bareConnection(g_path);
    for (auto _ : state) {
        // Starts before the first row, since SQLite's automatic ids begin at 1.
        int last = 0;
        for (int page = 0; page < 10; ++page) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // Asks for one row more than a page holds, which is how a reader learns that another
            // page follows.
            query.prepare(QStringLiteral("select * from operateLogInfo where id > :id order by id limit 129"));
            query.bindValue(QStringLiteral(":id"), last);
            query.exec();
            int n = 0;
            qint64 sum = 0;
            while (query.next()) {
                // Leaves before last is updated, so the extra row opens the next page. With ids
                // from 1, the first page fetches 1 to 129, last stays at 128 and the second page
                // begins at 129.
                if (++n > 128)
                    break;
                last = query.value(0).toInt();
                for (int column = 1; column < 9; ++column)
                    sum += query.value(column).toString().size();
            }
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(state.iterations() * 10 * 128);
}

void Export(benchmark::State &state)
{
    // Made here: a page listens to every query of the manager.
    CLogInfoClient page;
    // The range ends one second after the last row, so the export covers the whole table. Building
    // the page and setting the dates stay outside the timed loop.
    page.beginEdit()->setDateTime(kStart);
    page.endEdit()->setDateTime(kStart.addSecs(kRows));
    for (auto _ : state)
        page.onBtnBackup();
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BareExport(benchmark::State &state)
{
    QSqlDatabase db = bareConnection(g_path);
    const QString out = QFileInfo(g_path).absolutePath() + QStringLiteral("/bare.csv");
    for (auto _ : state) {
        // Declared inside the loop, so the file is emptied, flushed and closed in every iteration
        // and that cost is timed too.
        QFile file(out);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.exec(QStringLiteral("select * from operateLogInfo "));
        while (query.next()) {
            QStringList fields;
            for (int column = 0; column < 9; ++column)
                fields << QLatin1Char('"') + query.value(column).toString() + QLatin1Char('"');
            file.write((fields.join(QLatin1Char(',')) + QLatin1String("\r\n")).toUtf8());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void QueuedWrites(benchmark::State &state)
{
    // Row 1 has the same values that BareWrites binds by hand: one second past midnight, channel
    // 1, subtype 6.
    const Tesra_LogInfo row = record(1);
    for (auto _ : state) {
        for (int i = 0; i < kWrites; ++i)
            g_logs->addLogInfo(row);
        // Waiting inside the loop makes the time cover the writing itself; without it only the
        // queueing would be measured.
        g_logs->waitUntilWritten(600000);
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
}

void BareWrites(benchmark::State &state)
{
    QSqlDatabase db = bareConnection(QFileInfo(g_path).absolutePath() + QStringLiteral("/bare.db"));
    // On a repeated call the table is already there, so this statement changes nothing and the
    // rows add to those of earlier runs.
    QSqlQuery(db).exec(QStringLiteral("create table t(id INTEGER primary key AUTOINCREMENT,time DateTime,DeviceID "
                                      "int,ChannelID int,LogType int,SubLogType int, DeviceName varchar(64),Info "
                                      "varchar(256),Status int)"));
    for (auto _ : state) {
        // One transaction spans all the inserts. Without it SQLite would commit each row on its
        // own, and the commits would dominate the time.
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into t(time,DeviceID,ChannelID,LogType,SubLogType,DeviceName,Info,"
                                      "Status) values (?,?,?,?,?,?,?,?)"));
        for (int i = 0; i < kWrites; ++i) {
            // Positions count from 0 and follow the column list above. The id is left out, so
            // SQLite assigns it.
            insert.bindValue(0, QStringLiteral("2026-01-01T00:00:01"));
            insert.bindValue(1, -1);
            insert.bindValue(2, 1);
            insert.bindValue(3, 0);
            insert.bindValue(4, 6);
            insert.bindValue(5, QStringLiteral("admin"));
            insert.bindValue(6, QStringLiteral("View Name : Lobby"));
            insert.bindValue(7, 0);
            insert.exec();
        }
        db.commit();
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
}

} // namespace

// Benchmarks run in the order they are registered. QueuedWrites comes last because it adds rows to
// the table that the others walk. Real time is used so that time spent waiting for work on other
// threads counts.
BENCHMARK(BareSearch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Search)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareTenPages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TenPages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Export)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareWrites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(QueuedWrites)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    CPageBenchStart start(argc, argv);
    if (!CPageBenchStart::logInAdmin())
        return 1;
    {
        g_logs = CSqlLogManager::Instance();
        for (int i = 0; i < kRows; ++i)
            g_logs->addLogInfo(record(i));
        // The bare queries read the file through another connection and see only what has been
        // committed, so no benchmark may start before this returns true.
        if (!g_logs->waitUntilWritten(600000)) {
            std::fprintf(stderr, "the rows were not written\n");
            return 1;
        }
        g_path = g_logs->databasePath();
        CRateReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintRatios({ { "Search", "BareSearch" }, { "TenPages", "BareTenPages" }, { "Export", "BareExport" },
            { "QueuedWrites", "BareWrites" } });
        // Gives up this file's share, so that UnInstance below is not left with a manager still
        // held from here.
        g_logs.reset();
    }
    // The connection and query objects of the benchmarks were locals and are gone by now, as
    // removeDatabase requires. The prefix test leaves the application's own connections alone.
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (name.startsWith(QLatin1String("bench-")))
            QSqlDatabase::removeDatabase(name);
    }
    CSqlLogManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalData::UnInstance();
    return 0;
}
