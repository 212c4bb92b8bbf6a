/*
 * Gives the time and the disk space either from the system or from a replacement function set by
 * the caller. The replacements are shared by all threads under one mutex, and each reading copies
 * the function under the lock and calls it after the lock is released.
 */
#include "CRecordClock.h"

#include "PathHelpers.h"

#include <QMutex>
#include <QMutexLocker>

#include <ctime>

#include <sys/statvfs.h>

namespace {

QMutex g_mutex;
std::function<int64_t()> g_clock;
std::function<bool(const QString &, int64_t *, int64_t *)> g_disks;

} // namespace

int64_t CRecordClock::Now()
{
    std::function<int64_t()> source;
    {
        QMutexLocker lock(&g_mutex);
        // Calling the copy unlocked lets a source call SetSource without a deadlock. A call may
        // still run the old source after SetSource returned, so what it captures must live that
        // long.
        source = g_clock;
    }
    return source ? source() : int64_t(std::time(nullptr));
}

QDateTime CRecordClock::LocalNow()
{
    std::function<int64_t()> source;
    {
        QMutexLocker lock(&g_mutex);
        source = g_clock;
    }
    return source ? QDateTime::fromSecsSinceEpoch(source()) : QDateTime::currentDateTime();
}

void CRecordClock::SetSource(std::function<int64_t()> source)
{
    QMutexLocker lock(&g_mutex);
    g_clock = std::move(source);
}

bool CRecordClock::DiskSpace(const QString &path, int64_t *freeBytes, int64_t *totalBytes)
{
    std::function<bool(const QString &, int64_t *, int64_t *)> source;
    {
        QMutexLocker lock(&g_mutex);
        source = g_disks;
    }
    int64_t freeValue = 0;
    int64_t totalValue = 0;
    bool ok = false;
    if (source) {
        ok = source(path, &freeValue, &totalValue);
    } else if (!path.isEmpty()) {
        // The folder's own bytes, also where its name is no UTF-8.
        struct statvfs info
        {
        };
        ok = ::statvfs(pathBytes(path).constData(), &info) == 0;
        if (ok) {
            // f_bavail leaves out blocks reserved for privileged users. Both counts are in units
            // of f_frsize: 1000 blocks of 4096 give 4096000 bytes.
            freeValue = int64_t(info.f_bavail) * int64_t(info.f_frsize);
            totalValue = int64_t(info.f_blocks) * int64_t(info.f_frsize);
        }
    }
    // Either pointer may be null; a failed reading gives 0, whatever the source wrote.
    if (freeBytes)
        *freeBytes = ok ? freeValue : 0;
    if (totalBytes)
        *totalBytes = ok ? totalValue : 0;
    return ok;
}

void CRecordClock::SetDiskSource(std::function<bool(const QString &, int64_t *, int64_t *)> source)
{
    QMutexLocker lock(&g_mutex);
    g_disks = std::move(source);
}
