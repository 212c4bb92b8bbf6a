// The Pemra, SPVMN, alarm centre, network keyboard and 3G pages on their own:
// what a record shows, what a save sends (only the page's own bytes change),
// and the lists the device's names and counts build.
#include "NetworkTestSupport.h"

#include "devconfig/network/CNet3GConfig.h"
#include "devconfig/network/CNetAlarmCenterConfig.h"
#include "devconfig/network/CNetKeyBoardConfig.h"
#include "devconfig/network/CNetPemraConfig.h"
#include "devconfig/network/CNetSPVMNConfig.h"
#include "ui/CMyIpAddrEdit.h"
#include "ui/CMyIpPartLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <array>
#include <utility>

namespace {

// Read as unsigned, so that a port such as 40000 does not come out negative, and copied because
// the offset need not be aligned.
uint16_t u16At(const QByteArray &record, int offset)
{
    uint16_t value = 0;
    std::memcpy(&value, record.constData() + offset, 2);
    return value;
}

// Every byte set, so that a byte a page writes by mistake shows.
QByteArray noise(int length)
{
    QByteArray bytes(length, '\0');
    // 19 values from 0x41 to 0x53 in turn. As 64 is no multiple of 19, neighbouring 64-byte
    // entries hold different noise, and writing into the wrong one shows.
    for (int i = 0; i < length; ++i)
        bytes[i] = char(0x41 + i % 19);
    return bytes;
}

QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The text at an offset, up to its NUL or the width.
QByteArray textAt(const QByteArray &record, int offset, int width)
{
    // A field filled to its last byte has no NUL; it is then returned whole instead of being read
    // on into the next one.
    const QByteArray field = record.mid(offset, width);
    const int nul = field.indexOf('\0');
    return nul < 0 ? field : field.left(nul);
}

// The device's answer to a save: the page takes the next one.
void answerSave(CConfigPageBase *page)
{
    // Needed between two saves of the same load. A new load also makes the page ready to send, so
    // tests that reload do without it.
    page->onNotifySavedResult(page->configId(), 1);
}

// ---------------------------------------------------------------- Pemra

class PemraTest : public NetPageTest<CNetPemraConfig>
{
protected:
    static constexpr int kSlot = CNetPemraConfig::kSlotLength;

    // Slots 0, 2 and 4 free, slot 1 "Alpha", slot 3 "NanRui"; every other
    // byte noise, the numbers and texts of slots 1 and 3 valid.
    static QByteArray pemraRecord()
    {
        // Within a slot the enable byte is at 0, the name at 1, the interval at 68, the address at
        // 136, the port at 204, the user at 208 and the password at 272. The free slots keep noise
        // in all but their names.
        RecordBuilder b(noise(CNetPemraConfig::kLength));
        const char *names[] = { "None", "Alpha", "None", "NanRui", "None" };
        for (int slot = 0; slot < 5; ++slot)
            b.text(slot * kSlot + 1, names[slot], 67);
        b.byte(kSlot + 0, 1)
            .text(kSlot + 136, "10.1.2.3", 68)
            .i32(kSlot + 204, 7000)
            .i32(kSlot + 68, 30)
            .text(kSlot + 208, "J\xC3\xBCrgen", 64)
            .text(kSlot + 272, "s3cret", 64);
        // Slot 3 is the awkward one: it is switched off, and its server is a host name that an
        // address field of four numbers cannot show.
        b.byte(3 * kSlot, 0)
            .text(3 * kSlot + 136, "pemra.example", 68)
            .i32(3 * kSlot + 204, 8000)
            .i32(3 * kSlot + 68, 60)
            .text(3 * kSlot + 208, "ops", 64)
            .text(3 * kSlot + 272, "pw", 64);
        return b.bytes();
    }
    // The first part of the address stands for the whole address field here.
    bool slotFieldsEnabled() const
    {
        return page->addressEdit()->part(0)->isEnabled() && page->portEdit()->isEnabled()
            && page->intervalEdit()->isEnabled() && page->userEdit()->isEnabled() && page->passwordEdit()->isEnabled();
    }
    // Not the opposite of slotFieldsEnabled: both are false when only some of the five fields are
    // enabled, so a half-applied switch fails either check.
    bool slotFieldsDisabled() const
    {
        return !page->addressEdit()->part(0)->isEnabled() && !page->portEdit()->isEnabled()
            && !page->intervalEdit()->isEnabled() && !page->userEdit()->isEnabled()
            && !page->passwordEdit()->isEnabled();
    }
};

TEST_F(PemraTest, FreeSlotsAreSkippedNanRuiShowsAsIpServerAndEmptyNamesAreListed)
{
    // Slot 4 gets an empty name in place of "None". Only "None" marks a free slot, so the empty
    // one is listed as well.
    load(RecordBuilder(pemraRecord()).text(4 * kSlot + 1, "", 67).bytes());
    const QComboBox *types = page->typeCombo();
    EXPECT_EQ(itemTexts(types), (QStringList { "Alpha", "IPServer", "" }));
    // Each item carries the number of its slot, because the free slots leave gaps: items 0, 1 and
    // 2 stand for slots 1, 3 and 4.
    EXPECT_EQ(types->itemData(0).toInt(), 1);
    EXPECT_EQ(types->itemData(1).toInt(), 3);
    EXPECT_EQ(types->itemData(2).toInt(), 4);
    EXPECT_EQ(types->currentIndex(), 0);
    EXPECT_TRUE(page->enableCheck()->isChecked());
    EXPECT_EQ(page->addressEdit()->ipText(), "10.1.2.3");
    EXPECT_EQ(page->portEdit()->text(), "7000");
    EXPECT_EQ(page->intervalEdit()->text(), "30");
    EXPECT_EQ(page->userEdit()->text(), QString::fromUtf8("J\xC3\xBCrgen"));
    EXPECT_EQ(page->passwordEdit()->text(), "s3cret");
    EXPECT_EQ(page->passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(slotFieldsEnabled());
}

TEST_F(PemraTest, AnUntouchedSaveSendsTheRecordAsRead)
{
    // Non-ASCII texts and a server named otherwise than by a dotted address
    // come back unchanged.
    load(pemraRecord());
    // Each switch stores the slot being left, so going there and back writes both slots once.
    // Neither may change, not even the host name that is shown as "...".
    page->typeCombo()->setCurrentIndex(1);
    page->typeCombo()->setCurrentIndex(0);
    EXPECT_EQ(changedOffsets(loaded, save()), std::vector<int> {});
    // There is no reload before the second save, so the first one has to be answered.
    answerSave(page.get());
    page->typeCombo()->setCurrentIndex(1);
    EXPECT_EQ(page->addressEdit()->ipText(), "...");
    EXPECT_EQ(changedOffsets(loaded, save()), std::vector<int> {});
}

TEST_F(PemraTest, ATypeSwitchStoresTheShownSlotAndAReloadDiscardsIt)
{
    load(pemraRecord());
    page->portEdit()->setText("7100");
    page->userEdit()->setText("Zo\xC3\xAB");
    // The switch moves the edits of slot 1 into the page's own record before slot 3 is shown;
    // nothing is sent yet.
    page->typeCombo()->setCurrentIndex(1);
    EXPECT_EQ(page->portEdit()->text(), "8000");
    EXPECT_EQ(page->addressEdit()->ipText(), "...");
    page->addressEdit()->setIpText("192.168.5.6");
    page->enableCheck()->setChecked(true);
    page->typeCombo()->setCurrentIndex(0);
    EXPECT_EQ(page->portEdit()->text(), "7100");
    EXPECT_EQ(page->userEdit()->text(), QString::fromUtf8("Zo\xC3\xAB"));

    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    // Both slots go out in one save: port and user of slot 1, enable byte and address of slot 3.
    // Everything else, the host name's slot neighbours included, stays as loaded.
    EXPECT_TRUE(changedOnlyWithin(sent,
        { { kSlot + 204, kSlot + 208 }, { kSlot + 208, kSlot + 272 }, { 3 * kSlot, 3 * kSlot + 1 },
            { 3 * kSlot + 136, 3 * kSlot + 204 } }));
    EXPECT_EQ(i32At(sent, kSlot + 204), 7100);
    EXPECT_EQ(textAt(sent, kSlot + 208, 64), QByteArray("Zo\xC3\xAB"));
    EXPECT_EQ(sent[3 * kSlot], 1);
    EXPECT_EQ(textAt(sent, 3 * kSlot + 136, 68), QByteArray("192.168.5.6"));

    // One edit is still in the field and others are already in the page's record; the load has to
    // drop both. Slot 3 is therefore unchecked again, though it was switched on above.
    page->portEdit()->setText("1");
    load(pemraRecord());
    EXPECT_EQ(page->portEdit()->text(), "7000");
    page->typeCombo()->setCurrentIndex(1);
    EXPECT_EQ(page->portEdit()->text(), "8000");
    EXPECT_FALSE(page->enableCheck()->isChecked());
}

TEST_F(PemraTest, EnableGatesTheSlotFieldsAndLongTextsStayInTheirFields)
{
    load(pemraRecord());
    page->enableCheck()->setChecked(false);
    EXPECT_TRUE(slotFieldsDisabled());
    page->enableCheck()->setChecked(true);
    EXPECT_TRUE(slotFieldsEnabled());

    // 63 bytes and a NUL: a two-byte character at the cut is left out whole.
    page->userEdit()->setText(QString(62, QLatin1Char('u')) + QString::fromUtf8("\xC3\xA9"));
    // An emptied port is saved as 0.
    page->portEdit()->clear();
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    // 62 letters and a character of two bytes make 64, one more than the 63 that fit, so only the
    // 62 letters are stored.
    EXPECT_EQ(textAt(sent, kSlot + 208, 64), QByteArray(62, 'u'));
    EXPECT_EQ(i32At(sent, kSlot + 204), 0);
    EXPECT_TRUE(changedOnlyWithin(sent, { { kSlot + 204, kSlot + 208 }, { kSlot + 208, kSlot + 272 } }));
}

TEST_F(PemraTest, AnAllFreeRecordEditsSlotZero)
{
    RecordBuilder b(noise(CNetPemraConfig::kLength));
    for (int slot = 0; slot < 5; ++slot)
        b.text(slot * kSlot + 1, "None", 67);
    // With every name "None" the list is empty and the fields edit slot 0, which is why the port
    // is read at 204 without a slot offset.
    load(b.i32(204, 1).bytes());
    EXPECT_EQ(page->typeCombo()->count(), 0);
    page->portEdit()->setText("9000");
    const QByteArray sent = save();
    EXPECT_EQ(i32At(sent, 204), 9000);
}

// ---------------------------------------------------------------- SPVMN

class SpvmnTest : public NetPageTest<CNetSPVMNConfig>
{
protected:
    using P = CNetSPVMNConfig;

    // The counts are globals the page reads, so they are kept here and put back in TearDown;
    // otherwise the values of one test would reach the next ones in the same process.
    void SetUp() override
    {
        NetPageTest<CNetSPVMNConfig>::SetUp();
        savedCounts = { g_configAnalogChannels, g_configDigitalChannels, g_configAlarmInputs };
        counts(4, 4, 2);
    }
    void TearDown() override
    {
        counts(savedCounts[0], savedCounts[1], savedCounts[2]);
        NetPageTest<CNetSPVMNConfig>::TearDown();
    }
    // The lists take these counts when a record is loaded, so a test that changes them has to load
    // again.
    static void counts(int analog, int digital, int inputs)
    {
        g_configAnalogChannels = analog;
        g_configDigitalChannels = digital;
        g_configAlarmInputs = inputs;
    }
    // Entry identifiers "C<n>" / "A<n>" and levels n + 1 / n + 101.
    static QByteArray spvmnRecord()
    {
        // The enable byte is 5 on purpose: the page shows it as on and sends back 1, so an
        // untouched save tells whether it was normalised.
        RecordBuilder b(noise(P::kLength));
        b.byte(P::kEnable, 5)
            .text(P::kServerAddress, "10.0.0.9", 64)
            .text(P::kServerNumber, "34020000002000000001", 64)
            .text(P::kServerDomain, "3402000000", 64)
            .text(P::kDeviceNumber, "34020000001110000001", 64)
            .text(P::kPassword, "reg-pw", 64)
            .i32(P::kHeartBeat, 60)
            .i32(P::kValidity, 3600);
        // The ports are two bytes wide with the low byte first: 0x9c40 is 40000, which a signed
        // read would turn negative.
        b.raw(P::kServerPort, QByteArray("\x40\x9c", 2)); // 40000
        b.raw(P::kLocalPort, QByteArray("\xc4\x13", 2)); // 5060
        // All entries are filled, also those beyond the device's channels, so that each can be
        // told from the others: entry 4 holds "C4" with level 5 and "A4" with level 105.
        for (int n = 0; n < P::kEntries; ++n) {
            b.text(P::kChannelIds + n * 64, QByteArray("C").append(QByteArray::number(n)).constData(), 64);
            b.i32(P::kChannelLevels + n * 4, n + 1);
            b.text(P::kAlarmIds + n * 64, QByteArray("A").append(QByteArray::number(n)).constData(), 64);
            b.i32(P::kAlarmLevels + n * 4, n + 101);
        }
        return b.bytes();
    }
    // The bytes an untouched save rewrites: the texts' padding and the
    // enable byte.
    static std::vector<std::pair<int, int>> upperFields()
    {
        // Half-open ranges. Byte 65 and bytes 326 and 327 belong to none of them, so a save that
        // touches them fails.
        return { { 0, 65 }, { 66, 70 }, { 70, 326 }, { 328, 336 } };
    }
    // Takes a vector, because the tests start from upperFields and add the entries they expect in
    // loops. It reports the first byte outside the ranges and stops there.
    bool onlyWithin(const QByteArray &sent, std::vector<std::pair<int, int>> ranges) const
    {
        for (int offset : changedOffsets(loaded, sent)) {
            bool inside = false;
            for (const auto &r : ranges)
                inside = inside || (offset >= r.first && offset < r.second);
            if (!inside) {
                ADD_FAILURE() << "byte " << offset << " changed";
                return false;
            }
        }
        return true;
    }
    // Identifiers take 64 bytes each and levels 4, in separate arrays: for entry 2 that is bytes
    // 128 to 192 of the one and 8 to 12 of the other.
    static std::pair<int, int> channelEntry(int n) { return { P::kChannelIds + n * 64, P::kChannelIds + n * 64 + 64 }; }
    static std::pair<int, int> channelLevel(int n)
    {
        return { P::kChannelLevels + n * 4, P::kChannelLevels + n * 4 + 4 };
    }
    static std::pair<int, int> alarmEntry(int n) { return { P::kAlarmIds + n * 64, P::kAlarmIds + n * 64 + 64 }; }
    static std::pair<int, int> alarmLevel(int n) { return { P::kAlarmLevels + n * 4, P::kAlarmLevels + n * 4 + 4 }; }

    std::array<int, 3> savedCounts {};
};

TEST_F(SpvmnTest, ListsFollowTheDevicesCountsAndTheUpperFieldsShow)
{
    load(spvmnRecord());
    EXPECT_EQ(itemTexts(page->channelCombo()), (QStringList { "1", "2", "3", "4", "5", "6", "7", "8", "All" }));
    EXPECT_EQ(itemTexts(page->alarmCombo()), (QStringList { "1", "2", "All" }));
    EXPECT_EQ(page->channelIdEdit()->text(), "C0");
    EXPECT_EQ(page->channelLevelEdit()->text(), "1");
    EXPECT_EQ(page->alarmIdEdit()->text(), "A0");
    EXPECT_EQ(page->alarmLevelEdit()->text(), "101");
    EXPECT_TRUE(page->enableCheck()->isChecked());
    EXPECT_EQ(page->serverPortEdit()->text(), "40000");
    EXPECT_EQ(page->localPortEdit()->text(), "5060");
    EXPECT_EQ(page->serverAddressEdit()->text(), "10.0.0.9");
    EXPECT_EQ(page->deviceNumberEdit()->text(), "34020000001110000001");
    EXPECT_EQ(page->heartBeatEdit()->text(), "60");
    EXPECT_EQ(page->validityEdit()->text(), "3600");
    EXPECT_EQ(page->passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(page->alarmCombo()->isVisibleTo(page.get()));

    // An untouched save: the port as u16, the enable byte 5 as 1, the
    // entries as read.
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(onlyWithin(sent, upperFields()));
    EXPECT_EQ(u16At(sent, P::kServerPort), 40000);
    EXPECT_EQ(sent[P::kEnable], 1);

    // More than the record's 64 entries offer 64.
    counts(70, 10, 65);
    load(spvmnRecord());
    // 70 + 10 channels and 65 inputs are both cut to 64, and "All" follows as item 64, which makes
    // 65 items.
    EXPECT_EQ(page->channelCombo()->count(), 65);
    EXPECT_EQ(page->alarmCombo()->count(), 65);
    EXPECT_EQ(page->channelCombo()->itemText(64), "All");
}

TEST_F(SpvmnTest, WithoutInputsTheAlarmRowsHideAndNoAlarmEntryIsWritten)
{
    counts(4, 4, 0);
    load(spvmnRecord());
    EXPECT_EQ(itemTexts(page->alarmCombo()), (QStringList { "All" }));
    for (const char *name : { "labelAlarm", "comboBoxAlarm", "labelAlarmSerialNo", "lineEditAlarmSerialNo",
             "labelAlarmLevel", "lineEditAlarmLevel" })
        EXPECT_FALSE(page->findChild<QWidget *>(name)->isVisibleTo(page.get())) << name;
    // The hidden fields can still be filled from code. With no inputs there is no entry to take
    // the texts, so the alarm entries must come back as read.
    page->alarmIdEdit()->setText("X");
    page->alarmLevelEdit()->setText("9");
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(onlyWithin(sent, upperFields()));

    // No channels either: "All" only, and no channel entry written.
    counts(0, 0, 0);
    load(spvmnRecord());
    EXPECT_EQ(itemTexts(page->channelCombo()), (QStringList { "All" }));
    // Entry 0 is still shown when the device has no channels, but "All" then covers none, so the
    // "Y" typed here is written nowhere.
    EXPECT_EQ(page->channelIdEdit()->text(), "C0");
    page->channelIdEdit()->setText("Y");
    EXPECT_TRUE(onlyWithin(save(), upperFields()));
}

TEST_F(SpvmnTest, SwitchingStoresTheEditsIntoTheEntryTheyShowed)
{
    load(spvmnRecord());
    page->channelIdEdit()->setText("first");
    // Leaving item 0 stores "first" into entry 0, so coming back shows the edit and not the
    // record's "C0".
    page->channelCombo()->setCurrentIndex(2);
    EXPECT_EQ(page->channelIdEdit()->text(), "C2");
    page->channelCombo()->setCurrentIndex(0);
    EXPECT_EQ(page->channelIdEdit()->text(), "first");

    // "All" after channel 2 keeps the edits; channel 5 then stores them into
    // entry 1 and shows entry 4.
    page->channelCombo()->setCurrentIndex(1);
    page->channelCombo()->setCurrentIndex(8);
    EXPECT_EQ(page->channelIdEdit()->text(), "C1");
    page->channelIdEdit()->setText("second");
    page->channelLevelEdit()->setText("7");
    // Choosing an entry after "All" stores the fields into the entry shown before "All", here
    // entry 1, and not into all eight.
    page->channelCombo()->setCurrentIndex(4);
    EXPECT_EQ(page->channelIdEdit()->text(), "C4");
    const QByteArray sent = save();
    EXPECT_EQ(textAt(sent, P::kChannelIds + 64, 64), "second");
    EXPECT_EQ(i32At(sent, P::kChannelLevels + 4), 7);
    EXPECT_EQ(textAt(sent, P::kChannelIds, 64), "first");
    auto ranges = upperFields();
    // Entry 4 was only shown and is allowed here. Entry 2 was shown on the way too but is not
    // listed: leaving it unedited must not alter its bytes.
    for (int n : { 0, 1, 4 }) {
        ranges.push_back(channelEntry(n));
        ranges.push_back(channelLevel(n));
    }
    EXPECT_TRUE(onlyWithin(sent, ranges));

    // A reload shows entry 0 of the device's record again.
    load(spvmnRecord());
    EXPECT_EQ(page->channelIdEdit()->text(), "C0");
    EXPECT_EQ(page->channelCombo()->currentIndex(), 0);
}

TEST_F(SpvmnTest, AllWritesTheEditsIntoTheDevicesEntriesOnly)
{
    load(spvmnRecord());
    // Item 8 is "All" for the channels and item 2 is "All" for the inputs. The edits spread over
    // the entries with the save, without another switch.
    page->channelCombo()->setCurrentIndex(8);
    page->channelIdEdit()->setText("every");
    page->channelLevelEdit()->setText("3");
    page->alarmCombo()->setCurrentIndex(2);
    page->alarmIdEdit()->setText("inputs");
    page->alarmLevelEdit()->setText("4");
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    auto ranges = upperFields();
    // Eight channels and two inputs are all that may change; entries 8 to 63 of the channels and 2
    // to 63 of the inputs would show up in onlyWithin.
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(textAt(sent, P::kChannelIds + n * 64, 64), "every") << n;
        EXPECT_EQ(i32At(sent, P::kChannelLevels + n * 4), 3) << n;
        ranges.push_back(channelEntry(n));
        ranges.push_back(channelLevel(n));
    }
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(textAt(sent, P::kAlarmIds + n * 64, 64), "inputs") << n;
        EXPECT_EQ(i32At(sent, P::kAlarmLevels + n * 4), 4) << n;
        ranges.push_back(alarmEntry(n));
        ranges.push_back(alarmLevel(n));
    }
    EXPECT_TRUE(onlyWithin(sent, ranges));

    // The load discards what "All" wrote: entry 1 reads "A1" again and not "inputs".
    load(spvmnRecord());
    page->alarmCombo()->setCurrentIndex(1);
    EXPECT_EQ(page->alarmIdEdit()->text(), "A1");
}

TEST_F(SpvmnTest, A64ByteIdentifierFillsItsFieldWithoutANul)
{
    const QByteArray id(64, 'z');
    // Written raw, without a NUL, so the page has to stop at the field's end by itself; reading on
    // would add the next entry's text.
    load(RecordBuilder(spvmnRecord()).raw(P::kChannelIds, id).raw(P::kDeviceNumber, id).bytes());
    EXPECT_EQ(page->channelIdEdit()->text(), QString::fromLatin1(id));
    EXPECT_EQ(page->deviceNumberEdit()->text(), QString::fromLatin1(id));
    EXPECT_TRUE(onlyWithin(save(), upperFields()));

    // A longer text is cut at a character boundary inside the field.
    load(spvmnRecord());
    // 63 letters and a two-byte character make 65 bytes for a field of 64. The character is
    // dropped whole, so the last byte is a NUL and not half a character, and the next entry stays
    // untouched.
    page->channelIdEdit()->setText(QString(63, QLatin1Char('x')) + QString::fromUtf8("\xC3\xA9"));
    const QByteArray sent = save();
    EXPECT_EQ(sent.mid(P::kChannelIds, 64), QByteArray(63, 'x') + QByteArray(1, '\0'));
    EXPECT_EQ(sent.mid(P::kChannelIds + 64, 64), loaded.mid(P::kChannelIds + 64, 64));
}

TEST_F(SpvmnTest, TheSipRowShowsByItsAbilityAndIsReadOnly)
{
    load(spvmnRecord());
    // isVisibleTo tells whether the widget would show if the page were shown, so the page itself
    // need not be on screen.
    EXPECT_FALSE(page->sipEdit()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->findChild<QLabel *>("labelSip")->isVisibleTo(page.get()));
    // The load applies the ability, so the row appears only after another one.
    ability.Flags[P::kSipAbility] = 1;
    load(spvmnRecord());
    EXPECT_TRUE(page->sipEdit()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->sipEdit()->isReadOnly());
    EXPECT_TRUE(page->sipEdit()->text().isEmpty());
}

TEST_F(SpvmnTest, ClearingEnableDisablesEveryOtherWidget)
{
    load(spvmnRecord());
    page->enableCheck()->setChecked(false);
    // The switch itself stays enabled, as the page could not be turned on again otherwise.
    EXPECT_TRUE(page->enableCheck()->isEnabled());
    EXPECT_FALSE(page->channelCombo()->isEnabled());
    EXPECT_FALSE(page->serverAddressEdit()->isEnabled());
    page->enableCheck()->setChecked(true);
    EXPECT_TRUE(page->channelCombo()->isEnabled());
    EXPECT_TRUE(page->serverAddressEdit()->isEnabled());
    const QByteArray sent = save();
    EXPECT_EQ(sent[P::kEnable], 1);
}

// ---------------------------------------------------------------- Alarm centre

// How many slots a list's change of item reaches. The member pointer is
// taken through a derived class (where the protected member is reachable)
// and applied to the list itself, which is no ComboPeek.
struct ComboPeek : QComboBox
{
    static int switchReceivers(QComboBox *combo)
    {
        int (QObject::*count)(const char *) const = &ComboPeek::receivers;
        // The signature selects the int overload of the signal; connections to another overload
        // are not counted.
        return (combo->*count)(SIGNAL(currentIndexChanged(int)));
    }
};

class AlarmCenterTest : public NetPageTest<CNetAlarmCenterConfig>
{
protected:
    using P = CNetAlarmCenterConfig;
    static constexpr int kEntry = P::kEntryLength;

    // Entry 0 "A", 1 "NONE", 2 "B", 3 and 4 "NONE"; the rest noise.
    static QByteArray centreRecord()
    {
        RecordBuilder b(noise(P::kLength));
        const char *names[] = { "A", "NONE", "B", "NONE", "NONE" };
        for (int e = 0; e < 5; ++e) {
            b.text(e * kEntry + P::kName, names[e], 67)
                .byte(e * kEntry + P::kEnable, 1)
                .text(e * kEntry + P::kServer, QByteArray("10.0.0.").append(QByteArray::number(e + 1)).constData(), 68)
                .i32(e * kEntry + P::kPort, 7000 + e)
                .byte(e * kEntry + P::kAlarmReport, 1)
                .byte(e * kEntry + P::kLogReport, 0);
        }
        return b.bytes();
    }
    // What the operator types: the field reports an edit.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setText(text);
        edit->setModified(true);
    }
    static std::pair<int, int> entry(int e) { return { e * kEntry, (e + 1) * kEntry }; }
};

TEST_F(AlarmCenterTest, NoneEntriesGetNoItemAndItemsEditTheirOwnEntries)
{
    load(centreRecord());
    EXPECT_EQ(itemTexts(page->protocolCombo()), (QStringList { "A", "B" }));
    EXPECT_EQ(page->serverEdit()->text(), "10.0.0.1");
    EXPECT_EQ(page->portEdit()->text(), "7000");
    // Item 1 is "B", which is entry 2, because entry 1 is "NONE" and gets no item. The save must
    // write to entry 2 and leave entry 1 alone.
    page->protocolCombo()->setCurrentIndex(1);
    EXPECT_EQ(page->serverEdit()->text(), "10.0.0.3");
    EXPECT_EQ(page->portEdit()->text(), "7002");
    page->logReportCheck()->setChecked(true);
    page->portEdit()->setText("7102");
    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(i32At(sent, 2 * kEntry + P::kPort), 7102);
    EXPECT_EQ(sent[2 * kEntry + P::kLogReport], 1);
    EXPECT_TRUE(changedOnlyWithin(sent,
        { { 2 * kEntry + P::kPort, 2 * kEntry + P::kPort + 4 },
            { 2 * kEntry + P::kLogReport, 2 * kEntry + P::kLogReport + 1 } }));
}

TEST_F(AlarmCenterTest, EditsSurviveSwitchingAndOneSaveSendsThemAll)
{
    // Shown and loaded several times: each change still runs one switch.
    page->resize(700, 400);
    // A page that connected its combo on each show or load would run the switch several times per
    // change and could store the fields into the wrong entry. The count of receivers must still be
    // 1 afterwards.
    for (int i = 0; i < 3; ++i) {
        page->show();
        load(centreRecord());
        page->hide();
    }
    page->show();
    load(centreRecord());
    EXPECT_EQ(ComboPeek::switchReceivers(page->protocolCombo()), 1);
    type(page->serverEdit(), "192.168.0.10");
    page->protocolCombo()->setCurrentIndex(1);
    page->portEdit()->setText("9002");
    // Entry 2 is switched off while it is shown; its server field must be disabled again when it
    // comes back, though entry 0 in between is on.
    page->enableCheck()->setChecked(false);
    page->protocolCombo()->setCurrentIndex(0);
    EXPECT_EQ(page->serverEdit()->text(), "192.168.0.10");
    page->protocolCombo()->setCurrentIndex(1);
    EXPECT_EQ(page->portEdit()->text(), "9002");
    EXPECT_FALSE(page->enableCheck()->isChecked());
    EXPECT_FALSE(page->serverEdit()->isEnabled());
    page->protocolCombo()->setCurrentIndex(0);

    const QByteArray sent = save();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(textAt(sent, P::kServer, 68), "192.168.0.10");
    EXPECT_EQ(i32At(sent, 2 * kEntry + P::kPort), 9002);
    EXPECT_EQ(sent[2 * kEntry + P::kEnable], 0);
    // One save carries the edits of both entries: the server of entry 0, and the enable byte and
    // port of entry 2.
    EXPECT_TRUE(changedOnlyWithin(sent,
        { { P::kServer, P::kServer + 68 }, { 2 * kEntry, 2 * kEntry + 1 },
            { 2 * kEntry + P::kPort, 2 * kEntry + P::kPort + 4 } }));
}

TEST_F(AlarmCenterTest, AllNoneGivesAnEmptyListAndSavesEntryZero)
{
    RecordBuilder b(centreRecord());
    for (int e = 0; e < 5; ++e)
        b.text(e * kEntry + P::kName, "NONE", 67);
    // A port above 65535 is shown and sent back unaltered, unlike on the FTP page, which cuts it
    // to 65535.
    load(b.i32(P::kPort, 70000).bytes());
    EXPECT_EQ(page->protocolCombo()->count(), 0);
    EXPECT_EQ(page->portEdit()->text(), "70000") << "shown as the device sent it";
    EXPECT_EQ(changedOffsets(loaded, save()), std::vector<int> {});
    // The second save follows without a load, so the first needs its answer.
    answerSave(page.get());
    page->portEdit()->clear();
    EXPECT_EQ(i32At(save(), P::kPort), 0);
}

TEST_F(AlarmCenterTest, TheServerFieldTakesFourOctetsOfAtMost255)
{
    load(centreRecord());
    // Typed key by key: a digit that would make an octet above 255 (or a
    // letter) is refused, the rest is taken.
    const struct
    {
        const char *typed;
        const char *text;
        bool acceptable;
    } cases[] = {
        { "255.255.255.255", "255.255.255.255", true },
        { "192.168.1.10", "192.168.1.10", true },
        { "0.0.0.0", "0.0.0.0", true },
        { "256.1.1.1", "25.1.1.1", true },
        { "10.300.1.1", "10.30.1.1", true },
        { "1.2.3", "1.2.3", false },
        { "1a.2.3.4", "1.2.3.4", true },
        { "1.2.3.4.5", "1.2.3.45", true },
    };
    for (const auto &c : cases) {
        // Emptied before each case, as the keys are added to what the field holds. They arrive one
        // at a time, so each is accepted or refused on its own, which setText would not show.
        page->serverEdit()->clear();
        QTest::keyClicks(page->serverEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(page->serverEdit()->text(), QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(page->serverEdit()->hasAcceptableInput(), c.acceptable) << c.typed;
    }
    // Four octets of three digits and three dots make 15.
    EXPECT_EQ(page->serverEdit()->maxLength(), 15);
    // What the operator typed is stored; an address left alone goes back as
    // the device sent it.
    const QByteArray sent = save();
    EXPECT_EQ(textAt(sent, P::kServer, 68), "1.2.3.45");
}

TEST_F(AlarmCenterTest, AnAddressTheFieldCannotTakeGoesBackAsRead)
{
    load(RecordBuilder(centreRecord()).text(P::kServer, "alarm.centre.example", 68).bytes());
    // The port is edited so that the save has something to change; the host name was not typed
    // over and must stay byte for byte.
    page->portEdit()->setText("7100");
    const QByteArray sent = save();
    EXPECT_EQ(textAt(sent, P::kServer, 68), "alarm.centre.example");
    EXPECT_TRUE(changedOnlyWithin(sent, { { P::kPort, P::kPort + 4 } }));
}

// ---------------------------------------------------------------- Keyboard

class KeyBoardTest : public NetPageTest<CNetKeyBoardConfig>
{
protected:
    using P = CNetKeyBoardConfig;

    // Both lists are arrays of 32-byte names with a count before them; name slots beyond the
    // counts stay noise. The chosen names are stored as text and not as an index.
    static QByteArray keyboardRecord(const char *transfer = "UDP", const char *protocol = "KB-200")
    {
        RecordBuilder b(noise(P::kLength));
        b.byte(P::kEnable, 1)
            .text(P::kTransfer, transfer, 7)
            .i32(P::kPort, 9000)
            .text(P::kProtocol, protocol, 32)
            .i32(P::kAddress, 3)
            .i32(P::kTransferCount, 2)
            .i32(P::kProtocolCount, 3);
        const char *transfers[] = { "TCP", "UDP" };
        const char *protocols[] = { "KB-100", "KB-200", "Joy" };
        for (int i = 0; i < 2; ++i)
            b.text(P::kTransferNames + i * 32, transfers[i], 32);
        for (int i = 0; i < 3; ++i)
            b.text(P::kProtocolNames + i * 32, protocols[i], 32);
        return b.bytes();
    }
};

TEST_F(KeyBoardTest, ListsInStoredOrderWithAnExactMatchAndGoBackByteForByte)
{
    load(keyboardRecord());
    EXPECT_EQ(itemTexts(page->transferCombo()), (QStringList { "TCP", "UDP" }));
    EXPECT_EQ(page->transferCombo()->currentIndex(), 1);
    EXPECT_EQ(itemTexts(page->protocolCombo()), (QStringList { "KB-100", "KB-200", "Joy" }));
    EXPECT_EQ(page->protocolCombo()->currentIndex(), 1);
    EXPECT_EQ(page->portEdit()->text(), "9000");
    EXPECT_EQ(page->addressEdit()->text(), "3");
    const QByteArray unchanged = save();
    ASSERT_FALSE(unchanged.isEmpty());
    EXPECT_EQ(changedOffsets(loaded, unchanged), std::vector<int> {});
    answerSave(page.get());

    page->transferCombo()->setCurrentIndex(0);
    page->protocolCombo()->setCurrentIndex(2);
    page->portEdit()->setText("9100");
    page->addressEdit()->clear();
    const QByteArray sent = save();
    // From 8 to 48 lie 40 bytes, the sum of a 4-byte port, a 32-byte protocol name and a 4-byte
    // address.
    EXPECT_TRUE(changedOnlyWithin(sent, { { 0, 1 }, { P::kTransfer, P::kTransfer + 7 }, { 8, 48 } }));
    EXPECT_EQ(textAt(sent, P::kTransfer, 7), "TCP");
    EXPECT_EQ(textAt(sent, P::kProtocol, 32), "Joy");
    // "Joy" and its NUL take four bytes. The page writes no padding, so the other 28 bytes of the
    // field stay as read.
    EXPECT_EQ(sent.mid(P::kProtocol + 4, 28), loaded.mid(P::kProtocol + 4, 28)) << "the bytes behind the NUL";
    EXPECT_EQ(i32At(sent, P::kPort), 9100);
    EXPECT_EQ(i32At(sent, P::kAddress), 0);
}

TEST_F(KeyBoardTest, ANameNoItemMatchesShowsNoItemAndGoesBackAsRead)
{
    // The names differ from the items in case only, and that is enough for no match. Nothing is
    // selected, and the stored names are kept.
    load(keyboardRecord("udp", "kb-200"));
    EXPECT_EQ(page->transferCombo()->currentIndex(), -1);
    EXPECT_EQ(page->protocolCombo()->currentIndex(), -1);
    EXPECT_EQ(changedOffsets(loaded, save()), std::vector<int> {});

    const struct
    {
        int transferCount;
        int protocolCount;
        int transferItems;
        int protocolItems;
    } cases[] = { { 0, -1, 0, 0 }, { 40, 1000, 32, 32 }, { INT32_MIN, 2, 0, 2 } };
    // Counts from the device are limited to 0 to 32 for the lists: 40 and 1000 give 32 items, -1
    // and INT32_MIN none. The save still returns the counts as they were read.
    for (const auto &c : cases) {
        load(RecordBuilder(keyboardRecord())
                 .i32(P::kTransferCount, c.transferCount)
                 .i32(P::kProtocolCount, c.protocolCount)
                 .bytes());
        EXPECT_EQ(page->transferCombo()->count(), c.transferItems) << c.transferCount;
        EXPECT_EQ(page->protocolCombo()->count(), c.protocolItems) << c.protocolCount;
        const QByteArray sent = save();
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(changedOffsets(loaded, sent), std::vector<int> {}) << c.transferCount;
    }
}

TEST_F(KeyBoardTest, ATransferNameLongerThanSixBytesIsRefused)
{
    QByteArray record = keyboardRecord();
    // "SERIAL1" has seven bytes, and the field of seven must also hold a NUL. Instead of cutting
    // the name, the page sends nothing, shows a toast and keeps "UDP" in its record.
    record = RecordBuilder(record).text(P::kTransferNames + 32, "SERIAL1", 32).bytes();
    load(record);
    page->transferCombo()->setCurrentIndex(1);
    EXPECT_EQ(page->transferCombo()->currentText(), "SERIAL1");
    EXPECT_TRUE(save().isEmpty());
    EXPECT_FALSE(toast().isEmpty());
    EXPECT_EQ(textAt(QByteArray(page->configBuffer(), P::kLength), P::kTransfer, 7), "UDP");

    // A keyboard protocol of 32 bytes fills its field.
    const QByteArray full(32, 'K');
    // The protocol field may be full without a NUL, so 32 bytes are accepted here where the
    // transfer field refuses seven.
    load(RecordBuilder(keyboardRecord()).raw(P::kProtocolNames, full).bytes());
    page->protocolCombo()->setCurrentIndex(0);
    EXPECT_EQ(save().mid(P::kProtocol, 32), full);
}

TEST_F(KeyBoardTest, TheSwitchGatesTheFieldsWhichAreStillSaved)
{
    load(RecordBuilder(keyboardRecord()).byte(P::kEnable, 0).bytes());
    EXPECT_FALSE(page->transferCombo()->isEnabled()) << "a load applies the switch";
    EXPECT_FALSE(page->addressEdit()->isEnabled());
    page->enableCheck()->setChecked(true);
    EXPECT_TRUE(page->portEdit()->isEnabled());
    EXPECT_TRUE(page->protocolCombo()->isEnabled());
    page->enableCheck()->setChecked(false);
    EXPECT_FALSE(page->portEdit()->isEnabled());
    // Being disabled does not keep a field out of the save: the port set here is sent along with
    // the switch at 0.
    page->portEdit()->setText("9001");
    const QByteArray sent = save();
    EXPECT_EQ(sent[0], 0);
    EXPECT_EQ(i32At(sent, P::kPort), 9001);
}

// ---------------------------------------------------------------- 3G

class ThreeGTest : public NetPageTest<CNet3GConfig>
{
protected:
    using P = CNet3GConfig;

    // The stored type is one more than the item's position: 2 is "WCDMA" at index 1. The address
    // bytes are kept in the order they are shown, so 0a 40 01 02 reads 10.64.1.2.
    static QByteArray wirelessRecord(int type = 2)
    {
        return RecordBuilder(noise(P::kLength))
            .byte(P::kEnable, 1)
            .i32(P::kType, type)
            .text(P::kAccessPoint, "internet.m\xC3\xB3vil", 64)
            .text(P::kDialNumber, "*99#", 64)
            .text(P::kUser, "dial", 64)
            .text(P::kPassword, "pw", 64)
            .raw(P::kAddress, QByteArray("\x0a\x40\x01\x02", 4))
            .bytes();
    }
};

TEST_F(ThreeGTest, TheListAfterALoadAndTheStoredValues)
{
    // Before the first record the list still begins with "AUTO"; the load replaces it with the
    // types that can be stored.
    EXPECT_EQ(page->typeCombo()->itemText(0), "AUTO");
    load(wirelessRecord());
    EXPECT_EQ(itemTexts(page->typeCombo()), (QStringList { "TD-SCDMA", "WCDMA", "CDMA1X", "GPRS", "EVDO" }));
    EXPECT_EQ(page->typeCombo()->currentIndex(), 1);
    EXPECT_EQ(page->accessPointEdit()->text(), QString::fromUtf8("internet.m\xC3\xB3vil"));
    EXPECT_EQ(page->dialNumberEdit()->text(), "*99#");
    EXPECT_EQ(page->passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->addressEdit()->ipText(), "10.64.1.2");
    EXPECT_EQ(changedOffsets(loaded, save()), std::vector<int> {});

    // With this ability the load adds a sixth item, "4G", for the stored type 6.
    ability.Flags[P::k4GAbility] = 1;
    load(wirelessRecord(6));
    EXPECT_EQ(page->typeCombo()->count(), 6);
    EXPECT_EQ(page->typeCombo()->currentText(), "4G");
}

TEST_F(ThreeGTest, AStoredTypeTheListCannotShowGoesBackAsRead)
{
    // 6 has no item without the 4G ability, and 0, 9 and -1 have none in any list. All four must
    // survive a save instead of turning into the type of some item.
    for (int type : { 6, 0, 9, -1 }) {
        load(wirelessRecord(type));
        EXPECT_EQ(page->typeCombo()->currentIndex(), -1) << type;
        EXPECT_EQ(i32At(save(), P::kType), type);
    }
    load(wirelessRecord(6));
    page->typeCombo()->setCurrentIndex(3);
    EXPECT_EQ(i32At(save(), P::kType), 4);
}

TEST_F(ThreeGTest, ATypeChangeBringsItsAccessPointAndDialNumber)
{
    ability.Flags[P::k4GAbility] = 1;
    load(wirelessRecord(1));
    const struct
    {
        int position;
        const char *accessPoint;
        const char *dial;
    } cases[] = {
        { 1, "3gnet", "*99#" }, { 0, "cmnet", "*99***1#" }, { 2, "ChinaNet", "#777" },
        { 5, "ChinaNet", "#777" }, // "4G" leaves both
    };
    // The first case is position 1 because the record starts on 0, and choosing the current item
    // would change nothing. "4G" comes last, so what it leaves in place are the values of the case
    // before it.
    for (const auto &c : cases) {
        page->typeCombo()->setCurrentIndex(c.position);
        EXPECT_EQ(page->accessPointEdit()->text(), c.accessPoint) << c.position;
        EXPECT_EQ(page->dialNumberEdit()->text(), c.dial) << c.position;
    }
    EXPECT_EQ(page->userEdit()->text(), "dial");
    const QByteArray sent = save();
    EXPECT_EQ(i32At(sent, P::kType), 6);
    EXPECT_EQ(textAt(sent, P::kAccessPoint, 64), "ChinaNet");
    // "ChinaNet" and "#777" with their NULs take 9 and 5 bytes. The longer "*99***1#" of an
    // earlier case must not be in the record: only the texts shown at the save are written.
    EXPECT_TRUE(changedOnlyWithin(
        sent, { { 4, 8 }, { P::kAccessPoint, P::kAccessPoint + 9 }, { P::kDialNumber, P::kDialNumber + 5 } }));
}

TEST_F(ThreeGTest, TheAddressIsNeverEditableAndTheSwitchGatesTheRest)
{
    load(RecordBuilder(wirelessRecord()).byte(P::kEnable, 0).bytes());
    EXPECT_FALSE(page->typeCombo()->isEnabled());
    EXPECT_FALSE(page->accessPointEdit()->isEnabled());
    // Off with the switch like the other fields, but still disabled once the switch is on, as
    // checked below.
    EXPECT_FALSE(page->addressEdit()->part(0)->isEnabled());
    page->enableCheck()->setChecked(true);
    EXPECT_TRUE(page->typeCombo()->isEnabled());
    EXPECT_TRUE(page->passwordEdit()->isEnabled());
    EXPECT_FALSE(page->addressEdit()->part(0)->isEnabled());
    // Emptying the field writes a single NUL at its start; the "ial" of the old "dial" stays
    // behind it.
    page->userEdit()->clear();
    const QByteArray sent = save();
    EXPECT_EQ(sent[0], 1);
    EXPECT_EQ(sent[P::kUser], 0);
    EXPECT_EQ(sent.mid(P::kUser + 1, 63), loaded.mid(P::kUser + 1, 63)) << "the rest of the field as read";
    EXPECT_EQ(sent.mid(P::kAddress, 4), loaded.mid(P::kAddress, 4));
}

} // namespace
