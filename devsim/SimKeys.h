// The keys of a map's entries that match, for ending entries one by one
// while the ends may change the map.
#pragma once

#include <vector>

template <typename Map, typename Match> std::vector<typename Map::key_type> KeysWhere(const Map &map, Match match)
{
    std::vector<typename Map::key_type> keys;
    for (const auto &entry : map) {
        if (match(entry.second)) {
            keys.push_back(entry.first);
        }
    }
    return keys;
}
