/*
 * Turns the process id in a lock file into a signal for that process. SignalByLockFile reads the
 * id with LockFilePid and calls kill only when IsOwnRun accepts it; EndByLockFile is the same path
 * with SIGTERM. An unreadable file gives id 0, which IsOwnRun rejects.
 */
#include "CProcessEnd.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

qint64 CProcessEnd::LockFilePid(const QString &lockFile)
{
    QFile file(lockFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = file.readLine(32).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

bool CProcessEnd::IsOwnRun(qint64 pid, const QString &executable)
{
    // For kill, 0 or a negative id would mean a group of processes.
    if (pid <= 0 || pid == qint64(::getpid()))
        return false;
    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    struct stat info;
    if (::stat(proc.constData(), &info) != 0 || info.st_uid != ::getuid())
        return false;
    const QString running = QFileInfo(QString::fromLocal8Bit(proc + "/exe")).symLinkTarget();
    const QString expected = QFileInfo(executable).canonicalFilePath();
    // Two unresolved paths are both empty and would compare as equal.
    return !running.isEmpty() && !expected.isEmpty() && running == expected;
}

bool CProcessEnd::EndByLockFile(const QString &lockFile, const QString &executable)
{
    return SignalByLockFile(lockFile, executable, SIGTERM);
}

bool CProcessEnd::SignalByLockFile(const QString &lockFile, const QString &executable, int signal)
{
    const qint64 pid = LockFilePid(lockFile);
    if (!IsOwnRun(pid, executable))
        return false;
    return ::kill(pid_t(pid), signal) == 0;
}
