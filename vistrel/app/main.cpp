// Entry of Vistrel: prepares the application, refuses a second copy, logs the
// operator in, shows the main window and afterwards releases everything in a
// fixed order.
//
// --quit-at-login ends the program as soon as the login dialog shows (the
// start-up benchmark times exactly that).
#include "core/AlarmSoundFolder.h"
#include "core/AutoTour.h"
#include "core/CAppVersionInfo.h"
#include "core/CAutoCapture.h"
#include "core/CCrashReport.h"
#include "CFuncWidgetManager.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/ResumeLayout.h"
#include "core/StartupHelpers.h"
#include "core/UserFolder.h"
#include "ui/CModelManager.h"
#include "liveview/tour/CTourProcess.h"
#include "logs/CSqlLogManager.h"
#include "logs/CSqlLogStore.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "platform/CSingleInstance.h"
#include "settings/CRecordSettings.h"
#include "ui/CLoginDlg.h"
#include "ui/CMessageBox.h"
#include "ui/CSkinManager.h"
#include "CVistrelMainWidget.h"
#include "FirstStartWizard.h"

#include "tesralink/TesraLink.h"
#include "core/VistrelLog.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QSocketNotifier>
#include <QSplashScreen>
#include <QTimer>
#include <QTranslator>

#include <memory>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::unique_ptr<QSplashScreen> makeSplash(const QString &picture, const QString &text)
{
    QPixmap pixmap(skinPath() + picture);
    if (pixmap.isNull())
        return nullptr;
    auto splash = std::make_unique<QSplashScreen>(pixmap);
    splash->show();
    splash->showMessage(text, Qt::AlignLeft | Qt::AlignBottom, Qt::white);
    return splash;
}

std::unique_ptr<QTranslator> installTranslator(const QString &file)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

// The logged-in operator's folder; empty when he has none.
QString loggedInUserFolder()
{
    Tesra_UserInfo user {};
    CGlobalLogic::Instance()->getLoginedUser(&user);
    const QString name = QString::fromUtf8(user.Name, int(qstrnlen(user.Name, sizeof(user.Name))));
    return userFolderPath(name, user.AccountType == 1);
}

void sizeMainWindow(CVistrelMainWidget *window)
{
    const QSize minimum = CMainIni::getMinimumSize();
    window->setMinimumSize(minimum);
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableSize() : QSize(minimum);
    const QRect geometry = mainWindowGeometry(CMainIni::getWindowSize(), minimum, available);
    window->setMaximumSize(available);
    window->resize(geometry.size());
    window->move(geometry.topLeft());
}

int g_terminatePipe[2] = { -1, -1 };

void onTerminate(int)
{
    const char byte = 1;
    if (::write(g_terminatePipe[1], &byte, 1) < 0) { }
}

// SIGTERM (the watchdog ending this copy for a restart, a session that
// ends) leaves the event loops, so the ordinary shut-down runs and the
// settings and the layout are written.
void quitOnTerminate(QObject *owner)
{
    if (::pipe2(g_terminatePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_terminatePipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte = 0;
        while (::read(g_terminatePipe[0], &byte, 1) > 0) { }
        qCDebug(lcVistrelApp) << "SIGTERM: leaving the event loop";
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString filePath = QCoreApplication::applicationFilePath();
    const QString appName = applicationNameFromPath(filePath);
    // A temporary reader: the shared instance would start the update checks.
    CCrashReport::install(filePath, appName, CAppVersionInfo().versionInfo());
    QCoreApplication::setApplicationName(appName);
    const bool quitAtLogin = QCoreApplication::arguments().contains(QStringLiteral("--quit-at-login"));

    const QString language = CMainIni::getLanguage();
    const QString translations = CAppFolder::FilePath(QStringLiteral("translations/"));
    std::unique_ptr<QTranslator> ownTexts = installTranslator(translations + language + QStringLiteral(".qm"));
    std::unique_ptr<QTranslator> qtTexts = installTranslator(translations + language + QStringLiteral("_Qt.qm"));
    CGlobalData::Instance()->setSoundPath(alarmSoundFolder(language));
    QCoreApplication::addLibraryPath(CAppFolder::FilePath(QStringLiteral("plugins")));

    loadSkin();
    app.setWindowIcon(QIcon(skinPath() + QStringLiteral("/icons/vistrel.png")));
    QString styleSheet;
    QFile styleFile(skinPath() + QStringLiteral("/style.ss"));
    if (styleFile.open(QIODevice::ReadOnly)) {
        styleSheet = QString::fromUtf8(styleFile.readAll());
        applySkinPath(styleSheet);
    }
    app.setStyleSheet(styleSheet);
    QFont font = QApplication::font();
    font.setPointSize(CMainIni::getFontSize());
    font.setFamily(CMainIni::getFont());
    QApplication::setFont(font);

    CSingleInstance instance(appName);
    if (!instance.tryLock()) {
        CMessageBox::information(nullptr, QString(),
            QStringLiteral("%1 %2").arg(appName, QCoreApplication::translate("main", "is running")),
            QCoreApplication::translate("main", "OK"));
        return 0;
    }
    quitOnTerminate(&app);

    CModelManager::Instance();
    CGlobalLogic::Instance();
    // The log database opens on the first row, which comes after the log-in.
    CGlobalLogic::Instance()->setLogStore(std::make_shared<CSqlLogStore>());
    // Tours run on the live view's runner; the facade stops it at exit.
    CGlobalLogic::Instance()->setTourRunner(CTourProcess::Instance());

    auto login = std::make_unique<CLoginDlg>();
    bool loggedIn = false;
    if (quitAtLogin) {
        QTimer::singleShot(0, login.get(), &QDialog::reject);
        login->exec();
    } else {
        loggedIn = CMainIni::getAutoLogin() && login->onAccept();
        if (!loggedIn)
            loggedIn = login->exec() == QDialog::Accepted;
    }

    bool resumePreview = false;
    QString userFolder;
    if (loggedIn) {
        QApplication::setQuitOnLastWindowClosed(true);
        std::unique_ptr<QSplashScreen> splash
            = makeSplash(QStringLiteral("/logos/logo.png"), QCoreApplication::translate("main", "Loading"));

        // A first start records into a folder the user can write in.
        CRecordSettings::offerDefaultDisk();

        CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
        QObject::connect(factory, &CFuncWidgetManager::closeAllWidget, &app, &QApplication::closeAllWindows);

        Qt::WindowFlags flags = Qt::Window;
        if (!CMainIni::getHasFrame())
            flags |= Qt::FramelessWindowHint;
        auto window = std::make_unique<CVistrelMainWidget>(nullptr, flags, 0);
        CGlobalLogic::Instance()->loadLocalDeviceList();
        CGlobalLogic::Instance()->loadViewProjects();
        window->setWindowTitle(appName);
        sizeMainWindow(window.get());
        window->showByWindowState(CMainIni::getWindowStatus());
        if (splash)
            splash->finish(window.get());
        CModelManager::Instance()->startStatusThread();

        QObject::connect(
            factory, &CFuncWidgetManager::activated, window.get(), &CVistrelMainWidget::OnSystemTrayClicked);

        userFolder = loggedInUserFolder();
        const CIniFile userSettings(userFolder.isEmpty() ? QString() : userFolder + QStringLiteral("/config.ini"));
        resumePreview = !userFolder.isEmpty() && userSettings.Bool(QStringLiteral("Monitor/ResumePreview"));
        if (resumePreview) {
            CGlobalData::Instance()->setResumePreview(true);
            CGlobalData::Instance()->loadPreview(userFolder, window.get());
            resumeConnectedDevices();
        }
        if (CIniFile(CAppFolder::FilePath(QStringLiteral("config.ini"))).Bool(QStringLiteral("Gui/AutoStartTour")))
            startAutoTour(window.get());
        CGlobalLogic::Instance()->enableAutoModDeviceIP(userSettings.Bool(QStringLiteral("System/automodifyip")));
        showFirstStartWizard(window.get());

        CAutoCapture::Instance()->onAutoCapture(CMainIni::getAutoCapture(), CMainIni::getAutoCaptureTime());

        app.exec();
        // The layout as the pages show it, before they close and let their
        // windows go (the end may come without the main window's close, a
        // SIGTERM).
        if (resumePreview && !userFolder.isEmpty())
            saveLiveLayoutNow();
        window.reset();
        splash.reset();
    }

    std::unique_ptr<QSplashScreen> endSplash
        = makeSplash(QStringLiteral("/logos/logoout.png"), QCoreApplication::translate("main", "Logouting"));
    // The status pass calls the facade: it ends before the facade goes.
    CModelManager::Instance()->waitStatusThread();
    CAutoCapture::UnInstance();
    // The update checks stop before the library shuts down.
    CAppVersionInfo::UnInstance();
    CGlobalLogic::UnInstance();
    CTourProcess::UnInstance();
    // After the facade: its last rows are written before the writer ends.
    CSqlLogManager::UnInstance();
    qCDebug(lcVistrelApp) << "CMainIni::saveData"
             << "before";
    CMainIni::saveData();
    qCDebug(lcVistrelApp) << "CFuncWidgetManager::UnInstance"
             << "before";
    CFuncWidgetManager::UnInstance();
    qCDebug(lcVistrelApp) << "CModelManager::UnInstance"
             << "before";
    CModelManager::UnInstance();
    qCDebug(lcVistrelApp) << "CModelManager::UnInstance"
             << "after";
    if (endSplash)
        endSplash->close();
    return 0;
}
