// The clock and the disk free-space reading of local recording: the record
// watch, the schedule checks, the disk worker and the sessions' record times
// all read them here, so tests can move time and fake disks. Without an
// override they are the system clock and QStorageInfo.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

class CRecordClock
{
public:
    // Seconds since 1970.
    static int64_t Now();
    // Now() as local date and time.
    static QDateTime LocalNow();
    // Null restores the system clock.
    static void SetSource(std::function<int64_t()> source);

    // Free and total bytes of the file system that holds path; false when
    // they cannot be read.
    static bool DiskSpace(const QString &path, int64_t *freeBytes, int64_t *totalBytes);
    // Null restores QStorageInfo.
    static void SetDiskSource(std::function<bool(const QString &, int64_t *, int64_t *)> source);
};
