#include "CTestHost.h"
#include "platform/CIniFile.h"

#include <gtest/gtest.h>

#include <QFile>

#include <thread>
#include <vector>

namespace {

QString ReadAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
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
