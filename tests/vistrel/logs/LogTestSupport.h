// The log database on the real library: a fresh application folder with the
// administrator logged in, records built per case, and the rows read back
// through the manager's signals or straight from logs.db.
#pragma once

#include "core/FacadeTestSupport.h"
#include "core/RecordText.h"
#include "core/UserFolder.h"
#include "logs/CSqlLogManager.h"

#include <QDateTime>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <cstring>
#include <memory>

// Builds log records for the tests and carries them through the log manager and back. A test
// derived from the fixture calls open() first, because write(), query() and backup() go through
// the manager pointer it sets. write() queues records and waits for them to reach the database,
// and the other two collect what the manager's signals deliver into a LogPage. A record starts
// zeroed, and its name and text are cut to their fields, so one that fills its field has no
// terminating zero.
inline Tesra_LogInfo LogRecord(int logType, int subType, const QDateTime &time, const QByteArray &name = "admin",
    const QByteArray &info = QByteArray(), int status = 0, int device = -1, int channel = -1)
{
    Tesra_LogInfo record;
    std::memset(&record, 0, sizeof record);
    record.LogType = logType;
    record.SubType = subType;
    record.Year = time.date().year();
    record.Month = time.date().month();
    record.Day = time.date().day();
    record.Hour = time.time().hour();
    record.Minute = time.time().minute();
    record.Second = time.time().second();
    record.DeviceID = device;
    record.Channel = channel;
    std::memcpy(record.DeviceName, name.constData(), size_t(qMin<qsizetype>(name.size(), sizeof record.DeviceName)));
    std::memcpy(record.Text, info.constData(), size_t(qMin<qsizetype>(info.size(), sizeof record.Text)));
    record.Extra = status;
    return record;
}

// What one queryLogInfo or backupLogInfo delivered.
struct LogPage
{
    QList<Tesra_LogInfo> rows;
    // The -1 defaults tell a result signal that never came from one that reported zero rows.
    int page = -1;
    int count = -1;
    int firstId = -1;
    int lastId = -1;
    bool finished = false;

    QList<int> ids() const
    {
        QList<int> ids;
        // The row id of a delivered record is read from its State field.
        for (const Tesra_LogInfo &row : rows)
            ids << row.State;
        return ids;
    }
};

class LogTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        logInAdmin();
        userFolder = userFolderPath(QStringLiteral("admin"));
    }

    void TearDown() override
    {
        // The fixture's own reference goes before UnInstance(), so that it does not keep the
        // manager alive past that call. The test's own connections are then removed by their name
        // prefix before the base class cleans up.
        logs.reset();
        CSqlLogManager::UnInstance();
        for (const QString &name : QSqlDatabase::connectionNames()) {
            if (name.startsWith(QLatin1String("test-")))
                QSqlDatabase::removeDatabase(name);
        }
        FacadeTest::TearDown();
    }

    std::shared_ptr<CSqlLogManager> open()
    {
        logs = CSqlLogManager::Instance();
        return logs;
    }

    // Queues the records and waits until they are written.
    void write(const QList<Tesra_LogInfo> &records)
    {
        for (const Tesra_LogInfo &record : records)
            ASSERT_EQ(logs->addLogInfo(record), 1);
        ASSERT_TRUE(logs->waitUntilWritten(10000));
    }

    LogPage query(int pageSize, const QDateTime &begin, const QDateTime &end, int logType, int subType, int direction)
    {
        LogPage page;
        // The lambdas write to a local, so the rows must arrive while queryLogInfo() is still
        // running. The context object is destroyed on return and takes the connections with it, so
        // a later query cannot write into this page.
        QObject context;
        QObject::connect(logs.get(), &CSqlLogManager::queryLogInfoResult, &context,
            [&page](Tesra_LogInfo row) { page.rows << row; });
        QObject::connect(logs.get(), &CSqlLogManager::getQueryLogInfoNumResult, &context,
            [&page](int index, int count, int first, int last) {
                page.page = index;
                page.count = count;
                page.firstId = first;
                page.lastId = last;
            });
        logs->queryLogInfo(pageSize, begin, end, logType, subType, -1, direction);
        return page;
    }

    LogPage backup(const QDateTime &begin, const QDateTime &end, int logType, int subType)
    {
        LogPage page;
        QObject context;
        QObject::connect(
            logs.get(), &CSqlLogManager::emitGetBackupLogInfo, &context, [&page](Tesra_LogInfo row, int n) {
                // The manager numbers the rows from 1: the first arrives with n = 1 while the list
                // is still empty.
                EXPECT_EQ(n, page.rows.size() + 1);
                page.rows << row;
            });
        QObject::connect(logs.get(), &CSqlLogManager::emitBackupFinish, &context, [&page]() { page.finished = true; });
        logs->backupLogInfo(begin, end, logType, subType, -1);
        return page;
    }

    // A connection of the test's own to a database file.
    QSqlDatabase database(const QString &path)
    {
        // Each call needs a new name, since addDatabase() replaces a connection whose name is
        // already in use. The "test-" prefix is what TearDown() looks for.
        const QString name = QStringLiteral("test-%1").arg(++m_connections);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        return db;
    }

    QString logsFile() const { return userFolder + QStringLiteral("/logs.db"); }

    QString userFolder;
    std::shared_ptr<CSqlLogManager> logs;

private:
    int m_connections = 0;
};
