/*
 * Shows a file through the session bus or, failing that, opens its folder. showFile() hands the
 * path to an installed function if there is one and otherwise to showOnDesktop(), whose three
 * failure points all lead to openFolderOf().
 */
#include "CFileLocator.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

CFileLocator::Shower &shower()
{
    static CFileLocator::Shower road;
    return road;
}

void openFolderOf(const QString &path)
{
    // A path that is missing is no directory, so its parent is opened: /a/b.avi gives /a.
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// Only a bus that is there: asking for one without an address would start a
// bus daemon of its own.
bool sessionBusKnown()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

void CFileLocator::setShower(Shower road)
{
    shower() = std::move(road);
}

void CFileLocator::showFile(const QString &path)
{
    const QString cleaned = QDir::cleanPath(path);
    if (shower()) {
        shower()(cleaned);
        return;
    }
    showOnDesktop(cleaned);
}

void CFileLocator::showOnDesktop(const QString &path)
{
    if (!sessionBusKnown()) {
        openFolderOf(path);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    // The URL must be absolute: the file manager runs in a working folder of its own.
    call << QStringList { QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString() } << QString();
    // Asynchronous: a file manager that is started on demand must not block the page.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    // Runs after showOnDesktop() has returned, hence the copy of the path; no answer within 5000
    // ms counts as an error too.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher *done) {
        if (done->isError())
            openFolderOf(path);
        // The watcher has no parent and must free itself, but not while its own signal is still
        // running.
        done->deleteLater();
    });
}
