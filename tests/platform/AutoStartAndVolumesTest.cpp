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
