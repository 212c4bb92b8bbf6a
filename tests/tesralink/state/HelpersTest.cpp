/*
 * Calls the hash, path and text helpers directly and compares each result with a fixed
 * expectation, often row by row from a table. Tests that make folders or resolve a relative path
 * first create a CTempHome and work below home.Path(). Where a helper writes into a caller's
 * buffer, the buffer is often filled with a marker byte first, so a missing terminator or an
 * unwanted write shows. The tests share no fixture or variables, and each builds what it needs.
 */
#include "CTestHost.h"
#include "util/Md5Hex.h"
#include "util/PathHelpers.h"
#include "util/TextHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstring>
#include <vector>

// Forms 2 and 3 give all 32 digits in lower and mixed-in upper case, forms 0 and 1 only the middle
// 16. For "abc", dropping the first 8 and last 8 digits of 900150983cd24fb0d6963f7d28e17f72 leaves
// 3cd24fb0d6963f7d.
TEST(Md5Hex, Forms)
{
    struct Case
    {
        const char *text;
        int form;
        const char *hex;
    } cases[] = {
        { "abc", 0, "3cd24fb0d6963f7d" },
        { "abc", 1, "3CD24FB0D6963F7D" },
        { "abc", 2, "900150983cd24fb0d6963f7d28e17f72" },
        { "abc", 3, "900150983CD24FB0D6963F7D28E17F72" },
        { "", 2, "d41d8cd98f00b204e9800998ecf8427e" },
        { "", 0, "8f00b204e9800998" },
    };
    for (const Case &c : cases) {
        char out[40];
        // With no zero byte in the buffer beforehand, the string comparison passes only if md5Hex
        // ends its text itself. The longest form needs 33 of the 40 bytes.
        std::memset(out, 'z', sizeof(out));
        md5Hex(out, c.text, c.form);
        EXPECT_STREQ(out, c.hex) << c.text << " form " << c.form;
    }
    // Forms just above and below the known range must leave the buffer alone; its first and last
    // bytes stand for the rest.
    for (int form : { 4, -1 }) {
        char out[40];
        std::memset(out, 'z', sizeof(out));
        md5Hex(out, "abc", form);
        EXPECT_EQ(out[0], 'z');
        EXPECT_EQ(out[39], 'z');
    }
}

TEST(PathHelpers, MakeFolderChain)
{
    CTempHome home;
    const QString base = home.Path();
    // The first level exists already, so the chain below must accept it and add the two missing
    // ones.
    ASSERT_TRUE(QDir().mkpath(base + "/a"));
    EXPECT_TRUE(makeFolderChain((base + "/a/b/c").toUtf8().constData()));
    EXPECT_TRUE(QDir(base + "/a/b/c").exists());
    // Backslashes separate levels too, and a trailing one adds no level: the result is found as
    // /x/y.
    EXPECT_TRUE(makeFolderChain((base + "\\x\\y\\").toUtf8().constData()));
    EXPECT_TRUE(QDir(base + "/x/y").exists());
    EXPECT_TRUE(makeFolderChain((base + "/Überwachung/Bilder").toUtf8().constData()));
    EXPECT_TRUE(QDir(base + "/Überwachung/Bilder").exists());

    // A file in the way, and a path past the buffer, fail.
    QFile file(base + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(makeFolderChain((base + "/file/sub").toUtf8().constData()));
    // The 499 letters, the slash and the base together come to more than 500 bytes.
    const QByteArray tooLong = (base + "/" + QString(499, 'l')).toUtf8();
    EXPECT_FALSE(makeFolderChain(tooLong.constData()));
    EXPECT_FALSE(makeFolderChain(nullptr));
}

// Names that are no UTF-8 come back byte for byte; UTF-8 ones read as usual.
TEST(PathHelpers, PathTextsKeepTheBytesOfNamesThatAreNoUtf8)
{
    // The broken rows each fail UTF-8 in another way: a byte that never occurs, a lead byte
    // without its continuation, an encoded surrogate, a sequence cut short and a five-byte form.
    const QByteArray names[] = { "/mnt/disk\xff", "/mnt/\xc3\x28x", "/mnt/\xed\xa0\x80", "/mnt/\xe2\x82",
        "/mnt/\xf8\x88\x80\x80\x80", "/mnt/Überwachung/\xf0\x9f\x93\xb9", "" };
    for (const QByteArray &name : names) {
        SCOPED_TRACE(name.toHex().toStdString());
        EXPECT_EQ(pathBytes(pathFromBytes(name)), name);
    }
    EXPECT_EQ(pathFromBytes("/mnt/Überwachung"), QStringLiteral("/mnt/Überwachung"));
    EXPECT_EQ(pathBytes(QStringLiteral("/mnt/Überwachung")), QByteArray("/mnt/Überwachung"));
    // The bytes EF BF BD are the replacement character U+FFFD. A plain decode would turn the stray
    // FF into the same character, and two different folders would share one path text.
    EXPECT_NE(pathFromBytes("/mnt/disk\xff"), pathFromBytes("/mnt/disk\xef\xbf\xbd"));
}

// Folders below a record folder are made level by level and never through a
// link; a path through one counts as leaving the folder.
TEST(PathHelpers, FoldersBelowARecordFolderNeverGoThroughALink)
{
    CTempHome home;
    const QString root = home.Path() + QStringLiteral("/disk/Records");
    const QString elsewhere = home.Path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // Only elsewhere has been made so far, so this call has to create the record folder as well as
    // the channel folder in it.
    EXPECT_TRUE(makeFolderBelow(root, root + QStringLiteral("/Ch1_Gate")));
    EXPECT_TRUE(QDir(root + QStringLiteral("/Ch1_Gate")).exists());
    EXPECT_FALSE(linkBelow(root, root + QStringLiteral("/Ch1_Gate/file.avi")));
    // The link leads to a folder that exists, so an ordinary mkpath would succeed and put Motion
    // into elsewhere. The empty listing further down proves that neither refused call left
    // anything there.
    ASSERT_TRUE(QFile::link(elsewhere, root + QStringLiteral("/Ch2_Gate")));
    EXPECT_FALSE(makeFolderBelow(root, root + QStringLiteral("/Ch2_Gate")));
    EXPECT_FALSE(makeFolderBelow(root, root + QStringLiteral("/Ch2_Gate/Motion")));
    EXPECT_TRUE(linkBelow(root, root + QStringLiteral("/Ch2_Gate/file.avi")));
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // The file itself a link.
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/x"), root + QStringLiteral("/Ch1_Gate/file.avi")));
    // The link's target does not exist, so the check must look at the link itself and not at what
    // it leads to.
    EXPECT_TRUE(linkBelow(root, root + QStringLiteral("/Ch1_Gate/file.avi")));
    // Not below the folder at all.
    EXPECT_TRUE(linkBelow(root, elsewhere + QStringLiteral("/file.avi")));
    // This path begins with the text of root but leaves it through "..", so comparing prefixes
    // alone would accept it.
    EXPECT_TRUE(linkBelow(root, root + QStringLiteral("/../elsewhere/file.avi")));
    EXPECT_FALSE(makeFolderBelow(root, elsewhere));
    // A link above the record folder is the operator's choice of disk.
    ASSERT_TRUE(QFile::link(home.Path() + QStringLiteral("/disk"), home.Path() + QStringLiteral("/linked-disk")));
    const QString linkedRoot = home.Path() + QStringLiteral("/linked-disk/Records");
    EXPECT_TRUE(makeFolderBelow(linkedRoot, linkedRoot + QStringLiteral("/Ch3_Gate")));
    EXPECT_FALSE(linkBelow(linkedRoot, linkedRoot + QStringLiteral("/Ch3_Gate/file.avi")));
}

// A storage path never leads to the file-system root for want of a setting,
// nor into the working directory.
TEST(PathHelpers, StoragePathOfEmptyRelativeAndAbsolutePaths)
{
    CTempHome home;
    // An empty path stays empty, a relative one is placed below the home folder, and an absolute
    // one is kept. Dot parts and the trailing slash are resolved: "./pictures/../downloads/" ends
    // as "/downloads" below home.
    const struct
    {
        const char *path;
        QString expected;
    } rows[] = {
        { "", QString() },
        { "records", home.Path() + "/records" },
        { "./pictures/../downloads/", home.Path() + "/downloads" },
        { "/mnt/disk/Records", "/mnt/disk/Records" },
    };
    for (const auto &row : rows)
        EXPECT_EQ(storagePath(QString::fromUtf8(row.path)), row.expected) << row.path;
}

// The first colon decides, so "a:b:c" gives "a". No colon and a leading colon both give an empty
// text, and a caller cannot tell them apart.
TEST(PathHelpers, TextBeforeColon)
{
    EXPECT_EQ(textBeforeColon("D:/Records/x.avi"), "D");
    EXPECT_EQ(textBeforeColon("/mnt/disk/x.avi"), "");
    EXPECT_EQ(textBeforeColon(":x"), "");
    EXPECT_EQ(textBeforeColon("a:b:c"), "a");
}

TEST(TextHelpers, Utf8ToLocal8Bit)
{
    // Bytes that form no whole UTF-8 character are dropped and the rest is kept, so "cut" followed
    // by two bytes of a three-byte character gives "cut". One literal is split after \x80 because
    // the following b would otherwise be read as another hex digit.
    struct Case
    {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        { "plain ASCII 123", "plain ASCII 123" },
        { "a\x80"
          "b",
            "ab" },
        { "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9" },
        { "x\xE7\x9B\xA3", "x\xE7\x9B\xA3" },
        { "cut\xE7\x9B", "cut" },
        { "\xFF\xFEok", "ok" },
        { "\xC0\x80z", "z" },
        { "\xF0\x9F\x93\xB7 cam", "\xF0\x9F\x93\xB7 cam" },
    };
    for (const Case &c : cases) {
        char out[256];
        std::memset(out, 'q', sizeof(out));
        utf8ToLocal8Bit(c.in.constData(), out, sizeof(out));
        EXPECT_EQ(QByteArray(out), c.out) << c.in.toHex().constData();
    }
    // A full buffer ends before a character that does not fit.
    const QByteArray longText = QByteArray(254, 'a') + "\xC3\xA9";
    // The 254 letters leave one byte before the terminator, but the last character needs two, so
    // it is dropped whole.
    char out[256];
    utf8ToLocal8Bit(longText.constData(), out, sizeof(out));
    EXPECT_EQ(std::strlen(out), 254u);
}

TEST(TextHelpers, FieldsAreCutOnCharacterBoundaries)
{
    char field[8];
    // Six letters and a two-byte character fill all 8 bytes and leave none for the terminator, so
    // the character goes and "abcdef" stays.
    copyTextField(field, sizeof(field), QByteArray("abcdef\xC3\xA9"));
    EXPECT_STREQ(field, "abcdef");
    copyTextField(field, sizeof(field), QByteArray("ab"));
    // The field still holds "abcdef" from the call before; the shorter text must zero everything
    // after it.
    EXPECT_EQ(QByteArray(field, 8), QByteArray("ab\0\0\0\0\0\0", 8));
    // No terminator here: fieldBytes has to stop at the given size.
    const char full[4] = { 'w', 'x', 'y', 'z' };
    EXPECT_EQ(fieldBytes(full, sizeof(full)), "wxyz");
}

// A device name never climbs out of the record folder or makes sub-folders.
TEST(PathHelpers, RecordChannelFolderUsesASafeDeviceName)
{
    struct Row
    {
        const char *name;
        const char *folder;
    };
    // Channel 2 becomes Ch3, as folder names count from one. Separators, the colon, wildcards and
    // the line break each turn into an underscore, while an empty name or ".." is replaced by a
    // single one, hence "Ch3__".
    const Row rows[] = {
        { "Gate 1", "/rec/Motion/Ch3_Gate 1" },
        { "../../etc", "/rec/Motion/Ch3_.._.._etc" },
        { "a/b\\c:d", "/rec/Motion/Ch3_a_b_c_d" },
        { "", "/rec/Motion/Ch3__" },
        { "..", "/rec/Motion/Ch3__" },
        { "x\ny*?", "/rec/Motion/Ch3_x_y__" },
        { "Kamera Süd", "/rec/Motion/Ch3_Kamera Süd" },
    };
    for (const Row &row : rows)
        EXPECT_EQ(
            recordChannelFolder("/rec/", "/Motion", 2, QString::fromUtf8(row.name)), QString::fromUtf8(row.folder))
            << row.name;
    // An empty middle part adds no level, and the doubled slash after the drive is reduced to one.
    EXPECT_EQ(recordChannelFolder("D://r", "", 0, "n"), "D:/r/Ch1_n");
}
