#include "CQuitOnSignal.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Made once and never closed: a handler may write to it at any moment.
int g_pipe[2] = { -1, -1 };
// Read and written on the installing thread only.
CQuitOnSignal::Routine g_routine;
QPointer<QSocketNotifier> g_notifier;

void onSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (::write(g_pipe[1], &number, 1) < 0) { }
    errno = savedErrno;
}

void restoreDefaults(const QList<int> &numbers)
{
    for (const int number : numbers)
        ::signal(number, SIG_DFL);
}

void deliver()
{
    QList<int> received;
    unsigned char number = 0;
    while (::read(g_pipe[0], &number, 1) > 0)
        received.append(number);
    // A copy: the routine may install again.
    const CQuitOnSignal::Routine routine = g_routine;
    for (const int signal : received) {
        if (routine)
            routine(signal);
    }
}

} // namespace

bool CQuitOnSignal::install(QObject *owner, const QList<int> &numbers, Routine routine)
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    // The earlier installation's signals go back to their default first.
    delete g_notifier.data();
    g_routine = std::move(routine);
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, owner);
    g_notifier = notifier;
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &deliver);
    QObject::connect(notifier, &QObject::destroyed, [numbers] {
        restoreDefaults(numbers);
        g_routine = nullptr;
    });
    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (const int number : numbers)
        ok = ::sigaction(number, &action, nullptr) == 0 && ok;
    return ok;
}
