// A soak of live video: 16 windows (4 simulated devices of 4 channels, their
// sub streams with sound, as scripts/run lays them out) playing for an hour,
// with the resident memory of each host printed every minute and, at the
// end, its growth from minute 10 (past the start: the decoders' and caches'
// first allocations) to the last minute. A host whose memory keeps growing
// after minute 10 holds something per frame or per minute that it never
// lets go. The hosts, both on the same simulator in the same run unless
// --host picks one:
//   - Vistrel itself, started on an application folder seeded as
//     scripts/run seeds it (automatic log-in, the restored live layout);
//   - the floor: a bare host of the client library in this process, 16
//     plain widgets registered as live windows playing the same streams.
// --host pages runs Vistrel's main window in this process instead and opens
// every page once before the soak, as an operator trying the program does;
// it then stays on the page --end-page names (the first live page, 2, by
// default). --host work runs the same window as an operator who works: the
// devices of devsim/examples/every-page.json beside the live ones, and
// --cycles times (10 by default) one cycle over the live windows: every
// configuration page of each of those devices opened and the configuration
// window closed, a channel's day searched and a file played for 20 s, the
// TV wall opened with the decoder's screen, the live page switched to 64
// windows and back; the resident memory after each cycle, and its growth
// from the second cycle to the last. Offscreen, unless DISPLAY names a
// screen (Xvfb).
//
//   bench_live_soak [--minutes N] [--host both|vistrel|library|pages|work]
//                   [--devices N] [--channels N] [--stream main|sub]
//                   [--end-page ID] [--cycles N]
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "Plimsor.h"
#include "SeedChild.h"
#include "TestPaths.h"
#include "VistrelWindowStart.h"
#include "app/CFuncWidgetManager.h"
#include "app/CMainTabBar.h"
#include "app/CVistrelMainWidget.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/PasswordCipher.h"
#include "core/StartupHelpers.h"
#include "core/UserFolder.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "devconfig/window/CDeviceConfigPanel.h"
#include "devconfig/window/CDeviceConfigWidget.h"
#include "liveview/CRealPlayWidget.h"
#include "platform/CIniFile.h"
#include "playback/CPlaybackWidget.h"
#include "tesralink/TesraLink.h"
#include "tvwall/CDecCofingPanel.h"
#include "ui/CButtonPanel.h"
#include "ui/CModelManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char *kPassword = "soak";
// The client administrator's own password: Vistrel's log-in asks for a new
// one while he has the built-in one.
constexpr const char *kAdminPassword = "Soak-Admin-1";
// The stream the windows play: 1 the sub stream (as scripts/run), 0 the main.
int g_stream = 1;
constexpr int kSettledMinute = 10;

struct Options
{
    int minutes = 60;
    bool vistrel = true;
    bool library = true;
    bool pages = false; // Vistrel's window in this process, every page opened first
    int endPage = 2; // the page it then stays on (2: the first live page)
    bool work = false; // the same window, an operator working through --cycles cycles
    int cycles = 10;
    int devices = 4;
    int channels = 4;
};

int Usage()
{
    std::fprintf(stderr,
        "usage: bench_live_soak [--minutes N] [--host both|vistrel|library|pages|work] [--devices N] [--channels N] "
        "[--stream main|sub] [--end-page ID] [--cycles N]\n");
    return 2;
}

// A number of /proc/<pid>/status ("VmRSS:", "RssAnon:", "Threads:"...); -1
// when absent.
long StatusValue(const std::string &pid, const std::string &key)
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return -1;
}

long ResidentKiB(const std::string &pid)
{
    return StatusValue(pid, "VmRSS:");
}

void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs events until done() or ms have passed; done()'s last answer.
bool RunEventsUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        RunEvents(50);
    return done();
}

// The child run that seeds Vistrel's application folder (TESRA_HOME) as
// scripts/run's seed does, for devices each on its own port, the first LIVE
// of them in the live layout, the others ("Work 1", ...) only added:
// --seed CHANNELS STREAM LIVE ADDRESS PORT [ADDRESS PORT ...].
int Seed(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int channels = std::atoi(argv[2]);
    g_stream = std::atoi(argv[3]);
    const int live = std::atoi(argv[4]);
    Tesra_UserInfo admin {};
    if (Tesra_Client_Init(0, nullptr, 0, 0) < 0 || Tesra_Client_UserLogin("admin", "quast", 0, nullptr) != 1
        || Tesra_Client_GetLoginedUser(&admin) != 1
        || Tesra_Client_EditUser("admin", "admin", kAdminPassword, admin.Right) != 1) {
        std::fprintf(stderr, "seed: the administrator cannot log in\n");
        return 1;
    }
    CGlobalData *data = CGlobalData::Instance();
    int window = 0;
    for (int i = 5, device = 0; i + 1 < argc; i += 2, ++device) {
        const bool watched = device < live;
        const QByteArray name
            = watched ? "Camera " + QByteArray::number(device + 1) : "Work " + QByteArray::number(device - live + 1);
        const int id = Tesra_Client_AddDeviceByIP(
            argv[i], std::atoi(argv[i + 1]), "admin", watched ? kPassword : "", 0, name.constData(), 0, channels, 0, 1);
        if (id <= 0) {
            std::fprintf(stderr, "seed: adding %s failed (%d)\n", argv[i], id);
            Tesra_Client_UnInit();
            return 1;
        }
        for (int c = 0; watched && c < channels; ++c)
            data->addPlayWindow(id, c, window++, g_stream, false, false);
    }
    Tesra_Client_UnInit();
    const QString userFolder = userFolderPath(QStringLiteral("admin"));
    QDir().mkpath(userFolder);
    data->setPageOpen(0, true);
    int grid = 1;
    while (grid * grid < window)
        ++grid;
    data->setPageWndCount(0, grid * grid);
    if (!data->savePreview(userFolder))
        return 1;
    CIniFile(userFolder + QStringLiteral("/config.ini")).SetBool(QStringLiteral("Monitor/ResumePreview"), true);
    CMainIni::setShowWizard(false);
    QString stored;
    encipherSecret(QString::fromLatin1(kAdminPassword), &stored);
    CMainIni::setLoginInfo(QStringLiteral("admin"), stored, 0);
    CMainIni::setSavePassword(true);
    CMainIni::setAutoLogin(true);
    return 0;
}

// Seeds an application folder for Vistrel in a child run of this program
// and links the build's skin, sounds and translations into it.
bool SeedHome(const QString &home, const CDevsimFixture &sim, int channels, int live, const char *self)
{
    QStringList seedArguments { QStringLiteral("--seed"), QString::number(channels), QString::number(g_stream),
        QString::number(live) };
    for (const CDevsimFixture::Device &d : sim.Devices())
        seedArguments << QString::fromStdString(d.address) << QString::number(d.port);
    return SeedInChild(home, self, seedArguments);
}

// Vistrel started on its own seeded folder.
class CVistrelHost
{
public:
    bool Start(const CDevsimFixture &sim, int channels, int live, const char *self)
    {
        if (!m_home.isValid())
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESRA_HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        if (!SeedHome(m_home.path(), sim, channels, live, self))
            return false;
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(m_home.filePath(QStringLiteral("vistrel.err")));
        m_process.start(QStringLiteral(TESRA_APP_DIR "/Vistrel"), {});
        return m_process.waitForStarted();
    }

    ~CVistrelHost()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool Running() const { return m_process.state() == QProcess::Running; }
    long ResidentKiB() const { return Running() ? ::ResidentKiB(std::to_string(m_process.processId())) : -1; }
    QString Errors() const
    {
        QFile file(m_home.filePath(QStringLiteral("vistrel.err")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(2000)) : QString();
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
};

// The bare host: the library in this process, plain widgets as windows.
class CLibraryHost
{
public:
    bool Start(const CDevsimFixture &sim, int channels, int live)
    {
        // The pages host seeded this folder before (own password), or nobody did.
        if (Tesra_Client_Init(0, nullptr, 0, 0) != 0
            || (Tesra_Client_UserLogin("admin", kAdminPassword, 0, nullptr) != 1
                && Tesra_Client_UserLogin("admin", "quast", 0, nullptr) != 1))
            return false;
        m_started = true;
        std::vector<int> ids;
        for (const CDevsimFixture::Device &d : sim.Devices()) {
            if (d.index >= live)
                break;
            const int id = Tesra_Client_AddDeviceByIP(d.address.c_str(), d.port, "admin", kPassword, 0,
                ("Soak " + std::to_string(d.index)).c_str(), 0, channels, 0, 1);
            if (id <= 0)
                return false;
            Tesra_Client_DeviceLoginOrLogout(id, true);
            ids.push_back(id);
        }
        QElapsedTimer clock;
        clock.start();
        size_t loggedIn = 0;
        while (loggedIn < ids.size() && clock.elapsed() < 60000) {
            RunEvents(100);
            loggedIn = 0;
            for (int id : ids) {
                Tesra_DeviceInfo info {};
                loggedIn += Tesra_Client_GetDeviceInfo(id, &info) > 0 && info.LoginHandle > 0;
            }
        }
        if (loggedIn < ids.size())
            return false;
        const int windows = int(ids.size()) * channels;
        int columns = 1;
        while (columns * columns < windows)
            ++columns;
        m_page = std::make_unique<QWidget>();
        m_page->resize(1440, 900);
        for (int w = 0; w < windows; ++w) {
            auto *widget = new QWidget(m_page.get());
            widget->setGeometry(
                (w % columns) * 1440 / columns, (w / columns) * 900 / columns, 1440 / columns, 900 / columns);
            Tesra_Client_CreatePlayWindow(w, reinterpret_cast<uintptr_t>(widget), 0);
        }
        m_page->show();
        for (int w = 0; w < windows; ++w)
            Tesra_Client_StartPreview(ids[size_t(w / channels)], w, w % channels, g_stream, 0);
        m_windows = windows;
        return true;
    }

    ~CLibraryHost()
    {
        for (int w = 0; w < m_windows; ++w)
            Tesra_Client_StopPreviewByWnd(w, 0);
        m_page.reset();
        if (m_started)
            Tesra_Client_UnInit();
    }

    int64_t Painted() const
    {
        int64_t painted = 0;
        for (int w = 0; w < m_windows; ++w) {
            PLIMSOR_STATISTICS stats {};
            PLIMSOR_GetStatistics(w, &stats);
            painted += stats.nPaintedFrames;
        }
        return painted;
    }

private:
    bool m_started = false;
    int m_windows = 0;
    std::unique_ptr<QWidget> m_page;
};

// Vistrel's main window in this process, built as the program builds it
// after its automatic log-in on the seeded folder; before the soak every
// page is opened once, as an operator trying the program does, and the live
// page comes back.
class CPagesHost
{
public:
    bool Start(const CDevsimFixture &sim, int channels, int live, const char *self, const QString &home)
    {
        keepLargeBuffersMapped(); // as the program's start
        shareThreadHeaps();
        if (!SeedHome(home, sim, channels, live, self))
            return false;
        m_window = StartVistrelWindow(home);
        if (!m_window)
            return false;
        return true;
    }

    void VisitPages(int endPage)
    {
        for (int id : CFuncWidgetManager::functionIds()) {
            std::printf("page %d\n", id);
            std::fflush(stdout);
            m_window->onSelectedFuction(id);
            RunEvents(3000);
        }
        m_window->onSelectedFuction(endPage);
        RunEvents(1000);
    }

    // The seeded device of a name; 0 when there is none.
    static long DeviceNamed(const char *name)
    {
        for (const Tesra_DeviceInfo &device : CGlobalLogic::Instance()->readGroupDevices(0)) {
            if (QByteArray(device.Name) == name)
                return device.DeviceID;
        }
        return 0;
    }

    static bool Online(long device)
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return CGlobalLogic::Instance()->getDeviceInfo(device, &info) > 0 && info.LoginHandle > 0;
    }

    // The devices of the working cycle ("Work 1": the recorder, 2: the
    // decoder, ...), online; false when one is missing.
    bool FindWorkDevices(int count)
    {
        for (int n = 1; n <= count; ++n) {
            const long id = DeviceNamed(("Work " + std::to_string(n)).c_str());
            if (id <= 0)
                return false;
            m_workDevices.push_back(id);
        }
        m_playDevice = DeviceNamed("Camera 1");
        return m_playDevice > 0
            && RunEventsUntil(
                [this] { return std::all_of(m_workDevices.begin(), m_workDevices.end(), Online); }, 60000);
    }

    // One cycle of an operator's work; see the head of the file.
    void WorkCycle(int playSeconds)
    {
        OpenConfiguration();
        SearchAndPlay(playSeconds);
        OpenTvWall();
        m_window->onSelectedFuction(2);
        auto *live = qobject_cast<CRealPlayWidget *>(CFuncWidgetManager::Instance()->getPage(2));
        if (live) {
            const int mode = live->getWindowMode();
            live->setWindowMode(64);
            RunEvents(3000);
            live->setWindowMode(mode);
        }
        RunEvents(3000);
    }

private:
    // Every configuration page of every working device, then the window
    // closed by its tab.
    void OpenConfiguration()
    {
        m_window->onSelectedFuction(13);
        auto *config = qobject_cast<CDeviceConfigWidget *>(CFuncWidgetManager::Instance()->getPage(13));
        if (!config)
            return;
        for (long device : m_workDevices) {
            bool abilities = false;
            const QMetaObject::Connection answers = QObject::connect(config, &CDeviceConfigWidget::updateConfig,
                [&abilities, device](
                    int cmd, long login, int, char *, int) { abilities = abilities || (cmd == 0 && login == device); });
            config->selectDevice(device);
            RunEventsUntil([&abilities] { return abilities; }, 10000);
            QObject::disconnect(answers);
            if (!abilities)
                continue; // a device without configuration pages
            std::vector<int> ids;
            for (int g : { 3, 4, 5, 6 }) {
                QButtonGroup *group = config->panel()->groupPanel(g)->buttonGroup();
                for (QAbstractButton *b : group->buttons()) {
                    if (!b->isHidden())
                        ids.push_back(group->id(b));
                }
            }
            for (int id : ids) {
                config->onFunctionSelected(id);
                if (QWidget *page = config->pageOf(id))
                    OpenEveryPageOf(page);
            }
            config->onReturnMainPanel();
        }
        m_window->tabBar()->removeTab(13, true);
        RunEvents(500);
    }

    // Brings each configuration page inside a function page to the front of
    // the stacks above it and waits for its read.
    static void OpenEveryPageOf(QWidget *top)
    {
        QList<CConfigPageBase *> pages = top->findChildren<CConfigPageBase *>();
        if (auto *self = qobject_cast<CConfigPageBase *>(top))
            pages.prepend(self);
        for (CConfigPageBase *page : pages) {
            for (QWidget *w = page; w && w != top; w = w->parentWidget()) {
                QWidget *parent = w->parentWidget();
                if (auto *stack = qobject_cast<QStackedWidget *>(parent))
                    stack->setCurrentWidget(w);
                for (QStackedLayout *stack :
                    parent ? parent->findChildren<QStackedLayout *>() : QList<QStackedLayout *>()) {
                    if (stack->indexOf(w) >= 0)
                        stack->setCurrentWidget(w);
                }
            }
            RunEvents(20);
            if (page->isVisible())
                RunEventsUntil([page] { return !page->isWaiting(); }, 3000);
        }
    }

    // A day of the first live device's first channel searched, its first
    // file played, the playback page closed by its tab.
    void SearchAndPlay(int playSeconds)
    {
        m_window->onSelectedFuction(7);
        auto *playback = qobject_cast<CPlaybackWidget *>(CFuncWidgetManager::Instance()->getPage(7));
        if (!playback)
            return;
        QList<Tesra_RecordInfo> found;
        bool ended = false;
        const long device = m_playDevice;
        const QMetaObject::Connection results
            = QObject::connect(CGlobalLogic::Instance(), &CGlobalLogic::recordSearched, playback,
                [&found, &ended, device](long d, long channel, Tesra_RecordInfo record, int result) {
                    if (d != device || channel != 0)
                        return;
                    if (result > 0)
                        found.append(record);
                    else
                        ended = true;
                });
        playback->onSearchRecord_CloseAllPlayBack();
        const QDate day = QDate::currentDate();
        playback->onQueryDeviceRecord(
            device, 0, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59)), 0, 0, 0);
        RunEventsUntil([&ended] { return ended; }, 15000);
        QObject::disconnect(results);
        if (found.isEmpty())
            std::printf("  no recordings found\n");
        else
            playback->onPlaybackRecordsByFile({ found.first() });
        RunEvents(playSeconds * 1000);
        m_window->tabBar()->removeTab(7, true);
        RunEvents(500);
    }

    // The TV wall with the decoder's screen, closed again.
    void OpenTvWall()
    {
        m_window->onSelectedFuction(47);
        auto *wall = qobject_cast<CDecCofingPanel *>(CFuncWidgetManager::Instance()->getPage(47));
        if (!wall || m_workDevices.size() < 2)
            return;
        wall->onShowDecoderDisplay(m_workDevices[1]);
        RunEvents(3000);
        if (wall->displayBox())
            wall->displayBox()->close();
        RunEvents(500);
        m_window->tabBar()->removeTab(47, true);
        RunEvents(500);
    }

public:
    ~CPagesHost() { EndVistrelWindow(m_window); }

private:
    std::unique_ptr<CVistrelMainWidget> m_window;
    std::vector<long> m_workDevices;
    long m_playDevice = 0;
};

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

struct Sample
{
    int minute = 0;
    long vistrelKiB = -1;
    long libraryKiB = -1;
};

void PrintGrowth(const char *host, const std::vector<Sample> &samples, long Sample::*field)
{
    // Minute 10, or the first minute of a run of ten minutes or less.
    const int settled = samples.back().minute > kSettledMinute ? kSettledMinute : 1;
    const Sample *from = nullptr;
    for (const Sample &s : samples) {
        if (s.*field >= 0 && (!from || s.minute <= settled))
            from = &s;
    }
    const Sample &to = samples.back();
    if (!from || to.*field < 0 || to.minute <= from->minute) {
        std::printf("%s: too short a run for its growth\n", host);
        return;
    }
    const double mib = double(to.*field - from->*field) / 1024.0;
    std::printf("%s: growth from minute %d to minute %d: %+.1f MiB (%.1f MiB an hour), %.1f MiB at the end\n", host,
        from->minute, to.minute, mib, mib * 60.0 / (to.minute - from->minute), double(to.*field) / 1024.0);
}

// Widgets alive by class.
std::map<std::string, int> WidgetCounts()
{
    std::map<std::string, int> counts;
    for (QWidget *w : QApplication::allWidgets())
        ++counts[w->metaObject()->className()];
    return counts;
}

// The working soak: --cycles cycles, the resident memory after each, the
// classes of widgets that grew, and the growth from the second cycle on.
int WorkSoak(
    CPagesHost &pages, const Options &options, int workDevices, const std::function<int()> &viewers, int windows)
{
    if (!pages.FindWorkDevices(workDevices)) {
        std::fprintf(stderr, "the working devices are not online\n");
        return 1;
    }
    constexpr int kPlaySeconds = 20;
    std::printf("%d windows in Vistrel's window in this process, %d working cycles; resident memory after each\n",
        windows, options.cycles);
    // Of the resident memory: anonymous and file pages; of the heap: the
    // small blocks in use and the large blocks that have pages of their own.
    std::printf(
        "cycle  resident MiB  anon MiB  file MiB  malloc in use MiB  large blocks MiB  threads  widgets  streams\n");
    std::fflush(stdout);
    std::vector<long> resident;
    std::map<std::string, int> widgetsBefore = WidgetCounts();
    for (int cycle = 1; cycle <= options.cycles && !g_stop; ++cycle) {
        pages.WorkCycle(kPlaySeconds);
        const long kib = ResidentKiB("self");
        resident.push_back(kib);
        const struct mallinfo2 heap = mallinfo2();
        const std::map<std::string, int> widgets = WidgetCounts();
        int total = 0;
        for (const auto &entry : widgets)
            total += entry.second;
        std::printf("%5d  %12.1f  %8.1f  %8.1f  %17.1f  %16.1f  %7ld  %7d  %7d\n", cycle, double(kib) / 1024.0,
            double(StatusValue("self", "RssAnon:")) / 1024.0, double(StatusValue("self", "RssFile:")) / 1024.0,
            double(heap.uordblks) / 1048576.0, double(heap.hblkhd) / 1048576.0, StatusValue("self", "Threads:"), total,
            viewers());
        for (const auto &entry : widgets) {
            const int before = widgetsBefore.count(entry.first) ? widgetsBefore.at(entry.first) : 0;
            if (cycle > 1 && entry.second > before)
                std::printf("       %s %+d (%d)\n", entry.first.c_str(), entry.second - before, entry.second);
        }
        widgetsBefore = widgets;
        std::fflush(stdout);
    }
    if (resident.size() >= 3) {
        const double from = double(resident[1]) / 1024.0;
        const double to = double(resident.back()) / 1024.0;
        std::printf(
            "growth from cycle 2 to cycle %zu: %+.1f MiB (%+.1f %%), %.1f MiB at the end (target: under 5 %% and "
            "under 300 MB)\n",
            resident.size(), to - from, (to - from) * 100.0 / from, to);
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::string(argv[1]) == "--seed")
        return Seed(argc, argv);
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (a == "--minutes")
            options.minutes = std::atoi(value.c_str());
        else if (a == "--devices")
            options.devices = std::atoi(value.c_str());
        else if (a == "--channels")
            options.channels = std::atoi(value.c_str());
        else if (a == "--stream" && (value == "main" || value == "sub"))
            g_stream = value == "main" ? 0 : 1;
        else if (a == "--end-page")
            options.endPage = std::atoi(value.c_str());
        else if (a == "--cycles")
            options.cycles = std::atoi(value.c_str());
        else if (a == "--host"
            && (value == "both" || value == "vistrel" || value == "library" || value == "pages" || value == "work")) {
            options.work = value == "work";
            options.pages = value == "pages" || options.work;
            options.vistrel = value == "both" || value == "vistrel";
            options.library = value == "both" || value == "library";
        } else
            return Usage();
    }
    if (options.minutes < 1 || options.cycles < 1 || options.devices < 1 || options.devices > 64 || options.channels < 1
        || options.channels > 16 || options.devices * options.channels > 64)
        return Usage();

    // Offscreen unless a display is named (Xvfb, as an operator's desktop
    // would draw); Vistrel inherits the choice.
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    CTempHome home;
    QApplication app(argc, argv);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    CDevsimFixture sim;
    QJsonArray devices;
    const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kPassword } } };
    for (int d = 0; d < options.devices; ++d) {
        devices.append(QJsonObject { { "address", QStringLiteral("127.0.0.%1").arg(d + 2) },
            { "serial", QStringLiteral("SOAK-%1").arg(d + 1) }, { "users", users },
            { "analogChannels", options.channels } });
    }
    // The working devices: the example recorder of every page, its decoder,
    // plate camera and lighting controller, on the next addresses.
    int workDevices = 0;
    if (options.work) {
        QFile example(TestPaths::SourceFile("devsim/examples/every-page.json"));
        if (!example.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "devsim/examples/every-page.json cannot be read\n");
            return 1;
        }
        for (const QJsonValue &value : QJsonDocument::fromJson(example.readAll()).object().value("devices").toArray()) {
            QJsonObject device = value.toObject();
            device.insert("address", QStringLiteral("127.0.0.%1").arg(options.devices + 2 + workDevices++));
            devices.append(device);
        }
    }
    std::string error;
    if (!sim.Start(QJsonObject { { "devices", devices } }, &error)) {
        std::fprintf(stderr, "devsim: %s\n", error.c_str());
        return 1;
    }
    // The devices answer LAN searches, as scripts/run's do on the default port.
    qputenv("TESRA_DISCOVERY", QByteArray::fromStdString(sim.DiscoveryList()));
    const int windows = options.devices * options.channels;
    std::unique_ptr<CVistrelHost> vistrel;
    std::unique_ptr<CLibraryHost> library;
    std::unique_ptr<CPagesHost> pages;
    if (options.pages) {
        pages = std::make_unique<CPagesHost>();
        if (!pages->Start(sim, options.channels, options.devices, argv[0], home.Path())) {
            std::fprintf(stderr, "Vistrel's window did not start\n");
            return 1;
        }
    }
    if (options.vistrel) {
        vistrel = std::make_unique<CVistrelHost>();
        if (!vistrel->Start(sim, options.channels, options.devices, argv[0])) {
            std::fprintf(stderr, "Vistrel did not start\n");
            return 1;
        }
    }
    if (options.library) {
        library = std::make_unique<CLibraryHost>();
        if (!library->Start(sim, options.channels, options.devices)) {
            std::fprintf(stderr, "the library host did not start its windows\n");
            return 1;
        }
    }
    // Every window of every host playing: the simulator sends to each.
    const int hosts = int(options.vistrel) + int(options.library) + int(options.pages);
    auto viewers = [&sim, &options] {
        int total = 0;
        for (int d = 0; d < options.devices; ++d)
            total += qMax(0, sim.LiveViewers(d));
        return total;
    };
    QElapsedTimer clock;
    clock.start();
    while (viewers() < windows * hosts && clock.elapsed() < 120000 && !g_stop)
        RunEvents(500);
    if (viewers() < windows * hosts) {
        std::fprintf(stderr, "only %d of %d windows play\n", viewers(), windows * hosts);
        if (vistrel)
            std::fprintf(stderr, "%s\n", qPrintable(vistrel->Errors()));
        return 1;
    }
    if (options.work)
        return WorkSoak(*pages, options, workDevices, viewers, windows);
    if (pages)
        pages->VisitPages(options.endPage);
    std::printf("%d windows in %s%s%s%s for %d minutes; resident memory every minute\n", windows,
        options.vistrel ? "Vistrel" : "", hosts == 2 ? " and " : "", options.library ? "the library host" : "",
        options.pages ? "Vistrel's window in this process, after every page" : "", options.minutes);
    std::fflush(stdout);

    std::vector<Sample> samples;
    int64_t paintedBefore = library ? library->Painted() : 0;
    clock.restart();
    for (int minute = 1; minute <= options.minutes && !g_stop; ++minute) {
        while (clock.elapsed() < qint64(minute) * 60000 && !g_stop)
            RunEvents(int(qMin<qint64>(1000, qint64(minute) * 60000 - clock.elapsed())) + 1);
        if (g_stop)
            break;
        Sample s;
        s.minute = minute;
        std::string line = "minute " + std::to_string(minute) + ":";
        if (vistrel) {
            if (!vistrel->Running()) {
                std::fprintf(stderr, "Vistrel ended\n%s\n", qPrintable(vistrel->Errors()));
                break;
            }
            s.vistrelKiB = vistrel->ResidentKiB();
            line += " Vistrel " + std::to_string(s.vistrelKiB / 1024) + " MiB;";
        }
        if (pages) {
            s.libraryKiB = ResidentKiB("self");
            line += " Vistrel's window " + std::to_string(s.libraryKiB / 1024) + " MiB;";
        }
        if (library) {
            s.libraryKiB = ResidentKiB("self");
            const int64_t painted = library->Painted();
            line += " library host " + std::to_string(s.libraryKiB / 1024) + " MiB ("
                + std::to_string(painted - paintedBefore) + " frames painted);";
            paintedBefore = painted;
        }
        line += " " + std::to_string(viewers()) + " streams sent";
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        samples.push_back(s);
    }
    if (!samples.empty()) {
        if (vistrel)
            PrintGrowth("Vistrel", samples, &Sample::vistrelKiB);
        if (library || pages)
            PrintGrowth(library ? "library host" : "Vistrel's window", samples, &Sample::libraryKiB);
    }
    std::fflush(stdout);
    return 0;
}
