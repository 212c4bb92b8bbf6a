// Version facts, the update check and the updater start.
#include "OperationsTestSupport.h"
#include "core/CAppVersionInfo.h"
#include "core/CGlobalLogic.h"
#include "core/CRilmorLauncher.h"

#include <QFile>
#include <QSignalSpy>

#include <thread>

namespace {

// One recorded call of the updater's starter, in the order the calls were made.
struct Started
{
    QString program;
    QStringList arguments;
};

// The starter is replaced by one that only records program and arguments, so no process is
// launched. Tests write the version file first and then construct CAppVersionInfo, which they
// expect to hold the file's values at once.
class VersionTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        CRilmorLauncher::setStarter([this](const QString &program, const QStringList &arguments) {
            started.push_back({ program, arguments });
            // Returning true reports a successful start, so startUpdate() goes on as if the
            // updater were running.
            return true;
        });
    }
    void TearDown() override
    {
        // The recording starter captured this fixture, so it must be taken out before the fixture
        // is destroyed.
        CRilmorLauncher::setStarter(CRilmorLauncher::Starter());
        OperationsTest::TearDown();
    }

    void writeVersionFile(const QByteArray &version, bool updatable)
    {
        QFile file(home.FilePath(QStringLiteral("version.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[info]\nversion=" + version + "\nreleasedate=20240507\nappname=Vistrel\nupdatable="
            + (updatable ? "true" : "false") + "\n[SkedraInfo]\nversion=V1.0.0.0.1\nappname=Skedra\n");
    }

    std::vector<Started> started;
};

// A check as the checking thread runs it, on a thread of its own.
void pollOnAnotherThread(CAppVersionInfo *info)
{
    std::thread poller([info] { info->pollOnce(); });
    // Joining means that the poll is over on return. Anything it queued for the GUI thread still
    // waits until events are processed.
    poller.join();
}

} // namespace

// Exactly five parts are needed, else all numbers are 0, as for 1.2.3.4. One capital V in front is
// dropped; a small v stays in the first part, which then reads as 0. A part that is no number, or
// empty, becomes 0 without affecting the others.
TEST(AppVersionInfo, VersionTextsGiveFiveNumbersOrNone)
{
    struct Case
    {
        const char *text;
        quint32 numbers[5];
    };
    const Case cases[] = {
        { "V1.2.3.4.5", { 1, 2, 3, 4, 5 } },
        { "1.2.3.4", { 0, 0, 0, 0, 0 } },
        { "3.1.7.9.2", { 3, 1, 7, 9, 2 } },
        { "v3.1.7.9.2", { 0, 1, 7, 9, 2 } },
        { "V3.x.7..2", { 3, 0, 7, 0, 2 } },
        { "", { 0, 0, 0, 0, 0 } },
    };
    for (const Case &c : cases) {
        // The array starts unset, so parseVersion() has to write all five elements even when the
        // text is empty.
        quint32 numbers[5];
        CAppVersionInfo::parseVersion(QString::fromLatin1(c.text), numbers);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(numbers[i], c.numbers[i]) << c.text << " part " << i;
    }
}

// The request is the first number less one, a fixed 20, then the third and fourth numbers:
// 3.1.7.9.2 becomes 2.20.7.9. A text of four parts parses to zeros, and 0 - 1 has to come out as
// -1, not as a wrapped unsigned value.
TEST_F(VersionTest, TheServiceIsAskedWithTheFirstNumberLessOneAndTwenty)
{
    struct Case
    {
        const char *version;
        const char *request;
    };
    for (const Case &c : { Case { "V3.1.7.9.2", "2.20.7.9" }, Case { "V3.1.7.9", "-1.20.0.0" } }) {
        writeVersionFile(c.version, true);
        // Each round expects exactly one recorded check, so the calls of the round before are
        // cleared.
        CExportRecorder::ClearCalls();
        CAppVersionInfo info;
        EXPECT_TRUE(info.hasVersionFile());
        EXPECT_FALSE(info.checkUpdate());
        EXPECT_EQ(only("Tesra_Client_CheckRilmor").text, c.request) << c.version;
    }
}

TEST_F(VersionTest, TheVersionFileFillsBothRecords)
{
    writeVersionFile("V3.1.7.9.2", true);
    CAppVersionInfo info;
    EXPECT_EQ(info.versionInfo().appName, QStringLiteral("Vistrel"));
    EXPECT_EQ(info.versionInfo().releaseDate.date(), QDate(2024, 5, 7));
    EXPECT_TRUE(info.versionInfo().updatable);
    // Index 4 is the fifth number, the 1 at the end of the second section's version.
    EXPECT_EQ(info.skedraVersionInfo().version[4], 1u);
    EXPECT_EQ(info.skedraVersionInfo().appName, QStringLiteral("Skedra"));
}

// No version file is written here, so the records must keep their empty defaults.
TEST_F(VersionTest, AMissingVersionFileLeavesEverythingEmpty)
{
    CAppVersionInfo info;
    EXPECT_FALSE(info.hasVersionFile());
    EXPECT_TRUE(info.versionInfo().versionText.isEmpty());
    EXPECT_FALSE(info.versionInfo().updatable);
    EXPECT_FALSE(info.versionInfo().releaseDate.isValid());
}

TEST_F(VersionTest, AnAnswerFillsTheUpdateRecord)
{
    writeVersionFile("V3.1.7.9.2", true);
    CExportRecorder::SetUpdateAnswer(1, "3.20.8.11", "Vistrel_3.20.8.11.zip", "Fixes");
    CAppVersionInfo info;
    EXPECT_TRUE(info.checkUpdate());
    // The service answers without a leading V; the stored text has one added.
    EXPECT_EQ(info.updateInfo().versionText, QStringLiteral("V3.20.8.11"));
    EXPECT_EQ(info.updateInfo().updateName, QStringLiteral("Vistrel_3.20.8.11.zip"));
    EXPECT_EQ(info.updateInfo().whatsNew, QStringLiteral("Fixes"));
}

TEST_F(VersionTest, PeriodicResultsReachTheGuiThreadQueued)
{
    writeVersionFile("V3.1.7.9.2", true);
    CExportRecorder::SetUpdateAnswer(1, "3.20.8.11", "pkg.zip", "");
    CAppVersionInfo info;
    // The spy is attached before the poll, so a signal emitted too early, on the polling thread,
    // would be counted as well.
    QSignalSpy shown(&info, &CAppVersionInfo::rilmord);
    pollOnAnotherThread(&info);
    // Nothing changes until the GUI thread takes the answer.
    EXPECT_FALSE(info.isUpdateAvailable());
    EXPECT_TRUE(info.updateInfo().updateName.isEmpty());
    // Processing events delivers the queued answer. Only now are the update record and the flag
    // set and the signal emitted with true.
    QCoreApplication::processEvents();
    EXPECT_TRUE(info.isUpdateAvailable());
    EXPECT_EQ(info.updateInfo().updateName, QStringLiteral("pkg.zip"));
    ASSERT_EQ(shown.count(), 1);
    EXPECT_TRUE(shown[0][0].toBool());
}

TEST_F(VersionTest, ANotUpdatableProgramShowsNoUpdateButStillStartsTheUpdater)
{
    writeVersionFile("V3.1.7.9.2", false);
    CExportRecorder::SetUpdateAnswer(1, "3.20.8.11", "pkg.zip", "");
    CAppVersionInfo info;
    QSignalSpy shown(&info, &CAppVersionInfo::rilmord);
    // The answer is still taken in, although no signal is shown for it: the package name it
    // brought is what startUpdate() passes on below.
    pollOnAnotherThread(&info);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.count(), 0);

    EXPECT_TRUE(info.startUpdate());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, home.Path() + QStringLiteral("/Rilmor"));
    // The arguments are the package name, the updates folder with its closing slash, the program
    // name from the version file and the home folder. Their order matters, since the updater
    // receives them by position.
    EXPECT_EQ(started[0].arguments,
        (QStringList { QStringLiteral("pkg.zip"), home.Path() + QStringLiteral("/updates/"), QStringLiteral("Vistrel"),
            home.Path() }));
    ASSERT_EQ(shown.count(), 1);
    EXPECT_FALSE(shown[0][0].toBool());
    EXPECT_FALSE(info.isUpdateAvailable());
    // A second start is refused once the updater was started, and the starter is not called again.
    EXPECT_FALSE(info.startUpdate());
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(VersionTest, AnUpdateNameThatIsNoBareFileNameStartsNoUpdater)
{
    writeVersionFile("V3.1.7.9.2", true);
    // The names cover a path going up, a subfolder, the two dot names, a blank, a semicolon and an
    // empty text. Each gets a fresh object, so an earlier refusal cannot influence the next.
    for (const char *name : { "../evil.zip", "a/b.zip", "..", ".", "a b.zip", "x;rm -rf", "" }) {
        CExportRecorder::SetUpdateAnswer(1, "3.20.8.11", name, "");
        CAppVersionInfo info;
        info.checkUpdate();
        EXPECT_FALSE(info.startUpdate()) << name;
    }
    EXPECT_TRUE(started.empty());
}

TEST_F(VersionTest, NoCheckRunsAfterTheUpdaterStarted)
{
    writeVersionFile("V3.1.7.9.2", true);
    CExportRecorder::SetUpdateAnswer(1, "3.20.8.11", "pkg.zip", "");
    CAppVersionInfo info;
    ASSERT_TRUE(info.checkUpdate());
    // The checking thread is running when the updater starts and must then end by itself; wait()
    // returns false if it has not done so within three seconds. The single recorded check is the
    // direct call above.
    info.start();
    ASSERT_TRUE(info.startUpdate());
    EXPECT_TRUE(info.wait(3000));
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_CheckRilmor"), 1u);
}

// The facade is the GUI thread's: a periodic check neither makes one on the
// checking thread nor needs one (the application ends the facade while the
// checks may still run).
TEST_F(VersionTest, APeriodicCheckNeedsNoFacade)
{
    writeVersionFile("V3.1.7.9.2", true);
    CExportRecorder::SetUpdateAnswer(1, "3.20.8.11", "pkg.zip", "");
    // The facade is ended before the poll. Peek() is used afterwards because it must report a
    // missing facade without creating one.
    CGlobalLogic::UnInstance();
    CAppVersionInfo info;
    pollOnAnotherThread(&info);
    EXPECT_EQ(CGlobalLogic::Peek(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(info.isUpdateAvailable());
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_CheckRilmor"), 1u);
}
