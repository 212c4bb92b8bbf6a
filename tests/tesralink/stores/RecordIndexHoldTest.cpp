// Rows of local recordings that the index cannot take when they are written:
// the disk of the application folder full while recordings go to another
// disk, the index held locked by another program while a recording closes or
// for a whole run. They are kept and filed once the index takes writes, the
// host hears of both, and a recording is never filed twice.
#include "StoreFixture.h"
#include "TestPaths.h"
#include "platform/CIniFile.h"
#include "stores/CRecordIndexRebuild.h"
#include "stores/CStorageManager.h"
#include "stores/RecordTag.h"
#include "util/CLibSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

#include <cerrno>
#include <sys/mount.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Warning lines of the stores, caught while a test runs.
QMutex g_warningsMutex;
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void CatchWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "tesralink.stores") {
        QMutexLocker lock(&g_warningsMutex);
        g_warnings.append(text);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

struct RecordIndexHold : StoreTest
{
    QTemporaryDir dataDisk;
    bool mounted = false;

    void SetUp() override
    {
        StoreTest::SetUp();
        {
            QMutexLocker lock(&g_warningsMutex);
            g_warnings.clear();
        }
        g_previousHandler = qInstallMessageHandler(&CatchWarnings);
    }
    void TearDown() override
    {
        CRecordIndexRebuild::Wait();
        StoreTest::TearDown();
        CStorageManager::UnInstance();
        qInstallMessageHandler(g_previousHandler);
        if (mounted)
            ::umount2(home.Path().toLocal8Bit().constData(), MNT_DETACH);
    }
    static QStringList Warnings()
    {
        QMutexLocker lock(&g_warningsMutex);
        return g_warnings;
    }

    QString DbFile() const { return home.FilePath("data/users/alice/storage.db"); }
    QString Recording(const QString &name) const { return dataDisk.filePath("records/Ch1_Gate/" + name); }
    static bool MakeFile(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(QByteArray(5000, 'f')) == 5000;
    }
    static RecordFileEntry Entry(uint32_t begin, uint32_t end, int deviceId = 3, int channel = 1)
    {
        RecordFileEntry e;
        e.deviceId = deviceId;
        e.channel = uint8_t(channel);
        e.wndNo = 0;
        e.recordType = 4;
        e.beginTime = begin;
        e.endTime = end;
        e.fileSize = 5;
        return e;
    }
    // Every row of the path: its open mark and span.
    QList<QStringList> RowsOf(const QString &path) const
    {
        return Rows(DbFile(),
            QStringLiteral("SELECT OpenBy<>0, StartTime, EndTime, DevID, Channel FROM ManualRecord WHERE FilePath='%1'")
                .arg(QString(path).replace("'", "''")));
    }
    int Events(int subType) const
    {
        int n = 0;
        for (const TestEvent &e : events.Events())
            n += e.type == TESRA_EVENT_TEXT && e.subType == subType ? 1 : 0;
        return n;
    }

    // A real full disk: a small tmpfs as the application folder. Needs the
    // right to mount (the tests run as root).
    bool MountSmallDisk()
    {
        const QString config = home.FilePath("config.ini");
        QFile in(config);
        const QByteArray text = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        in.close();
        if (::mount("tmpfs", home.Path().toLocal8Bit().constData(), "tmpfs", 0, "size=4m,mode=0700") != 0)
            return false;
        mounted = true;
        QFile out(config);
        return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
    }
    // Fills the application folder's disk to its last byte.
    bool FillDisk() const
    {
        QFile f(home.FilePath("filler"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(64 * 1024, 'x');
        while (f.write(block) == block.size()) { }
        while (f.write("x", 1) == 1) { }
        return true;
    }

    // Another program takes the files into a write transaction; with a time,
    // it lets them go on its own after it.
    static std::unique_ptr<CChildProgram> Hold(const QString &file, int forMs = -1)
    {
        auto holder = std::make_unique<CChildProgram>();
        QStringList arguments;
        if (forMs >= 0)
            arguments << "--for-ms" << QString::number(forMs);
        arguments << file;
        if (!holder->Start(TestPaths::BuildFile(STORE_HOLDER_PATH), arguments))
            return nullptr;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (holder->Output().find("held") == std::string::npos && std::chrono::steady_clock::now() < deadline
            && !holder->Wait(20ms)) { }
        if (holder->Output().find("held") == std::string::npos) {
            ADD_FAILURE() << holder->Errors();
            return nullptr;
        }
        return holder;
    }
};

} // namespace

TEST_F(RecordIndexHold, RowsAFullDiskRefusesAreKeptAndFiledOnceItHasRoom)
{
    if (!MountSmallDisk())
        GTEST_SKIP() << "no right to mount a small disk";
    LogIn("alice");
    const auto storage = CStorageManager::Instance();
    const QString a = Recording("20240301101500000.h264");
    const QString b = Recording("20240301102000000.h264");
    const QString c = Recording("20240301102500000.h264");
    for (const QString &path : { a, b, c })
        ASSERT_TRUE(MakeFile(path));
    const RecordFileEntry openA = Entry(1709288100, 1709288100);
    ASSERT_TRUE(storage->openRecord(&openA, a));
    ASSERT_TRUE(FillDisk());

    // a closes, b is made whole, c starts: none reaches the index.
    const RecordFileEntry closedA = Entry(1709288100, 1709288400);
    const RecordFileEntry openB = Entry(1709288400, 1709288400);
    const RecordFileEntry closedB = Entry(1709288400, 1709288700);
    const RecordFileEntry openC = Entry(1709288700, 1709288700);
    EXPECT_FALSE(storage->insertRecord(&closedA, a));
    EXPECT_FALSE(storage->openRecord(&openB, b));
    EXPECT_FALSE(storage->insertRecord(&closedB, b));
    EXPECT_FALSE(storage->openRecord(&openC, c));
    EXPECT_EQ(storage->heldRecords(), 3);
    TestEvent held;
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_TEXT, TESRA_TEXT_RECORDS_HELD, 10s, &held));
    EXPECT_NE(held.v[3], 0);
    EXPECT_EQ(Events(TESRA_TEXT_RECORDS_HELD), 1) << "once per loss";
    EXPECT_EQ(Events(TESRA_TEXT_RECORDS_FILED), 0);
    EXPECT_EQ(RowsOf(a), QList<QStringList>({ { "1", "1709288100", "1709288100", "3", "1" } }));
    EXPECT_TRUE(RowsOf(b).isEmpty());
    const QStringList warnings = Warnings();
    EXPECT_TRUE(warnings.filter(b).size() >= 1) << warnings.join('\n').toStdString();

    // Room again: the next overwrite step files them, each once.
    ASSERT_TRUE(QFile::remove(home.FilePath("filler")));
    storage->disksBeingWritten();
    TestEvent filed;
    ASSERT_TRUE(events.WaitFor(TESRA_EVENT_TEXT, TESRA_TEXT_RECORDS_FILED, 10s, &filed));
    EXPECT_EQ(filed.v[2], 3);
    EXPECT_EQ(storage->heldRecords(), 0);
    EXPECT_EQ(RowsOf(a), QList<QStringList>({ { "0", "1709288100", "1709288400", "3", "1" } }));
    EXPECT_EQ(RowsOf(b), QList<QStringList>({ { "0", "1709288400", "1709288700", "3", "1" } }));
    EXPECT_EQ(RowsOf(c), QList<QStringList>({ { "1", "1709288700", "1709288700", "3", "1" } }));
    EXPECT_EQ(Events(TESRA_TEXT_RECORDS_HELD), 1);
    EXPECT_EQ(Events(TESRA_TEXT_RECORDS_FILED), 1);
    EXPECT_TRUE(Warnings().filter("storage index takes writes again").size() == 1)
        << Warnings().join('\n').toStdString();
}

TEST_F(RecordIndexHold, RowsStillKeptAtACleanEndAreFiledWhenTheStoreEnds)
{
    if (!MountSmallDisk())
        GTEST_SKIP() << "no right to mount a small disk";
    LogIn("alice");
    auto storage = CStorageManager::Instance();
    CRecordIndexRebuild::Wait();
    const QString a = Recording("20240301101500000.h264");
    ASSERT_TRUE(MakeFile(a));
    ASSERT_TRUE(FillDisk());
    const RecordFileEntry closedA = Entry(1709288100, 1709288400);
    EXPECT_FALSE(storage->insertRecord(&closedA, a));
    ASSERT_TRUE(QFile::remove(home.FilePath("filler")));
    storage.reset();
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    EXPECT_EQ(RowsOf(a), QList<QStringList>({ { "0", "1709288100", "1709288400", "3", "1" } }));
}

// The close of a recording meets the index locked by another program for
// longer than the busy wait; the program lets go while the close still runs.
TEST_F(RecordIndexHold, ARecordingClosedWhileTheIndexIsLockedIsFiledOnce)
{
    LogIn("alice");
    const auto storage = CStorageManager::Instance();
    const QString a = Recording("20240301101500000.h264");
    ASSERT_TRUE(MakeFile(a));
    const RecordFileEntry openA = Entry(1709288100, 1709288100);
    ASSERT_TRUE(storage->openRecord(&openA, a));

    // The busy wait is 5 s: the lock outlasts the first statement of the
    // close and is let go before a second one would give up.
    auto holder = Hold(DbFile(), 7500);
    ASSERT_TRUE(holder);
    const RecordFileEntry closedA = Entry(1709288100, 1709288400);
    storage->insertRecord(&closedA, a);
    ASSERT_TRUE(holder->Wait(60s));
    // The next write files what the lock kept out.
    const QString b = Recording("20240301102000000.h264");
    ASSERT_TRUE(MakeFile(b));
    const RecordFileEntry openB = Entry(1709288400, 1709288400);
    EXPECT_TRUE(storage->openRecord(&openB, b));
    EXPECT_EQ(storage->heldRecords(), 0);
    EXPECT_EQ(RowsOf(a), QList<QStringList>({ { "0", "1709288100", "1709288400", "3", "1" } }));
}

TEST_F(RecordIndexHold, AnOpenRecordingWhoseFileIsGoneLeavesNoRowAtACleanEnd)
{
    LogIn("alice");
    auto storage = CStorageManager::Instance();
    // The filing at its start holds the store while it runs: its end comes after.
    CRecordIndexRebuild::Wait();
    const QString a = Recording("20240301101500000.h264");
    const QString kept = Recording("20240301102000000.h264");
    ASSERT_TRUE(MakeFile(a));
    ASSERT_TRUE(MakeFile(kept));
    const RecordFileEntry openA = Entry(1709288100, 1709288100);
    const RecordFileEntry openKept = Entry(1709288400, 1709288400);
    ASSERT_TRUE(storage->openRecord(&openA, a));
    ASSERT_TRUE(storage->openRecord(&openKept, kept));
    ASSERT_TRUE(QFile::remove(a));
    storage.reset();
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    EXPECT_TRUE(RowsOf(a).isEmpty());
    EXPECT_EQ(RowsOf(kept).size(), 1);
}

// A run whose index was held locked from its start to its end files nothing;
// the next start files the recordings that run tagged as this installation's.
TEST_F(RecordIndexHold, RecordingsOfARunWithoutItsIndexAreFiledAtTheNextStart)
{
    LogIn("alice");
    const QString records = dataDisk.filePath("records");
    ASSERT_TRUE(
        CIniFile(CLibSettings::ConfigPathIn(home.FilePath("data/users/alice"))).SetString("Path/RecordPath", records));
    const QString mine = records + "/4/20240301101500000.avi";
    const QString theirs = records + "/5/20240301102000000.avi";
    const QString untagged = records + "/6/20240301102500000.avi";
    for (const QString &path : { mine, theirs, untagged })
        ASSERT_TRUE(MakeFile(path));
    ASSERT_NE(CStorageManager::Instance(), nullptr);
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    CRecordIndexRebuild::Wait();

    auto holder = Hold(DbFile());
    ASSERT_TRUE(holder);
    LogIn("alice");
    auto storage = CStorageManager::Instance();
    RecordTag::Tag tag;
    tag.deviceId = 9;
    tag.channel = 2;
    tag.window = 3;
    tag.recordType = 4;
    ASSERT_TRUE(RecordTag::Write(mine, tag));
    RecordFileEntry entry = Entry(1709288100, 1709288400, 9, 2);
    EXPECT_FALSE(storage->insertRecord(&entry, mine));
    tag.installation = "another installation";
    ASSERT_TRUE(RecordTag::Write(theirs, tag));
    storage.reset();
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    holder->Kill();
    ASSERT_TRUE(holder->Wait(30s));

    LogIn("alice");
    storage = CStorageManager::Instance();
    CRecordIndexRebuild::Wait();
    std::list<RecordFileEntry> found;
    std::list<QString> paths;
    ASSERT_EQ(storage->queryRecordsOfChannel(9, 2, 0, INT32_MAX, &found, 0, &paths), 1);
    EXPECT_EQ(paths.front(), mine);
    EXPECT_EQ(found.front().wndNo, 3);
    EXPECT_EQ(found.front().beginTime, 1709288100u);
    EXPECT_TRUE(RowsOf(theirs).isEmpty());
    EXPECT_TRUE(RowsOf(untagged).isEmpty());
    // Filed once: a later start finds its row.
    storage.reset();
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    LogIn("alice");
    CStorageManager::Instance();
    CRecordIndexRebuild::Wait();
    EXPECT_EQ(RowsOf(mine).size(), 1);
}

// The record folder moved elsewhere and the new place set as the record
// path: what lies there is filed in that run, and the host hears when that
// has ended. The rows of the recordings it holds follow them; the row of a
// recording whose disk is away (found nowhere) stays for when it is back.
TEST_F(RecordIndexHold, ARecordFolderMovedAndSetAgainIsFiledInThatRun)
{
    LogIn("alice");
    const auto storage = CStorageManager::Instance();
    CRecordIndexRebuild::Wait();
    const QString records = dataDisk.filePath("records");
    const QString moved = dataDisk.filePath("moved");
    const QString usb = dataDisk.filePath("usb");
    QByteArray path = records.toLocal8Bit();
    ASSERT_EQ(Tesra_Client_RecordPath(path.data(), 1), 1);
    const QString a = records + "/Ch2_Gate/20240301101500000.h264";
    const QString b = records + "/4/20240301102000000.avi";
    const QString neverFiled = records + "/4/20240301102500000.avi";
    const QString away = usb + "/records/Ch2_Gate/20240301090000000.h264";
    RecordTag::Tag tag;
    tag.deviceId = 3;
    tag.channel = 1;
    tag.recordType = 4;
    for (const QString &file : { a, b, neverFiled, away }) {
        ASSERT_TRUE(MakeFile(file));
        ASSERT_TRUE(RecordTag::Write(file, tag));
    }
    for (const QString &file : { a, b, away }) {
        const RecordFileEntry entry = Entry(1709288100, 1709288400);
        ASSERT_TRUE(storage->insertRecord(&entry, file));
    }
    ASSERT_TRUE(QDir(usb).removeRecursively());
    ASSERT_TRUE(QDir().rename(records, moved));

    events.Clear();
    path = moved.toLocal8Bit();
    ASSERT_EQ(Tesra_Client_RecordPath(path.data(), 1), 1);
    TestEvent ended;
    ASSERT_TRUE(events.WaitFor(
        [](const TestEvent &e) {
            return e.type == TESRA_EVENT_TEXT && e.subType == TESRA_TEXT_RECORDS_FILING && e.v[2] == 0;
        },
        30s, &ended));
    EXPECT_EQ(ended.v[3], 3);
    std::list<RecordFileEntry> found;
    std::list<QString> paths;
    EXPECT_EQ(storage->queryRecordsOfChannel(3, 1, 0, INT32_MAX, &found, 0, &paths), 3);
    paths.sort();
    EXPECT_EQ(QStringList(paths.begin(), paths.end()),
        QStringList({ moved + "/4/20240301102000000.avi", moved + "/4/20240301102500000.avi",
            moved + "/Ch2_Gate/20240301101500000.h264" }));
    EXPECT_TRUE(RowsOf(a).isEmpty());
    EXPECT_TRUE(RowsOf(b).isEmpty());
    EXPECT_EQ(RowsOf(away).size(), 1);

    // So with a recording disk whose folder moved and which is set anew: the
    // row follows the recording onto the new disk, which its overwrite counts.
    const QString diskD = dataDisk.filePath("d");
    const QString diskE = dataDisk.filePath("e");
    const QString onDisk = "/Records/Local Records/Ch2_Gate/20240301110000000.h264";
    Tesra_RecordSettingsInfo settings;
    settings.Disks = { diskD.toStdString() };
    ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
    CRecordIndexRebuild::Wait();
    ASSERT_TRUE(MakeFile(diskD + onDisk));
    ASSERT_TRUE(RecordTag::Write(diskD + onDisk, tag));
    const RecordFileEntry entry = Entry(1709290800, 1709291100);
    ASSERT_TRUE(storage->insertRecord(&entry, diskD + onDisk));
    ASSERT_TRUE(QDir().rename(diskD, diskE));
    events.Clear();
    settings.Disks = { diskE.toStdString() };
    ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
    CRecordIndexRebuild::Wait();
    EXPECT_TRUE(RowsOf(diskD + onDisk).isEmpty());
    EXPECT_EQ(
        Rows(DbFile(), QStringLiteral("SELECT FileDriver FROM ManualRecord WHERE FilePath='%1'").arg(diskE + onDisk)),
        QList<QStringList>({ { diskE } }));
}

// A run whose index was held locked by another program from its start to its
// end: the recording in a host's own folder (no record folder) is filed at
// the next start, as is the one in the record folder, and the note of that
// folder is forgotten once it was looked through.
TEST_F(RecordIndexHold, ARecordingInAHostsOwnFolderIsFiledAtTheNextStart)
{
    const QString config = CLibSettings::ConfigPathIn(home.FilePath("data/users/alice"));
    LogIn("alice");
    ASSERT_TRUE(CIniFile(config).SetString("Path/RecordPath", dataDisk.filePath("records")));
    ASSERT_NE(CStorageManager::Instance(), nullptr);
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    CRecordIndexRebuild::Wait();

    const QString own = dataDisk.filePath("own/7/20240301101500000.avi");
    const QString inRecords = Recording("20240301102000000.h264");
    auto holder = Hold(DbFile());
    ASSERT_TRUE(holder);
    LogIn("alice");
    auto storage = CStorageManager::Instance();
    CRecordIndexRebuild::Wait();
    RecordTag::Tag tag;
    tag.deviceId = 9;
    tag.channel = 2;
    tag.window = 6;
    tag.recordType = 4;
    for (const QString &path : { own, inRecords }) {
        ASSERT_TRUE(MakeFile(path));
        ASSERT_TRUE(RecordTag::Write(path, tag));
        const RecordFileEntry entry = Entry(1709288100, 1709288400, 9, 2);
        EXPECT_FALSE(storage->insertRecord(&entry, path));
    }
    storage.reset();
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    holder->Kill();
    ASSERT_TRUE(holder->Wait(30s));
    EXPECT_EQ(CIniFile(config).StringList("Record/UnfiledFolders"), QStringList({ dataDisk.filePath("own/7") }));

    LogIn("alice");
    storage = CStorageManager::Instance();
    CRecordIndexRebuild::Wait();
    std::list<RecordFileEntry> found;
    std::list<QString> paths;
    EXPECT_EQ(storage->queryRecordsOfChannel(9, 2, 0, INT32_MAX, &found, 0, &paths), 2);
    EXPECT_EQ(RowsOf(own).size(), 1);
    EXPECT_EQ(RowsOf(inRecords).size(), 1);
    EXPECT_FALSE(CIniFile(config).Contains("Record/UnfiledFolders"));
}

// The same while the disk of the application folder is full to the store's
// end: the folder cannot be noted either, so the log and the host hear which
// recording a search will not find, and where it lies.
TEST_F(RecordIndexHold, ARecordingInAHostsOwnFolderThatCannotBeFiledIsNamedAtTheEnd)
{
    if (!MountSmallDisk())
        GTEST_SKIP() << "no right to mount a small disk";
    LogIn("alice");
    ASSERT_TRUE(CIniFile(CLibSettings::ConfigPathIn(home.FilePath("data/users/alice")))
                    .SetString("Path/RecordPath", dataDisk.filePath("records")));
    auto storage = CStorageManager::Instance();
    CRecordIndexRebuild::Wait();
    const QString ownFolder = dataDisk.filePath("own/7");
    const QString own = ownFolder + "/20240301101500000.avi";
    const QString inRecords = Recording("20240301102000000.h264");
    for (const QString &path : { own, inRecords })
        ASSERT_TRUE(MakeFile(path));
    ASSERT_TRUE(FillDisk());
    for (const QString &path : { own, inRecords }) {
        const RecordFileEntry entry = Entry(1709288100, 1709288400);
        EXPECT_FALSE(storage->insertRecord(&entry, path));
    }
    QMutex textsMutex;
    QStringList texts;
    events.SetReaction([&](const TestEvent &e) {
        if (e.type == TESRA_EVENT_TEXT && e.subType == TESRA_TEXT_FOR_OPERATOR && e.v[3] != 0) {
            QMutexLocker lock(&textsMutex);
            texts.append(QString::fromUtf8(reinterpret_cast<const char *>(e.v[3])));
        }
    });
    storage.reset();
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    events.SetReaction(nullptr);
    QMutexLocker lock(&textsMutex);
    ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts[0].contains(ownFolder) && texts[0].contains("20240301101500000.avi")) << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains("20240301102000000")) << texts[0].toStdString();
    EXPECT_EQ(Warnings().filter(texts[0]).size(), 1) << Warnings().join('\n').toStdString();
    EXPECT_EQ(Warnings().filter("the next start files them from their tags").size(), 1)
        << Warnings().join('\n').toStdString();
}

// Recordings started and stopped at once while the disk of the application
// folder is full: their open rows are kept in memory and their tags written;
// the writer removes a file that got nothing, and the program ends before the
// stop is filed. No tag outlives its recording; a kept one's tag stays.
TEST_F(RecordIndexHold, NoTagOutlivesARecordingWhoseRowWasKept)
{
    if (!MountSmallDisk())
        GTEST_SKIP() << "no right to mount a small disk";
    LogIn("alice");
    auto storage = CStorageManager::Instance();
    CRecordIndexRebuild::Wait();
    const QString gone = Recording("20240301101500000.h264");
    const QString kept = Recording("20240301102000000.h264");
    ASSERT_TRUE(FillDisk());
    RecordTag::Tag tag;
    tag.deviceId = 3;
    tag.channel = 1;
    for (const QString &path : { gone, kept }) {
        ASSERT_TRUE(MakeFile(path));
        const RecordFileEntry open = Entry(1709288100, 1709288100);
        EXPECT_FALSE(storage->openRecord(&open, path));
        ASSERT_TRUE(RecordTag::Write(path, tag));
    }
    ASSERT_TRUE(QFile::remove(gone));
    storage.reset();
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    EXPECT_FALSE(QFile::exists(RecordTag::PathOf(gone)));
    EXPECT_TRUE(QFile::exists(RecordTag::PathOf(kept)));
}

// Tags whose recordings are gone are cleaned where it is safe: those of
// recordings a killed program left open (the file gone, or holding nothing),
// the one of a row the overwrite finds without its file, and at the start's
// filing this installation's tags in the record folders that no row names and
// whose recording has been gone a while. A fresh one (its recording may not
// have made its file yet) and another installation's stay.
TEST_F(RecordIndexHold, TagsWhoseRecordingsAreGoneAreCleanedWhereItIsSafe)
{
    const QString config = CLibSettings::ConfigPathIn(home.FilePath("data/users/alice"));
    const QString disk = dataDisk.filePath("disk");
    LogIn("alice");
    ASSERT_TRUE(CIniFile(config).SetString("Path/RecordPath", dataDisk.filePath("records")));
    Tesra_RecordSettingsInfo settings;
    settings.Disks = { disk.toStdString() };
    ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
    auto storage = CStorageManager::Instance();
    CRecordIndexRebuild::Wait();
    RecordTag::Tag tag;
    tag.deviceId = 3;
    tag.channel = 1;
    const auto tagged = [&](const QString &path, int bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(QByteArray(bytes, 'f')) == bytes && RecordTag::Write(path, tag);
    };
    const auto age = [](const QString &path) {
        QFile f(RecordTag::PathOf(path));
        return f.open(QIODevice::ReadWrite)
            && f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    };
    // Left open by a program that was killed.
    const QString leftGone = Recording("20240301101500000.h264");
    const QString leftEmpty = Recording("20240301102000000.h264");
    for (const QString &path : { leftGone, leftEmpty }) {
        ASSERT_TRUE(tagged(path, path == leftEmpty ? 100 : 5000));
        const RecordFileEntry open = Entry(1709288100, 1709288100);
        ASSERT_TRUE(storage->openRecord(&open, path));
        Rows(DbFile(), QStringLiteral("UPDATE ManualRecord SET OpenBy=99999999 WHERE FilePath='%1'").arg(path));
    }
    ASSERT_TRUE(QFile::remove(leftGone));
    EXPECT_EQ(storage->recoverOpenRecordings(), 0);
    // The overwrite meets a row whose file is gone.
    const QString overwritten = disk + "/Records/Local Records/Ch2_Gate/20240301080000000.h264";
    const QString newest = disk + "/Records/Local Records/Ch2_Gate/20240301081000000.h264";
    for (const QString &path : { overwritten, newest }) {
        ASSERT_TRUE(tagged(path, 5000));
        const RecordFileEntry entry = Entry(1709280000, 1709280600);
        ASSERT_TRUE(storage->insertRecord(&entry, path));
    }
    ASSERT_TRUE(QFile::remove(overwritten));
    storage->removeFile({ disk });
    // Left in the record folder without a row or a recording.
    const QString orphan = Recording("20240301103000000.h264");
    const QString fresh = Recording("20240301103500000.h264");
    const QString foreign = Recording("20240301104000000.h264");
    for (const QString &path : { orphan, fresh, foreign }) {
        if (path == foreign)
            tag.installation = "another installation";
        ASSERT_TRUE(tagged(path, 5000));
        ASSERT_TRUE(QFile::remove(path));
        if (path != fresh)
            ASSERT_TRUE(age(path));
    }
    storage.reset();
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    LogIn("alice");
    storage = CStorageManager::Instance();
    CRecordIndexRebuild::Wait();

    for (const QString &path : { leftGone, leftEmpty, overwritten, orphan }) {
        EXPECT_FALSE(QFile::exists(RecordTag::PathOf(path))) << path.toStdString();
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    }
    for (const QString &path : { fresh, foreign, newest })
        EXPECT_TRUE(QFile::exists(RecordTag::PathOf(path))) << path.toStdString();
}
