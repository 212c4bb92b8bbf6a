// Ends (or signals) one helper program that records its process id in a lock
// file.
//
// Only the process whose id the lock file holds is asked to end (SIGTERM),
// and only when /proc shows it runs the expected program file and belongs to
// our own user: a stale lock file whose id was reused by another program, or a
// process of another user, is left alone. Our own process is never ended.
#pragma once

#include <QString>

#include <csignal>

class CProcessEnd
{
public:
    // The id on the first line of a lock file (QLockFile writes it there);
    // 0 when the file is missing or holds no positive number.
    static qint64 LockFilePid(const QString &lockFile);
    // Whether the process runs `executable` (absolute path, compared after
    // resolving links) and belongs to the calling user.
    static bool IsOwnRun(qint64 pid, const QString &executable);
    // SIGTERM to the lock file's process when the checks above pass; true
    // when the signal was sent.
    static bool EndByLockFile(const QString &lockFile, const QString &executable);
    // Another signal to it, on the same checks.
    static bool SignalByLockFile(const QString &lockFile, const QString &executable, int signal);

    // What a watched program sends its watchdog before it ends because the
    // operator closed it: the watchdog then starts it no more. A signal needs
    // no disk, so a close on a full disk, which cannot write its exit code,
    // is told all the same.
    static constexpr int kClosedSignal = SIGUSR1;
};
