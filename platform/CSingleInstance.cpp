#include "CSingleInstance.h"

#include "CAppFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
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
    // One copy per data folder: the lock lives in it, so every start on that
    // folder sees it whatever its environment (a runtime folder of its own,
    // a copy the watchdog started), and another data folder runs beside it.
    const QString data = CAppFolder::Path();
    const QFileInfo dataInfo(data);
    if (!data.isEmpty() && dataInfo.isDir() && dataInfo.isWritable())
        return data + QStringLiteral("/SystemObject_") + name + QStringLiteral(".lock");
    // A data folder we cannot write in: the user's runtime folder, else the
    // temporary folder (every user's: the user id keeps one user's copy from
    // refusing another's), keyed by the data folder.
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(QDir::cleanPath(data).toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!folder.isEmpty() && QDir(folder).exists())
        return folder + QStringLiteral("/SystemObject_") + name + QLatin1Char('-') + key + QStringLiteral(".lock");
    return QDir::tempPath() + QStringLiteral("/SystemObject_") + name + QLatin1Char('-') + QString::number(getuid())
        + QLatin1Char('-') + key + QStringLiteral(".lock");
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

bool CSingleInstance::isHeld(const QString &applicationName)
{
    QLockFile lock(lockPathFor(applicationName));
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&pid, &host, &program) || pid <= 0)
        return false;
    // Gone, or another user's process under a reused id.
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    // The lock names the program by its file name, as its process runs it;
    // a program file replaced while it runs shows as deleted.
    QString running = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    const QLatin1String deleted(" (deleted)");
    if (running.endsWith(deleted))
        running.chop(deleted.size());
    return !program.isEmpty() && QFileInfo(running).fileName() == program;
}
