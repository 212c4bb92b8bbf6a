// The password retrieval dialog on scripted device answers: the request
// chain and its records, both reset methods, the code pictures and their
// captions, every result, refusals, and only its own answers taken; the
// picture of a device-supplied code.
#include "NoLoginTestSupport.h"
#include "devices/dialogs/CRetrievePswDlg.h"
#include "devices/dialogs/DeviceCodeImage.h"
#include "ui/CCapsLockTipsLineEdit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>

#include <cstring>

namespace {

// Drives the password retrieval dialog by playing the device. The dialog sends one request at a
// time and reuses one record for it, so a test checks the request's name, writes answer bytes into
// the record's JsonText and raises the answer, which makes the dialog send its next request or
// change page. Open takes the dialog through its first two requests, AnswerCodes through the three
// picture reads. Steps must follow the dialog's own order, because an answer is taken only while
// its request is outstanding.
class RetrievePsw : public NoLoginDialogTest
{
protected:
    void SetUp() override
    {
        // The base goes first: it provides the facade used next and puts the recording sender in
        // place before the dialog can send anything.
        NoLoginDialogTest::SetUp();
        device = facade->addDevice(
            0, 0, QStringLiteral("127.0.0.1"), port, QString(), QStringLiteral("ops"), QString(), "Cam", 0, 4, 1, 0);
        ASSERT_GT(device, 0);
        dlg = std::make_unique<CRetrievePswDlg>();
        dlg->setDeviceId(device);
    }
    void TearDown() override
    {
        // The dialog goes before the base takes away the sender and the device support. Left to
        // the member's destructor, it would outlive both.
        dlg.reset();
        NoLoginDialogTest::TearDown();
    }

    // Both helpers return a copy that ends at the first zero byte, so they suit names and JSON
    // text but not the binary answers in the same buffer.
    QByteArray Pending() const { return QByteArray(dlg->request().ConfigName); }
    QByteArray Text() const { return QByteArray(dlg->request().JsonText); }

    // Opens the dialog and answers "SetLanguage" and "GetSafetyAbility".
    void Open(int question, int verify, int resetUser)
    {
        // Showing the dialog starts the chain, also when it was hidden before, so a test can call
        // Open again after hide().
        dlg->show();
        ASSERT_EQ(Pending(), "SetLanguage");
        AnswerWrite(1);
        ASSERT_EQ(Pending(), "GetSafetyAbility");
        const qint32 ability[3] = { question, verify, resetUser };
        // The answer is three 32-bit integers in this order, 12 bytes in all. They must be in the
        // buffer before the answer is raised, since the dialog reads them while handling it.
        // Open(0, 1, 0) thus means no questions, verification by code, and a fixed user name.
        std::memcpy(dlg->request().JsonText, ability, sizeof ability);
        AnswerRead(&dlg->request(), 1);
    }

    // Answers the outstanding code read: n modules of an all-set pattern, or
    // the result alone when n is negative.
    void AnswerCode(int result, int modules = 21)
    {
        // A failing result still gets a drawable code by default, so a picture that stays hidden
        // shows that the result was heeded and not just an empty buffer.
        if (modules >= 0) {
            std::memcpy(dlg->request().JsonText, &modules, 4);
            // neededDigits counts the "0x" too, hence the 2 taken off. 21 modules are 441 bits,
            // which fill 14 words of 32 bits: 112 digits, 114 characters with the prefix. The text
            // follows the four bytes of the module count.
            const QByteArray code = "0x" + QByteArray(DeviceCodeImage::neededDigits(modules) - 2, 'F');
            std::memcpy(dlg->request().JsonText + 4, code.constData(), static_cast<size_t>(code.size()));
        }
        AnswerRead(&dlg->request(), result);
    }

    // From page 1: the three code reads, answered by these results.
    void AnswerCodes(int verify, int app, int ios, int iosModules = 21)
    {
        // The order of the reads is fixed, and each one follows whether or not the last succeeded,
        // so any mix of results can be passed.
        ASSERT_EQ(Pending(), "GetVerifyQRCode");
        AnswerCode(verify);
        ASSERT_EQ(Pending(), "GetAppQRCode");
        AnswerCode(app);
        ASSERT_EQ(Pending(), "GetIOSAppQRCode");
        AnswerCode(ios, iosModules);
        EXPECT_FALSE(dlg->isWaiting());
    }

    int port = 34611;
    int device = 0;
    std::unique_ptr<CRetrievePswDlg> dlg;
};

TEST_F(RetrievePsw, OpeningSendsTheLanguageThenAsksForTheAbility)
{
    EXPECT_EQ(dlg->windowTitle(), "Retrieve Password");
    EXPECT_FALSE(dlg->hasRoundedCorners());
    dlg->show();
    // One reference serves the whole test because the dialog fills the same record again for each
    // request; the check of sent[1].record below relies on this too.
    const Tesra_ConfigWithoutLoginInfo &request = dlg->request();
    EXPECT_STREQ(request.IP, "127.0.0.1");
    EXPECT_EQ(request.Port, port);
    EXPECT_EQ(Pending(), "SetLanguage");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].device, device);
    EXPECT_EQ(sent[0].command, 358);
    EXPECT_EQ(request.ParseAnswer, 0);
    EXPECT_EQ(request.JsonLength, 256);
    EXPECT_EQ(Text(), "{\"Language\": \"English\"}");

    // A failed language still leads on.
    AnswerWrite(-1);
    EXPECT_EQ(Pending(), "GetSafetyAbility");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].command, 357);
    EXPECT_EQ(sent[1].record, &request);
    EXPECT_EQ(request.ParseAnswer, 1);
    // Room for exactly the three 32-bit ability values.
    EXPECT_EQ(request.JsonLength, 12);
    // A failed ability read shows nothing and leaves the dialog as it is.
    AnswerRead(&request, -1);
    EXPECT_FALSE(dlg->isWaiting());
    EXPECT_EQ(TakeToast(), QString());
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(RetrievePsw, BothMethodsListTheQuestionsAndForgetLeadsToTheCodes)
{
    Open(1, 1, 1);
    EXPECT_EQ(dlg->stackedWidget()->currentIndex(), 0);
    EXPECT_FALSE(dlg->btnSafeQsForget()->isHidden());
    EXPECT_TRUE(dlg->btnSafeQsConfirm()->isEnabled());
    // SetResetUser 1: the device's user, editable.
    EXPECT_EQ(dlg->lineEditUserName()->text(), "ops");
    EXPECT_TRUE(dlg->lineEditUserName()->isEnabled());

    ASSERT_EQ(Pending(), "GetSafetyQuestion");
    // Two questions of 256 bytes each: the second starts at offset 256 however short the first is,
    // and both are zero-terminated UTF-8.
    EXPECT_EQ(dlg->request().JsonLength, 512);
    std::strcpy(dlg->request().JsonText, "Erstes Haustier?");
    std::strcpy(dlg->request().JsonText + 256, "Stadt der Geburt \xc3\xa4?");
    AnswerRead(&dlg->request(), 1);
    ASSERT_EQ(dlg->comboBoxQuestion()->count(), 1);
    EXPECT_EQ(dlg->comboBoxQuestion()->itemText(0), "Erstes Haustier?");
    EXPECT_EQ(dlg->comboBoxQuestion2()->itemText(0), QString::fromUtf8("Stadt der Geburt \xc3\xa4?"));

    // This works only because the question read has been answered; while a request waits, the
    // button does nothing.
    dlg->btnSafeQsForget()->click();
    EXPECT_EQ(dlg->stackedWidget()->currentIndex(), 1);
    // Four bytes of module count and 2048 of code text.
    EXPECT_EQ(dlg->request().JsonLength, 2052);
    AnswerCodes(1, 1, 1);
    EXPECT_FALSE(dlg->labVertifyRSCode()->pixmap().isNull());
    EXPECT_FALSE(dlg->labAppQRCode()->pixmap().isNull());
    EXPECT_FALSE(dlg->labelIosQRCode()->pixmap().isNull());
    EXPECT_EQ(dlg->labelAPP()->text(), "Android APP");
    EXPECT_FALSE(dlg->labelIOS()->isHidden());
}

TEST_F(RetrievePsw, AbilityDecidesThePageOrRefuses)
{
    // The QR method alone: page 1 directly; SetResetUser 0 fixes "admin".
    Open(0, 1, 0);
    EXPECT_EQ(dlg->stackedWidget()->currentIndex(), 1);
    EXPECT_EQ(Pending(), "GetVerifyQRCode");
    EXPECT_EQ(dlg->lineEditUserName()->text(), "admin");
    EXPECT_FALSE(dlg->lineEditUserName()->isEnabled());
    // Finishes the chain so that no request is outstanding when the dialog is hidden and opened
    // again.
    AnswerCodes(1, 1, 1);

    // Questions alone: page 0 without the way to the codes.
    dlg->hide();
    Open(1, 0, 1);
    EXPECT_EQ(dlg->stackedWidget()->currentIndex(), 0);
    EXPECT_TRUE(dlg->btnSafeQsForget()->isHidden());
    AnswerRead(&dlg->request(), -1);

    // Neither: refused.
    dlg->hide();
    Open(0, 0, 0);
    EXPECT_EQ(TakeToast(), "Device Not Support Retrieve Password");
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(RetrievePsw, CaptionsFollowTheApplicationCodes)
{
    // An application's picture shows only if its read succeeded and its code can be drawn, so
    // result 1 with 0 modules counts as no picture. The Android caption depends on the iOS picture
    // alone: without one it reads "Mobile client", and in the last case it is "Android APP" even
    // though the label is hidden.
    const struct
    {
        int app, ios, iosModules;
        bool appShown, iosShown;
        const char *appCaption;
    } cases[] = {
        { 1, 1, 21, true, true, "Android APP" },
        { 1, -1, 21, true, false, "Mobile client" },
        { 1, 1, 0, true, false, "Mobile client" },
        { -1, 1, 21, false, true, "Android APP" },
    };
    Open(0, 1, 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.app << " " << c.ios << " " << c.iosModules);
        // The first case uses the opening above. Later cases find the chain finished and must open
        // the dialog anew to get the code reads again.
        if (Pending() != "GetVerifyQRCode") {
            dlg->hide();
            Open(0, 1, 1);
        }
        AnswerCodes(1, c.app, c.ios, c.iosModules);
        // isHidden() reports the widget's own hidden flag, so the check does not depend on whether
        // its parents are on screen.
        EXPECT_EQ(!dlg->labAppQRCode()->isHidden(), c.appShown);
        EXPECT_EQ(!dlg->labelAPP()->isHidden(), c.appShown);
        EXPECT_EQ(!dlg->labelIosQRCode()->isHidden(), c.iosShown);
        EXPECT_EQ(!dlg->labelIOS()->isHidden(), c.iosShown);
        EXPECT_EQ(dlg->labelAPP()->text(), c.appCaption);
    }
}

TEST_F(RetrievePsw, ChecksAndNewPasswordAnswers)
{
    Open(1, 1, 0);
    // Failing to get the questions does not block the page: answers can still be sent, as the
    // cases below do.
    AnswerRead(&dlg->request(), -1); // the questions
    // The order matters, as the cases share one dialog: only result 100 moves on, first from page
    // 0 to page 2 and at the end to acceptance. Result 220 appears twice because its text depends
    // on the request. An empty toast means none is shown, as for an unlisted answer-check result
    // such as 150.
    const struct
    {
        const char *request;
        int result;
        const char *toast;
        int page; // -1: accepted
    } cases[] = {
        { "CheckSafetyAnswer", -1, "Network error", 0 },
        { "CheckSafetyAnswer", 219, "The number of verifications exceeds the limit.", 0 },
        { "CheckSafetyAnswer", 220, "wrong answer", 0 },
        { "CheckSafetyAnswer", 150, "", 0 },
        { "CheckSafetyAnswer", 100, "", 2 },
        { "SetNewPassword", 0, "Network error", 2 },
        { "SetNewPassword", 103, "Data format error", 2 },
        { "SetNewPassword", 205, "Username does not exist", 2 },
        { "SetNewPassword", 206, "There are too many user name errors, you need to restart the device before setting",
            2 },
        { "SetNewPassword", 220, "Need to answer the safety question first or take in the correct check code", 2 },
        { "SetNewPassword", 150, "fail to modify", 2 },
        { "SetNewPassword", 100, "The modification is successful. Please login again.", -1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.request << " " << c.result);
        // The wrapping makes this compare the text and not two pointers.
        if (QByteArray(c.request) == "CheckSafetyAnswer") {
            dlg->lineEditAnswer()->setText(QStringLiteral("Rex \"the\" dog"));
            dlg->lineEditAnswer2()->setText(QStringLiteral("Graz"));
            dlg->btnSafeQsConfirm()->click();
            // Quotes typed by the user must be escaped, or they would end the JSON string early.
            EXPECT_EQ(Text(), "{\"Answer\": [\"Rex \\\"the\\\" dog\", \"Graz\"]}");
        } else {
            dlg->lineEditPsw()->setText(QStringLiteral("n3w\\pw"));
            dlg->lineEditConfirmPsw()->setText(QStringLiteral("n3w\\pw"));
            dlg->btnModifyPsw()->click();
            // The single backslash typed is sent as two. The user is "admin" because the dialog
            // was opened with resetUser 0.
            EXPECT_EQ(Text(), "{\"UserName\":\"admin\",\"NewPassword\": \"n3w\\\\pw\"}");
        }
        ASSERT_EQ(Pending(), c.request);
        EXPECT_EQ(dlg->request().ParseAnswer, 1);
        AnswerWrite(c.result);
        EXPECT_FALSE(dlg->isWaiting());
        EXPECT_EQ(TakeToast(), c.toast);
        if (c.page >= 0) {
            EXPECT_EQ(dlg->stackedWidget()->currentIndex(), c.page);
        } else {
            EXPECT_EQ(dlg->result(), QDialog::Accepted);
        }
    }
}

TEST_F(RetrievePsw, VerificationCodeAnswers)
{
    Open(0, 1, 1);
    AnswerCodes(1, 1, 1);
    // The success case stands last, since it leaves page 1 and with it the code field. The limit
    // and wrong-answer texts match those of the safety questions but come from other result
    // numbers, 221 and 222.
    const struct
    {
        int result;
        const char *toast;
        int page;
    } cases[] = {
        { 0, "Network error", 1 },
        { 221, "The number of verifications exceeds the limit.", 1 },
        { 222, "wrong answer", 1 },
        { 100, "", 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result);
        dlg->editQSCode()->setText(QStringLiteral("482913"));
        dlg->btnQSCodeConfirm()->click();
        ASSERT_EQ(Pending(), "CheckVerifyCode");
        EXPECT_EQ(dlg->request().JsonLength, 128);
        EXPECT_EQ(Text(), "{\"VerifyCode\": \"482913\"}");
        AnswerWrite(c.result);
        EXPECT_EQ(TakeToast(), c.toast);
        EXPECT_EQ(dlg->stackedWidget()->currentIndex(), c.page);
    }
    EXPECT_TRUE(dlg->lineEditPsw()->text().isEmpty());
}

TEST_F(RetrievePsw, EmptyOrDifferentInputSendsNothing)
{
    Open(1, 1, 1);
    AnswerRead(&dlg->request(), -1);
    // One answer of two is not enough; the second field is still empty here.
    dlg->lineEditAnswer()->setText(QStringLiteral("Rex"));
    dlg->btnSafeQsConfirm()->click();
    EXPECT_EQ(TakeToast(), "The answer can't be empty!");
    dlg->lineEditAnswer2()->setText(QString(300, QLatin1Char('x')));
    dlg->btnSafeQsConfirm()->click();
    EXPECT_EQ(TakeToast(), "The answer is too long");
    EXPECT_FALSE(dlg->isWaiting());
    const size_t before = sent.size();

    dlg->btnSafeQsForget()->click();
    // Only the first code read goes out at once; the other two wait for their answers.
    EXPECT_EQ(sent.size(), before + 1);
    // Even with no picture at all, the dialog still accepts a verification code.
    AnswerCodes(-1, -1, -1);
    dlg->btnQSCodeConfirm()->click();
    EXPECT_EQ(TakeToast(), "The verify code can't be empty!");
    EXPECT_FALSE(dlg->isWaiting());

    dlg->editQSCode()->setText(QStringLiteral("1"));
    dlg->btnQSCodeConfirm()->click();
    AnswerWrite(100);
    dlg->lineEditPsw()->setText(QStringLiteral("a"));
    // The two differ only in case, which must count as a mismatch.
    dlg->lineEditConfirmPsw()->setText(QStringLiteral("A"));
    dlg->btnModifyPsw()->click();
    EXPECT_EQ(TakeToast(), "Two passwords do not match");
    EXPECT_FALSE(dlg->isWaiting());
    // Matching empty passwords are sent.
    dlg->lineEditConfirmPsw()->setText(QStringLiteral("a"));
    dlg->lineEditPsw()->clear();
    dlg->lineEditConfirmPsw()->clear();
    dlg->btnModifyPsw()->click();
    EXPECT_EQ(Text(), "{\"UserName\":\"ops\",\"NewPassword\": \"\"}");
    // A failing result ends the request without closing the dialog, so nothing is outstanding at
    // tear-down.
    AnswerWrite(150);
}

TEST_F(RetrievePsw, OnlyItsOwnOutstandingRequestIsAnswered)
{
    dlg->show();
    AnswerWrite(1);
    ASSERT_EQ(Pending(), "GetSafetyAbility");
    // The pointer is kept to show below that the request was left alone. The buffer already holds
    // a valid ability, so a foreign answer wrongly taken would visibly move the chain on to
    // "GetSafetyQuestion".
    char *const buffer = dlg->request().JsonText;
    const qint32 ability[3] = { 1, 1, 1 };
    std::memcpy(buffer, ability, sizeof ability);
    // Another record's read answer, a write's answer and another command's
    // answers leave the request in place.
    Tesra_ConfigWithoutLoginInfo other {};
    // Each of these three is wrong in one main respect: the right command with another record's
    // address, a write's answer while a read waits, and the right record under command 356.
    raise(4, 0, device, -1, 357, reinterpret_cast<intptr_t>(&other), 88, 1);
    raise(4, 1, device, -1, 358, 100);
    raise(4, 0, device, -1, 356, reinterpret_cast<intptr_t>(&dlg->request()), 88, 1);
    EXPECT_EQ(dlg->request().JsonText, buffer);
    EXPECT_EQ(Pending(), "GetSafetyAbility");

    // A button pressed while a request waits does nothing.
    dlg->btnSafeQsForget()->click();
    EXPECT_EQ(dlg->request().JsonText, buffer);
    // The real answer still works after the foreign ones and the ignored click, so none of them
    // used up the request.
    AnswerRead(&dlg->request(), 1);
    EXPECT_EQ(Pending(), "GetSafetyQuestion");
    AnswerRead(&dlg->request(), -1);
}

TEST(DeviceCodeImage, ModulesAreBlackExactlyAtSetBits)
{
    // Six modules take two words: bit 0 and bit 31 of the first, bit 32
    // (the first of the second word) and bit 35, the last module.
    const int n = 6;
    // The two literals join into one text: 36 bits need two words of 8 digits, 18 characters with
    // the prefix. Words come in order and bits count from the lowest, so 80000001 sets bits 0 and
    // 31, and 00000009 sets bits 0 and 3 of the second word, which are 32 and 35.
    const QByteArray code = "0x80000001"
                            "00000009";
    ASSERT_EQ(DeviceCodeImage::neededDigits(n), code.size());
    const QImage image = DeviceCodeImage::draw(n, code);
    ASSERT_EQ(image.size(), QSize(3 * n + 6, 3 * n + 6));
    const QSet<int> set { 0, 31, 32, 35 };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // Bits run row by row from the top left: bit 31 is x 1, y 5, since 5 * 6 + 1 = 31.
            const QRgb expected = set.contains(y * n + x) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            for (int dy = 0; dy < 3; ++dy) {
                for (int dx = 0; dx < 3; ++dx)
                    EXPECT_EQ(image.pixel(3 + 3 * x + dx, 3 + 3 * y + dy), expected);
            }
        }
    }
    // Margins: 3 pixels top and left; the last module's square reaches one
    // pixel further, leaving 2 at the bottom and right.
    for (int i = 0; i < image.width(); ++i) {
        // The image is 24 pixels wide, so the last row checked is 23 and the last column 22, the
        // inner one of the two white columns on the right.
        for (const QPoint &p : { QPoint(i, 0), QPoint(i, 2), QPoint(0, i), QPoint(2, i), QPoint(i, image.height() - 1),
                 QPoint(image.width() - 2, i) }) {
            EXPECT_EQ(image.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
        }
    }
    // Pixel 21, 21. The last module starts at 18, so three pixels would end at 20; this is the
    // extra one.
    EXPECT_EQ(image.pixel(3 + 3 * 5 + 3, 3 + 3 * 5 + 3), qRgb(0, 0, 0));
}

TEST(DeviceCodeImage, BadCountsAndShortTextsAreRefused)
{
    const QByteArray full = "0x" + QByteArray(DeviceCodeImage::neededDigits(177) - 2, 'F');
    EXPECT_FALSE(DeviceCodeImage::draw(177, full).isNull());
    // 177 * 177 is 31329 bits, one more than 979 words hold, so the count must round up to 980.
    EXPECT_EQ(DeviceCodeImage::neededDigits(177), 2 + 980 * 8);
    // Each case isolates one reason. 178 modules come with more than enough text, so the count
    // itself is refused. 21 modules need 112 digits and get 111. The text for 2 modules has the
    // right length but a digit that is not hexadecimal.
    const struct
    {
        int modules;
        QByteArray text;
    } cases[] = {
        { 0, full },
        { -1, full },
        { 178, full + full },
        { 21, "0x" + QByteArray(8 * 13, 'F') + "FFFFFFF" },
        { 2, "0x0000000G" },
        { 1, QByteArray() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.modules);
        EXPECT_TRUE(DeviceCodeImage::draw(c.modules, c.text).isNull());
    }
}

} // namespace
