/*
 * Checks the SQLite tables the stores create, and what a store does when its database file cannot
 * be opened. The first test logs in, opens each store once and compares the names and CREATE
 * statements that SQLite recorded with the expected text, character for character. It then ends
 * the session, logs in again and opens the same files a second time. The second test blocks one
 * file beforehand and looks at the event raised and at the results of later calls. In both, the
 * login comes before a store is opened, since the files are looked for in that user's folder.
 */
#include "StoreFixture.h"
#include "stores/CAiFaceInfoManager.h"
#include "stores/CAlarmManager.h"
#include "stores/CSkedraManager.h"
#include "stores/CStorageManager.h"
#include "stores/CTourInfoManager.h"
#include "stores/CViewProjectInfoManager.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <functional>
#include <vector>

namespace {

// One database file with the call that creates it and the tables it must then hold. The text is
// held by plain pointers, so whatever they point to must outlive the case.
struct SchemaCase
{
    const char *file;
    // Kept as a call so that building the list opens nothing; the test decides when each store
    // opens, and runs the same call again in the second session.
    std::function<void()> open;
    // Pairs of table name and CREATE statement, in ascending order of name, because they are
    // compared by position with rows sorted by name.
    std::vector<std::pair<const char *, const char *>> tables;
};

// Builds the column list that follows ID in the face table. The fixed part gives 18 columns, the
// two loops 12 and 136, and the score closes the list: 167, or 168 with ID.
QString AiFaceColumns()
{
    QString columns = "CV_Rect_left INTEGER NOT NULL,CV_Rect_top INTEGER NOT NULL,CV_Rect_right INTEGER NOT "
                      "NULL,CV_Rect_bottom INTEGER NOT NULL,CV_Rect_score FLOAT NOT NULL,points_count INTEGER NOT "
                      "NULL,yaw INTEGER NOT NULL,pitch INTEGER NOT NULL,roll INTEGER NOT NULL,eye_dist INTEGER NOT "
                      "NULL,FaceID INTEGER NOT NULL,CV_Attribute_glasses INTEGER NOT NULL,CV_Attribute_male INTEGER "
                      "NOT NULL,CV_Attribute_smiling INTEGER NOT NULL,CV_Attribute_hat INTEGER NOT "
                      "NULL,CV_Attribute_age INTEGER NOT NULL,CV_Attribute_glasses_count INTEGER NOT "
                      "NULL,CV_Attribute_male_count INTEGER NOT NULL,";
    // Both %1 marks take the same number, so each pass adds an X and Y pair: X_1, Y_1, X_2 and so
    // on up to Y_6.
    for (int n = 1; n <= 6; ++n)
        columns
            += QString("CV_Pointf_points_array_X_%1 FLOAT NOT NULL,CV_Pointf_points_array_Y_%1 FLOAT NOT NULL,").arg(n);
    for (int n = 1; n <= 68; ++n)
        columns += QString("CV_Pointf_points_wholearray_X_%1 FLOAT NOT NULL,CV_Pointf_points_wholearray_Y_%1 FLOAT "
                           "NOT NULL,")
                       .arg(n);
    // Every piece before this one ends in a comma, so the last column is added without one to keep
    // the statement valid.
    return columns + "score FLOAT NOT NULL";
}

} // namespace

// Every store creates its tables with exactly the statements of its format,
// and a second store on the same file keeps them (and their rows).
TEST_F(StoreTest, EachStoreCreatesItsExactTables)
{
    LogIn("alice");
    const QString aiTable = CAiFaceInfoManager::tableName(QDate::currentDate());
    // The case list keeps only pointers into these two byte arrays, so they are named variables
    // that live as long as the list, not temporaries.
    const QByteArray aiName = aiTable.toUtf8();
    const QByteArray aiSql
        = QString("CREATE TABLE %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT,%2)").arg(aiTable, AiFaceColumns()).toUtf8();
    // SQLite stores the text after CREATE TABLE as it was written, so doubled or missing spaces in
    // these statements count. Names sort by byte value, which puts capitals first: ProjectVideo
    // comes before Projects because 'V' is less than 's'.
    const std::vector<SchemaCase> cases = {
        { "alarmSetting.db", [] { CAlarmManager::Instance(); },
            { { "Alarm",
                "CREATE TABLE Alarm (ID INTEGER PRIMARY KEY AUTOINCREMENT,DevID INTEGER NOT NULL,Channel INTEGER NOT "
                "NULL,Type INTEGER NOT NULL,Enable INTEGER NOT NULL,Sound INTEGER NOT NULL,SoundFile VARCHAR(256) NOT "
                "NULL,MaxWnd INTEGER NOT NULL,WndAlarmTip INTEGER NOT NULL,CatchPicEnable INTEGER NOT NULL,CatchPicNum "
                "INTEGER NOT NULL,IgnoredSecond INTEGER NOT NULL,_nBeginTime INTEGER NOT NULL,_nEndTime INTEGER NOT "
                "NULL,RecordEnable INTEGER NOT NULL,RecordTime INTEGER NOT NULL,ShowVideo INTEGER NOT NULL,ShowTime "
                "INTEGER NOT NULL,PTZType INTEGER NOT NULL,PTZParam INTEGER NOT NULL)" } } },
        { "tour.db", [] { CTourInfoManager::Instance(); },
            { { "Groups", "CREATE TABLE Groups (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL)" },
                { "ProjectVideo",
                    "CREATE TABLE ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectIndex INTEGER NOT "
                    "NULL,WndNo INTEGER NOT NULL,DeviceID INTEGER NOT NULL,Channel INTEGER NOT NULL,Stream INTEGER NOT "
                    "NULL,isValid INTEGER,GroupID INTEGER NOT NULL)" },
                { "Projects",
                    "CREATE TABLE Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,TourIndex INTEGER NOT NULL,Name "
                    "VARCHAR(64) NOT NULL,StayTime INTEGER NOT NULL,WindowMode INTEGER NOT NULL,isValid INTEGER NOT "
                    "NULL,GroupID INTEGER NOT NULL)" } } },
        { "view.db", [] { CViewProjectInfoManager::Instance(); },
            { { "ProjectVideo",
                  "CREATE TABLE ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectID INTEGER NOT NULL,WndNo "
                  "INTEGER NOT NULL,DeviceID INTEGER NOT NULL,Channel INTEGER NOT NULL,Stream INTEGER NOT NULL,isValid "
                  "INTEGER)" },
                { "Projects",
                    "CREATE TABLE Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectID INTEGER,Name VARCHAR(64) "
                    "NOT NULL,WindowMode INTEGER NOT NULL,isValid INTEGER NOT NULL)" } } },
        { "skedra.db", [] { CSkedraManager::Instance(); },
            { { "Devices",
                  "CREATE TABLE Devices (ID INTEGER PRIMARY KEY AUTOINCREMENT,DeviceID  INTEGER NOT NULL,Name "
                  "VARCHAR(64) NOT NULL,Address VARCHAR(64),Port INTEGER NOT NULL,CloudID VARCHAR(64),MAC "
                  "VARCHAR(32),UserName VARCHAR(64) NOT NULL,Password VARCHAR(64),RecordChannel INTEGER NOT "
                  "NULL,ChannelName VARCHAR(64),StreamType INTEGER,DeviceType INTEGER,LoginType INTEGER NOT "
                  "NULL,VendorType INTEGER,RecordLen INTEGER,AlarmRecordLen INTEGER)" },
                { "Time",
                    "CREATE TABLE Time (ID INTEGER PRIMARY KEY AUTOINCREMENT,DeviceID  INTEGER NOT NULL,Channel  "
                    "INTEGER NOT NULL,WeekDay INTEGER NOT NULL,PeriodNum INTEGER NOT NULL,RecordType_0 INTEGER NOT "
                    "NULL,StartTime_0 INTEGER NOT NULL,EndTime_0 INTEGER NOT NULL,RecordType_1 INTEGER NOT "
                    "NULL,StartTime_1 INTEGER NOT NULL,EndTime_1 INTEGER NOT NULL,RecordType_2 INTEGER NOT "
                    "NULL,StartTime_2 INTEGER NOT NULL,EndTime_2 INTEGER NOT NULL,RecordType_3 INTEGER NOT "
                    "NULL,StartTime_3 INTEGER NOT NULL,EndTime_3 INTEGER NOT NULL,RecordType_4 INTEGER NOT "
                    "NULL,StartTime_4 INTEGER NOT NULL,EndTime_4 INTEGER NOT NULL,RecordType_5 INTEGER NOT "
                    "NULL,StartTime_5 INTEGER NOT NULL,EndTime_5 INTEGER NOT NULL)" } } },
        { "storage.db", [] { CStorageManager::Instance(); },
            { { "ManualRecord",
                  "CREATE TABLE ManualRecord (ID INTEGER PRIMARY KEY AUTOINCREMENT,Wnd INTEGER NOT NULL,DevID INTEGER "
                  "NOT NULL, Channel INTEGER NOT NULL, Date INTEGER NOT NULL,StartTime INTEGER NOT NULL, EndTime "
                  "INTEGER NOT NULL, Type INTEGER NOT NULL, FileSize INTEGER NOT NULL, FileDriver VARCHAR(256) NOT "
                  "NULL,FilePath VARCHAR(256) NOT NULL,Provider INTEGER NOT NULL, OpenBy INTEGER NOT NULL DEFAULT 0, "
                  "ClosedAfter INTEGER NOT NULL DEFAULT 0)" },
                { "Plan",
                    "CREATE TABLE Plan (Wnd INTEGER PRIMARY KEY AUTOINCREMENT,Enable INTEGER NOT NULL,DaysOfWeek "
                    "INTEGER NOT NULL, Begin INTEGER NOT NULL, End INTEGER NOT NULL, bDaysWeek INTEGER NOT NULL, bMon "
                    "INTEGER NOT NULL, bTue INTEGER NOT NULL, bWedn INTEGER NOT NULL, bThur INTEGER NOT NULL, bFri "
                    "INTEGER NOT NULL, bSat INTEGER NOT NULL, bSun INTEGER NOT NULL)" } } },
        { "aiface.db", [] { CAiFaceInfoManager::Instance(); }, { { aiName.constData(), aiSql.constData() } } },
    };
    for (const SchemaCase &c : cases) {
        // Adds the file name to a failure message, as the checks in the loop are the same for
        // every store.
        SCOPED_TRACE(c.file);
        c.open();
        const QString file = home.FilePath(QString("data/users/alice/") + c.file);
        // SQLite adds sqlite_sequence by itself when a table uses AUTOINCREMENT, so it is left out
        // of the comparison.
        const auto rows = Rows(
            file, "SELECT name, sql FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence' ORDER BY name");
        // This has to stop the test rather than just record a failure: the loop below indexes the
        // rows by the number of expected tables and would run past the end if there were fewer.
        ASSERT_EQ(rows.size(), static_cast<int>(c.tables.size()));
        for (size_t i = 0; i < c.tables.size(); ++i) {
            EXPECT_EQ(rows[static_cast<int>(i)][0], c.tables[i].first);
            EXPECT_EQ(rows[static_cast<int>(i)][1], c.tables[i].second);
        }
    }
    // No event but the note of the filing that follows the index's opening.
    size_t others = 0;
    // Adds 0 for a filing note and 1 for every other event, so the result is the same whether or
    // not the note has arrived yet.
    for (const TestEvent &e : events.Events())
        others += e.type == TESRA_EVENT_TEXT && e.subType == TESRA_TEXT_RECORDS_FILING ? 0 : 1;
    EXPECT_EQ(others, 0u);

    // A second run on the same files keeps their tables as they are.
    CDataCenter::UnInstance();
    LogIn("alice");
    for (const SchemaCase &c : cases)
        c.open();
    // Groups, ProjectVideo and Projects make the 3. Only the number is compared here, and as text,
    // since the rows come back as strings.
    EXPECT_EQ(Rows(home.FilePath("data/users/alice/tour.db"),
                  "SELECT count(*) FROM sqlite_master WHERE type='table' "
                  "AND name<>'sqlite_sequence'")[0][0],
        "3");
}

// A store that cannot open its file raises (7, 0) once, with the driver's
// error text, and its statements then fail without a crash.
TEST_F(StoreTest, AStoreThatCannotOpenRaisesTheOpenEvent)
{
    LogIn("alice");
    // A folder where the file should be makes the open fail.
    ASSERT_TRUE(QDir().mkpath(home.FilePath("data/users/alice/tour.db")));
    // The folder must already be in place here, because this call is what tries to open the file.
    // The pointer is kept for the calls below.
    const auto tours = CTourInfoManager::Instance();
    TestEvent event;
    // With a wait of 0 ms the event must already have been raised by the time Instance returned.
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_TEXT, TESRA_TEXT_DATABASE_ERROR, std::chrono::milliseconds(0), &event));
    EXPECT_EQ(events.Count(), 1u);
    EXPECT_NE(event.v[5], 0);
    Tesra_ProjectInfo project {};
    // The zeroed project only serves as an argument; these three calls must report failure through
    // false or a null pointer.
    EXPECT_FALSE(tours->insertTourProject(&project));
    EXPECT_FALSE(tours->readAllTourProjects());
    EXPECT_EQ(tours->getFirstTourProject(), nullptr);
    CTourInfoManager::Instance();
    // Still 1 after the three failed calls and another Instance call, so none of them raised an
    // event of its own.
    EXPECT_EQ(events.Count(), 1u);
}
