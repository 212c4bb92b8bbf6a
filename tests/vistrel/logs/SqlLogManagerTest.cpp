// The log database: its file, the rows it stores and reads back, paging,
// purging, and what happens to records around a slow or failed open and a
// failing insert.
#include "LogTestSupport.h"
#include "logs/CSqlLogStore.h"

#include <QFile>
#include <QSqlError>
#include <QThread>

namespace {

// Records are placed by adding seconds to this midnight, and together with kDayEnd it spans the
// whole day, both ends included.
const QDateTime kLogDay(QDate(2026, 5, 6), QTime(0, 0, 0));
const QDateTime kDayEnd(QDate(2026, 5, 6), QTime(23, 59, 59));

QStringList schema(QSqlDatabase db)
{
    QStringList statements;
    QSqlQuery query(db);
    // The name pattern leaves out sqlite_sequence, the table SQLite adds for AUTOINCREMENT.
    // Sorting by name puts the alarm table first, the order in which the expected list is built.
    query.exec(
        QStringLiteral("select sql from sqlite_master where type = 'table' and name like '%LogInfo' order by name"));
    while (query.next())
        statements << query.value(0).toString();
    return statements;
}

// The text is compared character by character with what the database file holds, so even the space
// before "time", which the operation table lacks, matters.
const char kAlarmTable[]
    = "create table alarmLogInfo(id INTEGER primary key AUTOINCREMENT, time DateTime,DeviceID int,ChannelID "
      "int,LogType int,SubLogType int, DeviceName varchar(64),Info varchar(256),Status int)";
const char kOperateTable[]
    = "create table operateLogInfo(id INTEGER primary key AUTOINCREMENT,time DateTime,DeviceID int,ChannelID "
      "int,LogType int,SubLogType int, DeviceName varchar(64),Info varchar(256),Status int)";

} // namespace

TEST_F(LogTest, RecordsAreStoredAsTheFileFormatSaysAndReadBackWhole)
{
    open();
    const QDateTime at(QDate(2026, 5, 6), QTime(7, 8, 9));
    // Names are stored with at most 63 bytes, leaving room for a terminator in the 64-byte field,
    // so this one has to come back one letter shorter.
    QByteArray longName(64, 'n');
    // 62 bytes and a two-byte letter: the 63-byte cut must not split it.
    QByteArray utf8Name = QByteArray(62, 'u') + "\xc3\xa9";
    const QByteArray info200(200, 'i');
    // Three of the five records are operations, one is an alarm and one has type 2. The sixth
    // value of the first record, 7, is there to show that operation rows do not keep it.
    write({ LogRecord(0, 5, at, "admin", "op info", 7, 3, 2), LogRecord(1, 2, at, "admin", "alarm info", 1, 4, 0),
        LogRecord(2, 1, at, "admin", "never written"), LogRecord(0, 6, at, longName, info200),
        LogRecord(0, 6, at, utf8Name) });

    QSqlDatabase db = database(logsFile());
    // SQLite keeps the statements as given, with only the leading keywords in capitals.
    QStringList expected { kAlarmTable, kOperateTable };
    for (QString &statement : expected)
        statement.replace(0, 12, QStringLiteral("CREATE TABLE"));
    EXPECT_EQ(schema(db), expected);
    QSqlQuery raw(db);
    ASSERT_TRUE(raw.exec(QStringLiteral("select time, Status, Info, DeviceName from operateLogInfo order by id")));
    ASSERT_TRUE(raw.next());
    // Times are stored as ISO text with the fields from largest to smallest, so comparing the
    // strings also compares the times.
    EXPECT_EQ(raw.value(0).toString(), "2026-05-06T07:08:09");
    EXPECT_EQ(raw.value(1).toInt(), 0) << "operation rows store Status 0";
    EXPECT_EQ(raw.value(2).toString(), "op info");
    ASSERT_TRUE(raw.exec(QStringLiteral("select count(*) from alarmLogInfo")) && raw.next());
    EXPECT_EQ(raw.value(0).toInt(), 1) << "LogType 2 has no table";
    ASSERT_TRUE(raw.exec(QStringLiteral("select Info, Status, SubLogType from alarmLogInfo")) && raw.next());
    // The alarm was handed over with the text "alarm info", but alarm rows are stored with an
    // empty Info. Its status and subtype do survive.
    EXPECT_EQ(raw.value(0).toString(), "");
    EXPECT_EQ(raw.value(1).toInt(), 1);
    EXPECT_EQ(raw.value(2).toInt(), 2);

    const LogPage operations = backup(kLogDay, kDayEnd, 0, 0);
    EXPECT_TRUE(operations.finished);
    ASSERT_EQ(operations.rows.size(), 3);
    const Tesra_LogInfo &first = operations.rows[0];
    EXPECT_EQ(first.LogType, 0);
    EXPECT_EQ(first.SubType, 5);
    // The three time fields are folded into one number: 7 * 10000 + 8 * 100 + 9 = 70809.
    EXPECT_EQ(first.Hour * 10000 + first.Minute * 100 + first.Second, 70809);
    EXPECT_EQ(first.DeviceID, 3);
    EXPECT_EQ(first.Channel, 2);
    EXPECT_EQ(first.Extra, 0);
    // In a row read back, State holds the database id, which starts at 1. The paging test compares
    // it with firstId and lastId.
    EXPECT_GT(first.State, 0);
    EXPECT_EQ(first.DateExt, 0);
    EXPECT_EQ(first.TimeExt, 0);
    EXPECT_EQ(RecordText::bytes(operations.rows[1].DeviceName, 64), QByteArray(63, 'n'));
    EXPECT_EQ(RecordText::bytes(operations.rows[1].Text, 256), info200);
    // The 62 letters plus the two-byte one need 64 bytes, one more than allowed. Cutting at 63
    // would leave half a letter, so the whole letter is dropped and 62 bytes remain.
    EXPECT_EQ(RecordText::bytes(operations.rows[2].DeviceName, 64), QByteArray(62, 'u'));
    // Every byte after the text is zero.
    EXPECT_EQ(QByteArray(operations.rows[2].DeviceName + 62, 2), QByteArray(2, '\0'));

    const LogPage alarms = backup(kLogDay, kDayEnd, 1, 0);
    ASSERT_EQ(alarms.rows.size(), 1);
    EXPECT_EQ(alarms.rows[0].Extra, 1);
    EXPECT_EQ(RecordText::bytes(alarms.rows[0].Text, 256), QByteArray());
}

TEST_F(LogTest, RecordsOfAWorkerThreadArriveInOrder)
{
    open();
    // The lambda below uses this without capturing it, which works only while it stays a constant
    // known at compile time.
    const int count = 500;
    QThread *worker = QThread::create([this]() {
        // The times repeat every 60 records, so record 60 has the same second as record 0. Reading
        // all 500 back in sequence therefore needs the order of insertion; sorting by time would
        // mix them.
        for (int i = 0; i < count; ++i)
            logs->addLogInfo(LogRecord(0, 1, kLogDay.addSecs(i % 60), "admin", QByteArray::number(i)));
    });
    worker->start();
    worker->wait();
    delete worker;
    // Joining the worker only means that the records were handed over. The rows are in the file
    // once this wait succeeds.
    ASSERT_TRUE(logs->waitUntilWritten(10000));
    const LogPage all = backup(kLogDay, kDayEnd, 0, 0);
    ASSERT_EQ(all.rows.size(), count);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(RecordText::text(all.rows[i].Text, 256), QString::number(i)) << i;
}

TEST_F(LogTest, PagingFollowsThePageTables)
{
    open();
    QList<Tesra_LogInfo> records;
    // 130 matching login rows, then a logout row (not a login), all in the day.
    for (int i = 0; i < 130; ++i)
        records << LogRecord(0, 1, kLogDay.addSecs(i));
    records << LogRecord(0, 2, kLogDay.addSecs(200));
    // Rows on the edges of a narrow span, and one just outside it.
    records << LogRecord(0, 7, kLogDay.addSecs(3600)) << LogRecord(0, 7, kLogDay.addSecs(3660))
            << LogRecord(0, 7, kLogDay.addSecs(3661));
    write(records);

    // 130 matches: a full page and the look-ahead row, then the 2 left.
    LogPage page = query(128, kLogDay, kDayEnd, 0, 1, 0);
    EXPECT_EQ(page.rows.size(), 128);
    // The count includes one row read beyond the page, which tells the caller that there is more:
    // 128 + 1 = 129.
    EXPECT_EQ(page.count, 129);
    EXPECT_EQ(page.page, 0);
    EXPECT_EQ(page.firstId, page.rows.first().State);
    EXPECT_EQ(page.lastId, page.rows.last().State);
    const int firstPageFirst = page.firstId;
    page = query(128, kLogDay, kDayEnd, 0, 1, 2);
    EXPECT_EQ(page.rows.size(), 2);
    EXPECT_EQ(page.count, 2);
    EXPECT_EQ(page.page, 1);
    // Previous re-reads the first page from its own first id.
    page = query(128, kLogDay, kDayEnd, 0, 1, 1);
    EXPECT_EQ(page.page, 0);
    EXPECT_EQ(page.rows.size(), 128);
    EXPECT_EQ(page.firstId, firstPageFirst);

    // 128 matches and later rows that do not match: the look-ahead row still
    // counts, and the next page is empty.
    page = query(128, kLogDay.addSecs(2), kDayEnd, 0, 1, 0);
    EXPECT_EQ(page.rows.size(), 128);
    EXPECT_EQ(page.count, 129);
    page = query(128, kLogDay.addSecs(2), kDayEnd, 0, 1, 2);
    EXPECT_EQ(page.rows.size(), 0);
    EXPECT_EQ(page.count, 0);

    // Both ends of the span are inclusive, to the second.
    page = query(128, kLogDay.addSecs(3600), kLogDay.addSecs(3660), 0, 7, 0);
    EXPECT_EQ(page.rows.size(), 2);
    EXPECT_EQ(page.count, 2);

    // Another log type starts at page 0 whatever the direction says.
    page = query(128, kLogDay, kDayEnd, 0, 0, 0);
    page = query(128, kLogDay, kDayEnd, 0, 0, 2);
    EXPECT_EQ(page.page, 1);
    // The two queries before this moved the operation log to page 1. Going forward with a
    // different type must not carry that position over, and as no alarm was written the page is
    // empty.
    page = query(128, kLogDay, kDayEnd, 1, 0, 2);
    EXPECT_EQ(page.page, 0);
    EXPECT_EQ(page.count, 0);
}

TEST_F(LogTest, AlarmSubTypesAreCountedFromOne)
{
    open();
    // For alarms a filter of 0 means all subtypes, and any other value n finds rows stored with n
    // - 1. Filter 3 finds the two rows stored as 2, and filter 1 the one stored as 0.
    write({ LogRecord(1, 0, kLogDay), LogRecord(1, 2, kLogDay), LogRecord(1, 2, kLogDay) });
    EXPECT_EQ(query(128, kLogDay, kDayEnd, 1, 3, 0).rows.size(), 2);
    EXPECT_EQ(query(128, kLogDay, kDayEnd, 1, 1, 0).rows.size(), 1);
    EXPECT_EQ(query(128, kLogDay, kDayEnd, 1, 0, 0).rows.size(), 3);
}

TEST_F(LogTest, PagesPastTheTablesStayInBoundsAndKeepGoing)
{
    open();
    QList<Tesra_LogInfo> records;
    // With one row to a page, 131 records make 131 pages, enough to run past the tables that
    // remember page positions.
    for (int i = 0; i < 131; ++i)
        records << LogRecord(0, 1, kLogDay.addSecs(i), "admin", QByteArray::number(i));
    write(records);
    LogPage page = query(1, kLogDay, kDayEnd, 0, 0, 0);
    QList<int> seen { page.rows.first().State };
    for (int i = 1; i < 131; ++i) {
        page = query(1, kLogDay, kDayEnd, 0, 0, 2);
        ASSERT_EQ(page.rows.size(), 1) << i;
        EXPECT_EQ(RecordText::text(page.rows[0].Text, 256), QString::number(i));
        // The reported page number has to stay a valid table index even while the rows keep
        // advancing one by one.
        EXPECT_LT(page.page, CSqlLogManager::kPageTableSize);
        seen << page.rows[0].State;
    }
    // Row 130 is the last, so there is no look-ahead row behind it and the count is just the row
    // itself.
    EXPECT_EQ(page.count, 1);
    // Back one page from beyond the tables: the page before, not a jump.
    page = query(1, kLogDay, kDayEnd, 0, 0, 1);
    ASSERT_EQ(page.rows.size(), 1);
    EXPECT_EQ(RecordText::text(page.rows[0].Text, 256), QString::number(129));
}

TEST_F(LogTest, RecordsHandedOverWhileItOpensAreWritten)
{
    open();
    // Straight after the start the open has not ended yet; none is refused.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(logs->addLogInfo(LogRecord(0, 1, kLogDay, "admin", QByteArray::number(i))), 1) << i;
    ASSERT_TRUE(logs->waitUntilWritten(10000));
    EXPECT_TRUE(logs->isOpen());
    EXPECT_EQ(backup(kLogDay, kDayEnd, 0, 0).rows.size(), 5);
}

TEST_F(LogTest, AFailedOpenRefusesAllButTheFirstRecord)
{
    // SQLite creates a missing file but not a missing folder, so removing the folder makes the
    // open fail.
    ASSERT_TRUE(QDir(userFolder).removeRecursively());
    open();
    // This record is accepted because the open has not ended yet when it is handed over. It is
    // lost afterwards, and the caller learns of the failure only from the next call, which returns
    // -1.
    EXPECT_EQ(logs->addLogInfo(LogRecord(0, 1, kLogDay)), 1);
    // The wait succeeds although nothing was written: it reports that no record is pending any
    // more, so a failed open must also clear what was waiting.
    ASSERT_TRUE(logs->waitUntilWritten(10000));
    EXPECT_FALSE(logs->isOpen());
    EXPECT_EQ(logs->addLogInfo(LogRecord(0, 1, kLogDay)), -1);
    const LogPage page = query(128, kLogDay, kDayEnd, 0, 0, 0);
    EXPECT_EQ(page.count, 0);
    // A backup has to report its end even without a database, or a caller waiting for that would
    // never go on.
    EXPECT_TRUE(backup(kLogDay, kDayEnd, 0, 0).finished);
    EXPECT_FALSE(QFile::exists(logsFile()));
}

TEST_F(LogTest, AFailingInsertLosesOnlyItsRow)
{
    open();
    // The trigger needs the operation table, so the manager must have finished its open first.
    ASSERT_TRUE(logs->waitUntilWritten(10000));
    QSqlDatabase db = database(logsFile());
    QSqlQuery trigger(db);
    // The trigger is set through a second connection to the same file. raise(abort) undoes only
    // the statement that fired it and leaves a surrounding transaction open, so the good rows of a
    // batch can still be committed.
    ASSERT_TRUE(trigger.exec(QStringLiteral("create trigger refuse before insert on operateLogInfo when "
                                            "NEW.SubLogType = 99 begin select raise(abort, 'refused'); end")))
        << trigger.lastError().text().toStdString();
    // Alone, and inside a batch.
    write({ LogRecord(0, 99, kLogDay, "admin", "lost") });
    // The refused row sits in the middle, so both the row before it and the row after it have to
    // survive the failure.
    write({ LogRecord(0, 1, kLogDay, "admin", "a"), LogRecord(0, 99, kLogDay, "admin", "lost"),
        LogRecord(0, 1, kLogDay, "admin", "b") });
    write({ LogRecord(0, 1, kLogDay, "admin", "c") });
    QStringList texts;
    for (const Tesra_LogInfo &row : backup(kLogDay, kDayEnd, 0, 0).rows)
        texts << RecordText::text(row.Text, 256);
    EXPECT_EQ(texts, QStringList({ "a", "b", "c" }));
}

TEST_F(LogTest, ThePurgeKeepsTheSavingDaysBeforeTheNewestRow)
{
    // A file from earlier runs: 40 days of rows in both tables.
    ASSERT_TRUE(QDir().mkpath(userFolder));
    {
        // The tables are made with the same statements the manager uses, so its open finds them
        // complete. The inner block drops these handles before the manager opens the file.
        QSqlDatabase db = database(logsFile());
        QSqlQuery sql(db);
        ASSERT_TRUE(sql.exec(QLatin1String(kOperateTable)));
        ASSERT_TRUE(sql.exec(QLatin1String(kAlarmTable)));
        for (const char *table : { "operateLogInfo", "alarmLogInfo" }) {
            // Days 0, 10, 20, 30 and 40 give five rows to each table, from the first of January to
            // the tenth of February.
            for (int day = 0; day <= 40; day += 10) {
                sql.prepare(QStringLiteral("insert into %1(time, LogType) values (:time, :type)").arg(table));
                sql.bindValue(QStringLiteral(":time"),
                    QDateTime(QDate(2026, 1, 1).addDays(day), QTime(12, 0)).toString(Qt::ISODate));
                sql.bindValue(QStringLiteral(":type"), QString::fromLatin1(table).startsWith('a') ? 1 : 0);
                ASSERT_TRUE(sql.exec());
            }
        }
    }
    open();
    ASSERT_TRUE(logs->waitUntilWritten(10000));
    // Nothing goes before the saving days are known.
    const QDateTime all(QDate(2025, 1, 1), QTime(0, 0));
    const QDateTime allEnd(QDate(2027, 1, 1), QTime(0, 0));
    EXPECT_EQ(backup(all, allEnd, 0, 0).rows.size(), 5);
    // The limit is counted back from the newest row, not from today: 40 - 30 = day 10. Only the
    // row of day 0 falls before it, which leaves four in each table.
    logs->setLogSavingDays(30);
    ASSERT_TRUE(logs->waitUntilWritten(10000));
    // The newest row is on day 40: days 10 to 40 stay.
    EXPECT_EQ(backup(all, allEnd, 0, 0).rows.size(), 4);
    EXPECT_EQ(backup(all, allEnd, 1, 0).rows.size(), 4);
    // Only once after the open.
    logs->setLogSavingDays(5);
    ASSERT_TRUE(logs->waitUntilWritten(10000));
    EXPECT_EQ(backup(all, allEnd, 0, 0).rows.size(), 4);
    // On request, and with the operation table empty nothing goes at all.
    logs->deleteOldLogs();
    EXPECT_EQ(backup(all, allEnd, 0, 0).rows.size(), 1);
    EXPECT_EQ(backup(all, allEnd, 1, 0).rows.size(), 1);
    QSqlQuery(database(logsFile())).exec(QStringLiteral("delete from operateLogInfo"));
    {
        QSqlDatabase db = database(logsFile());
        QSqlQuery sql(db);
        // This row is far older than the saving days allow, yet it must stay. The newest row is
        // looked up in the operation table, which is now empty, so there is no date to count back
        // from.
        sql.exec(QStringLiteral("insert into alarmLogInfo(time, LogType) values ('2020-01-01T00:00:00', 1)"));
    }
    logs->deleteOldLogs();
    // The span is moved back ten years to take in the row of 2020, so both alarm rows are found.
    EXPECT_EQ(backup(all.addYears(-10), allEnd, 1, 0).rows.size(), 2);
}

namespace {

// The program's store, before and after the log-in.
class SqlLogStoreTest : public FacadeTest
{
protected:
    void TearDown() override
    {
        // The manager is a single shared instance that outlives a test. It is released before the
        // facade goes, so the next test again starts with no open database.
        CSqlLogManager::UnInstance();
        FacadeTest::TearDown();
    }
};

} // namespace

TEST_F(SqlLogStoreTest, TheLoginRowOpensTheLoggedInUsersDatabase)
{
    auto logStore = std::make_shared<CSqlLogStore>();
    // The store refuses a record while nobody is logged in, and it must not create the database
    // manager as a side effect.
    EXPECT_EQ(logStore->addLogInfo(LogRecord(0, 1, kLogDay)), -1);
    EXPECT_EQ(CSqlLogManager::Peek(), nullptr) << "no database before the log-in";

    facade->setLogStore(logStore);
    ASSERT_EQ(facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr), 1);
    std::shared_ptr<CSqlLogManager> logs;
    // The instance appears only when the login row arrives, some time after userLogin() has
    // returned. The assignment inside the condition also keeps a shared reference for the checks
    // that follow.
    ASSERT_TRUE(PumpEvents([&] { return (logs = CSqlLogManager::Peek()) != nullptr; }, std::chrono::seconds(10)))
        << "no row reached the database";
    ASSERT_TRUE(logs->waitUntilWritten(10000));
    EXPECT_EQ(logs->databasePath(), userFolderPath(QStringLiteral("admin")) + QStringLiteral("/logs.db"));
    QList<Tesra_LogInfo> rows;
    // Declared after rows and so destroyed before it: the connection ends with this object, and
    // the lambda cannot append to a list that no longer exists.
    QObject context;
    QObject::connect(
        logs.get(), &CSqlLogManager::emitGetBackupLogInfo, &context, [&rows](Tesra_LogInfo row, int) { rows << row; });
    // The login row carries the current time, not a fixed day, so the search allows an hour on
    // either side.
    const QDateTime now = QDateTime::currentDateTime();
    logs->backupLogInfo(now.addSecs(-3600), now.addSecs(3600), 0, 1, -1);
    // The list is read directly after the call, which relies on the rows being emitted before
    // backupLogInfo() returns.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(RecordText::text(rows[0].DeviceName, 64), "admin");
}
