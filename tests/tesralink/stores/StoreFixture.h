// A temporary application folder with a logged-in user, an event recorder,
// and direct access to the store files.
#pragma once

#include "CTestHost.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "stores/CDeviceInfoManager.h"
#include "util/TextHelpers.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <cstring>

// Sets up a library that starts fresh in a home folder of its own for each test and takes it down
// afterwards. SetUp sends the message center's events to the recorder; TearDown drops the data
// center first and clears the callback after it. Tests build zeroed records with User and Device
// and log in through the data center. They check the stores from outside through Rows, whose
// connection the stores do not share.
struct StoreTest : ::testing::Test
{
    CTempHome home;
    CEventRecorder events;

    void SetUp() override
    {
        EnsureTestApplication();
        CMessageCenter::Instance()->SetCallback(&CEventRecorder::Callback, events.UserValue());
    }
    void TearDown() override
    {
        CDataCenter::UnInstance();
        CMessageCenter::Instance()->SetCallback(nullptr, 0);
    }

    static Tesra_UserInfo User(const QByteArray &name, int accountKind = 0)
    {
        Tesra_UserInfo user;
        std::memset(&user, 0, sizeof(user));
        copyTextField(user.Name, sizeof(user.Name), name);
        user.AccountType = accountKind;
        user.Type = 1;
        user.Right = 65535;
        return user;
    }
    void LogIn(const QByteArray &name, int accountKind = 0)
    {
        // A failed assertion here leaves only LogIn, not the test that called it; the test goes on
        // with the failure recorded.
        ASSERT_TRUE(CDataCenter::Instance()->SetLoginedUser(User(name, accountKind)));
    }
    static std::shared_ptr<CDeviceInfoManager> Devices() { return CDeviceInfoManager::Instance(); }

    static Tesra_DeviceInfo Device(const QByteArray &name, const QByteArray &address = "127.0.0.2")
    {
        Tesra_DeviceInfo d;
        Tesra_InitDeviceInfo(&d);
        copyTextField(d.Name, sizeof(d.Name), name);
        copyTextField(d.Address, sizeof(d.Address), address);
        return d;
    }

    // Rows of a query on a database file, read through a connection of the test's own.
    static QList<QStringList> Rows(const QString &file, const QString &sql)
    {
        QList<QStringList> rows;
        {
            // The inner block destroys the query and the connection object before removeDatabase,
            // which Qt requires to have no users left.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "test-reader");
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery q(db);
                // Tests send UPDATE statements through here too. Those give no rows, and so does a
                // failed open or statement, so index the result only where a row must exist.
                q.exec(sql);
                while (q.next()) {
                    QStringList row;
                    for (int i = 0; i < q.record().count(); ++i)
                        row.append(q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
                    rows.append(row);
                }
            }
        }
        QSqlDatabase::removeDatabase("test-reader");
        return rows;
    }
};
