// A day's search of one channel (995 files, 16 pages of the device's search)
// from the simulator into the record file list: the time from the facade's
// query to the list's first row and to the whole day listed, against its
// floor in the same run, the same 16 pages fetched with the device SDK alone.
#include "CDevsimFixture.h"
#include "CPageBenchStart.h"
#include "CRateReporter.h"
#include "Ravok.h"
#include "core/CGlobalLogic.h"
#include "playback/CPlaybackRecordList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardItemModel>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// One Setup starts the simulator, signs in and brings the device online; both benchmarks reach it
// through g_setup, so it has to be ready before they run. ListedDay sends its query through the
// facade and pumps the event loop until a signal reports the end, timing the wait by hand.
// SdkPages logs in to the same device on its own and walks the same span in a plain loop. Both
// compare their count with kFiles, so a day listed in part gives an error rather than a flattering
// time.
constexpr const char *kPassword = "bench";
// Tied to kRecordings: the last file starts 994 x 80 s = 79,520 s after midnight, at 22:05:20, and
// runs 60 s to the "until" time. Change one and the other must follow, or both benchmarks stop
// with an error.
constexpr int kFiles = 995;
// Files of 60 s every 80 s from midnight: the 995th of the day ends at 22:06:20.
const QJsonObject kRecordings { { "until", "2024-03-05 22:06:20" }, { "daysBack", 1 }, { "fileSeconds", 60 },
    { "gapSeconds", 20 }, { "types", "R" } };

struct Setup
{
    CDevsimFixture sim;
    long device = 0;
    int64_t begin = 0;
    int64_t end = 0;

    bool Start()
    {
        const QJsonObject description {
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
            { "analogChannels", 1 },
            { "channelDefaults", QJsonObject { { "audio", false }, { "recordings", kRecordings } } }
        };
        std::string error;
        if (!sim.Start(QJsonObject { { "devices", QJsonArray { description } } }, &error)) {
            std::fprintf(stderr, "devsim: %s\n", error.c_str());
            return false;
        }
        if (!CPageBenchStart::logInAdmin())
            return false;
        CGlobalLogic *facade = CGlobalLogic::Instance();
        const CDevsimFixture::Device &d = sim.Devices().front();
        device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QString::fromLatin1(kPassword), QStringLiteral("Cam"), 0, 0, 2, 1);
        // Ids are positive; zero or less means the device was not added.
        if (device <= 0)
            return false;
        facade->deviceLogin(device);
        // The log-in completes while events run, so the device is polled for up to 15 s. A known
        // id is not enough: only a positive LoginHandle counts as online.
        const bool online = PumpEvents(
            [&] {
                Tesra_DeviceInfo info;
                Tesra_InitDeviceInfo(&info);
                return facade->getDeviceInfo(device, &info) > 0 && info.LoginHandle > 0;
            },
            std::chrono::seconds(15));
        if (!online) {
            std::fprintf(stderr, "the device did not log in\n");
            return false;
        }
        // No zone is given, so Qt reads both as local time. SdkPages turns the seconds back into
        // local fields, so both searches cover the same wall-clock day in whatever zone the
        // machine runs.
        begin = QDateTime::fromString(QStringLiteral("2024-03-05T00:00:00"), Qt::ISODate).toSecsSinceEpoch();
        end = QDateTime::fromString(QStringLiteral("2024-03-05T23:59:59"), Qt::ISODate).toSecsSinceEpoch();
        return true;
    }
};

Setup *g_setup = nullptr;

// The list as the playback page drives it: cleared, searching, the results,
// the end of the search.
void ListedDay(benchmark::State &state)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    CPlaybackRecordList list(256);
    bool ended = false;
    QObject::connect(facade, &CGlobalLogic::recordSearched, &list, &CPlaybackRecordList::onRecordSearched);
    // Connected after the list's own slot, so the list has taken a result before this handler
    // looks at it. A result of zero or less closes the search. Passing the list as context ends
    // the connection with it, so a later run never calls into the locals captured here.
    QObject::connect(facade, &CGlobalLogic::recordSearched, &list, [&](long, long, Tesra_RecordInfo, int result) {
        if (result <= 0) {
            ended = true;
            list.onSearchStateChanged(false);
        }
    });
    double firstRowMs = 0;
    double dayMs = 0;
    for (auto _ : state) {
        list.onClearRecordList();
        list.onRecordTypeSearch(0);
        list.onSearchStateChanged(true);
        // Cleared before the query goes out, so that an end reported at once is not overwritten.
        ended = false;
        QElapsedTimer timer;
        timer.start();
        qint64 firstRow = -1;
        facade->queryDeviceRecord(g_setup->device, 0, g_setup->begin, g_setup->end, 0, 1, 0);
        // The 60 s limit keeps a search that never ends from hanging the run; the count check
        // below then decides. processEvents returns as soon as nothing is pending, so this loop
        // polls without sleeping.
        while (!ended && timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            // The row is noticed only once processEvents returns, so the figure includes whatever
            // else that pass handled.
            if (firstRow < 0 && list.model()->rowCount() > 0)
                firstRow = timer.nsecsElapsed();
        }
        const qint64 day = timer.nsecsElapsed();
        // The model holds just the page on show, 20 rows, while totalCount covers all 995 files.
        if (list.totalCount() != kFiles || list.model()->rowCount() != 20) {
            std::fprintf(stderr, "listed %d files, %d rows\n", list.totalCount(), list.model()->rowCount());
            state.SkipWithError("the day was not listed");
            break;
        }
        firstRowMs += firstRow / 1e6;
        dayMs += day / 1e6;
        // The registration uses manual time, so this value is the iteration's time; clearing and
        // preparing the list above stay out of it. 2,500,000,000 ns becomes 2.5 s here and 2,500
        // ms in day_ms.
        state.SetIterationTime(day / 1e9);
    }
    if (state.iterations() > 0) {
        state.counters["first_row_ms"] = firstRowMs / double(state.iterations());
        state.counters["day_ms"] = dayMs / double(state.iterations());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

// The same day with the SDK alone: the device's pages one after the other.
void SdkPages(benchmark::State &state)
{
    const CDevsimFixture::Device &d = g_setup->sim.Devices().front();
    Ravok_DeviceInfo info {};
    int error = 0;
    // A log-in separate from the facade's, made once outside the timed loop, so the floor holds
    // the searches alone.
    const int login = Ravok_Login(d.address.c_str(), d.port, "admin", kPassword, &info, &error, RAVOK_CONNECT_TCP);
    if (login <= 0) {
        state.SkipWithError("SDK log-in failed");
        return;
    }
    const auto timeOf = [](int64_t seconds) {
        const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds);
        Ravok_SearchTime s {};
        s.Year = t.date().year();
        s.Month = t.date().month();
        s.Day = t.date().day();
        s.Hour = t.time().hour();
        s.Minute = t.time().minute();
        s.Second = t.time().second();
        return s;
    };
    std::vector<Ravok_FileEntry> page(RAVOK_FIND_PAGE);
    for (auto _ : state) {
        Ravok_FindCondition find {};
        find.Channel = 0;
        find.Begin = timeOf(g_setup->begin);
        find.End = timeOf(g_setup->end);
        int total = 0;
        for (;;) {
            int found = 0;
            // A failed search just leaves the loop; the total then falls short of kFiles and is
            // reported below.
            if (Ravok_FindFile(login, &find, page.data(), int(page.size() * sizeof(Ravok_FileEntry)), &found, 5000) < 1)
                break;
            total += found;
            // A page that is not full is the last one. Past this point the page is full, so
            // page.back() was written by this very call and not left over from an earlier one.
            if (found != RAVOK_FIND_PAGE)
                break;
            // The next search starts at the end of the last file found. Files lie 20 s apart, so
            // the following one still begins inside the new span.
            const Ravok_Time &last = page.back().End;
            find.Begin.Year = last.Year;
            find.Begin.Month = last.Month;
            find.Begin.Day = last.Day;
            find.Begin.Hour = last.Hour;
            find.Begin.Minute = last.Minute;
            find.Begin.Second = last.Second;
        }
        if (total != kFiles) {
            std::fprintf(stderr, "the SDK found %d files\n", total);
            state.SkipWithError("the SDK did not find the day");
            break;
        }
    }
    Ravok_Logout(login);
    state.SetItemsProcessed(state.iterations() * kFiles);
}

} // namespace

BENCHMARK(SdkPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(ListedDay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char **argv)
{
    CPageBenchStart start(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    int rc = 1;
    {
        Setup setup;
        g_setup = &setup;
        if (setup.Start()) {
            CRateReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            reporter.PrintRatios({ { "ListedDay", "SdkPages" } });
            rc = 0;
        }
        // The facade goes while the simulator is still running, since setup is destroyed only at
        // the closing brace. This also runs when Start failed, in which case rc stays 1.
        CGlobalLogic::UnInstance();
        g_setup = nullptr;
    }
    benchmark::Shutdown();
    return rc;
}
