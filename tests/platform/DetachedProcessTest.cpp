// Starting a program detached with its standard input from a pipe.
#include "CTestHost.h"
#include "platform/CDetachedProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TEST(DetachedProcessTest, TheInputArrivesOnStandardInputInASessionOfItsOwn)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("got");
    qint64 pid = -1;
    const QByteArray secret("s3cr\xc3\xa9t\n");
    ASSERT_TRUE(CDetachedProcess::start("/bin/sh", { "-c", "cat > \"$0\"; exec sleep 30", out }, secret, &pid));
    ASSERT_GT(pid, 0);

    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    EXPECT_FALSE(cmdline.readAll().contains("s3cr"));
    EXPECT_EQ(getsid(pid_t(pid)), pid_t(pid)) << "a session and process group of its own";
    EXPECT_EQ(getpgid(pid_t(pid)), pid_t(pid));
    EXPECT_EQ(waitpid(pid_t(pid), nullptr, WNOHANG), -1) << "not our child to reap";
    EXPECT_EQ(errno, ECHILD);

    QByteArray got;
    PumpEvents([&] {
        QFile file(out);
        if (file.open(QIODevice::ReadOnly))
            got = file.readAll();
        return got == secret;
    });
    EXPECT_EQ(got, secret) << "all of it, then the end of the input";
    kill(pid_t(pid), SIGKILL);
}

TEST(DetachedProcessTest, RefusesWhatCannotRun)
{
    qint64 pid = 0;
    EXPECT_FALSE(CDetachedProcess::start("/no/such/program", {}, QByteArray(), &pid));
    EXPECT_EQ(pid, -1);
    EXPECT_FALSE(CDetachedProcess::start("/dev/null", {}, QByteArray()));
    EXPECT_FALSE(CDetachedProcess::start(QString(), {}, QByteArray()));
    EXPECT_FALSE(CDetachedProcess::start("/bin/true", {}, QByteArray(CDetachedProcess::kMaxInput + 1, 'x')));
    EXPECT_TRUE(CDetachedProcess::start("/bin/true", {}, QByteArray(CDetachedProcess::kMaxInput, 'x')));
}
