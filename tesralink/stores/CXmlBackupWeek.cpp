/*
 * Owns the periods of one week in the order they were added and walks them with a cursor that
 * GetFirstPeriod resets.
 */
#include "CXmlBackupWeek.h"

CXmlBackupPeriod *CXmlBackupWeek::AddPeriod(int index, int status, int startTime, int endTime)
{
    m_periods.push_back(std::make_unique<CXmlBackupPeriod>(index, status, startTime, endTime));
    return m_periods.back().get();
}

CXmlBackupPeriod *CXmlBackupWeek::FindPeriod(int index) const
{
    for (const auto &period : m_periods) {
        if (period->index == index)
            return period.get();
    }
    return nullptr;
}

void CXmlBackupWeek::DeleteAllPeriods()
{
    m_periods.clear();
    m_cursor = 0;
}

CXmlBackupPeriod *CXmlBackupWeek::GetFirstPeriod()
{
    m_cursor = 0;
    return m_periods.empty() ? nullptr : m_periods.front().get();
}

CXmlBackupPeriod *CXmlBackupWeek::GetNextPeriod()
{
    // Adding to the cursor, not subtracting from the unsigned size, keeps an empty list from
    // wrapping round. With three periods and the cursor at 2, 3 >= 3 ends the walk.
    if (m_cursor + 1 >= m_periods.size()) {
        m_cursor = m_periods.size();
        return nullptr;
    }
    return m_periods[++m_cursor].get();
}
