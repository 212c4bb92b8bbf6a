/*
 * Keeps copies of preset and tour records in memory and answers lookups from them. Callers pass
 * raw record pointers, which must cover a full record, since the copy length is fixed and not
 * checked. Presets are unique by number within a key, while a tour is an ordered list that may
 * name a preset repeatedly. Removing a preset leaves the tours alone; taking its points out is a
 * separate call under another lock, so other threads can see the state between the two.
 */
#include "CPtzCache.h"

#include <QMutexLocker>

#include <cstring>

bool CPtzCache::FindPreset(const QString &key, int preset, void *out) const
{
    QMutexLocker lock(&m_presetMutex);
    auto it = m_presets.constFind(key);
    if (it == m_presets.constEnd())
        return false;
    for (const Record &record : it.value()) {
        // The stored number is one unsigned byte compared as an int, so a preset outside 0 to 255,
        // such as 300, matches nothing.
        if (record[1] == preset) {
            if (out)
                std::memcpy(out, record.data(), record.size());
            return true;
        }
    }
    return false;
}

void CPtzCache::SetPreset(const QString &key, const void *record)
{
    if (!record)
        return;
    Record copy;
    std::memcpy(copy.data(), record, copy.size());
    QMutexLocker lock(&m_presetMutex);
    std::list<Record> &list = m_presets[key];
    // Replacing in place keeps numbers unique, which lets RemovePreset stop at its first match.
    for (Record &existing : list) {
        if (existing[1] == copy[1]) {
            existing = copy;
            return;
        }
    }
    list.push_back(copy);
}

void CPtzCache::RemovePreset(const QString &key, int preset)
{
    QMutexLocker lock(&m_presetMutex);
    auto it = m_presets.find(key);
    if (it == m_presets.end())
        return;
    std::list<Record> &list = it.value();
    for (auto p = list.begin(); p != list.end(); ++p) {
        if ((*p)[1] == preset) {
            list.erase(p);
            return;
        }
    }
}

void CPtzCache::RemovePresetFromTours(const QString &key, int preset)
{
    QMutexLocker lock(&m_tourMutex);
    auto it = m_tours.find(key);
    if (it == m_tours.end())
        return;
    // Points behind a removed one move up, so positions a caller noted earlier may no longer fit.
    for (auto &tour : it.value())
        tour.second.remove_if([preset](const Record &point) { return point[1] == preset; });
}

void CPtzCache::AddTourPoint(const QString &key, int tour, const void *point)
{
    if (!point)
        return;
    Record copy;
    std::memcpy(copy.data(), point, copy.size());
    QMutexLocker lock(&m_tourMutex);
    m_tours[key][tour].push_back(copy);
}

void CPtzCache::RemoveTourPoint(const QString &key, int tour, int preset, int position)
{
    QMutexLocker lock(&m_tourMutex);
    auto it = m_tours.find(key);
    if (it == m_tours.end())
        return;
    auto t = it.value().find(tour);
    if (t == it.value().end())
        return;
    std::list<Record> &points = t->second;
    // With points naming presets 5, 9, 5, removing preset 5 at -1 erases the first point, at
    // position 2 the last, and at position 1 nothing, because that point names 9.
    if (position == -1) {
        for (auto p = points.begin(); p != points.end(); ++p) {
            if ((*p)[1] == preset) {
                points.erase(p);
                return;
            }
        }
        return;
    }
    // Must come before std::advance, which may not step past the end; with three points, position
    // 3 is refused.
    if (position < 0 || static_cast<size_t>(position) >= points.size())
        return;
    auto p = points.begin();
    std::advance(p, position);
    if ((*p)[1] == preset)
        points.erase(p);
}

void CPtzCache::ClearTour(const QString &key, int tour)
{
    QMutexLocker lock(&m_tourMutex);
    auto it = m_tours.find(key);
    if (it != m_tours.end())
        it.value().erase(tour);
}

int CPtzCache::TourPointCount(const QString &key, int tour) const
{
    QMutexLocker lock(&m_tourMutex);
    auto it = m_tours.constFind(key);
    if (it == m_tours.constEnd())
        return 0;
    auto t = it.value().find(tour);
    return t == it.value().end() ? 0 : static_cast<int>(t->second.size());
}

int CPtzCache::GetChannelState(const QString &key, int out[4]) const
{
    QMutexLocker lock(&m_stateMutex);
    auto it = m_states.constFind(key);
    if (it == m_states.constEnd())
        return -1;
    // A null out still tells whether the key is known.
    if (out)
        std::memcpy(out, it.value().data(), sizeof(int) * 4);
    return 0;
}

int CPtzCache::SetChannelState(const QString &key, const int values[4])
{
    if (!values)
        return -1;
    QMutexLocker lock(&m_stateMutex);
    std::array<int, 4> &state = m_states[key];
    std::memcpy(state.data(), values, sizeof(int) * 4);
    return 0;
}

void CPtzCache::Clear()
{
    {
        QMutexLocker lock(&m_presetMutex);
        m_presets.clear();
    }
    // The preset lock is already released here, so another thread may briefly find presets gone
    // and tours still present.
    QMutexLocker lock(&m_tourMutex);
    m_tours.clear();
}
