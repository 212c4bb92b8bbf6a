// Keepsel, the watchdog of Vistrel. Vistrel's main window starts it (after
// ending the copy named in "Keepsel.lock"). It writes its pid as the first
// line of "Keepsel.lock" in the application folder, watches the running
// Vistrel (the holder of its single-instance lock) and, when Vistrel ends,
// reads Process/ExitCode of config.ini: -1 (the operator closed it) ends the
// watch; -2 (a change of skin) or anything else (a crash or kill) starts
// Vistrel again, at most three times a minute.
#include "platform/CAppFolder.h"
#include "platform/CIniFile.h"
#include "platform/CSingleInstance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kRestartsPerMinute = 3;
constexpr qint64 kMinuteMs = 60 * 1000;

QString lockFilePath()
{
    return CAppFolder::FilePath(QStringLiteral("Keepsel.lock"));
}

// The lock file: our pid on the first line, then the times (ms since the
// epoch) of the restarts of the last minute, so a successor (every restarted
// Vistrel starts a new watchdog) keeps counting them.
bool writeLock(const QList<qint64> &restarts)
{
    QFile file(lockFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    for (qint64 time : restarts)
        text += QByteArray::number(time) + '\n';
    return file.write(text) == text.size();
}

QList<qint64> readRestarts()
{
    QList<qint64> restarts;
    QFile file(lockFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return restarts;
    file.readLine();
    while (!file.atEnd()) {
        bool ok = false;
        const qint64 time = file.readLine().trimmed().toLongLong(&ok);
        if (ok)
            restarts.append(time);
    }
    return restarts;
}

void removeOwnLock()
{
    QFile file(lockFilePath());
    if (file.open(QIODevice::ReadOnly)
        && file.readLine().trimmed() == QByteArray::number(QCoreApplication::applicationPid())) {
        file.close();
        file.remove();
    }
}

// Blocks until the process ends; false when it cannot be watched.
bool waitForExit(qint64 pid)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0)
        return false;
    pollfd entry { fd, POLLIN, 0 };
    while (::poll(&entry, 1, -1) < 0 && errno == EINTR) { }
    ::close(fd);
    return true;
}

// The running Vistrel: the live holder of its single-instance lock.
qint64 runningVistrel(const QString &lockPath)
{
    const qint64 pid = CSingleInstance::holderPid(lockPath);
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0)
        return 0;
    return pid;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QList<qint64> restarts = readRestarts();
    if (!writeLock(restarts)) {
        std::fprintf(stderr, "Keepsel: cannot write %s\n", qPrintable(lockFilePath()));
        return 1;
    }
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Vistrel");
    const QString instanceLock = CSingleInstance::lockPathFor(QStringLiteral("Vistrel"));

    qint64 pid = runningVistrel(instanceLock);
    int result = 0;
    while (pid > 0) {
        if (!waitForExit(pid)) {
            std::fprintf(stderr, "Keepsel: cannot watch process %lld\n", static_cast<long long>(pid));
            result = 1;
            break;
        }
        const int code
            = CIniFile(CAppFolder::FilePath(QStringLiteral("config.ini"))).Int(QStringLiteral("Process/ExitCode"), 0);
        if (code == -1)
            break;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        while (!restarts.isEmpty() && (now - restarts.first() >= kMinuteMs || restarts.first() > now))
            restarts.removeFirst();
        if (restarts.size() >= kRestartsPerMinute) {
            std::fprintf(
                stderr, "Keepsel: Vistrel ended %d times within a minute; not starting it again\n", kRestartsPerMinute);
            result = 1;
            break;
        }
        restarts.append(now);
        writeLock(restarts);
        qint64 started = 0;
        if (!QProcess::startDetached(program, QStringList(), QString(), &started)) {
            std::fprintf(stderr, "Keepsel: cannot start %s\n", qPrintable(program));
            result = 1;
            break;
        }
        pid = started;
    }
    removeOwnLock();
    return result;
}
