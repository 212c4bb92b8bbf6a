/*
 * Takes whole seconds from the system's date and time, which can be set back or forward, and
 * blocks the calling thread for waits and pauses.
 */
#include "CTourClock.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

CTourClock::~CTourClock() = default;

qint64 CTourClock::currentSecs()
{
    return QDateTime::currentDateTime().toSecsSinceEpoch();
}

void CTourClock::wait(QWaitCondition &wake, QMutex &lock, int ms)
{
    wake.wait(&lock, QDeadlineTimer(ms));
}

void CTourClock::pause(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}
