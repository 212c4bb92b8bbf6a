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
// default). Offscreen, unless DISPLAY names a screen (Xvfb).
//
//   bench_live_soak [--minutes N] [--host both|vistrel|library|pages]
//                   [--devices N] [--channels N] [--stream main|sub]
//                   [--end-page ID]
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "Plimsor.h"
#include "app/CFuncWidgetManager.h"
#include "app/CVistrelMainWidget.h"
#include "core/CAppVersionInfo.h"
#include "core/CAutoCapture.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CKeepselLauncher.h"
#include "core/CMainIni.h"
#include "core/PasswordCipher.h"
#include "core/ResumeLayout.h"
#include "core/UserFolder.h"
#include "liveview/tour/CTourProcess.h"
#include "logs/CSqlLogManager.h"
#include "logs/CSqlLogStore.h"
#include "platform/CIniFile.h"
#include "tesralink/TesraLink.h"
#include "ui/CLoginDlg.h"
#include "ui/CModelManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <fstream>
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
    int devices = 4;
    int channels = 4;
};

int Usage()
{
    std::fprintf(stderr,
        "usage: bench_live_soak [--minutes N] [--host both|vistrel|library|pages] [--devices N] [--channels N] "
        "[--stream main|sub] [--end-page ID]\n");
    return 2;
}

long ResidentKiB(const std::string &pid)
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The child run that seeds Vistrel's application folder (TESRA_HOME) as
// scripts/run's seed does, for devices each on its own port:
// --seed CHANNELS STREAM ADDRESS PORT [ADDRESS PORT ...].
int Seed(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int channels = std::atoi(argv[2]);
    g_stream = std::atoi(argv[3]);
    Tesra_UserInfo admin {};
    if (Tesra_Client_Init(0, nullptr, 0, 0) < 0 || Tesra_Client_UserLogin("admin", "quast", 0, nullptr) != 1
        || Tesra_Client_GetLoginedUser(&admin) != 1
        || Tesra_Client_EditUser("admin", "admin", kAdminPassword, admin.Right) != 1) {
        std::fprintf(stderr, "seed: the administrator cannot log in\n");
        return 1;
    }
    CGlobalData *data = CGlobalData::Instance();
    int window = 0;
    for (int i = 4; i + 1 < argc; i += 2) {
        const QByteArray name = "Camera " + QByteArray::number(window / channels + 1);
        const int id = Tesra_Client_AddDeviceByIP(
            argv[i], std::atoi(argv[i + 1]), "admin", kPassword, 0, name.constData(), 0, channels, 0, 1);
        if (id <= 0) {
            std::fprintf(stderr, "seed: adding %s failed (%d)\n", argv[i], id);
            Tesra_Client_UnInit();
            return 1;
        }
        for (int c = 0; c < channels; ++c)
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
bool SeedHome(const QString &home, const CDevsimFixture &sim, int channels, const char *self)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESRA_HOME"), home);
    QStringList seedArguments { QStringLiteral("--seed"), QString::number(channels), QString::number(g_stream) };
    for (const CDevsimFixture::Device &d : sim.Devices())
        seedArguments << QString::fromStdString(d.address) << QString::number(d.port);
    QProcess seed;
    seed.setProcessEnvironment(environment);
    seed.setProcessChannelMode(QProcess::ForwardedChannels);
    seed.start(QString::fromLocal8Bit(self), seedArguments);
    if (!seed.waitForFinished(60000) || seed.exitCode() != 0) {
        std::fprintf(stderr, "seeding Vistrel's folder failed\n");
        return false;
    }
    for (const char *item : { "skin", "sound", "translations", "version.txt" }) {
        const QString source = QStringLiteral(TESRA_APP_DIR "/") + QLatin1String(item);
        if (QFile::exists(source))
            QFile::link(source, QDir(home).filePath(QLatin1String(item)));
    }
    return true;
}

// Vistrel started on its own seeded folder.
class CVistrelHost
{
public:
    bool Start(const CDevsimFixture &sim, int channels, const char *self)
    {
        if (!m_home.isValid())
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESRA_HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        if (!SeedHome(m_home.path(), sim, channels, self))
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
    bool Start(const CDevsimFixture &sim, int channels)
    {
        // The pages host seeded this folder before (own password), or nobody did.
        if (Tesra_Client_Init(0, nullptr, 0, 0) != 0
            || (Tesra_Client_UserLogin("admin", kAdminPassword, 0, nullptr) != 1
                && Tesra_Client_UserLogin("admin", "quast", 0, nullptr) != 1))
            return false;
        m_started = true;
        std::vector<int> ids;
        for (const CDevsimFixture::Device &d : sim.Devices()) {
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
    bool Start(const CDevsimFixture &sim, int channels, const char *self, const QString &home)
    {
        if (!SeedHome(home, sim, channels, self))
            return false;
        CMainIni::loadData();
        CKeepselLauncher::setStarter([](const QString &) { return true; });
        CModelManager::Instance();
        CGlobalLogic *facade = CGlobalLogic::Instance();
        facade->setLogStore(std::make_shared<CSqlLogStore>());
        facade->setTourRunner(CTourProcess::Instance());
        {
            CLoginDlg login;
            if (!login.onAccept())
                return false;
        }
        m_window = std::make_unique<CVistrelMainWidget>(nullptr, Qt::Window, 0);
        facade->loadLocalDeviceList();
        facade->loadViewProjects();
        m_window->resize(1600, 1000);
        m_window->show();
        CModelManager::Instance()->startStatusThread();
        CGlobalData::Instance()->setResumePreview(true);
        CGlobalData::Instance()->loadPreview(home + QStringLiteral("/data/users/admin"), m_window.get());
        resumeConnectedDevices();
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

    ~CPagesHost()
    {
        if (!m_window)
            return;
        CModelManager::Instance()->waitStatusThread();
        for (const Tesra_DeviceInfo &device : CGlobalLogic::Instance()->readGroupDevices(0))
            CGlobalLogic::Instance()->stopPreviewAllChannels(device.DeviceID);
        m_window.reset();
        // The program's own order at its end.
        CAutoCapture::UnInstance();
        CAppVersionInfo::UnInstance();
        CGlobalLogic::UnInstance();
        CTourProcess::UnInstance();
        CSqlLogManager::UnInstance();
        CFuncWidgetManager::UnInstance();
        CModelManager::UnInstance();
        CGlobalData::UnInstance();
    }

private:
    std::unique_ptr<CVistrelMainWidget> m_window;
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
        else if (a == "--host" && (value == "both" || value == "vistrel" || value == "library" || value == "pages")) {
            options.pages = value == "pages";
            options.vistrel = value == "both" || value == "vistrel";
            options.library = value == "both" || value == "library";
        } else
            return Usage();
    }
    if (options.minutes < 1 || options.devices < 1 || options.devices > 64 || options.channels < 1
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
        if (!pages->Start(sim, options.channels, argv[0], home.Path())) {
            std::fprintf(stderr, "Vistrel's window did not start\n");
            return 1;
        }
    }
    if (options.vistrel) {
        vistrel = std::make_unique<CVistrelHost>();
        if (!vistrel->Start(sim, options.channels, argv[0])) {
            std::fprintf(stderr, "Vistrel did not start\n");
            return 1;
        }
    }
    if (options.library) {
        library = std::make_unique<CLibraryHost>();
        if (!library->Start(sim, options.channels)) {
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
