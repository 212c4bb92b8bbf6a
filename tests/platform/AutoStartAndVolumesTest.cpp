// The session autostart entry and the volume list of the recording pages.
#include "platform/CAutoStart.h"
#include "platform/CVolumeList.h"
#include "platform/PathBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class AutoStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_previous); }

    QTemporaryDir m_home;
    QByteArray m_previous;
};

// Removes the (empty) folders at its end, named by their bytes: a temporary
// folder's own removal skips names that are no UTF-8.
struct RemoveFolders
{
    QList<QByteArray> paths;
    ~RemoveFolders()
    {
        for (const QByteArray &path : paths)
            ::rmdir(path.constData());
    }
};

} // namespace

TEST_F(AutoStartTest, EntryRoundTripsProgramPathsWithCharactersExecQuotes)
{
    EXPECT_EQ(CAutoStart::entryPath("Vistrel"), m_home.path() + "/autostart/Vistrel.desktop");
    for (const char *name : { "", "../x", "a/b", ".hidden" })
        EXPECT_TRUE(CAutoStart::entryPath(name).isEmpty()) << name;

    EXPECT_EQ(CAutoStart::execValue("/opt/v/Vistrel"), "\"/opt/v/Vistrel\"");
    EXPECT_EQ(CAutoStart::execValue("/a b/$x\"`%\\"), "\"/a b/\\\\$x\\\\\"\\\\`%%\\\\\\\\\"");
    EXPECT_TRUE(CAutoStart::execValue("/a\nb").isEmpty());

    const QString odd = QStringLiteral("/opt/my apps/$HOME \"v\"/100%/Vistrel");
    EXPECT_FALSE(CAutoStart::isEnabled("Vistrel", odd));
    ASSERT_TRUE(CAutoStart::enable("Vistrel", odd));
    EXPECT_TRUE(CAutoStart::isEnabled("Vistrel", odd));
    EXPECT_FALSE(CAutoStart::isEnabled("Vistrel", "/opt/other/Vistrel"));
    EXPECT_FALSE(CAutoStart::enable("Vistrel", "/a\nb")) << "nothing that would add a line";
    EXPECT_TRUE(CAutoStart::isEnabled("Vistrel", odd));
    EXPECT_TRUE(CAutoStart::disable("Vistrel"));
    EXPECT_FALSE(QFile::exists(CAutoStart::entryPath("Vistrel")));
    EXPECT_TRUE(CAutoStart::disable("Vistrel")) << "nothing left to remove";
}

TEST(VolumeListTest, InjectedVolumesAndTheirSpace)
{
    const qint64 gib = qint64(1) << 30;
    CVolumeList::setOverride({ { "/mnt/a", 10 * gib, 5 * gib + 12345 }, { "/mnt/b/", 10 * gib, -1 } });
    EXPECT_EQ(CVolumeList::rootPaths(), QStringList({ "/mnt/a/", "/mnt/b/" }));
    EXPECT_EQ(CVolumeList::freeGiB("/mnt/a/"), 5);
    EXPECT_EQ(CVolumeList::freeGiB("/mnt/b/"), -1) << "unreadable";
    EXPECT_EQ(CVolumeList::freeGiB("/mnt/c/"), -1) << "gone";
    CVolumeList::clearOverride();

    QTemporaryDir dir;
    EXPECT_GE(CVolumeList::freeGiB(dir.path()), 0);
    EXPECT_EQ(CVolumeList::freeGiB(dir.path() + "/no/such/folder"), -1);
    for (const QString &root : CVolumeList::rootPaths())
        EXPECT_TRUE(root.endsWith('/')) << qPrintable(root);
}

TEST(VolumeListTest, RecordingVolumesAreProbedListableFolders)
{
    const qint64 gib = qint64(1) << 30;
    QTemporaryDir a;
    QTemporaryDir comma;
    const QString commaRoot = comma.path() + "/x,y";
    ASSERT_TRUE(QDir().mkpath(commaRoot));
    // An operator's folder with a probe-like name is left alone.
    ASSERT_TRUE(QDir(a.path()).mkdir("snvrtest"));
    CVolumeList::setOverride({ { a.path(), 10 * gib, 4 * gib, true }, { commaRoot, 10 * gib, 4 * gib },
        { a.path() + "/missing", 10 * gib, 4 * gib } });
    EXPECT_EQ(CVolumeList::rootPaths(), QStringList({ a.path() + "/", a.path() + "/missing/" }))
        << "a folder with a comma cannot be stored in a disk list";
    const QList<CVolumeList::Volume> volumes = CVolumeList::recordingVolumes();
    ASSERT_EQ(volumes.size(), 1) << "no folder can be made on a missing volume";
    EXPECT_EQ(volumes[0].rootPath, a.path() + "/");
    EXPECT_EQ(volumes[0].freeBytes, 4 * gib);
    EXPECT_TRUE(volumes[0].system);
    EXPECT_TRUE(CVolumeList::isSystemVolume(a.path()));
    EXPECT_FALSE(CVolumeList::isSystemVolume(commaRoot));
    EXPECT_EQ(QDir(a.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({ "snvrtest" }))
        << "the probe leaves nothing behind";
    CVolumeList::clearOverride();

    EXPECT_TRUE(CVolumeList::isSystemVolume("/"));
    EXPECT_FALSE(CVolumeList::isSystemVolume(a.path()));
    EXPECT_FALSE(CVolumeList::canCreateFolder(a.path() + "/missing"));
    for (const char *type : { "ext4", "xfs", "btrfs", "vfat", "nfs4", "fuseblk" })
        EXPECT_TRUE(CVolumeList::isRecordingFileSystem(type)) << type;
    for (const char *type : { "overlay", "tmpfs", "proc", "sysfs", "devtmpfs", "squashfs", "cgroup2", "" })
        EXPECT_FALSE(CVolumeList::isRecordingFileSystem(type)) << type;
}

// Mount points are read byte for byte from the mount table, its octal
// escapes undone, so a disk named with bytes that are no UTF-8 is offered as
// that very folder.
TEST(VolumeListTest, MountTableIsReadByteForByte)
{
    const QList<CVolumeList::Mount> parsed
        = CVolumeList::parseMounts("/dev/sda1 / ext4 rw,relatime 0 0\n"
                                   "/dev/sdb1 /mnt/my\\040disk xfs ro,noatime 0 0\n"
                                   "/dev/sdc1 /mnt/a\\011b\\134c\\0 ext4 rw 0 0\n"
                                   "/dev/sdd1 /mnt/disk\xff vfat rw,errors=remount-ro 0 0\n"
                                   "\n"
                                   "short line\n");
    ASSERT_EQ(parsed.size(), 4);
    const struct
    {
        QByteArray root;
        QByteArray type;
        bool readOnly;
    } expected[] = {
        { "/", "ext4", false },
        { "/mnt/my disk", "xfs", true },
        { "/mnt/a\tb\\c\\0", "ext4", false },
        { "/mnt/disk\xff", "vfat", false },
    };
    for (int i = 0; i < parsed.size(); ++i) {
        EXPECT_EQ(pathBytes(parsed[i].rootPath), expected[i].root) << i;
        EXPECT_EQ(parsed[i].type, expected[i].type) << i;
        EXPECT_EQ(parsed[i].readOnly, expected[i].readOnly) << i;
    }
    EXPECT_EQ(parsed[3].rootPath, pathFromBytes("/mnt/disk\xff"));

    // Real folders stand in for the mount points: every rule but the bytes is
    // the file system's own.
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    const RemoveFolders odds { { base + "/disk\xff" } };
    for (const char *name : { "/a b", "/disk\xff", "/ro", "/mem", "/x,y" })
        ASSERT_EQ(::mkdir((base + name).constData(), 0700), 0) << name;
    const QByteArray table = "/dev/sdb1 " + base + "/a\\040b ext4 rw 0 0\n" + "/dev/sdc1 " + base
        + "/disk\xff ext4 rw 0 0\n" + "/dev/sdc1 " + base + "/disk\xff ext4 rw 0 0\n" // mounted over
        + "/dev/sdd1 " + base + "/ro ext4 ro 0 0\n" + "tmpfs " + base + "/mem tmpfs rw 0 0\n" + "/dev/sde1 " + base
        + "/x,y ext4 rw 0 0\n" + "/dev/sdf1 " + base + "/gone ext4 rw 0 0\n" + "proc /proc ext4 rw 0 0\n";
    const QString odd = pathFromBytes(base + "/disk\xff/");
    EXPECT_EQ(CVolumeList::rootPathsOf(table), QStringList({ dir.path() + "/a b/", odd }));

    // The space and the probe go to the folder's own bytes.
    qint64 freeBytes = -1;
    qint64 totalBytes = -1;
    EXPECT_TRUE(CVolumeList::space(odd, &freeBytes, &totalBytes));
    EXPECT_GT(totalBytes, 0);
    EXPECT_GE(freeBytes, 0);
    EXPECT_GE(CVolumeList::freeGiB(odd), 0);
    EXPECT_TRUE(CVolumeList::canCreateFolder(odd));
    EXPECT_FALSE(CVolumeList::space(pathFromBytes(base + "/disk\xfe"), nullptr, nullptr));
    CVolumeList::setOverride({ { odd, 10, 4 } });
    const QList<CVolumeList::Volume> volumes = CVolumeList::recordingVolumes();
    CVolumeList::clearOverride();
    ASSERT_EQ(volumes.size(), 1);
    EXPECT_EQ(pathBytes(volumes[0].rootPath), base + "/disk\xff/");
    EXPECT_EQ(::rmdir((base + "/disk\xff").constData()), 0) << "the probe leaves nothing behind";
}
