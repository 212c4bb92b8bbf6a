// The login dialogs against the real library in a fresh application folder:
// the administrator (with a password of his own, or the built-in one that he
// must replace first), wrong passwords, the remembered fields as the next
// start reads them, the sign-up line, keys, automatic log-in, dragging.
#include "../kit/KitTestSupport.h"
#include "../ui/WhenShown.h"
#include "core/CGlobalLogic.h"
#include "core/LoginUserName.h"
#include "core/PasswordCipher.h"
#include "platform/CIniFile.h"
#include "ui/CAdminPasswordDlg.h"
#include "ui/CBraskLoginDlg.h"
#include "ui/CCapsLockReader.h"
#include "ui/CCapsLockTipsLineEdit.h"
#include "ui/CLoginDlg.h"
#include "ui/FancyMessageBox.h"
#include "ui/HttpLinkText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// The administrator's own password, set by the fixture: the built-in one
// makes every log-in ask for a new one first.
const char kAdminPassword[] = "Adm1n-own";

// The next password prompt, answered by the test; shown tells whether one came.
struct CPrompt
{
    // The callback holds this object's address, so a prompt must stay where it was made, alive
    // until the log-in call returns. It has to exist before that call, which blocks while the
    // dialog is open.
    explicit CPrompt(std::function<void(CAdminPasswordDlg *)> answer)
    {
        timer = WhenShown<CAdminPasswordDlg>([this, answer](CAdminPasswordDlg *dialog) {
            shown = true;
            // The wait is over once the dialog has come; forgetting the timer keeps the destructor
            // from deleting it a second time.
            timer = nullptr;
            answer(dialog);
        });
    }
    // Ends a wait that was never answered, so that it cannot catch a prompt meant for a later
    // CPrompt. Deleting null does nothing.
    ~CPrompt() { delete timer; }
    bool shown = false;
    QTimer *timer = nullptr;
};

// Goes through the OK button, so the dialog's own checks run. If they refuse, the dialog stays
// open and can be answered again.
void Answer(CAdminPasswordDlg *dialog, const QString &password, const QString &confirm)
{
    dialog->newPasswordEdit()->setText(password);
    dialog->confirmPasswordEdit()->setText(confirm);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
}

class LoginDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { Start(QByteArray()); }
    // The library is ended here, while its folder still exists; the home goes later with the
    // fixture. The operator name is program-wide, so it is set back for the next case.
    void TearDown() override
    {
        CGlobalLogic::UnInstance();
        setLoginUserName(QStringLiteral("admin"));
    }

    // A program start with this config.ini: the settings read, the library
    // up, and unless asked not to, the administrator with his own password.
    void Start(const QByteArray &config, bool ownAdminPassword = true)
    {
        // The library of the earlier start must be gone before its folder is. On the first call of
        // a case there is no earlier home to end.
        CGlobalLogic::UnInstance();
        // The old home goes first: it puts back the folder it replaced.
        home.reset();
        home = std::make_unique<CSkinTestHome>(true, config);
        setLoginUserName(QStringLiteral("admin"));
        CGlobalLogic *facade = CGlobalLogic::Instance();
        if (ownAdminPassword) {
            // Changing the password takes a logged-in administrator. editUser sets the rights
            // along with it, so the present ones are read first and handed back unchanged.
            ASSERT_EQ(facade->userLogin("admin", CAdminPasswordDlg::builtInPassword(), 0, ""), 1);
            Tesra_UserInfo admin {};
            facade->getLoginedUser(&admin);
            ASSERT_EQ(facade->editUser("admin", "admin", kAdminPassword, admin.Right), 1);
        }
        // The toast is one object for the whole program; text left from an earlier step could
        // otherwise pass for the answer to the next.
        Toast()->clear();
    }

    // The next start: the settings as the file holds them now.
    void Restart() { CMainIni::loadData(); }

    static FancyMessageBox *Toast() { return FancyMessageBox::instance(); }

    QString Stored(const char *key) const
    {
        return CIniFile(home->Path() + "/config.ini").String(QLatin1String(key), QStringLiteral("<none>"));
    }

    void Fill(CLoginDlg &dlg, const QString &user, const QString &password)
    {
        dlg.userNameEdit()->setText(user);
        dlg.passwordEdit()->setText(password);
    }

    std::unique_ptr<CSkinTestHome> home;
};

// The refusal comes with the dialog's own text, not with one of the library's error texts, and the
// window stays open for another try.
TEST_F(LoginDialogTest, EmptyUserNameIsRefusedBeforeTheLibrary)
{
    CLoginDlg dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    Fill(dlg, QString(), kAdminPassword);
    EXPECT_FALSE(dlg.onAccept());
    EXPECT_EQ(Toast()->text(), "Identification failed: user is empty!");
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(LoginDialogTest, WrongPasswordKeepsTheDialogAndWritesNothing)
{
    CLoginDlg dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    Fill(dlg, "admin", "wrong");
    // Ticked on purpose: with remembering asked for, a password written before the log-in had
    // succeeded would show up in the file.
    dlg.saveCheckBox()->setChecked(true);
    QTest::mouseClick(dlg.acceptButton(), Qt::LeftButton);
    EXPECT_EQ(Toast()->text(), CGlobalLogic::errorText(-7));
    EXPECT_EQ(Toast()->text(), "Invalid Password");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(Stored("Login/password"), "<none>");
    EXPECT_EQ(Stored("Login/savepassword"), "<none>");
    EXPECT_EQ(loginUserName(), "admin");
}

// An account that may configure the client and has no password is refused
// (the library's wrong-password answer) with the library's reason beside it.
TEST_F(LoginDialogTest, AnAdministratorWithoutAPasswordIsToldWhy)
{
    // Added through the library's own call, with an empty password and all 16 low right bits set.
    ASSERT_GT(Tesra_Client_AddUser("operator", "", 0xFFFF), 0);
    CLoginDlg dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    Fill(dlg, "operator", QString());
    QTest::mouseClick(dlg.acceptButton(), Qt::LeftButton);
    // Only the beginning is compared: the error text, a colon, then the library's reason with the
    // account name in it.
    EXPECT_TRUE(Toast()->text().startsWith(
        "Invalid Password: The account \"operator\" may configure the client but has no password"))
        << Toast()->text().toStdString();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(loginUserName(), "admin");
}

TEST_F(LoginDialogTest, RememberedPasswordAsTheNextStartShowsIt)
{
    // Each round has a fresh folder, so the second one cannot read what the first one remembered.
    for (bool remember : { true, false }) {
        Start(QByteArray());
        {
            CLoginDlg dlg;
            EXPECT_TRUE(dlg.passwordEdit()->text().isEmpty());
            ASSERT_TRUE(ShowActive(&dlg));
            Fill(dlg, "admin", kAdminPassword);
            dlg.saveCheckBox()->setChecked(remember);
            QTest::mouseClick(dlg.acceptButton(), Qt::LeftButton);
            EXPECT_EQ(dlg.result(), QDialog::Accepted) << remember;
            EXPECT_FALSE(dlg.isVisible());
        }
        EXPECT_EQ(loginUserName(), "admin");
        EXPECT_EQ(Stored("Login/savepassword"), remember ? "true" : "false");
        EXPECT_EQ(Stored("Login/password").isEmpty(), !remember);
        EXPECT_NE(Stored("Login/password"), kAdminPassword);
        EXPECT_EQ(Stored("Login/type"), "0");
        Restart();
        // Built only after the settings are loaded again, since the dialog fills its fields from
        // them when it is made.
        CLoginDlg next;
        EXPECT_EQ(next.userNameEdit()->text(), "admin");
        EXPECT_EQ(next.saveCheckBox()->isChecked(), remember);
        EXPECT_EQ(next.passwordEdit()->text(), remember ? QString(kAdminPassword) : QString());
    }
}

TEST_F(LoginDialogTest, OperatorNameFollowsEverySuccessfulLogIn)
{
    // A second local user to log in as.
    {
        CLoginDlg dlg;
        // The dialog is never shown, so onAccept takes the path of the automatic log-in: it logs
        // in but leaves the file alone. That is why savepassword is still missing at the end of
        // the case.
        Fill(dlg, "admin", kAdminPassword);
        ASSERT_TRUE(dlg.onAccept());
        ASSERT_GT(CGlobalLogic::Instance()->addUser("operator1", "pw1", 0xffff), 0);
    }
    // Restarted with that user remembered: the automatic log-in is never
    // shown and writes nothing, but names the operator.
    CGlobalLogic::UnInstance();
    CMainIni::setLoginInfo("operator1", QString(), 0);
    // Taken after setLoginInfo has written, so the comparison below covers the log-in alone.
    const QString before = Stored("Login/password");
    CGlobalLogic::Instance();
    CLoginDlg dlg;
    EXPECT_EQ(dlg.userNameEdit()->text(), "operator1");
    dlg.passwordEdit()->setText("pw1");
    EXPECT_TRUE(dlg.onAccept()) << Toast()->text().toStdString();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(loginUserName(), "operator1");
    EXPECT_EQ(Stored("Login/password"), before);
    EXPECT_EQ(Stored("Login/savepassword"), "<none>");
}

// Type 1 selects the second entry and shows the sign-up line, type 0 selects the first and hides
// it, and 7 fits neither, which leaves the box without a current entry (-1).
TEST_F(LoginDialogTest, StoredAccountTypeChoosesTheSignUpLineAndServer)
{
    const struct
    {
        const char *type;
        bool signUp;
        int current;
    } cases[] = { { "1", true, 1 }, { "0", false, 0 }, { "7", false, -1 } };
    for (const auto &c : cases) {
        Start(QByteArray("[Login]\ntype=") + c.type + "\n[Cloud]\nRegisterUrl=https://127.0.0.1/sign up?a=1&b=\"2\"\n");
        CLoginDlg dlg;
        EXPECT_EQ(dlg.accountTypeBox()->count(), 2);
        // isVisibleTo asks whether a child would show if the dialog did; isVisible would be false
        // for everything in a dialog that is not open.
        EXPECT_FALSE(dlg.accountTypeBox()->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.accountTypeBox()->currentIndex(), c.current) << c.type;
        EXPECT_EQ(dlg.registerLabel()->isVisibleTo(&dlg), c.signUp) << c.type;
        EXPECT_EQ(dlg.noAccountLabel()->isVisibleTo(&dlg), c.signUp) << c.type;
        // The address passes two steps: URL encoding turns the space into %20 and the quotes into
        // %22, then HTML escaping turns & into &amp;. Without the first, a quote would end the
        // href early.
        EXPECT_EQ(
            dlg.registerLabel()->text(), "<a href=\"https://127.0.0.1/sign%20up?a=1&amp;b=%222%22\">Register</a>");
    }
    // With no current entry the log-in is a local one.
    CLoginDlg dlg;
    // Still the start with type 7, the last in the table. The log-in works all the same and stores
    // the type it used, 0.
    ASSERT_TRUE(ShowActive(&dlg));
    Fill(dlg, "admin", kAdminPassword);
    EXPECT_TRUE(dlg.onAccept());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("Login/type"), "0");
}

// The administrator logging in with the built-in password (the library's
// setting, here its default and a config.ini of its own) sets a new one
// before the log-in counts; the setting stays. Cancelled, the dialog stays.
TEST_F(LoginDialogTest, BuiltInAdministratorPasswordIsReplacedFirst)
{
    const struct
    {
        QByteArray config;
        const char *builtIn;
    } cases[] = { { QByteArray(), "quast" }, { "[Security]\nDefaultAdminPassword=s3cret\n", "s3cret" },
        // Empty: no administrator is made without a password.
        { "[Security]\nDefaultAdminPassword=\n", "quast" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.builtIn);
        // The second argument leaves the built-in password in force; otherwise Start would already
        // have replaced it and no prompt would come.
        Start(c.config, false);
        const QString setting = Stored("Security/DefaultAdminPassword");
        ASSERT_EQ(CAdminPasswordDlg::builtInPassword(), c.builtIn);
        {
            CLoginDlg dlg;
            ASSERT_TRUE(ShowActive(&dlg));
            Fill(dlg, "admin", c.builtIn);
            dlg.saveCheckBox()->setChecked(true);
            {
                // First round: the prompt is cancelled. The block ends this CPrompt before the
                // second one is armed.
                CPrompt prompt([](CAdminPasswordDlg *dialog) {
                    EXPECT_EQ(dialog->newPasswordEdit()->echoMode(), QLineEdit::Password);
                    EXPECT_EQ(dialog->confirmPasswordEdit()->echoMode(), QLineEdit::Password);
                    EXPECT_TRUE(dialog->promptLabel()->text().contains("built-in password"));
                    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
                });
                QTest::mouseClick(dlg.acceptButton(), Qt::LeftButton);
                EXPECT_TRUE(prompt.shown);
            }
            EXPECT_EQ(Toast()->text(), "The administrator must set a new password before logging in!");
            EXPECT_TRUE(dlg.isVisible());
            // With remembering ticked and the built-in password correct, cancelling must still
            // leave neither an accepted dialog nor a stored password.
            EXPECT_NE(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(Stored("Login/password"), "<none>");

            // Each refusal keeps the prompt; then the new password is taken.
            QStringList toasts;
            // The toasts are collected inside the modal loop, one after each try, because the next
            // refusal overwrites the text.
            CPrompt prompt([&toasts, &c](CAdminPasswordDlg *dialog) {
                // 32 characters of three bytes each in UTF-8 are 96 bytes: short enough when
                // counted in characters, too long for the limit of 63 bytes.
                const QString wide(32, QChar(0x6771));
                // One try for each refusal, in the order of the texts expected below. The built-in
                // passwords have five or six characters and would also be too short, yet the
                // answer is that they must differ, so that check comes before the length.
                // "N3w-one" with seven characters is one short.
                const QString tries[][2] = { { "", "" }, { "N3w-one!", "N3w-one" },
                    { QString::fromLatin1(c.builtIn), QString::fromLatin1(c.builtIn) }, { "abc", "abc" },
                    { "N3w-one", "N3w-one" }, { wide, wide } };
                for (const auto &t : tries) {
                    Answer(dialog, t[0], t[1]);
                    toasts << Toast()->text();
                    EXPECT_TRUE(dialog->isVisible());
                }
                // Eight characters are enough.
                Answer(dialog, "N3w-one!", "N3w-one!");
                EXPECT_FALSE(dialog->isVisible());
            });
            QTest::mouseClick(dlg.acceptButton(), Qt::LeftButton);
            EXPECT_TRUE(prompt.shown);
            EXPECT_EQ(toasts,
                QStringList({ "The new password cannot be empty!",
                    "The New Password is not the same with the Confirm Password !",
                    "The new password must differ from the built-in one!",
                    "The new password must have at least 8 characters!",
                    "The new password must have at least 8 characters!", "Password cannot be longer than 63 bytes" }));
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_FALSE(dlg.isVisible());
        }
        EXPECT_EQ(Stored("Security/DefaultAdminPassword"), setting);
        CGlobalLogic *facade = CGlobalLogic::Instance();
        // The old password is now wrong for the library itself (-7), although the setting still
        // names it.
        EXPECT_EQ(facade->userLogin("admin", c.builtIn, 0, ""), -7);
        // The new password is remembered, and logs in without a prompt.
        Restart();
        CLoginDlg next;
        EXPECT_EQ(next.passwordEdit()->text(), "N3w-one!");
        // No prompt is expected. Should one come, rejecting it ends its modal loop, and shown
        // records it.
        CPrompt none([](CAdminPasswordDlg *dialog) { dialog->reject(); });
        EXPECT_TRUE(next.onAccept());
        EXPECT_FALSE(none.shown);
    }
    // Only the built-in administrator is asked: another user's password
    // that happens to be the built-in one is his own affair.
    ASSERT_GT(CGlobalLogic::Instance()->addUser("operator1", "s3cret", 0xffff), 0);
    CLoginDlg dlg;
    Fill(dlg, "operator1", "s3cret");
    CPrompt none([](CAdminPasswordDlg *dialog) { dialog->reject(); });
    EXPECT_TRUE(dlg.onAccept()) << Toast()->text().toStdString();
    EXPECT_FALSE(none.shown);
}

// The automatic log-in with a remembered built-in password asks the same;
// the new password then replaces the remembered one. Cancelled, the log-in
// fails and the program shows the dialog.
TEST_F(LoginDialogTest, AutomaticLogInWithTheBuiltInPasswordAsksToo)
{
    Start(QByteArray(), false);
    QString stored;
    // The remembered password is kept enciphered, so the settings are prepared in that form; the
    // dialog turns it back into plain text when it fills the field.
    ASSERT_TRUE(encipherSecret("quast", &stored));
    CMainIni::setLoginInfo("admin", stored, 0);
    CMainIni::setSavePassword(true);
    Restart();
    // Cancelling comes first because it changes nothing, so the second dialog still finds the
    // built-in password. The other way round, the account would already have its new one.
    for (bool cancel : { true, false }) {
        SCOPED_TRACE(cancel);
        CLoginDlg dlg;
        ASSERT_EQ(dlg.passwordEdit()->text(), "quast");
        CPrompt prompt([cancel](CAdminPasswordDlg *dialog) {
            if (cancel)
                dialog->cancelButton()->click();
            else
                Answer(dialog, "Auto-N3w", "Auto-N3w");
        });
        // The dialog is not shown here, so onAccept's return value is the answer: false after a
        // cancel, true once a new password has been taken.
        EXPECT_EQ(dlg.onAccept(), !cancel);
        EXPECT_TRUE(prompt.shown);
        EXPECT_FALSE(dlg.isVisible());
        // Cancelled, the stored text must be the very same; accepted, it must have been replaced.
        EXPECT_EQ(Stored("Login/password") == stored, cancel);
    }
    Restart();
    CLoginDlg next;
    EXPECT_EQ(next.passwordEdit()->text(), "Auto-N3w");
    EXPECT_EQ(Stored("Login/savepassword"), "true");
}

// An address that is refused still gives the label its text, escaped but without a link. Quotes
// and brackets after a valid host are encoded into the address; in place of the host they make the
// address invalid.
TEST(HttpLinkText, OnlyHttpAddressesBecomeClosedLinks)
{
    const struct
    {
        const char *address;
        const char *html;
    } cases[] = { { "http://127.0.0.1/reg", "<a href=\"http://127.0.0.1/reg\">Go &amp; see</a>" },
        { "javascript:alert(1)", "Go &amp; see" }, { "file:///etc/passwd", "Go &amp; see" },
        { "http://\"><b>x", "Go &amp; see" }, { "", "Go &amp; see" },
        { "https://127.0.0.1/a\"><img src=x>",
            "<a href=\"https://127.0.0.1/a%22%3E%3Cimg%20src=x%3E\">Go &amp; see</a>" } };
    for (const auto &c : cases)
        EXPECT_EQ(httpLinkText(QString::fromLatin1(c.address), "Go & see"), QString::fromLatin1(c.html)) << c.address;
}

TEST_F(LoginDialogTest, KeysAndFieldLimits)
{
    CLoginDlg dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    dlg.userNameEdit()->clear();
    // Types 33 characters into a field that takes 32; the last one is dropped.
    QTest::keyClicks(dlg.userNameEdit(), QString(33, QLatin1Char('u')));
    EXPECT_EQ(dlg.userNameEdit()->text().size(), 32);
    EXPECT_EQ(dlg.passwordEdit()->maxLength(), 32);
    EXPECT_EQ(dlg.passwordEdit()->echoMode(), QLineEdit::Password);

    // Return in the password field tries a log-in (refused: no such user).
    dlg.passwordEdit()->setFocus();
    // The name typed above belongs to no account, so the answer is -8 (no such user) and not -7
    // (wrong password). It also proves that the key reached the library.
    QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(Toast()->text(), CGlobalLogic::errorText(-8));
    Toast()->clear();
    // The keypad Enter key from the user name field logs in.
    Fill(dlg, "admin", kAdminPassword);
    dlg.userNameEdit()->setFocus();
    // Qt gives the keypad's Enter a key code of its own, apart from Key_Return, so both are tried,
    // each from a different field.
    QTest::keyClick(dlg.userNameEdit(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(LoginDialogTest, ExitRejects)
{
    CLoginDlg dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    QTest::mouseClick(dlg.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
}

// Level 4 means factor 2: 500x310 becomes 1000x620 and the margins 10, 75, 10, 30 become 20, 150,
// 20, 60. The scale comes from the config, so each level needs its own Start.
TEST_F(LoginDialogTest, SizeScalesWithTheInterface)
{
    for (int level : { 0, 4 }) {
        Start(ScaleConfig(level));
        CLoginDlg dlg;
        const int factor = level == 0 ? 1 : 2;
        EXPECT_EQ(dlg.size(), QSize(500, 310) * factor);
        EXPECT_EQ(dlg.minimumSize(), QSize(500, 310) * factor);
        EXPECT_EQ(dlg.layout()->contentsMargins(), QMargins(10, 75, 10, 30) * factor);
        // Shown before the positions are compared, because the layout places the fields only then.
        ASSERT_TRUE(ShowActive(&dlg));
        // The fields keep clear of one another.
        EXPECT_LE(dlg.userNameEdit()->geometry().bottom(), dlg.passwordEdit()->geometry().top());
        EXPECT_LE(dlg.saveCheckBox()->geometry().bottom(), dlg.acceptButton()->geometry().top());
    }
}

TEST_F(LoginDialogTest, EmptyAreasDragTheWindowControlsDoNot)
{
    CLoginDlg dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    dlg.move(100, 100);
    const QPoint start = dlg.pos();
    // Five pixels from the right edge lies inside the layout's margin of 10, where no child can
    // be. The ASSERT below makes sure of that, as a drag started on a child would prove nothing.
    const QPoint empty(dlg.width() - 5, dlg.height() / 2);
    ASSERT_EQ(dlg.childAt(empty), nullptr);
    QTest::mousePress(&dlg, Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseMove(&dlg, empty + QPoint(30, 20));
    QTest::mouseRelease(&dlg, Qt::LeftButton, Qt::NoModifier, empty + QPoint(30, 20));
    EXPECT_EQ(dlg.pos(), start + QPoint(30, 20));

    const QPoint onLabel = dlg.userNameEdit()->geometry().center();
    // The press is sent to the dialog itself although the point lies on the name field. The dialog
    // therefore has to look at what is under the point, and the position stays where the first
    // drag left it.
    QTest::mousePress(&dlg, Qt::LeftButton, Qt::NoModifier, onLabel);
    QTest::mouseMove(&dlg, onLabel + QPoint(30, 20));
    QTest::mouseRelease(&dlg, Qt::LeftButton, Qt::NoModifier, onLabel + QPoint(30, 20));
    EXPECT_EQ(dlg.pos(), start + QPoint(30, 20));
    // Corners are cut round.
    EXPECT_FALSE(dlg.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dlg.mask().contains(QPoint(dlg.width() / 2, dlg.height() / 2)));
}

// The stored type 1 is not taken over: this dialog logs in locally and writes 0 back. An empty
// user name is refused with the same text as in the other dialog.
TEST_F(LoginDialogTest, BraskDialogLogsInAsLocalAccount)
{
    Start("[Login]\ntype=1\n");
    CBraskLoginDlg dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    dlg.userNameEdit()->setText(QString());
    QTest::mouseClick(dlg.acceptButton(), Qt::LeftButton);
    EXPECT_EQ(Toast()->text(), "Identification failed: user is empty!");
    dlg.userNameEdit()->setText("admin");
    dlg.passwordEdit()->setText(kAdminPassword);
    dlg.passwordEdit()->setFocus();
    QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("Login/type"), "0");
    EXPECT_EQ(loginUserName(), "admin");
}

TEST_F(LoginDialogTest, BraskCloseButtonActsLikeExit)
{
    CBraskLoginDlg dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    QTest::mouseClick(dlg.closeButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(LoginDialogTest, CapsLockTipOnFocusAndEyeButton)
{
    // Only a state of exactly 1 brings the tip. 0x81 has the same low bit set and still brings
    // none.
    const struct
    {
        int state;
        bool tip;
    } cases[] = { { 1, true }, { 0, false }, { 0x81, false }, { 0x80, false } };
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *edit = new CCapsLockTipsLineEdit(&window);
    edit->move(0, 40);
    edit->setEchoMode(QLineEdit::Password);
    ASSERT_TRUE(ShowActive(&window));
    for (const auto &c : cases) {
        CCapsLockReader::setReader([&c] { return c.state; });
        // The tip belongs to gaining the focus, so the focus must be elsewhere first. The toast is
        // cleared after this step and just before the one being tested.
        other->setFocus();
        Toast()->clear();
        edit->setFocus();
        EXPECT_EQ(Toast()->text() == "Caps Lock On", c.tip) << c.state;
        EXPECT_TRUE(edit->hasFocus());
    }
    // The reader is program-wide and the last one refers to this function's table, so it must not
    // outlive the case.
    CCapsLockReader::setReader(nullptr);
    // Each click on the eye switches between plain and hidden text, so the second restores the
    // first state.
    edit->eyeButton()->click();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    edit->eyeButton()->click();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
}

} // namespace
