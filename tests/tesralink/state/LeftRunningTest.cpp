// A host that ends while the library still runs (std::exit with the
// application object alive, or a leaked application object) ends cleanly, and
// what the library writes in the application folder is the owner's alone,
// whatever the folder's mode was before.
#include "CTestHost.h"
#include "TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

mode_t ModeOf(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 07777;
    return info.st_mode & 07777;
}

void SetMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

void WriteFile(const QString &path, const QByteArray &text, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
    file.close();
    SetMode(path, mode);
}

struct LeftRunning : ::testing::TestWithParam<const char *>
{
    CTempHome home;

    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        // The host's library pings the device with the ping program through
        // QProcess, which ThreadSanitizer cannot follow.
        GTEST_SKIP() << "QProcess under ThreadSanitizer";
#endif
    }

    // Runs the host; its wait status, and its output in *output.
    int RunHost(std::string *output)
    {
        const QStringList arguments { QString::fromLatin1(GetParam()),
            QString::fromLatin1(home.Silent().DeviceAddress()), QString::number(home.Silent().DevicePort()) };
        return RunProgram(TestPaths::BuildFile(LEFT_RUNNING_HOST_PATH), arguments, std::chrono::seconds(60), output);
    }
};

} // namespace

TEST_P(LeftRunning, TheHostEndsCleanly)
{
    std::string output;
    const int status = RunHost(&output);
    ASSERT_NE(status, -1) << "the host did not end";
    EXPECT_NE(output.find("ready"), std::string::npos) << output;
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    // The shut-down ran: the paths it saves are in the user's settings.
    EXPECT_TRUE(QFileInfo::exists(home.FilePath(QStringLiteral("data/users/admin/config.ini"))));
}

TEST_P(LeftRunning, WhatTheLibraryWritesIsTheOwnersAlone)
{
    // An application folder and an error log folder of an older run, open to all.
    const QString errorLog = home.FilePath(QStringLiteral("ErrorLog"));
    ASSERT_TRUE(QDir().mkdir(errorLog));
    WriteFile(errorLog + QStringLiteral("/Vistrel_Error_Log_old.txt"), "old\r\n", 0644);
    SetMode(errorLog, 0755);
    SetMode(home.Path(), 0755);
    QStringList before;
    for (QDirIterator it(home.Path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
             QDirIterator::Subdirectories);
         it.hasNext();)
        before << it.next();

    std::string output;
    const int status = RunHost(&output);
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    EXPECT_EQ(ModeOf(home.Path()), 0700u);
    EXPECT_EQ(ModeOf(errorLog), 0700u);
    QStringList written;
    for (QDirIterator it(home.Path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
             QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (before.contains(path))
            continue;
        written << QDir(home.Path()).relativeFilePath(path);
        EXPECT_EQ(ModeOf(path) & 077, 0u) << path.toStdString() << " has mode " << std::oct << ModeOf(path);
    }
    // The run wrote what it is known to write.
    for (const char *name : { "ZelkConnectDeviceLog.txt", "secret.key", "pictures", "downloads", "AlarmRecord",
             "data/users/admin/devices.db" })
        EXPECT_TRUE(written.contains(QString::fromLatin1(name))
            || written.contains(QStringLiteral("data/users/admin/") + QString::fromLatin1(name)))
            << name << " not written; written: " << written.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Hosts, LeftRunning, ::testing::Values("exit", "leak"),
    [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });
