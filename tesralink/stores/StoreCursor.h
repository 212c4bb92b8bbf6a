// The first/next walk the stores offer over their in-memory tables. The
// cursor is the key last handed out, so a walk that meets a removed or added
// record goes on with the next higher key. One cursor per table, shared by
// every caller; the caller holds the table's lock.
#pragma once

#include <QtGlobal>

#include <climits>
#include <map>
#include <memory>

const qint64 kStoreCursorEnd = LLONG_MAX;

template <typename T> T *storeCursorFirst(std::map<int, std::unique_ptr<T>> &map, qint64 &cursor)
{
    if (map.empty()) {
        cursor = kStoreCursorEnd;
        return nullptr;
    }
    cursor = map.begin()->first;
    return map.begin()->second.get();
}

template <typename T> T *storeCursorNext(std::map<int, std::unique_ptr<T>> &map, qint64 &cursor)
{
    if (cursor == kStoreCursorEnd)
        return nullptr;
    auto it = map.upper_bound(static_cast<int>(cursor));
    if (it == map.end()) {
        cursor = kStoreCursorEnd;
        return nullptr;
    }
    cursor = it->first;
    return it->second.get();
}
