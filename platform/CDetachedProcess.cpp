/*
 * Forks twice, so that the middle process can exit and the program is no longer the caller's
 * child. Three pipes carry the exchange: one holds the input, one returns the program's process id
 * from the middle process, and one reports a failed exec. Which ends are open at each step
 * matters, because the caller takes the end of a pipe as an answer.
 */
#include "CDetachedProcess.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

bool readAll(int fd, void *data, size_t size)
{
    auto *bytes = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= size_t(got);
    }
    return true;
}

// Marks the descriptor closed with -1, so closeAll can run after single ends were closed without
// closing a number that is in use again.
void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Between fork and exec only async-signal-safe calls are allowed.
[[noreturn]] void runChild(int input, int errorPipe, const char *path, char *const argv[])
{
    // A session and process group of its own, led by the program.
    ::setsid();
    // If the caller had no standard input open, the pipe may itself be descriptor 0. dup2 onto the
    // same number changes nothing and would leave close-on-exec set, so the flag is cleared
    // instead.
    if (input == STDIN_FILENO)
        ::fcntl(input, F_SETFD, 0);
    else
        ::dup2(input, STDIN_FILENO);
        // Descriptors the caller opened without close-on-exec stay with it.
#ifdef SYS_close_range
    ::syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */);
#endif
    struct sigaction action = {};
    // An ignored signal and the signal mask both survive exec, so the program would inherit them
    // from the caller.
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &action, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(path, argv);
    const int error = errno;
    ssize_t ignored = ::write(errorPipe, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
}

} // namespace

bool CDetachedProcess::start(const QString &program, const QStringList &arguments, const QByteArray &input, qint64 *pid)
{
    if (pid)
        *pid = -1;
    if (program.isEmpty() || input.size() > kMaxInput)
        return false;

    // Everything the child needs is made before the fork.
    std::vector<QByteArray> texts;
    texts.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    // Pointers are collected only once texts is full, since growing it could move its elements.
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    int inputPipe[2] = { -1, -1 };
    int pidPipe[2] = { -1, -1 };
    int errorPipe[2] = { -1, -1 };
    auto closeAll = [&] {
        for (int *fds : { inputPipe, pidPipe, errorPipe }) {
            closeFd(fds[0]);
            closeFd(fds[1]);
        }
    };
    if (::pipe2(inputPipe, O_CLOEXEC) != 0 || ::pipe2(pidPipe, O_CLOEXEC) != 0 || ::pipe2(errorPipe, O_CLOEXEC) != 0) {
        closeAll();
        return false;
    }
    // The input waits in the pipe; with the write end closed the program
    // reads it and then the end of its input.
    if (!writeAll(inputPipe[1], input.constData(), size_t(input.size()))) {
        closeAll();
        return false;
    }
    closeFd(inputPipe[1]);

    const pid_t middle = ::fork();
    if (middle < 0) {
        closeAll();
        return false;
    }
    if (middle == 0) {
        const pid_t child = ::fork();
        if (child == 0)
            runChild(inputPipe[0], errorPipe[1], argv[0], argv.data());
        // When the second fork failed this sends -1, which the caller rejects as an id.
        const pid_t sent = child;
        ssize_t ignored = ::write(pidPipe[1], &sent, sizeof sent);
        (void)ignored;
        ::_exit(child > 0 ? 0 : 1);
    }

    closeFd(inputPipe[0]);
    // The caller's own write ends have to go, or the reads below would never meet the end of a
    // pipe.
    closeFd(pidPipe[1]);
    closeFd(errorPipe[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) { }
    pid_t child = -1;
    const bool forked = readAll(pidPipe[0], &child, sizeof child) && child > 0;
    // The error pipe ends without data once exec succeeded.
    int error = 0;
    // A successful exec closes the error pipe, so a complete error number here means it failed,
    // and an empty read means the program was executed.
    const bool failed = !forked || readAll(errorPipe[0], &error, sizeof error);
    closeAll();
    if (failed)
        return false;
    if (pid)
        *pid = child;
    return true;
}
