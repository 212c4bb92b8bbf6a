// The client's own operation and alarm log in logs.db of the logged-in user's
// folder. One process-wide object that is also the writer thread: any thread
// hands it records (addLogInfo), which it queues and inserts in order on its
// own thread. Pages read back on their own thread: queryLogInfo and
// backupLogInfo deliver the rows as signals before they return.
//
// The database is opened once, on the writer thread, for the user logged in
// when the object was made; records handed over while it opens are queued,
// and only a failed open refuses them (-1). Every reading thread has its own
// connection to the file (Qt shares none between threads).
//
// The paging state (queryLogInfo's page tables) belongs to the one page that
// pages through the log; calls of queryLogInfo are not locked against each
// other.
#pragma once

#include "core/CGlobalLogic.h"
#include "core/ILogStore.h"

#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class QDateTime;
class QSqlDatabase;

class CSqlLogManager : public QThread, public ILogStore
{
    Q_OBJECT

public:
    static constexpr int kPageTableSize = 128;

    // Makes the manager on first use, which starts the writer thread.
    static std::shared_ptr<CSqlLogManager> Instance();
    // The manager when it exists, else null.
    static std::shared_ptr<CSqlLogManager> Peek();
    // Drops the program's reference; the manager ends when the last holder
    // lets go, after writing what is queued.
    static void UnInstance();
    ~CSqlLogManager() override;

    // 1 when queued, -1 when refused because the database could not be opened.
    int addLogInfo(const Tesra_LogInfo &record) override;
    void setLogSavingDays(int days) override;
    int logSavingDays() const { return m_savingDays.load(); }

    // direction: 0 new search, 1 previous page, 2 next page; reserved is
    // ignored. Emits queryLogInfoResult per row, then getQueryLogInfoNumResult.
    void queryLogInfo(int pageSize, const QDateTime &begin, const QDateTime &end, int logType, int subType,
        int reserved, int direction);
    // Emits emitGetBackupLogInfo for every matching row, then emitBackupFinish.
    void backupLogInfo(const QDateTime &begin, const QDateTime &end, int logType, int subType, int reserved);
    // Deletes the rows older than the saving days (counted back from the
    // newest row) from both tables.
    void deleteOldLogs();

    // Called by the writer thread: 1 when open with its tables, -2 when the
    // file cannot be opened.
    int openDatabase();
    bool isOpen() const;
    // The file the manager writes; empty until the open has ended.
    QString databasePath() const;
    // Blocks until the queue is written and a due purge has run (or the time
    // is up); false on time-out.
    bool waitUntilWritten(int msecs);

Q_SIGNALS:
    void queryLogInfoResult(Tesra_LogInfo record);
    void getQueryLogInfoNumResult(int page, int count, int firstId, int lastId);
    void emitGetBackupLogInfo(Tesra_LogInfo record, int number);
    void emitBackupFinish();

protected:
    void run() override;

private:
    enum class OpenState { Opening, Open, Failed };

    CSqlLogManager();
    // This thread's reading connection; not valid when the database is not open.
    QSqlDatabase readerConnection();
    void writeQueued(QSqlDatabase &db);
    void purge(QSqlDatabase &db);

    int m_pageFirstIds[kPageTableSize] = {};
    int m_pageLastIds[kPageTableSize] = {};
    int m_lastLogType = -1;
    int m_pageIndex = 0;

    QString m_userFolder;
    const int m_serial;

    mutable QMutex m_lock;
    QWaitCondition m_wake;
    QWaitCondition m_changed;
    OpenState m_state = OpenState::Opening;
    QString m_path;
    bool m_stop = false;
    bool m_firstRecord = true;
    bool m_writing = false;
    bool m_purgeDue = false;
    bool m_purged = false;
    QList<Tesra_LogInfo> m_queue;
    QStringList m_readers;
    // The one purge runs once the saving days are handed in.
    std::atomic<int> m_savingDays { 30 };
};
