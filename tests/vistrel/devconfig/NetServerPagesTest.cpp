// The local SDK platform, domain server, DAS, God Eye, serial transfer, phone
// message and P2P UID pages on their own: what a record shows, what a save
// sends (only the page's own bytes change), how texts are held inside their
// fields, and values the lists cannot show going back as read.
#include "NetworkTestSupport.h"

#include "devconfig/network/CNetDASConfig.h"
#include "devconfig/network/CNetDomainServerSetConfig.h"
#include "devconfig/network/CNetGodEyeConfig.h"
#include "devconfig/network/CNetLocalSDKPlatformConfig.h"
#include "devconfig/network/CNetPhoneConfig.h"
#include "devconfig/network/CNetPhoneMultiMediaMsgConfig.h"
#include "devconfig/network/CNetSerialTransConfig.h"
#include "devconfig/network/CNetTutkConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QValidator>

namespace {

// Every byte set, so that a byte a page writes by mistake shows.
QByteArray noisy(int length)
{
    // The zero fill is only a start; the loop replaces each of these bytes before the record is
    // returned.
    QByteArray base(length, '\0');
    // The letters A to Z repeat: index 0 gives A, 25 gives Z and 26 gives A again. None of them is
    // NUL, so a field nobody fills has no end of its own and a read that runs too far picks up
    // letters.
    for (int i = 0; i < length; ++i)
        base[i] = char(0x41 + i % 26);
    return base;
}

// A text field's bytes up to the first NUL within the width.
QByteArray fieldText(const QByteArray &record, int offset, int width)
{
    // mid() stops at the end of the record, so a field near the end can yield fewer bytes than its
    // width instead of reading past it.
    const QByteArray field = record.mid(offset, width);
    const int nul = int(field.indexOf('\0'));
    // Without a NUL the whole width comes back. A result as long as the field therefore means it
    // is full, and one byte less means exactly one NUL fits behind the text.
    return nul < 0 ? field : field.left(nul);
}

// "€" is three bytes in UTF-8.
QString euros(int n)
{
    // The count is in characters, which is also what an edit's maximum length counts. euros(22)
    // passes a limit of 64 characters but needs 66 bytes, so it tests the cut made on saving and
    // not the one made by the edit.
    return QString(n, QChar(0x20AC));
}

bool accepts(const QLineEdit *edit, const QString &text)
{
    // validate() takes its text by reference and may change it, so it gets a copy.
    QString t = text;
    int pos = 0;
    // Intermediate counts as accepted, because a user may still type on from there; only Invalid
    // makes an edit refuse the keystroke. The edit must have a validator, since the pointer is
    // used unchecked.
    return edit->validator()->validate(t, pos) != QValidator::Invalid;
}

// --- Local SDK platform ------------------------------------------------

using LocalSdk = CNetLocalSDKPlatformConfig;

// Records for this page are laid over the noisy base. The bytes that the builder does not name
// stay letters, and the tests rely on them to notice a write outside the fields.
class LocalSdkTest : public NetPageTest<LocalSdk>
{
protected:
    QByteArray record(int enable, int isp)
    {
        return RecordBuilder(noisy(LocalSdk::kLength))
            .i32(LocalSdk::kEnable, enable)
            .i32(LocalSdk::kIsp, isp)
            .text(LocalSdk::kNetService, "service", 32)
            .text(LocalSdk::kId, "id-7", 32)
            .text(LocalSdk::kUserName, "platform", 32)
            .text(LocalSdk::kPassword, "secret", 32)
            .byte(LocalSdk::kServerIp, 10)
            .byte(LocalSdk::kServerIp + 1, 0)
            .byte(LocalSdk::kServerIp + 2, 0)
            .byte(LocalSdk::kServerIp + 3, 9)
            .i32(LocalSdk::kPort, 9000)
            .bytes();
    }
    // One list of the widgets that follow the switch, shared by the checks for on and off. The
    // switch is left out because it must stay usable while the rest is disabled.
    std::vector<QWidget *> governed() const
    {
        return { page->ispCombo(), page->portEdit(), page->idEdit(), page->userNameEdit(), page->passwordEdit(),
            page->addressEdit(), page->netServiceEdit() };
    }
};

TEST_F(LocalSdkTest, ShowsTheRecordAndTheSwitchGovernsItsFields)
{
    load(record(1, 3));
    EXPECT_TRUE(page->enableCheck()->isChecked());
    EXPECT_EQ(page->ispCombo()->currentText(), "ISP_CNC");
    EXPECT_EQ(page->netServiceEdit()->text(), "service");
    EXPECT_EQ(page->idEdit()->text(), "id-7");
    EXPECT_EQ(page->userNameEdit()->text(), "platform");
    EXPECT_EQ(page->passwordEdit()->text(), "secret");
    EXPECT_EQ(page->passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->addressEdit()->text(), "10.0.0.9");
    EXPECT_EQ(page->portEdit()->text(), "9000");
    for (QWidget *w : governed())
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();

    page->enableCheck()->setChecked(false);
    for (QWidget *w : governed())
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(page->enableCheck()->isEnabled());

    // The switch is off in the record itself here, so the fields must be disabled by loading
    // alone, without a click on the box.
    load(record(0, 0));
    EXPECT_FALSE(page->enableCheck()->isChecked());
    for (QWidget *w : governed())
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // The labels and group boxes stand on their own: no field of theirs shows.
    for (const char *name : { "labelDeviceName", "labelDomionID" })
        EXPECT_TRUE(page->findChild<QLabel *>(name)->isVisibleTo(page.get())) << name;
    // isVisibleTo() tells whether a widget would show if the page did, so the answer holds even
    // while the page is not on screen, where isVisible() would be false for every child.
    for (const char *name : { "groupBoxMediaMode", "groupBoxPlaybackMode" })
        EXPECT_TRUE(page->findChild<QGroupBox *>(name)->isVisibleTo(page.get())) << name;
    for (const char *name : { "lineEditDeviceName", "lineEditDomionID" })
        EXPECT_FALSE(page->findChild<QLineEdit *>(name)->isVisibleTo(page.get())) << name;
    for (QRadioButton *radio : page->findChildren<QRadioButton *>())
        EXPECT_FALSE(radio->isVisibleTo(page.get()));
}

TEST_F(LocalSdkTest, SavesOnlyItsFieldsAndKeepsAnUnknownOperator)
{
    const QByteArray r = record(1, 3);
    load(r);
    EXPECT_EQ(changedOffsets(r, save()), std::vector<int> {}) << "an unchanged page sends the record as read";

    load(r);
    // The item is chosen by its text, so the test does not depend on the order of the list. What
    // must arrive in the record is the value 5 that belongs to it.
    page->ispCombo()->setCurrentIndex(page->ispCombo()->findText("ISP_USER"));
    page->netServiceEdit()->setText("other");
    // setText() does not hold back text that a validator would refuse, so the word reaches the
    // save code, which must store a text that is no number as 0.
    page->portEdit()->setText("nope");
    // Switching off comes after the edits on purpose: the fields are now disabled, yet their new
    // contents must still be sent.
    page->enableCheck()->setChecked(false);
    QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(i32At(sent, LocalSdk::kIsp), 5);
    EXPECT_EQ(i32At(sent, LocalSdk::kEnable), 0);
    EXPECT_EQ(i32At(sent, LocalSdk::kPort), 0);
    EXPECT_EQ(fieldText(sent, LocalSdk::kNetService, 32), "other");
    // The old text was "service". Writing the five letters of "other" leaves "ce" behind them, and
    // without a NUL at index 5 the field would read "otherce".
    EXPECT_EQ(sent[LocalSdk::kNetService + 5], '\0');
    // Each pair is a start and an end offset, the end not included. The third covers 8 to 13,
    // which is "other" and its NUL, so the rest of the service field must keep its old bytes.
    EXPECT_TRUE(changedOnlyWithin(sent, { { 0, 4 }, { 4, 8 }, { 8, 14 }, { 140, 144 } }));

    // The list has no item for 9, so nothing is selected. Saving must then leave the stored number
    // alone and not write something derived from the index -1.
    load(record(1, 9));
    EXPECT_EQ(page->ispCombo()->currentIndex(), -1);
    sent = save();
    EXPECT_EQ(i32At(sent, LocalSdk::kIsp), 9) << "a value the list cannot show goes back as read";
}

TEST_F(LocalSdkTest, ServerAddressIsStoredFirstOctetFirstAndNonsenseAsZero)
{
    // "010" counts as decimal ten, not as octal eight. An address is taken whole or not at all:
    // "1.2.3" gives four zeros and not its three good octets, and 256 spoils the other three as
    // well.
    const struct
    {
        const char *text;
        uint8_t bytes[4];
        const char *shown; // after the next load
    } cases[] = {
        { "192.168.7.21", { 192, 168, 7, 21 }, "192.168.7.21" },
        { "010.1.2.3", { 10, 1, 2, 3 }, "10.1.2.3" },
        { "host.example", { 0, 0, 0, 0 }, "0.0.0.0" },
        { "1.2.3", { 0, 0, 0, 0 }, "0.0.0.0" },
        { "1.2.3.256", { 0, 0, 0, 0 }, "0.0.0.0" },
        { "", { 0, 0, 0, 0 }, "0.0.0.0" },
    };
    for (const auto &c : cases) {
        load(record(1, 0));
        page->addressEdit()->setText(c.text);
        const QByteArray sent = save();
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent.mid(LocalSdk::kServerIp, 4), QByteArray(reinterpret_cast<const char *>(c.bytes), 4)) << c.text;
        load(sent);
        EXPECT_EQ(page->addressEdit()->text(), c.shown) << c.text;
    }
}

TEST_F(LocalSdkTest, TextsKeepInsideTheirFieldsWithTheirNul)
{
    // The field has 32 bytes and one is kept for the NUL, which leaves 31. Sixteen euro signs are
    // cut to ten, 30 bytes. With "ab" in front nine fit, 2 + 27 = 29, because a tenth would end at
    // 32 and take the place of the NUL.
    const struct
    {
        QString typed;
        int bytes; // written before the NUL
    } cases[] = {
        { QString(16, QLatin1Char('u')), 16 }, { euros(16), 30 }, // 48 bytes: cut at a character boundary
        { QStringLiteral("ab") + euros(14), 29 }, // 44 bytes: 2 + 9 characters of 3
    };
    for (const auto &c : cases) {
        load(record(1, 0));
        page->userNameEdit()->setText(c.typed);
        // The limit of the edit counts characters, so all 48 bytes of sixteen euro signs get
        // through it. If the edit cut them already, the byte cut in the save would go untested.
        ASSERT_EQ(page->userNameEdit()->text(), c.typed) << "16 characters are allowed";
        const QByteArray sent = save();
        ASSERT_FALSE(sent.isEmpty());
        const QByteArray text = fieldText(sent, LocalSdk::kUserName, 32);
        EXPECT_EQ(text.size(), c.bytes);
        EXPECT_EQ(sent[LocalSdk::kUserName + c.bytes], '\0');
        // The sent bytes must be the start of what was typed. Together with the exact byte count
        // this rules out both a split character and a changed one.
        EXPECT_TRUE(c.typed.toUtf8().startsWith(text));
        EXPECT_TRUE(changedOnlyWithin(sent, { { LocalSdk::kUserName, LocalSdk::kUserName + 32 } }));
    }
    // Here the edit does the cutting: setText() obeys the maximum length, so 20 letters become 16
    // before any save.
    page->userNameEdit()->setText(QString(20, QLatin1Char('x')));
    EXPECT_EQ(page->userNameEdit()->text().size(), 16);
}

TEST_F(LocalSdkTest, ALongerTextFromTheDeviceSurvivesASaveUnlessEdited)
{
    // Platform identifiers are often 20 digits: more than the edits take.
    const QByteArray r = RecordBuilder(record(1, 0)).text(LocalSdk::kId, "34020000001320000001", 32).bytes();
    load(r);
    // The edit takes 16 characters and so shows only the start of the 20 digits. Saving its text
    // without asking whether it was edited would lose the last four.
    EXPECT_EQ(page->idEdit()->text(), "3402000000132000");
    // Another field is edited so that the save has a real change to send while the long identifier
    // stays untouched.
    page->portEdit()->setText("9001");
    QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(fieldText(sent, LocalSdk::kId, 32), "34020000001320000001");
    EXPECT_TRUE(changedOnlyWithin(sent, { { LocalSdk::kPort, LocalSdk::kPort + 4 } }));

    load(r);
    // Once the identifier is edited, the text in the edit counts and the 20 digits from the device
    // are given up.
    page->idEdit()->setText("42");
    sent = save();
    EXPECT_EQ(fieldText(sent, LocalSdk::kId, 32), "42");
}

// --- Domain server -----------------------------------------------------

using Domain = CNetDomainServerSetConfig;

// The switch is a single byte in this record, unlike the four-byte one of the page before, so the
// bytes right behind it belong to the device and must survive a save.
class DomainTest : public NetPageTest<Domain>
{
protected:
    QByteArray record(int enable)
    {
        return RecordBuilder(noisy(Domain::kLength))
            .byte(Domain::kEnable, uint8_t(enable))
            .text(Domain::kServerName, "domain.example", 64)
            .i32(Domain::kPort, 7000)
            .text(Domain::kUserName, "dsuser", 64)
            .text(Domain::kPassword, "dspass", 64)
            .bytes();
    }
    std::vector<QLineEdit *> governed() const
    {
        return { page->serverNameEdit(), page->portEdit(), page->userNameEdit(), page->passwordEdit() };
    }
};

TEST_F(DomainTest, TheSwitchGovernsFourEditsOnlyThroughItsOwnChange)
{
    // A check box signals only a real change. Setting an unchecked box to unchecked emits nothing,
    // so the edits stay enabled although the record says off. The local SDK page differs: there a
    // record with the switch off disables the fields.
    load(record(0));
    EXPECT_FALSE(page->enableCheck()->isChecked());
    for (QLineEdit *e : governed())
        EXPECT_TRUE(e->isEnabled()) << "the box's state did not change";

    load(record(1));
    EXPECT_TRUE(page->enableCheck()->isChecked());
    for (QLineEdit *e : governed())
        EXPECT_TRUE(e->isEnabled());
    EXPECT_EQ(page->serverNameEdit()->text(), "domain.example");
    EXPECT_EQ(page->portEdit()->text(), "7000");
    EXPECT_EQ(page->userNameEdit()->text(), "dsuser");
    EXPECT_EQ(page->passwordEdit()->text(), "dspass");
    EXPECT_EQ(page->passwordEdit()->echoMode(), QLineEdit::Password);

    page->enableCheck()->setChecked(false);
    for (QLineEdit *e : governed())
        EXPECT_FALSE(e->isEnabled());
    EXPECT_TRUE(page->enableCheck()->isEnabled());
    // The heartbeat edit is not among the governed ones, so it stays enabled while the switch is
    // off.
    EXPECT_TRUE(page->heartEdit()->isEnabled());
    page->enableCheck()->setChecked(true);
    for (QLineEdit *e : governed())
        EXPECT_TRUE(e->isEnabled());

    // The heartbeat has no field: it cannot be edited and is never saved.
    EXPECT_TRUE(page->heartEdit()->isReadOnly());
    EXPECT_TRUE(page->heartEdit()->text().isEmpty());
}

TEST_F(DomainTest, SavesItsFieldsAndKeepsTheDevicesBytes)
{
    const QByteArray r = record(1);
    load(r);
    EXPECT_EQ(changedOffsets(r, save()), std::vector<int> {});

    // The name has 64 bytes, of which 63 can hold text. 100 letters are cut to 63 and 22 euro
    // signs to 21. For "a" and 21 euro signs the text would need exactly 64, so the last sign goes
    // and 1 + 20 * 3 = 61 bytes remain.
    const struct
    {
        QString name;
        QString port;
        int nameBytes;
        int32_t portValue;
    } cases[] = {
        { QString(63, QLatin1Char('n')), QStringLiteral("8000"), 63, 8000 },
        { QString(100, QLatin1Char('n')), QString(), 63, 0 },
        { euros(22), QStringLiteral("-1"), 63, -1 }, // 66 bytes: 21 characters
        { euros(21) + QStringLiteral("ab"), QStringLiteral("x"), 63, 0 },
        { QStringLiteral("a") + euros(21), QStringLiteral("1"), 61, 1 }, // 64 bytes: the last character cannot fit
    };
    for (const auto &c : cases) {
        load(r);
        page->serverNameEdit()->setText(c.name);
        page->portEdit()->setText(c.port);
        const QByteArray sent = save();
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(fieldText(sent, Domain::kServerName, 64).size(), c.nameBytes) << c.name.size();
        EXPECT_EQ(sent[Domain::kServerName + c.nameBytes], '\0');
        // The port is a signed number without a range check: "-1" is stored as -1, while an empty
        // text or one that is no number gives 0.
        EXPECT_EQ(i32At(sent, Domain::kPort), c.portValue);
        EXPECT_TRUE(changedOnlyWithin(sent, { { 8, 72 }, { 72, 76 } }));
        // Bytes 1 to 7 lie between the switch and the name, and the 24 from 204 on lie behind the
        // password. Both must return exactly as the device sent them.
        EXPECT_EQ(sent.mid(1, 7), r.mid(1, 7));
        EXPECT_EQ(sent.mid(204, 24), r.mid(204, 24));
    }
}

// --- DAS ---------------------------------------------------------------

using Das = CNetDASConfig;

// The texts here may use all 64 bytes of their fields, so reading one has to stop at the width and
// must not wait for a NUL.
class DasTest : public NetPageTest<Das>
{
protected:
    QByteArray record(int enable)
    {
        return RecordBuilder(noisy(Das::kLength))
            .byte(Das::kEnable, uint8_t(enable))
            .text(Das::kServerAddr, "das.example", 64)
            .i32(Das::kPort, 6000)
            .text(Das::kUserName, "dasuser", 64)
            .text(Das::kPassword, "daspass", 64)
            .text(Das::kSerialNo, "SN-1", 64)
            .bytes();
    }
    std::vector<QLineEdit *> edits() const
    {
        return { page->serialNoEdit(), page->serverAddrEdit(), page->portEdit(), page->userNameEdit(),
            page->passwordEdit() };
    }
};

TEST_F(DasTest, FullFieldsLoadBackWholeAndOnlyTheTextsAndPortChange)
{
    // User name and password fill their fields: no NUL between them and the next field.
    const QByteArray r = RecordBuilder(record(1))
                             .raw(Das::kUserName, QByteArray(64, 'u'))
                             .raw(Das::kPassword, QByteArray(64, 'p'))
                             .bytes();
    load(r);
    // If the read went on to the next NUL, the letters of the password would follow the 64 of the
    // user name.
    EXPECT_EQ(page->userNameEdit()->text(), QString(64, QLatin1Char('u')));
    EXPECT_EQ(page->passwordEdit()->text(), QString(64, QLatin1Char('p')));
    EXPECT_EQ(page->passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->serverAddrEdit()->text(), "das.example");
    EXPECT_EQ(page->serialNoEdit()->text(), "SN-1");
    EXPECT_EQ(page->portEdit()->text(), "6000");
    const QByteArray same = save();
    EXPECT_EQ(changedOffsets(r, same), std::vector<int> {});

    load(r);
    // 70 letters are cut to 64 and fill the field with no NUL behind them; the domain server page
    // would keep 63 and end with one.
    page->serverAddrEdit()->setText(QString(70, QLatin1Char('a')));
    page->portEdit()->clear();
    page->enableCheck()->setChecked(false);
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.mid(Das::kServerAddr, 64), QByteArray(64, 'a')) << "cut to its field";
    EXPECT_EQ(i32At(sent, Das::kPort), 0);
    EXPECT_EQ(sent[0], 0);
    // The address ends at byte 64 and the port starts at 68. The three bytes between them are
    // nobody's field, and a NUL written one past a full address would show here.
    EXPECT_EQ(sent.mid(65, 3), r.mid(65, 3));
    EXPECT_TRUE(changedOnlyWithin(sent, { { 0, 1 }, { 1, 65 }, { 68, 72 } }));
}

TEST_F(DasTest, TextsAreUtf8BothWays)
{
    // The nine characters take 13 bytes, as ä and ö need two each and the euro sign three. Reading
    // byte by byte would show 13 characters.
    const QString password = QStringLiteral("pässwörd€");
    const QByteArray r = RecordBuilder(record(1)).text(Das::kPassword, password.toUtf8().constData(), 64).bytes();
    load(r);
    EXPECT_EQ(page->passwordEdit()->text(), password) << "one character per character, not per byte";
    EXPECT_EQ(changedOffsets(r, save()), std::vector<int> {}) << "an untouched password goes back as read";

    load(r);
    // "Jürge" takes 6 bytes and each euro sign 3. Nineteen signs end at 63; the twentieth would
    // end at 66, past the 64 bytes. One byte is left over, and it must hold the NUL.
    page->userNameEdit()->setText(QStringLiteral("Jürge") + euros(20)); // 66 bytes
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    const QByteArray user = fieldText(sent, Das::kUserName, 64);
    EXPECT_EQ(user.size(), 6 + 3 * 19) << "cut at a character boundary";
    EXPECT_EQ(sent[Das::kUserName + 6 + 3 * 19], '\0');
    EXPECT_EQ(QString::fromUtf8(user), QStringLiteral("Jürge") + euros(19));
}

TEST_F(DasTest, SwitchLimitsAndPortInput)
{
    load(record(0));
    EXPECT_FALSE(page->enableCheck()->isChecked());
    for (QLineEdit *e : edits())
        EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
    page->enableCheck()->setChecked(true);
    for (QLineEdit *e : edits())
        EXPECT_TRUE(e->isEnabled()) << e->objectName().toStdString();

    EXPECT_TRUE(accepts(page->portEdit(), "65535"));
    EXPECT_FALSE(accepts(page->portEdit(), "65536"));
    EXPECT_FALSE(accepts(page->portEdit(), "-1"));
    // The serial number takes one character less than its 64-byte field, while user name and
    // password may fill theirs.
    EXPECT_EQ(page->serialNoEdit()->maxLength(), 63);

    // A serial number filling its field shows cut to the edit's 63 characters
    // and goes back whole unless edited.
    const QByteArray full = RecordBuilder(record(1)).raw(Das::kSerialNo, QByteArray(64, 's')).bytes();
    load(full);
    EXPECT_EQ(page->serialNoEdit()->text(), QString(63, QLatin1Char('s')));
    EXPECT_EQ(changedOffsets(full, save()), std::vector<int> {});
    // The same full record again, now with an edit: the new text must replace the 64 letters and
    // end with a NUL, or the old ones would show behind "SN-2".
    load(full);
    page->serialNoEdit()->setText("SN-2");
    EXPECT_EQ(fieldText(save(), Das::kSerialNo, 64), "SN-2");
    EXPECT_EQ(page->userNameEdit()->maxLength(), 64);
    EXPECT_EQ(page->passwordEdit()->maxLength(), 64);
}

// --- God Eye -----------------------------------------------------------

using GodEye = CNetGodEyeConfig;

// The second port is stored as -1, so the normal record already contains a number that a signed
// and an unsigned read would show differently.
class GodEyeTest : public NetPageTest<GodEye>
{
protected:
    QByteArray record(int enable)
    {
        return RecordBuilder(noisy(GodEye::kLength))
            .byte(GodEye::kEnable, uint8_t(enable))
            .text(GodEye::kMainAddress, "main.example", 64)
            .i32(GodEye::kMainPort, 5000)
            .text(GodEye::kExtraAddress, "extra.example", 64)
            .i32(GodEye::kExtraPort, -1)
            .bytes();
    }
};

TEST_F(GodEyeTest, PortsAreSignedAndEverythingIsSavedWithTheSwitchOff)
{
    const QByteArray r = record(1);
    load(r);
    EXPECT_EQ(page->mainAddressEdit()->text(), "main.example");
    EXPECT_EQ(page->mainPortEdit()->text(), "5000");
    EXPECT_EQ(page->extraAddressEdit()->text(), "extra.example");
    // The same four bytes read as unsigned would show 4294967295.
    EXPECT_EQ(page->extraPortEdit()->text(), "-1") << "all one-bits";
    EXPECT_EQ(changedOffsets(r, save()), std::vector<int> {});

    // 70000 is kept although it is above the usual port range, so no range applies here.
    // 4294967296 is one more than 32 bits can hold and ends as 0, like an empty text or a word.
    const struct
    {
        const char *typed;
        int32_t stored;
    } ports[] = { { "-5", -5 }, { "", 0 }, { "70000", 70000 }, { "4294967296", 0 }, { "abc", 0 } };
    for (const auto &p : ports) {
        load(r);
        // The switch goes off before the edits are filled. setText() works on a disabled edit, and
        // the save must take these texts although a user could not type them in this state.
        page->enableCheck()->setChecked(false);
        for (QLineEdit *e :
            { page->mainAddressEdit(), page->mainPortEdit(), page->extraAddressEdit(), page->extraPortEdit() })
            EXPECT_FALSE(e->isEnabled());
        page->mainPortEdit()->setText(p.typed);
        page->extraAddressEdit()->setText("x.example");
        const QByteArray sent = save();
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(i32At(sent, GodEye::kMainPort), p.stored) << p.typed;
        EXPECT_EQ(fieldText(sent, GodEye::kExtraAddress, 64), "x.example");
        EXPECT_EQ(sent[0], 0);
        EXPECT_EQ(sent.mid(65, 3), r.mid(65, 3));
    }
}

TEST_F(GodEyeTest, AddressesFillOrEndWithOneNul)
{
    const QByteArray full = RecordBuilder(record(1)).raw(GodEye::kMainAddress, QByteArray(64, 'm')).bytes();
    load(full);
    EXPECT_EQ(page->mainAddressEdit()->text(), QString(64, QLatin1Char('m'))) << "nothing of the next field";
    EXPECT_EQ(changedOffsets(full, save()), std::vector<int> {});

    // A shorter address after a longer one: its NUL, then the old remainder.
    load(full);
    page->mainAddressEdit()->setText("short");
    QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    // The length is given because the constructor would otherwise stop at the NUL and compare five
    // bytes only.
    EXPECT_EQ(sent.mid(GodEye::kMainAddress, 6), QByteArray("short\0", 6));
    // Only the text and one NUL are written: 5 + 1 bytes, so 58 of the old 64 letters remain. The
    // serial transfer page behaves differently and fills the rest of its field with zeros.
    EXPECT_EQ(sent.mid(GodEye::kMainAddress + 6, 58), QByteArray(58, 'm'));

    // 22 characters of three bytes do not fit 64: 21 do, with their NUL.
    load(full);
    page->mainAddressEdit()->setText(euros(22));
    sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(fieldText(sent, GodEye::kMainAddress, 64), euros(21).toUtf8());
    // With 21 euro signs the NUL lands on the last byte of the field. One more byte written would
    // change the first of these three.
    EXPECT_EQ(sent.mid(65, 3), full.mid(65, 3));
}

// --- Serial transparent transfer ---------------------------------------

using Serial = CNetSerialTransConfig;

class SerialTest : public NetPageTest<Serial>
{
protected:
    QByteArray record(int enable, int port, int protocol)
    {
        return RecordBuilder(noisy(Serial::kLength))
            .byte(Serial::kEnable, uint8_t(enable))
            .i32(Serial::kSerialPort, port)
            .i32(Serial::kProtocol, protocol)
            .text(Serial::kServerName, "serial.example", 64)
            .i32(Serial::kPort, 9100)
            .bytes();
    }
};

TEST_F(SerialTest, ListsShowStoredValuesAndUnknownOnesGoBackAsRead)
{
    // The stored numbers do not follow a shared order: 0 is RS485 and 1 is RS232, but 0 is TCP and
    // 1 is UDP. With 7 and -1 neither list has an item, so both texts are empty and both numbers
    // must still return unchanged.
    const struct
    {
        int port, protocol;
        const char *portText, *protocolText; // empty: no item
    } cases[] = {
        { 1, 0, "RS232", "TCP" },
        { 0, 1, "RS485", "UDP" },
        { 7, -1, "", "" },
    };
    for (const auto &c : cases) {
        const QByteArray r = record(1, c.port, c.protocol);
        load(r);
        EXPECT_EQ(page->funcCombo()->currentText(), c.portText);
        EXPECT_EQ(page->typeCombo()->currentText(), c.protocolText);
        const QByteArray sent = save();
        EXPECT_EQ(changedOffsets(r, sent), std::vector<int> {}) << c.port << " " << c.protocol;
    }

    load(record(1, 1, 0));
    page->funcCombo()->setCurrentIndex(page->funcCombo()->findText("RS485"));
    page->typeCombo()->setCurrentIndex(page->typeCombo()->findText("UDP"));
    const QByteArray sent = save();
    EXPECT_EQ(i32At(sent, Serial::kSerialPort), 0);
    EXPECT_EQ(i32At(sent, Serial::kProtocol), 1);
}

TEST_F(SerialTest, NameAndPortStayInTheirFieldsAndTheDevicesBytesStay)
{
    const QByteArray r = record(1, 1, 0);
    // The whole 64-byte field is compared. "ab" is followed by 62 zeros, which shows that the old
    // name is wiped to the end. 64 letters leave no room for a NUL, and 22 euro signs become 21
    // with one zero behind them.
    const struct
    {
        QString name;
        QByteArray field; // the 64 bytes sent
        const char *port;
        int32_t portValue;
    } cases[] = {
        { QString(64, QLatin1Char('s')), QByteArray(64, 's'), "40000", 40000 },
        { QString(70, QLatin1Char('s')), QByteArray(64, 's'), "", 0 },
        { QStringLiteral("ab"), QByteArray("ab") + QByteArray(62, '\0'), "1", 1 },
        { euros(22), euros(21).toUtf8() + QByteArray(1, '\0'), "65535", 65535 },
    };
    for (const auto &c : cases) {
        load(r);
        page->nameEdit()->setText(c.name);
        page->portEdit()->setText(c.port);
        const QByteArray sent = save();
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent.mid(Serial::kServerName, 64), c.field);
        EXPECT_EQ(i32At(sent, Serial::kPort), c.portValue);
        // Bytes 1 to 3 follow the one-byte switch, and the four from 80 on follow the port. No
        // widget stands for them, so they must go back as read.
        EXPECT_EQ(sent.mid(1, 3), r.mid(1, 3));
        EXPECT_EQ(sent.mid(80, 4), r.mid(80, 4));
        EXPECT_TRUE(changedOnlyWithin(sent, { { 12, 76 }, { 76, 80 } }));
        // A full field has no NUL, so loading it again checks that the read stops at 64 bytes and
        // does not take the port as text.
        load(sent);
        EXPECT_EQ(page->nameEdit()->text().toUtf8(), fieldText(c.field, 0, 64)) << "loads back whole";
    }
    EXPECT_TRUE(accepts(page->portEdit(), "65535"));
    EXPECT_FALSE(accepts(page->portEdit(), "65536"));
}

TEST_F(SerialTest, TheSwitchGovernsEveryOtherWidget)
{
    load(record(0, 0, 0));
    EXPECT_FALSE(page->enableCheck()->isChecked());
    // The braces need one common type for the range loop to deduce, and the widgets have four
    // different ones; hence the cast of each to QWidget.
    for (QWidget *w : { static_cast<QWidget *>(page->funcCombo()), static_cast<QWidget *>(page->typeCombo()),
             static_cast<QWidget *>(page->nameEdit()), static_cast<QWidget *>(page->portEdit()),
             static_cast<QWidget *>(page->findChild<QLabel *>("label_3")) })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(page->enableCheck()->isEnabled());
    page->enableCheck()->setChecked(true);
    EXPECT_TRUE(page->funcCombo()->isEnabled());
    EXPECT_TRUE(page->portEdit()->isEnabled());
    EXPECT_TRUE(page->findChild<QLabel *>("label_3")->isEnabled());
    // The record came in with the switch off, so a 1 here is the click and not an old byte.
    const QByteArray sent = save();
    EXPECT_EQ(sent[0], 1);
}

// --- Phone message pages -----------------------------------------------

using Phone = CNetPhoneConfig;
using Mms = CNetPhoneMultiMediaMsgConfig;

// Three numbers of 16 bytes lie back to back at 1, 17 and 33. A byte too many in one of them
// damages the first digit of the next.
class PhoneTest : public NetPageTest<Phone>
{
protected:
    QByteArray record(int enable)
    {
        return RecordBuilder(noisy(Phone::kLength))
            .byte(0, uint8_t(enable))
            .text(1, "5550001", 16)
            .text(17, "5550002", 16)
            .text(33, "5550003", 16)
            .i32(Phone::kSendTimes, 3)
            .bytes();
    }
};

TEST_F(PhoneTest, SixteenDigitNumbersFillTheirFieldsAndTheNextFollows)
{
    const QByteArray r = record(1);
    load(r);
    EXPECT_EQ(page->phoneEdit(0)->text(), "5550001");
    EXPECT_EQ(page->sendTimesEdit()->text(), "3");
    EXPECT_EQ(changedOffsets(r, save()), std::vector<int> {});

    load(r);
    page->phoneEdit(0)->setText("1234567890123456");
    page->phoneEdit(1)->setText("99");
    page->phoneEdit(2)->setText("6543210987654321");
    page->sendTimesEdit()->setText("many");
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    // Sixteen digits leave no room for a NUL, so the second number follows directly: 16 + 2 digits
    // + 1 NUL = 19 bytes. The length is passed because the text contains that NUL.
    EXPECT_EQ(sent.mid(1, 19),
        QByteArray("1234567890123456"
                   "99\0",
            19));
    EXPECT_EQ(sent.mid(33, 16), QByteArray("6543210987654321"));
    // The second number starts at 17, and "99" with its NUL ends at 19. The 13 bytes from 20 up to
    // the third number are not touched.
    EXPECT_EQ(sent.mid(20, 13), r.mid(20, 13)) << "behind a NUL the old bytes stay";
    EXPECT_EQ(sent.mid(49, 3), r.mid(49, 3)) << "nothing written past the third number";
    EXPECT_EQ(i32At(sent, Phone::kSendTimes), 0);
    // Loading the record again shows that the first number ends at its 16 digits, although "99"
    // follows it without a gap.
    load(sent);
    EXPECT_EQ(page->phoneEdit(0)->text(), "1234567890123456");
    EXPECT_EQ(page->phoneEdit(1)->text(), "99");
    EXPECT_EQ(page->phoneEdit(0)->maxLength(), 16);
}

TEST_F(PhoneTest, TheSwitchGovernsTheEditorsAndClearsNothing)
{
    load(record(0));
    EXPECT_FALSE(page->enableCheck()->isChecked());
    for (int n = 0; n < 3; ++n)
        EXPECT_FALSE(page->phoneEdit(n)->isEnabled());
    EXPECT_FALSE(page->sendTimesEdit()->isEnabled());
    // A disabled number is still filled from the record, so switching on brings back what the
    // device had stored.
    EXPECT_EQ(page->phoneEdit(2)->text(), "5550003");
    page->enableCheck()->setChecked(true);
    EXPECT_TRUE(page->sendTimesEdit()->isEnabled());
    page->enableCheck()->setChecked(false);
    EXPECT_EQ(page->phoneEdit(1)->text(), "5550002");

    // A failed read: every child disabled, then the editors follow the switch.
    load(record(1), 0);
    // The two results differ because of the order: the box stays disabled from the failed read,
    // while the editors are enabled again by the switch value that was loaded.
    EXPECT_FALSE(page->enableCheck()->isEnabled());
    EXPECT_TRUE(page->phoneEdit(0)->isEnabled());
}

class MmsTest : public NetPageTest<Mms>
{
};

TEST_F(MmsTest, DomainsAndPortsKeepToTheirFields)
{
    const QByteArray r = RecordBuilder(noisy(Mms::kLength))
                             .byte(0, 1)
                             .text(1, "5550001", 16)
                             .text(17, "5550002", 16)
                             .text(33, "5550003", 16)
                             .text(Mms::kGateWayDomain, "gw.example", 43)
                             .i32(Mms::kGateWayPort, 80)
                             .text(Mms::kMmscDomain, "mmsc.example", 40)
                             .i32(Mms::kMmscPort, 8080)
                             .bytes();
    load(r);
    EXPECT_EQ(page->gateWayDomainEdit()->text(), "gw.example");
    EXPECT_EQ(page->gateWayPortEdit()->text(), "80");
    EXPECT_EQ(page->mmscDomainEdit()->text(), "mmsc.example");
    EXPECT_EQ(page->mmscPortEdit()->text(), "8080");
    EXPECT_EQ(changedOffsets(r, save()), std::vector<int> {});

    load(r);
    // This page's edit lets all 20 digits in, unlike the phone page with its limit of 16, so the
    // save alone has to keep them inside the field.
    page->phoneEdit(2)->setText(QString(20, QLatin1Char('7'))); // no limit here: cut at 16
    // 50 letters are cut to the full 43 bytes of the field, with no NUL. The other domain has its
    // own width of 40, which its new text fills exactly.
    page->gateWayDomainEdit()->setText(QString(50, QLatin1Char('g')));
    // A negative number is stored as typed, five digits and all, while the empty port text further
    // down gives 0.
    page->gateWayPortEdit()->setText("-70000");
    page->mmscDomainEdit()->setText(QString(40, QLatin1Char('c')));
    page->mmscPortEdit()->setText("");
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.mid(33, 16), QByteArray(16, '7'));
    EXPECT_EQ(sent.mid(Mms::kGateWayDomain, 43), QByteArray(43, 'g'));
    EXPECT_EQ(i32At(sent, Mms::kGateWayPort), -70000);
    EXPECT_EQ(sent.mid(Mms::kMmscDomain, 40), QByteArray(40, 'c'));
    EXPECT_EQ(i32At(sent, Mms::kMmscPort), 0);
    // Neither domain now has a NUL, so each read must stop at its own width, 43 and 40.
    load(sent);
    EXPECT_EQ(page->gateWayDomainEdit()->text(), QString(43, QLatin1Char('g')));
    EXPECT_EQ(page->mmscDomainEdit()->text(), QString(40, QLatin1Char('c')));
}

// --- P2P UID -------------------------------------------------------------

using Tutk = CNetTutkConfig;

class TutkTest : public NetPageTest<Tutk>
{
};

TEST_F(TutkTest, ShowsTheUidReadOnlyAndSendsItBackWithTheFlagAsOneOrZero)
{
    const QString uid = QStringLiteral("ABCD-1234-ÄÖ-€");
    // The box can hold only on or off. A stored 7 shows as checked and goes back as 1, so on this
    // page a save may change the record even though nothing was edited.
    const struct
    {
        int32_t enable;
        int32_t saved;
    } cases[] = { { 7, 1 }, { 0, 0 }, { 1, 1 } };
    for (const auto &c : cases) {
        const QByteArray r = RecordBuilder(noisy(Tutk::kLength))
                                 .i32(Tutk::kEnable, c.enable)
                                 .text(Tutk::kUid, uid.toUtf8().constData(), Tutk::kUidWidth)
                                 .bytes();
        load(r);
        EXPECT_EQ(page->enableCheck()->isChecked(), c.enable != 0);
        // The flag is read and saved through a box that the user does not get to see.
        EXPECT_FALSE(page->enableCheck()->isVisibleTo(page.get()));
        EXPECT_EQ(page->uidEdit()->text(), uid);
        EXPECT_FALSE(page->uidEdit()->isEnabled());
        const QByteArray sent = save();
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(i32At(sent, Tutk::kEnable), c.saved);
        // The switch takes the first four bytes. Everything behind them must be the same,
        // including the two- and three-byte characters of the UID.
        EXPECT_EQ(sent.mid(4), r.mid(4)) << "the UID and every other byte as read";
    }

    // A UID that fills the rest of the record stays inside it, NUL included.
    const QByteArray full = RecordBuilder(noisy(Tutk::kLength)).i32(0, 1).bytes();
    load(full);
    // The letters are ASCII, one byte each, so the number of characters equals the width in bytes
    // and the read has stopped at the end of the record.
    EXPECT_EQ(page->uidEdit()->text().size(), Tutk::kUidWidth);
    const QByteArray sent = save();
    // The size is asserted first because the next check reads the last byte by its index.
    ASSERT_EQ(sent.size(), Tutk::kLength);
    // The final letter gives way to a NUL. A UID that fills its field thus loses its last byte on
    // a save, and the ones before it stay as read.
    EXPECT_EQ(sent[Tutk::kLength - 1], '\0');
    EXPECT_EQ(sent.mid(Tutk::kUid, Tutk::kUidWidth - 1), full.mid(Tutk::kUid, Tutk::kUidWidth - 1));
}

// --- The window ----------------------------------------------------------

TEST_F(NetworkWindowTest, ServerTabsBuildTheirPagesAndNoneForTheP2pUid)
{
    bind(allNetworkAbilities());
    CNetworkConfig *net = open();
    ASSERT_NE(net, nullptr);
    const struct
    {
        const char *title;
        const char *className;
    } tabs[] = {
        { "DAS", "CNetDASConfig" },
        { "TransFunction", "CNetSerialTransConfig" },
        { "Domain Server", "CNetDomainServerSetConfig" },
        { "God Eye", "CNetGodEyeConfig" },
        { "LocalSDKPlatForm", "CNetLocalSDKPlatformConfig" },
        { "Phone", "CNetPhoneConfig" },
        { "PhoneMultiMsg", "CNetPhoneMultiMediaMsgConfig" },
    };
    const QStringList titles = tabTitles(net->tabs());
    for (const auto &t : tabs) {
        // indexOf() gives -1 for a missing title. The assertion ends the test there, before the
        // index is used to fetch a widget.
        const int index = int(titles.indexOf(QString::fromLatin1(t.title)));
        ASSERT_GE(index, 0) << t.title;
        // The name comes from the meta object of the real widget, so a tab that carries the right
        // title but holds another page fails.
        EXPECT_STREQ(net->tabs()->widget(index)->metaObject()->className(), t.className);
    }
    for (int i = 0; i < net->tabs()->count(); ++i)
        EXPECT_EQ(qobject_cast<CNetTutkConfig *>(net->tabs()->widget(i)), nullptr);
    // The loop looks at the tabs only; this search goes through all descendants of the window and
    // finds such a page wherever it might be nested.
    EXPECT_TRUE(net->findChildren<CNetTutkConfig *>().isEmpty());
}

} // namespace
