// Keepsel, the watchdog of Vistrel. Vistrel's main window starts it (after
// ending the copy named in "Keepsel.lock"). It writes its pid as the first
// line of "Keepsel.lock" in the application folder, watches the running
// Vistrel (the holder of its single-instance lock) and, when Vistrel ends,
// reads Process/ExitCode of config.ini: -1 (the operator closed it) ends the
// watch; -2 (a change of skin) or anything else (a crash or kill) starts
// Vistrel again, at most three times a minute. A Vistrel the operator closes
// also sends the watchdog CProcessEnd::kClosedSignal before it ends, which
// ends the watch too: a full disk cannot take the -1, a signal needs none.
// Only the watched process's own signal counts.
#include "platform/CAppFolder.h"
#include "platform/CDetachedProcess.h"
#include "platform/CIniFile.h"
#include "platform/CProcessEnd.h"
#include "platform/CSingleInstance.h"
#include "platform/CWholeFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kRestartsPerMinute = 3;
constexpr qint64 kMinuteMs = 60 * 1000;
// How long a copy asked to end for a restart may take before it is killed.
constexpr int kEndWaitMs = 30 * 1000;

QString lockFilePath()
{
    return CAppFolder::FilePath(QStringLiteral("Keepsel.lock"));
}

// The lock file: our pid on the first line, then the times (ms since the
// epoch) of the restarts of the last minute, so a successor (every restarted
// Vistrel starts a new watchdog) keeps counting them.
bool writeLock(const QList<qint64> &restarts)
{
    QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    for (qint64 time : restarts)
        text += QByteArray::number(time) + '\n';
    return CWholeFile::Save(lockFilePath(), text);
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

// Process/ExitCode -2: the operator asked for a restart (language, zoom,
// skin) and the copy that asked keeps running until it is ended.
bool restartRequested()
{
    const CIniFile config(CAppFolder::FilePath(QStringLiteral("config.ini")));
    return config.Int(QStringLiteral("Process/ExitCode"), 0) == -2;
}

// Whether a batch of change events of the application folder names config.ini
// (written in place or replaced by a rename).
bool configChanged(int notify)
{
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(notify, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->len > 0 && QByteArray(event->name).compare("config.ini", Qt::CaseInsensitive) == 0)
                changed = true;
            if (event->mask & IN_Q_OVERFLOW)
                changed = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return changed;
}

// Takes the close notices that have come (the signal is blocked and read
// from the descriptor `notices`); true when one came from the process `pid`.
bool closedBy(int notices, qint64 pid)
{
    bool closed = false;
    signalfd_siginfo info {};
    while (notices >= 0 && ::read(notices, &info, sizeof info) == ssize_t(sizeof info))
        closed = closed || qint64(info.ssi_pid) == pid;
    return closed;
}

// Blocks until the process ends; false when it cannot be watched. While it
// runs, a restart request in config.ini ends it (SIGTERM, so it goes through
// its own shut-down; SIGKILL when it is still there a while later). A copy
// this watchdog started finds the last request still written: only a request
// made after that copy reset the code counts for it. `closed` tells whether
// the process said the operator closed it (a notice on `notices`).
bool waitForExit(qint64 pid, bool startedHere, int notices, bool *closed)
{
    *closed = false;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0)
        return false;
    int notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify >= 0
        && ::inotify_add_watch(notify, QFile::encodeName(CAppFolder::Path()).constData(), IN_CLOSE_WRITE | IN_MOVED_TO)
            < 0) {
        ::close(notify);
        notify = -1;
    }
    // A notice is taken as it comes: two pending ones of a signal would be one.
    pollfd entries[3] = { { fd, POLLIN, 0 }, { notices, POLLIN, 0 }, { notify, POLLIN, 0 } };
    const nfds_t count = notify >= 0 ? 3 : 2;
    bool asked = false;
    bool armed = !startedHere;
    auto check = [&] {
        if (asked)
            return;
        if (!restartRequested()) {
            armed = true;
        } else if (armed) {
            ::syscall(SYS_pidfd_send_signal, fd, SIGTERM, nullptr, 0);
            asked = true;
        }
    };
    // A request written before the watch began counts too.
    check();
    for (;;) {
        const int ready = ::poll(entries, count, asked ? kEndWaitMs : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (entries[0].revents & POLLIN))
            break;
        if (ready == 0) {
            // Asked to end and still there.
            ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
            continue;
        }
        if (entries[1].revents & POLLIN)
            *closed = closedBy(notices, pid) || *closed;
        if (count > 2 && (entries[2].revents & POLLIN) && configChanged(notify))
            check();
    }
    // The notice was sent before the process ended, so it has come by now.
    *closed = closedBy(notices, pid) || *closed;
    if (notify >= 0)
        ::close(notify);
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
    // What the program writes in the application folder (settings, logs,
    // stores, pictures) is the user's alone.
    ::umask(077);
    // The close notice is read, never handled: blocked before any thread is
    // made or the lock file names this process, so none can end it.
    sigset_t noticeSet;
    sigemptyset(&noticeSet);
    sigaddset(&noticeSet, CProcessEnd::kClosedSignal);
    ::sigprocmask(SIG_BLOCK, &noticeSet, nullptr);
    const int notices = ::signalfd(-1, &noticeSet, SFD_NONBLOCK | SFD_CLOEXEC);
    QCoreApplication app(argc, argv);
    QList<qint64> restarts = readRestarts();
    if (!writeLock(restarts)) {
        std::fprintf(stderr, "Keepsel: cannot write %s\n", qPrintable(lockFilePath()));
        return 1;
    }
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Vistrel");
    const QString instanceLock = CSingleInstance::lockPathFor(QStringLiteral("Vistrel"));

    qint64 pid = runningVistrel(instanceLock);
    bool startedHere = false;
    int result = 0;
    while (pid > 0) {
        bool closed = false;
        if (!waitForExit(pid, startedHere, notices, &closed)) {
            std::fprintf(stderr, "Keepsel: cannot watch process %lld\n", static_cast<long long>(pid));
            result = 1;
            break;
        }
        const int code
            = CIniFile(CAppFolder::FilePath(QStringLiteral("config.ini"))).Int(QStringLiteral("Process/ExitCode"), 0);
        if (code == -1 || closed)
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
        // Started with no signal blocked (the close notice is, here).
        if (!CDetachedProcess::start(program, QStringList(), QByteArray(), &started)) {
            std::fprintf(stderr, "Keepsel: cannot start %s\n", qPrintable(program));
            result = 1;
            break;
        }
        pid = started;
        startedHere = true;
    }
    removeOwnLock();
    return result;
}
