// One time period of a backup week.
#pragma once

class CXmlBackupPeriod
{
public:
    CXmlBackupPeriod(int periodIndex, int status, int startTime, int endTime)
        : index(periodIndex)
        , Status(status)
        , StartTime(startTime)
        , EndTime(endTime)
    { }
    virtual ~CXmlBackupPeriod() = default;

    int index; // its place in its week, from 0, when read from the file
    int Status;
    int StartTime;
    int EndTime;
};
