// Ending the watchdog by its lock file, and the operators' folder names.
#include "CTestHost.h"
#include "core/CKeepselLauncher.h"
#include "core/CMainIni.h"
#include "core/UserFolder.h"
#include "platform/CAppFolder.h"
#include "platform/CProcessEnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

namespace {

// Truncate drops the id written before, so one lock file serves each case in turn. The id stands
// alone on the first line, with a program name and a host name below it. A failed open leaves just
// this helper, because ASSERT_TRUE returns from the function that holds it.
void writeLock(const QString &path, qint64 pid)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::number(pid) + "\nKeepsel\nhost\n");
}

// Two processes run the same sleep code, one from Keepsel's own path and one from /bin, so the
// executable file is what tells them apart. The refusals come first, while both still run; the one
// accepted id comes last.
TEST(Watchdog, OnlyTheLockFilesOwnProgramIsEnded)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "QProcess under ThreadSanitizer";
#endif
    EnsureTestApplication();
    CTempHome home;
    // A "Keepsel" of the application folder: a copy of sleep.
    const QString keepsel = CKeepselLauncher::program();
    // QFile::copy does not overwrite, so this also requires that the fresh home holds no Keepsel
    // yet.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), keepsel));
    // Without the owner's execute bit QProcess could not start the copy.
    QFile::setPermissions(keepsel, QFile::permissions(keepsel) | QFile::ExeOwner);

    QProcess watchdog;
    watchdog.start(keepsel, { QStringLiteral("30") });
    ASSERT_TRUE(watchdog.waitForStarted());
    QProcess stranger;
    stranger.start(QStringLiteral("/bin/sleep"), { QStringLiteral("30") });
    ASSERT_TRUE(stranger.waitForStarted());

    // No lock file, a foreign program's id, our own id, garbage: nothing ends.
    EXPECT_FALSE(CKeepselLauncher::endRunning());
    writeLock(CKeepselLauncher::lockFile(), stranger.processId());
    EXPECT_FALSE(CKeepselLauncher::endRunning());
    writeLock(CKeepselLauncher::lockFile(), QCoreApplication::applicationPid());
    EXPECT_FALSE(CKeepselLauncher::endRunning());
    // On a Unix system id 1 is a running process too, so finding the id alive is no reason to end
    // it.
    writeLock(CKeepselLauncher::lockFile(), 1);
    EXPECT_FALSE(CKeepselLauncher::endRunning());
    EXPECT_EQ(stranger.state(), QProcess::Running);
    EXPECT_EQ(watchdog.state(), QProcess::Running);

    writeLock(CKeepselLauncher::lockFile(), watchdog.processId());
    EXPECT_TRUE(CKeepselLauncher::endRunning());
    // The copy sleeps for 30 seconds, so an end within five comes from the signal and not from
    // sleep running out. QProcess reports a death by signal as CrashExit, where a sleep that ran
    // out would give NormalExit.
    ASSERT_TRUE(watchdog.waitForFinished(5000));
    EXPECT_EQ(watchdog.exitStatus(), QProcess::CrashExit); // ended by SIGTERM
    EXPECT_EQ(stranger.state(), QProcess::Running);
    stranger.kill();
    stranger.waitForFinished();
}

TEST(UserFolders, NamesThatLeaveOrHideInTheFolderHaveNone)
{
    EnsureTestApplication();
    CTempHome home;
    for (const char *name : { "admin", "Bob Smith", "user.name", "用户" })
        EXPECT_EQ(
            userFolderPath(QString::fromUtf8(name)), CAppFolder::Path() + "/data/users/" + QString::fromUtf8(name))
            << name;
    EXPECT_EQ(userFolderPath(QStringLiteral("alice"), true), CAppFolder::Path() + "/data/cloudusers/alice");
    // "x..y" is refused although "user.name" passes above: two dots in a row are enough, wherever
    // they stand. A backslash counts as a separator like the slash, and control characters such as
    // tab and newline are refused as well.
    for (const char *name : { "", ".", "..", ".hidden", "a/b", "a\\b", "x..y", "../etc", "tab\tname", "nl\n" })
        EXPECT_TRUE(userFolderPath(QString::fromUtf8(name)).isEmpty()) << name;
}

TEST(UserFolders, AStoredLogInNameThatLeavesTheFolderReadsAndWritesNothing)
{
    EnsureTestApplication();
    CTempHome home;
    QFile config(CAppFolder::FilePath(QStringLiteral("config.ini")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[Login]\nusername=../../outside\n");
    // Closing flushes the buffered bytes, so loadData finds the whole section on disk.
    config.close();
    CMainIni::loadData();
    EXPECT_TRUE(CMainIni::userFolder().isEmpty());
    EXPECT_TRUE(CMainIni::userConfigPath().isEmpty());
    // With no user folder there is no file to keep the 77 in, so the getter still answers 30000.
    CMainIni::setMaxAlarmInfoNum(77);
    EXPECT_EQ(CMainIni::getMaxAlarmInfoNum(), 30000);
    EXPECT_TRUE(CMainIni::getIncConfigPath().isEmpty());
    EXPECT_FALSE(QFile::exists(CAppFolder::FilePath(QStringLiteral("../outside"))));
    // This relative name is looked up in the working directory, where a path built from an empty
    // folder would end up.
    EXPECT_FALSE(QFile::exists(QStringLiteral("config.ini.lock")));

    // A valid name set later in the same run gets its folder again, so the refusal belongs to the
    // name and does not stick.
    CMainIni::setLoginInfo(QStringLiteral("admin"), QString(), 0);
    EXPECT_EQ(CMainIni::userFolder(), CAppFolder::Path() + QStringLiteral("/data/users/admin"));
}

} // namespace
