// The session autostart entry and the volume list of the recording pages.
#include "platform/CAutoStart.h"
#include "platform/CVolumeList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
