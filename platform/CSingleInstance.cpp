#include "CSingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

CSingleInstance::CSingleInstance(const QString &applicationName)
    : m_path(lockPathFor(applicationName))
    , m_lock(std::make_unique<QLockFile>(m_path))
{
    // A holder is never stale by age: only a dead process frees the lock.
    m_lock->setStaleLockTime(0);
}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::lockPathFor(const QString &applicationName)
{
    // The name comes from the program file; keep it one path component.
    QString name = applicationName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!folder.isEmpty() && QDir(folder).exists())
        return folder + QStringLiteral("/SystemObject_") + name + QStringLiteral(".lock");
    // The temporary folder is every user's: the user id in the name keeps
    // one user's copy from refusing another's.
    return QDir::tempPath() + QStringLiteral("/SystemObject_") + name + QLatin1Char('-') + QString::number(getuid())
        + QStringLiteral(".lock");
}

bool CSingleInstance::tryLock(int timeoutMs)
{
    if (m_lock->isLocked())
        return true;
    // tryLock takes over a lock whose process is gone.
    return m_lock->tryLock(timeoutMs);
}

void CSingleInstance::unlock()
{
    if (m_lock->isLocked())
        m_lock->unlock();
}

qint64 CSingleInstance::holderPid(const QString &lockPath)
{
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host;
    QString app;
    if (!lock.getLockInfo(&pid, &host, &app))
        return 0;
    return pid;
}
