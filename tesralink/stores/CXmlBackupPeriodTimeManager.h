// The backup periods of the logged-in user in "backupPeriod.xml" of the
// user's folder: weeks, each with its time periods. Results: 0, -101 no path,
// -102 the file could not be loaded or saved, -201 no "BackupManager" root.
#pragma once

#include "CXmlBackupWeek.h"

#include <memory>
#include <vector>

class CXmlBackupPeriodTimeManager
{
public:
    CXmlBackupPeriodTimeManager() = default;
    virtual ~CXmlBackupPeriodTimeManager() = default;

    int LoadFromFile(const char *path);
    // Writes to the path of the last load.
    int SaveToFile();

    CXmlBackupWeek *AddWeek(int weekNo);
    // The first week of the number, or null.
    CXmlBackupWeek *FindWeek(int weekNo) const;
    void DeleteAllWeeks();
    int WeekCount() const { return static_cast<int>(m_weeks.size()); }

private:
    CXmlBackupPeriodTimeManager(const CXmlBackupPeriodTimeManager &) = delete;
    CXmlBackupPeriodTimeManager &operator=(const CXmlBackupPeriodTimeManager &) = delete;

    char m_path[256] = {};
    bool m_hasPath = false;
    std::vector<std::unique_ptr<CXmlBackupWeek>> m_weeks;
};
