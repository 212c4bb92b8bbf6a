// What the Device Config page keeps of its openings: Vistrel's main window in
// this process, on an application folder seeded as scripts/run seeds it
// (automatic log-in, the skin, --windows live windows of the simulator
// playing their sub streams, 16 by default), the resident memory before the
// page is opened, after its first opening (the button panel shown, no device
// picked, so no record read), after its tab is closed, and after ten more
// openings and closings. The figures are the process's resident memory from
// /proc/self/status, and of the C library's heap the blocks in use and the
// large blocks that have pages of their own; a closed tab hands the heaps'
// free pages back to the system (malloc_trim) as the program's tab bar does.
// No target: the figures are printed, with what the page kept after its tab
// closed.
//
// --zoom LEVEL sets the interface scale (1 + 0.25 x LEVEL, 0 to 4): the
// skin's pictures grow with it.
//
//   bench_devconfig_memory [--windows N] [--openings N] [--zoom LEVEL]
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "SeedChild.h"
#include "VistrelWindowStart.h"
#include "app/CMainTabBar.h"
#include "app/CVistrelMainWidget.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/PasswordCipher.h"
#include "core/StartupHelpers.h"
#include "core/UserFolder.h"
#include "platform/CIniFile.h"
#include "tesralink/TesraLink.h"
#include "ui/CModelManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

constexpr const char *kPassword = "bench";
constexpr const char *kAdminPassword = "Bench-Admin-1";
constexpr int kChannels = 4;
constexpr int kDeviceConfig = 13;

// A number of /proc/self/status ("VmRSS:", "RssAnon:"), in KiB; -1 when absent.
long StatusKiB(const std::string &key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return -1;
}

void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures
{
    double resident = 0;
    double anonymous = 0;
    double inUse = 0;
    double large = 0;
};

Figures Measure()
{
    const struct mallinfo2 heap = mallinfo2();
    return { double(StatusKiB("VmRSS:")) / 1024.0, double(StatusKiB("RssAnon:")) / 1024.0,
        double(heap.uordblks) / 1048576.0, double(heap.hblkhd) / 1048576.0 };
}

void Print(const char *when, const Figures &f, const Figures &before)
{
    std::printf("%-34s %9.1f %+8.1f %9.1f %13.1f %13.1f\n", when, f.resident, f.resident - before.resident, f.anonymous,
        f.inUse, f.large);
    std::fflush(stdout);
}

// The child run that seeds the application folder (TESRA_HOME): the devices
// at the addresses given, each channel in a live window, the layout reopened
// at the log-in: --seed ADDRESS PORT [ADDRESS PORT ...].
int Seed(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Tesra_UserInfo admin {};
    if (Tesra_Client_Init(0, nullptr, 0, 0) < 0 || Tesra_Client_UserLogin("admin", "quast", 0, nullptr) != 1
        || Tesra_Client_GetLoginedUser(&admin) != 1
        || Tesra_Client_EditUser("admin", "admin", kAdminPassword, admin.Right) != 1) {
        std::fprintf(stderr, "seed: the administrator cannot log in\n");
        return 1;
    }
    CGlobalData *data = CGlobalData::Instance();
    int window = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        const QByteArray name = "Camera " + QByteArray::number(i / 2);
        const int id = Tesra_Client_AddDeviceByIP(
            argv[i], std::atoi(argv[i + 1]), "admin", kPassword, 0, name.constData(), 0, kChannels, 0, 1);
        if (id <= 0) {
            std::fprintf(stderr, "seed: adding %s failed (%d)\n", argv[i], id);
            Tesra_Client_UnInit();
            return 1;
        }
        for (int c = 0; c < kChannels; ++c)
            data->addPlayWindow(id, c, window++, 1, false, false);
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

bool SeedHome(const QString &home, const CDevsimFixture *sim, const char *self)
{
    QStringList arguments { QStringLiteral("--seed") };
    if (sim) {
        for (const CDevsimFixture::Device &d : sim->Devices())
            arguments << QString::fromStdString(d.address) << QString::number(d.port);
    }
    return SeedInChild(home, self, arguments);
}

// Vistrel's main window as the program builds it after its automatic log-in.
class CWindowHost
{
public:
    bool Start(const QString &home)
    {
        m_window = StartVistrelWindow(home);
        if (!m_window)
            return false;
        return true;
    }

    void Open()
    {
        m_window->onSelectedFuction(kDeviceConfig);
        RunEvents(1500);
    }

    void Close()
    {
        m_window->tabBar()->removeTab(kDeviceConfig, true);
        // The tab goes on a deferred delete, then the tab bar hands the free
        // pages back; both have run within this.
        RunEvents(1000);
    }

    ~CWindowHost() { EndVistrelWindow(m_window); }

private:
    std::unique_ptr<CVistrelMainWidget> m_window;
};

int Usage()
{
    std::fprintf(stderr, "usage: bench_devconfig_memory [--windows N] [--openings N] [--zoom LEVEL]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--seed")
        return Seed(argc, argv);
    int windows = 16;
    int openings = 10;
    int zoom = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const int value = std::atoi(argv[++i]);
        if (a == "--windows")
            windows = value;
        else if (a == "--openings")
            openings = value;
        else if (a == "--zoom")
            zoom = value;
        else
            return Usage();
    }
    if (windows < 0 || windows > 64 || windows % kChannels != 0 || openings < 0 || zoom < 0 || zoom > 4)
        return Usage();

    // The program's own heap settings, first thing.
    keepLargeBuffersMapped();
    shareThreadHeaps();
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    CTempHome home;
    QApplication app(argc, argv);

    std::unique_ptr<CDevsimFixture> sim;
    if (windows > 0) {
        sim = std::make_unique<CDevsimFixture>();
        QJsonArray devices;
        const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kPassword } } };
        for (int d = 0; d < windows / kChannels; ++d) {
            devices.append(QJsonObject { { "address", QStringLiteral("127.0.0.%1").arg(d + 2) },
                { "serial", QStringLiteral("MEM-%1").arg(d + 1) }, { "users", users },
                { "analogChannels", kChannels } });
        }
        std::string error;
        if (!sim->Start(QJsonObject { { "devices", devices } }, &error)) {
            std::fprintf(stderr, "devsim: %s\n", error.c_str());
            return 1;
        }
    }
    const QString folder = qEnvironmentVariable("TESRA_HOME");
    if (!SeedHome(folder, sim.get(), argv[0]))
        return 1;
    if (zoom > 0) {
        CIniFile config(folder + QStringLiteral("/config.ini"));
        config.SetBool(QStringLiteral("GUI/CustomZoom"), true);
        config.SetInt(QStringLiteral("GUI/ZoomMultiple"), zoom);
    }
    CWindowHost host;
    if (!host.Start(folder)) {
        std::fprintf(stderr, "the main window did not start\n");
        return 1;
    }
    // The live windows' decoders and caches settle first.
    RunEvents(windows > 0 ? 15000 : 3000);

    std::printf("%d live windows playing, interface scale %.2f; resident memory of this process (MiB)\n", windows,
        CMainIni::getScale());
    std::printf("%-34s %9s %8s %9s %13s %13s\n", "", "resident", "change", "anonymous", "heap in use", "large blocks");
    const Figures before = Measure();
    Print("before the page", before, before);
    host.Open();
    const Figures opened = Measure();
    Print("after its first opening", opened, before);
    host.Close();
    const Figures closed = Measure();
    Print("after its tab closed", closed, before);
    for (int i = 0; i < openings; ++i) {
        host.Open();
        host.Close();
    }
    const Figures more = Measure();
    const std::string label = "after " + std::to_string(openings) + " more openings";
    Print(label.c_str(), more, before);
    std::printf("the page kept %.1f MiB once its tab closed (%.1f MiB while open)\n", closed.resident - before.resident,
        opened.resident - before.resident);
    return 0;
}
