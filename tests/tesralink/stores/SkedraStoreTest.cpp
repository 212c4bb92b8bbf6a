/*
 * Checks a store of recording slots and weekly recording times that lives both in the SQLite file
 * of the logged-in account and in a copy in memory. Tests write through the manager, then look at
 * the file with plain SQL and ask the manager again in database or memory mode, so that a
 * difference between the two shows. Slots are in memory as soon as they are added, while weeks get
 * there only through readAllTimes(). The last test drives a small state value through the
 * manager's check instead of the tables.
 */
#include "StoreFixture.h"
#include "platform/CIniFile.h"
#include "stores/CSkedraManager.h"
#include "util/DevicePassword.h"

#include <QRegularExpression>

namespace {

struct SkedraStore : StoreTest
{
    // This path holds only for the login made in SetUp(); another account has its own folder, as
    // the cloud account test shows.
    QString DbFile() const { return home.FilePath("data/users/alice/skedra.db"); }
    void SetUp() override
    {
        StoreTest::SetUp();
        LogIn("alice");
    }
    // Tests fetch the instance for each call instead of keeping it: a shared_ptr held across
    // UnInstance() would keep the old object and its memory copy alive.
    static std::shared_ptr<CSkedraManager> Schedule() { return CSkedraManager::Instance(); }

    // An id of 0 asks for a new row, whose number is written back into the struct; any other id
    // names the row to insert or update.
    static Tesra_SkedraDeviceInfo Slot(int id, int deviceId, int channel)
    {
        Tesra_SkedraDeviceInfo s;
        // Tests compare whole structs with memcmp, so padding and the bytes behind each text must
        // be zero, not just the named fields.
        std::memset(&s, 0, sizeof(s));
        s.ID = id;
        s.DeviceID = deviceId;
        s.RecordChannel = channel;
        // The quote marks here and in the password would break an SQL statement that pasted the
        // text in unescaped.
        copyTextField(s.Name, sizeof(s.Name), QByteArray("Einfahrt 'West'"));
        copyTextField(s.Address, sizeof(s.Address), QByteArray("127.0.0.2"));
        copyTextField(s.CloudID, sizeof(s.CloudID), QByteArray("SN1"));
        copyTextField(s.MAC, sizeof(s.MAC), QByteArray("aabbccddeeff"));
        copyTextField(s.UserName, sizeof(s.UserName), QByteArray("admin"));
        copyTextField(s.Password, sizeof(s.Password), QByteArray("s3cret'"));
        copyTextField(s.ChannelName, sizeof(s.ChannelName), QByteArray("CH1"));
        s.Port = 34567;
        s.StreamType = 1;
        s.DeviceType = 2;
        s.LoginType = 0;
        s.VendorType = 8;
        s.RecordLen = 30;
        s.AlarmRecordLen = 10;
        return s;
    }
    // Each period gets its own times, so swapped days or columns show up: seed 2000, day 3, period
    // 2 runs from 2302 to 2352. Starts reach at most seed + 605, so weeks whose seeds lie 1000
    // apart share no time.
    static SkedraWeekInfo Week(int deviceId, int channel, int seed)
    {
        SkedraWeekInfo w;
        std::memset(&w, 0, sizeof(w));
        w.DeviceID = deviceId;
        w.Channel = channel;
        for (int d = 0; d < 7; ++d) {
            w.Day[d].PeriodNum = 1 + d % 6;
            // All six periods are filled even where PeriodNum is smaller, because the unused ones
            // must survive the round trip too.
            for (int n = 0; n < 6; ++n)
                w.Day[d].Period[n] = { 4, seed + d * 100 + n, seed + d * 100 + n + 50 };
        }
        return w;
    }
};

} // namespace

TEST_F(SkedraStore, SlotsInsertUpdateAndLoad)
{
    Tesra_SkedraDeviceInfo a = Slot(1, 5, 0);
    ASSERT_EQ(Schedule()->addSkedraDevice(&a), 1);
    EXPECT_EQ(a.ID, 1);
    // A second slot of the same channel gets its own row id.
    Tesra_SkedraDeviceInfo twin = Slot(0, 5, 0);
    ASSERT_EQ(Schedule()->addSkedraDevice(&twin), 1);
    EXPECT_EQ(twin.ID, 2);

    // The password is stored enciphered and read back deciphered.
    const auto rows = Rows(DbFile(), "SELECT Name, Password FROM Devices WHERE ID=1");
    EXPECT_EQ(rows[0][0], "Einfahrt 'West'");
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]+$").match(rows[0][1]).hasMatch());
    char plain[64] = {};
    ASSERT_TRUE(decryptDevicePassword(rows[0][1].toLatin1().constData(), plain, sizeof(plain), true));
    EXPECT_STREQ(plain, "s3cret'");

    // An existing ID is an update of the row and the copy.
    Tesra_SkedraDeviceInfo moved = Slot(1, 6, 2);
    moved.StreamType = 0;
    ASSERT_EQ(Schedule()->addSkedraDevice(&moved), 1);
    EXPECT_EQ(Rows(DbFile(), "SELECT count(*) FROM Devices")[0][0], "2");
    EXPECT_EQ(Schedule()->getDeviceChannel(6, 2, CSkedraManager::MemoryMode), 1);
    EXPECT_EQ(Schedule()->getDeviceChannel(6, 2, CSkedraManager::DatabaseMode), 1);
    EXPECT_EQ(Schedule()->getChannelStream(6, 2), 0);
    EXPECT_EQ(Schedule()->getChannelStream(5, 0), 1);

    // Drops the copy in memory, so what follows can only come from the file.
    CSkedraManager::UnInstance();
    ASSERT_EQ(Schedule()->readAllDevices(), 1);
    Tesra_SkedraDeviceInfo out[36];
    // A count of 0 means no limit of the caller's own; 36 entries are enough for whatever comes
    // back.
    ASSERT_EQ(Schedule()->getAllDevices(out, 0), 2);
    // Row 1 comes first and equals the updated slot byte for byte, with its password in clear
    // again.
    Tesra_SkedraDeviceInfo expected = moved;
    EXPECT_EQ(std::memcmp(&out[0], &expected, sizeof(expected)), 0);
    EXPECT_EQ(Schedule()->getDevice(5, CSkedraManager::MemoryMode), 1);
    EXPECT_EQ(Schedule()->getDevice(9, CSkedraManager::DatabaseMode), 0);
}

TEST_F(SkedraStore, AtMost36SlotsAreLoadedAndCopied)
{
    for (int i = 1; i <= 40; ++i) {
        Tesra_SkedraDeviceInfo s = Slot(0, i, 0);
        ASSERT_EQ(Schedule()->addSkedraDevice(&s), 1);
    }
    // A slot no longer used keeps its row but is not handed out.
    Tesra_SkedraDeviceInfo cleared = Slot(3, -1, -1);
    ASSERT_EQ(Schedule()->addSkedraDevice(&cleared), 1);
    ASSERT_EQ(Schedule()->readAllDevices(), 1);
    std::vector<Tesra_SkedraDeviceInfo> out(40);
    // The limit of 36 applies to rows read, not to slots handed out: rows 1 to 36 are loaded and
    // cleared row 3 is left out, which gives 35. Row 37 does not move up, so the last entry is row
    // 36.
    EXPECT_EQ(Schedule()->getAllDevices(out.data(), 100), 35);
    EXPECT_EQ(out[2].ID, 4);
    EXPECT_EQ(out[34].ID, 36);
    // A smaller count is respected.
    EXPECT_EQ(Schedule()->getAllDevices(out.data(), 5), 5);
}

TEST_F(SkedraStore, WeeksAddUpdateAndRead)
{
    // Monday and Tuesday are there already: they are updated, the rest inserted.
    SkedraWeekInfo old = Week(5, 1, 1000);
    SkedraWeekInfo monTue = old;
    ASSERT_EQ(Schedule()->addSkedraTime(&monTue), 1);
    {
        // A connection of its own name stands in for another program writing to the file. The
        // block ends its life before removeDatabase(), since Qt warns about a connection still in
        // use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "skedra-writer");
        db.setDatabaseName(DbFile());
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("DELETE FROM Time WHERE WeekDay NOT IN (1, 2)");
    }
    QSqlDatabase::removeDatabase("skedra-writer");
    SkedraWeekInfo week = Week(5, 1, 2000);
    ASSERT_EQ(Schedule()->addSkedraTime(&week), 1);
    // Two rows updated and five inserted make 7; inserting all days again would give 9.
    EXPECT_EQ(Rows(DbFile(), "SELECT count(*) FROM Time")[0][0], "7");
    SkedraWeekInfo out;
    std::memset(&out, 0, sizeof(out));
    ASSERT_EQ(Schedule()->getSkedraTime(&out, 5, 1, CSkedraManager::DatabaseMode), 1);
    EXPECT_EQ(std::memcmp(&out, &week, sizeof(week)), 0);

    // Day 7 is refused; day -1 updates all seven.
    EXPECT_EQ(Schedule()->updateSkedraTime(&week, 7), 0);
    SkedraWeekInfo changed = Week(5, 1, 3000);
    EXPECT_EQ(Schedule()->updateSkedraTime(&changed, -1), 1);
    // The week before had first starts from 2000 to 2600, so a day that was missed would not be
    // counted.
    EXPECT_EQ(Rows(DbFile(), "SELECT count(*) FROM Time WHERE StartTime_0 >= 3000")[0][0], "7");

    // Memory mode sees the week once it is read.
    EXPECT_EQ(Schedule()->getSkedraTime(&out, 5, 1, CSkedraManager::MemoryMode), 0);
    ASSERT_EQ(Schedule()->readAllTimes(), 1);
    ASSERT_EQ(Schedule()->getSkedraTime(&out, 5, 1, CSkedraManager::MemoryMode), 1);
    EXPECT_EQ(std::memcmp(&out, &changed, sizeof(changed)), 0);
}

// A removed week leaves memory too, so the schedule program stops recording by it.
TEST_F(SkedraStore, ARemovedWeekLeavesMemory)
{
    SkedraWeekInfo a = Week(5, 1, 10);
    SkedraWeekInfo b = Week(5, 2, 20);
    ASSERT_EQ(Schedule()->addSkedraTime(&a), 1);
    ASSERT_EQ(Schedule()->addSkedraTime(&b), 1);
    ASSERT_EQ(Schedule()->readAllTimes(), 1);
    SkedraWeekInfo out;
    ASSERT_EQ(Schedule()->removeSkedraTime(&a), 1);
    EXPECT_EQ(Schedule()->getSkedraTime(&out, 5, 1, CSkedraManager::DatabaseMode), 0);
    EXPECT_EQ(Schedule()->getSkedraTime(&out, 5, 1, CSkedraManager::MemoryMode), 0);
    // Channel 2 of the same device must stay: a week is removed by device and channel together.
    EXPECT_EQ(Schedule()->getSkedraTime(&out, 5, 2, CSkedraManager::MemoryMode), 1);

    // A week deleted from the file by another program goes at the next read.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "skedra-writer");
        db.setDatabaseName(DbFile());
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("DELETE FROM Time");
    }
    QSqlDatabase::removeDatabase("skedra-writer");
    // The result is 0 because no week was found, yet the read still has to empty the copy in
    // memory.
    EXPECT_EQ(Schedule()->readAllTimes(), 0);
    EXPECT_EQ(Schedule()->getSkedraTime(&out, 5, 2, CSkedraManager::MemoryMode), 0);
}

TEST_F(SkedraStore, RemovingADeviceClearsItsSlotsAndWeeks)
{
    Tesra_SkedraDeviceInfo a = Slot(0, 5, 0);
    Tesra_SkedraDeviceInfo b = Slot(0, 5, 1);
    Tesra_SkedraDeviceInfo c = Slot(0, 6, 0);
    ASSERT_EQ(Schedule()->addSkedraDevice(&a), 1);
    ASSERT_EQ(Schedule()->addSkedraDevice(&b), 1);
    ASSERT_EQ(Schedule()->addSkedraDevice(&c), 1);
    for (int ch : { 0, 1 }) {
        SkedraWeekInfo w = Week(5, ch, 1);
        ASSERT_EQ(Schedule()->addSkedraTime(&w), 1);
    }
    SkedraWeekInfo other = Week(6, 0, 1);
    ASSERT_EQ(Schedule()->addSkedraTime(&other), 1);
    ASSERT_EQ(Schedule()->readAllTimes(), 1);

    // The 5 is a device id, not a row id; the rows here are numbered 1 to 3.
    ASSERT_EQ(Schedule()->removeSkedraDeviceById(5), 1);
    // Slot rows are kept and blanked with -1, so row ids stay as they were, while the rows in Time
    // are really deleted.
    EXPECT_EQ(Rows(DbFile(), "SELECT ID, DeviceID, RecordChannel FROM Devices ORDER BY ID"),
        (QList<QStringList> { { "1", "-1", "-1" }, { "2", "-1", "-1" }, { "3", "6", "0" } }));
    EXPECT_EQ(Rows(DbFile(), "SELECT DISTINCT DeviceID FROM Time"), (QList<QStringList> { { "6" } }));
    EXPECT_EQ(Schedule()->getDevice(5, CSkedraManager::MemoryMode), 0);
    SkedraWeekInfo out;
    EXPECT_EQ(Schedule()->getSkedraTime(&out, 5, 1, CSkedraManager::MemoryMode), 0);
    Tesra_SkedraDeviceInfo all[36];
    EXPECT_EQ(Schedule()->getAllDevices(all, 36), 1);
}

TEST_F(SkedraStore, ACloudAccountGetsNoTables)
{
    // Alice's login from SetUp() has to go before bob logs in, as the account decides which file
    // is used.
    CDataCenter::UnInstance();
    LogIn("bob", 1);
    Tesra_SkedraDeviceInfo s = Slot(0, 5, 0);
    EXPECT_EQ(Schedule()->addSkedraDevice(&s), 0);
    // sqlite_master lists every table and index of a file, so 0 means that none was created.
    EXPECT_EQ(Rows(home.FilePath("data/cloudusers/bob/skedra.db"), "SELECT count(*) FROM sqlite_master")[0][0], "0");
}

TEST_F(SkedraStore, TheReloadHandshake)
{
    Tesra_SkedraDeviceInfo s = Slot(0, 5, 0);
    ASSERT_EQ(Schedule()->addSkedraDevice(&s), 1);
    CDataCenter::Instance()->SetClientType(1);
    struct Step
    {
        int before;
        int after;
    };
    // With client type 1 a check turns 1 and 3 into 4, turns 4 into 0 and leaves 2 alone. Each
    // step writes its own starting value, so none depends on the one before.
    for (const Step &step : { Step { 1, 4 }, Step { 3, 4 }, Step { 4, 0 }, Step { 2, 2 } }) {
        CSkedraManager::writeSkedraType(step.before);
        Schedule()->startCheck();
        // The value is read only after this wait, when the check begun by startCheck() is done.
        Schedule()->waitCheck();
        EXPECT_EQ(CSkedraManager::readSkedraType(), step.after) << step.before;
    }
    CDataCenter::Instance()->SetClientType(0);
    CSkedraManager::writeSkedraType(4);
    // Called directly, the check has finished on return and needs no wait; client type 0 also
    // takes 4 to 0.
    Schedule()->checkSkedraType();
    EXPECT_EQ(CSkedraManager::readSkedraType(), 0);
}
