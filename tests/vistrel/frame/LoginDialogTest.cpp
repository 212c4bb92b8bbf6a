// The login dialogs against the real library in a fresh application folder:
// the built-in administrator, wrong passwords, the remembered fields as the
// next start reads them, the sign-up line, keys, automatic log-in, dragging.
#include "../kit/KitTestSupport.h"
#include "core/CGlobalLogic.h"
#include "core/LoginUserName.h"
#include "platform/CIniFile.h"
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
#include <QToolButton>

#include <memory>

namespace {

const char kAdminPassword[] = "quast";

class LoginDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { Start(QByteArray()); }
    void TearDown() override
    {
        CGlobalLogic::UnInstance();
        setLoginUserName(QStringLiteral("admin"));
    }

    // A program start with this config.ini: the settings read, the library up.
    void Start(const QByteArray &config)
    {
        CGlobalLogic::UnInstance();
        // The old home goes first: it puts back the folder it replaced.
        home.reset();
        home = std::make_unique<CSkinTestHome>(true, config);
        setLoginUserName(QStringLiteral("admin"));
        CGlobalLogic::Instance();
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

TEST_F(LoginDialogTest, RememberedPasswordAsTheNextStartShowsIt)
{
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
        Fill(dlg, "admin", kAdminPassword);
        ASSERT_TRUE(dlg.onAccept());
        ASSERT_GT(CGlobalLogic::Instance()->addUser("operator1", "pw1", 0xffff), 0);
    }
    // Restarted with that user remembered: the automatic log-in is never
    // shown and writes nothing, but names the operator.
    CGlobalLogic::UnInstance();
    CMainIni::setLoginInfo("operator1", QString(), 0);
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
        EXPECT_FALSE(dlg.accountTypeBox()->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.accountTypeBox()->currentIndex(), c.current) << c.type;
        EXPECT_EQ(dlg.registerLabel()->isVisibleTo(&dlg), c.signUp) << c.type;
        EXPECT_EQ(dlg.noAccountLabel()->isVisibleTo(&dlg), c.signUp) << c.type;
        EXPECT_EQ(
            dlg.registerLabel()->text(), "<a href=\"https://127.0.0.1/sign%20up?a=1&amp;b=%222%22\">Register</a>");
    }
    // With no current entry the log-in is a local one.
    CLoginDlg dlg;
    ASSERT_TRUE(ShowActive(&dlg));
    Fill(dlg, "admin", kAdminPassword);
    EXPECT_TRUE(dlg.onAccept());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("Login/type"), "0");
}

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
    QTest::keyClicks(dlg.userNameEdit(), QString(33, QLatin1Char('u')));
    EXPECT_EQ(dlg.userNameEdit()->text().size(), 32);
    EXPECT_EQ(dlg.passwordEdit()->maxLength(), 32);
    EXPECT_EQ(dlg.passwordEdit()->echoMode(), QLineEdit::Password);

    // Return in the password field tries a log-in (refused: no such user).
    dlg.passwordEdit()->setFocus();
    QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(Toast()->text(), CGlobalLogic::errorText(-8));
    Toast()->clear();
    // The keypad Enter key from the user name field logs in.
    Fill(dlg, "admin", kAdminPassword);
    dlg.userNameEdit()->setFocus();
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

TEST_F(LoginDialogTest, SizeScalesWithTheInterface)
{
    for (int level : { 0, 4 }) {
        Start(ScaleConfig(level));
        CLoginDlg dlg;
        const int factor = level == 0 ? 1 : 2;
        EXPECT_EQ(dlg.size(), QSize(500, 310) * factor);
        EXPECT_EQ(dlg.minimumSize(), QSize(500, 310) * factor);
        EXPECT_EQ(dlg.layout()->contentsMargins(), QMargins(10, 75, 10, 30) * factor);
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
    const QPoint empty(dlg.width() - 5, dlg.height() / 2);
    ASSERT_EQ(dlg.childAt(empty), nullptr);
    QTest::mousePress(&dlg, Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseMove(&dlg, empty + QPoint(30, 20));
    QTest::mouseRelease(&dlg, Qt::LeftButton, Qt::NoModifier, empty + QPoint(30, 20));
    EXPECT_EQ(dlg.pos(), start + QPoint(30, 20));

    const QPoint onLabel = dlg.userNameEdit()->geometry().center();
    QTest::mousePress(&dlg, Qt::LeftButton, Qt::NoModifier, onLabel);
    QTest::mouseMove(&dlg, onLabel + QPoint(30, 20));
    QTest::mouseRelease(&dlg, Qt::LeftButton, Qt::NoModifier, onLabel + QPoint(30, 20));
    EXPECT_EQ(dlg.pos(), start + QPoint(30, 20));
    // Corners are cut round.
    EXPECT_FALSE(dlg.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dlg.mask().contains(QPoint(dlg.width() / 2, dlg.height() / 2)));
}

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
        other->setFocus();
        Toast()->clear();
        edit->setFocus();
        EXPECT_EQ(Toast()->text() == "Caps Lock On", c.tip) << c.state;
        EXPECT_TRUE(edit->hasFocus());
    }
    CCapsLockReader::setReader(nullptr);
    edit->eyeButton()->click();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    edit->eyeButton()->click();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
}

} // namespace
