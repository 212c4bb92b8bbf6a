// Entry of Vistrel: prepares the application, refuses a second copy, logs the
// operator in, shows the main window and afterwards releases everything in a
// fixed order.
//
// --quit-at-login ends the program as soon as the login dialog has painted
// itself (the start-up benchmark times exactly that); TESRA_STARTUP_TIMELINE
// names a file for the start-up milestones (core/StartupTimeline.h).
#include "CFuncWidgetManager.h"
#include "CVistrelMainWidget.h"
#include "FirstStartWizard.h"
#include "core/AlarmSoundFolder.h"
#include "core/AutoTour.h"
#include "core/CAppVersionInfo.h"
#include "core/CAutoCapture.h"
#include "core/CCrashReport.h"
#include "core/CGlobalData.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/ResumeLayout.h"
#include "core/StartupHelpers.h"
#include "core/StartupTimeline.h"
#include "core/UserFolder.h"
#include "liveview/tour/CTourProcess.h"
#include "logs/CSqlLogManager.h"
#include "logs/CSqlLogStore.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "platform/CQuitOnSignal.h"
#include "platform/CSingleInstance.h"
#include "settings/CRecordSettings.h"
#include "ui/CLoginDlg.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"

#include "core/VistrelLog.h"
#include "tesralink/TesraLink.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>

#include <csignal>
#include <sys/stat.h>

namespace {

// The program's own static set-up runs after every shared library is loaded
// and set up: the end of the dynamic loading, as near as we can see it.
__attribute__((constructor)) void markLibrariesLoaded()
{
    startupMark("libraries-loaded");
}

// Finishes the set-up behind the login dialog once the dialog is on the
// screen: at its first paint (a milestone of the start-up timeline) the rest
// of the set-up is queued, and a key or mouse press that comes before runs it
// at once, so nothing the operator does reaches the dialog before the set-up
// is done. With --quit-at-login it then ends the dialog.
class CLoginDialogStart : public QObject
{
public:
    CLoginDialogStart(QDialog *dialog, std::function<void()> setUp, bool quit)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_setUp(std::move(setUp))
        , m_quit(quit)
    {
        // The whole application's input: presses go to the dialog's children.
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
            if (watched == m_dialog && !m_painted) {
                m_painted = true;
                startupMark("login-painted");
                QTimer::singleShot(0, this, &CLoginDialogStart::finish);
            }
            break;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            finish();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        qApp->removeEventFilter(this);
        m_setUp();
        if (m_quit)
            QTimer::singleShot(0, m_dialog, &QDialog::reject);
    }

    QDialog *m_dialog;
    std::function<void()> m_setUp;
    bool m_quit;
    bool m_painted = false;
    bool m_done = false;
};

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

// How long --quit-at-login waits for the dialog's first paint.
const int kQuitAtLoginLimitMs = 10000;

// Set once SIGTERM has been taken on the GUI thread. A SIGTERM taken while
// events are handled outside an event loop (the splash, the automatic
// log-in) leaves no loop to end, so the loops still to come are skipped.
bool g_terminated = false;

// SIGTERM (the watchdog ending this copy for a restart, a session that
// ends) leaves the event loops, so the ordinary shut-down runs and the
// settings and the layout are written.
void quitOnTerminate(QObject *owner)
{
    CQuitOnSignal::install(owner, { SIGTERM }, [](int) {
        qCDebug(lcVistrelApp) << "SIGTERM: leaving the event loop";
        g_terminated = true;
        QCoreApplication::exit(0);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // What the program writes in the application folder (settings, logs,
    // stores, pictures) is the user's alone.
    ::umask(077);
    keepLargeBuffersMapped();
    shareThreadHeaps();
    startupMark("main");
    QApplication app(argc, argv);
    startupMark("application");
    const QString filePath = QCoreApplication::applicationFilePath();
    const QString appName = applicationNameFromPath(filePath);
    // A temporary reader: the shared instance would start the update checks.
    CCrashReport::install(filePath, appName, CAppVersionInfo().versionInfo());
    QCoreApplication::setApplicationName(appName);
    const bool quitAtLogin = QCoreApplication::arguments().contains(QStringLiteral("--quit-at-login"));
    startupMark("crash-report");

    const QString language = CMainIni::getLanguage();
    startupMark("settings");
    const QString translations = CAppFolder::FilePath(QStringLiteral("translations/"));
    std::unique_ptr<QTranslator> ownTexts = installTranslator(translations + language + QStringLiteral(".qm"));
    std::unique_ptr<QTranslator> qtTexts = installTranslator(translations + language + QStringLiteral("_Qt.qm"));
    CGlobalData::Instance()->setSoundPath(alarmSoundFolder(language));
    QCoreApplication::addLibraryPath(CAppFolder::FilePath(QStringLiteral("plugins")));
    startupMark("translations");

    loadSkin();
    app.setWindowIcon(QIcon(skinPath() + QStringLiteral("/icons/vistrel.png")));
    QString styleSheet;
    QFile styleFile(skinPath() + QStringLiteral("/style.ss"));
    if (styleFile.open(QIODevice::ReadOnly)) {
        styleSheet = QString::fromUtf8(styleFile.readAll());
        applySkinPath(styleSheet);
    }
    app.setStyleSheet(styleSheet);
    startupMark("skin");
    QFont font = QApplication::font();
    font.setPointSize(CMainIni::getFontSize());
    font.setFamily(CMainIni::getFont());
    QApplication::setFont(font);
    startupMark("fonts");

    CSingleInstance instance(appName);
    if (!instance.tryLock()) {
        CMessageBox::information(nullptr, QString(),
            QStringLiteral("%1 %2").arg(appName, QCoreApplication::translate("main", "is running")),
            QCoreApplication::translate("main", "OK"));
        return 0;
    }
    quitOnTerminate(&app);
    startupMark("single-instance");

    // The device models, the facade and the client library (on a first run
    // it makes its stores and the administrator, whose password hash is slow
    // on purpose). The login dialog needs none of them to show itself, so
    // they are made once it is on the screen, unless an automatic log-in
    // needs them before.
    bool setUp = false;
    const auto setUpBehindLogin = [&setUp] {
        if (setUp)
            return;
        setUp = true;
        CModelManager::Instance();
        startupMark("models");
        CGlobalLogic::Instance();
        startupMark("library");
        // The log database opens on the first row, which comes after the log-in.
        CGlobalLogic::Instance()->setLogStore(std::make_shared<CSqlLogStore>());
        // Tours run on the live view's runner; the facade stops it at exit.
        CGlobalLogic::Instance()->setTourRunner(CTourProcess::Instance());
    };
    const bool autoLogin = !quitAtLogin && CMainIni::getAutoLogin();
    if (autoLogin)
        setUpBehindLogin();

    auto login = std::make_unique<CLoginDlg>();
    startupMark("login-built");
    auto *loginStart = new CLoginDialogStart(login.get(), setUpBehindLogin, quitAtLogin);
    bool loggedIn = false;
    if (quitAtLogin) {
        // A platform that never paints still lets the program end.
        QTimer::singleShot(kQuitAtLoginLimitMs, login.get(), &QDialog::reject);
        login->exec();
    } else {
        loggedIn = autoLogin && login->onAccept();
        if (!loggedIn && !g_terminated)
            loggedIn = login->exec() == QDialog::Accepted;
    }
    // Also when the dialog ended without ever being painted.
    delete loginStart;
    setUpBehindLogin();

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

        if (!g_terminated)
            app.exec();
        // The layout as the pages show it, before they close and let their
        // windows go (the end may come without the main window's close, a
        // SIGTERM).
        if (resumePreview && !userFolder.isEmpty())
            saveLiveLayoutNow();
        window.reset();
        splash.reset();
    }

    startupMark("exit-begin");
    std::unique_ptr<QSplashScreen> endSplash
        = makeSplash(QStringLiteral("/logos/logoout.png"), QCoreApplication::translate("main", "Logouting"));
    // The status pass calls the facade: it ends before the facade goes.
    CModelManager::Instance()->waitStatusThread();
    CAutoCapture::UnInstance();
    // The update checks stop before the library shuts down.
    CAppVersionInfo::UnInstance();
    CGlobalLogic::UnInstance();
    startupMark("facade-closed");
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
    startupMark("exit-end");
    return 0;
}
