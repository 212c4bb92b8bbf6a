/*
 * Exercises file helpers on a folder whose name is not valid UTF-8, where a path must survive the
 * trip from bytes to QString and back. The fixture makes that folder with plain system calls and
 * keeps its name in both forms. One test takes a single file from writing to removal, and the
 * other builds a small tree with links to pin down what a listing holds.
 */
#include "platform/PathBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct PathBytes : ::testing::Test
{
    QTemporaryDir temp;
    // A folder whose name holds a byte that is no UTF-8, as Qt cannot name it.
    QByteArray odd;
    // The same path as text: a byte that cannot be decoded is kept as 0xDC00 plus its value, so
    // 0xFF becomes U+DCFF.
    QString oddText;

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        odd = QFile::encodeName(temp.path()) + "/d\xff";
        oddText = pathFromBytes(odd);
        ASSERT_EQ(::mkdir(odd.constData(), 0700), 0);
    }
    // Files go first and sub before its parent, as rmdir removes empty folders only. Where a test
    // made no sub, that call just fails.
    void TearDown() override
    {
        for (const QString &file : filesIn(oddText, true))
            removePath(file);
        ::rmdir((odd + "/sub").constData());
        ::rmdir(odd.constData());
    }
};

// Every step names the file by its bytes: written, stated, opened, listed,
// resolved and removed where Qt's own classes would miss it.
TEST_F(PathBytes, AFolderNamedWithABadByteIsWorkedOnByItsBytes)
{
    EXPECT_TRUE(hasOddBytes(oddText));
    EXPECT_FALSE(hasOddBytes(temp.path()));
    const QString file = oddText + "/a.avi";
    ASSERT_TRUE(writeWhole(file, "first"));
    ASSERT_TRUE(writeWhole(file, "second"));
    struct stat info
    {
    };
    // Asks the system directly, without the helpers under test. Size 6 is "second", so the second
    // write replaced the 5 bytes of "first".
    ASSERT_EQ(::stat((odd + "/a.avi").constData(), &info), 0);
    EXPECT_EQ(info.st_size, 6);

    PathState state = pathState(file);
    EXPECT_TRUE(state.exists && state.file && !state.link && !state.folder);
    EXPECT_EQ(state.size, 6);
    EXPECT_TRUE(pathState(oddText).folder);
    EXPECT_FALSE(pathState(oddText + "/missing").exists);

    QFile read;
    ASSERT_TRUE(openPath(read, file, QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("second"));
    read.close();
    QFile append;
    ASSERT_TRUE(openPath(append, file, QIODevice::WriteOnly | QIODevice::Append));
    append.write("!");
    append.close();
    QFile change;
    // ReadWrite must not truncate: all 7 bytes are read before resize leaves "sec".
    ASSERT_TRUE(openPath(change, file, QIODevice::ReadWrite));
    EXPECT_EQ(change.readAll(), QByteArray("second!"));
    EXPECT_TRUE(change.resize(3));
    change.close();
    EXPECT_EQ(pathState(file).size, 3);
    QFile fresh;
    EXPECT_FALSE(openPath(fresh, file, QIODevice::WriteOnly | QIODevice::NewOnly));
    EXPECT_FALSE(openPath(fresh, oddText + "/missing", QIODevice::ReadOnly));

    // The temporary folder may itself lie behind a link, so the expected path starts from its
    // canonical form.
    EXPECT_EQ(
        realPath(oddText + "/./a.avi"), QFileInfo(temp.path()).canonicalFilePath() + "/d" + QChar(0xDCFF) + "/a.avi");
    EXPECT_TRUE(removePath(file));
    EXPECT_FALSE(pathState(file).exists);
    EXPECT_FALSE(removePath(file));
    EXPECT_TRUE(realPath(file).isEmpty());
}

// The listing keeps hidden files, links to files and, deep, the files of
// sub-folders; it never goes through a link to a folder.
TEST_F(PathBytes, AListingHoldsFilesAndNeverFollowsALinkedFolder)
{
    ASSERT_EQ(::mkdir((odd + "/sub").constData(), 0700), 0);
    ASSERT_TRUE(writeWhole(oddText + "/b.avi", "b"));
    ASSERT_TRUE(writeWhole(oddText + "/.b.avi.tag", "t"));
    ASSERT_TRUE(writeWhole(oddText + "/sub/c.avi", "c"));
    ASSERT_EQ(::symlink("b.avi", (odd + "/link.avi").constData()), 0);
    // Points to the parent of the odd folder, so a deep listing that followed it would come back
    // to the same folder again and again.
    ASSERT_EQ(::symlink(QFile::encodeName(temp.path()).constData(), (odd + "/up").constData()), 0);
    const QString base = oddText + "/";
    EXPECT_EQ(filesIn(oddText, false), QStringList({ base + ".b.avi.tag", base + "b.avi", base + "link.avi" }));
    EXPECT_EQ(filesIn(oddText, true),
        QStringList({ base + ".b.avi.tag", base + "b.avi", base + "link.avi", base + "sub/c.avi" }));
    EXPECT_TRUE(pathState(base + "link.avi").link);
    EXPECT_TRUE(pathState(base + "link.avi", true).file);
    EXPECT_TRUE(filesIn(oddText + "/missing", true).isEmpty());
    // The listing in TearDown leaves this link out, and rmdir would fail on a folder that still
    // holds it.
    removePath(base + "up");
}

} // namespace
