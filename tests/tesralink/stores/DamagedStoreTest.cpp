#include "StoreFixture.h"
#include "StreamFile.h"
#include "TestPaths.h"
#include "platform/CIniFile.h"
#include "stores/CRecordIndexRebuild.h"
#include "stores/CStorageManager.h"
#include "stores/CUserInfoManager.h"
#include "stores/RecordTag.h"
#include "util/CLibSettings.h"
#include "util/PathHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <chrono>

using namespace std::chrono_literals;

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The ways a store file is found damaged.
enum class Damage { Empty, Cut, Random, OtherTables };

const char *NameOf(Damage damage)
{
    switch (damage) {
    case Damage::Empty:
        return "empty";
    case Damage::Cut:
        return "cut";
    case Damage::Random:
        return "random";
    case Damage::OtherTables:
        return "other_tables";
    }
    return "";
}

// Damages a store file in place; a cut or a change keeps what was there.
void Spoil(const QString &path, Damage damage)
{
    QByteArray bytes;
    switch (damage) {
    case Damage::Empty:
        break;
    case Damage::Cut:
        bytes = ReadAll(path);
        ASSERT_GT(bytes.size(), 4096);
        bytes.truncate(bytes.size() / 2);
        break;
    case Damage::Random:
        bytes.resize(8192);
        for (char &c : bytes)
            c = char(QRandomGenerator::global()->bounded(256));
        break;
    case Damage::OtherTables: {
        QFile::remove(path);
        StoreTest::Rows(path, "CREATE TABLE Other (ID INTEGER)");
        bytes = ReadAll(path);
        ASSERT_FALSE(bytes.isEmpty());
        break;
    }
    }
    ASSERT_TRUE(WriteAll(path, bytes));
}

struct DamagedStore : StoreTest
{
    QString UsersFolder() const { return home.FilePath("data/users"); }
    QString AliceFolder() const { return home.FilePath("data/users/alice"); }

    static QStringList CopiesOf(const QString &path)
    {
        const QFileInfo info(path);
        return QDir(info.path()).entryList({ info.fileName() + ".damaged-*" }, QDir::Files);
    }
    // The library's error log, read once its writer has ended.
    QString ErrorLog() const
    {
        QString text;
        QDirIterator it(home.FilePath("ErrorLog"), QDir::Files);
        while (it.hasNext())
            text += QString::fromUtf8(ReadAll(it.next()));
        return text;
    }
    bool RaisedDatabaseError() const
    {
        for (const TestEvent &e : events.Events()) {
            if (e.type == TESRA_EVENT_TEXT && e.subType == TESRA_TEXT_DATABASE_ERROR)
                return true;
        }
        return false;
    }
};

struct DamagedUsers : DamagedStore, ::testing::WithParamInterface<Damage>
{
    QString DbFile() const { return UsersFolder() + "/users.db"; }
};

} // namespace

TEST_P(DamagedUsers, AreSetAsideAndNeverBringTheBuiltInAdministratorBack)
{
    // The operator's own administrator password, set in an earlier run.
    CDataCenter::Instance();
    Tesra_UserInfo admin = User("admin");
    copyTextField(admin.Password, sizeof(admin.Password), QByteArray("operator-pw"));
    ASSERT_EQ(CUserInfoManager::Instance()->updateUser(1, &admin), 1);
    CDataCenter::UnInstance();
    Spoil(DbFile(), GetParam());
    const QByteArray damaged = ReadAll(DbFile());

    CDataCenter::Instance();
    const auto users = CUserInfoManager::Instance();
    EXPECT_TRUE(users->isDamaged());
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "quast", 0, nullptr), TESRA_CLIENT_ERROR_STORE_DAMAGED);
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "operator-pw", 0, nullptr), TESRA_CLIENT_ERROR_STORE_DAMAGED);
    Tesra_UserInfo bob = User("bob");
    EXPECT_EQ(users->insertUser(&bob), TESRA_CLIENT_ERROR_STORE_DAMAGED);
    EXPECT_EQ(users->updateUser(1, &admin), TESRA_CLIENT_ERROR_STORE_DAMAGED);
    EXPECT_TRUE(RaisedDatabaseError());

    // Kept aside as it was, and nothing made in its place.
    const QStringList copies = CopiesOf(DbFile());
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(ReadAll(UsersFolder() + "/" + copies[0]), damaged);
    EXPECT_FALSE(QFile::exists(DbFile()));
    CDataCenter::UnInstance();
    EXPECT_TRUE(ErrorLog().contains("database users.db is damaged")) << ErrorLog().toStdString();

    // The next run does not start anew either.
    CDataCenter::Instance();
    EXPECT_TRUE(CUserInfoManager::Instance()->isDamaged());
    EXPECT_EQ(Tesra_Client_UserLogin("admin", "quast", 0, nullptr), TESRA_CLIENT_ERROR_STORE_DAMAGED);
    EXPECT_FALSE(QFile::exists(DbFile()));
    CDataCenter::UnInstance();

    // Once the operator takes the copy away, the store starts as on a first run.
    ASSERT_TRUE(QFile::remove(UsersFolder() + "/" + copies[0]));
    CDataCenter::Instance();
    EXPECT_FALSE(CUserInfoManager::Instance()->isDamaged());
    EXPECT_EQ(CUserInfoManager::Instance()->checkUserPassword("admin", "quast"), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, DamagedUsers,
    ::testing::Values(Damage::Empty, Damage::Cut, Damage::Random, Damage::OtherTables),
    [](const ::testing::TestParamInfo<Damage> &info) { return std::string(NameOf(info.param)); });

TEST_F(DamagedStore, AWholeStoreIsNotSetAside)
{
    // The users and devices files of an earlier run are whole.
    CDataCenter::Instance();
    CDataCenter::UnInstance();
    LogIn("alice");
    Tesra_DeviceInfo d = Device("Gate");
    ASSERT_TRUE(Devices()->insertDevice(&d, true));
    CDataCenter::UnInstance();

    LogIn("alice");
    EXPECT_FALSE(CUserInfoManager::Instance()->isDamaged());
    EXPECT_FALSE(Devices()->isDamaged());
    ASSERT_TRUE(Devices()->readAllDevices());
    EXPECT_NE(Devices()->getDeviceById(d.DeviceID), nullptr);
    EXPECT_TRUE(CopiesOf(UsersFolder() + "/users.db").isEmpty());
    EXPECT_TRUE(CopiesOf(AliceFolder() + "/devices.db").isEmpty());
}

TEST_F(DamagedStore, DamagedDevicesAreSetAsideAndRefuseNewDevices)
{
    for (const Damage damage : { Damage::Cut, Damage::Empty }) {
        SCOPED_TRACE(NameOf(damage));
        const QString db = AliceFolder() + "/devices.db";
        for (const QString &copy : CopiesOf(db))
            QFile::remove(AliceFolder() + "/" + copy);
        QFile::remove(db);
        LogIn("alice");
        Tesra_DeviceInfo d = Device("Gate");
        ASSERT_TRUE(Devices()->insertDevice(&d, true));
        CDataCenter::UnInstance();
        Spoil(db, damage);

        LogIn("alice");
        EXPECT_TRUE(Devices()->isDamaged());
        EXPECT_FALSE(Devices()->readAllDevices());
        Tesra_DeviceInfo another = Device("Door", "127.0.0.3");
        EXPECT_EQ(CDataCenter::Instance()->AddDevice(&another, 1), TESRA_CLIENT_ERROR_STORE_DAMAGED);
        EXPECT_EQ(CDataCenter::Instance()->AddGroup("Hall"), TESRA_CLIENT_ERROR_STORE_DAMAGED);
        EXPECT_EQ(CopiesOf(db).size(), 1);
        EXPECT_FALSE(QFile::exists(db));
        CDataCenter::UnInstance();
        EXPECT_TRUE(ErrorLog().contains("database devices.db is damaged")) << ErrorLog().toStdString();

        // Nor is it made anew in the next run.
        LogIn("alice");
        EXPECT_TRUE(Devices()->isDamaged());
        EXPECT_FALSE(QFile::exists(db));
        CDataCenter::UnInstance();
    }
}

// Every folder layout the library records in is found again: the record
// and alarm record paths, and the record folders of the recording disks.
// The files go into the new index by the times of their names, those dated
// after the present (a clock that ran ahead) first.
TEST_F(DamagedStore, ADamagedStorageIndexIsMadeAnewFromTheRecordingsOnDisk)
{
    LogIn("alice");
    Tesra_DeviceInfo gate = Device("Gate");
    gate.Vendor = 7;
    ASSERT_TRUE(Devices()->insertDevice(&gate, true));
    const QString records = home.FilePath("records");
    const QString alarms = home.FilePath("alarms");
    const QString diskD = home.FilePath("disks/d");
    const QString diskE = home.FilePath("disks/e");
    CIniFile ini(CLibSettings::ConfigPathIn(AliceFolder()));
    ASSERT_TRUE(ini.SetString("Path/RecordPath", records));
    ASSERT_TRUE(ini.SetString("Path/AlarmRecordPath", alarms));
    ASSERT_TRUE(ini.SetStringList("Record/Disks", { diskD }));
    ASSERT_TRUE(ini.SetString("Skedra/DiskNo", diskE));

    const QByteArray frames(5000, 'f');
    const QDateTime start(QDate(2024, 3, 1), QTime(10, 15, 0));
    // Made while the clock was a year ahead.
    const QString ahead = QDateTime::currentDateTime().addYears(1).toString("yyyyMMddhhmmsszzz");
    struct File
    {
        QString path;
        bool indexed;
        bool gate = false; // else device 0
        int channel = 0, wnd = 0, type = 0;
        QString disk = QString();
    };
    const File files[] = {
        { records + "/Ch2_Gate/20240301101500123.h264", true, true, 1, 0, 4, "" },
        { records + "/Motion/Ch1_Gate/20240301110000000.avi", true, true, 0, 0, 2, "" },
        { records + "/Ch1_Unknown/20240301101500123.h264", false }, // no such device
        // A live window's manual recording: its folder names no device.
        { records + "/3/20240301101600123.avi", true, false, 0, 2, 4, "" },
        { records + "/300/20240301101500123.avi", false }, // no such window
        { records + "/3/copy of 20240301101500123.avi", false },
        { records + "/Ch1_Gate/notes.txt", false },
        { alarms + "/Ch1_Gate/20240301093000000_External Alarm.avi", true, true, 0, 0, 1, "" },
        { diskD + "/Records/Local Records/Ch3_Gate/20240301080000000.avi", true, true, 2, 0, 4, diskD },
        { diskD + "/Records/Local Records/2/" + ahead + ".avi", true, false, 0, 1, 4, diskD },
        { diskE + "/Records/Skedra/Ch1_Gate/20240229230000000.h264", true, true, 0, 0, 3, diskE },
        { diskE + "/Records/Skedra/Motion/Ch4_Gate/20240229220000000.h264", true, true, 3, 0, 2, diskE },
        // Outside the record folders of the disks.
        { diskD + "/elsewhere/Ch1_Gate/20240301101500123.avi", false },
    };
    for (const File &file : files) {
        ASSERT_TRUE(WriteAll(file.path, frames)) << file.path.toStdString();
        // What a disk's overwrite may take is proven this installation's by its tag.
        if (!file.disk.isEmpty()) {
            RecordTag::Tag tag;
            tag.deviceId = file.gate ? gate.DeviceID : 0;
            tag.channel = file.channel;
            tag.window = file.wnd;
            tag.recordType = file.type;
            tag.vendorType = file.gate ? 7 : 0;
            ASSERT_TRUE(RecordTag::Write(file.path, tag));
        }
    }
    ASSERT_TRUE(WriteAll(records + "/Ch1_Gate/20240301120000000.avi", "tiny"));
    // The first one is a stream file of 6 s whose last change came 600 s
    // after its start: its frames tell where it ends.
    ASSERT_TRUE(WriteStream(files[0].path, start, 3));
    {
        QFile f(files[0].path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(start.addSecs(600), QFileDevice::FileModificationTime));
    }

    // The index was there; then its file is damaged.
    ASSERT_NE(CStorageManager::Instance(), nullptr);
    CRecordIndexRebuild::Wait();
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    const QString db = AliceFolder() + "/storage.db";
    Spoil(db, Damage::Random);
    const QByteArray damaged = ReadAll(db);

    events.Clear();
    LogIn("alice");
    const auto storage = CStorageManager::Instance();
    // The host hears when the rebuild has ended, and a search from then on
    // lists every recording it found.
    const auto filingEnded = [](const TestEvent &e) {
        return e.type == TESRA_EVENT_TEXT && e.subType == TESRA_TEXT_RECORDS_FILING && e.v[2] == 0;
    };
    TestEvent ended;
    ASSERT_TRUE(events.WaitFor(filingEnded, 60s, &ended));
    std::list<RecordFileEntry> found;
    std::list<QString> paths;
    ASSERT_EQ(storage->queryRecordsOfChannel(gate.DeviceID, 1, 0, INT32_MAX, &found, 0, &paths), 1);
    EXPECT_EQ(paths.front(), files[0].path);
    EXPECT_EQ(found.front().beginTime, uint32_t(start.toSecsSinceEpoch()));
    EXPECT_EQ(found.front().endTime, uint32_t(start.addSecs(6).toSecsSinceEpoch()));
    EXPECT_EQ(found.front().vendorType, 7);

    // In the order of the times of their names, the one dated ahead first.
    std::vector<const File *> indexed;
    for (const File &file : files) {
        if (file.indexed)
            indexed.push_back(&file);
    }
    const auto nameTime = [](const File *file) { return QFileInfo(file->path).completeBaseName().left(14); };
    std::stable_sort(indexed.begin(), indexed.end(), [&](const File *a, const File *b) {
        const bool aheadA = a->path.contains(ahead);
        const bool aheadB = b->path.contains(ahead);
        return aheadA != aheadB ? aheadA : nameTime(a) < nameTime(b);
    });
    QList<QStringList> expected;
    for (const File *file : indexed) {
        expected.append({ file->path, QString::number(file->gate ? gate.DeviceID : 0), QString::number(file->channel),
            QString::number(file->wnd), QString::number(file->type), file->disk });
    }
    EXPECT_EQ(
        Rows(db, "SELECT FilePath, DevID, Channel, Wnd, Type, FileDriver FROM ManualRecord ORDER BY ID"), expected);
    EXPECT_EQ(ended.v[3], intptr_t(expected.size()));
    // It heard the rebuild begin first, once.
    QList<int> states;
    for (const TestEvent &e : events.Events()) {
        if (e.type == TESRA_EVENT_TEXT && e.subType == TESRA_TEXT_RECORDS_FILING)
            states.append(int(e.v[2]));
    }
    EXPECT_EQ(states, QList<int>({ 1, 0 }));

    const QStringList copies = CopiesOf(db);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(ReadAll(AliceFolder() + "/" + copies[0]), damaged);
    CDataCenter::UnInstance();
    EXPECT_TRUE(ErrorLog().contains("database storage.db is damaged")) << ErrorLog().toStdString();
}

// The rows a set-aside index still lets read name their files wherever they
// lie, a host's own folder of manual recordings among them, with their
// device, channel, window and type, and go into the new index in the order
// they were filed, whatever their times; a file of their folders whose row
// the damage lost is found by its folder.
TEST_F(DamagedStore, TheRowsOfASetAsideIndexAreFiledAgainWhereverTheirFilesLie)
{
    LogIn("alice");
    Tesra_DeviceInfo gate = Device("Gate");
    ASSERT_TRUE(Devices()->insertDevice(&gate, true));
    const QString own = home.FilePath("the host's own");
    const QByteArray frames(5000, 'f');
    const auto storage = CStorageManager::Instance();
    struct Row
    {
        QString path;
        int channel, wnd;
        bool left; // its file is there still
    };
    // Filed in this order, three minutes each; the second was made while the
    // clock was a day behind.
    const Row rows[] = {
        { own + "/7/20240301101500123.avi", 2, 6, true },
        { own + "/7/20240229101800000.avi", 2, 6, true },
        { own + "/6/20240301102100000.avi", 1, 5, false },
        { own + "/6/20240301102400000.avi", 1, 5, true },
    };
    const auto beginOf = [](const Row &row) {
        const QString name = QFileInfo(row.path).completeBaseName().left(14);
        return uint32_t(QDateTime::fromString(name, "yyyyMMddhhmmss").toSecsSinceEpoch());
    };
    for (const Row &row : rows) {
        ASSERT_TRUE(WriteAll(row.path, frames));
        RecordFileEntry entry;
        entry.deviceId = gate.DeviceID;
        entry.channel = uint8_t(row.channel);
        entry.wndNo = uint8_t(row.wnd);
        entry.recordType = 4;
        entry.beginTime = beginOf(row);
        entry.endTime = beginOf(row) + 180;
        entry.fileSize = 5;
        ASSERT_TRUE(storage->insertRecord(&entry, row.path));
        if (!row.left)
            ASSERT_TRUE(QFile::remove(row.path));
    }
    // A file of a window folder whose row is gone.
    const QString lost = own + "/6/20240301102700000.avi";
    ASSERT_TRUE(WriteAll(lost, frames));

    // The file loses a table: it is set aside, its rows still readable.
    CRecordIndexRebuild::Wait();
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    const QString db = AliceFolder() + "/storage.db";
    Rows(db, "DROP TABLE Plan");

    LogIn("alice");
    const auto rebuilt = CStorageManager::Instance();
    CRecordIndexRebuild::Wait();
    ASSERT_EQ(CopiesOf(db).size(), 1);
    std::list<RecordFileEntry> found;
    std::list<QString> paths;
    ASSERT_EQ(rebuilt->queryRecordsOfChannel(gate.DeviceID, 2, 0, INT32_MAX, &found, 4, &paths), 2);
    EXPECT_EQ(found.front().wndNo, 6);
    EXPECT_EQ(found.front().endTime, beginOf(rows[0]) + 180);
    EXPECT_EQ(rebuilt->queryRecordsOfChannel(gate.DeviceID, 1, 0, INT32_MAX, &found, 4, &paths), 1);
    EXPECT_EQ(paths.front(), rows[3].path);
    EXPECT_EQ(Rows(db, "SELECT FilePath, DevID, Wnd FROM ManualRecord ORDER BY ID"),
        (QList<QStringList> { { rows[0].path, QString::number(gate.DeviceID), "6" },
            { rows[1].path, QString::number(gate.DeviceID), "6" },
            { rows[3].path, QString::number(gate.DeviceID), "5" }, { lost, "0", "5" } }));
}

// The rebuild reads each recording's tag: a live window's recording, whose
// folder names no device, is filed under the device and channel it recorded.
TEST_F(DamagedStore, AWindowsRecordingIsFiledUnderTheDeviceItsTagNames)
{
    LogIn("alice");
    Tesra_DeviceInfo gate = Device("Gate");
    ASSERT_TRUE(Devices()->insertDevice(&gate, true));
    const QString records = home.FilePath("records");
    ASSERT_TRUE(CIniFile(CLibSettings::ConfigPathIn(AliceFolder())).SetString("Path/RecordPath", records));
    const QString window = records + "/3/20240301101500123.avi";
    ASSERT_TRUE(WriteAll(window, QByteArray(5000, 'f')));
    RecordTag::Tag tag;
    tag.deviceId = gate.DeviceID;
    tag.channel = 1;
    tag.window = 2;
    tag.recordType = 4;
    ASSERT_TRUE(RecordTag::Write(window, tag));

    ASSERT_NE(CStorageManager::Instance(), nullptr);
    CRecordIndexRebuild::Wait();
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    Spoil(AliceFolder() + "/storage.db", Damage::Random);
    LogIn("alice");
    const auto storage = CStorageManager::Instance();
    CRecordIndexRebuild::Wait();
    std::list<RecordFileEntry> found;
    std::list<QString> paths;
    ASSERT_EQ(storage->queryRecordsOfChannel(gate.DeviceID, 1, 0, INT32_MAX, &found, 4, &paths), 1);
    EXPECT_EQ(paths.front(), window);
    EXPECT_EQ(found.front().wndNo, 2);
}

// Two installations on one machine, in two application folders, each with
// its own account "admin", record into one folder of a shared disk. The
// rebuild of one's index adopts only its own recordings, and its overwrite
// deletes only those; a tag written before tags named account and machine
// belongs to the installation it names; a recording nothing proves its own
// (written before tags) is filed but never deleted. A disk whose folder name
// holds a byte that is no UTF-8 (0xFF) is filed under that very name, byte
// for byte: a search gives its paths back as the system names them.
struct SharedDisk : DamagedStore, ::testing::WithParamInterface<const char *>
{
};

TEST_P(SharedDisk, AnInstallationAdoptsAndOverwritesOnlyItsOwnRecordings)
{
    // One machine, whichever the test runs on.
    qputenv("TESRA_MACHINE_ID", "the-machine");
    const auto machineBack = qScopeGuard([] { qunsetenv("TESRA_MACHINE_ID"); });
    const QString adminFolder = home.FilePath("data/users/admin");
    LogIn("admin");
    Tesra_DeviceInfo gate = Device("Gate");
    ASSERT_TRUE(Devices()->insertDevice(&gate, true));
    const QByteArray diskBytes = QFile::encodeName(home.FilePath("disks/shared")) + GetParam();
    const QString disk = pathFromBytes(diskBytes);
    ASSERT_TRUE(CIniFile(CLibSettings::ConfigPathIn(adminFolder)).SetStringList("Record/Disks", { disk }));
    const QString folder = disk + "/Records/Local Records/Ch1_Gate/";
    ASSERT_TRUE(makeFolderChain(pathBytes(folder).constData()));
    // The temporary folder's own clean-up cannot name it.
    const auto removeDisk = qScopeGuard([&] { TestPaths::RemoveTree(diskBytes); });
    const QString untagged = folder + "20240301080000000.avi";
    const QString theirs = folder + "20240301090000000.avi";
    const QString theirsBefore = folder + "20240301093000000.avi";
    const QString mineOld = folder + "20240301100000000.avi";
    const QString mineNew = folder + "20240301110000000.avi";
    for (const QString &path : { untagged, theirs, theirsBefore, mineOld, mineNew }) {
        QFile file;
        ASSERT_TRUE(openPath(file, path, QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(5000, 'f')), 5000);
    }
    RecordTag::Tag tag;
    tag.deviceId = gate.DeviceID;
    tag.recordType = 4;
    ASSERT_TRUE(RecordTag::Write(mineNew, tag));
    {
        // The other installation tags its recording itself.
        CDataCenter::UnInstance();
        const CTempHome other;
        LogIn("admin");
        ASSERT_TRUE(RecordTag::Write(theirs, tag));
        CDataCenter::UnInstance();
    }
    LogIn("admin");
    // Tags as they were written before they named account and machine.
    const auto writeOldTag = [&](const QString &path, const QString &installation) {
        QFile file;
        return openPath(file, RecordTag::PathOf(path), QIODevice::WriteOnly)
            && file.write("installation=" + installation.toUtf8() + "\ndevice=" + QByteArray::number(gate.DeviceID)
                   + "\nchannel=0\nwindow=0\ntype=4\nvendor=0\n")
            > 0;
    };
    ASSERT_TRUE(writeOldTag(mineOld, CLibSettings::InstallationId()));
    ASSERT_TRUE(writeOldTag(theirsBefore, "0b7c1e52-8f0d-4c1a-9d0e-3a5b6c7d8e9f"));

    ASSERT_NE(CStorageManager::Instance(), nullptr);
    CRecordIndexRebuild::Wait();
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    const QString db = adminFolder + "/storage.db";
    Spoil(db, Damage::Random);
    LogIn("admin");
    const auto storage = CStorageManager::Instance();
    CRecordIndexRebuild::Wait();
    const auto hex = [](const QString &path) { return QString::fromLatin1(pathBytes(path).toHex().toUpper()); };
    EXPECT_EQ(Rows(db, "SELECT hex(FilePath), hex(FileDriver) FROM ManualRecord ORDER BY ID"),
        QList<QStringList>({ { hex(untagged), "" }, { hex(mineOld), hex(disk) }, { hex(mineNew), hex(disk) } }));
    std::list<RecordFileEntry> found;
    std::list<QString> paths;
    ASSERT_EQ(storage->queryRecordsOfChannel(gate.DeviceID, 0, 0, INT32_MAX, &found, 4, &paths), 3);
    EXPECT_EQ(paths, std::list<QString>({ untagged, mineOld, mineNew }));
    EXPECT_EQ(QByteArray(found.back().fileName), pathBytes(mineNew));

    int left = -1;
    EXPECT_EQ(storage->removeFile({ disk }, &left), 1);
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(pathState(mineOld).exists);
    EXPECT_FALSE(pathState(RecordTag::PathOf(mineOld)).exists);
    for (const QString &path : { untagged, theirs, theirsBefore, mineNew })
        EXPECT_TRUE(pathState(path).file) << path.toStdString();
    EXPECT_TRUE(pathState(RecordTag::PathOf(theirs)).file);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, SharedDisk, ::testing::Values("", "\xff"), [](const ::testing::TestParamInfo<const char *> &info) {
        return std::string(*info.param ? "NamedWithABadByte" : "Plain");
    });
