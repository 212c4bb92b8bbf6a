// Skedra's dialog: log-in results in Skedra/RunStatus and the tool tip, the
// OK paths (log in again, autostart only, account switch), hiding instead of
// closing, the status poll and screenshots of the dialog and the switch
// question.
#include "SkedraTestSupport.h"
#include "TestPaths.h"

#include "CMessageBox.h"
#include "CRunStatus.h"
#include "CTrayMenu.h"
#include "Skedra.h"
#include "core/CMainIni.h"
#include "core/PasswordCipher.h"
#include "core/UserFolder.h"
#include "platform/CAutoStart.h"
#include "platform/CIniFile.h"
#include "platform/CVolumeList.h"
#include "ui/CSkinManager.h"
#include "ui/WhenShown.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <set>

using namespace std::chrono_literals;

namespace {

// Drives a real Skedra dialog against library calls that CExportRecorder records and whose results
// the tests choose. The dialog and the helpers share config.ini in the test's home folder: the
// dialog writes its status, credentials and reason there, and the helpers read them back through a
// new CIniFile, so a check sees what is stored and not what the dialog remembers. A test usually
// logs in with logInAs(), acts on the dialog, then compares the file, the recorded calls and
// exitCode(). An exit code of -1 means that nobody has asked the event loop to end; any other
// value has to be cleared before a later test opens a modal question.
class SkedraDialogTest : public SkedraTest
{
protected:
    void SetUp() override
    {
        // The base prepares the home folder first, because the dialog's constructor already
        // registers windows and starts the status poll.
        SkedraTest::SetUp();
        dialog = std::make_unique<Skedra>();
    }
    void TearDown() override
    {
        if (dialog && dialog->exitCode() != -1)
            clearExit();
        // The dialog goes before the base cleans up. Left to the member's destructor it would
        // outlive TearDown() and still be polling.
        dialog.reset();
        SkedraTest::TearDown();
    }
    // Ending the event loop with no loop running leaves every later modal
    // loop ending at once; the application's own loop clears that when it starts.
    static void clearExit()
    {
        // The timer is queued before exec() and fires once the loop runs, so exec() starts, clears
        // the old request to end and returns at once instead of blocking the test.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
    QString configPath() const { return home.FilePath(QStringLiteral("config.ini")); }
    // -99 equals no status the tests expect, so it cannot be mistaken for a real one.
    int runStatus() const { return CRunStatus::read(configPath(), -99); }
    QString storedUser() const { return CIniFile(configPath()).String(QStringLiteral("Skedra/UserName")); }
    QString storedPassword() const
    {
        QString plain;
        decipherSecret(CIniFile(configPath()).String(QStringLiteral("Skedra/Password")), &plain);
        return plain;
    }
    void logInAs(const char *user, const char *password, int result = 1, int power = 1)
    {
        // The results are set before login() because the dialog asks for them during that call.
        // login() is called directly, without the OK button and its question about switching
        // accounts.
        CExportRecorder::SetResult("Tesra_Client_UserLogin", result);
        CExportRecorder::SetResult("Tesra_Client_GetUserPower", power);
        if (result == 1)
            SetLoggedInUser(user, password);
        dialog->setUser(QString::fromUtf8(user), QString::fromUtf8(password));
        dialog->login();
    }
    // What "Disk Set" stores for the user.
    void chooseDisks(const char *user, const QString &disks)
    {
        // The choice lives in the user's own folder, not in configPath(), and has to be stored
        // before logInAs(), which is when the dialog judges it. A failed ASSERT here leaves only
        // this helper; the calling test goes on.
        ASSERT_TRUE(CIniFile(userFolderPath(QString::fromUtf8(user)) + QStringLiteral("/config.ini"))
                        .SetString(QStringLiteral("Skedra/DiskNo"), disks));
    }

    // Held by pointer so that a test can replace the dialog halfway through and start from a
    // freshly constructed one.
    std::unique_ptr<Skedra> dialog;
};

} // namespace

TEST_F(SkedraDialogTest, ConstructionRegistersThirtySixWindowsAndStartsThePollHidden)
{
    const auto windows = CExportRecorder::CallsOf("Tesra_Client_CreatePlayWindow");
    ASSERT_EQ(windows.size(), 36u);
    // The order counts too: call number i must register window i, from 0 to 35.
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(windows[size_t(i)].args, std::vector<long long>({ i, 0, 0 }));
    EXPECT_TRUE(dialog->pollRunning());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->toolTipText(), QStringLiteral("Vistrel-Skedra"));
}

TEST_F(SkedraDialogTest, LoginResultsGoToRunStatusTheToolTipAndTheStore)
{
    struct Case
    {
        int result;
        int power;
        const char *disks;
        // The state is coarser than the status: a refused log-in and one without the record right
        // both end as LoginNoPower, and only the status (3 or 4) and the tool tip tell them apart.
        int state;
        int status;
        const char *tip;
        bool stored;
    };
    // DiskNo is a list separated by commas in which blank entries do not count: "," chooses
    // nothing, while ",/srv/rec/" chooses one disk.
    const Case cases[] = {
        { 1, 1, "/srv/rec/", Skedra::LoginOk, 5, "Vistrel-Skedra:Login Success", true },
        { 1, 0, "/srv/rec/", Skedra::LoginNoPower, 4, "Vistrel-Skedra:Login Success(No Power)", true },
        { -7, 1, "/srv/rec/", Skedra::LoginNoPower, 3, "Vistrel-Skedra:Login Failed", false },
        { -8, 1, "/srv/rec/", Skedra::LoginNoPower, 3, "Vistrel-Skedra:Login Failed", false },
        // No disk chosen in "Disk Set": the library would record nothing.
        { 1, 1, "", Skedra::LoginOk, 5, "Vistrel-Skedra:Login Success(No Disk)", true },
        { 1, 1, ",", Skedra::LoginOk, 5, "Vistrel-Skedra:Login Success(No Disk)", true },
        { 1, 1, ",/srv/rec/", Skedra::LoginOk, 5, "Vistrel-Skedra:Login Success", true },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        CExportRecorder::ClearCalls();
        toasts.clear();
        // Each case gets a user of its own, user0 to user6, so no disk choice carries over and the
        // stored name tells which case wrote it.
        const QByteArray user = QByteArray("user") + QByteArray::number(n++);
        chooseDisks(user.constData(), QString::fromLatin1(c.disks));
        logInAs(user.constData(), "pa ss", c.result, c.power);
        const auto logins = CExportRecorder::CallsOf("Tesra_Client_UserLogin");
        ASSERT_EQ(logins.size(), 1u);
        EXPECT_EQ(logins[0].text, user.toStdString());
        EXPECT_EQ(logins[0].text2, "pa ss");
        EXPECT_EQ(logins[0].args, std::vector<long long>({ 0, 1 }));
        EXPECT_EQ(dialog->loginState(), c.state);
        EXPECT_EQ(runStatus(), c.status);
        EXPECT_EQ(dialog->toolTipText(), QString::fromUtf8(c.tip));
        if (QString::fromUtf8(c.tip).endsWith(QLatin1String("(No Disk)")))
            EXPECT_EQ(
                toasts, QStringList({ "No disk is chosen in \"Disk Set\": nothing is recorded until one is chosen" }));
        else
            EXPECT_TRUE(toasts.isEmpty());
        // A failed attempt leaves the last good credentials in place.
        EXPECT_EQ(storedUser(), c.stored ? QString::fromUtf8(user) : QStringLiteral("user1"));
        // The password is the same in every case, so the name above is what shows who was stored:
        // after -7 for user2 and -8 for user3 it is still user1, from the second case.
        EXPECT_EQ(storedPassword(), QStringLiteral("pa ss"));
    }
    // The raw entry must differ from the typed password; storedPassword() gets the plain text only
    // by deciphering it.
    EXPECT_NE(CIniFile(configPath()).String(QStringLiteral("Skedra/Password")), QStringLiteral("pa ss"));
}

// Why a running Skedra records nothing goes next to its 5, for the record-plan
// page: no disk chosen (and whether "Disk Set" offers only the system disk,
// which it never lets be chosen), and, as the library tells it, chosen disks
// below their reserve and room again, which the tool tip and a toast say too.
TEST_F(SkedraDialogTest, WhyNothingIsRecordedGoesToTheToolTipAToastAndConfigIni)
{
    // Opens the file anew at each call, so it follows every change the dialog makes. The reasons
    // expected below run from 0 to 3, which keeps -1 apart from them.
    const auto reason = [&] { return CIniFile(configPath()).Int(QStringLiteral("Skedra/NoRecordReason"), -1); };
    const qint64 gib = qint64(1) << 30;
    // Both volumes have the same sizes, so free room cannot be what changes the reason between the
    // first two log-ins.
    const CVolumeList::Volume system { QStringLiteral("/"), 100 * gib, 50 * gib, true };
    const CVolumeList::Volume other { QStringLiteral("/srv/"), 100 * gib, 50 * gib, false };
    // The destructor drops the made-up volumes however the test ends, so later tests do not see
    // them.
    struct VolumesBack
    {
        ~VolumesBack() { CVolumeList::clearOverride(); }
    } volumesBack;

    chooseDisks("admin", QString());
    CVolumeList::setOverride({ system });
    logInAs("admin", "pw");
    EXPECT_EQ(runStatus(), 5);
    // 2 means that no disk is chosen and only the system disk is there; with a second volume the
    // same empty choice gives 1.
    EXPECT_EQ(reason(), 2);
    CVolumeList::setOverride({ system, other });
    logInAs("admin", "pw");
    EXPECT_EQ(reason(), 1);
    EXPECT_EQ(dialog->toolTipText(), QStringLiteral("Vistrel-Skedra:Login Success(No Disk)"));

    chooseDisks("admin", QStringLiteral("/srv/rec/"));
    logInAs("admin", "pw");
    EXPECT_EQ(reason(), 0);
    toasts.clear();
    // Called directly in place of the library's notice. Only the reason, the tool tip and a toast
    // change; the run status stays 5 because the log-in still holds.
    dialog->onRecordDiskRoom(false);
    EXPECT_EQ(runStatus(), 5);
    EXPECT_EQ(reason(), 3);
    EXPECT_EQ(dialog->toolTipText(), QStringLiteral("Vistrel-Skedra:Login Success(No Room)"));
    EXPECT_EQ(toasts,
        QStringList({ "The disks chosen in \"Disk Set\" have less free room than the reserve of 5 GB: nothing is "
                      "recorded until there is room" }));
    dialog->onRecordDiskRoom(true);
    EXPECT_EQ(reason(), 0);
    EXPECT_EQ(dialog->toolTipText(), QStringLiteral("Vistrel-Skedra:Login Success"));
    // One toast for running out of room and one for having it again, counted since the list was
    // cleared after the log-in.
    EXPECT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts.value(1), QStringLiteral("A disk chosen in \"Disk Set\" has room again: recording goes on"));

    // A log-in without the record right records nothing for that reason alone.
    dialog->onRecordDiskRoom(false);
    // The reason stood at 3 just before, so the 0 below shows that this log-in resets it; status 4
    // already says why nothing is recorded.
    logInAs("admin", "pw", 1, 0);
    EXPECT_EQ(runStatus(), 4);
    EXPECT_EQ(reason(), 0);
}

TEST_F(SkedraDialogTest, OkAfterAFailedOrPowerlessLoginLogsInAgainWithoutAsking)
{
    // The number only picks the starting point: -1 for a log-in refused with -7, 0 for one that
    // succeeds without the record right.
    for (int power : { -1, 0 }) {
        if (power < 0)
            logInAs("admin", "wrong", -7);
        else
            logInAs("admin", "pw", 1, 0);
        dialog->show();
        CExportRecorder::ClearCalls();
        // From here the library accepts the log-in, so the click on OK can lead to LoginOk.
        CExportRecorder::SetResult("Tesra_Client_UserLogin", 1);
        CExportRecorder::SetResult("Tesra_Client_GetUserPower", 1);
        dialog->userEdit()->setText(QStringLiteral("admin"));
        dialog->passwordEdit()->setText(QStringLiteral("right"));
        // The password differs from the earlier one, yet no answer to a question is prepared: in
        // these two states OK has to log in straight from the click.
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_UserLogin"), 1u);
        EXPECT_EQ(dialog->loginState(), Skedra::LoginOk);
        EXPECT_EQ(runStatus(), 5);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->exitCode(), -1);
        // Back to a state that logs in again.
        if (dialog->exitCode() != -1)
            clearExit();
        // The old dialog is destroyed first; assigning the new one directly would construct it
        // while the old one still lived.
        dialog.reset();
        dialog = std::make_unique<Skedra>();
    }
}

TEST_F(SkedraDialogTest, OkWithUnchangedCredentialsOnlySetsTheAutostartEntry)
{
    logInAs("admin", "pw");
    dialog->show();
    // Showing the dialog fills the fields from the log-in, so pressing OK without typing counts as
    // unchanged.
    EXPECT_EQ(dialog->userEdit()->text(), QStringLiteral("admin"));
    EXPECT_EQ(dialog->passwordEdit()->text(), QStringLiteral("pw"));
    EXPECT_FALSE(dialog->autoRunBox()->isChecked());
    CExportRecorder::ClearCalls();
    dialog->autoRunBox()->setChecked(true);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_UserLogin"), 0u);
    const QString entry = CAutoStart::entryPath(Skedra::autoStartName());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The path must stand in quotes in the entry, which keeps a path with spaces in one piece.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath() + QLatin1Char('"')))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("pw")));
    file.close();

    dialog->show();
    // The box is set from the entry on disk when the dialog is shown; clearing it and pressing OK
    // removes that entry again.
    EXPECT_TRUE(dialog->autoRunBox()->isChecked());
    dialog->autoRunBox()->setChecked(false);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(entry));
}

TEST_F(SkedraDialogTest, ChangedCredentialsAskAndOnlyYesSwitchesTheAccount)
{
    logInAs("admin", "pw");
    // "No" and Escape keep the log-in and hide the dialog.
    for (bool escape : { false, true }) {
        dialog->show();
        // A different user name alone is enough for the question; the password stays as it was
        // filled in.
        dialog->userEdit()->setText(QStringLiteral("other"));
        QString asked;
        // Has to be armed before the click, because the click does not return until the modal
        // question is answered.
        WhenShown<CMessageBox>([&](CMessageBox *box) {
            asked = box->text();
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Prompt"));
            ASSERT_EQ(box->buttons().size(), 2);
            EXPECT_EQ(box->buttons().at(0)->text(), QStringLiteral("Yes"));
            EXPECT_EQ(box->buttons().at(0)->objectName(), QStringLiteral("PushButtonMessage"));
            if (escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->buttons().at(1)->click();
        });
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // The text stays empty if no question came up, so this also proves that it was asked.
        EXPECT_EQ(asked, QStringLiteral("Switch account need to restart the software, do you want to restart?"));
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->exitCode(), -1);
        EXPECT_TRUE(dialog->pollRunning());
        EXPECT_EQ(storedUser(), QStringLiteral("admin"));
    }

    dialog->show();
    dialog->userEdit()->setText(QStringLiteral("other"));
    dialog->passwordEdit()->setText(QStringLiteral("new pw"));
    WhenShown<CMessageBox>([](CMessageBox *box) { box->buttons().at(0)->click(); });
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // Yes stores the new credentials, stops the poll and ends the loop with the restart code.
    EXPECT_EQ(dialog->exitCode(), Skedra::kRestartCode);
    EXPECT_FALSE(dialog->pollRunning());
    EXPECT_EQ(storedUser(), QStringLiteral("other"));
    EXPECT_EQ(storedPassword(), QStringLiteral("new pw"));
    // The one call is logInAs() at the top: switching does not log in by itself.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_UserLogin"), 1u);
}

TEST_F(SkedraDialogTest, EscapeAndClosingOnlyHide)
{
    dialog->show();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    dialog->show();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->pollRunning());
    EXPECT_EQ(dialog->exitCode(), -1);
    // The menu's "Set" shows it again, refilled from config.ini.
    dialog->userEdit()->setText(QStringLiteral("typed"));
    // Hiding leaves the typed text in the field, so the check below can tell a refill from a field
    // that was never touched.
    dialog->hide();
    Q_EMIT dialog->trayMenu()->appShow();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->userEdit()->text(), QStringLiteral("admin"));
}

TEST_F(SkedraDialogTest, TheStatusPollEndsTheLoopOnSevenOnly)
{
    // Absent and other values change nothing.
    ASSERT_TRUE(CRunStatus::write(configPath(), 3));
    // This wait is meant to run out: the poll gets 200 ms to react to 3 and must still be running
    // afterwards.
    EXPECT_FALSE(PumpEvents([&] { return !dialog->pollRunning(); }, 200ms));
    ASSERT_TRUE(CRunStatus::write(configPath(), 7));
    // The poll notices 7 only at its next turn, so the test waits for the exit code instead of
    // reading it at once.
    ASSERT_TRUE(PumpEvents([&] { return dialog->exitCode() == 0; }, 2s));
    EXPECT_FALSE(dialog->pollRunning());
}

TEST_F(SkedraDialogTest, TrayExitStopsThePollAndEndsTheLoopWithZero)
{
    dialog->trayMenu()->exitAction()->trigger();
    // With 0 in place of -1, TearDown() clears the ended loop for the next test.
    EXPECT_EQ(dialog->exitCode(), 0);
    EXPECT_FALSE(dialog->pollRunning());
}

// Pictures of the dialog and the switch question at scale 1 and 2 (written
// next to the test program when TESRA_SCREENSHOTS names a folder).
TEST_F(SkedraDialogTest, ScreenshotsOfTheDialogAndTheQuestion)
{
    const QString skin = TestPaths::AppDir() + QStringLiteral("/skin");
    if (!QFileInfo::exists(skin + QStringLiteral("/default/logos/logo_top_login.png")))
        GTEST_SKIP() << "the skin is not built";
    const QString out = qEnvironmentVariable("TESRA_SCREENSHOTS");
    // Zoom level 0 gives scale 1 and level 4 gives scale 2, as checked after loading.
    for (int level : { 0, 4 }) {
        CIniFile(configPath())
            .SetRaw({ { QStringLiteral("GUI/CustomZoom"), QStringLiteral("true") },
                { QStringLiteral("GUI/ZoomMultiple"), QString::number(level) } });
        // The scale comes from the loaded data, so the file is written first, then loaded, and
        // only then are the skin and the dialog made.
        CMainIni::loadData();
        ASSERT_FLOAT_EQ(CMainIni::getScale(), level == 0 ? 1.0f : 2.0f);
        QDir(home.Path()).mkpath(QStringLiteral("skin"));
        // The "/." copies the folder's contents, so the second round writes over the same files
        // instead of nesting a skin folder inside the first.
        ASSERT_EQ(std::system(QStringLiteral("cp -r '%1/.' '%2/skin'").arg(skin, home.Path()).toUtf8().constData()), 0);
        loadSkin();
        dialog = std::make_unique<Skedra>();
        dialog->show();
        QCoreApplication::processEvents();
        const QImage picture = dialog->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        // grab() returns device pixels while size() is in logical ones, hence the factor.
        EXPECT_EQ(picture.size(), dialog->size() * picture.devicePixelRatio());
        EXPECT_GE(dialog->width(), level == 0 ? 480 : 560);
        // Looks at every fourth pixel in both directions; more than 8 colours show that something
        // was really drawn and not just a flat area.
        std::set<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4)
                colours.insert(picture.pixel(x, y));
        EXPECT_GT(colours.size(), 8u);
        EXPECT_GT(dialog->findChild<QFrame *>()->width(), 0) << "the logo is missing";

        // OK asks about switching only after a successful log-in, so one comes before the changed
        // user name.
        logInAs("admin", "pw");
        dialog->userEdit()->setText(QStringLiteral("other"));
        QImage question;
        WhenShown<CMessageBox>([&](CMessageBox *box) {
            question = box->grab().toImage();
            EXPECT_FALSE(box->iconLabel()->pixmap().isNull()) << "the question icon is missing";
            // The second button, "No", keeps the account, so no restart is requested and the next
            // round can go on.
            box->buttons().at(1)->click();
        });
        dialog->okButton()->click();
        ASSERT_FALSE(question.isNull());
        EXPECT_GE(question.width(), 250);
        // The checks above run either way; only saving depends on the folder. The level in the
        // name, 0 or 4, keeps the two rounds apart.
        if (!out.isEmpty()) {
            dialog->grab().save(QStringLiteral("%1/skedra-dialog-%2.png").arg(out).arg(level));
            question.save(QStringLiteral("%1/skedra-question-%2.png").arg(out).arg(level));
        }
    }
    // The loaded settings and the skin are reached through static calls and free functions, not
    // through this fixture, so scale 2 is undone here for the tests that follow.
    CIniFile(configPath())
        .SetRaw({ { QStringLiteral("GUI/CustomZoom"), QStringLiteral("false") },
            { QStringLiteral("GUI/ZoomMultiple"), QStringLiteral("0") } });
    CMainIni::loadData();
    resetSkin();
}
