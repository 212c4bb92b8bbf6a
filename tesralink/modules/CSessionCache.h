// What the playback handle and the playback module share across threads: the
// pages of record-search results, and the records of running playbacks and
// downloads by file and by time, keyed by their playback handle.
//
// Every map has its own lock. Records are handed out as copies and changed in
// place only through Modify*, whose function runs under the map's lock and
// must only set fields.
#pragma once

#include "adapters/RecordQueryItem.h"
#include "media/PlaybackFileSession.h"
#include "media/PlaybackTimeSession.h"

#include <QMutex>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CSessionCache
{
public:
    // One page of a record search as the adapter delivered it.
    struct QueryPage
    {
        int deviceId = 0;
        std::vector<RecordQueryItem> entries;
    };

    // The singleton, created on first use and never released.
    static CSessionCache &Instance();

    // Stores the page under the first free index (0, 1, 2, ...) in one step;
    // the index.
    int AddQueryResult(QueryPage page);
    // Stores the page under the index (insert or overwrite).
    void SetQueryResult(int index, QueryPage page);
    // 0 with a copy, or -1 when absent (out untouched).
    int GetQueryResult(int index, QueryPage *out) const;
    // 0, or -1 when absent.
    int RemoveQueryResult(int index);

    void SetFileSession(int handle, const PlaybackFileSession &record);
    bool FindFileSession(int handle, PlaybackFileSession *out = nullptr) const;
    bool ModifyFileSession(int handle, const std::function<void(PlaybackFileSession &)> &change);
    // 0, or -1 when absent.
    int RemoveFileSession(int handle);

    void SetTimeSession(int handle, const PlaybackTimeSession &record);
    bool FindTimeSession(int handle, PlaybackTimeSession *out = nullptr) const;
    int RemoveTimeSession(int handle);

private:
    CSessionCache() = default;

    mutable QMutex m_queryMutex;
    std::map<int, QueryPage> m_queryResults;
    mutable QMutex m_fileMutex;
    std::map<int, PlaybackFileSession> m_fileSessions;
    mutable QMutex m_timeMutex;
    std::map<int, PlaybackTimeSession> m_timeSessions;
};
