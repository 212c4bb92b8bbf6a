#include "CSimClock.h"

#include <algorithm>
#include <ctime>

CSimClock::CSimClock()
    : m_shared(std::make_shared<std::atomic<qint64>>(0))
{
    m_upTime.start();
}

namespace {

// The local moment of a daylight saving point in a year.
QDateTime PointIn(int year, const CSimClock::DstPoint &p)
{
    QDate date;
    if (p.week == 0) {
        date = QDate(year, p.month, p.day);
    } else if (p.month >= 1 && p.month <= 12) {
        const QDate first(year, p.month, 1);
        // QDate counts Monday 1 to Sunday 7; the point counts Sunday 0.
        const int weekday = p.day % 7 == 0 ? 7 : p.day % 7;
        date = first.addDays((weekday - first.dayOfWeek() + 7) % 7 + 7 * (std::min(p.week, 5) - 1));
        while (date.month() != p.month)
            date = date.addDays(-7);
    }
    return QDateTime(date, QTime(p.hour, p.minute), Qt::UTC);
}

} // namespace

QDateTime CSimClock::StandardNow() const
{
    const qint64 utc = QDateTime::currentSecsSinceEpoch() + m_offset;
    return QDateTime::fromSecsSinceEpoch(utc - qint64(m_zoneMinutes) * 60, Qt::UTC);
}

QDateTime CSimClock::LocalNow() const
{
    QDateTime local = StandardNow();
    if (InDaylightSaving(local))
        local = local.addSecs(3600);
    local.setTimeSpec(Qt::LocalTime);
    return local;
}

void CSimClock::SetFromLocal(const QDateTime &local)
{
    QDateTime asUtc = local;
    asUtc.setTimeSpec(Qt::UTC);
    // A wall time inside the daylight saving period is an hour ahead of standard time.
    const qint64 dst = InDaylightSaving(asUtc.addSecs(-3600)) ? 3600 : 0;
    m_offset = asUtc.toSecsSinceEpoch() - dst + qint64(m_zoneMinutes) * 60 - QDateTime::currentSecsSinceEpoch();
    Share();
}

void CSimClock::SetDaylightSaving(bool enabled, const DstPoint &start, const DstPoint &end)
{
    m_dst = enabled;
    m_dstStart = start;
    m_dstEnd = end;
    Share();
}

bool CSimClock::InDaylightSaving(const QDateTime &standardLocal) const
{
    if (!m_dst)
        return false;
    QDateTime at = standardLocal;
    at.setTimeSpec(Qt::UTC);
    const QDateTime start = PointIn(at.date().year(), m_dstStart);
    const QDateTime end = PointIn(at.date().year(), m_dstEnd);
    if (!start.isValid() || !end.isValid())
        return false;
    // A period that wraps the new year (southern summers) holds outside [end, start).
    return start <= end ? (at >= start && at < end) : (at >= start || at < end);
}

void CSimClock::SetFromUtc(const QDateTime &utc)
{
    m_offset = utc.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch();
    Share();
}

void CSimClock::SetZoneMinutes(int minutes)
{
    m_zoneMinutes = minutes;
    Share();
}

void CSimClock::Share()
{
    // Local wall fields are those of UTC shifted as LocalNow() shifts them.
    const qint64 dst = InDaylightSaving(StandardNow()) ? 3600 : 0;
    m_shared->store(m_offset - qint64(m_zoneMinutes) * 60 + dst);
}

std::function<privateframe::FrameTime()> CSimClock::WallClock() const
{
    const std::shared_ptr<std::atomic<qint64>> shared = m_shared;
    return [shared] {
        const std::time_t now = std::time(nullptr) + static_cast<std::time_t>(shared->load());
        std::tm parts {};
        gmtime_r(&now, &parts);
        return privateframe::FrameTime::FromTm(parts);
    };
}
