/*
 * Queues log records from other threads and writes them to an SQLite file on a thread of its own.
 * Callers append under m_lock; run() opens the file, empties the queue in batches and carries out
 * a requested purge. Readers call readerConnection(), which waits for the open to end and gives
 * the calling thread its own connection, then scan a table and filter the rows in C++. m_wake
 * rouses the writer, while m_changed tells waiters that the open, a batch or a purge has ended.
 * The destructor must see the writer finish before it removes the readers' connections.
 */
#include "CSqlLogManager.h"

#include "core/RecordText.h"
#include "core/UserFolder.h"
#include "core/VistrelLog.h"
#include "platform/CPrivateFile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Name of the writer's connection in Qt's process-wide registry; run() removes it at its end.
const char kConnection[] = "logs";
// Fixed width and zero padded, so comparing two texts gives the same order as comparing the times.
// The DELETE in purge() depends on this.
const char kTimeFormat[] = "yyyy-MM-ddThh:mm:ss";

// readRow() picks columns by position, 0 for id up to 8 for Status, so the column order here and
// in the alarm table must stay in step with it.
const char kCreateOperate[]
    = "create table operateLogInfo(id INTEGER primary key AUTOINCREMENT,time DateTime,DeviceID int,ChannelID "
      "int,LogType int,SubLogType int, DeviceName varchar(64),Info varchar(256),Status int)";
const char kCreateAlarm[]
    = "create table alarmLogInfo(id INTEGER primary key AUTOINCREMENT, time DateTime,DeviceID int,ChannelID "
      "int,LogType int,SubLogType int, DeviceName varchar(64),Info varchar(256),Status int)";
// The placeholder names must match the bindValue() calls in insertRecords(), which binds both
// statements with the same code.
const char kInsertOperate[]
    = "INSERT INTO operateLogInfo(time,DeviceID,ChannelID,LogType,SubLogType, DeviceName,Info,Status)VALUES "
      "(:time,:DeviceID,:ChannelID,:LogType,:SubLogType, :DeviceName,:Info,:Status)";
const char kInsertAlarm[]
    = "INSERT INTO alarmLogInfo(time,DeviceID,ChannelID,LogType,SubLogType, DeviceName,Info,Status)VALUES "
      "(:time,:DeviceID,:ChannelID,:LogType,:SubLogType,:DeviceName,:Info,:Status)";
// A writer and the readers wait for each other's locks this long.
const char kConnectOptions[] = "QSQLITE_BUSY_TIMEOUT=5000";

std::mutex s_instanceLock;
std::shared_ptr<CSqlLogManager> s_instance;
// Numbers the managers made in this process; the number becomes part of the reader connection
// names.
std::atomic<int> s_serial { 0 };

// Date and time as one comparable number, whole seconds.
qint64 timeKey(int y, int mo, int d, int h, int mi, int s)
{
    // Each field takes two decimal digits below the year: 2024-03-05 14:07:09 becomes
    // 20240305140709. That is far beyond 32 bits, hence the qint64.
    return ((((qint64(y) * 100 + mo) * 100 + d) * 100 + h) * 100 + mi) * 100 + s;
}

qint64 timeKey(const QDateTime &t)
{
    // Milliseconds are dropped, so a search ending at 14:07:09.500 still includes a row stored as
    // 14:07:09.
    const QDate date = t.date();
    const QTime clock = t.time();
    return timeKey(date.year(), date.month(), date.day(), clock.hour(), clock.minute(), clock.second());
}

// Clears *ok at the first character that is no digit but does not set it to true, so one flag can
// collect the outcome of several calls.
int digits(const QChar *p, int n, bool *ok)
{
    int value = 0;
    for (int i = 0; i < n; ++i) {
        const int digit = p[i].unicode() - '0';
        if (digit < 0 || digit > 9) {
            *ok = false;
            return 0;
        }
        value = value * 10 + digit;
    }
    return value;
}

// Fills the time fields from the stored text ("yyyy-MM-ddThh:mm:ss"); the
// text's key, 0 for a text that is not such a time.
qint64 readTime(const QString &text, Tesra_LogInfo *record)
{
    // Short texts go through Qt's parser and come back in the 19-character form, so the recursion
    // is one level deep. A bare "2024-03-05" is read as midnight of that day.
    if (text.size() < 19) {
        const QDateTime t = QDateTime::fromString(text, Qt::ISODate);
        if (!t.isValid())
            return 0;
        return readTime(t.toString(QLatin1String(kTimeFormat)), record);
    }
    // Fields are taken at fixed offsets and the separators are not checked: a blank in place of
    // the T reads the same, and anything after the seconds is ignored.
    const QChar *p = text.constData();
    bool ok = true;
    record->Year = digits(p, 4, &ok);
    record->Month = digits(p + 5, 2, &ok);
    record->Day = digits(p + 8, 2, &ok);
    record->Hour = digits(p + 11, 2, &ok);
    record->Minute = digits(p + 14, 2, &ok);
    record->Second = digits(p + 17, 2, &ok);
    // The record may be partly filled by now. Key 0 lies below the begin of a search over ordinary
    // dates, so Filter drops the row.
    if (!ok)
        return 0;
    return timeKey(record->Year, record->Month, record->Day, record->Hour, record->Minute, record->Second);
}

// The stored time text; empty for fields that are no date and time. Built
// from the fields directly: a local-time conversion per row costs more than
// the insert.
QString timeText(const Tesra_LogInfo &record)
{
    // The year limits keep the result at 19 characters, which readTime() needs for its offsets. A
    // record with an invalid time is still inserted; it reads back with key 0.
    if (!QDate::isValid(record.Year, record.Month, record.Day)
        || !QTime::isValid(record.Hour, record.Minute, record.Second) || record.Year < 1 || record.Year > 9999)
        return QString();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", record.Year, record.Month, record.Day, record.Hour,
        record.Minute, record.Second);
}

// One row of `select *` (columns by position) as a record; its time key.
qint64 readRow(const QSqlQuery &query, Tesra_LogInfo *record)
{
    // Callers reuse one record for all rows, so what the previous row left must go first.
    std::memset(record, 0, sizeof *record);
    // State carries the row id out to the receivers of the signals.
    record->State = query.value(0).toInt();
    const qint64 key = readTime(query.value(1).toString(), record);
    // Goes through 64 bits and then folds to a signed 32-bit value, so a stored 4294967295 comes
    // back as -1.
    record->DeviceID = int(qint32(quint32(query.value(2).toLongLong())));
    record->Channel = query.value(3).toInt();
    record->LogType = query.value(4).toInt();
    record->SubType = query.value(5).toInt();
    RecordText::copy(record->DeviceName, sizeof record->DeviceName, query.value(6).toString().toUtf8());
    RecordText::copy(record->Text, sizeof record->Text, query.value(7).toString().toUtf8());
    record->Extra = query.value(8).toInt();
    return key;
}

// The search condition shared by paging and backup. Both ends of the time range are included.
struct Filter
{
    qint64 begin;
    qint64 end;
    int logType;
    int subType;

    bool accepts(qint64 key, const Tesra_LogInfo &record) const
    {
        if (key < begin || key > end || record.LogType != logType)
            return false;
        // A subType of 0 accepts every subtype. Otherwise alarm searches count from one while the
        // stored values count from zero: searching alarms for 3 finds rows with SubType 2.
        // Operation rows are compared as they are.
        if (subType == 0)
            return true;
        return record.SubType == (logType == 1 ? subType - 1 : subType);
    }
};

// Null for a kind without a table, which callers test before asking for a connection. The scan has
// no ORDER BY: SQLite walks such a table by rowid, and id is the rowid, so rows arrive in rising
// id as the paging expects.
const char *selectStatement(int logType)
{
    if (logType == 0)
        return "select * from operateLogInfo ";
    if (logType == 1)
        return "select * from alarmLogInfo ";
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- lifetime

std::shared_ptr<CSqlLogManager> CSqlLogManager::Instance()
{
    // Held across both creation and start, so two first callers cannot make two managers. The
    // database is opened later, on the new thread.
    std::lock_guard<std::mutex> locker(s_instanceLock);
    if (!s_instance) {
        s_instance.reset(new CSqlLogManager);
        s_instance->start(QThread::InheritPriority);
    }
    return s_instance;
}

std::shared_ptr<CSqlLogManager> CSqlLogManager::Peek()
{
    // The returned copy keeps the manager alive for the caller even if UnInstance() runs right
    // after.
    std::lock_guard<std::mutex> locker(s_instanceLock);
    return s_instance;
}

void CSqlLogManager::UnInstance()
{
    // Declared outside the locked block so that the destructor, which may wait for the writer,
    // runs after s_instanceLock is free. Otherwise Instance() and Peek() would block for all that
    // time.
    std::shared_ptr<CSqlLogManager> last;
    {
        std::lock_guard<std::mutex> locker(s_instanceLock);
        last.swap(s_instance);
    }
}

CSqlLogManager::CSqlLogManager()
    : m_serial(++s_serial)
{
    // The folder of the user logged in now, read on the creating thread.
    Tesra_UserInfo user;
    // Zeroed so that fields the call leaves untouched read as empty.
    std::memset(&user, 0, sizeof user);
    if (CGlobalLogic *facade = CGlobalLogic::Peek())
        facade->getLoginedUser(&user);
    else
        Tesra_Client_GetLoginedUser(&user);
    // Fixed for the life of the manager: a later log-in does not move the file. An empty folder
    // makes openDatabase() fail.
    m_userFolder = userFolderPath(RecordText::text(user.Name, sizeof user.Name), user.AccountType == 1);
}

CSqlLogManager::~CSqlLogManager()
{
    {
        // The flag changes under the lock, so the writer cannot test it and then fall asleep past
        // the wake-up.
        QMutexLocker locker(&m_lock);
        m_stop = true;
        m_wake.wakeAll();
    }
    if (!wait(2000)) {
        qCWarning(lcVistrelLogs) << "logs.db: the writer is still busy; waiting for it to end";
        // No time limit here: destroying a QThread that is still running aborts the program.
        wait();
    }
    // Only now, with the writer ended, are the names that reading threads registered taken out of
    // Qt's registry.
    for (const QString &name : qAsConst(m_readers))
        QSqlDatabase::removeDatabase(name);
}

// ---------------------------------------------------------------- writing

int CSqlLogManager::addLogInfo(const Tesra_LogInfo &record)
{
    QMutexLocker locker(&m_lock);
    // The first record is queued even after a failed open, which lets writeQueued() try the file
    // again. Later ones are refused while the state is Failed.
    if (m_firstRecord)
        m_firstRecord = false;
    else if (m_state == OpenState::Failed)
        return -1;
    // The caller's 1 means queued, not stored: the insert may still fail on the writer thread,
    // where it is only logged.
    m_queue.append(record);
    m_wake.wakeAll();
    return 1;
}

void CSqlLogManager::setLogSavingDays(int days)
{
    // Stored before the purge is requested, so the writer reads the new value. After the one
    // automatic purge a call just changes the number, which deleteOldLogs() then uses.
    m_savingDays.store(days);
    QMutexLocker locker(&m_lock);
    if (!m_purged) {
        m_purgeDue = true;
        m_wake.wakeAll();
    }
}

bool CSqlLogManager::isOpen() const
{
    QMutexLocker locker(&m_lock);
    return m_state == OpenState::Open;
}

QString CSqlLogManager::databasePath() const
{
    QMutexLocker locker(&m_lock);
    return m_path;
}

bool CSqlLogManager::waitUntilWritten(int msecs)
{
    // One deadline for the whole loop: repeated wake-ups do not extend the wait beyond msecs.
    QDeadlineTimer deadline(msecs);
    QMutexLocker locker(&m_lock);
    // An empty queue is not enough: m_writing covers a batch already taken from the queue but not
    // yet committed, and a purge that is running.
    while (!m_queue.isEmpty() || m_writing || m_purgeDue || m_state == OpenState::Opening) {
        if (!m_changed.wait(&m_lock, deadline))
            return false;
    }
    return true;
}

// Must run on the writer thread, since a Qt connection may only be used by the thread that made
// it.
int CSqlLogManager::openDatabase()
{
    const QString path = m_userFolder.isEmpty() ? QString() : m_userFolder + QStringLiteral("/logs.db");
    int result = -2;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kConnection));
        db.setDatabaseName(path);
        db.setConnectOptions(QLatin1String(kConnectOptions));
        // The file is the user's alone before the driver first writes to it.
        if (!path.isEmpty())
            CPrivateFile::Prepare(path);
        // An empty name would open a private temporary database.
        if (!path.isEmpty() && db.open()) {
            QSqlQuery create(db);
            // They fail harmlessly when the tables exist.
            create.exec(QLatin1String(kCreateOperate));
            // The outcome is not looked at: the file counts as open even when both statements
            // fail.
            create.exec(QLatin1String(kCreateAlarm));
            result = 1;
        } else {
            qCWarning(lcVistrelLogs) << "logs.db: cannot open the log database of the logged-in user";
        }
    }
    // State and path change together under the lock. The wake-up releases readerConnection() and
    // waitUntilWritten(), which both wait while the state is Opening.
    QMutexLocker locker(&m_lock);
    m_state = result == 1 ? OpenState::Open : OpenState::Failed;
    m_path = result == 1 ? path : QString();
    m_changed.wakeAll();
    return result;
}

void CSqlLogManager::run()
{
    openDatabase();
    {
        // The false fetches the connection without opening it; a second attempt after a failed
        // open is left to writeQueued().
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnection), false);
        QMutexLocker locker(&m_lock);
        // Order of work is queue, purge, stop. Each finished piece returns to the top, so records
        // added during a write or purge are still written before the thread ends.
        for (;;) {
            while (!m_stop && m_queue.isEmpty() && !m_purgeDue)
                m_wake.wait(&m_lock);
            if (!m_queue.isEmpty()) {
                // writeQueued() takes m_lock itself and the mutex is not recursive. Releasing it
                // also lets addLogInfo() go on during disk work.
                locker.unlock();
                writeQueued(db);
                locker.relock();
                continue;
            }
            if (m_purgeDue) {
                m_purgeDue = false;
                // After a failed open the request is dropped without setting m_purged, so a later
                // setLogSavingDays() can ask again.
                const bool run = m_state == OpenState::Open && !m_purged;
                m_purged = m_purged || run;
                // Set in the same locked stretch that cleared m_purgeDue; otherwise
                // waitUntilWritten() could find both false and return before the purge has run.
                m_writing = true;
                locker.unlock();
                if (run)
                    purge(db);
                locker.relock();
                m_writing = false;
                m_changed.wakeAll();
                continue;
            }
            // Stop: only after the queue is written.
            break;
        }
        locker.unlock();
        if (db.isOpen())
            db.close();
    }
    // Comes after the block above because Qt wants no QSqlDatabase handle of that name alive when
    // the connection is removed.
    QSqlDatabase::removeDatabase(QLatin1String(kConnection));
}

namespace {

// Inserts the records in order; false at the first row that fails when
// stopAtFailure is set, else the failing rows are reported and skipped.
bool insertRecords(QSqlDatabase &db, const QList<Tesra_LogInfo> &batch, bool stopAtFailure)
{
    // Each statement is prepared when the first record of its kind turns up and is then reused for
    // the batch. A failed prepare leaves its flag false, so the next record tries again.
    QSqlQuery operate(db);
    QSqlQuery alarm(db);
    bool operatePrepared = false;
    bool alarmPrepared = false;
    for (const Tesra_LogInfo &record : batch) {
        QSqlQuery *insert = nullptr;
        if (record.LogType == 0) {
            if (!operatePrepared)
                operatePrepared = operate.prepare(QLatin1String(kInsertOperate));
            insert = &operate;
        } else if (record.LogType == 1) {
            if (!alarmPrepared)
                alarmPrepared = alarm.prepare(QLatin1String(kInsertAlarm));
            insert = &alarm;
        } else {
            continue; // no table for other kinds
        }
        // Every placeholder is bound anew for each record, so no value of the previous row slips
        // into this one.
        insert->bindValue(QStringLiteral(":time"), timeText(record));
        insert->bindValue(QStringLiteral(":DeviceID"), record.DeviceID);
        insert->bindValue(QStringLiteral(":ChannelID"), record.Channel);
        insert->bindValue(QStringLiteral(":LogType"), record.LogType);
        insert->bindValue(QStringLiteral(":SubLogType"), record.SubType);
        insert->bindValue(QStringLiteral(":DeviceName"), RecordText::text(record.DeviceName, sizeof record.DeviceName));
        // The two kinds keep different fields: operation rows store the text and Status 0, alarm
        // rows store Extra as Status and leave their text out.
        insert->bindValue(QStringLiteral(":Info"),
            record.LogType == 0 ? RecordText::text(record.Text, sizeof record.Text) : QString(QLatin1String("")));
        insert->bindValue(QStringLiteral(":Status"), record.LogType == 0 ? 0 : record.Extra);
        if (!insert->exec()) {
            if (stopAtFailure)
                return false;
            // A row that fails is lost alone; the writer goes on.
            qCWarning(lcVistrelLogs) << "logs.db: a log row was not written:" << insert->lastError().text();
        }
    }
    return true;
}

} // namespace

void CSqlLogManager::writeQueued(QSqlDatabase &db)
{
    QList<Tesra_LogInfo> batch;
    {
        QMutexLocker locker(&m_lock);
        // Taking the queue and setting m_writing under one lock keeps waitUntilWritten() from
        // seeing an empty queue as finished work.
        batch.swap(m_queue);
        m_writing = true;
    }
    // After a failed open the first record tries the file once more.
    if (!db.isOpen() && !db.databaseName().isEmpty())
        db.open();
    // If the file is still closed, the batch taken above is dropped.
    if (db.isOpen()) {
        // What queued meanwhile goes in one commit instead of one per row. A
        // failing row rolls the batch back, which is then written row by row.
        bool written = false;
        // A single record needs no transaction of its own. With 50 records of which the 20th
        // fails, the rollback undoes the first 19 and the second pass stores the other 49 one by
        // one.
        if (batch.size() > 1 && db.transaction()) {
            written = insertRecords(db, batch, true) && db.commit();
            if (!written)
                db.rollback();
        }
        if (!written)
            insertRecords(db, batch, false);
    }
    QMutexLocker locker(&m_lock);
    m_writing = false;
    m_changed.wakeAll();
}

// ---------------------------------------------------------------- reading

QSqlDatabase CSqlLogManager::readerConnection()
{
    QString path;
    QString name;
    {
        QMutexLocker locker(&m_lock);
        // A read right after the start waits for the open.
        QDeadlineTimer deadline(10000);
        // If the time runs out while the state is still Opening, the check below returns an
        // invalid connection, which callers notice through isOpen().
        while (m_state == OpenState::Opening) {
            if (!m_changed.wait(&m_lock, deadline))
                break;
        }
        if (m_state != OpenState::Open)
            return QSqlDatabase();
        path = m_path;
        // The thread's address separates concurrent readers. The serial keeps a thread that
        // outlives one manager from picking up a connection made for an earlier manager's file.
        name = QStringLiteral("logs-read-%1-%2").arg(m_serial).arg(quintptr(QThread::currentThread()), 0, 16);
        if (!m_readers.contains(name))
            m_readers.append(name);
    }
    // database() also reopens the connection if it was closed.
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(QLatin1String(kConnectOptions));
    db.open();
    return db;
}

void CSqlLogManager::queryLogInfo(
    int pageSize, const QDateTime &begin, const QDateTime &end, int logType, int subType, int, int direction)
{
    // Entry k of the page tables holds the first and last row id shown on page k. Ids of the two
    // log tables are unrelated, so a change of kind starts a new search whatever direction was
    // asked for.
    if (logType != m_lastLogType) {
        m_pageIndex = 0;
        m_lastLogType = logType;
        std::memset(m_pageFirstIds, 0, sizeof m_pageFirstIds);
        std::memset(m_pageLastIds, 0, sizeof m_pageLastIds);
        direction = 0;
    } else if (direction == 0) {
        m_pageIndex = 0;
        std::memset(m_pageFirstIds, 0, sizeof m_pageFirstIds);
        std::memset(m_pageLastIds, 0, sizeof m_pageLastIds);
    } else if (direction == 2) {
        // At index 127 the entries shift down by one and the index stays, so paging forward can go
        // on without limit. The ranges overlap, hence memmove.
        if (m_pageIndex + 1 >= kPageTableSize) {
            // Past the last entry: the oldest page leaves the tables.
            std::memmove(m_pageFirstIds, m_pageFirstIds + 1, sizeof(int) * (kPageTableSize - 1));
            std::memmove(m_pageLastIds, m_pageLastIds + 1, sizeof(int) * (kPageTableSize - 1));
        } else {
            ++m_pageIndex;
        }
        // The new page starts with its predecessor's ids, so skipAfter below is the last row
        // already shown. If nothing more matches, the entry keeps those ids.
        m_pageFirstIds[m_pageIndex] = m_pageFirstIds[m_pageIndex - 1];
        m_pageLastIds[m_pageIndex] = m_pageLastIds[m_pageIndex - 1];
    } else if (direction == 1) {
        // Going back clears the entry just left. On the first page nothing moves and the same page
        // is read again.
        if (m_pageIndex > 0) {
            --m_pageIndex;
            m_pageFirstIds[m_pageIndex + 1] = 0;
            m_pageLastIds[m_pageIndex + 1] = 0;
        }
    }
    // Copied before the scan because the loop overwrites the table entries as rows are found.
    const int page = m_pageIndex;
    const int skipAfter = m_pageLastIds[page];
    const int skipBefore = m_pageFirstIds[page];
    const Filter filter { timeKey(begin), timeKey(end), logType, subType };

    // Number of the next row to deliver, so one less is the count. With pageSize 20, a reported 21
    // means the table had a further row, matching or not, after a full page.
    int counter = 1;
    const char *statement = selectStatement(logType);
    QSqlDatabase db = statement ? readerConnection() : QSqlDatabase();
    if (db.isOpen()) {
        QSqlQuery query(db);
        // Keeps Qt from caching rows already passed, which matters when a whole table is scanned.
        query.setForwardOnly(true);
        if (query.exec(QLatin1String(statement))) {
            Tesra_LogInfo record;
            while (query.next()) {
                if (counter > pageSize) {
                    ++counter;
                    break;
                }
                const int id = query.value(0).toInt();
                // Tested on the id alone, before the row is decoded, to make skipping cheap.
                if (direction == 2 && id <= skipAfter)
                    continue;
                if (direction == 1 && id < skipBefore)
                    continue;
                const qint64 key = readRow(query, &record);
                if (!filter.accepts(key, record))
                    continue;
                if (counter == 1)
                    m_pageFirstIds[page] = id;
                m_pageLastIds[page] = id;
                Q_EMIT queryLogInfoResult(record);
                ++counter;
            }
        }
    }
    // Sent on every path, also for an unknown kind or a closed database, where the count is 0.
    Q_EMIT getQueryLogInfoNumResult(page, counter - 1, m_pageFirstIds[page], m_pageLastIds[page]);
}

// Leaves the paging state alone, so a backup does not disturb the page being shown.
void CSqlLogManager::backupLogInfo(const QDateTime &begin, const QDateTime &end, int logType, int subType, int)
{
    const char *statement = selectStatement(logType);
    QSqlDatabase db = statement ? readerConnection() : QSqlDatabase();
    if (db.isOpen()) {
        const Filter filter { timeKey(begin), timeKey(end), logType, subType };
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (query.exec(QLatin1String(statement))) {
            Tesra_LogInfo record;
            int number = 0;
            while (query.next()) {
                const qint64 key = readRow(query, &record);
                // Numbers run from 1 and count accepted rows only.
                if (filter.accepts(key, record))
                    Q_EMIT emitGetBackupLogInfo(record, ++number);
            }
        }
    }
    // Sent even when nothing could be read, so a receiver waiting for the end always gets it.
    Q_EMIT emitBackupFinish();
}

void CSqlLogManager::deleteOldLogs()
{
    // Runs on the caller's thread and connection, not through the writer.
    QSqlDatabase db = readerConnection();
    if (db.isOpen())
        purge(db);
}

void CSqlLogManager::purge(QSqlDatabase &db)
{
    // Read once, so both tables are cut with the same number of days even if it changes meanwhile.
    const int days = m_savingDays.load();
    // Rows come in rising id order: the first and the last row of a table.
    auto cutOff = [&db, days](const QString &table, bool *found) {
        *found = false;
        QSqlQuery query(db);
        QDateTime first;
        QDateTime last;
        if (query.exec(QStringLiteral("select time from %1 order by id asc limit 1").arg(table)) && query.next())
            first = QDateTime::fromString(query.value(0).toString(), Qt::ISODate);
        if (query.exec(QStringLiteral("select time from %1 order by id desc limit 1").arg(table)) && query.next())
            last = QDateTime::fromString(query.value(0).toString(), Qt::ISODate);
        // An empty table or an unreadable time at either end leaves *found false and deletes
        // nothing.
        if (!first.isValid() || !last.isValid())
            return;
        *found = true;
        // Age is counted from the newest row, not from today. With rows from 1 January to 10
        // February the span is 40 days; keeping 30 puts the limit at 1 January plus 10 days, 11
        // January.
        const qint64 span = first.date().daysTo(last.date());
        if (span <= days)
            return;
        QSqlQuery remove(db);
        remove.prepare(QStringLiteral("DELETE FROM %1 WHERE time < :time").arg(table));
        remove.bindValue(QStringLiteral(":time"), first.addDays(span - days).toString(QLatin1String(kTimeFormat)));
        if (!remove.exec())
            qCWarning(lcVistrelLogs) << "logs.db: old rows were not removed:" << remove.lastError().text();
    };
    bool found = false;
    cutOff(QStringLiteral("operateLogInfo"), &found);
    // found is true even when nothing was old enough to delete. Without a readable first and last
    // time in the operation table, the alarm table is left as it is.
    if (found)
        cutOff(QStringLiteral("alarmLogInfo"), &found);
}
