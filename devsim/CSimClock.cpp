#include "CSimClock.h"

#include <ctime>

CSimClock::CSimClock()
    : m_shared(std::make_shared<std::atomic<qint64>>(0))
{
    m_upTime.start();
}

QDateTime CSimClock::LocalNow() const
{
    const qint64 utc = QDateTime::currentSecsSinceEpoch() + m_offset;
    QDateTime local = QDateTime::fromSecsSinceEpoch(utc - qint64(m_zoneMinutes) * 60, Qt::UTC);
    local.setTimeSpec(Qt::LocalTime);
    return local;
}

void CSimClock::SetFromLocal(const QDateTime &local)
{
    QDateTime asUtc = local;
    asUtc.setTimeSpec(Qt::UTC);
    m_offset = asUtc.toSecsSinceEpoch() + qint64(m_zoneMinutes) * 60 - QDateTime::currentSecsSinceEpoch();
    Share();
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
    m_shared->store(m_offset - qint64(m_zoneMinutes) * 60);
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
