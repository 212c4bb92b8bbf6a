/*
 * Exercises the store of devices and device groups: its tables, its lookups and walks, and the
 * counted status block that belongs to a device. Tests change records through the store and check
 * them both in memory and through SQL on the file. Dropping the singleton with UnInstance and
 * reading again shows what really reached the database. Lookups hand out shared records that stay
 * as they were when a change puts a new one in their place, while the status block is freed by
 * reference count. The last tests race threads against each other and watch for memory that piles
 * up over reloads.
 */
#include "StoreFixture.h"
#include "stores/CDeviceStatusTable.h"
#include "util/DevicePassword.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <thread>
#include <vector>

#include <malloc.h>

using namespace std::chrono_literals;

namespace {

// Bytes the heap hands out now; sanitizer builds keep their own heap.
size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // With 0 on both sides of the comparison the limit on heap growth holds by itself, so such
    // builds check just the count of status blocks.
    return 0;
#else
    return mallinfo2().uordblks;
#endif
}

// Does not log in by itself: the tests choose between an account with a database file and one kept
// in memory, and one of them has to spoil the path before the store is first used.
struct DeviceStore : StoreTest
{
    QString DbFile() const { return home.FilePath("data/users/alice/devices.db"); }
};

} // namespace

TEST_F(DeviceStore, TablesAreCreatedWithTheirExactStatements)
{
    LogIn("alice");
    // Called for its effect: the first use after the log-in opens the database and creates the
    // tables.
    Devices();
    const auto rows = Rows(DbFile(),
        "SELECT name, sql FROM sqlite_master WHERE type='table' AND name IN "
        "('Devices','Groups') ORDER BY name");
    ASSERT_EQ(rows.size(), 2);
    // The text is compared whole, as SQLite keeps the statement that made the table. Any change to
    // a column, a type or even a space in the statement shows up here.
    EXPECT_EQ(rows[0][1],
        "CREATE TABLE Devices (ID INTEGER PRIMARY KEY AUTOINCREMENT,GroupID INTEGER NOT NULL,Name VARCHAR(64) NOT "
        "NULL,Address VARCHAR(32),Port INTEGER NOT NULL,CloudID VARCHAR(64),MAC VARCHAR(32),UserName VARCHAR(64) NOT "
        "NULL,Password VARCHAR(256),AnalogChan INTEGER,DigitalChan INTEGER,AlarmChan INTEGER,DeviceType "
        "INTEGER,LoginType INTEGER NOT NULL,Vendor INTEGER,AlarmInputChan INTEGER)");
    EXPECT_EQ(rows[1][1], "CREATE TABLE Groups (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL)");

    // A second store on the same file keeps the rows.
    Tesra_DeviceInfo d = Device("kept");
    ASSERT_TRUE(Devices()->insertDevice(&d, true));
    // Drops the store with its records, so the count of 1 below has to come from the file.
    CDeviceInfoManager::UnInstance();
    ASSERT_TRUE(Devices()->readAllDevices());
    EXPECT_EQ(Devices()->deviceCount(), 1);
}

TEST_F(DeviceStore, RowsRoundTripWithTheirTexts)
{
    LogIn("alice");
    // Double quotes, an apostrophe and text outside ASCII in one name; the password further down
    // even reads like SQL. All of it has to arrive as data.
    Tesra_DeviceInfo d = Device("Kamera \"Tor\" O'Brien — 監視", "127.0.0.2");
    copyTextField(d.UserName, sizeof(d.UserName), QByteArray("op'erator"));
    copyTextField(d.Password, sizeof(d.Password), QByteArray("pa'ss; DROP TABLE Devices;--"));
    copyTextField(d.CloudID, sizeof(d.CloudID), QByteArray("SN0001"));
    copyTextField(d.MAC, sizeof(d.MAC), QByteArray("aabbccddeeff"));
    d.GroupID = 0;
    d.Port = 34999;
    d.AnalogChan = 4;
    d.DigitalChan = 2;
    d.AlarmChan = 1;
    d.AlarmInputChan = 3;
    d.DeviceType = 5;
    d.LoginType = 2;
    d.Vendor = 8;
    d.LoginHandle = 77; // not stored
    ASSERT_TRUE(Devices()->insertDevice(&d, true));
    // The insert writes the new row's id back into the caller's record.
    EXPECT_EQ(d.DeviceID, 1);

    // The password column holds upper-case hex that deciphers to the password.
    const auto rows = Rows(DbFile(), "SELECT Name, UserName, Password FROM Devices");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0], QString::fromUtf8("Kamera \"Tor\" O'Brien — 監視"));
    EXPECT_EQ(rows[0][1], "op'erator");
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]+$").match(rows[0][2]).hasMatch()) << rows[0][2].toStdString();
    EXPECT_TRUE(isCurrentSecretForm(rows[0][2].toLatin1()));
    char plain[64] = {};
    ASSERT_TRUE(decryptDevicePassword(rows[0][2].toLatin1().constData(), plain, sizeof(plain), true));
    EXPECT_STREQ(plain, "pa'ss; DROP TABLE Devices;--");

    // From here on the values come from the database and not from the record that was inserted.
    CDeviceInfoManager::UnInstance();
    ASSERT_TRUE(Devices()->readAllDevices());
    const auto back = Devices()->getDeviceById(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(QByteArray(back->Name), QByteArray(d.Name));
    EXPECT_STREQ(back->UserName, "op'erator");
    EXPECT_STREQ(back->Password, "pa'ss; DROP TABLE Devices;--");
    EXPECT_STREQ(back->CloudID, "SN0001");
    EXPECT_STREQ(back->MAC, "aabbccddeeff");
    EXPECT_EQ(back->Port, 34999);
    EXPECT_EQ(back->AnalogChan, 4);
    EXPECT_EQ(back->DigitalChan, 2);
    EXPECT_EQ(back->AlarmChan, 1);
    EXPECT_EQ(back->AlarmInputChan, 3);
    EXPECT_EQ(back->DeviceType, 5);
    EXPECT_EQ(back->LoginType, 2);
    EXPECT_EQ(back->Vendor, 8);
    // The handle was 77 at the insert. It belongs to the running program, so a record that is read
    // back starts with 0.
    EXPECT_EQ(back->LoginHandle, 0);
    EXPECT_EQ(back->RefCount, 0) << "a record read from the database starts without references";
    EXPECT_TRUE(CDeviceStatusTable::Exists(back->StatusBlock));
}

TEST_F(DeviceStore, LongTextsAreCutToTheirFields)
{
    LogIn("alice");
    // 21 three-byte characters: 63 bytes fit, a 22nd would not.
    const QByteArray name = QString(22, QChar(0x76E3)).toUtf8();
    Tesra_DeviceInfo d = Device(QByteArray());
    // The 22 characters take 66 bytes, more than the field holds, so the copy ends inside the last
    // character. The store must neither read past the field for a terminator nor keep the broken
    // character: 21 whole ones come back.
    std::memcpy(d.Name, name.constData(), sizeof(d.Name)); // a full field without terminator
    ASSERT_TRUE(Devices()->insertDevice(&d, true));
    CDeviceInfoManager::UnInstance();
    ASSERT_TRUE(Devices()->readAllDevices());
    const auto back = Devices()->getDeviceById(d.DeviceID);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(QByteArray(back->Name), QString(21, QChar(0x76E3)).toUtf8());
}

TEST_F(DeviceStore, ReferenceCountsFreeTheStatusBlock)
{
    LogIn("alice");
    Tesra_DeviceInfo d = Device("cam");
    ASSERT_TRUE(Devices()->insertDevice(&d, true));
    const auto stored = Devices()->getDeviceById(d.DeviceID);
    ASSERT_NE(stored, nullptr);
    // An inserted record starts with one reference, unlike one read from the database, which
    // starts with none.
    EXPECT_EQ(stored->RefCount, 1);
    const int32_t block = stored->StatusBlock;
    ASSERT_TRUE(CDeviceStatusTable::Exists(block));
    const char version[] = "V5.00.R02";
    // Puts a known text into the block, terminator included, so that a later read can prove the
    // block is still the same and still alive.
    ASSERT_TRUE(CDeviceStatusTable::Write(block, 168, version, sizeof(version)));

    // An update keeps the store's count and block, whatever the caller carries.
    Tesra_DeviceInfo change = *stored;
    copyTextField(change.Name, sizeof(change.Name), QByteArray("renamed"));
    change.RefCount = 9;
    change.StatusBlock = 0;
    ASSERT_TRUE(Devices()->updateDevice(&change));
    EXPECT_EQ(change.RefCount, 1);
    const auto updated = Devices()->getDeviceById(d.DeviceID);
    EXPECT_STREQ(updated->Name, "renamed");
    EXPECT_EQ(updated->RefCount, 1);
    EXPECT_EQ(updated->StatusBlock, block);
    // The update put a new record in place of the old one and did not write into it, so the
    // earlier pointer still shows the old name.
    EXPECT_STREQ(stored->Name, "cam") << "a holder reads the record as it was when he took it";

    // So does a change of run-time fields.
    ASSERT_TRUE(Devices()->modifyDevice(d.DeviceID, [](Tesra_DeviceInfo &r) {
        r.LoginHandle = 42;
        r.RefCount = 50;
        r.StatusBlock = 0;
        r.Released = 1;
    }));
    EXPECT_EQ(Devices()->getDeviceById(d.DeviceID)->LoginHandle, 42);
    EXPECT_EQ(Devices()->getDeviceById(d.DeviceID)->RefCount, 1);
    EXPECT_EQ(Devices()->getDeviceById(d.DeviceID)->StatusBlock, block);
    EXPECT_EQ(Devices()->getDeviceById(d.DeviceID)->Released, 0);
    EXPECT_FALSE(Devices()->modifyDevice(12345, [](Tesra_DeviceInfo &) {}));

    // A log-in holds a reference: the block outlives the deletion until it ends.
    EXPECT_EQ(Devices()->refDevice(d.DeviceID), block);
    EXPECT_EQ(Devices()->getDeviceById(d.DeviceID)->RefCount, 2);
    // The count goes from 2 to 1: the record leaves the table at once, but the block stays for the
    // log-in that still holds it.
    ASSERT_TRUE(Devices()->deleteDevice(d.DeviceID));
    EXPECT_EQ(Devices()->getDeviceById(d.DeviceID), nullptr);
    char text[sizeof(version)] = {};
    EXPECT_TRUE(CDeviceStatusTable::Read(block, 168, text, sizeof(text)));
    EXPECT_STREQ(text, version);
    // The last reference goes, and the block with it.
    Devices()->derefDevice(block);
    EXPECT_FALSE(CDeviceStatusTable::Exists(block));
    EXPECT_STREQ(updated->Name, "renamed") << "the record itself stays readable";
    Devices()->derefDevice(block); // a stray extra release frees nothing twice
    // A device that is gone cannot be referenced again; 0 stands for no block.
    EXPECT_EQ(Devices()->refDevice(d.DeviceID), 0);

    // A record read from the database has no reference: deleting it frees its block.
    Tesra_DeviceInfo e = Device("read back");
    ASSERT_TRUE(Devices()->insertDevice(&e, true));
    // Replaces the inserted record by one read from the file, whose count is 0. There is no
    // reference to wait for, so the deletion itself has to free the block.
    ASSERT_TRUE(Devices()->readAllDevices());
    const int32_t readBlock = Devices()->getDeviceById(e.DeviceID)->StatusBlock;
    ASSERT_TRUE(CDeviceStatusTable::Exists(readBlock));
    ASSERT_TRUE(Devices()->deleteDevice(e.DeviceID));
    EXPECT_FALSE(CDeviceStatusTable::Exists(readBlock));

    EXPECT_TRUE(Devices()->deleteDevice(12345)) << "deleting an unknown id succeeds";
    EXPECT_FALSE(Devices()->deleteGroup(12345));
}

TEST_F(DeviceStore, Lookups)
{
    LogIn("alice");
    // The first two devices share name and address and differ in port, vendor, cloud ID and MAC.
    // Each lookup below therefore shows which fields it goes by, and which device it prefers when
    // both match.
    Tesra_DeviceInfo a = Device("same", "127.0.0.2");
    copyTextField(a.CloudID, sizeof(a.CloudID), QByteArray("ABC"));
    copyTextField(a.MAC, sizeof(a.MAC), QByteArray("XYZ"));
    a.Vendor = 7;
    Tesra_DeviceInfo b = Device("same", "127.0.0.2");
    b.Port = 4000;
    copyTextField(b.CloudID, sizeof(b.CloudID), QByteArray("A"));
    // The underscore inside this MAC tests where a combined text is split: "A_B_C" has to become
    // "A" and "B_C", at the first underscore.
    copyTextField(b.MAC, sizeof(b.MAC), QByteArray("B_C"));
    Tesra_DeviceInfo c = Device("other", "127.0.0.3");
    ASSERT_TRUE(Devices()->insertDevice(&a, false));
    ASSERT_TRUE(Devices()->insertDevice(&b, false));
    ASSERT_TRUE(Devices()->insertDevice(&c, false));
    EXPECT_EQ(b.DeviceID, a.DeviceID + 1) << "the id of the row just inserted, not of its namesake";
    // Both devices get handle 5. The vendor-specific lookups have to tell them apart, while the
    // general one returns the first in the table.
    Devices()->modifyDevice(a.DeviceID, [](Tesra_DeviceInfo &r) { r.LoginHandle = 5; });
    Devices()->modifyDevice(b.DeviceID, [](Tesra_DeviceInfo &r) { r.LoginHandle = 5; });
    Devices()->modifyDevice(c.DeviceID, [](Tesra_DeviceInfo &r) { r.UpgradeHandle = 9; });

    EXPECT_EQ(Devices()->getDeviceByName("same")->DeviceID, a.DeviceID);
    EXPECT_EQ(Devices()->getDeviceByNameAndId("same", b.DeviceID)->DeviceID, b.DeviceID);
    EXPECT_EQ(Devices()->getDeviceByAddress("127.0.0.2")->DeviceID, a.DeviceID);
    EXPECT_EQ(Devices()->getDeviceByAddressAndPort("127.0.0.2", 4000)->DeviceID, b.DeviceID);
    // The address is that of the third device, but its port is another one; both have to match.
    EXPECT_EQ(Devices()->getDeviceByAddressAndPort("127.0.0.3", 4000), nullptr);
    EXPECT_EQ(Devices()->getDeviceByCloudID("ABC")->DeviceID, a.DeviceID);
    EXPECT_EQ(Devices()->getZelkDeviceByLoginHandle(5)->DeviceID, b.DeviceID);
    EXPECT_EQ(Devices()->getVendor7DeviceByLoginHandle(5)->DeviceID, a.DeviceID);
    EXPECT_EQ(Devices()->getDeviceByLoginHandle(5)->DeviceID, a.DeviceID);
    EXPECT_EQ(Devices()->getDeviceByUpgradeHandle(9)->DeviceID, c.DeviceID);
    // Positions count from 0 in the order of insertion. One past the end and negative positions
    // give null, and an unknown id has position -1.
    EXPECT_EQ(Devices()->getDeviceAt(2)->DeviceID, c.DeviceID);
    EXPECT_EQ(Devices()->getDeviceAt(3), nullptr);
    EXPECT_EQ(Devices()->getDeviceAt(-1), nullptr);
    EXPECT_EQ(Devices()->indexOfDevice(c.DeviceID), 2);
    EXPECT_EQ(Devices()->indexOfDevice(999), -1);

    // A text holds cloud ID and MAC joined by an underscore. Both parts have to be there, and what
    // follows a space is ignored. The length counts as a whole: 7 characters and 31 blanks make 38
    // and are accepted, one blank more makes 39 and is refused.
    struct Case
    {
        QByteArray text;
        int expected; // 0 none, 1 device a, 2 device b
    } cases[] = {
        { "ABC_XYZ", 1 }, { "A_B_C", 2 }, { "ABCXYZ", 0 }, { "_XYZ", 0 }, { "ABC_", 0 }, { "ABC_XYZ trailing", 1 },
        { "ABC_XYZ" + QByteArray(31, ' '), 1 }, { "ABC_XYZ" + QByteArray(32, ' '), 0 }, // 39 characters
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345_X", 0 }, // a first part of 32
    };
    for (const Case &c2 : cases) {
        const auto found = Devices()->getDeviceByCloudIdAndMac(c2.text);
        // 3 stands for some other device. No case expects it, so a wrong match fails and is not
        // mistaken for no match.
        const int got = !found ? 0 : found->DeviceID == a.DeviceID ? 1 : found->DeviceID == b.DeviceID ? 2 : 3;
        EXPECT_EQ(got, c2.expected) << c2.text.constData();
    }
}

TEST_F(DeviceStore, WalksSurviveChangesOfTheTable)
{
    LogIn("alice");
    // On an empty table both calls give null, also the step without a start before it.
    EXPECT_EQ(Devices()->getFirstDevice(), nullptr);
    EXPECT_EQ(Devices()->getNextDevice(), nullptr);
    int ids[4];
    for (int i = 0; i < 4; ++i) {
        Tesra_DeviceInfo d = Device(QByteArray("d") + QByteArray::number(i));
        ASSERT_TRUE(Devices()->insertDevice(&d, true));
        ids[i] = d.DeviceID;
    }
    ASSERT_EQ(Devices()->getFirstDevice()->DeviceID, ids[0]);
    // The walk must not depend on the record it stands on. With the first two gone, the next step
    // lands on the third.
    ASSERT_TRUE(Devices()->deleteDevice(ids[0])); // the record at the cursor
    ASSERT_TRUE(Devices()->deleteDevice(ids[1])); // the next one
    ASSERT_EQ(Devices()->getNextDevice()->DeviceID, ids[2]);
    Tesra_DeviceInfo late = Device("late");
    // A device added during the walk is still reached, as its place is behind the others.
    ASSERT_TRUE(Devices()->insertDevice(&late, true));
    EXPECT_EQ(Devices()->getNextDevice()->DeviceID, ids[3]);
    EXPECT_EQ(Devices()->getNextDevice()->DeviceID, late.DeviceID);
    EXPECT_EQ(Devices()->getNextDevice(), nullptr);
    // Asked once more, a finished walk stays finished and does not begin again.
    EXPECT_EQ(Devices()->getNextDevice(), nullptr);
}

TEST_F(DeviceStore, Groups)
{
    LogIn("alice");
    ASSERT_TRUE(Devices()->readAllGroups());
    // The table has no rows yet; the one group is the default with id 0, which the store supplies
    // itself.
    ASSERT_EQ(Devices()->groupCount(), 1);
    EXPECT_STREQ(Devices()->getGroupById(0)->Name, "Default Group");

    Tesra_DeviceGroupInfo g1 {}, g2 {};
    copyTextField(g1.Name, sizeof(g1.Name), QByteArray("Hall 'A'"));
    copyTextField(g2.Name, sizeof(g2.Name), QByteArray("Yard"));
    ASSERT_TRUE(Devices()->insertGroup(&g1));
    ASSERT_TRUE(Devices()->insertGroup(&g2));
    EXPECT_EQ(g1.ID, 1);
    EXPECT_EQ(g2.ID, 2);
    // The first argument chooses the row, not the id in the record: g2 carries 2, yet group 1 gets
    // its name. Now two groups are called "Yard", which the next lookup needs.
    ASSERT_TRUE(Devices()->updateGroup(g1.ID, &g2));
    EXPECT_EQ(Devices()->getGroupByName("Yard")->ID, 2) << "the last group of a name wins";
    EXPECT_FALSE(Devices()->updateGroup(77, &g2));

    CDeviceInfoManager::UnInstance();
    ASSERT_TRUE(Devices()->readAllGroups());
    // The default group and the two stored ones.
    EXPECT_EQ(Devices()->groupCount(), 3);
    EXPECT_STREQ(Devices()->getGroupById(1)->Name, "Yard");
    ASSERT_EQ(Devices()->getFirstGroup()->ID, 0);
    EXPECT_EQ(Devices()->getNextGroup()->ID, 1);
    EXPECT_EQ(Devices()->getNextGroup()->ID, 2);
    EXPECT_EQ(Devices()->getNextGroup(), nullptr);
    EXPECT_TRUE(Devices()->deleteGroup(1));
    // Reading again from the file shows that the deletion was not just made in memory.
    CDeviceInfoManager::UnInstance();
    ASSERT_TRUE(Devices()->readAllGroups());
    EXPECT_EQ(Devices()->getGroupById(1), nullptr);
}

TEST_F(DeviceStore, CloudAccountsStayInMemory)
{
    // With 1 as second argument the account has no database file. Inserts then work in memory and
    // number devices and groups from 1 themselves, while reading returns false, as there is
    // nothing to read from.
    LogIn("carol", 1);
    EXPECT_EQ(Devices()->groupCount(), 1);
    EXPECT_FALSE(Devices()->readAllDevices());
    Tesra_DeviceInfo d = Device("cloud cam");
    ASSERT_TRUE(Devices()->insertDevice(&d, true));
    EXPECT_EQ(d.DeviceID, 1);
    Tesra_DeviceInfo e = Device("cloud cam 2");
    ASSERT_TRUE(Devices()->insertDevice(&e, true));
    EXPECT_EQ(e.DeviceID, 2);
    Tesra_DeviceGroupInfo g {};
    ASSERT_TRUE(Devices()->insertGroup(&g));
    EXPECT_EQ(g.ID, 1);
    EXPECT_FALSE(Devices()->readAllDevices());
    EXPECT_EQ(Devices()->deviceCount(), 2) << "a failed read leaves the table";
    EXPECT_FALSE(QFile::exists(home.FilePath("data/cloudusers/carol/devices.db")));
}

TEST_F(DeviceStore, AnUnopenableDatabaseIsReported)
{
    LogIn("alice");
    // A directory in the place of the database file makes SQLite fail to open it. It has to be
    // there before the store is first used.
    ASSERT_TRUE(QDir().mkpath(home.FilePath("data/users/alice/devices.db")));
    // Forgets what the log-in raised, so the event awaited below comes from opening the store.
    events.Clear();
    Devices();
    TestEvent failed;
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_TEXT, TESRA_TEXT_DATABASE_ERROR, 1s, &failed));
    EXPECT_EQ(failed.v[0], 0);
    EXPECT_EQ(failed.v[4], 0);
    EXPECT_NE(failed.v[5], 0) << "the error text is the sixth value";
    Tesra_DeviceInfo d = Device("cam");
    EXPECT_FALSE(Devices()->insertDevice(&d, true));
    // Without a database the store refuses inserts and reads, but can still be called.
    EXPECT_FALSE(Devices()->readAllDevices());
}

TEST_F(DeviceStore, StatementsFromManyThreads)
{
    LogIn("alice");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 10; ++i) {
                Tesra_DeviceInfo d = Device(QStringLiteral("t%1-%2").arg(t).arg(i).toUtf8());
                EXPECT_TRUE(Devices()->insertDevice(&d, true));
                // The name must be the thread's own. If inserts from two threads mixed up their
                // new row ids, this lookup would find the other thread's device.
                EXPECT_STREQ(Devices()->getDeviceById(d.DeviceID)->Name, d.Name);
            }
        });
    }
    for (auto &t : threads)
        t.join();
    // 4 threads with 10 inserts each make 40, counted in memory and in the file.
    EXPECT_EQ(Devices()->deviceCount(), 40);
    EXPECT_EQ(Rows(home.FilePath("data/users/alice/devices.db"), "SELECT COUNT(*) FROM Devices")[0][0], "40");
}

// Changes of a record and of its reference count from several threads:
// none is lost, and readers always see a whole record.
TEST_F(DeviceStore, CountsSurviveConcurrentUpdates)
{
    LogIn("carol", 1); // in memory only: the updates race at full speed
    Tesra_DeviceInfo d = Device("cam");
    ASSERT_TRUE(Devices()->insertDevice(&d, true));
    // Taken while the count is 1. The updates below all start from this copy, so a store that
    // believed the caller's count would throw away the references added meanwhile.
    const Tesra_DeviceInfo stale = *Devices()->getDeviceById(d.DeviceID);
    std::atomic<bool> done { false };
    std::thread refs([&] {
        for (int i = 0; i < 20000; ++i)
            Devices()->refDevice(d.DeviceID);
        done = true;
    });
    std::thread reader([&] {
        while (!done) {
            const auto rec = Devices()->getDeviceById(d.DeviceID);
            // Name and handle are changed together, "odd" with an odd handle and "cam" with an
            // even one. A reader that saw half of an update would find a pair that does not fit.
            EXPECT_EQ(std::string(rec->Name), rec->LoginHandle % 2 ? "odd" : "cam");
        }
    });
    // Keeps updating until the other thread has added its last reference, so the two overlap for
    // as long as possible.
    for (int i = 0; !done; ++i) {
        Tesra_DeviceInfo copy = stale;
        copy.LoginHandle = i;
        copyTextField(copy.Name, sizeof(copy.Name), QByteArray(i % 2 ? "odd" : "cam"));
        ASSERT_TRUE(Devices()->updateDevice(&copy));
    }
    refs.join();
    reader.join();
    // One reference from the insert and 20000 from the thread.
    EXPECT_EQ(Devices()->getDeviceById(d.DeviceID)->RefCount, 20001);
}

// Records and status blocks of replaced records go with their last holder;
// reloads do not pile them up.
TEST_F(DeviceStore, ReloadsKeepNoReplacedRecords)
{
    LogIn("alice");
    for (int i = 0; i < 50; ++i) {
        Tesra_DeviceInfo d = Device(QByteArray("d") + QByteArray::number(i));
        ASSERT_TRUE(Devices()->insertDevice(&d, true));
    }
    // Reads once before measuring, so that both measurements are of a table loaded from the file
    // and not of freshly inserted records.
    ASSERT_TRUE(Devices()->readAllDevices());
    ASSERT_TRUE(Devices()->readAllGroups());
    // Holds one record of the first load across the later ones; the last line reads it again.
    const auto held = Devices()->getDeviceByName("d7");
    ASSERT_NE(held, nullptr);
    const size_t blocks = CDeviceStatusTable::Count();
    const size_t heap = HeapInUse();
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(Devices()->readAllDevices());
        ASSERT_TRUE(Devices()->readAllGroups());
    }
    EXPECT_EQ(CDeviceStatusTable::Count(), blocks);
    // 200 reloads replace 10000 device records, so keeping even 100 bytes of each would already
    // reach the limit of 1000000. The margin leaves room for ordinary movement of the heap.
    EXPECT_LT(HeapInUse(), heap + 1000000) << "200 reloads of 50 records";
    EXPECT_STREQ(held->Name, "d7") << "a record held across the reloads stays readable";
}
