/*
 * Turns writes to an eventfd into handler calls on the owner's thread: Wake() adds one to the
 * counter, and the notifier's slot drains it before calling the handler.
 */
#include "CSimWakeup.h"

#include <QSocketNotifier>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/eventfd.h>
#include <unistd.h>

CSimWakeup::CSimWakeup(std::function<void()> handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_fd < 0) {
        // Without it nothing another thread makes could reach this one; the simulator cannot go on.
        perror("devsim: eventfd");
        abort();
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        uint64_t count = 0;
        // Draining first means a wake that arrives while the handler runs makes the descriptor
        // readable again.
        const ssize_t drained = read(m_fd, &count, sizeof(count));
        (void)drained;
        m_handler();
    });
}

CSimWakeup::~CSimWakeup()
{
    // The notifier must go before the descriptor it watches is closed.
    delete m_notifier;
    close(m_fd);
}

void CSimWakeup::Wake()
{
    const uint64_t one = 1;
    const ssize_t written = write(m_fd, &one, sizeof(one));
    (void)written;
}
