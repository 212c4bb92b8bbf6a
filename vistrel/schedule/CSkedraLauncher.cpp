/*
 * Hands a user name and password to the schedule program, either through the starter set by
 * setStarter or, without one, through a detached process. g_lock guards the shared starter.
 */
#include "CSkedraLauncher.h"

#include "platform/CAppFolder.h"
#include "platform/CDetachedProcess.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_lock;
CSkedraLauncher::Starter g_starter;

} // namespace

QString CSkedraLauncher::program()
{
    return CAppFolder::Path() + QStringLiteral("/Skedra");
}

bool CSkedraLauncher::start(const QString &user, const QString &password)
{
    const QStringList arguments { user, QStringLiteral("--password-stdin") };
    QByteArray input = password.toUtf8();
    input.append('\n');
    Starter starter;
    {
        // Copied under the lock but called after it, so a starter may itself call setStarter
        // without deadlock.
        QMutexLocker locker(&g_lock);
        starter = g_starter;
    }
    const bool started = starter ? starter(program(), arguments, input) : startDetached(program(), arguments, input);
    // Overwrites the password bytes of this buffer whether the start worked or not.
    input.fill('\0');
    return started;
}

bool CSkedraLauncher::startDetached(
    const QString &program, const QStringList &arguments, const QByteArray &input, qint64 *pid)
{
    return CDetachedProcess::start(program, arguments, input, pid);
}

void CSkedraLauncher::setStarter(Starter starter)
{
    QMutexLocker locker(&g_lock);
    g_starter = std::move(starter);
}
