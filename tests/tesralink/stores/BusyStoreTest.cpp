// A store file another program holds in a write transaction while the
// library starts is busy, not damaged: it stays where it is, the host gets an
// answer of its own, and the file opens normally once the program lets go.
#include "CTestHost.h"
#include "TesraLink.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <chrono>
#include <cstring>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Runs the client library against store files that a child program holds in a write transaction.
// SetUp leaves a temporary home with real store files, Hold locks some of them, Start brings the
// library up against them, and LetGo frees them. The checks then read the log-in result, the
// recorded events, the error log and the files themselves. Hold has to come before Start, or the
// library would find its files free.
struct BusyStore : ::testing::Test
{
    CTempHome home;
    CEventRecorder events;

    void SetUp() override
    {
        EnsureTestApplication();
        // An earlier run left whole files: a group in devices.db, a
        // recording in storage.db.
        Start();
        ASSERT_EQ(LogIn(), 1);
        ASSERT_GT(Tesra_Client_AddGroup("Hall"), 0);
        Tesra_Client_UnInit();
        ASSERT_TRUE(QFile::exists(File("users")));
        ASSERT_TRUE(QFile::exists(File("devices")));
        // The INSERT succeeds only if the library has already made the ManualRecord table. The row
        // spans 600 s (1709288100 to 1709288700), and the recording it names is never written to
        // disk.
        ASSERT_TRUE(Exec(File("storage"),
            QStringLiteral("INSERT INTO ManualRecord (Wnd,DevID,Channel,Date,StartTime,EndTime,Type,FileSize,"
                           "FileDriver,FilePath,Provider) VALUES (0,1,0,20240301,1709288100,1709288700,0,5000,"
                           "'%1','%1/Ch1_Gate/20240301101500123.h264',0)")
                .arg(home.Path())));
    }
    // Also runs when a failed ASSERT ends a test early, so no running library is carried into the
    // next test.
    void TearDown() override { Tesra_Client_UnInit(); }

    void Start()
    {
        // Cleared before Init, so that DatabaseErrors and Loaded see only the events of this
        // start.
        events.Clear();
        ASSERT_EQ(Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 0), 0);
    }
    static int LogIn() { return Tesra_Client_UserLogin("admin", "quast", 0, nullptr); }
    bool Loaded() const { return events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_USER_DATA_LOADED, 60s); }
    int DatabaseErrors() const
    {
        int n = 0;
        for (const TestEvent &e : events.Events())
            n += e.type == TESRA_EVENT_TEXT && e.subType == TESRA_TEXT_DATABASE_ERROR ? 1 : 0;
        return n;
    }

    // The users store is shared by all accounts and lies one folder higher: "users" gives
    // data/users/users.db, "devices" gives data/users/admin/devices.db.
    QString File(const char *store) const
    {
        const QString name = QLatin1String(store) + QStringLiteral(".db");
        return home.FilePath(
            std::strcmp(store, "users") == 0 ? QStringLiteral("data/users/") + name : "data/users/admin/" + name);
    }
    // Every copy set aside anywhere below the application folder.
    QStringList Copies() const
    {
        QStringList copies;
        QDirIterator it(home.Path(), { QStringLiteral("*.damaged-*") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            copies << it.next();
        return copies;
    }
    // Both tests call this after UnInit, when the library has stopped.
    QString ErrorLog() const
    {
        QString text;
        QDirIterator it(home.FilePath("ErrorLog"), QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    }
    static bool Exec(const QString &file, const QString &sql)
    {
        // The inner block destroys the connection and its query before removeDatabase, which Qt
        // requires. Count uses the same connection name, so it must be free again on return.
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "busy-test");
            db.setDatabaseName(file);
            ok = db.open() && QSqlQuery(db).exec(sql);
        }
        QSqlDatabase::removeDatabase("busy-test");
        return ok;
    }
    static int Count(const QString &file, const QString &table)
    {
        // Stays -1 when the file or table cannot be read, which keeps a failure apart from an
        // empty table's 0.
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "busy-test");
            db.setDatabaseName(file);
            QSqlQuery q(db);
            if (db.open() && q.exec("SELECT COUNT(*) FROM " + table) && q.next())
                n = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase("busy-test");
        return n;
    }

    // Another program takes the files into a write transaction of its own.
    static std::unique_ptr<CChildProgram> Hold(const QStringList &files)
    {
        // Returns only after the child has reported "held". On failure the result is null, so
        // callers assert it before they start the library.
        auto holder = std::make_unique<CChildProgram>();
        if (!StartAndAwait(*holder, TestPaths::BuildFile(STORE_HOLDER_PATH), files, "held")) {
            ADD_FAILURE() << holder->Errors();
            return nullptr;
        }
        return holder;
    }
    static void LetGo(std::unique_ptr<CChildProgram> &holder)
    {
        // Killing the child ends its transaction without a commit. Waiting for its exit ensures
        // that its locks are gone before the file is used again.
        holder->Kill();
        ASSERT_TRUE(holder->Wait(30s));
        holder.reset();
    }
};

} // namespace

TEST_F(BusyStore, AHeldUserStoreRefusesTheLogInAndOpensOnceLetGo)
{
    QFile users(File("users"));
    ASSERT_TRUE(users.open(QIODevice::ReadOnly));
    const QByteArray before = users.readAll();
    users.close();
    auto holder = Hold({ File("users") });
    ASSERT_TRUE(holder);

    Start();
    // Init itself still succeeds, as Start asserts; the busy store shows only at the log-in.
    EXPECT_EQ(LogIn(), TESRA_CLIENT_ERROR_STORE_BUSY);
    EXPECT_GE(DatabaseErrors(), 1);
    EXPECT_TRUE(Copies().isEmpty()) << Copies().join(' ').toStdString();
    ASSERT_TRUE(QFile::exists(File("users")));

    // The program lets go: the next log-in of the same run opens the file,
    // which has the operator's users as they were.
    LetGo(holder);
    EXPECT_EQ(LogIn(), 1);
    ASSERT_TRUE(Loaded());
    Tesra_DeviceGroupInfo hall;
    EXPECT_EQ(Tesra_Client_GetGroupInfoByName("Hall", &hall), 1);
    Tesra_Client_UnInit();
    EXPECT_TRUE(Copies().isEmpty());
    ASSERT_TRUE(users.open(QIODevice::ReadOnly));
    EXPECT_EQ(users.readAll(), before) << "the holder's change was rolled back, nothing else written";
    EXPECT_TRUE(ErrorLog().contains("database users.db is held by another program")) << ErrorLog().toStdString();
}

TEST_F(BusyStore, HeldDeviceAndStorageStoresStayAndOpenAtTheNextStart)
{
    auto holder = Hold({ File("devices"), File("storage") });
    ASSERT_TRUE(holder);

    Start();
    // users.db is free here, so the log-in works although two of the account's own stores are
    // held.
    ASSERT_EQ(LogIn(), 1);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(Tesra_Client_AddGroup("Door"), TESRA_CLIENT_ERROR_STORE_BUSY);
    // One event for each held file, counted after the refused AddGroup.
    EXPECT_EQ(DatabaseErrors(), 2);
    Tesra_Client_UnInit();
    EXPECT_TRUE(Copies().isEmpty()) << Copies().join(' ').toStdString();
    const QString log = ErrorLog();
    EXPECT_TRUE(log.contains("database devices.db is held by another program")) << log.toStdString();
    EXPECT_TRUE(log.contains("database storage.db is held by another program")) << log.toStdString();

    LetGo(holder);
    // Read before the library starts again. As the row's recording does not exist on disk, an
    // index rebuilt from files could not contain it.
    EXPECT_EQ(Count(File("storage"), "ManualRecord"), 1) << "the index was not made anew";
    Start();
    ASSERT_EQ(LogIn(), 1);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(DatabaseErrors(), 0);
    Tesra_DeviceGroupInfo hall;
    EXPECT_EQ(Tesra_Client_GetGroupInfoByName("Hall", &hall), 1);
    // The same name that was refused as busy is now accepted, so the store can be written again,
    // not just read.
    EXPECT_GT(Tesra_Client_AddGroup("Door"), 0);
    Tesra_Client_UnInit();
    EXPECT_EQ(Count(File("storage"), "ManualRecord"), 1);
    EXPECT_TRUE(Copies().isEmpty());
}
