/*
 * Finds the watchdog and its lock file by name in the application folder, and gives both paths to
 * CProcessEnd to end or signal the running copy. Starting goes through a replaceable function,
 * shared by all callers under g_lock, or else through a detached QProcess.
 */
#include "CKeepselLauncher.h"

#include "platform/CAppFolder.h"
#include "platform/CProcessEnd.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

namespace {

QMutex g_lock;
CKeepselLauncher::Starter g_starter;

} // namespace

QString CKeepselLauncher::program(const QString &name)
{
    return CAppFolder::Path() + QLatin1Char('/') + name;
}

QString CKeepselLauncher::lockFile(const QString &name)
{
    return program(name) + QStringLiteral(".lock");
}

bool CKeepselLauncher::endRunning(const QString &name)
{
    return CProcessEnd::EndByLockFile(lockFile(name), program(name));
}

bool CKeepselLauncher::tellClosed(const QString &name)
{
    return CProcessEnd::SignalByLockFile(lockFile(name), program(name), CProcessEnd::kClosedSignal);
}

bool CKeepselLauncher::start()
{
    Starter starter;
    {
        // Copied under the lock and called outside it, so a starter may itself call setStarter.
        QMutexLocker locker(&g_lock);
        starter = g_starter;
    }
    if (starter)
        return starter(program());
    return QProcess::startDetached(program(), QStringList());
}

void CKeepselLauncher::setStarter(Starter starter)
{
    QMutexLocker locker(&g_lock);
    g_starter = std::move(starter);
}
