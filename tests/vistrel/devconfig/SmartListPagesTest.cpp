// The blur-check and face detection pages on their own (their tab container
// comes later): the linkage as lists, shared by both, then each page's own
// fields. Records are built byte by byte and fed as the configuration window
// feeds them.
#include "ConfigFrameTestSupport.h"

#include "devconfig/alarm/CAlarmLinkagePanel.h"
#include "devconfig/alarm/CSetSoundPlayType.h"
#include "devconfig/smart/CBlurCheckAlarmConfig.h"
#include "devconfig/smart/CFaceDetectConfig.h"
#include "devconfig/smart/CFaceDetectSelectAreaConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

#include <cstring>
#include <memory>

namespace {

// Where each record keeps its linkage block.
template <typename Page> struct ListPageTraits;
// The head takes 24 bytes on both pages and the page's own fields follow it. Here those are two
// 32-bit numbers at 24 and 28, so the block starts at 32.
template <> struct ListPageTraits<CBlurCheckAlarmConfig>
{
    static constexpr int kBlock = 32;
};
// The page's own part is the 16-byte detection area at 24 to 39, which puts the block 8 bytes
// later than on the blur-check page.
template <> struct ListPageTraits<CFaceDetectConfig>
{
    static constexpr int kBlock = 40;
};

// Offsets inside the linkage block.
enum : int {
    // These are relative to the block, so a test adds kBlock before it touches a record. Each flag
    // list has one byte per item and 128 bytes in all: the record channels end at 0x07F, and the
    // delay follows at 0x080.
    kRecordChannels = 0x000,
    kRecordDelay = 0x080,
    kTourChannels = 0x084,
    kSnapChannels = 0x104,
    kOutputs = 0x184,
    kOutDelay = 0x288,
    // One entry per channel, 8 bytes each: a 32-bit action, then its 32-bit number. Channel 3 is
    // therefore at kPtz + 16, with its number at kPtz + 20.
    kPtz = 0x28C,
    kRecordOn = 0x924,
    kOutOn = 0x927,
    kPtzOn = 0x928,
    kShowMessage = 0x929,
    kSendEmail = 0x92A,
    kBeep = 0x92C,
    kVoice = 0x92D,
    kWriteLog = 0x930,
    kVoiceId = 0x9F8,
};

// Returning the items in order lets one comparison check the count, the order and the wording of a
// list.
QStringList texts(const QComboBox *box)
{
    QStringList all;
    for (int i = 0; i < box->count(); ++i)
        all << box->itemText(i);
    return all;
}

// Drives one page without the configuration window: a test builds a record, load() hands it over
// as a device answer, widgets are read or changed by object name, and save() runs the page's save.
// The results are then read from the page's own buffer. The pages take their login, channel,
// device type and abilities from globals, which the fixture sets before each test.
template <typename Page> class ListPageTest : public ConfigFrameTest
{
protected:
    static constexpr long kLogin = 5;
    static constexpr int kBlock = ListPageTraits<Page>::kBlock;

    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        savedAbility = g_deviceAbility;
        std::memset(&ability, 0, sizeof ability);
        // The globals are in place before the page is built, so both its constructor and later
        // loads run against this zeroed ability. A test may still change a flag or the device
        // type, as long as it does so before the load that should see it.
        g_deviceAbility = &ability;
        g_configLogin = kLogin;
        g_configChannel = 1;
        g_configDeviceType = 0;
        page = std::make_unique<Page>();
        // Notes the dialog instead of running it, so a test does not stop in a dialog that nobody
        // closes.
        page->linkage()->setDialogRunner([this](QWidget *dialog) { dialogsRun << dialog; });
    }
    void TearDown() override
    {
        // The page goes first, while the global still points at this fixture's ability. The old
        // pointer is then put back because the ability is a member and dies with the fixture.
        page.reset();
        g_deviceAbility = savedAbility;
        g_configChannel = 0;
        ConfigFrameTest::TearDown();
    }

    // Every linkage supported, `channels` channels, 2 outputs, valid delays,
    // enabled.
    static RecordBuilder record(int channels = 4)
    {
        RecordBuilder r(Page::kLength);
        // These switches make the linkage rows available; clearing byte 1, for example, hides the
        // record row. Byte 6 is left at 0, so a face detection test that wants the "Voice" item
        // has to set it.
        for (int i = 0; i < 6; ++i)
            r.byte(i, 1);
        r.i32(8, channels).i32(16, 2).byte(20, 1);
        // Both delays lie inside the limits that a save checks, 10 to 300 for recording and 10 to
        // 3000 for outputs, so an untouched record can be saved.
        r.i32(kBlock + kRecordDelay, 30).i32(kBlock + kOutDelay, 20);
        r.byte(kBlock + kPtzOn, 1); // every save writes it
        return r;
    }
    void load(const QByteArray &bytes, int valid = 1)
    {
        // The page is given its own buffer as the answer, so the bytes must be copied there first,
        // and they must not exceed Page::kLength. Login and channel match the globals, which is
        // what makes the page take the answer as its own.
        std::memcpy(page->configBuffer(), bytes.constData(), size_t(bytes.size()));
        page->onUpdateConfig(Page::kConfigId, kLogin, g_configChannel, page->configBuffer(), valid);
    }
    bool save()
    {
        // The spy lives for one call, so earlier saves do not count. False means the page refused
        // to save. The success result is reported only after a real save, which completes the
        // exchange and lets a test save again.
        QSignalSpy saved(page.get(), &CConfigPageBase::saveConfig);
        page->onSaveConfig();
        const bool out = saved.count() == 1;
        if (out)
            page->onNotifySavedResult(Page::kConfigId, 1);
        return out;
    }
    // Copies the page's buffer, which holds the outgoing record after a successful save. Being a
    // deep copy, it does not change with a later load.
    QByteArray sent() const { return QByteArray(page->configBuffer(), Page::kLength); }
    int32_t i32At(int offset) const
    {
        int32_t v = 0;
        std::memcpy(&v, page->configBuffer() + offset, 4);
        return v;
    }
    uint8_t byteAt(int offset) const { return uint8_t(page->configBuffer()[offset]); }
    // A missing widget is recorded as a failure and null is returned, because ASSERT macros cannot
    // be used in a function that returns a value. Callers that dereference the result rely on the
    // name being right.
    template <typename W> W *w(const char *name) const
    {
        W *found = page->template findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool shown(const char *name) const
    {
        // Uses isHidden() because most tests never show the page, and isVisible() would then be
        // false for every child. It sees only the widget's own hidden state, not that of a parent.
        QWidget *widget = w<QWidget>(name);
        return widget && !widget->isHidden();
    }

    Tesra_DeviceAbility ability {};
    Tesra_DeviceAbility *savedAbility = nullptr;
    std::unique_ptr<Page> page;
    QList<QWidget *> dialogsRun;
};

// Each test of this suite runs once per page type. The base class depends on the type parameter,
// so the tests must reach its members through this->.
template <typename Page> class ComboLinkageTest : public ListPageTest<Page>
{
};
using Pages = ::testing::Types<CBlurCheckAlarmConfig, CFaceDetectConfig>;
TYPED_TEST_SUITE(ComboLinkageTest, Pages);

TYPED_TEST(ComboLinkageTest, SaveWithoutEditsSendsTheRecordBack)
{
    const int b = this->kBlock;
    RecordBuilder r = this->record();
    // The switch bytes are set to agree with the ticked lists. A save that works them out again
    // then gives the same values, and a difference can only come from a lost or altered field.
    r.byte(b + kRecordChannels + 1, 1).byte(b + kRecordOn, 1).byte(b + kOutputs, 1).byte(b + kOutOn, 1);
    r.byte(b + kPtzOn, 1).i32(b + kPtz + 8, 2).i32(b + kPtz + 12, 7).byte(b + kSendEmail, 1);
    // Bytes with no widget of their own: one near the switches, the one right after the 128 output
    // flags (0x184 + 0x80 = 0x204), and one in the head. They must survive the save.
    r.byte(b + 0x933, 0x44).byte(b + 0x204, 0x45).byte(21, 0x46);
    this->load(r.bytes());
    ASSERT_TRUE(this->save());
    EXPECT_EQ(changedOffsets(r.bytes(), this->sent()), std::vector<int> {});
}

// One check box serves the whole list and always stands for the selected item. Ticking it at index
// 2 renames that item and sets flag 2; moving to index 1 must show that channel's own unticked
// state without clearing the tick left behind.
TYPED_TEST(ComboLinkageTest, TickingTheSelectedChannelMarksItsItemAndFlag)
{
    this->load(this->record().bytes());
    QComboBox *list = this->template w<QComboBox>("comboBoxRecordChannel");
    QCheckBox *check = this->template w<QCheckBox>("checkBoxEnableRecord");
    EXPECT_EQ(texts(list), (QStringList { "Channel1", "Channel2", "Channel3", "Channel4" }));
    list->setCurrentIndex(2);
    check->setChecked(true);
    EXPECT_EQ(list->itemText(2), QStringLiteral("Channel3 Enable"));
    list->setCurrentIndex(1);
    EXPECT_FALSE(check->isChecked());
    list->setCurrentIndex(2);
    EXPECT_TRUE(check->isChecked());
    ASSERT_TRUE(this->save());
    EXPECT_EQ(this->byteAt(this->kBlock + kRecordChannels + 2), 1);
    EXPECT_EQ(this->byteAt(this->kBlock + kRecordOn), 1);
}

// Of the channel flags 3, 10 and 127 only 3 belongs to a four-channel device, so it alone comes
// back. The two outputs work the same way: flag 1 stays and flag 5 is dropped.
TYPED_TEST(ComboLinkageTest, EveryListIsWrittenAsOneHundredTwentyEightFlagsOnePerItem)
{
    const int b = this->kBlock;
    RecordBuilder r = this->record(4);
    // Flags past the four channels: not the device's channels, sent as 0.
    for (int offset : { kRecordChannels, kTourChannels, kSnapChannels })
        r.byte(b + offset + 3, 1).byte(b + offset + 10, 1).byte(b + offset + 127, 1);
    r.byte(b + kOutputs + 1, 1).byte(b + kOutputs + 5, 1);
    this->load(r.bytes());
    ASSERT_TRUE(this->save());
    for (int offset : { kRecordChannels, kTourChannels, kSnapChannels }) {
        for (int i = 0; i < 128; ++i)
            EXPECT_EQ(this->byteAt(b + offset + i), i == 3 ? 1 : 0) << offset << " " << i;
    }
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(this->byteAt(b + kOutputs + i), i == 1 ? 1 : 0) << i;
}

TYPED_TEST(ComboLinkageTest, AnUnknownPtzActionIsShownAsNoneAndSavedBack)
{
    const int b = this->kBlock;
    RecordBuilder r = this->record();
    // Channel 1 gets action 5, which the action list does not offer, with number 7. Channel 3 gets
    // Cruise (2) with number 9. Channels 2 and 4 stay at zero.
    r.i32(b + kPtz, 5).i32(b + kPtz + 4, 7).i32(b + kPtz + 16, 2).i32(b + kPtz + 20, 9);
    this->load(r.bytes());
    QComboBox *channels = this->template w<QComboBox>("comboBoxPTZActivitionChannel");
    QComboBox *action = this->template w<QComboBox>("comboBoxPTZActionOpr");
    EXPECT_EQ(
        texts(channels), (QStringList { "Channel1-None-7", "Channel2-None", "Channel3-Cruise-9", "Channel4-None" }));
    // Channel 1 is selected after the load. Its unknown action selects nothing in the action list,
    // although the channel's label says None and still carries the 7.
    EXPECT_EQ(action->currentIndex(), -1);
    EXPECT_FALSE(this->shown("lineEditPTZActivitionParam"));

    // Cruise 9 on channel 3: None keeps the number, Cruise again shows it.
    channels->setCurrentIndex(2);
    action->setCurrentIndex(0);
    EXPECT_EQ(channels->itemText(2), QStringLiteral("Channel3-None"));
    EXPECT_FALSE(this->shown("lineEditPTZActivitionParam"));
    action->setCurrentIndex(2);
    EXPECT_EQ(channels->itemText(2), QStringLiteral("Channel3-Cruise-9"));
    ASSERT_TRUE(this->save());
    // Editing channel 3 must not disturb channel 1, whose unknown action is sent back as 5 and not
    // as the None its label shows.
    EXPECT_EQ(this->i32At(b + kPtz), 5);
    EXPECT_EQ(this->i32At(b + kPtz + 4), 7);
    EXPECT_EQ(this->i32At(b + kPtz + 16), 2);
    EXPECT_EQ(this->i32At(b + kPtz + 20), 9);
}

// The value 2 matches neither the off nor the on item, so the list is left without a selection.
// That state is saved as 1: an odd nonzero value still counts as on, but the number itself is not
// kept.
TYPED_TEST(ComboLinkageTest, ASwitchByteOtherThanZeroOrOneShowsNothingAndSavesOne)
{
    const int b = this->kBlock;
    RecordBuilder r = this->record();
    r.byte(b + kSendEmail, 2).byte(b + kWriteLog, 7);
    this->load(r.bytes());
    EXPECT_EQ(this->template w<QComboBox>("comboBoxSendEmail")->currentIndex(), -1);
    ASSERT_TRUE(this->save());
    EXPECT_EQ(this->byteAt(b + kSendEmail), 1);
    EXPECT_EQ(this->byteAt(b + kWriteLog), 1);
}

TYPED_TEST(ComboLinkageTest, DelaysOfShownRowsAreCheckedWithTheirToasts)
{
    struct Case
    {
        int recordDelay, outDelay;
        const char *toast;
    };
    // Both limits are inclusive at both ends: 10 with 10 and 300 with 3000 are saved, while one
    // step outside is refused. A null toast marks the cases that must save.
    for (const Case &c : { Case { 30, 9, "The time of alarmout delay must be more than the 10!" },
             Case { 30, 3001, "The time of alarmout delay must be less than the 3000!" },
             Case { 9, 20, "The time of record delay must be more than the 10!" },
             Case { 301, 20, "The time of record delay must be less than the 300!" }, Case { 300, 3000, nullptr },
             Case { 10, 10, nullptr } }) {
        // Drops the message box of the previous case, so its text cannot pass for this one's.
        FancyMessageBox::destroyInstance();
        RecordBuilder r = this->record();
        r.i32(this->kBlock + kRecordDelay, c.recordDelay).i32(this->kBlock + kOutDelay, c.outDelay);
        this->load(r.bytes());
        EXPECT_EQ(this->save(), c.toast == nullptr) << c.recordDelay << " " << c.outDelay;
        if (c.toast)
            EXPECT_EQ(this->toast(), QString::fromLatin1(c.toast));
    }
}

TYPED_TEST(ComboLinkageTest, AHiddenRecordRowsDelayIsNeitherCheckedNorRewritten)
{
    RecordBuilder r = this->record();
    // A delay of 0 would be refused if the row were shown. Here it must neither stop the save nor
    // be raised to a legal value.
    r.byte(1, 0).i32(this->kBlock + kRecordDelay, 0).byte(this->kBlock + kRecordChannels + 1, 1);
    this->load(r.bytes());
    EXPECT_FALSE(this->shown("lineEditRecordDelay"));
    EXPECT_TRUE(this->save());
    EXPECT_EQ(this->i32At(this->kBlock + kRecordDelay), 0);
    EXPECT_EQ(this->byteAt(this->kBlock + kRecordChannels + 1), 1) << "the hidden list is still saved";
}

TYPED_TEST(ComboLinkageTest, UncheckingEnableGreysEveryOtherWidget)
{
    RecordBuilder r = this->record();
    r.byte(20, 0);
    this->load(r.bytes());
    // The enable box stays usable when all else is grey, since it is the way to switch the page on
    // again.
    EXPECT_TRUE(this->template w<QWidget>("checkBoxEnable")->isEnabled());
    EXPECT_FALSE(this->template w<QWidget>("comboBoxRecordChannel")->isEnabled());
    EXPECT_FALSE(this->template w<QWidget>("lineEditAlarmOutDelay")->isEnabled());
    this->template w<QCheckBox>("checkBoxEnable")->setChecked(true);
    EXPECT_TRUE(this->template w<QWidget>("comboBoxRecordChannel")->isEnabled());
    ASSERT_TRUE(this->save());
    EXPECT_EQ(this->byteAt(20), 1);
}

TYPED_TEST(ComboLinkageTest, AnswersForAnotherChannelChangeNothing)
{
    this->load(this->record(4).bytes());
    RecordBuilder other = this->record(9);
    // The buffer is overwritten as it would be by a real answer, here with nine channels. Only the
    // channel argument, 2 instead of the bound 1, tells the page to ignore it, so the list keeps
    // its four items.
    std::memcpy(this->page->configBuffer(), other.bytes().constData(), size_t(other.bytes().size()));
    this->page->onUpdateConfig(TypeParam::kConfigId, this->kLogin, 2, this->page->configBuffer(), 1);
    EXPECT_EQ(this->template w<QComboBox>("comboBoxRecordChannel")->count(), 4);
}

// --- blur check -----------------------------------------------------------

using BlurTest = ListPageTest<CBlurCheckAlarmConfig>;

TEST_F(BlurTest, LevelAndFrequencyPassThrough)
{
    RecordBuilder r = record();
    r.i32(24, 9).i32(28, 12345);
    load(r.bytes());
    EXPECT_EQ(w<QLineEdit>("lineEditLevel")->text(), QStringLiteral("9"));
    EXPECT_EQ(w<QLineEdit>("lineEditCheckFrequency")->text(), QStringLiteral("12345"));
    ASSERT_TRUE(save());
    EXPECT_EQ(i32At(24), 9);
    EXPECT_EQ(i32At(28), 12345);
    // Neither field has a range check here, and text that is not a number, or is empty, is saved
    // as 0 without stopping the save. Text set from code also bypasses any input validator.
    w<QLineEdit>("lineEditCheckFrequency")->setText(QStringLiteral("abc"));
    w<QLineEdit>("lineEditLevel")->setText(QString());
    ASSERT_TRUE(save());
    EXPECT_EQ(i32At(24), 0);
    EXPECT_EQ(i32At(28), 0);
}

// With no outputs, the nine-apart flags, which lie all over the 128 bytes, and the output switch
// are all cleared, while the delay of 0 is left as it is. The face detection page treats the same
// situation differently and leaves the whole part untouched.
TEST_F(BlurTest, NoOutputsSendsEveryOutputFlagOffWithoutCheckingTheDelay)
{
    RecordBuilder r = record();
    r.i32(16, 0).i32(kBlock + kOutDelay, 0).byte(kBlock + kOutOn, 1);
    for (int i = 0; i < 128; i += 9)
        r.byte(kBlock + kOutputs + i, 1);
    load(r.bytes());
    EXPECT_FALSE(shown("comboBoxAlarmOutChannel"));
    EXPECT_EQ(w<QComboBox>("comboBoxAlarmOutChannel")->count(), 0);
    ASSERT_TRUE(save());
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(byteAt(kBlock + kOutputs + i), 0) << i;
    EXPECT_EQ(byteAt(kBlock + kOutOn), 0);
    EXPECT_EQ(i32At(kBlock + kOutDelay), 0);
}

// The widgets must exist and be hidden: a name that finds nothing is a failure in shown() as well.
TEST_F(BlurTest, OwnButtonsAndChannelChoiceStayHidden)
{
    load(record().bytes());
    for (const char *name :
        { "toolButtonApply", "toolButtonOK", "toolButtonCancel", "comboBoxChannel", "labelChannel" })
        EXPECT_FALSE(shown(name)) << name;
}

TEST_F(BlurTest, TheBuzzerFollowsAbilityByte105AndAHiddenOneKeepsItsByte)
{
    RecordBuilder r = record();
    r.byte(kBlock + kBeep, 1).byte(kBlock + kVoice, 1).i32(kBlock + kVoiceId, 44);
    load(r.bytes());
    EXPECT_TRUE(shown("comboBoxBuzzer"));
    // The voice byte and voice id are set although this test edits only the buzzer, to show that a
    // buzzer change leaves them alone.
    w<QComboBox>("comboBoxBuzzer")->setCurrentIndex(0);
    ASSERT_TRUE(save());
    EXPECT_EQ(byteAt(kBlock + kBeep), 0);
    EXPECT_EQ(byteAt(kBlock + kVoice), 1);
    EXPECT_EQ(i32At(kBlock + kVoiceId), 44);

    // The flag works the other way round: nonzero takes the buzzer away. The value 2 is telling,
    // because a visible switch would turn it into 1 on saving, so getting 2 back proves that the
    // hidden row was skipped.
    ability.Flags[105] = 1;
    r.byte(kBlock + kBeep, 2);
    load(r.bytes());
    EXPECT_FALSE(shown("comboBoxBuzzer"));
    ASSERT_TRUE(save());
    EXPECT_EQ(byteAt(kBlock + kBeep), 2);
}

TEST_F(BlurTest, DeviceTypeTwoHidesTheMessageRowButKeepsItsByte)
{
    g_configDeviceType = 2;
    RecordBuilder r = record();
    r.byte(kBlock + kShowMessage, 1);
    load(r.bytes());
    EXPECT_FALSE(shown("comboBoxShowMessage"));
    ASSERT_TRUE(save());
    EXPECT_EQ(byteAt(kBlock + kShowMessage), 1);
}

// --- face detection -------------------------------------------------------

using FaceTest = ListPageTest<CFaceDetectConfig>;

TEST_F(FaceTest, TheAreaGoesToTheDialogAndBackUnchanged)
{
    RecordBuilder r = record();
    // A negative value and the largest 32-bit one show that the area passes through the dialog
    // without being clamped when nobody edits it.
    r.i32(24, 100).i32(28, -5).i32(32, 8192).i32(36, 0x7fffffff);
    load(r.bytes());
    char area[16];
    page->areaDialog()->getArea(area);
    EXPECT_EQ(QByteArray(area, 16), r.bytes().mid(24, 16));
    ASSERT_TRUE(save());
    EXPECT_EQ(sent().mid(24, 16), r.bytes().mid(24, 16));
}

TEST_F(FaceTest, APictureOpensTheAreaDialogOnlyWhileThePageShows)
{
    // This is the page's own runner, separate from the linkage panel's that SetUp replaced.
    page->setDialogRunner([this](QWidget *dialog) { dialogsRun << dialog; });
    load(record().bytes());
    QSignalSpy asked(page.get(), &CFaceDetectConfig::catchPicture);
    page->areaButton()->click();
    EXPECT_EQ(asked.count(), 1);
    // No such picture exists, so the second half also shows that the dialog opens whether or not
    // the file can be loaded.
    page->onUpdateCapturePic(QStringLiteral("/nowhere/picture.jpg"));
    EXPECT_TRUE(dialogsRun.isEmpty()) << "the page is hidden";
    page->show();
    QApplication::processEvents();
    load(record().bytes());
    page->onUpdateCapturePic(QStringLiteral("/nowhere/picture.jpg"));
    ASSERT_EQ(dialogsRun.size(), 1);
    EXPECT_EQ(dialogsRun.front(), static_cast<QWidget *>(page->areaDialog()));
}

TEST_F(FaceTest, NoOutputsSkipsTheWholeAlarmOutPart)
{
    RecordBuilder r = record();
    // The delay of 3 is below the limit and flag 4 belongs to no output, yet the save must succeed
    // and return every one of these bytes as received.
    r.i32(16, 0).i32(kBlock + kOutDelay, 3).byte(kBlock + kOutOn, 1).byte(kBlock + kOutputs + 4, 1);
    load(r.bytes());
    EXPECT_FALSE(shown("lineEditAlarmOutDelay"));
    ASSERT_TRUE(save());
    EXPECT_EQ(changedOffsets(r.bytes(), sent()), std::vector<int> {});
}

TEST_F(FaceTest, SoundItemsFollowAbilityByte105AndHeadByte6)
{
    struct Case
    {
        bool noBeep;
        bool voice;
        QStringList items;
    };
    for (const Case &c : { Case { false, true, { "OFF", "Beep", "Voice" } }, Case { true, true, { "OFF", "Voice" } },
             Case { false, false, { "OFF", "Beep" } }, Case { true, false, { "OFF" } } }) {
        // A set flag removes "Beep" and a set head byte 6 adds "Voice", independently of each
        // other. "OFF" is always first, so the index of "Voice" is 2 or 1 depending on the flag,
        // and code must not assume a fixed one.
        ability.Flags[105] = c.noBeep ? 1 : 0;
        RecordBuilder r = record();
        r.byte(6, c.voice ? 1 : 0);
        load(r.bytes());
        EXPECT_EQ(texts(w<QComboBox>("comboBoxAlarmSound")), c.items) << c.noBeep << c.voice;
    }
    // Without "Beep", "Voice" is index 1 and shows the voice row.
    ability.Flags[105] = 1;
    RecordBuilder r = record();
    // The voice list starts with its count at 2604. Each entry is a 4-byte id and a 152-byte name,
    // 156 bytes together, so a second id is at 2608 + 156 = 2764.
    r.byte(6, 1).i32(2604, 1).i32(2608, 550).text(2612, "Custom", 152);
    load(r.bytes());
    w<QComboBox>("comboBoxAlarmSound")->setCurrentIndex(1);
    EXPECT_TRUE(shown("comboBoxSoundPlayType"));
    // Asks whether the button would show if the page did, since the page itself is never shown
    // here. Unlike shown(), this also takes hidden parents into account.
    EXPECT_TRUE(page->linkage()->setSoundButton()->isVisibleTo(page.get()));
}

TEST_F(FaceTest, SoundIsSavedAsTheLinkagePanelSavesIt)
{
    RecordBuilder r = record();
    r.byte(6, 1).i32(2604, 2).i32(2608, 31).text(2612, "Door", 152).i32(2608 + 156, 32).text(2612 + 156, "Gate", 152);
    r.i32(kBlock + kVoiceId, 32);
    load(r.bytes());
    QComboBox *sound = w<QComboBox>("comboBoxAlarmSound");
    // Both sound bytes are 0, so the list stands at "OFF" even though the record already names
    // voice 32. That id is still remembered: choosing "Voice" selects "Gate", the second entry.
    EXPECT_EQ(sound->currentIndex(), 0);
    sound->setCurrentIndex(2);
    EXPECT_EQ(w<QComboBox>("comboBoxSoundPlayType")->currentText(), QStringLiteral("Gate"));
    ASSERT_TRUE(save());
    EXPECT_EQ(byteAt(kBlock + kBeep), 0);
    EXPECT_EQ(byteAt(kBlock + kVoice), 1);
    EXPECT_EQ(i32At(kBlock + kVoiceId), 32);
    // One list stands for two bytes, and a save writes both: "Beep" gives 1 and 0, "Voice" gives 0
    // and 1.
    sound->setCurrentIndex(1);
    ASSERT_TRUE(save());
    EXPECT_EQ(byteAt(kBlock + kBeep), 1);
    EXPECT_EQ(byteAt(kBlock + kVoice), 0);

    // A voice id the list does not hold goes back as read.
    r.i32(kBlock + kVoiceId, 99).byte(kBlock + kVoice, 1);
    load(r.bytes());
    EXPECT_EQ(sound->currentIndex(), 2);
    ASSERT_TRUE(save());
    EXPECT_EQ(i32At(kBlock + kVoiceId), 99);
}

TEST_F(FaceTest, TheVoiceDialogIsToldChannelMinusOne)
{
    page->setDialogRunner([this](QWidget *dialog) { dialogsRun << dialog; });
    g_configChannel = 3;
    RecordBuilder r = record();
    // The voice byte is already on, so the load alone selects "Voice" and brings up the button for
    // the voice with id -2.
    r.byte(6, 1).i32(2604, 1).i32(2608, -2).text(2612, "Own", 152).byte(kBlock + kVoice, 1).i32(kBlock + kVoiceId, -2);
    load(r.bytes());
    ASSERT_TRUE(page->linkage()->setSoundButton()->isVisibleTo(page.get()));
    page->linkage()->onBtnSetSoundClicked();
    ASSERT_EQ(dialogsRun.size(), 1);
    CSetSoundPlayType *dialog = page->linkage()->soundDialog();
    ASSERT_NE(dialog, nullptr);
    // Clears what was recorded so far, so that the single call found below must come from this
    // send.
    CExportRecorder::ClearCalls();
    dialog->on_btnSend_clicked();
    const std::vector<ExportCall> sends = CExportRecorder::CallsOf("Tesra_Client_SetDeviceConfig");
    ASSERT_EQ(sends.size(), 1u);
    // Argument 1 is the channel. It must be -1 although the page is bound to channel 3.
    EXPECT_EQ(sends.front().args.at(1), -1);
}

TEST_F(FaceTest, SensitivityRowHasNoFieldAndStaysHidden)
{
    load(record().bytes());
    EXPECT_FALSE(shown("comboBoxSensitivity"));
    EXPECT_FALSE(shown("label"));
}

} // namespace
