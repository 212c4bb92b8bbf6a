// Rows of local recordings that the index cannot take when they are written:
// the disk of the application folder full while recordings go to another
// disk, the index held locked by another program while a recording closes or
// for a whole run. They are kept and filed once the index takes writes, the
// host hears of both, and a recording is never filed twice.
//
// Whose recordings are whose (RecordOwner): a recording belongs to the
// account, the machine and the installation's folder on it that made it,
// whatever shares its record folder (two accounts of one installation, an
// application folder copied to a second machine), and stays theirs after a
// reinstall into the same folder, a lost or another config.ini, and an
// installation id first needed while the application disk is full.
#include "CNoLinkDisk.h"
#include "CSmallDisk.h"
#include "StoreFixture.h"
#include "TestPaths.h"
#include "platform/CIniFile.h"
#include "stores/CRecordIndexRebuild.h"
#include "stores/CRecordSettingsStore.h"
#include "stores/CStorageManager.h"
#include "stores/RecordTag.h"
#include "util/CLibSettings.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The texts for the operator (7, 1) the host hears while it lives.
class COperatorTexts
{
public:
    explicit COperatorTexts(CEventRecorder &events)
        : m_events(events)
    {
        events.SetReaction([this](const TestEvent &e) {
            if (e.type == TESRA_EVENT_TEXT && e.subType == TESRA_TEXT_FOR_OPERATOR && e.v[3] != 0) {
                QMutexLocker lock(&m_mutex);
                m_texts.append(QString::fromUtf8(reinterpret_cast<const char *>(e.v[3])));
            }
        });
    }
    ~COperatorTexts() { m_events.SetReaction(nullptr); }
    QStringList Take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_texts, QStringList());
    }

private:
    CEventRecorder &m_events;
    QMutex m_mutex;
    QStringList m_texts;
};

// Warning lines of the stores, caught while a test runs.
QMutex g_warningsMutex;
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

QStringList g_infos;

void CatchWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if ((type == QtWarningMsg || type == QtInfoMsg) && context.category
        && QByteArray(context.category) == "tesralink.stores") {
        QMutexLocker lock(&g_warningsMutex);
        (type == QtWarningMsg ? g_warnings : g_infos).append(text);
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
            g_infos.clear();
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
    // The info lines of the stores said since the last call.
    static QStringList TakeInfos()
    {
        QMutexLocker lock(&g_warningsMutex);
        return std::exchange(g_infos, QStringList());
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

    // Logs alice in with the disk as her recording disk and, when given, the
    // record path; her index, once the filing at its start has ended.
    std::shared_ptr<CStorageManager> LogInWithDisk(const QString &disk, const QString &recordPath = QString())
    {
        LogIn("alice");
        if (!recordPath.isEmpty()) {
            EXPECT_TRUE(CIniFile(CLibSettings::ConfigPathIn(home.FilePath("data/users/alice")))
                            .SetString("Path/RecordPath", recordPath));
        }
        Tesra_RecordSettingsInfo settings;
        settings.Disks = { disk.toStdString() };
        EXPECT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
        auto storage = CStorageManager::Instance();
        CRecordIndexRebuild::Wait();
        return storage;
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
        if (!StartAndAwait(*holder, TestPaths::BuildFile(STORE_HOLDER_PATH), arguments, "held")) {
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
// the next start files the recordings that run tagged as this account's on
// this machine, not another machine's.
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
    tag.machine = "another machine";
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
    // The folder just set is looked through on a worker: the recordings below
    // play those of a run before, made after that.
    CRecordIndexRebuild::Wait();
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

// The overwrite deletes a recording while the application disk is full, so
// the index keeps its row until it takes writes. A copy of that recording in
// a folder then set as the record path is a recording of its own: it gets
// its own row, which the deleted file's, dropped later, does not take along.
TEST_F(RecordIndexHold, ACopyOfARecordingTheOverwriteDeletedKeepsItsOwnRow)
{
    if (!MountSmallDisk())
        GTEST_SKIP() << "no right to mount a small disk";
    const QString disk = dataDisk.filePath("disk");
    const QString copy = dataDisk.filePath("copy");
    const QString name = "/Ch2_Gate/20240301080000000.h264";
    const QString deleted = disk + "/Records/Local Records" + name;
    const QString newest = disk + "/Records/Local Records/Ch2_Gate/20240301081000000.h264";
    const auto storage = LogInWithDisk(disk);
    RecordTag::Tag tag;
    tag.deviceId = 3;
    tag.channel = 1;
    for (const QString &path : { deleted, newest }) {
        ASSERT_TRUE(MakeFile(path));
        ASSERT_TRUE(RecordTag::Write(path, tag));
        const RecordFileEntry entry = Entry(path == deleted ? 1709280000 : 1709280600, 1709281200);
        ASSERT_TRUE(storage->insertRecord(&entry, path));
    }
    ASSERT_TRUE(MakeFile(copy + name));
    ASSERT_TRUE(RecordTag::Write(copy + name, tag));

    ASSERT_TRUE(FillDisk());
    EXPECT_EQ(storage->removeFile({ disk }), 1);
    ASSERT_FALSE(QFile::exists(deleted));
    ASSERT_EQ(RowsOf(deleted).size(), 1);
    ASSERT_TRUE(QFile::remove(home.FilePath("filler")));

    QByteArray path = copy.toLocal8Bit();
    ASSERT_EQ(Tesra_Client_RecordPath(path.data(), 1), 1);
    CRecordIndexRebuild::Wait();
    // The next write takes the rows the overwrite left.
    const QString next = disk + "/Records/Local Records/Ch2_Gate/20240301082000000.h264";
    ASSERT_TRUE(MakeFile(next));
    const RecordFileEntry entry = Entry(1709281200, 1709281800);
    ASSERT_TRUE(storage->insertRecord(&entry, next));
    EXPECT_TRUE(RowsOf(deleted).isEmpty());
    EXPECT_EQ(RowsOf(copy + name).size(), 1);
}

// Each overwrite step that deletes says in one line how many recordings it
// deleted and how much room that gave, on which disk; a step that deletes
// nothing says nothing.
TEST_F(RecordIndexHold, AnOverwriteThatDeletesSaysHowManyHowMuchAndWhere)
{
    const QString first = dataDisk.filePath("first");
    const QString second = dataDisk.filePath("second");
    const auto storage = LogInWithDisk(first);
    const auto record = [&](const QString &disk, const QString &name, uint32_t kib) {
        const QString path = disk + "/Records/Local Records/Ch2_Gate/" + name + ".h264";
        ASSERT_TRUE(MakeFile(path));
        RecordTag::Tag tag;
        tag.deviceId = 3;
        ASSERT_TRUE(RecordTag::Write(path, tag));
        RecordFileEntry entry = Entry(1709280000, 1709280600);
        entry.fileSize = kib;
        ASSERT_TRUE(storage->insertFoundRecord(&entry, path, { first, second }));
    };
    record(first, "20240301080000000", 2048);
    record(first, "20240301081000000", 1024);
    record(first, "20240301082000000", 512);
    record(second, "20240301083000000", 300);
    record(second, "20240301084000000", 300);
    TakeInfos();

    EXPECT_EQ(storage->removeFile({ first, second }), 3);
    EXPECT_EQ(TakeInfos().filter("Overwrite"),
        QStringList({ QStringLiteral("Overwrite deleted this account's oldest recordings for room: 2 recordings "
                                     "(3.0 MiB) on %1, 1 recordings (0.3 MiB) on %2")
                          .arg(first, second) }));
    EXPECT_EQ(storage->removeFile({ first, second }), 0);
    EXPECT_TRUE(TakeInfos().filter("Overwrite").isEmpty());
}

// A run whose index was held locked by another program from its start to its
// end: the recording in a host's own folder (no record folder) is filed at
// the next start, as is the one in the record folder, and the note of that
// folder is forgotten once it was looked through. Another account's
// recording in that folder stays its own.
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
    const QString bobs = dataDisk.filePath("own/7/20240301103000000.avi");
    ASSERT_TRUE(MakeFile(bobs));
    tag.account = "users/bob";
    ASSERT_TRUE(RecordTag::Write(bobs, tag));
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
    EXPECT_TRUE(RowsOf(bobs).isEmpty());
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
    std::optional<COperatorTexts> told(std::in_place, events);
    storage.reset();
    CDataCenter::UnInstance();
    CStorageManager::UnInstance();
    const QStringList texts = told->Take();
    told.reset();
    ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts[0].contains(ownFolder) && texts[0].contains("20240301101500000.avi")) << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains("20240301102000000")) << texts[0].toStdString();
    EXPECT_EQ(Warnings().filter(texts[0]).size(), 1) << Warnings().join('\n').toStdString();
    EXPECT_EQ(Warnings().filter("the next start files them from their tags").size(), 1)
        << Warnings().join('\n').toStdString();
}

// The same at the library's end: the host hears it before Tesra_Client_UnInit
// returns (the index ended after the host stopped being told, and only the
// log had it).
TEST_F(RecordIndexHold, ARecordingThatCannotBeFiledReachesTheHostAtTheLibrarysEnd)
{
    if (!MountSmallDisk())
        GTEST_SKIP() << "no right to mount a small disk";
    ASSERT_EQ(Tesra_Client_Init(0, &CEventRecorder::Callback, events.UserValue(), 0), 0);
    auto end = qScopeGuard([] { Tesra_Client_UnInit(); });
    LogIn("alice");
    auto storage = CStorageManager::Instance();
    CRecordIndexRebuild::Wait();
    const QString ownFolder = dataDisk.filePath("own/7");
    const QString own = ownFolder + "/20240301101500000.avi";
    ASSERT_TRUE(MakeFile(own));
    ASSERT_TRUE(FillDisk());
    const RecordFileEntry entry = Entry(1709288100, 1709288400);
    EXPECT_FALSE(storage->insertRecord(&entry, own));
    storage.reset();
    std::optional<COperatorTexts> told(std::in_place, events);
    end.dismiss();
    Tesra_Client_UnInit();
    const QStringList texts = told->Take();
    told.reset();
    ASSERT_EQ(texts.size(), 1) << Warnings().join('\n').toStdString();
    EXPECT_TRUE(texts[0].contains(ownFolder) && texts[0].contains("20240301101500000.avi")) << texts[0].toStdString();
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
// filing this account's tags in the record folders that no row names and
// whose recording has been gone a while. A fresh one (its recording may not
// have made its file yet) and those of another account or machine stay.
TEST_F(RecordIndexHold, TagsWhoseRecordingsAreGoneAreCleanedWhereItIsSafe)
{
    const QString disk = dataDisk.filePath("disk");
    auto storage = LogInWithDisk(disk, dataDisk.filePath("records"));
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
    // Another account's of this installation, and this account's name on
    // another machine: not this account's to clean.
    const QString otherAccount = Recording("20240301104000000.h264");
    const QString otherMachine = Recording("20240301104500000.h264");
    for (const QString &path : { orphan, fresh, otherAccount, otherMachine }) {
        if (path == otherAccount)
            tag.account = "users/bob";
        if (path == otherMachine) {
            tag.account.clear();
            tag.machine = "another machine";
        }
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
    for (const QString &path : { fresh, otherAccount, otherMachine, newest })
        EXPECT_TRUE(QFile::exists(RecordTag::PathOf(path))) << path.toStdString();
}

// Both disks full at once: the application disk refuses the row of the
// running recording, and the record disk needs room. That kept row is the
// record disk's newest, so every filed recording may go. The rows of the
// files deleted, which the full index cannot drop, are not looked at again:
// the next step goes on to the files after them. They leave the index once
// it takes writes.
TEST_F(RecordIndexHold, WithBothDisksFullTheOverwriteTakesEveryFiledRecordingOnce)
{
    if (!MountSmallDisk())
        GTEST_SKIP() << "no right to mount a small disk";
    const QString disk = dataDisk.path();
    CRecordSettingsStore::Instance()->SetRecordSettings(0, 30, true, { disk.toStdString() });
    const auto settingsBack
        = qScopeGuard([] { CRecordSettingsStore::Instance()->SetRecordSettings(5000, 0, false, {}); });
    LogIn("alice");
    const auto storage = CStorageManager::Instance();
    QStringList filed;
    for (int i = 0; i < 12; ++i) {
        filed.append(Recording(QStringLiteral("2024030110%100000.h264").arg(i, 2, 10, QLatin1Char('0'))));
        ASSERT_TRUE(MakeFile(filed.last()));
        const RecordFileEntry closed = Entry(1709287200 + 60 * i, 1709287260 + 60 * i);
        ASSERT_TRUE(storage->insertRecord(&closed, filed.last()));
    }
    ASSERT_TRUE(FillDisk());
    const QString running = Recording("20240301103000000.h264");
    ASSERT_TRUE(MakeFile(running));
    const RecordFileEntry open = Entry(1709289000, 1709289000);
    EXPECT_FALSE(storage->openRecord(&open, running));
    ASSERT_EQ(storage->heldRecords(), 1);

    EXPECT_EQ(storage->removeFile({ disk }), 10);
    EXPECT_EQ(storage->removeFile({ disk }), 2);
    EXPECT_EQ(storage->removeFile({ disk }), 0);
    for (const QString &path : filed)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFile::exists(running));
    EXPECT_EQ(RowsOf(filed[0]).size(), 1) << "the full index keeps the row";

    ASSERT_TRUE(QFile::remove(home.FilePath("filler")));
    storage->disksBeingWritten();
    EXPECT_EQ(storage->heldRecords(), 0);
    for (const QString &path : filed)
        EXPECT_TRUE(RowsOf(path).isEmpty()) << path.toStdString();
    EXPECT_EQ(RowsOf(running).size(), 1);
}

namespace {

// The shared record disk is the test's data disk; each account records
// device 1's channel 0 into its record folder. The machine is named by the
// test (TESRA_MACHINE_ID), never the host's own.
struct RecordOwner : RecordIndexHold
{
    void SetUp() override
    {
        RecordIndexHold::SetUp();
        UseMachine("machine-one");
    }
    void TearDown() override
    {
        RecordIndexHold::TearDown();
        qunsetenv("TESRA_MACHINE_ID");
    }
    static void UseMachine(const QByteArray &machine) { qputenv("TESRA_MACHINE_ID", machine); }

    QString Disk() const { return dataDisk.path(); }
    QString RecordingOf(const QString &camera, const QString &time) const
    {
        return Disk() + "/Records/Local Records/Ch1_" + camera + "/" + time + ".avi";
    }
    // Logs the user in with the camera among its devices and the shared disk
    // among its record disks; the camera's device id.
    int LogInWith(const QByteArray &user, const QByteArray &camera)
    {
        LogIn(user);
        EXPECT_TRUE(
            CIniFile(CLibSettings::ConfigPathIn(CDataCenter::UserFolder())).SetStringList("Record/Disks", { Disk() }));
        for (const Tesra_DeviceInfo &device : Devices()->storedDevices()) {
            if (QByteArray(device.Name) == camera)
                return device.DeviceID;
        }
        Tesra_DeviceInfo device = Device(camera);
        EXPECT_TRUE(Devices()->insertDevice(&device, true));
        return device.DeviceID;
    }
    // A recording of the logged-in account, tagged as the library tags it,
    // finished an hour ago; `writing`: its program wrote it just now.
    static void Record(const QString &path, int deviceId, bool writing = false)
    {
        ASSERT_TRUE(MakeFile(path));
        RecordTag::Tag tag;
        tag.deviceId = deviceId;
        tag.recordType = 4;
        ASSERT_TRUE(RecordTag::Write(path, tag));
        QFile file(path);
        ASSERT_TRUE(writing
            || (file.open(QIODevice::ReadWrite)
                && file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime)));
    }
    // The index opens (and files what it finds), or ends.
    static std::shared_ptr<CStorageManager> Open()
    {
        auto storage = CStorageManager::Instance();
        CRecordIndexRebuild::Wait();
        return storage;
    }
    static void End()
    {
        CDataCenter::UnInstance();
        CStorageManager::UnInstance();
        CRecordIndexRebuild::Wait();
    }
    // The paths a search of the device's channel 0 lists, one a line.
    static std::string Found(CStorageManager &storage, int deviceId)
    {
        std::list<RecordFileEntry> found;
        std::list<QString> paths;
        storage.queryRecordsOfChannel(deviceId, 0, 0, INT32_MAX, &found, 0, &paths);
        return Lines(QStringList(paths.begin(), paths.end()));
    }
    static std::string Lines(const QStringList &paths) { return paths.join('\n').toStdString(); }
    int Overwrite(CStorageManager &storage) const { return storage.removeFile({ Disk() }); }
    static bool Exists(const QString &path) { return QFile::exists(path); }
    // The programs start again in the same application folder, reached
    // through a link to the folder that holds it: the same place once links
    // are resolved. (A new process reads config.ini anew; this one does where
    // its path is spelled otherwise.)
    void StartThroughALink()
    {
        const QFileInfo folder(home.Path());
        const QString link = links.filePath("apps");
        ASSERT_TRUE(QFile::link(folder.path(), link));
        qputenv("TESRA_HOME", QDir::toNativeSeparators(link + "/" + folder.fileName()).toUtf8());
    }
    QTemporaryDir links;

    // Copies an application folder's files (not the folder itself).
    static void CopyTree(const QString &from, const QString &to)
    {
        QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + file.mid(from.size());
            QDir().mkpath(QFileInfo(target).path());
            QFile::remove(target);
            ASSERT_TRUE(QFile::copy(file, target)) << file.toStdString();
        }
    }
};

} // namespace

// Two operator accounts of one installation record into one folder: each
// files, finds and overwrites only its own recordings, though both cameras
// have device id 1.
TEST_F(RecordOwner, TwoAccountsOfOneInstallationKeepToTheirOwnRecordings)
{
    const int gate = LogInWith("alice", "Gate");
    const QString aliceOld = RecordingOf("Gate", "20240301100000000");
    const QString aliceNew = RecordingOf("Gate", "20240301110000000");
    Record(aliceOld, gate);
    Record(aliceNew, gate);
    EXPECT_EQ(Found(*Open(), gate), Lines({ aliceOld, aliceNew }));
    End();

    const int yard = LogInWith("bob", "Yard");
    ASSERT_EQ(yard, gate);
    const QString bobOld = RecordingOf("Yard", "20240301120000000");
    const QString bobNew = RecordingOf("Yard", "20240301130000000");
    Record(bobOld, yard);
    Record(bobNew, yard);
    auto storage = Open();
    EXPECT_EQ(Found(*storage, yard), Lines({ bobOld, bobNew }));
    EXPECT_EQ(Rows(home.FilePath("data/users/bob/storage.db"), "SELECT count(*) FROM ManualRecord"),
        QList<QStringList>({ { "2" } }));
    EXPECT_EQ(Overwrite(*storage), 1);
    EXPECT_FALSE(Exists(bobOld));
    EXPECT_TRUE(Exists(aliceOld) && Exists(aliceNew));
    storage.reset();
    End();

    LogInWith("alice", "Gate");
    storage = Open();
    EXPECT_EQ(Found(*storage, gate), Lines({ aliceOld, aliceNew }));
    EXPECT_EQ(Overwrite(*storage), 1);
    EXPECT_FALSE(Exists(aliceOld));
    EXPECT_TRUE(Exists(bobNew));
}

namespace {

enum class Return { Reinstalled, ConfigLost, AnotherConfig };

struct RecordOwnerReturns : RecordOwner, ::testing::WithParamInterface<Return>
{
};

} // namespace

// The account's earlier recordings on this machine, one of them never filed
// (its run ended while the index refused it), after the programs come back
// into the same application folder with another installation id: installed
// anew with only the record disk kept (the operator adds the camera and the
// disk again), or with the user data kept and config.ini lost or taken from
// another copy. All three are found again and the older two overwritten as
// before.
TEST_P(RecordOwnerReturns, EarlierRecordingsOfTheAccountStayItsOwn)
{
    const int gate = LogInWith("alice", "Gate");
    const QString first = RecordingOf("Gate", "20240301100000000");
    const QString second = RecordingOf("Gate", "20240301110000000");
    const QString unfiled = RecordingOf("Gate", "20240301120000000");
    Record(first, gate);
    Record(second, gate);
    Open();
    Record(unfiled, gate);
    End();
    const QString before = CLibSettings::InstallationId(false);
    ASSERT_FALSE(before.isEmpty());

    if (GetParam() == Return::Reinstalled)
        ASSERT_TRUE(QDir(home.Path()).removeRecursively() && QDir().mkpath(home.Path()));
    QFile config(home.FilePath("config.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(config.write(home.Silent().ConfigText().toUtf8()) > 0);
    config.close();
    if (GetParam() == Return::AnotherConfig)
        ASSERT_TRUE(CIniFile(home.FilePath("config.ini"))
                        .SetString("Local/InstallationId", "0b7c1e52-8f0d-4c1a-9d0e-3a5b6c7d8e9f"));
    StartThroughALink();
    EXPECT_EQ(LogInWith("alice", "Gate"), gate);
    EXPECT_NE(CLibSettings::InstallationId(), before);
    auto storage = Open();
    EXPECT_EQ(Found(*storage, gate), Lines({ first, second, unfiled }));
    EXPECT_EQ(Overwrite(*storage), 2);
    EXPECT_FALSE(Exists(first) || Exists(second));
    EXPECT_TRUE(Exists(unfiled));
    storage.reset();
    End();
}

INSTANTIATE_TEST_SUITE_P(Stores, RecordOwnerReturns,
    ::testing::Values(Return::Reinstalled, Return::ConfigLost, Return::AnotherConfig),
    [](const ::testing::TestParamInfo<Return> &info) {
        switch (info.param) {
        case Return::Reinstalled:
            return std::string("Reinstalled");
        case Return::ConfigLost:
            return std::string("ConfigLost");
        case Return::AnotherConfig:
            return std::string("AnotherConfig");
        }
        return std::string();
    });

// An installation from before the tags: its id is first needed while the
// application disk is full, so none can be stored. The recording made then,
// whose row the full disk refused, is filed at the next start.
TEST_F(RecordOwner, ARecordingMadeBeforeAnIdCouldBeStoredIsFiledAtTheNextStart)
{
    if (!MountSmallDisk())
        GTEST_SKIP() << "no right to mount a small disk";
    const int gate = LogInWith("alice", "Gate");
    auto storage = Open();
    ASSERT_TRUE(FillDisk());
    const QString made = RecordingOf("Gate", "20240301100000000");
    Record(made, gate);
    RecordFileEntry entry = Entry(1709287200, 1709287500, gate, 0);
    EXPECT_FALSE(storage->insertRecord(&entry, made));
    storage.reset();
    End();
    ASSERT_TRUE(QFile::remove(home.FilePath("filler")));
    EXPECT_TRUE(CIniFile(home.FilePath("config.ini")).String("Local/InstallationId").isEmpty());

    LogInWith("alice", "Gate");
    storage = Open();
    EXPECT_EQ(Found(*storage, gate), Lines({ made }));
    storage.reset();
    End();
}

// An application folder copied to a second machine; both record into one
// folder of a shared disk with the same installation id. Each files, finds
// and overwrites only what it recorded.
TEST_F(RecordOwner, ACopiedApplicationFolderOnAnotherMachineKeepsToItsOwn)
{
    const int gate = LogInWith("alice", "Gate");
    Open();
    End();
    // The installation has its id (it has recorded before) when it is copied.
    ASSERT_FALSE(CLibSettings::InstallationId().isEmpty());
    std::optional<CTempHome> copy;
    copy.emplace();
    CopyTree(home.Path(), copy->Path());
    const auto onMachine = [&](const QByteArray &machine, const QString &folder) {
        UseMachine(machine);
        qputenv("TESRA_HOME", QDir::toNativeSeparators(folder).toUtf8());
        LogInWith("alice", "Gate");
    };
    const QString oneOld = RecordingOf("Gate", "20240301100000000");
    const QString oneNew = RecordingOf("Gate", "20240301110000000");
    const QString twoOld = RecordingOf("Gate", "20240301120000000");
    const QString twoNew = RecordingOf("Gate", "20240301130000000");
    onMachine("machine-one", home.Path());
    Record(oneOld, gate);
    Record(oneNew, gate);
    EXPECT_EQ(Found(*Open(), gate), Lines({ oneOld, oneNew }));
    End();

    onMachine("machine-two", copy->Path());
    Record(twoOld, gate);
    Record(twoNew, gate);
    auto storage = Open();
    EXPECT_EQ(Found(*storage, gate), Lines({ twoOld, twoNew }));
    EXPECT_EQ(Overwrite(*storage), 1);
    EXPECT_FALSE(Exists(twoOld));
    EXPECT_TRUE(Exists(oneOld) && Exists(oneNew));
    storage.reset();
    End();

    onMachine("machine-one", home.Path());
    storage = Open();
    EXPECT_EQ(Found(*storage, gate), Lines({ oneOld, oneNew }));
    EXPECT_EQ(Overwrite(*storage), 1);
    EXPECT_FALSE(Exists(oneOld));
    EXPECT_TRUE(Exists(twoNew));
    storage.reset();
    End();
}

// Another installation (an application folder of its own on this machine)
// takes the account's recordings, one of them left open by a program that
// was killed while it recorded. The account's index cannot be reached from
// there: at its next start, the rows of both leave it, and neither
// recording nor its new tag is touched (the open one is not closed as its
// own).
TEST_F(RecordOwner, RecordingsAnotherInstallationTookLeaveTheIndexAtItsNextStart)
{
    const int gate = LogInWith("alice", "Gate");
    const QString finished = RecordingOf("Gate", "20240301100000000");
    const QString cut = RecordingOf("Gate", "20240301110000000");
    Record(finished, gate);
    Record(cut, gate);
    EXPECT_EQ(Found(*Open(), gate), Lines({ finished, cut }));
    End();
    Rows(DbFile(), QStringLiteral("UPDATE ManualRecord SET OpenBy=99999999 WHERE FilePath='%1'").arg(cut));

    QTemporaryDir other;
    {
        QFile config(other.filePath("config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(home.Silent().ConfigText().toUtf8());
    }
    qputenv("TESRA_HOME", QFile::encodeName(other.path()));
    LogInWith("alice", "Gate");
    Open();
    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(Disk().toUtf8().constData(), 0), 2);
    End();
    const auto bytes = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray cutBytes = bytes(cut);
    const QByteArray cutTag = bytes(RecordTag::PathOf(cut));
    ASSERT_TRUE(cutTag.contains("host="));

    qputenv("TESRA_HOME", QFile::encodeName(home.Path()));
    LogInWith("alice", "Gate");
    auto storage = Open();
    EXPECT_EQ(Found(*storage, gate), "");
    EXPECT_EQ(Rows(DbFile(), "SELECT count(*) FROM ManualRecord"), QList<QStringList>({ { "0" } }));
    EXPECT_EQ(bytes(cut), cutBytes);
    EXPECT_EQ(bytes(RecordTag::PathOf(cut)), cutTag);
    EXPECT_TRUE(Exists(finished));
    storage.reset();
    End();
}

namespace {

enum class Copied { OnAnotherMachine, OnAClonedSystem };

struct RecordOwnerCopied : RecordOwner, ::testing::WithParamInterface<Copied>
{
    QTemporaryDir otherState;
    QByteArray ownState = qgetenv("XDG_STATE_HOME");
    void TearDown() override
    {
        RecordOwner::TearDown();
        qputenv("XDG_STATE_HOME", ownState);
    }
    // The application folder in use at home's path: the first machine's, or
    // its copy with the index it had then, on the second machine or system.
    void Swap(const QString &away, const QString &in)
    {
        ASSERT_TRUE(QDir().rename(home.Path(), away));
        ASSERT_TRUE(QDir().rename(in, home.Path()));
    }
};

} // namespace

// The application folder, its index with the rows of two recordings
// included, is copied to the same path of a second machine (another machine
// id), or of a system cloned with the machine id it had (another seat). Both
// record into one shared folder; the copied rows never make the first
// machine's recordings the second one's to overwrite, and the first still
// finds them.
TEST_P(RecordOwnerCopied, ACopiedIndexNeverOverwritesTheFirstMachinesRecordings)
{
    const int gate = LogInWith("alice", "Gate");
    const QString oneOld = RecordingOf("Gate", "20240301100000000");
    const QString oneNew = RecordingOf("Gate", "20240301110000000");
    Record(oneOld, gate);
    Record(oneNew, gate);
    EXPECT_EQ(Found(*Open(), gate), Lines({ oneOld, oneNew }));
    End();
    QTemporaryDir copy;
    CopyTree(home.Path(), copy.path());
    const QString firstAway = links.filePath("first");

    Swap(firstAway, copy.path());
    if (GetParam() == Copied::OnAnotherMachine)
        UseMachine("machine-two");
    else
        qputenv("XDG_STATE_HOME", otherState.path().toUtf8());
    LogInWith("alice", "Gate");
    const QString twoOld = RecordingOf("Gate", "20240301120000000");
    const QString twoNew = RecordingOf("Gate", "20240301130000000");
    Record(twoOld, gate);
    Record(twoNew, gate);
    auto storage = Open();
    EXPECT_EQ(Overwrite(*storage), 1);
    EXPECT_TRUE(Exists(oneOld) && Exists(oneNew));
    EXPECT_FALSE(Exists(twoOld));
    EXPECT_EQ(Found(*storage, gate), Lines({ twoNew })) << "the copied rows leave this index";
    storage.reset();
    End();

    Swap(copy.path(), firstAway);
    UseMachine("machine-one");
    qputenv("XDG_STATE_HOME", ownState);
    LogInWith("alice", "Gate");
    storage = Open();
    EXPECT_EQ(Found(*storage, gate), Lines({ oneOld, oneNew }));
    EXPECT_EQ(Overwrite(*storage), 1);
    EXPECT_FALSE(Exists(oneOld));
    EXPECT_TRUE(Exists(twoNew));
    storage.reset();
    End();
}

INSTANTIATE_TEST_SUITE_P(Stores, RecordOwnerCopied,
    ::testing::Values(Copied::OnAnotherMachine, Copied::OnAClonedSystem),
    [](const ::testing::TestParamInfo<Copied> &info) {
        return std::string(info.param == Copied::OnAnotherMachine ? "OnAnotherMachine" : "OnAClonedSystem");
    });

namespace {

enum class Others { Taken, Deleted };

struct RecordOwnerOthers : RecordOwner, ::testing::WithParamInterface<Others>
{
    static QStringList Sorted(QStringList paths)
    {
        paths.sort();
        return paths;
    }
    static QStringList FoundPaths(CStorageManager &storage, int deviceId)
    {
        std::list<RecordFileEntry> found;
        std::list<QString> paths;
        storage.queryRecordsOfChannel(deviceId, 0, 0, INT32_MAX, &found, 0, &paths);
        return Sorted(QStringList(paths.begin(), paths.end()));
    }
};

} // namespace

// The system is installed anew (another machine id) and the index is lost;
// the record disk kept three recordings of alice from before, and one of
// bob, an account since deleted. None is alice's by its tag: each owner is
// told with whose they are, as far as the tag says. Taken as alice's own,
// they are filed, searched and overwritten as hers; deleted, they are gone
// with their tags.
TEST_P(RecordOwnerOthers, RecordingsOfAnEarlierSystemAreToldWithWhoseAndTakenOrDeleted)
{
    const int yard = LogInWith("bob", "Yard");
    const QString bobs = Disk() + "/Records/Local Records/Ch1_Yard/20240229090000000.avi";
    Record(bobs, yard);
    End();
    const int gate = LogInWith("alice", "Gate");
    ASSERT_EQ(gate, yard);
    const QStringList earlier = { RecordingOf("Gate", "20240301100000000"), RecordingOf("Gate", "20240302100000000"),
        RecordingOf("Gate", "20240303100000000") };
    for (const QString &path : earlier)
        Record(path, gate);
    EXPECT_EQ(FoundPaths(*Open(), gate), earlier);
    End();
    const QString installation = CLibSettings::InstallationId(false).left(8);

    UseMachine("machine-reinstalled");
    ASSERT_TRUE(QFile::remove(DbFile()));
    LogInWith("alice", "Gate");
    auto storage = Open();
    EXPECT_TRUE(FoundPaths(*storage, gate).isEmpty());
    const QString userFolder = home.FilePath("data/users/alice");
    CRecordIndexRebuild::NotOwn others
        = CRecordIndexRebuild::SurveyNotOwn(Disk(), userFolder, storage->pathsOnDisk(Disk()));
    EXPECT_EQ(others.tagged, 4);
    EXPECT_EQ(others.untagged, 0);
    const QString machine
        = QStringLiteral("machine %1 (another machine id or application folder)").arg(QSysInfo::machineHostName());
    EXPECT_EQ(Sorted(others.owners),
        QStringList({ QStringLiteral("1 of account users/bob, %1, installation %2, made 2024-02-29, 4.9 KiB")
                          .arg(machine, installation),
            QStringLiteral("3 of account users/alice, %1, installation %2, made 2024-03-01 to 2024-03-03, 14.6 KiB")
                .arg(machine, installation) }));

    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(nullptr, 0), TESRA_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(Disk().toUtf8().constData(), 2), TESRA_CLIENT_ERROR_INVALID_PARAM);
    const QStringList all = Sorted(earlier + QStringList { bobs });
    if (GetParam() == Others::Taken) {
        EXPECT_EQ(Tesra_Client_TakeOthersRecordings(Disk().toUtf8().constData(), 0), 4);
        CRecordIndexRebuild::Wait();
        EXPECT_EQ(FoundPaths(*storage, gate), all);
        EXPECT_EQ(Overwrite(*storage), 3);
        EXPECT_EQ(std::count_if(all.cbegin(), all.cend(), &Exists), 1);
    } else {
        EXPECT_EQ(Tesra_Client_TakeOthersRecordings(Disk().toUtf8().constData(), 1), 4);
        for (const QString &path : all)
            EXPECT_FALSE(Exists(path) || Exists(RecordTag::PathOf(path))) << path.toStdString();
    }
    EXPECT_EQ(CRecordIndexRebuild::SurveyNotOwn(Disk(), userFolder, storage->pathsOnDisk(Disk())).Count(), 0);
    storage.reset();
    End();
}

// Another machine's program records onto the shared disk through a mount
// that passes no locks (a FUSE file system such as sshfs, a network mount
// without locks): nobody this installation can see holds the recording it
// wrote within the last minute. That one is told as being recorded now, and
// a take or delete leaves it with its tag, as the host hears; its finished
// one goes.
TEST_P(RecordOwnerOthers, ARecordingWrittenWithinTheLastMinuteIsLeftWhoeverHoldsIt)
{
    UseMachine("machine-two");
    const int gate = LogInWith("alice", "Gate");
    const QString finished = RecordingOf("Gate", "20240301100000000");
    const QString writing = RecordingOf("Gate", "20240301110000000");
    Record(finished, gate);
    Record(writing, gate, true);
    End();

    UseMachine("machine-one");
    LogInWith("alice", "Gate");
    auto storage = Open();
    const QString userFolder = home.FilePath("data/users/alice");
    const CRecordIndexRebuild::NotOwn others
        = CRecordIndexRebuild::SurveyNotOwn(Disk(), userFolder, storage->pathsOnDisk(Disk()));
    EXPECT_EQ(others.tagged, 1);
    EXPECT_EQ(others.recording, 1);
    EXPECT_EQ(others.owners.filter(", being recorded now, made 2024-03-01,").size(), 1) << others.Text().toStdString();
    QFile tag(RecordTag::PathOf(writing));
    ASSERT_TRUE(tag.open(QIODevice::ReadOnly));
    const QByteArray tagText = tag.readAll();
    tag.close();

    COperatorTexts told(events);
    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(Disk().toUtf8().constData(), GetParam() == Others::Deleted), 1);
    EXPECT_TRUE(Exists(writing));
    ASSERT_TRUE(tag.open(QIODevice::ReadOnly));
    EXPECT_EQ(tag.readAll(), tagText);
    const QStringList texts = told.Take();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(QStringLiteral("1 being recorded now (%1)").arg(writing)))
        << texts.first().toStdString();
    if (GetParam() == Others::Taken) {
        CRecordIndexRebuild::Wait();
        EXPECT_EQ(FoundPaths(*storage, gate), QStringList({ finished }));
    } else {
        EXPECT_FALSE(Exists(finished));
    }
    storage.reset();
    End();
}

// The record disk is full to the last byte: "Take as own" cannot write the
// recordings' new tags. It answers that nothing could be saved (not a take of
// none) and the host hears which and why; the recordings keep their tags and
// nothing is deleted. Once there is room, the take goes through.
TEST_F(RecordOwnerOthers, ATakeOnAFullDiskSaysSoAndWhy)
{
    CSmallDisk small(Disk(), "1m");
    if (!small.Mounted())
        GTEST_SKIP() << "no right to mount a small disk";
    UseMachine("machine-two");
    const int gate = LogInWith("alice", "Gate");
    const QString earlier = RecordingOf("Gate", "20240301100000000");
    Record(earlier, gate);
    End();

    UseMachine("machine-one");
    LogInWith("alice", "Gate");
    auto storage = Open();
    QFile tag(RecordTag::PathOf(earlier));
    ASSERT_TRUE(tag.open(QIODevice::ReadOnly));
    const QByteArray tagText = tag.readAll();
    tag.close();
    ASSERT_TRUE(small.Fill());
    COperatorTexts told(events);
    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(Disk().toUtf8().constData(), 0), TESRA_CLIENT_ERROR_NOT_SAVED);
    EXPECT_TRUE(Exists(earlier));
    ASSERT_TRUE(tag.open(QIODevice::ReadOnly));
    EXPECT_EQ(tag.readAll(), tagText);
    tag.close();
    const QStringList texts = told.Take();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(QStringLiteral("1 not taken, as their tags could not be written (")))
        << texts.first().toStdString();
    EXPECT_TRUE(texts.first().contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << texts.first().toStdString();
    EXPECT_TRUE(texts.first().contains(earlier)) << texts.first().toStdString();
    CRecordIndexRebuild::Wait();
    EXPECT_TRUE(FoundPaths(*storage, gate).isEmpty());

    ASSERT_TRUE(small.Free());
    EXPECT_EQ(Tesra_Client_TakeOthersRecordings(Disk().toUtf8().constData(), 0), 1);
    CRecordIndexRebuild::Wait();
    EXPECT_EQ(FoundPaths(*storage, gate), QStringList({ earlier }));
    storage.reset();
    End();
}

INSTANTIATE_TEST_SUITE_P(Stores, RecordOwnerOthers, ::testing::Values(Others::Taken, Others::Deleted),
    [](const ::testing::TestParamInfo<Others> &info) {
        return std::string(info.param == Others::Taken ? "Taken" : "Deleted");
    });

namespace {

enum class SeatLoss { Removed, Emptied, NoHome, ReadOnlyHome, RemovedAndFolderMountedAgain };

// This system's state folder is the test's own; its seat is then lost in
// one of the ways a system loses it.
struct RecordOwnerSeatLost : RecordOwner, ::testing::WithParamInterface<SeatLoss>
{
    QTemporaryDir state;
    QTemporaryDir readOnlyHome;
    bool readOnlyMounted = false;
    // An application folder on an exFAT disk (FUSE), when the case has one.
    std::optional<CNoLinkDisk> appDisk;
    const QByteArray ownState = qgetenv("XDG_STATE_HOME");
    const QByteArray ownHome = qgetenv("HOME");

    void SetUp() override
    {
        RecordOwner::SetUp();
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    }
    void TearDown() override
    {
        RecordOwner::TearDown();
        qputenv("XDG_STATE_HOME", ownState);
        qputenv("HOME", ownHome);
        if (readOnlyMounted)
            ::umount2(QFile::encodeName(readOnlyHome.path()).constData(), MNT_DETACH);
        qputenv("TESRA_HOME", QFile::encodeName(home.Path()));
        appDisk.reset();
    }
    // The application folder on the exFAT disk; false where none can be had.
    bool UseFolderOnExFat()
    {
        appDisk.emplace();
        if (!appDisk->Mounted())
            return false;
        const QString folder = appDisk->FilePath("app");
        QFile config(folder + "/config.ini");
        if (!QDir().mkpath(folder) || !config.open(QIODevice::WriteOnly)
            || config.write(home.Silent().ConfigText().toUtf8()) <= 0)
            return false;
        // Looked up first after the disk is mounted again.
        for (const char *other : { "a", "b", "c" })
            QDir().mkpath(appDisk->FilePath(other));
        qputenv("TESRA_HOME", QFile::encodeName(folder));
        return true;
    }
    static ino_t InodeOf(const QString &path)
    {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    }
    QString SeatFile() const { return state.filePath("tesralink/seat"); }
    QByteArray SeatText() const
    {
        QFile file(SeatFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }
    // A home nothing can be written in: a read-only mount (the tests run as
    // root, whom permissions do not stop), else a folder without write right.
    bool MakeHomeReadOnly()
    {
        const QByteArray path = QFile::encodeName(readOnlyHome.path());
        readOnlyMounted = ::mount("tmpfs", path.constData(), "tmpfs", MS_RDONLY, "size=1m") == 0;
        if (readOnlyMounted)
            return true;
        return ::geteuid() != 0 && ::chmod(path.constData(), 0555) == 0;
    }
};

} // namespace

// The account's recordings carry this system's seat. The seat is then lost:
// its file removed (a cleaner, a profile reset) or emptied, or the programs
// start without a home or with a read-only one, or its file removed while
// the application folder lies on an exFAT disk that is mounted again (FUSE
// gives the folder another inode). At the next start the account's earlier
// recordings are still its own: searched, none told as another's, and
// overwritten as its own; a removed or emptied seat is made anew.
TEST_P(RecordOwnerSeatLost, TheAccountsEarlierRecordingsStayItsOwn)
{
    if (GetParam() == SeatLoss::RemovedAndFolderMountedAgain && !UseFolderOnExFat())
        GTEST_SKIP() << "no exFAT disk: " << appDisk->Why().toStdString();
    const QString appFolder = QFile::decodeName(qgetenv("TESRA_HOME"));
    const int gate = LogInWith("alice", "Gate");
    const QString first = RecordingOf("Gate", "20240301100000000");
    const QString second = RecordingOf("Gate", "20240301110000000");
    Record(first, gate);
    Record(second, gate);
    EXPECT_EQ(Found(*Open(), gate), Lines({ first, second }));
    End();
    const QByteArray seat = SeatText();
    RecordTag::Tag tag;
    ASSERT_TRUE(RecordTag::Read(first, &tag));
    ASSERT_FALSE(seat.isEmpty());
    ASSERT_EQ(tag.seat.toUtf8(), seat);

    // The next start: the state folder spelled otherwise is read anew.
    const QByteArray respelled = QFile::encodeName(state.path() + "/.");
    switch (GetParam()) {
    case SeatLoss::Removed:
        ASSERT_TRUE(QFile::remove(SeatFile()));
        qputenv("XDG_STATE_HOME", respelled);
        break;
    case SeatLoss::Emptied: {
        QFile file(SeatFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.close();
        qputenv("XDG_STATE_HOME", respelled);
        break;
    }
    case SeatLoss::NoHome:
        qunsetenv("XDG_STATE_HOME");
        qunsetenv("HOME");
        break;
    case SeatLoss::ReadOnlyHome:
        if (!MakeHomeReadOnly())
            GTEST_SKIP() << "no home can be made read-only here";
        qunsetenv("XDG_STATE_HOME");
        qputenv("HOME", QFile::encodeName(readOnlyHome.path()));
        break;
    case SeatLoss::RemovedAndFolderMountedAgain: {
        ASSERT_TRUE(QFile::remove(SeatFile()));
        qputenv("XDG_STATE_HOME", respelled);
        const ino_t before = InodeOf(appFolder);
        ASSERT_TRUE(appDisk->Remount());
        for (const char *other : { "a", "b", "c" })
            InodeOf(appDisk->FilePath(other));
        ASSERT_NE(InodeOf(appFolder), before) << "the folder kept its inode";
        break;
    }
    }
    LogInWith("alice", "Gate");
    const QString third = RecordingOf("Gate", "20240301120000000");
    Record(third, gate);
    auto storage = Open();
    EXPECT_EQ(Found(*storage, gate), Lines({ first, second, third }));
    const CRecordIndexRebuild::NotOwn others
        = CRecordIndexRebuild::SurveyNotOwn(Disk(), appFolder + "/data/users/alice", storage->pathsOnDisk(Disk()));
    EXPECT_EQ(others.Count(), 0) << others.Text().toStdString();
    EXPECT_EQ(Overwrite(*storage), 2);
    EXPECT_FALSE(Exists(first) || Exists(second));
    EXPECT_TRUE(Exists(third));
    storage.reset();
    End();
    if (GetParam() != SeatLoss::NoHome && GetParam() != SeatLoss::ReadOnlyHome) {
        const QByteArray made = SeatText();
        EXPECT_FALSE(QUuid::fromString(QString::fromLatin1(made)).isNull()) << made.constData();
        EXPECT_NE(made, seat);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, RecordOwnerSeatLost,
    ::testing::Values(SeatLoss::Removed, SeatLoss::Emptied, SeatLoss::NoHome, SeatLoss::ReadOnlyHome,
        SeatLoss::RemovedAndFolderMountedAgain),
    [](const ::testing::TestParamInfo<SeatLoss> &info) {
        switch (info.param) {
        case SeatLoss::Removed:
            return std::string("Removed");
        case SeatLoss::Emptied:
            return std::string("Emptied");
        case SeatLoss::NoHome:
            return std::string("NoHome");
        case SeatLoss::ReadOnlyHome:
            return std::string("ReadOnlyHome");
        case SeatLoss::RemovedAndFolderMountedAgain:
            return std::string("RemovedAndFolderMountedAgain");
        }
        return std::string();
    });
