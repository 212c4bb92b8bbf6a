/*
 * Holds search pages and playback records in three maps, each behind its own mutex. No method
 * takes a second map's lock itself, so there is no lock order to keep. Lookups copy the record out
 * under the lock, and a missing key is reported by the return value.
 */
#include "CSessionCache.h"

#include <QMutexLocker>

CSessionCache &CSessionCache::Instance()
{
    static CSessionCache *cache = new CSessionCache; // outlives every thread that may still ask
    return *cache;
}

// With pages at 0, 1 and 3 the new one gets 2, so a removed page's index is given out again.
// Search and insertion share one lock, or two threads could pick the same index.
int CSessionCache::AddQueryResult(QueryPage page)
{
    QMutexLocker lock(&m_queryMutex);
    int index = 0;
    while (m_queryResults.count(index) != 0)
        ++index;
    m_queryResults[index] = std::move(page);
    return index;
}

void CSessionCache::SetQueryResult(int index, QueryPage page)
{
    QMutexLocker lock(&m_queryMutex);
    m_queryResults[index] = std::move(page);
}

int CSessionCache::GetQueryResult(int index, QueryPage *out) const
{
    QMutexLocker lock(&m_queryMutex);
    const auto it = m_queryResults.find(index);
    if (it == m_queryResults.end())
        return -1;
    if (out)
        *out = it->second;
    return 0;
}

int CSessionCache::RemoveQueryResult(int index)
{
    // Declared outside the locked block so that the page's entries are freed after the mutex is
    // released.
    QueryPage removed;
    {
        QMutexLocker lock(&m_queryMutex);
        const auto it = m_queryResults.find(index);
        if (it == m_queryResults.end())
            return -1;
        removed = std::move(it->second);
        m_queryResults.erase(it);
    }
    return 0;
}

void CSessionCache::SetFileSession(int handle, const PlaybackFileSession &record)
{
    QMutexLocker lock(&m_fileMutex);
    m_fileSessions[handle] = record;
}

// With a null out it only tells whether the handle is present.
bool CSessionCache::FindFileSession(int handle, PlaybackFileSession *out) const
{
    QMutexLocker lock(&m_fileMutex);
    const auto it = m_fileSessions.find(handle);
    if (it == m_fileSessions.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

// The mutex is not recursive: a change function that calls another file session method of this
// cache would block forever.
bool CSessionCache::ModifyFileSession(int handle, const std::function<void(PlaybackFileSession &)> &change)
{
    QMutexLocker lock(&m_fileMutex);
    const auto it = m_fileSessions.find(handle);
    if (it == m_fileSessions.end())
        return false;
    change(it->second);
    return true;
}

int CSessionCache::RemoveFileSession(int handle)
{
    QMutexLocker lock(&m_fileMutex);
    return m_fileSessions.erase(handle) != 0 ? 0 : -1;
}

void CSessionCache::SetTimeSession(int handle, const PlaybackTimeSession &record)
{
    QMutexLocker lock(&m_timeMutex);
    m_timeSessions[handle] = record;
}

bool CSessionCache::FindTimeSession(int handle, PlaybackTimeSession *out) const
{
    QMutexLocker lock(&m_timeMutex);
    const auto it = m_timeSessions.find(handle);
    if (it == m_timeSessions.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

int CSessionCache::RemoveTimeSession(int handle)
{
    QMutexLocker lock(&m_timeMutex);
    return m_timeSessions.erase(handle) != 0 ? 0 : -1;
}
