#include "CXvfbDisplay.h"

#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

bool CXvfbDisplay::Ensure(QString &why)
{
    if (qEnvironmentVariableIsSet("DISPLAY"))
        return true;
    int fds[2];
    if (pipe(fds) != 0) {
        why = QStringLiteral("no pipe for Xvfb");
        return false;
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        why = QStringLiteral("cannot start Xvfb");
        return false;
    }
    if (child == 0) {
        // The server ends with the test program.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        // -noreset: the server would otherwise reset when its last client
        // leaves, and refuse the next test that connects meanwhile.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset",
            static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number when it is ready.
    std::string number;
    pollfd wait { fds[0], POLLIN, 0 };
    while (poll(&wait, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        why = QStringLiteral("Xvfb is not installed or did not start");
        return false;
    }
    qputenv("DISPLAY", QByteArray(":") + QByteArray::fromStdString(number));
    return true;
}
