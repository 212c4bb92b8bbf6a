// What scripts/run does after building: vistrel_seed prepares a fresh
// application folder through the C interface, and Vistrel started on it logs
// the operator in by itself, logs in to the simulated device and plays the
// saved live-view layout in its windows.
#include "CDevsimFixture.h"
#include "CSilentPeers.h"
#include "CTestHost.h"
#include "TestPaths.h"
#include "app/CFuncWidgetManager.h"
#include "app/CVistrelMainWidget.h"
#include "core/CAppVersionInfo.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CKeepselLauncher.h"
#include "core/CMainIni.h"
#include "core/CMemoryLogStore.h"
#include "core/ResumeLayout.h"
#include "gallery/GalleryHome.h"
#include "liveview/CRealPlayWidget.h"
#include "liveview/tour/CTourProcess.h"
#include "platform/CIniFile.h"
#include "ui/CLoginDlg.h"
#include "ui/CModelManager.h"
#include "ui/video/CDisplayWidget.h"
#include "ui/video/CVideoFrame.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/CVideoWnd.h"
#include "ui/video/QSubWidget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using namespace std::chrono_literals;

namespace {

QProcessEnvironment environmentFor(const QString &home, const QString &runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESRA_HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return environment;
}

// Seeds the folder for one simulated device at 127.0.0.2 as scripts/run does
// (none with devices 0, as scripts/run --empty does).
void seedHome(const QString &home, const QString &runtime, int port, int channels, int devices = 1)
{
    QProcess seed;
    seed.setProcessEnvironment(environmentFor(home, runtime));
    seed.start(TestPaths::BuildFile(TESRA_SEED),
        { QStringLiteral("--home"), home, QStringLiteral("--devices"), QString::number(devices),
            QStringLiteral("--first"), QStringLiteral("2"), QStringLiteral("--port"), QString::number(port),
            QStringLiteral("--channels"), QString::number(channels) });
    ASSERT_TRUE(seed.waitForFinished(60000));
    ASSERT_EQ(seed.exitCode(), 0) << seed.readAllStandardError().constData();
    EXPECT_TRUE(seed.readAllStandardOutput().contains(
        QStringLiteral("ready (%1 windows)").arg(devices > 0 ? channels : 0).toUtf8()));
}

// Points the folder's cloud service and LAN search at silent addresses of the
// test's own: a simulator on the default addresses is never asked.
void silence(const QString &home, const CSilentPeers &silent)
{
    CIniFile config(home + QStringLiteral("/config.ini"));
    ASSERT_TRUE(silent.Valid());
    ASSERT_TRUE(config.SetString(QStringLiteral("Cloud/Url"), silent.CloudUrl()));
    ASSERT_TRUE(config.SetString(QStringLiteral("LanSearch/DiscoveryAddresses"), silent.DiscoveryList()));
}

// As scripts/run links them: the skin, sounds and translations (with the
// skin, Vistrel shows its splash pictures).
void linkAppData(const QString &home)
{
    for (const char *item : { "skin", "sound", "translations", "version.txt" }) {
        const QString source = TestPaths::AppDir() + QLatin1Char('/') + QLatin1String(item);
        if (QFile::exists(source))
            QFile::link(source, home + QLatin1Char('/') + QLatin1String(item));
    }
}

// GUI/showwizard as Vistrel reads it (on when absent).
bool showsWizard(const QString &home)
{
    return CIniFile(home + QStringLiteral("/config.ini")).Bool(QStringLiteral("GUI/showwizard"), true);
}

} // namespace

TEST(SeededRun, VistrelStartsLoggedInAndLogsInToTheSeededDevice)
{
    CDevsimFixture sim;
    std::string error;
    const QJsonObject device { { "address", "127.0.0.2" }, { "serial", "SEED-1" }, { "analogChannels", 2 } };
    ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
    const CDevsimFixture::Device &simDevice = sim.Devices().at(0);
    ASSERT_EQ(simDevice.address, "127.0.0.2");

    QTemporaryDir home;
    QTemporaryDir runtime;
    ASSERT_TRUE(home.isValid() && runtime.isValid());
    ASSERT_NO_FATAL_FAILURE(seedHome(home.path(), runtime.path(), simDevice.port, 2));
    CSilentPeers silent;
    ASSERT_NO_FATAL_FAILURE(silence(home.path(), silent));
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("data/users/admin/preview.xml"))));
    EXPECT_FALSE(showsWizard(home.path())) << "a seeded folder starts without the first-start wizard";

    linkAppData(home.path());
    QProcess vistrel;
    vistrel.setProcessEnvironment(environmentFor(home.path(), runtime.path()));
    vistrel.start(TestPaths::AppDir() + QStringLiteral("/Vistrel"), {});
    ASSERT_TRUE(vistrel.waitForStarted());
    // Devices are logged in to only after the operator's automatic log-in.
    QJsonArray logins;
    QElapsedTimer clock;
    clock.start();
    while (logins.isEmpty() && clock.elapsed() < 60000 && vistrel.state() == QProcess::Running) {
        QThread::msleep(100); // another process: only its effects can be watched
        logins = sim.Received(0, "login");
    }
    EXPECT_EQ(vistrel.state(), QProcess::Running) << vistrel.readAllStandardError().constData();
    ASSERT_FALSE(logins.isEmpty());
    EXPECT_EQ(logins.at(0).toObject().value("user").toString(), QStringLiteral("admin"));
    // The restored layout asks the device for both channels' live video.
    clock.restart();
    while (sim.LiveViewers(0) < 2 && clock.elapsed() < 60000 && vistrel.state() == QProcess::Running)
        QThread::msleep(100);
    EXPECT_EQ(sim.LiveViewers(0), 2);
    // The first start records below the application folder, never at "/".
    const CIniFile user(home.filePath(QStringLiteral("data/users/admin/config.ini")));
    EXPECT_EQ(user.StringList(QStringLiteral("Record/Disks")), QStringList { home.path() + QLatin1Char('/') });
    vistrel.kill();
    vistrel.waitForFinished();
}

// An empty seed remembers only the log-in: Vistrel starts as an empty client,
// with the first-start wizard.
TEST(SeededRun, AnEmptySeedLeavesTheWizardOn)
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    ASSERT_TRUE(home.isValid() && runtime.isValid());
    ASSERT_NO_FATAL_FAILURE(seedHome(home.path(), runtime.path(), 34567, 4, 0));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("data/users/admin/preview.xml"))));
    EXPECT_TRUE(showsWizard(home.path()));
    EXPECT_TRUE(CIniFile(home.filePath(QStringLiteral("config.ini"))).Bool(QStringLiteral("Login/autologin")));
}

// The same seeded folder, with the program's steps after its automatic log-in
// taken here, so the restored windows can be looked at: each one of the
// layout plays its channel's moving picture, also when the device connected
// before the layout was read (as a device on the local network does while
// the main window comes up).
TEST(SeededRun, RestoredLayoutPlaysInItsWindows)
{
    CDevsimFixture sim;
    std::string error;
    const QJsonObject device { { "address", "127.0.0.2" }, { "serial", "SEED-2" }, { "analogChannels", 2 },
        { "channelDefaults", QJsonObject { { "audio", false } } } };
    ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
    CTempHome home;
    QTemporaryDir runtime;
    ASSERT_NO_FATAL_FAILURE(seedHome(home.Path(), runtime.path(), sim.Devices().at(0).port, 2));
    ASSERT_NO_FATAL_FAILURE(silence(home.Path(), home.Silent()));

    EnsureTestApplication();
    CMainIni::loadData();
    CKeepselLauncher::setStarter([](const QString &) { return true; });
    CModelManager *models = CModelManager::Instance();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    facade->setLogStore(std::make_shared<CMemoryLogStore>());
    facade->setTourRunner(CTourProcess::Instance());
    {
        ASSERT_TRUE(CMainIni::getAutoLogin());
        CLoginDlg login;
        ASSERT_TRUE(login.onAccept());
    }
    {
        CVistrelMainWidget window(nullptr, Qt::Window, 0);
        facade->loadLocalDeviceList();
        facade->loadViewProjects();
        window.resize(1280, 800);
        window.show();
        models->startStatusThread();
        bool connected = false;
        QObject::connect(facade, &CGlobalLogic::deviceConnected, &window, [&connected] { connected = true; });
        ASSERT_TRUE(PumpEvents([&] { return connected; }, 30s));
        CGlobalData *data = CGlobalData::Instance();
        data->setResumePreview(true);
        EXPECT_EQ(data->loadPreview(home.FilePath(QStringLiteral("data/users/admin")), &window), 2);
        resumeConnectedDevices();

        auto *page = qobject_cast<CRealPlayWidget *>(CFuncWidgetManager::Instance()->existingPage(2));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(page->getWindowMode(), 4);
        auto frame = [page](int window) {
            return page->display()->panel()->wndAt(window)->surface()->mainFrame()->grab().toImage();
        };
        // A decoded picture has many colours where an idle window has its
        // background; a later one differs, as the device's clock runs.
        QImage first[2];
        const bool painted = PumpEvents(
            [&] {
                for (int w = 0; w < 2; ++w) {
                    if (first[w].isNull() && page->display()->isWndOpened(w)) {
                        const QImage shot = frame(w);
                        if (distinctColours(shot) > 50)
                            first[w] = shot;
                    }
                }
                return !first[0].isNull() && !first[1].isNull();
            },
            60s);
        EXPECT_TRUE(painted) << "windows open: " << page->display()->isWndOpened(0) << page->display()->isWndOpened(1);
        if (painted) {
            EXPECT_TRUE(PumpEvents([&] { return frame(0) != first[0] && frame(1) != first[1]; }, 20s));
            EXPECT_TRUE(facade->isWindowPlaying(0) && facade->isWindowPlaying(1));
        }
        models->waitStatusThread();
        for (const Tesra_DeviceInfo &seeded : facade->readGroupDevices(0))
            facade->stopPreviewAllChannels(seeded.DeviceID);
        CFuncWidgetManager::UnInstance();
    }
    CAppVersionInfo::UnInstance();
    CGlobalLogic::UnInstance();
    CTourProcess::UnInstance();
    CModelManager::UnInstance();
    CGlobalData::UnInstance();
}

// Ended by SIGTERM (the watchdog restarting it, a session that ends) while
// its devices are still away, Vistrel keeps the layout it restored: the
// layout is written before its pages close, not from the closed pages. A
// SIGTERM taken while it still starts (during the automatic log-in, before
// its main event loop) ends it as well.
TEST(SeededRun, TerminatedEarlyKeepsTheLayout)
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    ASSERT_TRUE(home.isValid() && runtime.isValid());
    // Nothing answers at the device's address: the device stays away.
    const CSilentTcpPort away("127.0.0.2");
    ASSERT_NE(away.Port(), 0);
    ASSERT_NO_FATAL_FAILURE(seedHome(home.path(), runtime.path(), away.Port(), 4));
    CSilentPeers silent;
    ASSERT_NO_FATAL_FAILURE(silence(home.path(), silent));
    const QString layout = home.filePath(QStringLiteral("data/users/admin/preview.xml"));
    const auto windows = [&layout] {
        QFile file(layout);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("<Monitor ")) : -1;
    };
    ASSERT_EQ(windows(), 4);
    linkAppData(home.path());
    const QString timeline = home.filePath(QStringLiteral("timeline.txt"));
    struct Moment
    {
        const char *name;
        // Seen in the start-up timeline (a mark) or in the output (a debug line).
        bool mark;
        const char *text;
    };
    // "library": the client library is up and the automatic log-in (a slow
    // password hash) runs next, then the splash, all before the main loop.
    const Moment moments[] = { { "during the automatic log-in", true, "library\t" },
        { "with the live page's windows made", false, "createPlayWindow" } };
    for (const Moment &moment : moments) {
        SCOPED_TRACE(moment.name);
        QFile::remove(timeline);
        QProcessEnvironment environment = environmentFor(home.path(), runtime.path());
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vistrel.liveview.debug=true"));
        environment.insert(QStringLiteral("TESRA_STARTUP_TIMELINE"), timeline);
        QProcess vistrel;
        vistrel.setProcessEnvironment(environment);
        vistrel.setProcessChannelMode(QProcess::MergedChannels);
        vistrel.start(TestPaths::AppDir() + QStringLiteral("/Vistrel"), {});
        ASSERT_TRUE(vistrel.waitForStarted());
        const auto marked = [&timeline, &moment] {
            QFile file(timeline);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains(moment.text);
        };
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        bool reached = false;
        while (!reached && clock.elapsed() < 60000 && vistrel.state() == QProcess::Running) {
            vistrel.waitForReadyRead(moment.mark ? 5 : 100);
            output += vistrel.readAll();
            reached = moment.mark ? marked() : output.contains(moment.text);
        }
        ASSERT_TRUE(reached) << output.constData();
        vistrel.terminate();
        // Taken: the shut-down begins (its mark) within a minute. The shut-down
        // itself may take long on a slow machine; it only has to end.
        const auto shuttingDown = [&timeline] {
            QFile file(timeline);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("exit-begin\t");
        };
        QElapsedTimer sinceTerm;
        sinceTerm.start();
        while (!shuttingDown() && sinceTerm.elapsed() < 60000 && vistrel.state() == QProcess::Running)
            vistrel.waitForFinished(50);
        const bool taken = shuttingDown();
        const bool ended = taken && vistrel.waitForFinished(300000);
        output += vistrel.readAll();
        if (!ended) {
            vistrel.kill();
            vistrel.waitForFinished();
        }
        ASSERT_TRUE(taken) << "no shut-down a minute after SIGTERM\n" << output.right(3000).constData();
        ASSERT_TRUE(ended) << output.right(3000).constData();
        EXPECT_EQ(vistrel.exitStatus(), QProcess::NormalExit) << output.constData();
        EXPECT_EQ(windows(), 4) << output.right(3000).constData();
    }
}
