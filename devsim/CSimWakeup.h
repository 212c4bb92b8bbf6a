// Wakes the thread an object lives in from any other thread: Wake() may be
// called anywhere, and the handler then runs on the owner's thread, once for
// any number of wakes before it. An event file descriptor carries it, so the
// hand-over is plain synchronisation that a thread sanitizer sees (not Qt's
// own queued events).
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

class CSimWakeup : public QObject
{
public:
    CSimWakeup(std::function<void()> handler, QObject *parent);
    ~CSimWakeup() override;

    void Wake();

private:
    std::function<void()> m_handler;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
