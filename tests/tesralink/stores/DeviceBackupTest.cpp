/*
 * Exercises the export of a user's device table to a text file of SQL insert lines, and the import
 * that runs those lines again. The fixture logs in and makes the target folder; the tests then
 * fill the table through the device store or raw SQL, export it, empty it behind the store's back
 * and compare the rows after the import. Since the helpers work on the database file and not on
 * the store's records in memory, devices have to be read again before a lookup can show what an
 * import brought back.
 */
#include "StoreFixture.h"

#include <QDir>
#include <QFile>

namespace {

struct DeviceBackup : StoreTest
{
    QString DbFile() const { return home.FilePath("data/users/alice/devices.db"); }
    QString Folder() const { return home.FilePath("backup"); }

    void SetUp() override
    {
        StoreTest::SetUp();
        LogIn("alice");
        QDir().mkpath(Folder());
    }

    // Gives the lines of the backup without their line ends. Text that ends in a line break splits
    // into one part too many, so the last, empty part is dropped: "a\nb\n" gives "a", "b" and "",
    // of which two stay. An empty file splits into one empty part and so gives an empty list.
    QStringList BackupLines() const
    {
        QFile f(Folder() + "/devices.backup");
        f.open(QIODevice::ReadOnly);
        const QByteArray data = f.readAll();
        EXPECT_TRUE(data.isEmpty() || data.endsWith('\n'));
        QStringList lines = QString::fromUtf8(data).split('\n');
        lines.removeLast();
        return lines;
    }
    // Replaces the whole backup file. A failed open ends just this helper, not the test that
    // called it.
    void WriteBackup(const QByteArray &text) const
    {
        QFile f(Folder() + "/devices.backup");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // The fixed order by ID lets two snapshots be compared as plain lists.
    QList<QStringList> AllRows() const { return Rows(DbFile(), "SELECT * FROM Devices ORDER BY ID"); }
    // Empties the table through a connection of the test's own.
    void EmptyTable() const { Rows(DbFile(), "DELETE FROM Devices"); }
};

} // namespace

TEST_F(DeviceBackup, ExportAndImportRestoreTheRows)
{
    // A quote that SQL has to double, text outside ASCII, and a plain name as the control.
    const QByteArray names[] = { "Gate O'Neil", "Halle 監視", "plain" };
    for (const QByteArray &name : names) {
        Tesra_DeviceInfo d = Device(name);
        copyTextField(d.Password, sizeof(d.Password), QByteArray("pw'1"));
        copyTextField(d.MAC, sizeof(d.MAC), QByteArray("aabbccddeeff"));
        ASSERT_TRUE(Devices()->insertDevice(&d, true));
    }
    // A group sits in the same database, so an export that wrote more than the Devices table would
    // give more than the three lines counted below.
    Tesra_DeviceGroupInfo group {};
    copyTextField(group.Name, sizeof(group.Name), QByteArray("not in the file"));
    ASSERT_TRUE(Devices()->insertGroup(&group));
    const auto before = AllRows();
    ASSERT_EQ(before.size(), 3);

    ASSERT_EQ(Devices()->exportDevicesDB(Folder()), 0);
    const QStringList lines = BackupLines();
    ASSERT_EQ(lines.size(), 3);
    for (const QString &line : lines) {
        EXPECT_TRUE(line.startsWith("insert into Devices(ID,GroupID,Name,Address,Port,CloudID,MAC,UserName,Password,"
                                    "AnalogChan,DigitalChan,AlarmChan,DeviceType,LoginType,Vendor,AlarmInputChan) "
                                    "values("))
            << line.toStdString();
        EXPECT_TRUE(line.endsWith(");"));
        EXPECT_FALSE(line.contains("pw'1")) << "passwords stay enciphered";
    }
    // The quote in the name is doubled as SQL wants it. The expected text stops at the quote that
    // opens the password, whose enciphered form is not compared here.
    EXPECT_TRUE(lines[0].contains("values(1,0,'Gate O''Neil','127.0.0.2',34567,'','aabbccddeeff','admin','"));

    // Into the same database: every line fails on its key, nothing changes.
    EXPECT_EQ(Devices()->importDevicesDB(Folder()), 0);
    // The rows still have ids 1 to 3, so each line meets a primary key that is taken. The import
    // returns 0 even so.
    EXPECT_EQ(AllRows(), before);

    // Into an empty table: the rows come back with their ids.
    EmptyTable();
    ASSERT_TRUE(AllRows().isEmpty());
    EXPECT_EQ(Devices()->importDevicesDB(Folder()), 0);
    EXPECT_EQ(AllRows(), before);
    // Loads the imported rows into the store, so that the lookups below answer from what is in the
    // file.
    ASSERT_TRUE(Devices()->readAllDevices());
    ASSERT_NE(Devices()->getDeviceById(2), nullptr);
    EXPECT_EQ(QByteArray(Devices()->getDeviceById(2)->Name), QByteArray("Halle 監視"));
    EXPECT_STREQ(Devices()->getDeviceById(1)->Password, "pw'1");
}

TEST_F(DeviceBackup, TextsWithLineBreaksStayOnOneLine)
{
    Tesra_DeviceInfo d = Device("two\nlines\r");
    ASSERT_TRUE(Devices()->insertDevice(&d, true));
    ASSERT_EQ(Devices()->exportDevicesDB(Folder()), 0);
    // The backup holds one statement to a line, so a raw line feed in the name would have cut the
    // statement in two and given a count of 2.
    ASSERT_EQ(BackupLines().size(), 1);
    EmptyTable();
    EXPECT_EQ(Devices()->importDevicesDB(Folder()), 0);
    ASSERT_EQ(AllRows().size(), 1);
    // Column 2 is Name, after ID and GroupID. This also covers the carriage return, which the line
    // count cannot see.
    EXPECT_EQ(AllRows()[0][2], "two\nlines\r");
}

TEST_F(DeviceBackup, EmptyTableAndMissingFolders)
{
    // An empty table is no failure: the export returns 0 and leaves a file of no bytes. A folder
    // that does not exist gives -1 in both directions.
    ASSERT_EQ(Devices()->exportDevicesDB(Folder()), 0);
    QFile f(Folder() + "/devices.backup");
    ASSERT_TRUE(f.exists());
    EXPECT_EQ(f.size(), 0);
    EXPECT_EQ(Devices()->exportDevicesDB(home.FilePath("no/such/folder")), -1);
    EXPECT_EQ(Devices()->importDevicesDB(home.FilePath("no/such/folder")), -1);
}

TEST_F(DeviceBackup, OnlyTheRowsTheExportWritesAreRun)
{
    Tesra_DeviceInfo d = Device("victim");
    ASSERT_TRUE(Devices()->insertDevice(&d, true));
    // Names the ID and the columns declared NOT NULL, so a line with six values is a complete row,
    // and a refusal comes from the form of the line and not from a missing value.
    const QByteArray head = "insert into Devices(ID,GroupID,Name,Port,UserName,LoginType) values";
    WriteBackup("DROP TABLE Devices;\n"
                "\n"
                "this is not sql\n"
                "delete from Devices;\n"
        + head + "(10,0,'x',1,'u',0); DROP TABLE Devices;\n" // a second statement
        + head + "(11,0,'x',1,'u',0)\n" // no semicolon
        + "insert into Users(ID,Name) values(5,'mallory');\n" // another table
        + "insert into Devices(ID,Name,Evil) values(12,'x',1);\n" // unknown column
        + head + "(13,0,'a'||(select 1),1,'u',0);\n" // an expression
        + head + "(14,0,'x',1,'u');\n" // too few values
        + head + "(15,0,'ok',1,'u',0);\n" + head + "(16,0,E'00ff',1,'u',0);\n" + head + "(17,0,E'00FF',1,'u',0);\n"
        + "INSERT INTO Devices(ID,GroupID,Name,Port,UserName,LoginType) VALUES(18,0,'case',1,'u',-1);\n");
    // Refused lines do not stop the import or change its result; the good lines after them still
    // run.
    EXPECT_EQ(Devices()->importDevicesDB(Folder()), 0);
    const auto ids = Rows(DbFile(), "SELECT ID FROM Devices ORDER BY ID");
    QStringList got;
    for (const QStringList &row : ids)
        got.append(row[0]);
    // Row 1 was there before and outlived the delete line. 15 is the plain good line, 16 has its
    // byte literal in lower-case hex and 18 has upper-case keywords and a negative number. 17 is
    // missing because its byte literal is in upper-case hex.
    EXPECT_EQ(got, QStringList({ "1", "15", "16", "18" }));
    // The byte literal was bound as the two bytes 0 and 255.
    EXPECT_EQ(Rows(DbFile(), "SELECT hex(Name) FROM Devices WHERE ID=16")[0][0], "00FF");
    EXPECT_TRUE(Rows(DbFile(), "SELECT name FROM sqlite_master WHERE name='Devices'").size() == 1);
}

// SQLite keeps whatever a column is given: a value comes back from the
// backup as what it was, not as what its column was declared.
TEST_F(DeviceBackup, ValuesComeBackWithTheirOwnTypes)
{
    Tesra_DeviceInfo d = Device("cam");
    ASSERT_TRUE(Devices()->insertDevice(&d, true));
    // Gives the columns values that differ from their declared types: bytes with a leading zero,
    // an empty blob beside an empty text, a fraction and a word in integer columns, and a NULL.
    // SQLite stores each as given, since none can be turned into the declared type without loss.
    Rows(DbFile(),
        "UPDATE Devices SET Name = X'00FF41', MAC = X'', Port = 2.5, AnalogChan = 'four', DigitalChan = -0.125, "
        "AlarmChan = NULL, UserName = '' WHERE ID = 1");
    // typeof tells apart values that would read the same as text, such as the empty blob in MAC
    // and the empty text in UserName; hex shows the bytes behind a zero.
    const QString columns = "typeof(Name), hex(Name), typeof(MAC), hex(MAC), typeof(Port), Port, "
                            "typeof(AnalogChan), AnalogChan, typeof(DigitalChan), DigitalChan, typeof(AlarmChan), "
                            "typeof(UserName), UserName";
    const auto before = Rows(DbFile(), "SELECT " + columns + " FROM Devices");
    ASSERT_EQ(before.size(), 1);
    // Makes sure the update really left these types in the table; otherwise the comparison at the
    // end would prove nothing.
    ASSERT_EQ(before[0][0], "blob");
    ASSERT_EQ(before[0][2], "blob");
    ASSERT_EQ(before[0][4], "real");
    ASSERT_EQ(before[0][6], "text");

    ASSERT_EQ(Devices()->exportDevicesDB(Folder()), 0);
    EmptyTable();
    EXPECT_EQ(Devices()->importDevicesDB(Folder()), 0);
    EXPECT_EQ(Rows(DbFile(), "SELECT " + columns + " FROM Devices"), before);
}
