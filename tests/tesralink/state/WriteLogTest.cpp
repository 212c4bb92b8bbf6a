#include "CTestHost.h"
#include "util/CWriteLogThread.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <thread>

namespace {

const QByteArray kBanner = "--------------------->Vistrel Error Info Start<----------------------";

// Waits until the file holds at least `lines` CRLF-ended lines.
QByteArray WaitForLines(const QString &path, int lines)
{
    QByteArray data;
    PumpEvents([&] {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            data = f.readAll();
        return data.count("\r\n") >= lines;
    });
    return data;
}

} // namespace

TEST(WriteLog, FileNameBannerAndLines)
{
    CTempHome home;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const auto writer = CWriteLogThread::Instance();
    const QFileInfo file(writer->FileName());
    EXPECT_EQ(QDir(file.absolutePath()), QDir(home.FilePath("ErrorLog")));
    const QRegularExpression pattern("^Vistrel_Error_Log_(\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2})\\.txt$");
    const auto match = pattern.match(file.fileName());
    ASSERT_TRUE(match.hasMatch()) << file.fileName().toStdString();
    const QDateTime stamp = QDateTime::fromString(match.captured(1), "yyyy_MM_dd_hh_mm_ss");
    EXPECT_GE(stamp, before.addSecs(-1));
    EXPECT_LE(stamp, QDateTime::currentDateTime().addSecs(1));

    // The banner is there even when nothing else is written.
    EXPECT_EQ(WaitForLines(file.filePath(), 1), kBanner + "\r\n");

    // Lines from two threads: each whole, each ended by CR LF.
    std::thread a([writer] {
        for (int i = 0; i < 5; ++i)
            writer->WriteLog(QStringLiteral("a%1 Überwachung").arg(i));
    });
    std::thread b([writer] {
        for (int i = 0; i < 5; ++i)
            writer->WriteLog(QStringLiteral("b%1").arg(i));
    });
    a.join();
    b.join();
    const QByteArray data = WaitForLines(file.filePath(), 11);
    QList<QByteArray> lines = data.split('\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_TRUE(lines.takeLast().isEmpty());
    EXPECT_EQ(lines.first(), kBanner + "\r");
    int a0 = -1, a4 = -1;
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].endsWith('\r'));
        if (lines[i] == QString("a0 Überwachung\r").toUtf8())
            a0 = i;
        if (lines[i] == QString("a4 Überwachung\r").toUtf8())
            a4 = i;
    }
    EXPECT_GT(a0, 0);
    EXPECT_GT(a4, a0) << "one caller's lines keep their order";

    CWriteLogThread::UnInstance();
}

TEST(WriteLog, ErrorLogFolderIsCreated)
{
    CTempHome home;
    ASSERT_FALSE(QDir(home.FilePath("ErrorLog")).exists());
    CWriteLogThread::Instance();
    EXPECT_TRUE(QDir(home.FilePath("ErrorLog")).exists());
    CWriteLogThread::UnInstance();
}

TEST(WriteLog, EveryQueuedLineReachesTheFileBeforeTheWriterStops)
{
    CTempHome home;
    auto writer = CWriteLogThread::Instance();
    const QString file = writer->FileName();
    for (int i = 0; i < 2000; ++i)
        writer->WriteLog(QStringLiteral("line %1").arg(i));
    CWriteLogThread::UnInstance();
    writer.reset(); // the last reference: the writer stops here
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 2002);
    EXPECT_EQ(lines[1], "line 0\r");
    EXPECT_EQ(lines[2000], "line 1999\r");
}

// The writer sleeps until it is woken: a line or the stop request that did
// not wake it would never be handled, and the watchdog fails the test.
TEST(WriteLog, ALineAndTheStopRequestWakeTheWriter)
{
    CTempHome home;
    CWriteLogThread::Instance();
    const QString file = CWriteLogThread::Instance()->FileName();
    RunWithWatchdog("the writer's wake-up", std::chrono::seconds(8), [&] {
        ASSERT_EQ(WaitForLines(file, 1), kBanner + "\r\n");
        CWriteLogThread::Instance()->WriteLog(QStringLiteral("after the banner"));
        EXPECT_EQ(WaitForLines(file, 2), kBanner + "\r\nafter the banner\r\n");
        // Stopping waits up to 10 s for a writer that sleeps on.
        CWriteLogThread::UnInstance();
    });
}
