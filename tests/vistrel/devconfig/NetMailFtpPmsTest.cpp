// The e-mail, FTP and PMS pages on their own: what a record shows, what a
// save sends (only the page's own bytes change), the mail and FTP tests and
// their outcomes, and the PMS clear.
#include "NetworkTestSupport.h"

#include "devconfig/network/CNetEmailConfig.h"
#include "devconfig/network/CNetFTPConfig.h"
#include "devconfig/network/CNetPMSConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The bytes run from 0x41 to 0x53 and start over every 19, so none is zero and a stray zero
// written by a page stands out. Fields 4 or 64 bytes apart also hold different bytes, so a value
// copied in from a neighbour shows too.
QByteArray mailNoisy(int length)
{
    QByteArray base(length, '\0');
    for (int i = 0; i < length; ++i)
        base[i] = char(0x41 + i % 19);
    return base;
}

// The 716-byte record the mail tests start from, with byte 0 switched on. Only the listed fields
// are set; the rest, such as the 288 bytes from 305 up to the subject at 593, stays noise that a
// save has to return.
RecordBuilder mailRecord(int encryption = 0, int port = 2525)
{
    return RecordBuilder(mailNoisy(716))
        .byte(0, 1)
        .text(4, "127.0.0.1", 64)
        .i32(72, port)
        .text(76, "mailer", 64)
        .text(140, "pw", 64)
        .byte(208, uint8_t(encryption))
        .text(209, "cam@example.org", 64)
        .text(273, "ops@example.org", 32)
        .text(593, "Alarm", 64);
}

// The path takes the 260 bytes from 208 to 468, directly before the last integer, so a path
// written too long would run into the size at 468. Bytes 205 to 207 behind the anonymous flag stay
// noise.
RecordBuilder ftpRecord()
{
    return RecordBuilder(mailNoisy(472))
        .byte(0, 1)
        .text(4, "127.0.0.1", 64)
        .i32(72, 2121)
        .text(76, "uploader", 64)
        .text(140, "pw", 64)
        .byte(204, 0)
        .text(208, "/clips", 260)
        .i32(468, 100);
}

// Every byte a save may write.
const std::initializer_list<std::pair<int, int>> kMailFields
    = { { 0, 1 }, { 4, 68 }, { 72, 76 }, { 76, 140 }, { 140, 204 }, { 208, 305 }, { 593, 657 } };

using MailTest = NetPageTest<CNetEmailConfig>;

TEST_F(MailTest, EncryptionPutsItsPortAndTheStoredOneComesBack)
{
    // The flag has to be set before the load, which then offers three choices; without it the next
    // test finds two.
    ability.Flags[98] = 1;
    load(mailRecord(0, 2525).bytes());
    ASSERT_EQ(page->sslCombo()->count(), 3);
    EXPECT_EQ(page->portEdit()->text(), "2525");
    page->sslCombo()->setCurrentIndex(1);
    EXPECT_EQ(page->portEdit()->text(), "465");
    page->sslCombo()->setCurrentIndex(2);
    EXPECT_EQ(page->portEdit()->text(), "587");
    // Back on the choice the record holds, the port is the record's 2525 and not a standard port
    // for that choice.
    page->sslCombo()->setCurrentIndex(0);
    EXPECT_EQ(page->portEdit()->text(), "2525");
    EXPECT_TRUE(page->statusLabel()->text().isEmpty());
    const QByteArray sent = save();
    EXPECT_EQ(sent, loaded) << "nothing edited, nothing changed";
}

// The Part wrote 255 for a stored "TSL" when the list offers no "TSL".
TEST_F(MailTest, AStoredChoiceTheListCannotShowGoesBackAsRead)
{
    // Flag 98 is not set here, so the list has two items and the stored 2 has none. The combo then
    // shows no item and the port field 25 instead of the stored 587.
    load(mailRecord(2, 587).bytes());
    ASSERT_EQ(page->sslCombo()->count(), 2);
    EXPECT_EQ(page->sslCombo()->currentIndex(), -1);
    EXPECT_EQ(page->portEdit()->text(), "25");
    QByteArray sent = save();
    EXPECT_EQ(sent[208], 2);
    load(mailRecord(2, 587).bytes());
    page->sslCombo()->setCurrentIndex(1);
    sent = save();
    // Picking an item replaces the value the list could not show: index 1 is stored as 1, and its
    // port 465 goes with it.
    EXPECT_EQ(sent[208], 1);
    EXPECT_EQ(i32At(sent, 72), 465);
}

TEST_F(MailTest, RecipientNoneAndFieldsSavedWithinTheirWidths)
{
    // A stored "none" is shown as an empty field and saved as 32 zero bytes, not as the word. The
    // 288 bytes behind this recipient belong to no field of the page and must return as read.
    load(mailRecord().text(273, "none", 32).bytes());
    EXPECT_TRUE(page->recipientEdit()->text().isEmpty());
    QByteArray sent = save();
    EXPECT_EQ(sent.mid(273, 32), QByteArray(32, '\0'));
    EXPECT_EQ(sent.mid(305, 288), loaded.mid(305, 288));

    load(mailRecord().bytes());
    // 40 characters are cut to the field's 32 with no NUL, the emptied port becomes 0, and the
    // password's 8 characters go out as 10 bytes of UTF-8.
    page->recipientEdit()->setText(QString(40, QLatin1Char('r')));
    page->portEdit()->clear();
    page->passwordEdit()->setText(QStringLiteral("pässwörd"));
    sent = save();
    EXPECT_EQ(sent.mid(273, 32), QByteArray(32, 'r'));
    EXPECT_EQ(i32At(sent, 72), 0);
    EXPECT_EQ(QByteArray(sent.constData() + 140), QStringLiteral("pässwörd").toUtf8());
    EXPECT_TRUE(changedOnlyWithin(sent, kMailFields));

    // A negative port is shown as the device sent it, but the save turns it into 0.
    load(mailRecord(0, -5).i32(72, -5).bytes());
    EXPECT_EQ(page->portEdit()->text(), "-5");
    EXPECT_EQ(i32At(save(), 72), 0);
}

TEST_F(MailTest, TestSendsCode6AndShowsItsOutcome)
{
    load(mailRecord().bytes());
    // The test sends what the fields show, so a subject that was not saved before must be in the
    // record that goes out.
    page->subjectEdit()->setText("Unsaved");
    page->testButton()->click();
    EXPECT_EQ(page->statusLabel()->text(), "Checking...");
    EXPECT_FALSE(page->testButton()->isEnabled());
    EXPECT_TRUE(page->isEnabled());
    // The test leaves through the same export as a save; the code 6 in argument 2 tells the two
    // apart, and argument 3 is the record's length.
    ASSERT_EQ(saves().size(), 1u);
    const ExportCall call = saves().back();
    EXPECT_EQ(call.args.at(2), 6);
    EXPECT_EQ(call.args.at(3), 716);
    EXPECT_EQ(QByteArray(sentBytes(call).constData() + 593), "Unsaved");

    const struct
    {
        long login;
        int result;
        const char *text;
    } cases[] = {
        { kLogin, 1, "Test Success!" },
        { kLogin, 0, "Connect Server Failed!" },
        { kLogin, -1, "Connect Server Failed!" },
        { kLogin, 2, "Connect Server Failed!" },
        { kLogin + 1, 1, "Checking Failed!" },
    };
    for (const auto &c : cases) {
        // Disabled again before each case, because the outcome before it has already enabled the
        // button and the check below would prove nothing.
        page->testButton()->setEnabled(false);
        // For the page's own login only result 1 is a success; 0, -1 and 2 all read as a failed
        // connection. Another login gives "Checking Failed!" even with result 1.
        page->onUpdateNetEmailTestResult(c.login, 0, c.result);
        EXPECT_EQ(page->statusLabel()->text(), c.text) << c.result;
        EXPECT_TRUE(page->testButton()->isEnabled());
    }
}

TEST_F(MailTest, EnableGatesTheTestAndTheFields)
{
    load(mailRecord().byte(0, 0).bytes());
    EXPECT_FALSE(page->testButton()->isEnabled());
    EXPECT_FALSE(page->serverEdit()->isEnabled());
    EXPECT_FALSE(page->sslCombo()->isEnabled());
    page->enableCheck()->setChecked(true);
    EXPECT_TRUE(page->testButton()->isEnabled());
    EXPECT_TRUE(page->subjectEdit()->isEnabled());
}

using FtpTest = NetPageTest<CNetFTPConfig>;

TEST_F(FtpTest, TestOnlyForDevicesThatCanAndItSendsCode347)
{
    load(ftpRecord().bytes());
    // isHidden reports an explicit hide even while the page is not on screen, where isVisible
    // would be false in any case.
    EXPECT_TRUE(page->testButton()->isHidden());
    EXPECT_TRUE(page->statusLabel()->isHidden());

    ability.Flags[159] = 1;
    load(ftpRecord().bytes());
    EXPECT_FALSE(page->testButton()->isHidden());
    page->remotePathEdit()->setText("/other");
    page->testButton()->click();
    EXPECT_EQ(page->statusLabel()->text(), "Checking...");
    ASSERT_EQ(saves().size(), 1u);
    const ExportCall call = saves().back();
    EXPECT_EQ(call.args.at(2), 347);
    EXPECT_EQ(call.args.at(3), 472);
    EXPECT_EQ(QByteArray(sentBytes(call).constData() + 208), "/other");
    // Two values decide the text. With the second argument 0, result 1 is a success and -4 a
    // failed connection; with the second argument 1 the check itself failed, whatever the result
    // says.
    page->onUpdateNetFtpTestResult(kLogin, 0, 1);
    EXPECT_EQ(page->statusLabel()->text(), "Test Success!");
    page->onUpdateNetFtpTestResult(kLogin, 0, -4);
    EXPECT_EQ(page->statusLabel()->text(), "Connect Server Failed!");
    page->onUpdateNetFtpTestResult(kLogin, 1, 1);
    EXPECT_EQ(page->statusLabel()->text(), "Checking Failed!");
    load(ftpRecord().bytes());
    EXPECT_EQ(page->statusLabel()->text(), "Checking Failed!") << "a reload keeps the outcome";
}

TEST_F(FtpTest, PortIsHeldWithinItsRangeAndFieldsSaveAsShown)
{
    // Unlike the mail page, this one corrects the port while showing it: 0 becomes 1 and 70000
    // becomes 65535, and the corrected value is what gets saved.
    load(ftpRecord().i32(72, 0).bytes());
    EXPECT_EQ(page->portEdit()->text(), "1");
    load(ftpRecord().i32(72, 70000).bytes());
    EXPECT_EQ(page->portEdit()->text(), "65535");
    EXPECT_EQ(i32At(save(), 72), 65535);

    load(ftpRecord().bytes());
    // Clearing the port puts 1 back at once, while the emptied file size stays empty and is saved
    // as 0.
    page->portEdit()->clear();
    EXPECT_EQ(page->portEdit()->text(), "1");
    EXPECT_EQ(page->maxFileEdit()->maxLength(), 5);
    page->maxFileEdit()->clear();
    // Anonymous access only disables the user field; its text stays and is still saved.
    page->anonymousCheck()->setChecked(true);
    EXPECT_FALSE(page->userEdit()->isEnabled());
    EXPECT_EQ(page->userEdit()->text(), "uploader");
    page->remotePathEdit()->setText(QString(300, QLatin1Char('p')));
    const QByteArray sent = save();
    EXPECT_EQ(sent[204], 1);
    EXPECT_EQ(i32At(sent, 468), 0);
    EXPECT_EQ(sent.mid(208, 260), QByteArray(260, 'p'));
    EXPECT_EQ(QByteArray(sent.constData() + 76), "uploader");
    // The range 76 to 205 covers user, password and the anonymous flag, and leaves out the three
    // bytes before the path.
    EXPECT_TRUE(changedOnlyWithin(sent, { { 0, 1 }, { 4, 68 }, { 72, 76 }, { 76, 205 }, { 208, 472 } }));

    load(ftpRecord().byte(0, 0).bytes());
    for (QWidget *w : { static_cast<QWidget *>(page->serverEdit()), static_cast<QWidget *>(page->userEdit()),
             static_cast<QWidget *>(page->anonymousCheck()), static_cast<QWidget *>(page->testButton()) })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
}

using PmsTest = NetPageTest<CNetPMSConfig>;

TEST_F(PmsTest, SaveChangesOnlyTheSwitchAndClearZeroesTheCount)
{
    load(RecordBuilder(mailNoisy(232)).byte(4, 1).i32(228, 7).bytes());
    EXPECT_TRUE(page->enableCheck()->isChecked());
    EXPECT_TRUE(page->maxSubLabel()->isHidden());
    page->enableCheck()->setChecked(false);
    QByteArray sent = save();
    // An exact list and not a range: the switch is byte 4, and no other byte of the 232 may
    // differ.
    EXPECT_EQ(changedOffsets(loaded, sent), std::vector<int> { 4 });

    load(RecordBuilder(mailNoisy(232)).byte(4, 1).i32(228, 7).bytes());
    // The spy has to exist before the clear is called. The signal hands over a pointer and a
    // length of 4, so the zero is read from the page's buffer after the call has returned.
    QSignalSpy clear(page.get(), &CNetPMSConfig::emitclearPhoneInfoNum);
    page->onbtnClear();
    ASSERT_EQ(clear.size(), 1);
    EXPECT_EQ(clear.at(0).at(0).toInt(), 25);
    EXPECT_EQ(clear.at(0).at(2).toInt(), 4);
    EXPECT_EQ(i32At(QByteArray(clear.at(0).at(1).value<char *>(), 4), 0), 0);

    // The count in the page's record stays 7 until the device confirms with 1; 0 and -3 leave it
    // alone. After the confirmation the label and the next save both carry 0.
    for (int failed : { 0, -3 }) {
        page->onUpdateNetPMSClearPhoneInfoNum(failed);
        EXPECT_EQ(i32At(QByteArray(page->configBuffer(), 232), 228), 7);
    }
    page->onUpdateNetPMSClearPhoneInfoNum(1);
    EXPECT_EQ(page->maxSubLabel()->text(), "MaxSub 0");
    sent = save();
    EXPECT_EQ(i32At(sent, 228), 0);
}

} // namespace
