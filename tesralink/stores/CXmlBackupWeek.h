// One week of the backup periods: its number and its periods in file order.
#pragma once

#include "CXmlBackupPeriod.h"

#include <cstddef>
#include <memory>
#include <vector>

class CXmlBackupWeek
{
public:
    explicit CXmlBackupWeek(int weekNo)
        : WeekNo(weekNo)
    { }
    virtual ~CXmlBackupWeek() = default;

    CXmlBackupPeriod *AddPeriod(int index, int status, int startTime, int endTime);
    // The first period of the index, or null.
    CXmlBackupPeriod *FindPeriod(int index) const;
    void DeleteAllPeriods();
    CXmlBackupPeriod *GetFirstPeriod();
    CXmlBackupPeriod *GetNextPeriod();
    int PeriodCount() const { return static_cast<int>(m_periods.size()); }

    int WeekNo;

private:
    std::vector<std::unique_ptr<CXmlBackupPeriod>> m_periods;
    size_t m_cursor = 0;
};
