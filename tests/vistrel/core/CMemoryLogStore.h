// The log store of the tests: keeps the rows in memory, from any thread.
#pragma once

#include "core/ILogStore.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

// Collects log rows in a list until a test reads or takes them, with one mutex guarding the rows,
// the saving days and the running flag.
class CMemoryLogStore : public ILogStore
{
public:
    int addLogInfo(const Tesra_LogInfo &info) override
    {
        QMutexLocker locker(&m_lock);
        // A stopped store drops the row and answers -1, which lets a test act out a failing store.
        if (!m_running)
            return -1;
        m_rows.append(info);
        return 1;
    }
    void setLogSavingDays(int days) override
    {
        QMutexLocker locker(&m_lock);
        m_savingDays = days;
    }

    void setRunning(bool running)
    {
        QMutexLocker locker(&m_lock);
        m_running = running;
    }
    QList<Tesra_LogInfo> rows() const
    {
        QMutexLocker locker(&m_lock);
        return m_rows;
    }
    // The swap under the lock gives a row to one take() only: a row added meanwhile is in this
    // result or the next.
    QList<Tesra_LogInfo> take()
    {
        QMutexLocker locker(&m_lock);
        QList<Tesra_LogInfo> rows;
        rows.swap(m_rows);
        return rows;
    }
    int savingDays() const
    {
        QMutexLocker locker(&m_lock);
        return m_savingDays;
    }

private:
    mutable QMutex m_lock;
    QList<Tesra_LogInfo> m_rows;
    int m_savingDays = 0;
    bool m_running = true;
};
