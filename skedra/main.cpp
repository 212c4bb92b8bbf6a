// Entry of Skedra, the tray recorder: refuses a second copy, initialises the
// client library as the schedule client, logs one user in and then lives in
// the tray until Vistrel writes Skedra/RunStatus = 7, the tray's "Exit", an
// account switch or a signal to end (SIGTERM, SIGINT, SIGHUP) ends it. On the
// way out it stops every recording, lets the library's last events arrive,
// shuts the library down and writes 0.
//
// Usage: Skedra [user [--password-stdin]]
#include "CAppVersionInfo.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CRunStatus.h"
#include "FancyMessageBox.h"
#include "Skedra.h"
#include "SkedraLog.h"
#include "SkedraStart.h"
#include "core/CCrashReport.h"
#include "core/CMainIni.h"
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "platform/CQuitOnSignal.h"
#include "platform/CSingleInstance.h"
#include "ui/CSkinManager.h"

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

// Set for the copy an account switch starts: its predecessor may still be
// on its way out, so it waits a little for the single-instance lock.
const char kRestartVariable[] = "TESRA_SKEDRA_RESTARTED";
const int kRestartLockWaitMs = 5000;
// Queued library events still arrive for this long after the event loop.
const int kDrainMs = 2000;

// Set once the program is on its way out: a signal then asks nothing more
// (scripts send SIGTERM again while they wait, which must not cut the wait
// for the library's last events short).
bool g_ending = false;
// The dialog whose "Exit" a signal takes, once it exists.
Skedra *g_dialog = nullptr;

void endOnSignal(int signal)
{
    if (g_ending)
        return;
    g_ending = true;
    qCInfo(lcSkedra).noquote() << QStringLiteral("Skedra: signal %1 - stopping").arg(signal);
    // Before the dialog exists no event loop ran yet: main sees g_ending.
    if (g_dialog)
        g_dialog->onExitSkedra();
}

void restart(const QString &program)
{
    QProcess process;
    process.setProgram(program);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRestartVariable), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.startDetached();
}

} // namespace

int main(int argc, char *argv[])
{
    // What the program writes in the application folder (settings, logs,
    // stores, pictures) is the user's alone.
    ::umask(077);
    QApplication app(argc, argv);
    // A tray program: its dialog and boxes come and go while it runs on.
    QApplication::setQuitOnLastWindowClosed(false);
    const QString filePath = QCoreApplication::applicationFilePath();
    QString appName = QFileInfo(filePath).fileName();
    if (appName.endsWith(QLatin1String(".exe")))
        appName.chop(4);
    CCrashReport::install(filePath, appName, CAppVersionInfo().versionInfo());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Skedra/Skedra.png")));

    const QString settingsPath = CRunStatus::settingsPath();
    const CIniFile settings(settingsPath);
    const QString language = settings.String(QStringLiteral("Local/Language"));
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(
            CAppFolder::FilePath(QStringLiteral("translations/Skedra/")) + language + QStringLiteral(".qm")))
        qCDebug(lcSkedra) << "Skedra: no translation for" << language;
    QCoreApplication::installTranslator(translator.get());
    QCoreApplication::addLibraryPath(CAppFolder::FilePath(QStringLiteral("plugins")));

    loadSkin();
    QString styleSheet;
    QFile styleFile(skinPath() + QStringLiteral("/style.ss"));
    if (styleFile.open(QIODevice::ReadOnly)) {
        styleSheet = QString::fromUtf8(styleFile.readAll());
        applySkinPath(styleSheet);
        styleFile.close();
    }
    app.setStyleSheet(styleSheet);

    const SkedraCredentials fromCommandLine = SkedraStart::fromArguments(QCoreApplication::arguments().mid(1), stdin);

    auto instance = std::make_unique<CSingleInstance>(appName);
    const bool restarted = qEnvironmentVariableIsSet(kRestartVariable);
    qunsetenv(kRestartVariable);
    if (!instance->tryLock(restarted ? kRestartLockWaitMs : 0)) {
        // Started by Vistrel: the running copy goes on, nothing to show.
        if (fromCommandLine.fromCommandLine)
            return 0;
        CMessageBox::information(nullptr, QString(),
            QStringLiteral("%1 %2").arg(appName, QCoreApplication::translate("main", "is running")), QString());
        return 0;
    }
    // A signal to end from here on ends as "Exit" does, down to the 0.
    CQuitOnSignal::install(&app, { SIGTERM, SIGINT, SIGHUP }, &endOnSignal);
    // Only the copy that runs reports; a refused one leaves the key alone.
    CRunStatus::write(settingsPath, CRunStatus::Started);

    CGlobalLogic::Instance();
    QFont font = QApplication::font();
    font.setPointSize(CMainIni::getFontSize());
    font.setFamily(CMainIni::getFont());
    QApplication::setFont(font);

    auto dialog = std::make_unique<Skedra>(nullptr, Qt::WindowFlags());
    g_dialog = dialog.get();
    qCDebug(lcSkedra).noquote() << "Skedra.exe :" << QString::fromLocal8Bit(argv[0]) << fromCommandLine.user;

    const SkedraCredentials credentials
        = fromCommandLine.fromCommandLine ? fromCommandLine : SkedraStart::fromSettings(settingsPath);
    dialog->setUser(credentials.user, credentials.password);
    if (credentials.passwordValid)
        dialog->login();
    else
        dialog->reportLoginFailed();

    dialog->hide();
    // A signal taken while the start still handled events ended no loop.
    const int result = g_ending ? 0 : app.exec();
    g_ending = true;
    g_dialog = nullptr;

    CGlobalLogic::Instance()->stopAllRecord();
    {
        QEventLoop drain;
        QTimer::singleShot(kDrainMs, &drain, &QEventLoop::quit);
        drain.exec();
    }
    CGlobalLogic::UnInstance();
    CRunStatus::write(settingsPath, CRunStatus::Ended);
    if (result == Skedra::kRestartCode) {
        // Free the lock first: the new copy takes it at once.
        instance->unlock();
        restart(filePath);
    }
    dialog.reset();
    CGlobalData::UnInstance();
    FancyMessageBox::destroyInstance();
    instance.reset();
    QCoreApplication::removeTranslator(translator.get());
    return result;
}
