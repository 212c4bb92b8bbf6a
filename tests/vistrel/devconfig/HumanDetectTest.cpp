// The human detection and vehicle-shape pages on their own, fed records
// built byte by byte as the configuration window feeds them (the record in
// the page's buffer, then the update) and saved as Apply saves them. The
// vehicle-shape record travels as one channel's part at the record's start;
// the fixture builds full records and hands that page the part it would get.
#include "ConfigFrameTestSupport.h"

#include "devconfig/alarm/CAlarmLinkagePanel.h"
#include "devconfig/smart/CCarShapeDetect.h"
#include "devconfig/smart/CDVRHumanDetect.h"
#include "ui/CCheckGroupWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// Offsets of the human detection record (302 and 361).
constexpr int kHumanEntries = 20;
// One record is a 20-byte head, 64 entries of this size, then the two voice lists. 20 + 64 * 2576
// = 164884, where the list for device type 2 starts; that list takes 4 + 100 * 156 = 15604 bytes,
// so the second one starts at 180488. A change to one of these constants must be carried into the
// others.
constexpr int kEntrySize = 2576;
constexpr int kVoicesType2 = 164884;
constexpr int kVoices = 180488;
constexpr int kBlock = 12; // the linkage block inside an entry
// Channels count from 0: channel 3 of the combo is index 2, at 20 + 2 * 2576 = 5172. There is no
// bound check, so an index of 64 or more lands in the voice lists.
int entryAt(int channel)
{
    return kHumanEntries + kEntrySize * channel;
}

// Both pages use the same entry layout, so one fixture drives either. It stands in for the window:
// a test changes bytes of a record, load() puts them in the page's buffer, save() runs the page's
// save, and the result is read back from that same buffer.
template <typename Page> class HumanPageTest : public ConfigFrameTest
{
protected:
    static constexpr long kLogin = 5;

    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        savedAbility = g_deviceAbility;
        std::memset(&ability, 0, sizeof ability);
        // The global points at the fixture's own struct, so a test can set a flag on `ability` and
        // the next load sees it without a new page.
        g_deviceAbility = &ability;
        g_configLogin = kLogin;
        g_configChannel = 0;
        g_configDeviceType = 0;
        g_configAnalogChannels = 4;
        g_configDigitalChannels = 0;
        g_configAlarmOutputs = 2;
        // Created after the globals are set, so that neither its construction nor a later load
        // sees values from an earlier test.
        page = std::make_unique<Page>();
        // The runner only notes the widget, so no test waits for a dialog to be closed.
        page->linkage()->setDialogRunner([this](QWidget *dialog) { dialogsRun << dialog; });
    }
    void TearDown() override
    {
        // The page goes first, while the ability struct and the other globals it may use are still
        // in place.
        page.reset();
        g_deviceAbility = savedAbility;
        g_configChannel = 0;
        g_configDeviceType = 0;
        g_configAnalogChannels = 0;
        g_configAlarmOutputs = 0;
        ConfigFrameTest::TearDown();
    }

    // Every linkage supported, `channels` channels, 2 outputs and valid
    // delays in every entry, a voice list of 1, 550 and -2 for both kinds.
    static RecordBuilder record(int channels = 4)
    {
        RecordBuilder r(Page::kLength);
        for (int i = 0; i < 8; ++i)
            r.byte(i, 1);
        // Two outputs, the same number as g_configAlarmOutputs in SetUp.
        r.i32(8, channels).i32(16, 2);
        // All 64 entries are filled whatever `channels` is, so a test can load a different channel
        // without first making its values valid. A test for a refused or corrected value then has
        // just that one value out of range.
        for (int c = 0; c < 64; ++c) {
            const int e = entryAt(c);
            r.i32(e + 4, 10).i32(e + 8, 3);
            r.i32(e + kBlock + 0x080, 30).i32(e + kBlock + 0x288, 20).i32(e + kBlock + 0x284, 60);
            r.byte(e + kBlock + 0x928, 1); // PTZ linkage on: every save writes it
        }
        const int ids[] = { 1, 550, -2 };
        const char *names[] = { "Alarm", "Custom", "Custom2" };
        // A list is a 4-byte count followed by 156-byte entries, each a 4-byte id and 152 bytes of
        // name. The second id is therefore at list + 160 and its name at list + 164.
        for (int list : { kVoicesType2, kVoices }) {
            r.i32(list, 3);
            for (int i = 0; i < 3; ++i)
                r.i32(list + 4 + 156 * i, ids[i]).text(list + 8 + 156 * i, names[i], 152);
        }
        return r;
    }

    static constexpr bool kPartOnly = std::is_same_v<Page, CCarShapeDetect>;
    // The part is 6 bytes shorter than an entry's 2576; it still covers the voice id, which ends
    // at 12 + 0x9F8 + 4 = 2568.
    static constexpr int kPart = 2570;

    // The record as the library hands it over for a channel.
    static QByteArray wireOf(const QByteArray &full, int channel)
    {
        if (!kPartOnly)
            return full;
        // The buffer keeps its full length; everything after the part stays zero, so a write
        // outside the part shows up in a diff.
        QByteArray wire(Page::kLength, '\0');
        // Channel -1 is "ALL", which is served from the first entry. An index of 64 or more leaves
        // the part zeroed, because entryAt() would then point into the voice lists.
        const int index = std::max(channel, 0);
        if (index < 64)
            wire.replace(0, kPart, full.mid(entryAt(index), kPart));
        return wire;
    }
    // Where a field of the channel's entry travels.
    static int at(int entryOffset, int channel = 0)
    {
        // The same field sits at different places for the two pages: at(4, 2) is 4 for the
        // vehicle-shape page and 5172 + 4 = 5176 for human detection. Shared tests must use this
        // rather than entryAt() when they look at what was saved.
        return kPartOnly ? entryOffset : entryAt(std::max(channel, 0)) + entryOffset;
    }

    // The bytes have to be in the page's buffer before onUpdateConfig(), which is handed that same
    // buffer. `valid` 0 plays a failed read.
    void load(const QByteArray &full, int channel = 0, int valid = 1)
    {
        g_configChannel = channel;
        loaded = wireOf(full, channel);
        std::memcpy(page->configBuffer(), loaded.constData(), size_t(loaded.size()));
        page->onUpdateConfig(Page::kConfigId, kLogin, channel, page->configBuffer(), valid);
    }
    // True when the page asked for exactly one save; a save refused by a check gives false. Tests
    // that save again first answer the earlier save through onNotifySavedResult().
    bool save()
    {
        QSignalSpy saved(page.get(), &CConfigPageBase::saveConfig);
        page->onSaveConfig();
        return saved.count() == 1;
    }
    // A save edits the page's buffer in place, so the buffer is the record sent, and `loaded` is
    // needed as the untouched copy to compare it with.
    QByteArray sent() const { return QByteArray(page->configBuffer(), Page::kLength); }
    int32_t i32At(int offset) const
    {
        // Copied rather than cast, since an offset into a char buffer gives no promise of
        // alignment.
        int32_t v = 0;
        std::memcpy(&v, page->configBuffer() + offset, 4);
        return v;
    }
    uint8_t byteAt(int offset) const { return uint8_t(page->configBuffer()[offset]); }

    template <typename W> W *w(const char *name) const
    {
        // `template` is needed because the type of `page` depends on the template parameter. A
        // missing widget fails the test but execution goes on, so the caller gets the null
        // pointer.
        W *found = page->template findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool shown(const char *name) const
    {
        QWidget *widget = w<QWidget>(name);
        // isHidden() tells the widget's own state. isVisible() would also need the page to be on
        // screen, and most tests do not show it.
        return widget && !widget->isHidden();
    }

    Tesra_DeviceAbility ability {};
    Tesra_DeviceAbility *savedAbility = nullptr;
    std::unique_ptr<Page> page;
    QList<QWidget *> dialogsRun;
    QByteArray loaded;
};

QStringList texts(const QComboBox *box)
{
    QStringList all;
    for (int i = 0; i < box->count(); ++i)
        all << box->itemText(i);
    return all;
}

using HumanTest = HumanPageTest<CDVRHumanDetect>;
using ShapeTest = HumanPageTest<CCarShapeDetect>;

// --- shared by both pages ---------------------------------------------------

template <typename Page> class BothPagesTest : public HumanPageTest<Page>
{
};
using Pages = ::testing::Types<CDVRHumanDetect, CCarShapeDetect>;
// Each TYPED_TEST below runs once per page, with TypeParam as the page class. The base class is
// dependent here, so its members have to be reached through `this->`.
TYPED_TEST_SUITE(BothPagesTest, Pages);

TYPED_TEST(BothPagesTest, SaveWithoutEditsChangesNothingButTheEntryOfTheChannel)
{
    RecordBuilder r = this->record(4);
    // A busy entry on channel 3 and the device's own bytes set everywhere.
    const int e = entryAt(2);
    r.byte(e, 1).byte(e + 1, 0x77).i32(e + kBlock + 0x204, 0x55667788).byte(e + kBlock + 0x933, 0x42);
    r.byte(e + kBlock + 0x924, 1).byte(e + kBlock + 0x925, 1).byte(e + kBlock + 0x926, 1).byte(e + kBlock + 0x927, 1);
    r.byte(e + kBlock + 0x000, 1).byte(e + kBlock + 0x084 + 1, 1).byte(e + kBlock + 0x104 + 2, 1);
    r.byte(e + kBlock + 0x184 + 1, 1).byte(e + kBlock + 0x928, 1).i32(e + kBlock + 0x28C, 1).i32(e + kBlock + 0x290, 9);
    // Marks in the first and last entries and in an unused voice slot. On the human detection
    // page, which gets the whole record, a save that rebuilds or clears other entries would show
    // here.
    r.byte(entryAt(0) + 1, 0x11).byte(entryAt(63) + kBlock + 0x9FC, 0x22).byte(kVoices + 4 + 156 * 40, 0x33);
    this->load(r.bytes(), 2);
    // The stored enable byte is 1, so this gives a single expected difference, which also proves
    // that the save wrote something. It is offset 5172 for human detection and 0 for vehicle
    // shape.
    this->template w<QCheckBox>("checkBoxEnable")->setChecked(false);
    ASSERT_TRUE(this->save());
    const std::vector<int> changed = changedOffsets(this->loaded, this->sent());
    EXPECT_EQ(changed, std::vector<int> { this->at(0, 2) }) << "only the enable byte of channel 3's entry";
}

TYPED_TEST(BothPagesTest, StoredValuesTheWidgetsHoldWithinTheirRangesAreSavedThatWay)
{
    struct Case
    {
        int wandering, sensitivity, interval;
        int savedWandering, savedSensitivity;
    };
    // Wandering time is held to 1..50, so 0 is saved as 1 and 51 as 50. Sensitivity 7 has no item
    // and falls back to 0, while 3 is kept. The interval is shown and saved as stored, even 0 or
    // 900.
    for (const Case &c : { Case { 0, 3, 900, 1, 3 }, Case { 51, 0, 0, 50, 0 }, Case { 25, 7, 600, 25, 0 } }) {
        RecordBuilder r = this->record();
        r.i32(entryAt(0) + 4, c.wandering)
            .i32(entryAt(0) + 8, c.sensitivity)
            .i32(entryAt(0) + kBlock + 0x284, c.interval);
        this->load(r.bytes());
        EXPECT_EQ(this->page->template findChild<QLineEdit *>("lineEditInterval")->text(), QString::number(c.interval));
        ASSERT_TRUE(this->save());
        EXPECT_EQ(this->i32At(this->at(4)), c.savedWandering) << c.wandering;
        EXPECT_EQ(this->i32At(this->at(8)), c.savedSensitivity) << c.sensitivity;
        EXPECT_EQ(this->i32At(this->at(kBlock + 0x284)), c.interval);
        // Answers the save so that the next case starts with none pending.
        this->page->onNotifySavedResult(TypeParam::kConfigId, 1);
    }
}

TYPED_TEST(BothPagesTest, SensitivityRowOnlyWithAbilityByte41)
{
    this->load(this->record().bytes());
    EXPECT_FALSE(this->shown("comboBoxSensitivity"));
    EXPECT_FALSE(this->shown("labelSensitive"));
    this->ability.Flags[41] = 1;
    this->load(this->record().bytes());
    EXPECT_TRUE(this->shown("comboBoxSensitivity"));
    EXPECT_TRUE(this->shown("labelSensitive"));
}

TYPED_TEST(BothPagesTest, AFailedReadLeavesEnableOkAndApplyDisabled)
{
    RecordBuilder r = this->record();
    // The stored flag is on, which is what keeps the linkage rows editable after the failed read;
    // with it off the delay check below could not tell the two causes apart.
    r.byte(entryAt(0), 1);
    this->load(r.bytes(), 0, 0);
    EXPECT_FALSE(this->page->form().enable->isEnabled());
    EXPECT_FALSE(this->page->form().ok->isEnabled());
    EXPECT_FALSE(this->page->form().apply->isEnabled());
    EXPECT_TRUE(this->page->form().cancel->isEnabled());
    EXPECT_TRUE(this->page->form().channel->isEnabled());
    EXPECT_TRUE(this->template w<QWidget>("lineEditAlarmOutDelay")->isEnabled()) << "the rest follows the entry's flag";
    // A good read enables them again.
    this->load(r.bytes());
    EXPECT_TRUE(this->page->form().enable->isEnabled());
    EXPECT_TRUE(this->page->form().apply->isEnabled());
}

TYPED_TEST(BothPagesTest, AChannelPastTheRecordsSixtyFourDisablesThePage)
{
    // Enough channels that index 70 is a valid choice for the device, so the only limit met is the
    // record's 64 entries.
    g_configAnalogChannels = 80;
    RecordBuilder r = this->record(80);
    this->load(r.bytes(), 70);
    EXPECT_TRUE(this->toast().contains(QStringLiteral("channels 1 to 64"))) << this->toast().toStdString();
    EXPECT_FALSE(this->page->form().enable->isEnabled());
    EXPECT_FALSE(this->page->form().apply->isEnabled());
    EXPECT_FALSE(this->save());
    // The refusal has to come before any widget is written to the buffer.
    EXPECT_EQ(this->sent(), this->loaded);
}

TYPED_TEST(BothPagesTest, AllEditsTheFirstEntryWithChannelMinusOne)
{
    RecordBuilder r = this->record();
    this->load(r.bytes(), -1);
    EXPECT_EQ(this->page->form().channel->currentData().toInt(), -1);
    this->template w<QCheckBox>("checkBoxEnable")->setChecked(true);
    ASSERT_TRUE(this->save());
    EXPECT_EQ(changedOffsets(this->loaded, this->sent()), std::vector<int> { this->at(0, -1) });
}

TYPED_TEST(BothPagesTest, AlarmOutDelayChecksRefuseTheSave)
{
    struct Case
    {
        int delay;
        const char *toast;
    };
    // Both limits are inclusive: 10 and 3000 are saved, 9 and 3001 are refused. The values come
    // from the record, and text set by code is not held to a line edit's validator, so they reach
    // the check even where the editor takes less when typed.
    for (const Case &c : { Case { 9, "The time of alarmout delay must be more than the 10!" },
             Case { 3001, "The time of alarmout delay must be less than the 3000!" }, Case { 3000, nullptr },
             Case { 10, nullptr } }) {
        // Drops the toast of the previous case, so the text read below belongs to this one.
        FancyMessageBox::destroyInstance();
        RecordBuilder r = this->record();
        r.i32(entryAt(0) + kBlock + 0x288, c.delay);
        this->load(r.bytes());
        EXPECT_EQ(this->save(), c.toast == nullptr) << c.delay;
        if (c.toast)
            EXPECT_EQ(this->toast(), QString::fromLatin1(c.toast));
        else
            this->page->onNotifySavedResult(TypeParam::kConfigId, 1);
    }
}

// --- human detection ----------------------------------------------------------

TEST_F(HumanTest, ChannelListHasAllOnlyForMoreThanOneChannel)
{
    // The count comes from the record here: g_configAnalogChannels stays at 4 while the list
    // follows the 1 and then the 3 in the record.
    this->load(record(1).bytes());
    EXPECT_EQ(texts(page->form().channel), QStringList { "1" });
    EXPECT_FALSE(shown("tourFrame"));
    this->load(record(3).bytes());
    EXPECT_EQ(texts(page->form().channel), (QStringList { "1", "2", "3", "ALL" }));
    EXPECT_TRUE(shown("tourFrame"));
}

TEST_F(HumanTest, AlarmLightsOnDeviceTypeTwoGoToTheirOwnBytes)
{
    g_configDeviceType = 2;
    ability.Flags[189] = 1;
    this->load(record().bytes());
    EXPECT_TRUE(shown("checkBoxAlarmLights"));
    EXPECT_TRUE(shown("comboBoxShowMessage"));
    EXPECT_EQ(w<QLabel>("labelShowMessage")->text(), QStringLiteral("Alarm Lights"));
    w<QCheckBox>("checkBoxAlarmLights")->setChecked(true);
    ASSERT_TRUE(save());
    // Offset 2366 is the lights byte and 2357 (12 + 0x929) the show-message byte. The two saves
    // set them opposite ways round, so a mix-up of the two controls fails in either.
    EXPECT_EQ(byteAt(entryAt(0) + 2366), 1);
    EXPECT_EQ(byteAt(entryAt(0) + 2357), 0);
    page->onNotifySavedResult(302, 1);

    w<QCheckBox>("checkBoxAlarmLights")->setChecked(false);
    w<QComboBox>("comboBoxShowMessage")->setCurrentIndex(1);
    ASSERT_TRUE(save());
    EXPECT_EQ(byteAt(entryAt(0) + 2366), 0);
    EXPECT_EQ(byteAt(entryAt(0) + 2357), 1);
}

TEST_F(HumanTest, VoicesComeFromTheListOfTheDeviceType)
{
    struct Case
    {
        int type;
        int flagByte;
        int list;
    };
    for (const Case &c : { Case { 2, 6, kVoicesType2 }, Case { 0, 7, kVoices } }) {
        g_configDeviceType = c.type;
        RecordBuilder r = record();
        // Only the flag for this device type is left on, and the other list keeps its three
        // default names, so reading the wrong flag or the wrong list gives different items.
        r.byte(6, 0).byte(7, 0).byte(c.flagByte, 1);
        // The count drops to 2 while the default third entry stays in the bytes behind it; it must
        // not appear in the combo.
        r.i32(c.list, 2).i32(c.list + 4, 31).text(c.list + 8, "Door", 152);
        r.i32(c.list + 4 + 156, 32).text(c.list + 8 + 156, "Gate", 152);
        r.byte(entryAt(0), 1).byte(entryAt(0) + kBlock + 0x92D, 1).i32(entryAt(0) + kBlock + 0x9F8, 32);
        this->load(r.bytes());
        QComboBox *sound = w<QComboBox>("comboBoxAlarmSound");
        EXPECT_EQ(texts(sound), (QStringList { "OFF", "Beep", "Voice" })) << c.type;
        EXPECT_EQ(sound->currentIndex(), 2);
        QComboBox *voices = w<QComboBox>("comboBoxSoundPlayType");
        EXPECT_EQ(texts(voices), (QStringList { "Door", "Gate" })) << c.type;
        EXPECT_EQ(voices->currentText(), QStringLiteral("Gate"));
        voices->setCurrentIndex(0);
        // Qt sends activated() only for a choice by the operator, not for setCurrentIndex(), so
        // the test sends it to make this count as a pick.
        Q_EMIT voices->activated(0);
        ASSERT_TRUE(save());
        EXPECT_EQ(i32At(entryAt(0) + kBlock + 0x9F8), 31);
        EXPECT_EQ(byteAt(entryAt(0) + kBlock + 0x92D), 1);
        page->onNotifySavedResult(302, 1);
    }
}

TEST_F(HumanTest, ChoosingVoiceWithEnableUncheckedEnablesTheVoiceRow)
{
    RecordBuilder r = record();
    this->load(r.bytes());
    ASSERT_FALSE(page->form().enable->isChecked());
    w<QComboBox>("comboBoxAlarmSound")->setCurrentIndex(2);
    EXPECT_TRUE(w<QWidget>("comboBoxSoundPlayType")->isEnabled());
    // The box is already unchecked, and unchecking it again would send no signal; it has to be
    // checked first for the second call to apply the disabled state.
    page->form().enable->setChecked(true);
    page->form().enable->setChecked(false);
    EXPECT_FALSE(w<QWidget>("comboBoxSoundPlayType")->isEnabled());
}

TEST_F(HumanTest, SavedToastNamesNoPage)
{
    this->load(record().bytes());
    ASSERT_TRUE(save());
    page->onNotifySavedResult(302, 1);
    // The leading space is part of the expected text: the place for a page name before it is
    // empty.
    EXPECT_EQ(toast(), QStringLiteral(" Save Config Success"));
}

TEST_F(HumanTest, ChannelChoiceAsksTheWindowForTheOtherChannel)
{
    this->load(record().bytes());
    page->show();
    QApplication::processEvents();
    // Made after the load, so signals sent while the combo is being filled are not counted.
    QSignalSpy changed(page.get(), &CDVRHumanDetect::updateConfigByChannelChanged);
    page->form().channel->setCurrentIndex(2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toLongLong(), kLogin);
    // The signal carries the zero-based channel: index 2 is the item "3".
    EXPECT_EQ(changed.at(0).at(1).toInt(), 2);
}

// --- vehicle shape --------------------------------------------------------

TEST_F(ShapeTest, ChannelsListTheAnalogOnesAndTheLinkageEveryChannel)
{
    g_configAnalogChannels = 2;
    g_configDigitalChannels = 3;
    this->load(record(16).bytes());
    // The counts come from the device globals, not from the 16 in the record: 2 analog channels to
    // configure, but 2 + 3 = 5 channels for tour and PTZ to act on.
    EXPECT_EQ(texts(page->form().channel), (QStringList { "1", "2", "ALL" }));
    EXPECT_EQ(w<CCheckGroupWidget>("tourFrame")->buttonCount(), 5);
    EXPECT_TRUE(shown("tourFrame"));
    EXPECT_EQ(w<QComboBox>("comboBoxPTZActivitionChannel")->count(), 5);

    g_configAnalogChannels = 1;
    g_configDigitalChannels = 0;
    this->load(record(16).bytes());
    EXPECT_EQ(texts(page->form().channel), QStringList { "1" });
    EXPECT_FALSE(shown("tourFrame"));
}

TEST_F(ShapeTest, HiddenRowsGoBackFromTheirWidgets)
{
    RecordBuilder r = record();
    const int e = entryAt(0);
    // Non-default values behind rows this page hides. The voice id 77 is in neither voice list, so
    // a save that took the id from a list would change it.
    r.byte(e + kBlock + 0x92C, 1).byte(e + kBlock + 0x92D, 1).i32(e + kBlock + 0x9F8, 77).byte(e + 2366, 1);
    r.byte(e + kBlock + 0x92E, 1).byte(e + kBlock + 0x929, 1);
    this->load(r.bytes());
    for (const char *hidden :
        { "comboBoxBuzzer", "labelBuzzer", "comboBoxFTP", "comboBoxShowMessage", "checkBoxAlarmLights",
            "spinBoxWanderingTime", "lineEditInterval", "recordFrame", "lineEditRecordDelay", "snapFrame" })
        EXPECT_FALSE(shown(hidden)) << hidden;
    // Looked up directly because w() would report a missing widget as a failure, and here it must
    // be missing.
    EXPECT_EQ(page->findChild<QComboBox *>(QStringLiteral("comboBoxAlarmSound")), nullptr);
    ASSERT_TRUE(save());
    EXPECT_EQ(changedOffsets(loaded, sent()), std::vector<int> {});
    page->onNotifySavedResult(361, 1);

    // The beep byte comes from the hidden buzzer, the voice byte and id stay.
    w<QComboBox>("comboBoxBuzzer")->setCurrentIndex(0);
    ASSERT_TRUE(save());
    EXPECT_EQ(byteAt(at(kBlock + 0x92C)), 0);
    EXPECT_EQ(byteAt(at(kBlock + 0x92D)), 1);
    EXPECT_EQ(i32At(at(kBlock + 0x9F8)), 77);
    page->onNotifySavedResult(361, 1);
    EXPECT_EQ(toast(), QStringLiteral("CarShape Detect Save Config Success"));
}

TEST_F(ShapeTest, TheHiddenRecordDelayIsNeitherCheckedNorRewritten)
{
    // Both values differ from the 30 of the standard record, so a save that put a default or a
    // corrected delay in their place would be seen.
    for (int delay : { 0, 400 }) {
        RecordBuilder r = record();
        r.i32(entryAt(0) + kBlock + 0x080, delay);
        this->load(r.bytes());
        EXPECT_TRUE(save()) << delay;
        EXPECT_EQ(i32At(at(kBlock + 0x080)), delay);
        page->onNotifySavedResult(361, 1);
    }
}

TEST_F(ShapeTest, AlarmOutDelayEditorTakesUpToThreeHundred)
{
    this->load(record().bytes());
    QLineEdit *delay = w<QLineEdit>("lineEditAlarmOutDelay");
    // validate() takes the text and position by reference and may change them, so both must be
    // variables.
    int pos = 0;
    QString text = QStringLiteral("301");
    // Only "not acceptable" is asked for, because a validator may call a number out of range
    // either intermediate or invalid.
    EXPECT_NE(delay->validator()->validate(text, pos), QValidator::Acceptable);
    text = QStringLiteral("300");
    EXPECT_EQ(delay->validator()->validate(text, pos), QValidator::Acceptable);
}

} // namespace
