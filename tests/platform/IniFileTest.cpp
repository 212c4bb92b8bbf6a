#include "CTestHost.h"
#include "platform/CIniFile.h"
#include "platform/PathBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

QString ReadAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void WriteAll(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

TEST(IniFile, SectionsAndKeysAreCaseInsensitive)
{
    CTempHome home;
    const QString path = home.FilePath("config.ini");
    WriteAll(path, "; kept\r\n[GUI]\r\nCloseAllTourVideo=false\r\n[Local]\r\nLanguage=English\r\nFluencyLevel=abc\r\n");
    CIniFile ini(path);
    EXPECT_FALSE(ini.Bool("gui/closealltourvideo", true));
    EXPECT_EQ(ini.String("Local/language"), "English");
    EXPECT_EQ(ini.Int("LOCAL/fluencylevel", 4), 0) << "a value that is not a number reads as 0";
    EXPECT_EQ(ini.Int("Local/Missing", 4), 4);
    EXPECT_TRUE(ini.Bool("Local/Missing", true));
    EXPECT_FALSE(ini.Contains("Path/CapturePath"));
}

TEST(IniFile, WriteKeepsOtherLinesAndTakesTheCallersSpelling)
{
    CTempHome home;
    const QString path = home.FilePath("config.ini");
    WriteAll(path, "; comment\n[Local]\nlanguage=English\nLANGUAGE=German\nOther=1\n[Path]\nA=x\n");
    CIniFile ini(path);
    ASSERT_TRUE(ini.SetString("local/Language", "French"));
    ASSERT_TRUE(ini.SetInt("Record/PackageTime", 30));
    EXPECT_EQ(ReadAll(path), "; comment\n[Local]\nLanguage=French\nOther=1\n[Path]\nA=x\n\n[Record]\nPackageTime=30\n");
    EXPECT_EQ(CIniFile(path).String("LOCAL/LANGUAGE"), "French");
    ASSERT_TRUE(ini.Remove("path/a"));
    EXPECT_FALSE(CIniFile(path).Contains("Path/A"));
}

TEST(IniFile, ValuesRoundTrip)
{
    CTempHome home;
    const QString path = home.FilePath("sub/config.ini");
    const QStringList values = { "", "plain", " lead and trail ", "a,b", "say \"hi\"", "C:\\Records\\x", "semi;colon",
        "Überwachung 監視", "#not a comment" };
    CIniFile ini(path);
    for (int i = 0; i < values.size(); ++i)
        ASSERT_TRUE(ini.SetString(QStringLiteral("S/k%1").arg(i), values[i]));
    ASSERT_TRUE(ini.SetStringList("Record/Disks", { "/mnt/a", "/mnt/b,c", "" }));
    ASSERT_TRUE(ini.SetString("S/multi", "line1\nline2"));
    CIniFile again(path);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(again.String(QStringLiteral("S/k%1").arg(i)), values[i]) << i;
    EXPECT_EQ(again.StringList("Record/Disks"), QStringList({ "/mnt/a", "/mnt/b,c", "" }));
    EXPECT_EQ(again.String("S/multi"), "line1\nline2");
    // One line per key, two section headers and the blank line between them.
    EXPECT_EQ(ReadAll(path).count('\n'), values.size() + 5);
}

// A disk may be named with bytes that are no UTF-8: the file keeps them byte
// for byte, through reads, writes of other keys and writes of such names.
TEST(IniFile, BytesThatAreNoUtf8AreKept)
{
    CTempHome home;
    const QString path = home.FilePath("config.ini");
    const struct
    {
        const char *key;
        QByteArray raw; // as the file holds it
        QByteArray value; // what String() gives, as bytes
    } cases[] = {
        { "Record/Disks", "/mnt/disk\xff", "/mnt/disk\xff" },
        { "Skedra/DiskNo", "\"/mnt/a\xfe,b\"", "/mnt/a\xfe,b" },
        { "S/cut", "\xc3 x \xe2\x82", "\xc3 x \xe2\x82" }, // sequences cut short
        { "S/surrogate", "\xed\xa0\x80\xc0\xaf", "\xed\xa0\x80\xc0\xaf" }, // no UTF-8 either
        { "S/text", "\xc3\xbc \xe7\x9b\xa3", "\xc3\xbc \xe7\x9b\xa3" },
    };
    QByteArray file = "; disk \xff\xfe comment\n";
    QByteArray section;
    for (const auto &c : cases) {
        const QByteArray key(c.key);
        const QByteArray s = key.left(key.indexOf('/'));
        if (s != section)
            file += "[" + s + "]\n";
        section = s;
        file += key.mid(key.indexOf('/') + 1) + "=" + c.raw + "\n";
    }
    WriteAll(path, file);
    CIniFile ini(path);
    for (const auto &c : cases)
        EXPECT_EQ(pathBytes(ini.String(c.key)), c.value) << c.key;
    EXPECT_EQ(ini.StringList("Skedra/DiskNo").size(), 1);

    ASSERT_TRUE(ini.SetInt("Record/PackageTime", 30));
    file.replace("[Skedra]", "PackageTime=30\n[Skedra]");
    EXPECT_EQ(ReadBytes(path), file) << "another key's write keeps every byte";

    const QString odd = pathFromBytes("/mnt/new\xff");
    ASSERT_TRUE(ini.SetString("Record/Disks", odd));
    ASSERT_TRUE(ini.SetStringList("Skedra/DiskNo", { odd, pathFromBytes("/mnt/b\x80 c") }));
    EXPECT_TRUE(ReadBytes(path).contains("Disks=/mnt/new\xff\n"));
    EXPECT_TRUE(ReadBytes(path).contains("DiskNo=/mnt/new\xff, /mnt/b\x80 c\n"));
    CIniFile again(path);
    EXPECT_EQ(pathBytes(again.String("Record/Disks")), "/mnt/new\xff");
    const QStringList disks = again.StringList("Skedra/DiskNo");
    ASSERT_EQ(disks.size(), 2);
    EXPECT_EQ(pathBytes(disks.at(0)), "/mnt/new\xff");
    EXPECT_EQ(pathBytes(disks.at(1)), "/mnt/b\x80 c");
}

TEST(IniFile, WritersOfOneFileLoseNothing)
{
    CTempHome home;
    const QString path = home.FilePath("config.ini");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&path, t] {
            // Each writer works on its own stale copy, like separate programs.
            CIniFile ini(path);
            for (int i = 0; i < 25; ++i)
                ini.SetInt(QStringLiteral("W%1/key%2").arg(t).arg(i), i);
        });
    }
    for (auto &w : writers)
        w.join();
    CIniFile ini(path);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(ini.Int(QStringLiteral("w%1/KEY%2").arg(t).arg(i), -1), i);
    }
    EXPECT_FALSE(QFile::exists(path + ".lock"));
}

// A settings path that is not a regular file is neither read nor written,
// with one warning: a link's target (or the file it would make) stays as it
// was, and a pipe never blocks the caller.
TEST(IniFile, OnlyARegularFileIsReadOrWritten)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
              if (type == QtWarningMsg)
                  warnings << text;
          });
    CTempHome home;
    QTemporaryDir outside;
    const QString target = outside.filePath("passwd");
    const QByteArray targetText = "root:x:0:0:root:/root:/bin/bash\n[Local]\nLanguage=English\n";
    WriteAll(target, targetText);
    const QString missing = outside.filePath("made");
    struct Case
    {
        const char *name;
        std::function<bool(const QString &)> make;
        std::function<bool(const QFileInfo &)> stays;
    } cases[] = {
        { "link", [&](const QString &path) { return QFile::link(target, path); },
            [&](const QFileInfo &info) { return info.isSymLink() && info.symLinkTarget() == target; } },
        { "dangling_link", [&](const QString &path) { return QFile::link(missing, path); },
            [&](const QFileInfo &info) { return info.isSymLink() && info.symLinkTarget() == missing; } },
        { "fifo", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
            [](const QFileInfo &info) {
                struct stat st;
                return ::lstat(QFile::encodeName(info.filePath()).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
            } },
        { "folder", [](const QString &path) { return QDir().mkpath(path); },
            [](const QFileInfo &info) { return info.isDir() && QDir(info.filePath()).isEmpty(); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(home.FilePath(c.name)));
        const QString path = home.FilePath(QStringLiteral("%1/config.ini").arg(c.name));
        ASSERT_TRUE(c.make(path));
        warnings.clear();
        RunWithWatchdog(c.name, std::chrono::seconds(20), [&] {
            for (int pass = 0; pass < 2; ++pass) {
                CIniFile ini(path);
                EXPECT_FALSE(ini.Reload());
                EXPECT_EQ(ini.String("Local/Language", "none").toStdString(), "none");
                EXPECT_FALSE(ini.SetString("Path/RecordPath", "/mnt/rec"));
                EXPECT_FALSE(ini.Remove("Local/Language"));
            }
        });
        EXPECT_TRUE(c.stays(QFileInfo(path)));
        EXPECT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
        if (!warnings.isEmpty())
            EXPECT_TRUE(warnings.at(0).contains(path)) << warnings.at(0).toStdString();
        // Nothing left beside it either: no temporary file, no lock.
        EXPECT_EQ(QDir(home.FilePath(c.name))
                      .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { "config.ini" });
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(ReadAll(target).toUtf8(), targetText);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
