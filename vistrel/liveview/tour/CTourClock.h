// The tour runner's time and pauses. Tests replace it to run stays of many
// seconds at once.
#pragma once

#include <QtGlobal>

class QMutex;
class QWaitCondition;

class CTourClock
{
public:
    virtual ~CTourClock();
    // Whole seconds since 1970.
    virtual qint64 currentSecs();
    // Waits on `wake` (with `lock` held by the caller) for up to ms
    // milliseconds; returns early when `wake` is signalled.
    virtual void wait(QWaitCondition &wake, QMutex &lock, int ms);
    // A plain pause of the calling thread, between the stops of a close pass.
    virtual void pause(int ms);
};
