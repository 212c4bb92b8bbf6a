// The backup page against the real library, and the restore helper Dorvel.
#include "CTestStreams.h"
#include "SettingsTestSupport.h"
#include "TestPaths.h"
#include "platform/CSecretCipher.h"
#include "platform/CSingleInstance.h"
#include "settings/CBackupWidget.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace {

// Tests the backup page and the restore program by their effects on real files in temporary
// folders. BackupTest replaces the page's path picker and program starter with lambdas, calls the
// page's slots directly and judges the outcome by the toast, the folder contents and the settings
// file. DorvelTest runs the Dorvel executable as a child process and reads its exit code, the
// restored files and a mark left by a shell script. A test has to set the path, the box answer or
// the lock file before the call that uses it, since the hooks are consulted during that call.
void Write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT in a void helper returns from the helper alone: the failure is recorded, but
    // the calling test runs on without the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    // The marker text keeps a file that cannot be opened apart from an empty one, so a comparison
    // with the expected content fails with a readable value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file and link below a folder, relative, sorted.
QStringList Tree(const QString &folder)
{
    QStringList names;
    // System and Hidden bring in broken links and dot files, so a stray link or hidden leftover
    // shows up in the comparison. Folders are not listed, which is why an empty maps folder has to
    // be checked on its own.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order; sorting lets a test compare the whole list with a literal
    // one.
    names.sort();
    return names;
}

// The user's data: the files a backup takes, and some it must leave.
void WriteUserData(const QString &user, const QString &outside)
{
    Write(user + "/a.xml", "a-new");
    Write(user + "/b.ini", "b");
    Write(user + "/c.db", "c");
    Write(user + "/d.txt", "d");
    Write(user + "/sub/e.xml", "e");
    Write(user + "/maps/x.png", "x");
    Write(user + "/maps/y.gif", "y");
    Write(outside, "secret");
    // QFile::link does not replace an existing name, so a link from an earlier call has to go
    // first. Removing it deletes the link and leaves its target alone.
    QFile::remove(user + "/link.xml");
    ASSERT_TRUE(QFile::link(outside, user + "/link.xml"));
}

class BackupTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // The lambda reads picked when the page asks for a path, not when it is installed, so a
        // test can change the answer between two clicks.
        CBackupWidget::setPicker([this](const QString &, const QString &, const QString &) { return picked; });
        page = std::make_unique<CBackupWidget>();
    }
    void TearDown() override
    {
        // The page goes before the hooks and the base fixture it was built on. The hooks are
        // static and their lambdas capture this fixture or a test's locals, so they are cleared
        // before those die.
        page.reset();
        CBackupWidget::setPicker(nullptr);
        CBackupWidget::setStarter(nullptr);
        SettingsTest::TearDown();
    }
    // Reading the toast also overwrites it with a dash. Without that, a second "Backup data
    // succeed" could be the text of the first backup and the check would pass on a stale message.
    static QString Toast()
    {
        const QString text = ToastText();
        showFancyMessage(QStringLiteral("-"));
        return text;
    }
    // Takes the browse slot as a member pointer, so one helper serves the backup, record file and
    // output folder buttons. The path must be stored first because the slot asks the picker at
    // once.
    void Pick(void (CBackupWidget::*browse)(), const QString &path)
    {
        picked = path;
        (page.get()->*browse)();
    }

    QString picked;
    std::unique_ptr<CBackupWidget> page;
};

} // namespace

TEST_F(BackupTest, BacksUpOnlyTheUsersOwnFilesAndKeepsOthersInTheFolder)
{
    const QString user = userFolder;
    // Listed before the test writes its own files, so it holds just what the running library has
    // already put in the user folder. Those files match the backed-up types and turn up in the
    // backup too.
    const QStringList libraryFiles = QDir(user).entryList({ "*.xml", "*.ini", "*.db" }, QDir::Files | QDir::NoSymLinks);
    WriteUserData(user, home.FilePath("outside.xml"));
    QTemporaryDir backup;
    Write(backup.filePath("a.xml"), "a-old");
    Write(backup.filePath("keep.txt"), "keep");

    Pick(&CBackupWidget::onDevicesExportPathBtnClicked, backup.path());
    EXPECT_EQ(page->backupPathEdit()->text(), backup.path());
    page->onDevicesExportClicked();
    EXPECT_EQ(Toast(), "Backup data succeed");

    // What is absent matters as much: d.txt, sub/e.xml, maps/y.gif and link.xml were written to
    // the user folder and must not appear. keep.txt was in the backup folder beforehand and stays.
    QStringList expected = { "a.xml", "b.ini", "c.db", "keep.txt", "maps/x.png" };
    for (const QString &name : libraryFiles)
        expected.append(name);
    // A library file that shares a name with the fixed list would be expected twice, while Tree
    // reports it once.
    expected.removeDuplicates();
    expected.sort();
    EXPECT_EQ(Tree(backup.path()), expected);
    EXPECT_EQ(Read(backup.filePath("a.xml")), "a-new");
    EXPECT_EQ(Read(backup.filePath("keep.txt")), "keep");

    // Without a maps folder the backup still makes an empty one.
    QDir(user + "/maps").removeRecursively();
    QTemporaryDir second;
    Pick(&CBackupWidget::onDevicesExportPathBtnClicked, second.path());
    page->onDevicesExportClicked();
    EXPECT_EQ(Toast(), "Backup data succeed");
    // Tree would show nothing for an empty folder, so the folder itself is looked up.
    EXPECT_TRUE(QFileInfo(second.filePath("maps")).isDir());
}

TEST_F(BackupTest, AFileThatCannotBeCopiedIsNamedAndTheOlderCopyStays)
{
    WriteUserData(userFolder, home.FilePath("outside.xml"));
    QTemporaryDir backup;
    // A folder where c.db belongs: nothing can replace it, not even as root.
    Write(backup.filePath("c.db/inside"), "in the way");
    // The same obstacle one level down: the failure must be reported with its relative path, as
    // maps/x.png rather than x.png.
    Write(backup.filePath("maps/x.png/inside"), "in the way");
    Write(backup.filePath("a.xml"), "a-old");
    Pick(&CBackupWidget::onDevicesExportPathBtnClicked, backup.path());
    page->onDevicesExportClicked();
    EXPECT_EQ(Toast(), "Backup data failed: c.db, maps/x.png");
    EXPECT_EQ(Read(backup.filePath("c.db/inside")), "in the way");
    EXPECT_EQ(Read(backup.filePath("a.xml")), "a-new") << "the other files are still copied";
    // No partial copy may stay beside the folder that blocked c.db.
    EXPECT_FALSE(QFileInfo::exists(backup.filePath("c.db.part")));
}

TEST_F(BackupTest, RefusedBackupFolders)
{
    WriteUserData(userFolder, home.FilePath("outside.xml"));
    QTemporaryDir quoted;
    QDir().mkpath(quoted.filePath("it's"));
    const struct
    {
        const char *what;
        QString folder;
        QString toast;
    } cases[] = {
        { "empty", QString(), "please select file path" },
        { "missing", home.FilePath("missing"), "please select file path" },
        { "the user folder", userFolder, "The backup path cannot be the user's data folder" },
        { "its maps folder", userFolder + "/maps", "The backup path cannot be the user's data folder" },
    };
    for (const auto &c : cases) {
        // Setting the text directly goes round the picker, so these cases show that the export
        // click checks the folder itself.
        page->backupPathEdit()->setText(c.folder);
        // The first two cases expect the same text, so the old toast is wiped before each click;
        // otherwise the second could pass without any message of its own.
        Toast();
        page->onDevicesExportClicked();
        EXPECT_EQ(Toast(), c.toast) << c.what;
    }
    // Backing up maps onto its own parent or itself must not damage the source: x.png keeps its
    // content and no extra file appears beside it.
    EXPECT_EQ(Read(userFolder + "/maps/x.png"), "x");
    EXPECT_EQ(Tree(userFolder + "/maps"), QStringList({ "x.png", "y.gif" }));

    // A picked path with an apostrophe is refused and the field keeps its text.
    page->backupPathEdit()->setText("/kept");
    Pick(&CBackupWidget::onDevicesExportPathBtnClicked, quoted.filePath("it's"));
    EXPECT_EQ(Toast(), "path name can't contains American single quotes!");
    EXPECT_EQ(page->backupPathEdit()->text(), "/kept");
    // A cancelled picker empties the field.
    Pick(&CBackupWidget::onDevicesExportPathBtnClicked, QString());
    EXPECT_TRUE(page->backupPathEdit()->text().isEmpty());
}

TEST_F(BackupTest, RecoveryStartsDorvelWithThreeArgumentsOnlyAfterYes)
{
    QStringList started;
    QString program;
    CBackupWidget::setStarter([&](const QString &path, const QStringList &arguments) {
        program = path;
        started = arguments;
        return false; // a missing Dorvel does not keep the program running
    });
    QTemporaryDir backup;
    page->recoveryPathEdit()->setText(backup.path());

    // "No" and Escape change nothing.
    for (int answer : { 1, -1 }) {
        // The answer is arranged before the slot is called, because the question is asked and
        // answered inside that call.
        AnswerBox(answer);
        page->onDevicesImportClicked();
        EXPECT_TRUE(program.isEmpty()) << answer;
        EXPECT_FALSE(appIni().Contains(QStringLiteral("Process/ExitCode"))) << answer;
        EXPECT_EQ(page->recoveryPathEdit()->text(), backup.path());
    }

    QString question;
    AnswerBox(0, &question);
    // Accepting the question ends the application, and a quit request has no effect before the
    // event loop runs. The click is therefore queued so that it happens inside exec().
    QTimer::singleShot(0, page.get(), &CBackupWidget::onDevicesImportClicked);
    // A backstop: if the click does not end the loop, exit code 99 fails the next check after 20
    // seconds instead of leaving the test hanging.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(question, "Recovery data need reboot the application, do you reboot application now?");
    EXPECT_EQ(program, home.FilePath("Dorvel"));
    // Fatal, because the lines below index into the list and would read past its end.
    ASSERT_EQ(started.size(), 3);
    EXPECT_EQ(started[0], backup.path());
    EXPECT_EQ(started[1], userFolder);
    // The fallback is 0, so a missing key fails as surely as a wrong value.
    EXPECT_EQ(appIni().Int(QStringLiteral("Process/ExitCode"), 0), -1) << "the watchdog stands down";

    // A missing folder is refused before any question.
    program.clear();
    page->recoveryPathEdit()->setText(home.FilePath("missing"));
    page->onDevicesImportClicked();
    EXPECT_EQ(Toast(), "please select file path");
    EXPECT_TRUE(program.isEmpty());
}

TEST_F(BackupTest, ConversionChecksItsFieldsAndConvertsARecording)
{
    // The cases follow the order of the checks: record file name, then empty folder, then missing
    // folder. None of the named recordings exists, so these refusals do not depend on the file
    // being there. The extension is compared with case, so cam1.H264 is refused where cam1.h264
    // gets as far as the folder check.
    const struct
    {
        const char *what;
        QString file;
        QString folder;
        QString toast;
    } refusals[] = {
        { "no file", QString(), home.Path(), "Please select record file format in h264 or h265" },
        { "capital extension", home.FilePath("cam1.H264"), home.Path(),
            "Please select record file format in h264 or h265" },
        { "no folder", home.FilePath("cam1.h264"), QString(), "please select file path" },
        { "missing folder", home.FilePath("cam1.h264"), home.FilePath("missing"), "Directory does not exist" },
    };
    for (const auto &c : refusals) {
        page->recordFileEdit()->setText(c.file);
        page->aviPathEdit()->setText(c.folder);
        Toast();
        page->onbtnConvertClicked();
        EXPECT_EQ(Toast(), c.toast) << c.what;
    }

    TestStreamConfig config;
    config.videoFrames = 20;
    config.audio = false;
    const TestStream stream = MakeTestStream(config);
    if (stream.frames.empty())
        GTEST_SKIP() << "no H.264 encoder";
    QDir().mkpath(home.FilePath("rec"));
    QDir().mkpath(home.FilePath("out"));
    // The name ends in h265x on purpose: the page accepts it although the ending is not exactly
    // h265, and the whole ending is replaced, giving cam1.avi.
    const QString source = home.FilePath("rec/cam1.h265x");
    ASSERT_TRUE(WriteBytes(source.toStdString(), stream.Bytes()));
    // The end is signalled on the converter's thread, maybe before the click
    // returns: it is counted on this thread, from the click on.
    int finished = 0;
    QObject::connect(
        facade, &CGlobalLogic::emitConverSuccess, page.get(), [&finished] { ++finished; }, Qt::QueuedConnection);
    Pick(&CBackupWidget::onbtnH264BackClicked, source);
    Pick(&CBackupWidget::onbtnAviBrowseClicked, home.FilePath("out"));
    Toast();
    page->onbtnConvertClicked();
    ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished > 0; }, 15000));
    // The page shows its toast through a queued call.
    EXPECT_TRUE(QTest::qWaitFor([] { return ToastText() == QStringLiteral("Convert finish"); }, 15000));
    EXPECT_EQ(Toast(), "Convert finish");
    // A grace for a second report.
    QTest::qWait(50);
    // One conversion must report its end once; the counter would show 2 if a late duplicate had
    // arrived during the wait.
    EXPECT_EQ(finished, 1);
    int frames = 0;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(ProbeVideoFile(home.FilePath("out/cam1.avi").toStdString(), frames, width, height));
    // Audio is off in the stream, and the number of pictures in the AVI must equal the number put
    // in, so a dropped first or last picture is noticed.
    EXPECT_EQ(frames, stream.videoCount);
    EXPECT_TRUE(QFileInfo::exists(source)) << "the source stays";
}

TEST_F(BackupTest, AConversionThatFailsEndsWithAMessage)
{
    TestStreamConfig config;
    config.videoFrames = 20;
    config.audio = false;
    TestStream stream = MakeTestStream(config);
    if (stream.frames.empty())
        GTEST_SKIP() << "no H.264 encoder";
    QDir().mkpath(home.FilePath("rec"));
    QDir().mkpath(home.FilePath("out"));
    Pick(&CBackupWidget::onbtnAviBrowseClicked, home.FilePath("out"));

    // A record file that is gone: the conversion cannot start.
    Pick(&CBackupWidget::onbtnH264BackClicked, home.FilePath("rec/gone.h264"));
    Toast();
    page->onbtnConvertClicked();
    // Checked without waiting: this failure is reported before the click returns, unlike the one
    // below, which comes later and has to be waited for.
    EXPECT_EQ(Toast(), "Convert failed");

    // Key pictures the converter cannot read: it starts, then fails.
    for (SimFrame &frame : stream.frames) {
        // The bytes of the key head stay, so the frame is still recognised as a key picture; just
        // the picture data behind it becomes zero.
        if (frame.kind == privateframe::KindKey)
            std::fill(frame.bytes.begin() + privateframe::kKeyHeadSize, frame.bytes.end(), uint8_t(0));
    }
    const QString source = home.FilePath("rec/broken.h264");
    ASSERT_TRUE(WriteBytes(source.toStdString(), stream.Bytes()));
    Pick(&CBackupWidget::onbtnH264BackClicked, source);
    Toast();
    page->onbtnConvertClicked();
    EXPECT_TRUE(QTest::qWaitFor([] { return ToastText() == QStringLiteral("Convert failed"); }, 15000))
        << ToastText().toStdString();
    // A conversion that fails midway must not leave a half-made AVI that looks like a result.
    EXPECT_FALSE(QFileInfo::exists(home.FilePath("out/broken.avi")));
    EXPECT_TRUE(QFileInfo::exists(source)) << "the source stays";
}

// Dorvel runs from a folder of its own with a stand-in Vistrel that notes its start.
class DorvelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString dorvel = TestPaths::AppDir() + QStringLiteral("/Dorvel");
        ASSERT_TRUE(QFile::copy(dorvel, app.filePath("Dorvel")));
        // The script writes its mark into its own folder, found through $0, so the mark lands in
        // app whatever the working directory is.
        Write(app.filePath("Vistrel"), "#!/bin/sh\necho started > \"$(dirname \"$0\")/restarted\"\n");
        // Without the execute permission the script could not be started as a program.
        QFile(app.filePath("Vistrel")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    int Run(const QStringList &arguments)
    {
        QProcess process;
        process.start(app.filePath("Dorvel"), arguments);
        // A start that fails or a run beyond 30 seconds yields -1, which is distinct from the 0
        // expected of a successful restore.
        if (!process.waitForFinished(30000))
            return -1;
        return process.exitCode();
    }
    bool Restarted()
    {
        QElapsedTimer timer;
        timer.start();
        // Run returns when Dorvel ends, and the script may write its mark a little later, so the
        // file is polled for up to five seconds instead of being looked up once.
        while (timer.elapsed() < 5000) {
            if (QFileInfo::exists(app.filePath("restarted")))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    QTemporaryDir app;
    QTemporaryDir backup;
    QTemporaryDir user;
};

TEST_F(DorvelTest, RestoresOnlyTheBackupsRegularFilesThenStartsVistrel)
{
    Write(backup.filePath("a.xml"), "a-backup");
    Write(backup.filePath("c.db"), "c-backup");
    Write(backup.filePath("foreign.sh"), "not ours");
    Write(backup.filePath("sub/e.xml"), "e");
    Write(backup.filePath("maps/x.png"), "x");
    Write(backup.filePath("maps/y.gif"), "y");
    Write(app.filePath("elsewhere.ini"), "elsewhere");
    ASSERT_TRUE(QFile::link(app.filePath("elsewhere.ini"), backup.filePath("link.ini")));
    Write(user.filePath("a.xml"), "a-current");
    Write(user.filePath("keep.xml"), "keep");

    // The third argument names a program that is not running, so Dorvel has nothing to wait for.
    EXPECT_EQ(Run({ backup.path(), user.path(), "DorvelTestNoSuchProgram" }), 0);
    // foreign.sh, sub/e.xml, maps/y.gif and link.ini stay behind. Tree lists links as well, so
    // link.ini would be noticed whether it was copied as a link or as a file. keep.xml has no
    // counterpart in the backup and must survive.
    EXPECT_EQ(Tree(user.path()), QStringList({ "a.xml", "c.db", "keep.xml", "maps/x.png" }));
    EXPECT_EQ(Read(user.filePath("a.xml")), "a-backup");
    EXPECT_EQ(Read(user.filePath("keep.xml")), "keep");
    EXPECT_TRUE(Restarted());
}

TEST_F(DorvelTest, WaitsForTheRunningProgramToEnd)
{
    Write(backup.filePath("a.xml"), "a-backup");
    // A running "program" that holds the single-instance lock for a while.
    const QString name = QStringLiteral("DorvelTest%1").arg(QCoreApplication::applicationPid());
    QProcess holder;
    holder.start("sleep", { "1.5" });
    ASSERT_TRUE(holder.waitForStarted());
    // The lock is the data folder's: Dorvel's folder, named to both sides.
    const QByteArray previousHome = qgetenv("TESRA_HOME");
    // qgetenv gives an empty value both for an unset variable and for one set to nothing, so the
    // difference is remembered for restoring it.
    const bool hadHome = qEnvironmentVariableIsSet("TESRA_HOME");
    qputenv("TESRA_HOME", app.path().toUtf8());
    // Computed after TESRA_HOME is set, since the path depends on it; Dorvel inherits the variable
    // and so looks at the same file.
    const QString lock = CSingleInstance::lockPathFor(name);
    // The lock names the process id of sleep as its holder, so it counts as held while that
    // process lives and becomes stale when it ends.
    Write(lock,
        QByteArray::number(holder.processId()) + "\n" + name.toUtf8() + "\n" + QSysInfo::machineHostName().toUtf8()
            + "\n");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Run({ backup.path(), user.path(), name }), 0);
    if (hadHome)
        qputenv("TESRA_HOME", previousHome);
    else
        qunsetenv("TESRA_HOME");
    // The holder started slightly before the timer, so the wait is a little under its 1.5 seconds.
    // A limit of 1000 ms leaves room for that and still fails if Dorvel did not wait.
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_EQ(Read(user.filePath("a.xml")), "a-backup");
    EXPECT_TRUE(Restarted());
    holder.waitForFinished();
    QFile::remove(lock);
    // The mark of the successful run has to go, or the last check would find it and blame the
    // refused runs.
    QFile::remove(app.filePath("restarted"));

    // Arguments that are no folders restore nothing and start nothing.
    EXPECT_NE(Run({ backup.path(), app.filePath("missing"), name }), 0);
    EXPECT_NE(Run({ backup.path() }), 0);
    EXPECT_FALSE(QFileInfo::exists(app.filePath("restarted")));
}

// The passwords of a backup stay readable after a restore: the backup carries
// the installation's key (private), and the restore brings it back beside the
// data, whether the wiped installation has no key yet or has made a new one.
TEST_F(DorvelTest, ABackupKeepsItsPasswordsReadableThroughWipeAndRestore)
{
    // Gives the permission bits, or -1 when the file does not exist, so a missing key also fails
    // the comparison with 0600.
    const auto modeOf = [](const QString &path) {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    const QByteArray previousHome = qgetenv("TESRA_HOME");
    const bool hadHome = qEnvironmentVariableIsSet("TESRA_HOME");
    qputenv("TESRA_HOME", app.path().toUtf8());
    const QString key = app.filePath("secret.key");
    for (const bool newKeyMade : { false, true }) {
        SCOPED_TRACE(newKeyMade ? "a new key was made after the wipe" : "no key after the wipe");
        QFile::remove(key);
        // With the key file just removed, enciphering has to make a new one, so each round begins
        // with its own key.
        const QByteArray stored = CSecretCipher::Installation().Encipher("cam-pw");
        ASSERT_FALSE(stored.isEmpty());
        Write(user.filePath("devices.db"), stored);
        QTemporaryDir saved;
        EXPECT_TRUE(CBackupWidget::backupFiles(user.path(), saved.path()).isEmpty());
        EXPECT_EQ(modeOf(saved.filePath("secret.key")), 0600);

        // The wipe: the data and the key are gone.
        QFile::remove(user.filePath("devices.db"));
        QFile::remove(key);
        QByteArray current;
        // Enciphering again makes the second key as a side effect, and the text kept here can be
        // read with that key alone.
        if (newKeyMade)
            current = CSecretCipher::Installation().Encipher("other-pw");

        EXPECT_EQ(Run({ saved.path(), user.path(), "DorvelTestNoSuchProgram" }), 0);
        QByteArray plain;
        EXPECT_EQ(CSecretCipher::Installation().Decipher(Read(user.filePath("devices.db")), &plain),
            CSecretCipher::Deciphered);
        EXPECT_EQ(plain, "cam-pw");
        if (newKeyMade) {
            // Both texts must decipher after the restore, so the backup's key may not simply
            // replace the newer one: cam-pw needs the first key, other-pw the second.
            EXPECT_EQ(CSecretCipher::Installation().Decipher(current, &plain), CSecretCipher::Deciphered);
            EXPECT_EQ(plain, "other-pw") << "the installation's own secrets stay readable";
        }
        EXPECT_EQ(modeOf(key), 0600);
        QFile::remove(app.filePath("restarted"));
    }
    if (hadHome)
        qputenv("TESRA_HOME", previousHome);
    else
        qunsetenv("TESRA_HOME");
}
