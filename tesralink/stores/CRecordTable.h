// A store's in-memory table of records by key, with its lock and its shared
// first/next cursor (StoreCursor.h).
//
// Lookups return the stored record; copy it at once. A record taken out of
// the table stays allocated until the table is destroyed, so a pointer handed
// out earlier never dangles. Every call takes the table's lock; a caller that
// needs several calls as one holds Lock() around them.
#pragma once

#include "StoreCursor.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

#include <map>
#include <memory>
#include <vector>

template <typename T> class CRecordTable
{
public:
    using Rows = std::vector<std::unique_ptr<T>>;

    QRecursiveMutex &Lock() { return m_lock; }

    T *Find(int key)
    {
        QMutexLocker lock(&m_lock);
        auto it = m_records.find(key);
        return it == m_records.end() ? nullptr : it->second.get();
    }
    // The first record in key order that matches, or null.
    template <typename Match> T *FindFirst(Match match)
    {
        QMutexLocker lock(&m_lock);
        for (auto &entry : m_records) {
            if (match(*entry.second))
                return entry.second.get();
        }
        return nullptr;
    }
    // The last record in key order that matches, or null.
    template <typename Match> T *FindLast(Match match)
    {
        QMutexLocker lock(&m_lock);
        T *found = nullptr;
        for (auto &entry : m_records) {
            if (match(*entry.second))
                found = entry.second.get();
        }
        return found;
    }
    T *First()
    {
        QMutexLocker lock(&m_lock);
        return storeCursorFirst(m_records, m_cursor);
    }
    T *Next()
    {
        QMutexLocker lock(&m_lock);
        return storeCursorNext(m_records, m_cursor);
    }
    int Count()
    {
        QMutexLocker lock(&m_lock);
        return static_cast<int>(m_records.size());
    }
    template <typename Match> int CountIf(Match match)
    {
        QMutexLocker lock(&m_lock);
        int count = 0;
        for (const auto &entry : m_records) {
            if (match(*entry.second))
                ++count;
        }
        return count;
    }
    // The highest key + 1, or 1.
    int NextKey()
    {
        QMutexLocker lock(&m_lock);
        return m_records.empty() ? 1 : m_records.rbegin()->first + 1;
    }

    // Stores a copy under the key, in place of any record there.
    void Put(int key, const T &record)
    {
        QMutexLocker lock(&m_lock);
        auto &slot = m_records[key];
        if (slot)
            m_old.push_back(std::move(slot));
        slot = std::make_unique<T>(record);
    }
    // Copies the record over the stored one; null when there is none.
    T *Assign(int key, const T &record)
    {
        QMutexLocker lock(&m_lock);
        auto it = m_records.find(key);
        if (it == m_records.end())
            return nullptr;
        *it->second = record;
        return it->second.get();
    }
    // The record taken out (still allocated), or null when there was none.
    T *Remove(int key)
    {
        QMutexLocker lock(&m_lock);
        auto it = m_records.find(key);
        if (it == m_records.end())
            return nullptr;
        T *removed = it->second.get();
        m_old.push_back(std::move(it->second));
        m_records.erase(it);
        return removed;
    }
    template <typename Match> void RemoveIf(Match match)
    {
        QMutexLocker lock(&m_lock);
        for (auto it = m_records.begin(); it != m_records.end();) {
            if (match(*it->second)) {
                m_old.push_back(std::move(it->second));
                it = m_records.erase(it);
            } else {
                ++it;
            }
        }
    }
    void RemoveAll()
    {
        QMutexLocker lock(&m_lock);
        for (auto &entry : m_records)
            m_old.push_back(std::move(entry.second));
        m_records.clear();
    }
    // Adds the rows whose key (the member) is not in the table yet; the first
    // row of a key wins.
    template <typename Key> void AddNew(Rows &rows, Key T::*key)
    {
        QMutexLocker lock(&m_lock);
        for (auto &row : rows) {
            auto &slot = m_records[(*row).*key];
            if (!slot)
                slot = std::move(row);
        }
    }
    // The rows in place of the whole table, as one step.
    template <typename Key> void ReplaceAll(Rows &rows, Key T::*key)
    {
        QMutexLocker lock(&m_lock);
        RemoveAll();
        AddNew(rows, key);
    }

private:
    std::map<int, std::unique_ptr<T>> m_records;
    QRecursiveMutex m_lock;
    // Records out of the table that holders may still read.
    std::vector<std::unique_ptr<T>> m_old;
    qint64 m_cursor = kStoreCursorEnd;
};
