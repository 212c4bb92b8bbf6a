#include "StoreFixture.h"
#include "StreamFile.h"
#include "Trobble.h"
#include "media/CAviWriter.h"
#include "stores/CRecordIndexRebuild.h"
#include "stores/CRecordSettingsStore.h"
#include "stores/CStorageManager.h"
#include "util/AviRepair.h"
#include "util/StreamLength.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

struct StorageStore : StoreTest
{
    QString DbFile() const { return home.FilePath("data/users/alice/storage.db"); }
    void SetUp() override
    {
        StoreTest::SetUp();
        LogIn("alice");
    }
    void TearDown() override
    {
        // The filing the store queued when it opened tells the session it
        // ran for: it ends first (at the last test, before the process's statics).
        CRecordIndexRebuild::Wait();
        StoreTest::TearDown();
    }
    static std::shared_ptr<CStorageManager> Storage() { return CStorageManager::Instance(); }

    QString Disk(const QString &name) const { return home.FilePath("disks/" + name); }
    static void UseDisks(const QStringList &disks)
    {
        std::list<std::string> list;
        for (const QString &d : disks)
            list.push_back(d.toStdString());
        CRecordSettingsStore::Instance()->SetRecordSettings(0, 30, true, list);
        CRecordSettingsStore::Instance()->SetScheduleDisks(list);
    }
    static bool Touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("frames") == 6;
    }
    static RecordFileEntry Entry(
        const QString &path, int type, uint32_t begin = 1000, uint32_t end = 2000, int deviceId = 3, int channel = 1)
    {
        RecordFileEntry e;
        e.deviceId = deviceId;
        e.channel = static_cast<uint8_t>(channel);
        e.wndNo = 5;
        e.recordType = static_cast<uint8_t>(type);
        e.beginTime = begin;
        e.endTime = end;
        e.fileSize = 2048;
        e.vendorType = 8;
        copyTextField(e.fileName, sizeof(e.fileName), path);
        return e;
    }
    std::list<RecordFileEntry> Search(int64_t begin, int64_t end, int type = 0)
    {
        std::list<RecordFileEntry> list;
        Storage()->queryRecordsOfChannel(3, 1, begin, end, &list, type);
        return list;
    }
};

} // namespace

TEST_F(StorageStore, DiskOfAPathIsTheLongestFolderPrefix)
{
    const QStringList disks { "/mnt/rec", "/mnt/rec/fast/", "/mnt/data" };
    struct Case
    {
        const char *path;
        const char *disk;
    } cases[] = {
        { "/mnt/rec/a.avi", "/mnt/rec" },
        { "/mnt/rec/fast/x/b.h264", "/mnt/rec/fast" },
        { "/mnt/recordings/c.avi", "" }, // a prefix of the text, not of the folder
        { "/mnt/rec/../data/d.avi", "/mnt/data" },
        { "relative/e.avi", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CStorageManager::diskOfPath(c.path, disks), c.disk) << c.path;
    EXPECT_EQ(CStorageManager::diskOfPath("/anything/f.avi", { "/" }), "/");
}

TEST_F(StorageStore, RecordsAreIndexedAndFoundByOverlap)
{
    UseDisks({ Disk("d") });
    const QString path = Disk("d") + "/2024/rec 'one'.avi";
    ASSERT_TRUE(Touch(path));
    // 10:00:00 to 10:10:00 local time.
    const QDateTime start(QDate(2024, 5, 7), QTime(10, 0, 0));
    const auto begin = static_cast<uint32_t>(start.toSecsSinceEpoch());
    RecordFileEntry e = Entry(path, 4, begin, begin + 600);
    ASSERT_TRUE(Storage()->insertRecord(&e));
    const auto rows = Rows(DbFile(),
        "SELECT Wnd, DevID, Channel, Date, Type, FileSize, FileDriver, FilePath, "
        "Provider FROM ManualRecord");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], (QStringList { "5", "3", "1", "20240507", "4", "2048", Disk("d"), path, "8" }));

    // Both edges count.
    EXPECT_EQ(Search(begin + 600, begin + 3600).size(), 1u);
    EXPECT_EQ(Search(begin - 3600, begin).size(), 1u);
    EXPECT_EQ(Search(begin + 601, begin + 3600).size(), 0u);
    const RecordFileEntry found = Search(begin, begin).front();
    EXPECT_EQ(std::memcmp(&found, &e, sizeof(e)), 0);
    // Type 2 finds only motion files.
    EXPECT_EQ(Search(begin, begin, 2).size(), 0u);
    EXPECT_EQ(Search(begin, begin, 4).size(), 1u);

    int64_t spanBegin = 0;
    int64_t spanEnd = 0;
    EXPECT_TRUE(Storage()->queryRecordSpan(3, 1, begin, &spanBegin, &spanEnd));
    EXPECT_EQ(spanBegin, begin);
    EXPECT_EQ(spanEnd, begin + 600);
    RecordFileEntry empty = Entry(path, 4, 5000, 5000);
    ASSERT_TRUE(Storage()->insertRecord(&empty));
    EXPECT_FALSE(Storage()->queryRecordSpan(3, 1, 5000, &spanBegin, &spanEnd));

    // A file gone from disk is left out; its row stays.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(Search(begin, begin).size(), 0u);
    EXPECT_EQ(Rows(DbFile(), "SELECT count(*) FROM ManualRecord")[0][0], "2");

    std::list<RecordFileEntry> byWindow;
    EXPECT_EQ(Storage()->queryRecordsOfWindow(5, 0, 100000, &byWindow), 0);
}

// The overwrite removes exactly the ten oldest files this program may
// overwrite on its disks, and nothing else.
TEST_F(StorageStore, OverwriteRemovesTheOldestMatchingFiles)
{
    UseDisks({ Disk("d"), Disk("e") });
    // One after the other, a minute each; the last two, one a disk, are
    // each disk's newest and never overwritten.
    std::vector<QString> manual;
    for (int i = 0; i < 13; ++i) {
        const QString path = Disk(i % 2 ? "e" : "d") + QString("/ch1/manual%1.h264").arg(i);
        ASSERT_TRUE(Touch(path));
        RecordFileEntry e = Entry(path, 4, 1000 + 60 * i, 1060 + 60 * i);
        ASSERT_TRUE(Storage()->insertRecord(&e));
        manual.push_back(path);
        if (i == 3) {
            // Rows the main program must leave alone: a motion file on the
            // disk, and a manual file on no recording disk.
            const QString motion = Disk("d") + "/ch1/motion.h264";
            const QString elsewhere = home.FilePath("other/manual.h264");
            ASSERT_TRUE(Touch(motion));
            ASSERT_TRUE(Touch(elsewhere));
            RecordFileEntry m = Entry(motion, 2, 100, 200);
            RecordFileEntry o = Entry(elsewhere, 4, 100, 200);
            ASSERT_TRUE(Storage()->insertRecord(&m));
            ASSERT_TRUE(Storage()->insertRecord(&o));
        }
    }
    EXPECT_EQ(Storage()->removeFile(), 10);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(QFile::exists(manual[i]), i >= 10) << i;
    EXPECT_TRUE(QFile::exists(Disk("d") + "/ch1/motion.h264"));
    EXPECT_TRUE(QFile::exists(home.FilePath("other/manual.h264")));
    EXPECT_EQ(Rows(DbFile(), "SELECT FilePath FROM ManualRecord ORDER BY ID"),
        (QList<QStringList> { { Disk("d") + "/ch1/motion.h264" }, { home.FilePath("other/manual.h264") },
            { manual[10] }, { manual[11] }, { manual[12] } }));
    // The eleventh goes with the next step; each disk's newest stays.
    int left = -1;
    EXPECT_EQ(Storage()->removeFile(&left), 1);
    EXPECT_EQ(left, 2);
    EXPECT_FALSE(QFile::exists(manual[10]));
    EXPECT_EQ(Storage()->removeFile(&left), 0);
    EXPECT_EQ(left, 2);
    EXPECT_TRUE(QFile::exists(manual[11]));
    EXPECT_TRUE(QFile::exists(manual[12]));

    // The schedule program overwrites everything but manual files.
    CDataCenter::Instance()->SetClientType(1);
    const QString newerMotion = Disk("d") + "/ch1/motion2.h264";
    ASSERT_TRUE(Touch(newerMotion));
    RecordFileEntry m = Entry(newerMotion, 2, 300, 400);
    ASSERT_TRUE(Storage()->insertRecord(&m));
    EXPECT_EQ(Storage()->removeFile(), 1);
    EXPECT_FALSE(QFile::exists(Disk("d") + "/ch1/motion.h264"));
    EXPECT_TRUE(QFile::exists(newerMotion));
    EXPECT_TRUE(QFile::exists(manual[12]));
    EXPECT_EQ(Rows(DbFile(), "SELECT count(*) FROM ManualRecord")[0][0], "4");
    CDataCenter::Instance()->SetClientType(0);

    // No disk: nothing is chosen.
    UseDisks({});
    EXPECT_EQ(Storage()->removeFile(&left), 0);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(QFile::exists(manual[12]));
}

// A full disk cuts the recordings being made: the overwrite that follows
// takes the older ones and never those, so the disk keeps its last pictures.
// Each disk keeps the recording filed last and every one still open then,
// until a newer recording begins on that disk.
TEST_F(StorageStore, OverwriteKeepsTheRecordingsAFullDiskCut)
{
    UseDisks({ Disk("d"), Disk("e") });
    // As the live-view handle files recordings: the row is written open when
    // one starts and closed when it ends.
    const auto open = [&](const QString &disk, const QString &name, uint32_t begin, int channel) {
        const QString path = Disk(disk) + "/" + name;
        EXPECT_TRUE(Touch(path));
        RecordFileEntry e = Entry(path, 4, begin, begin, 3, channel);
        EXPECT_TRUE(Storage()->openRecord(&e, path));
        return path;
    };
    const auto close = [&](const QString &path, uint32_t begin, uint32_t end, int channel) {
        RecordFileEntry e = Entry(path, 4, begin, end, 3, channel);
        EXPECT_TRUE(Storage()->insertRecord(&e, path));
    };
    const QString older1 = open("d", "older1.h264", 1000, 1);
    const QString older2 = open("d", "older2.h264", 1000, 2);
    close(older1, 1000, 1600, 1);
    close(older2, 1000, 1600, 2);
    // Two channels cut by the full disk a few seconds apart.
    const QString cut1 = open("d", "cut1.h264", 1600, 1);
    const QString cut2 = open("d", "cut2.h264", 1601, 2);
    close(cut1, 1600, 1636, 1);
    close(cut2, 1601, 1634, 2);
    // Disk e's last recording is older than all of d's, and stays all the same.
    const QString onE = open("e", "last.h264", 500, 1);
    close(onE, 500, 900, 1);
    int left = -1;
    EXPECT_EQ(Storage()->removeFile(&left), 2);
    EXPECT_FALSE(QFile::exists(older1));
    EXPECT_FALSE(QFile::exists(older2));
    // Nothing else is left: the cut recordings stay, with their rows.
    EXPECT_EQ(Storage()->removeFile(&left), 0);
    EXPECT_EQ(left, 3);
    for (const QString &path : { cut1, cut2, onE })
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_EQ(Rows(DbFile(), "SELECT count(*) FROM ManualRecord")[0][0], "3");

    // Recordings begin again on d (one still open): the cut ones are older
    // than they now and go first; one that was still recording when the
    // last began stays, though it has ended.
    const QString stoppedLater = open("d", "later.h264", 1900, 2);
    const QString recording = open("d", "recording.h264", 2000, 1);
    close(stoppedLater, 1900, 2010, 2);
    EXPECT_EQ(Storage()->removeFile(&left), 2);
    EXPECT_FALSE(QFile::exists(cut1));
    EXPECT_FALSE(QFile::exists(cut2));
    EXPECT_TRUE(QFile::exists(recording));
    EXPECT_TRUE(QFile::exists(stoppedLater));
    EXPECT_TRUE(QFile::exists(onE));
    EXPECT_EQ(left, 3);
}

// A row is no reason to delete: links, folders, non-recordings and files
// outside the disks stay where they are.
TEST_F(StorageStore, OverwriteNeverDeletesWhatIsNoRecordingOfTheDisks)
{
    UseDisks({ Disk("d") });
    ASSERT_TRUE(QDir().mkpath(Disk("d")));
    const QString secret = home.FilePath("secret/keep.h264");
    ASSERT_TRUE(Touch(secret));
    const QString config = Disk("d") + "/config.ini";
    ASSERT_TRUE(Touch(config));
    const QString link = Disk("d") + "/link.h264";
    ASSERT_EQ(symlink(secret.toUtf8().constData(), link.toUtf8().constData()), 0);
    const QString folderLink = Disk("d") + "/out";
    ASSERT_EQ(symlink(home.FilePath("secret").toUtf8().constData(), folderLink.toUtf8().constData()), 0);
    const QString folder = Disk("d") + "/folder.avi";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString gone = Disk("d") + "/gone.avi";
    for (const QString &path : { link, folderLink + "/keep.h264", config, folder, gone }) {
        RecordFileEntry e = Entry(path, 4);
        ASSERT_TRUE(Storage()->insertRecord(&e));
    }
    // The disk's newest recording, after them.
    const QString newest = Disk("d") + "/newest.h264";
    ASSERT_TRUE(Touch(newest));
    RecordFileEntry last = Entry(newest, 4, 3000, 3100);
    ASSERT_TRUE(Storage()->insertRecord(&last));
    Storage()->removeFile();
    EXPECT_TRUE(QFile::exists(secret));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(config));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Their rows go, so the next step is not stuck on them.
    EXPECT_EQ(Rows(DbFile(), "SELECT FilePath FROM ManualRecord"), (QList<QStringList> { { newest } }));
}

// Files this process cannot delete: immutable as root, in a folder without
// write permission otherwise. Undone when the object goes.
class CUndeletable
{
public:
    explicit CUndeletable(const QString &folder)
        : m_folder(folder)
    { }
    ~CUndeletable()
    {
        for (const QString &path : m_immutable)
            SetImmutable(path, false);
        if (!m_immutable.isEmpty() || geteuid() == 0)
            return;
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Locks every file of the folder; false when the file system lets it
    // delete them all the same.
    bool LockAll()
    {
        const QStringList names = QDir(m_folder).entryList(QDir::Files);
        if (geteuid() == 0) {
            for (const QString &name : names) {
                const QString path = m_folder + "/" + name;
                if (!SetImmutable(path, true))
                    return false;
                m_immutable.append(path);
            }
        } else if (!QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner)) {
            return false;
        }
        return !names.isEmpty() && !QFile::remove(m_folder + "/" + names.first());
    }

private:
    static bool SetImmutable(const QString &path, bool on)
    {
        const int fd = open(path.toUtf8().constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return ok;
    }

    QString m_folder;
    QStringList m_immutable;
};

// A disk full of files that cannot go must not stop the overwrite: they are
// passed over, their rows marked so they are not chosen again, and the next
// oldest files go.
TEST_F(StorageStore, OverwritePassesOverFilesThatCannotBeDeleted)
{
    UseDisks({ Disk("d") });
    QStringList locked, free;
    uint32_t begin = 1000;
    for (int i = 0; i < 12; ++i) {
        locked.append(Disk("d") + QString("/locked/%1.h264").arg(i));
        ASSERT_TRUE(Touch(locked.last()));
        RecordFileEntry e = Entry(locked.last(), 4, begin, begin + 10);
        begin += 10;
        ASSERT_TRUE(Storage()->insertRecord(&e));
    }
    for (int i = 0; i < 5; ++i) {
        free.append(Disk("d") + QString("/free/%1.h264").arg(i));
        ASSERT_TRUE(Touch(free.last()));
        RecordFileEntry e = Entry(free.last(), 4, begin, begin + 10);
        begin += 10;
        ASSERT_TRUE(Storage()->insertRecord(&e));
    }
    // The disk's newest recording, never overwritten.
    const QString newest = Disk("d") + "/newest.h264";
    ASSERT_TRUE(Touch(newest));
    RecordFileEntry last = Entry(newest, 4, begin, begin + 10);
    ASSERT_TRUE(Storage()->insertRecord(&last));
    CUndeletable undeletable(Disk("d") + "/locked");
    if (!undeletable.LockAll())
        GTEST_SKIP() << "this file system lets every file be deleted";

    Storage()->removeFile();
    for (const QString &path : free)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    for (const QString &path : locked)
        EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(newest));
    // The rows of the files that stay are kept for search and playback, but
    // never chosen for overwriting again.
    EXPECT_EQ(Rows(DbFile(), "SELECT count(*) FROM ManualRecord")[0][0], "13");
    EXPECT_EQ(Rows(DbFile(), "SELECT count(*) FROM ManualRecord WHERE FileDriver = ''")[0][0], "12");
    std::list<RecordFileEntry> oldest;
    EXPECT_EQ(Storage()->queryOldestRecords(&oldest, { Disk("d").toStdString() }), 0);
    EXPECT_EQ(Search(0, 100000).size(), 13u);
}

// A recording's row ends where its media does, not when the stop came: a
// file that a full disk cut, and a whole one alike.
TEST_F(StorageStore, ACutRecordingsRowEndsWithItsMedia)
{
    UseDisks({ Disk("d") });
    ASSERT_TRUE(QDir().mkpath(Disk("d")));
    const QString cut = Disk("d") + "/cut.avi";
    const QString whole = Disk("d") + "/whole.avi";
    // 858 frames: 34.32 s.
    ASSERT_TRUE(WriteAvi(cut, 858));
    ASSERT_TRUE(WriteAvi(whole, 858));
    // As the writer closes a file after a failed write.
    ASSERT_TRUE(AviRepair::Close(cut));
    for (const QString &path : { cut, whole }) {
        RecordFileEntry e = Entry(path, 4, 1000, 1000);
        ASSERT_TRUE(Storage()->openRecord(&e, path));
        // The stop came 36 s after the start.
        e.endTime = 1036;
        ASSERT_TRUE(Storage()->insertRecord(&e, path));
    }
    EXPECT_EQ(Rows(DbFile(), "SELECT FilePath, EndTime, OpenBy FROM ManualRecord ORDER BY ID"),
        (QList<QStringList> { { cut, "1035", "0" }, { whole, "1035", "0" } }));
}

// An AVI whose header claims 0xFFFFFFFF frames ran its row to 2106; one of
// 4 s of frames whose heads claim 1 frame a second, left open by a killed
// program, was closed at the next start as 100 s long.
TEST_F(StorageStore, ACraftedAvisRowEndsWithTheFramesItHolds)
{
    UseDisks({ Disk("d") });
    ASSERT_TRUE(QDir().mkpath(Disk("d")));
    const QString claims = Disk("d") + "/claims.avi";
    const QString slow = Disk("d") + "/slow.avi";
    ASSERT_TRUE(WriteAvi(claims, 100));
    {
        QFile file(claims);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(108 + 32));
        ASSERT_EQ(file.write("\xff\xff\xff\xff", 4), 4);
    }
    ASSERT_TRUE(WriteAvi(slow, 100, 1, QDateTime(QDate(2024, 5, 7), QTime(10, 0, 0)), 25));
    RecordFileEntry e = Entry(claims, 4, 1000, 1000);
    ASSERT_TRUE(Storage()->openRecord(&e, claims));
    e.endTime = 1004;
    ASSERT_TRUE(Storage()->insertRecord(&e, claims));
    RecordFileEntry open = Entry(slow, 4, 1000, 1003);
    ASSERT_TRUE(Storage()->openRecord(&open, slow));
    Rows(DbFile(), QStringLiteral("UPDATE ManualRecord SET OpenBy=99999999 WHERE FilePath='%1'").arg(slow));
    EXPECT_EQ(Storage()->recoverOpenRecordings(), 1);
    EXPECT_EQ(Rows(DbFile(), "SELECT FilePath, EndTime, OpenBy FROM ManualRecord ORDER BY ID"),
        (QList<QStringList> { { claims, "1004", "0" }, { slow, "1004", "0" } }));
}

// A header whose rate makes a frame last for ages (scale 0xFFFFFFFF at rate
// 1: 4,294,967,295 s a frame) gave the start-up close of a row left
// open an end out of a row's range, before its start, and the filing a row
// to 2106: both end at most a second a frame after the start.
TEST_F(StorageStore, ACraftedRateEndsTheRowWithinItsFrames)
{
    UseDisks({ Disk("d") });
    ASSERT_TRUE(QDir().mkpath(Disk("d")));
    const uint32_t begin = 1700000000;
    QStringList paths;
    for (const char *name : { "filed.avi", "left.avi" }) {
        const QString path = Disk("d") + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(WriteAvi(path, 100));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(108 + 20));
        ASSERT_EQ(file.write("\xff\xff\xff\xff\x01\x00\x00\x00", 8), 8);
        paths.append(path);
    }
    RecordFileEntry e = Entry(paths[0], 4, begin, begin);
    ASSERT_TRUE(Storage()->openRecord(&e, paths[0]));
    e.endTime = begin + 10;
    ASSERT_TRUE(Storage()->insertRecord(&e, paths[0]));
    RecordFileEntry open = Entry(paths[1], 4, begin, begin);
    ASSERT_TRUE(Storage()->openRecord(&open, paths[1]));
    Rows(DbFile(), QStringLiteral("UPDATE ManualRecord SET OpenBy=99999999 WHERE FilePath='%1'").arg(paths[1]));
    EXPECT_EQ(Storage()->recoverOpenRecordings(), 1);
    const QString end = QString::number(begin + 100);
    EXPECT_EQ(Rows(DbFile(), "SELECT FilePath, EndTime, OpenBy FROM ManualRecord ORDER BY ID"),
        (QList<QStringList> { { paths[0], end, "0" }, { paths[1], end, "0" } }));
}

// A stream file's row ends where its frames' times do, not where the clock
// stood at the stop (set a day forward here), both when the recording
// closes and when a start-up closes the row a killed program left open.
TEST_F(StorageStore, AStreamFilesRowEndsWithItsMedia)
{
    UseDisks({ Disk("d") });
    ASSERT_TRUE(QDir().mkpath(Disk("d")));
    const QString closed = Disk("d") + "/closed.h264";
    const QString left = Disk("d") + "/left.h264";
    const QDateTime keyTime(QDate(2024, 5, 7), QTime(23, 59, 57));
    ASSERT_TRUE(WriteStream(closed, keyTime, 4));
    ASSERT_TRUE(WriteStream(left, keyTime, 3));
    double seconds = 0;
    ASSERT_TRUE(StreamLength::MediaSeconds(closed, &seconds));
    EXPECT_DOUBLE_EQ(seconds, 8);
    // The device's clock set anew after the second key frame: a day or a
    // minute and a half forward, an hour back, leave the media as long as its
    // frames; a pause of 20 s in the stream counts.
    const struct
    {
        qint64 setBy;
        double seconds;
    } clocks[] = { { 86400, 8 }, { 90, 8 }, { -3600, 8 }, { 20, 28 } };
    for (const auto &clock : clocks) {
        const QString set = Disk("d") + QStringLiteral("/set%1.h264").arg(clock.setBy);
        ASSERT_TRUE(WriteStream(set, keyTime, 4, 2, clock.setBy));
        ASSERT_TRUE(StreamLength::MediaSeconds(set, &seconds));
        EXPECT_DOUBLE_EQ(seconds, clock.seconds) << clock.setBy;
    }

    RecordFileEntry e = Entry(closed, 4, 1000, 1000);
    ASSERT_TRUE(Storage()->openRecord(&e, closed));
    e.endTime = 1000 + 86408;
    ASSERT_TRUE(Storage()->insertRecord(&e, closed));

    RecordFileEntry open = Entry(left, 4, 1000, 1000 + 86406);
    ASSERT_TRUE(Storage()->openRecord(&open, left));
    // Its program is gone: no process has this id.
    Rows(DbFile(), QStringLiteral("UPDATE ManualRecord SET OpenBy=99999999 WHERE FilePath='%1'").arg(left));
    EXPECT_EQ(Storage()->recoverOpenRecordings(), 1);
    EXPECT_EQ(Rows(DbFile(), "SELECT FilePath, EndTime, OpenBy FROM ManualRecord ORDER BY ID"),
        (QList<QStringList> { { closed, "1008", "0" }, { left, "1006", "0" } }));
}

TEST_F(StorageStore, PlansRoundTripIntoTheRecordSettings)
{
    Tesra_WndRecordSchedule plan;
    CRecordSettingsStore::InitPlan(&plan, 7);
    plan.Enable = 2;
    plan.DaysOfWeek = 5;
    plan.Begin = 3600;
    plan.End = 7200;
    plan.bDaysWeek = 0;
    plan.bTue = 0;
    ASSERT_TRUE(Storage()->insertPlan(&plan));
    EXPECT_FALSE(Storage()->insertPlan(&plan)); // the window has its row
    Tesra_WndRecordSchedule zero;
    CRecordSettingsStore::InitPlan(&zero, 0);
    ASSERT_TRUE(Storage()->insertPlan(&zero));

    ASSERT_TRUE(Storage()->readAllPlans());
    const auto settings = CRecordSettingsStore::Instance();
    QMutexLocker lock(&settings->SettingsMutex());
    EXPECT_EQ(settings->PlanCount(), 2);
    const auto entry = settings->FindPlan(7);
    ASSERT_NE(entry, nullptr);
    Tesra_WndRecordSchedule expected = plan;
    expected.Enable = 1;
    expected.DaysOfWeek = 1;
    EXPECT_EQ(std::memcmp(&entry->plan, &expected, 24), 0);

    Tesra_WndRecordSchedule read;
    std::memset(&read, 0, sizeof(read));
    EXPECT_TRUE(Storage()->getPlan(7, &read));
    EXPECT_EQ(std::memcmp(&read, &expected, 24), 0);
}

// A plan first kept in memory only (made while off) is stored once it changes.
TEST_F(StorageStore, AnUpdatedPlanWithoutARowIsStored)
{
    Tesra_WndRecordSchedule plan;
    CRecordSettingsStore::InitPlan(&plan, 3);
    plan.Enable = 1;
    ASSERT_TRUE(Storage()->updatePlan(&plan));
    EXPECT_EQ(Rows(DbFile(), "SELECT Wnd, Enable FROM Plan"), (QList<QStringList> { { "3", "1" } }));
    plan.End = 100;
    ASSERT_TRUE(Storage()->updatePlan(&plan));
    EXPECT_EQ(Rows(DbFile(), "SELECT count(*), max(End) FROM Plan")[0], (QStringList { "1", "100" }));
}
