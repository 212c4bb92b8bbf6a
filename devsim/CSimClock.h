// The clock of a simulated device: its own UTC (an offset from the real one,
// moved by time sets), its time zone in minutes west of UTC (as the client
// computes them), its daylight saving rule (an hour ahead between the start
// and end points of the general settings) and its up time. The encoder threads read the device's local
// wall time through WallClock() to burn it into the picture.
#pragma once

#include "PrivateFrame.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <memory>

class CSimClock
{
public:
    CSimClock();

    // The device's local wall time (its UTC shifted by the zone).
    QDateTime LocalNow() const;
    void SetFromLocal(const QDateTime &local);
    void SetFromUtc(const QDateTime &utc);

    int ZoneMinutes() const { return m_zoneMinutes; }
    void SetZoneMinutes(int minutes);

    // One end of the daylight saving period: by week (week 1 to 5, day the
    // weekday with 0 Sunday; 5 the last) or by date (week 0, day of month).
    struct DstPoint
    {
        int month = 1;
        int week = 0;
        int day = 1;
        int hour = 0;
        int minute = 0;
    };
    void SetDaylightSaving(bool enabled, const DstPoint &start, const DstPoint &end);
    // Whether daylight saving holds at a local standard time.
    bool InDaylightSaving(const QDateTime &standardLocal) const;

    qint64 UpMinutes() const { return m_upTime.elapsed() / 60000; }
    void RestartUpTime() { m_upTime.restart(); }

    // The local wall time, callable from any thread for as long as anyone
    // keeps the function (it does not refer to this object).
    std::function<privateframe::FrameTime()> WallClock() const;

private:
    // Publishes the local wall offset to the encoder threads (with the
    // daylight saving hour as it stands when published).
    void Share();
    // The local standard time (zone applied, no daylight saving).
    QDateTime StandardNow() const;

    qint64 m_offset = 0; // device UTC minus real UTC, seconds
    int m_zoneMinutes = 0;
    bool m_dst = false;
    DstPoint m_dstStart;
    DstPoint m_dstEnd;
    QElapsedTimer m_upTime;
    // Device local wall time minus real UTC, seconds.
    std::shared_ptr<std::atomic<qint64>> m_shared;
};
