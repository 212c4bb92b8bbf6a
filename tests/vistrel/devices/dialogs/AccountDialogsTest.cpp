// The account set-up and log-in dialogs of a searched device's random
// account: the request record and text, refusals, every device answer, and
// that only the dialog's own outstanding request is answered.
#include "NoLoginTestSupport.h"
#include "devices/dialogs/CInitUserInfoDlg.h"
#include "devices/dialogs/CInitUserInfoDlgV2.h"
#include "devices/dialogs/ClickedLabel.h"
#include "ui/CCapsLockTipsLineEdit.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <cstring>
#include <mutex>

namespace {

using AccountDialogs = NoLoginDialogTest;

// Copies the text up to its zero byte, so the result can still be compared after the record is
// released. A record without a text yet gives an empty array.
QByteArray SentText(const Tesra_ConfigWithoutLoginInfo &request)
{
    return request.JsonText ? QByteArray(request.JsonText) : QByteArray();
}

// Only fills in the fields. Sending is left to the caller, who presses OK or calls the slot.
void Fill(CInitUserInfoDlg &dlg, const QString &user, const QString &password, const QString &confirm)
{
    dlg.lineEditUserName()->setText(user);
    dlg.lineEditPassword()->setText(password);
    dlg.lineEditConfirm()->setText(confirm);
}

TEST_F(AccountDialogs, PreparationFillsTheRecordAndTheForm)
{
    static_assert(sizeof(Tesra_ConfigWithoutLoginInfo) == 88, "pointer-sized JsonText");
    CInitUserInfoDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Initialize User");
    EXPECT_EQ(dlg.lineEditPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.lineEditConfirm()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.lineEditPassword()->maxLength(), 64);

    // A leftover password is put in first; only then does the empty field further down show that
    // preparing the dialog clears it.
    dlg.lineEditPassword()->setText(QStringLiteral("old"));
    // The address has 39 characters, more than the record takes: the first 32 are kept and
    // followed by zero bytes, while the read-only field of the form shows the whole text.
    const QByteArray longAddress = "fd00:1234:5678:9abc:def0:1234:5678:9abc";
    dlg.setRandomUser(longAddress, 34599, "r4nd", "Xy7kP2q");
    const Tesra_ConfigWithoutLoginInfo &request = dlg.request();
    EXPECT_EQ(QByteArray(request.IP, 33), longAddress.left(32) + '\0');
    EXPECT_EQ(request.IP[33], 0);
    EXPECT_EQ(request.IP[34], 0);
    EXPECT_EQ(request.Port, 34599);
    EXPECT_STREQ(request.ConfigName, "ChangeRandomUser");
    EXPECT_EQ(request.ParseAnswer, 0);
    // Preparing the record makes no request text. The text is built when the request is sent, and
    // until then there is no new user name either.
    EXPECT_EQ(request.JsonText, nullptr);
    EXPECT_EQ(dlg.lineEditIP()->text(), QString::fromLatin1(longAddress));
    EXPECT_TRUE(dlg.lineEditIP()->isReadOnly());
    EXPECT_EQ(dlg.lineEditUserName()->text(), "r4nd");
    EXPECT_TRUE(dlg.lineEditPassword()->text().isEmpty());
    EXPECT_TRUE(dlg.newUserName().isEmpty());
}

TEST_F(AccountDialogs, RequestTextIsExactWithValuesEscapedAndOneRequestAtATime)
{
    CInitUserInfoDlg dlg;
    dlg.setRandomUser("127.0.0.1", 34599, "r4nd", "Xy7kP2q");

    // The message handler is a plain function pointer, so its lambda can capture nothing and has
    // to reach static objects. They outlive the test, which is why the list is emptied before use.
    static std::mutex linesMutex;
    static QStringList lines;
    lines.clear();
    // Turns on the debug output of the logging categories, so that a password written at that
    // level is caught as well.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
              std::lock_guard<std::mutex> lock(linesMutex);
              lines.append(text);
          });
    Fill(dlg, QStringLiteral("ops"), QStringLiteral("Se\"kr\\it"), QStringLiteral("Se\"kr\\it"));
    dlg.okButton()->click();
    // The former handler goes back before the first ASSERT, which would leave the test at once and
    // keep the capturing handler installed for later tests.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    ASSERT_TRUE(dlg.isWaiting());
    // By address alone: device -1, command 358, the dialog's own record.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].device, -1);
    EXPECT_EQ(sent[0].command, 358);
    EXPECT_EQ(sent[0].record, &dlg.request());
    EXPECT_EQ(dlg.request().ParseAnswer, 1);
    // This is the size of the text buffer, not the length of the text. The exact comparison below
    // includes the blank after "NewPwd":, and the quote and the backslash of the password each
    // gain a backslash.
    EXPECT_EQ(dlg.request().JsonLength, 256);
    EXPECT_EQ(SentText(dlg.request()),
        "{\"RandomName\":\"r4nd\",\"RandomPwd\":\"Xy7kP2q\",\"NewName\":\"ops\",\"NewPwd\": \"Se\\\"kr\\\\it\"}");
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    {
        std::lock_guard<std::mutex> lock(linesMutex);
        // "kr" lies between the two escaped characters, so it finds the password in a log line in
        // its typed form as well as in its escaped form.
        for (const QString &line : lines)
            EXPECT_FALSE(line.contains(QStringLiteral("kr"))) << line.toStdString();
    }

    // A second press while the first waits changes nothing.
    char *const outstanding = dlg.request().JsonText;
    Fill(dlg, QStringLiteral("other"), QString(), QString());
    // The slot is called directly because the OK button is disabled while waiting and a click
    // would not reach it. The new name in the field must not replace "ops", the one that was sent.
    dlg.onModifyUserInfo();
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(dlg.request().JsonText, outstanding);
    EXPECT_EQ(dlg.newUserName(), "ops");

    AnswerWrite(100);
    EXPECT_EQ(TakeToast(), "The modification is successful");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isWaiting());
    EXPECT_EQ(dlg.newUserName(), "ops");
    // The password is handed on as it was typed, without the escapes of the request text.
    EXPECT_EQ(dlg.newPassword(), "Se\"kr\\it");
}

TEST_F(AccountDialogs, InputRefusalsSendNothing)
{
    CInitUserInfoDlg dlg;
    dlg.setRandomUser("127.0.0.1", 34599, "r4nd", "Xy7kP2q");
    // Shown so that the visibility check in the loop means something: a refusal leaves the dialog
    // open with its input in place.
    dlg.show();
    // With this random account the text takes 69 bytes before the new name and password. The third
    // case needs 69 + 200 + 1 = 270. The last needs 69 + 60 + 128 = 257, one over the 256, though
    // unescaped it would be 193 and fit.
    const struct
    {
        QString user, password, confirm;
        const char *toast;
    } cases[] = {
        // The user name is checked before the passwords are compared.
        { QString(), QStringLiteral("a"), QStringLiteral("b"), "Username can not be empty" },
        { QStringLiteral("ops"), QStringLiteral("abc"), QStringLiteral("abC"), "Two passwords do not match" },
        // The request text would not fit its 256 bytes.
        { QString(200, QLatin1Char('u')), QStringLiteral("p"), QStringLiteral("p"),
            "The user name or password is too long" },
        // Escaping counts: 64 quotes take 128 bytes.
        { QString(60, QLatin1Char('u')), QString(64, QLatin1Char('"')), QString(64, QLatin1Char('"')),
            "The user name or password is too long" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.toast);
        Fill(dlg, c.user, c.password, c.confirm);
        dlg.okButton()->click();
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_FALSE(dlg.isWaiting());
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.lineEditUserName()->text(), c.user);
    }

    // An empty password with an empty confirmation is sent.
    Fill(dlg, QStringLiteral("ops"), QString(), QString());
    dlg.okButton()->click();
    ASSERT_TRUE(dlg.isWaiting());
    EXPECT_TRUE(SentText(dlg.request()).endsWith("\"NewName\":\"ops\",\"NewPwd\": \"\"}"));
    // Answers the open request with a refusal, so that none is outstanding when the dialog is
    // destroyed.
    AnswerWrite(103);
}

TEST_F(AccountDialogs, DeviceAnswersAreShownAndOnlyHundredAccepts)
{
    CInitUserInfoDlg dlg;
    dlg.setRandomUser("127.0.0.1", 34599, "r4nd", "Xy7kP2q");
    dlg.show();
    // Result 205 stands for a code without a text of its own: the number is appended to a general
    // message. Zero and negative results both read as a network error.
    const struct
    {
        int result;
        const char *toast;
    } cases[] = {
        { 102, "This feature is not supported or the user name and password are no longer the default" },
        { 103, "Doesn't support this feature" },
        { 117, "Data format error" },
        { 129, "Does not support external IP to use this function" },
        { 203, "Random username or password is wrong" },
        { 206, "If the password is incorrect for more than 5 times, it is locked, restart the device and try again" },
        { 217, "The new username is a reserved user and is not allowed" },
        { 205, "Unkonwn Error Err=205" },
        { 0, "Network error" },
        { -11, "Network error" },
    };
    // One dialog goes through all the results, so each answer has to end the waiting and enable
    // the button again, or the next press would send nothing. The password stays in its field for
    // another try.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result);
        Fill(dlg, QStringLiteral("ops"), QStringLiteral("pw"), QStringLiteral("pw"));
        dlg.okButton()->click();
        ASSERT_TRUE(dlg.isWaiting());
        AnswerWrite(c.result);
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_FALSE(dlg.isWaiting());
        EXPECT_TRUE(dlg.okButton()->isEnabled());
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.lineEditPassword()->text(), "pw");
    }
}

TEST_F(AccountDialogs, OnlyTheOutstandingRequestIsAnswered)
{
    // Three dialogs in different states: one never prepared, one prepared but not sent, and one
    // waiting. All three exist when the answer arrives, but only the last may act on it.
    CInitUserInfoDlg never;
    CInitUserInfoDlg idle;
    idle.setRandomUser("127.0.0.1", 34599, "r4nd", "Xy7kP2q");
    CInitUserInfoDlg asking;
    asking.setRandomUser("127.0.0.1", 34599, "r4nd", "Xy7kP2q");
    Fill(asking, QStringLiteral("ops"), QStringLiteral("pw"), QStringLiteral("pw"));
    asking.okButton()->click();
    char *const outstanding = asking.request().JsonText;

    // Another command's answer, or a read's, is not this request's.
    raise(4, 1, -1, -1, 357, 100);
    raise(4, 0, -1, -1, 358, 0, 0, 100);
    // The text pointer is the same as before, so neither foreign answer released the request. The
    // dialog can still take its own answer next.
    EXPECT_EQ(asking.request().JsonText, outstanding);
    EXPECT_EQ(TakeToast(), QString());

    AnswerWrite(100);
    EXPECT_EQ(asking.result(), QDialog::Accepted);
    // One toast, from the dialog that asked; the others stay as they were.
    EXPECT_EQ(TakeToast(), "The modification is successful");
    // A result of 0 is what a dialog holds before it is closed, so neither bystander was accepted.
    EXPECT_EQ(idle.result(), 0);
    EXPECT_EQ(never.result(), 0);
    EXPECT_TRUE(idle.newUserName().isEmpty());

    // Nothing outstanding: a late answer of 358 changes nothing.
    raise(4, 1, -1, -1, 358, 203);
    EXPECT_EQ(TakeToast(), QString());
}

TEST_F(AccountDialogs, AnotherDeviceWhileWaitingStartsAfresh)
{
    CInitUserInfoDlg dlg;
    dlg.setRandomUser("127.0.0.1", 34599, "r4nd", "Xy7kP2q");
    Fill(dlg, QStringLiteral("ops"), QStringLiteral("pw"), QStringLiteral("pw"));
    dlg.okButton()->click();
    // Points into the record of the first request, which has to stay valid after the dialog turns
    // to another device. It must not be read once the answer below has released that record. The
    // text next to it is a copy.
    const Tesra_ConfigWithoutLoginInfo *first = &dlg.request();
    const QByteArray firstText = SentText(dlg.request());

    // The first request keeps its record and text for the library.
    dlg.setRandomUser("127.0.0.9", 34600, "other", "Pq9xYz1");
    // A new record is used because the library may still read the old one. The dialog itself no
    // longer waits, so the new device can be asked at once.
    EXPECT_NE(&dlg.request(), first);
    EXPECT_EQ(QByteArray(first->JsonText), firstText);
    EXPECT_FALSE(dlg.isWaiting());
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    EXPECT_STREQ(dlg.request().IP, "127.0.0.9");

    // Its answer releases it and is not taken for the new device.
    AnswerWrite(100);
    EXPECT_EQ(TakeToast(), QString());
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_TRUE(dlg.newUserName().isEmpty());
}

TEST_F(AccountDialogs, LoginDialogShowsWhatTheDeviceRevealed)
{
    CInitUserInfoDlgV2 dlg;
    EXPECT_EQ(dlg.windowTitle(), "DVR Login");
    EXPECT_EQ(dlg.modifyLink()->objectName(), "Label_ModifyUserInfo");
    const QString restart = QStringLiteral(
        "The device account is a random user name and password by default.If you need to view the account, "
        "restart the device and add the device again within one hour.");
    // "101" and "102" are not taken as passwords: the first shows the user name alone, the second
    // clears both fields and shows the restart hint. "Xy7kP" has five characters, the shortest
    // length taken as a password. The dialog is reused, so the last case also checks that the
    // prompt and link of the third are hidden again.
    const struct
    {
        QByteArray password;
        QString user, shownPassword, prompt;
        bool promptShown, linkShown;
    } cases[] = {
        { "101", QStringLiteral("r4nd"), QString(), QString(), false, false },
        { "102", QString(), QString(), restart, true, false },
        { "Xy7kP", QStringLiteral("r4nd"), QStringLiteral("Xy7kP"),
            QStringLiteral("The current user is the default user and password"), true, true },
        // Four characters or fewer: the line edits keep what they held.
        { "abc", QStringLiteral("typed"), QStringLiteral("kept"), QString(), false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        dlg.lineEditUserName()->setText(QStringLiteral("typed"));
        dlg.lineEditPassword()->setText(QStringLiteral("kept"));
        // The eye button is pressed before each call, as a user looking at the former password
        // would leave it. A call that sets the password field must bring the hidden echo mode
        // back.
        dlg.lineEditPassword()->eyeButton()->setChecked(true);
        dlg.setRandomUser("192.0.2.7", 34567, "r4nd", c.password);
        EXPECT_EQ(dlg.lineEditIP()->text(), "192.0.2.7");
        EXPECT_EQ(dlg.lineEditUserName()->text(), c.user);
        EXPECT_EQ(dlg.lineEditPassword()->text(), c.shownPassword);
        // isHidden is asked because the dialog is never shown in this test, and isVisible would be
        // false for its children whatever their own setting.
        EXPECT_EQ(!dlg.promptLabel()->isHidden(), c.promptShown);
        EXPECT_EQ(!dlg.modifyLink()->isHidden(), c.linkShown);
        if (c.promptShown) {
            EXPECT_EQ(dlg.promptLabel()->text(), c.prompt);
        }
        EXPECT_TRUE(dlg.promptLabel()->wordWrap());
        // The record for a later account change is prepared in all four cases, even where the
        // fields stay untouched.
        EXPECT_STREQ(dlg.request().ConfigName, "ChangeRandomUser");
        EXPECT_EQ(dlg.request().Port, 34567);
        if (c.password != "abc") {
            EXPECT_EQ(dlg.lineEditPassword()->echoMode(), QLineEdit::Password);
        }
    }

    // Login takes the fields as they are, empty ones too.
    dlg.lineEditUserName()->clear();
    dlg.lineEditPassword()->clear();
    // Unlike the set-up dialog, which refuses an empty user name, this one accepts and hands on
    // whatever the fields hold.
    dlg.loginButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.newUserName().isEmpty());
    EXPECT_TRUE(dlg.newPassword().isEmpty());
}

TEST_F(AccountDialogs, ClickedLabelReportsEveryRelease)
{
    ClickedLabel label;
    EXPECT_TRUE(label.text().isEmpty());
    QSignalSpy clicked(&label, &ClickedLabel::Clicked);
    QTest::mouseClick(&label, Qt::LeftButton);
    QTest::mouseClick(&label, Qt::RightButton);
    // Each simulated click is one press and one release, so two clicks give two signals, and the
    // right button counts like the left.
    EXPECT_EQ(clicked.count(), 2);
}

// Runs the set-up dialog the link opens: cancelled, or answered 100.
TEST_F(AccountDialogs, ModifyUserInfoTakesOverTheAccountSetThere)
{
    CInitUserInfoDlgV2 dlg;
    dlg.setRandomUser("127.0.0.1", 34599, "r4nd", "Xy7kP2q");
    dlg.show();

    // The click on the link does not return until the set-up dialog is closed. The timer is
    // therefore started first and fires inside that dialog's own event loop, where it can find the
    // dialog as a child and press its button.
    QTimer::singleShot(0, &dlg, [&] {
        auto *setUp = dlg.findChild<CInitUserInfoDlg *>();
        ASSERT_NE(setUp, nullptr);
        EXPECT_EQ(setUp->lineEditIP()->text(), "127.0.0.1");
        EXPECT_EQ(setUp->lineEditUserName()->text(), "r4nd");
        setUp->cancelButton()->click();
    });
    QTest::mouseClick(dlg.modifyLink(), Qt::LeftButton);
    // Cancelling leaves the random account, the prompt and the link as they were, so the link can
    // be used again.
    EXPECT_EQ(dlg.lineEditUserName()->text(), "r4nd");
    EXPECT_EQ(dlg.lineEditPassword()->text(), "Xy7kP2q");
    EXPECT_FALSE(dlg.promptLabel()->isHidden());
    EXPECT_FALSE(dlg.modifyLink()->isHidden());
    // Carries out deletions that were put off until the event loop, so that the next findChild
    // does not meet the cancelled dialog instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QTimer::singleShot(0, &dlg, [&] {
        auto *setUp = dlg.findChild<CInitUserInfoDlg *>();
        ASSERT_NE(setUp, nullptr);
        Fill(*setUp, QStringLiteral("ops"), QStringLiteral("n3w"), QStringLiteral("n3w"));
        setUp->okButton()->click();
        // The random account given to the login dialog has been passed on to the set-up dialog and
        // stands at the start of its request.
        EXPECT_TRUE(SentText(setUp->request()).startsWith("{\"RandomName\":\"r4nd\",\"RandomPwd\":\"Xy7kP2q\""));
        AnswerWrite(100);
    });
    QTest::mouseClick(dlg.modifyLink(), Qt::LeftButton);
    // After the accepted change the fields hold the new account, with the password hidden, and the
    // prompt and link about the default account are gone.
    EXPECT_EQ(dlg.lineEditUserName()->text(), "ops");
    EXPECT_EQ(dlg.lineEditPassword()->text(), "n3w");
    EXPECT_EQ(dlg.lineEditPassword()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dlg.promptLabel()->isHidden());
    EXPECT_TRUE(dlg.modifyLink()->isHidden());
    // Setting up the account does not log in by itself: the dialog stays open until its login
    // button is pressed, and only then are the new name and password read.
    EXPECT_TRUE(dlg.isVisible());
    dlg.loginButton()->click();
    EXPECT_EQ(dlg.newUserName(), "ops");
    EXPECT_EQ(dlg.newPassword(), "n3w");
}

} // namespace
