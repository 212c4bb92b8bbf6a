/*
 * Starts the updater from the application folder, through a replaceable starter if one is set and
 * through QProcess otherwise. The starter is shared by all callers and guarded by one lock.
 */
#include "CRilmorLauncher.h"

#include "platform/CAppFolder.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

namespace {

QMutex g_lock;
CRilmorLauncher::Starter g_starter;

} // namespace

QString CRilmorLauncher::program()
{
    return CAppFolder::Path() + QStringLiteral("/Rilmor");
}

bool CRilmorLauncher::start(const QStringList &arguments)
{
    // Copied under the lock but called after its release, so a starter may itself call setStarter
    // without deadlocking.
    Starter starter;
    {
        QMutexLocker locker(&g_lock);
        starter = g_starter;
    }
    if (starter)
        return starter(program(), arguments);
    return QProcess::startDetached(program(), arguments);
}

void CRilmorLauncher::setStarter(Starter starter)
{
    QMutexLocker locker(&g_lock);
    g_starter = std::move(starter);
}
