// A store's in-memory table of records by key, with its lock and its shared
// first/next cursor (StoreCursor.h).
//
// Records are shared and never changed in place: a change puts a new record
// under the key, and whoever holds the former one keeps reading it, whole,
// until it lets go. Every call takes the table's lock; a caller that needs
// several calls as one holds Lock() around them.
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
    using Ptr = std::shared_ptr<const T>;
    using Rows = std::vector<std::unique_ptr<T>>;

    QRecursiveMutex &Lock() { return m_lock; }

    Ptr Find(int key)
    {
        QMutexLocker lock(&m_lock);
        auto it = m_records.find(key);
        return it == m_records.end() ? Ptr() : it->second;
    }
    // The first record in key order that matches, or null.
    template <typename Match> Ptr FindFirst(Match match)
    {
        QMutexLocker lock(&m_lock);
        for (const auto &entry : m_records) {
            if (match(*entry.second))
                return entry.second;
        }
        return Ptr();
    }
    // The last record in key order that matches, or null.
    template <typename Match> Ptr FindLast(Match match)
    {
        QMutexLocker lock(&m_lock);
        Ptr found;
        for (const auto &entry : m_records) {
            if (match(*entry.second))
                found = entry.second;
        }
        return found;
    }
    Ptr First()
    {
        QMutexLocker lock(&m_lock);
        return storeCursorFirst(m_records, m_cursor);
    }
    Ptr Next()
    {
        QMutexLocker lock(&m_lock);
        return storeCursorNext(m_records, m_cursor);
    }
    // Every record in key order.
    std::vector<Ptr> All()
    {
        QMutexLocker lock(&m_lock);
        std::vector<Ptr> all;
        all.reserve(m_records.size());
        for (const auto &entry : m_records)
            all.push_back(entry.second);
        return all;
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
        auto copy = std::make_shared<const T>(record);
        QMutexLocker lock(&m_lock);
        m_records[key] = std::move(copy);
    }
    // A copy of the record in place of the stored one, with `fix` applied to
    // it first; false when there is none.
    template <typename Fix> bool Replace(int key, const T &record, Fix fix)
    {
        auto copy = std::make_shared<T>(record);
        fix(*copy);
        QMutexLocker lock(&m_lock);
        auto it = m_records.find(key);
        if (it == m_records.end())
            return false;
        it->second = std::move(copy);
        return true;
    }
    bool Replace(int key, const T &record)
    {
        return Replace(key, record, [](T &) {});
    }
    // The record taken out, or null when there was none.
    Ptr Remove(int key)
    {
        QMutexLocker lock(&m_lock);
        auto it = m_records.find(key);
        if (it == m_records.end())
            return Ptr();
        Ptr removed = std::move(it->second);
        m_records.erase(it);
        return removed;
    }
    template <typename Match> void RemoveIf(Match match)
    {
        QMutexLocker lock(&m_lock);
        for (auto it = m_records.begin(); it != m_records.end();) {
            if (match(*it->second))
                it = m_records.erase(it);
            else
                ++it;
        }
    }
    void RemoveAll()
    {
        std::map<int, Ptr> old;
        QMutexLocker lock(&m_lock);
        old.swap(m_records);
    }
    // Adds the rows whose key (the member) is not in the table yet; the first
    // row of a key wins.
    template <typename Key> void AddNew(Rows &rows, Key T::*key)
    {
        QMutexLocker lock(&m_lock);
        for (auto &row : rows) {
            auto &slot = m_records[(*row).*key];
            if (!slot)
                slot = Ptr(std::move(row));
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
    std::map<int, Ptr> m_records;
    QRecursiveMutex m_lock;
    qint64 m_cursor = kStoreCursorEnd;
};
