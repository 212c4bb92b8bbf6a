// The first/next walk the stores offer over their in-memory tables. The
// cursor is the key last handed out, so a walk that meets a removed or added
// record goes on with the next higher key. One cursor per table, shared by
// every caller; the caller holds the table's lock.
#pragma once

#include <QtGlobal>

#include <climits>
#include <map>

const qint64 kStoreCursorEnd = LLONG_MAX;

// The value type is a pointer (shared or unique); the walk hands out what it
// holds, or a null one at the end.
template <typename Map> typename Map::mapped_type storeCursorFirst(const Map &map, qint64 &cursor)
{
    if (map.empty()) {
        cursor = kStoreCursorEnd;
        return {};
    }
    cursor = map.begin()->first;
    return map.begin()->second;
}

template <typename Map> typename Map::mapped_type storeCursorNext(const Map &map, qint64 &cursor)
{
    if (cursor == kStoreCursorEnd)
        return {};
    auto it = map.upper_bound(static_cast<int>(cursor));
    if (it == map.end()) {
        cursor = kStoreCursorEnd;
        return {};
    }
    cursor = it->first;
    return it->second;
}
