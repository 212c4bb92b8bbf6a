// The alarm linkage panel as both detection pages show it: the channel and
// linkage rows the device's counts and support bytes allow, the alarm sound
// choices, PTZ items, the delay checks and their toasts, and the rows a
// device hides going back as read.
#include "AlarmPageTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

template <typename Page> class AlarmLinkageTest : public AlarmPageTest<Page>
{
};

using Pages = ::testing::Types<CVDBlindDetect, CVDVideoLoss>;
TYPED_TEST_SUITE(AlarmLinkageTest, Pages);

TYPED_TEST(AlarmLinkageTest, ChannelCountDecidesAllAndTheTourRow)
{
    this->fullRecord(1);
    this->load();
    auto *channels = this->template w<QComboBox>("comboBoxCho");
    EXPECT_EQ(comboTexts(channels), QStringList { "1" });
    EXPECT_FALSE(this->shown("tourFrame"));
    EXPECT_FALSE(this->shown("labelTour"));

    this->fullRecord(4);
    this->load();
    EXPECT_EQ(comboTexts(channels), (QStringList { "1", "2", "3", "4", "ALL" }));
    EXPECT_EQ(channels->itemData(4).toInt(), -1);
    EXPECT_TRUE(this->shown("tourFrame"));

    // "ALL" asks the window for channel -1; the page keeps -1 as its own
    // channel, which the voice dialog gets.
    this->page->show();
    QSignalSpy asked(this->page.get(), &TypeParam::updateConfigByChannelChanged);
    channels->setCurrentIndex(4);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(1).toInt(), -1);
    this->load(-1);
    EXPECT_EQ(channels->currentIndex(), 4);
    EXPECT_EQ(this->page->linkage()->pageChannel(), -1);
}

TYPED_TEST(AlarmLinkageTest, SupportBytesAndCountsHideTheirRows)
{
    struct Case
    {
        const char *what;
        void (*change)(typename AlarmPageTest<TypeParam>::Record &);
        std::vector<const char *> hidden;
    };
    using R = typename AlarmPageTest<TypeParam>::Record;
    const std::vector<Case> cases = {
        { "no outputs", [](R &r) { r.AlarmOutCount = 0; },
            { "alarmOutFrame", "labelAlarmOut", "lineEditAlarmOutDelay", "labelDelayAlarmOut",
                "labelSecondAlarmOut" } },
        { "no record", [](R &r) { r.RecordSupported = 0; },
            { "recordFrame", "labelRecord", "lineEditRecordDelay", "labelDelayRecord" } },
        { "no snapshot", [](R &r) { r.SnapSupported = 0; }, { "snapFrame", "labelSnapshot" } },
        { "no PTZ", [](R &r) { r.PtzSupported = 0; },
            { "comboBoxPTZActivitionChannel", "labelPTZLink", "comboBoxPTZActionOpr" } },
        { "no log", [](R &r) { r.LogSupported = 0; }, { "comboBoxWriteLog", "labelWriteLog" } },
        { "no phone report", [](R &r) { r.PhoneReportSupported = 0; }, { "comboBoxPhoneReport", "labelPMS" } },
        { "no FTP", [](R &r) { r.FtpSupported = 0; }, { "comboBoxFTP", "labelFTP" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        this->fullRecord();
        this->load();
        for (const char *name : c.hidden)
            EXPECT_TRUE(this->shown(name)) << name;
        c.change(*this->rec);
        this->load();
        for (const char *name : c.hidden)
            EXPECT_FALSE(this->shown(name)) << name;
    }

    // Outputs and record channels: one button per output or channel,
    // ticked from the block.
    this->fullRecord(3);
    this->block().AlarmOutputs[1] = 1;
    this->block().RecordChannels[2] = 1;
    this->load();
    auto *outputs = this->template w<CCheckGroupWidget>("alarmOutFrame");
    auto *record = this->template w<CCheckGroupWidget>("recordFrame");
    EXPECT_EQ(outputs->buttonCount(), 2);
    EXPECT_EQ(record->buttonCount(), 3);
    EXPECT_TRUE(outputs->button(1)->isChecked());
    EXPECT_TRUE(record->button(2)->isChecked());
    EXPECT_FALSE(record->button(0)->isChecked());
}

TYPED_TEST(AlarmLinkageTest, DeviceType2HidesTheMessageRowAndReadsItsOwnVoices)
{
    this->fullRecord();
    this->rec->VoiceSupported = 0; // voices for other device types off
    this->block().ShowMessage = 1;
    this->load();
    EXPECT_TRUE(this->shown("comboBoxShowMessage"));
    EXPECT_EQ(this->template w<QLabel>("labelShowMessage")->text(), QStringLiteral("Show Message"));
    EXPECT_EQ(comboTexts(this->template w<QComboBox>("comboBoxShowMessage")), (QStringList { "OFF", "ON" }));
    EXPECT_EQ(comboTexts(this->template w<QComboBox>("comboBoxAlarmSound")), (QStringList { "OFF", "Beep" }));

    g_configDeviceType = 2;
    this->ability.Flags[189] = 1; // alarm lights do not bring the row back here
    this->load();
    EXPECT_FALSE(this->shown("comboBoxShowMessage"));
    EXPECT_FALSE(this->shown("labelShowMessage"));
    EXPECT_EQ(comboTexts(this->template w<QComboBox>("comboBoxAlarmSound")), (QStringList { "OFF", "Beep", "Voice" }));
    ASSERT_TRUE(this->save());
    EXPECT_EQ(this->sent().Linkage.ShowMessage, 1) << "the hidden flag goes back as read";
}

TYPED_TEST(AlarmLinkageTest, AlarmSoundChoices)
{
    auto *sound = this->template w<QComboBox>("comboBoxAlarmSound");
    auto *voices = this->template w<QComboBox>("comboBoxSoundPlayType");

    // No beep on the device: "OFF" and "Voice", index 1 is the voice.
    this->fullRecord();
    this->ability.Flags[105] = 1;
    this->block().VoiceId = 1;
    this->load();
    EXPECT_EQ(comboTexts(sound), (QStringList { "OFF", "Voice" }));
    sound->setCurrentIndex(1);
    ASSERT_TRUE(this->save());
    EXPECT_EQ(this->sent().Linkage.Beep, 0);
    EXPECT_EQ(this->sent().Linkage.Voice, 1);
    EXPECT_EQ(this->sent().Linkage.VoiceId, 1);
    this->ability.Flags[105] = 0;

    // A voice flag with an empty list still offers "Voice"; it saves id 0.
    this->fullRecord();
    this->rec->Voices.Count = 0;
    this->block().VoiceId = 77;
    this->load();
    EXPECT_EQ(comboTexts(sound), (QStringList { "OFF", "Beep", "Voice" }));
    sound->setCurrentIndex(2);
    ASSERT_TRUE(this->save());
    EXPECT_EQ(this->sent().Linkage.Voice, 1);
    EXPECT_EQ(this->sent().Linkage.VoiceId, 0);

    // Two entries with the stored id: the later one shows.
    this->fullRecord();
    this->rec->Voices.Entries[2].Id = 550;
    this->block().Voice = 1;
    this->block().VoiceId = 550;
    this->load();
    EXPECT_EQ(sound->currentIndex(), 2);
    EXPECT_EQ(voices->currentIndex(), 2);

    // Beep and voice both on: "Beep" wins.
    this->block().Beep = 1;
    this->load();
    EXPECT_EQ(sound->currentIndex(), 1);
    EXPECT_TRUE(voices->isHidden());

    // Neither beep nor voice: the row is hidden and its bytes go back as read.
    this->fullRecord();
    this->rec->VoiceSupported = 0;
    this->ability.Flags[105] = 1;
    this->block().Beep = 1;
    this->load();
    EXPECT_FALSE(this->shown("comboBoxAlarmSound"));
    EXPECT_FALSE(this->shown("labelAlarmSound"));
    ASSERT_TRUE(this->save());
    EXPECT_EQ(this->sent().Linkage.Beep, 1);
}

TYPED_TEST(AlarmLinkageTest, SettingShowsOnlyForCustomVoices)
{
    this->fullRecord();
    this->block().Voice = 1;
    this->block().VoiceId = 1;
    this->load();
    auto *voices = this->template w<QComboBox>("comboBoxSoundPlayType");
    QAbstractButton *setting = this->page->linkage()->setSoundButton();
    EXPECT_FALSE(voices->isHidden());
    EXPECT_TRUE(setting->isHidden());
    voices->setCurrentIndex(1); // 550
    EXPECT_FALSE(setting->isHidden());
    voices->setCurrentIndex(2); // -2
    EXPECT_FALSE(setting->isHidden());
    voices->setCurrentIndex(0);
    EXPECT_TRUE(setting->isHidden());

    // Only while "Voice" is the alarm sound.
    voices->setCurrentIndex(1);
    this->template w<QComboBox>("comboBoxAlarmSound")->setCurrentIndex(1);
    EXPECT_TRUE(setting->isHidden());
    EXPECT_TRUE(voices->isHidden());
}

TYPED_TEST(AlarmLinkageTest, DelayChecksAndTheirToasts)
{
    struct Case
    {
        const char *edit;
        int value;
        const char *toast; // null: the save goes out
    };
    const std::vector<Case> cases = {
        { "lineEditRecordDelay", 9, "The time of record delay must be more than the 10!" },
        { "lineEditRecordDelay", 10, nullptr },
        { "lineEditRecordDelay", 300, nullptr },
        { "lineEditRecordDelay", 301, "The time of record delay must be less than the 300!" },
        { "lineEditAlarmOutDelay", 9, "The time of alarmout delay must be more than the 10!" },
        { "lineEditAlarmOutDelay", 10, nullptr },
        { "lineEditAlarmOutDelay", 3000, nullptr },
        { "lineEditAlarmOutDelay", 3001, "The time of alarmout delay must be less than the 3000!" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + std::to_string(c.value));
        this->fullRecord();
        this->load();
        FancyMessageBox::destroyInstance();
        this->template w<QLineEdit>(c.edit)->setText(QString::number(c.value));
        const bool sentOut = this->save();
        EXPECT_EQ(sentOut, c.toast == nullptr);
        if (c.toast)
            EXPECT_EQ(this->toast(), QString::fromLatin1(c.toast));
        else
            EXPECT_EQ(std::string(c.edit) == "lineEditRecordDelay" ? this->sent().Linkage.RecordDelay
                                                                   : this->sent().Linkage.AlarmOutDelay,
                c.value);
    }
    // An empty field counts as 0.
    this->fullRecord();
    this->load();
    this->template w<QLineEdit>("lineEditAlarmOutDelay")->clear();
    EXPECT_FALSE(this->save());
    EXPECT_EQ(this->toast(), QStringLiteral("The time of alarmout delay must be more than the 10!"));
}

TYPED_TEST(AlarmLinkageTest, HiddenDelaysAreNeitherCheckedNorRewritten)
{
    // Without record support or outputs the device may report any delay;
    // the rows are hidden, so the save must go out with the bytes as read.
    this->fullRecord();
    this->rec->RecordSupported = 0;
    this->rec->AlarmOutCount = 0;
    this->block().RecordDelay = 5;
    this->block().AlarmOutDelay = 4000;
    this->block().RecordChannels[0] = 1;
    this->block().RecordOn = 1;
    this->block().AlarmOutputs[3] = 1;
    this->block().AlarmOutOn = 1;
    this->load();
    ASSERT_TRUE(this->save()) << this->toast().toStdString();
    EXPECT_EQ(changedOffsets(this->recordBytes(), this->sentBytes()), std::vector<int> {});
}

TYPED_TEST(AlarmLinkageTest, PtzItemsKeepTheirNumber)
{
    this->fullRecord();
    this->block().Ptz[2] = { 2, 7 };
    this->load();
    auto *ptz = this->template w<QComboBox>("comboBoxPTZActivitionChannel");
    auto *action = this->template w<QComboBox>("comboBoxPTZActionOpr");
    auto *number = this->template w<QLineEdit>("lineEditPTZActivitionParam");
    ASSERT_EQ(ptz->count(), 4);
    EXPECT_EQ(ptz->itemText(0), QStringLiteral("Channel1-None"));
    EXPECT_EQ(ptz->itemText(2), QStringLiteral("Channel3-Cruise-7"));
    EXPECT_TRUE(number->isHidden());

    ptz->setCurrentIndex(2);
    EXPECT_EQ(action->currentIndex(), 2);
    EXPECT_EQ(number->text(), QStringLiteral("7"));
    EXPECT_FALSE(number->isHidden());
    action->setCurrentIndex(0);
    EXPECT_EQ(ptz->itemText(2), QStringLiteral("Channel3-None"));
    EXPECT_EQ(ptz->itemData(2).toInt(), 7);
    EXPECT_TRUE(number->isHidden());

    // Typing always gives the four-part text; an empty field is number 0.
    ptz->setCurrentIndex(0);
    action->setCurrentIndex(1);
    this->page->linkage()->onPTZActivitionParamEdit(QString());
    EXPECT_EQ(ptz->itemText(0), QStringLiteral("Channel1-Preset-"));
    EXPECT_EQ(ptz->itemData(0).toInt(), 1 << 16);

    ASSERT_TRUE(this->save());
    EXPECT_EQ(this->sent().Linkage.Ptz[2].Action, 0);
    EXPECT_EQ(this->sent().Linkage.Ptz[2].Number, 7);
    EXPECT_EQ(this->sent().Linkage.Ptz[0].Action, 1);
    EXPECT_EQ(this->sent().Linkage.Ptz[0].Number, 0);

    // At most 64 items, whatever the channel count.
    this->fullRecord(100);
    this->load();
    EXPECT_EQ(ptz->count(), 64);
    EXPECT_EQ(this->template w<CCheckGroupWidget>("recordFrame")->buttonCount(), 100);
}

TYPED_TEST(AlarmLinkageTest, EnableBoxGovernsThePage)
{
    // Unchecked with voice on: the rest is disabled, the voice widgets not.
    this->fullRecord();
    this->rec->Enable = 0;
    this->block().Voice = 1;
    this->block().VoiceId = 550;
    this->load();
    EXPECT_FALSE(this->template w<QWidget>("recordFrame")->isEnabled());
    EXPECT_TRUE(this->template w<QWidget>("checkBoxEnable")->isEnabled());
    EXPECT_TRUE(this->template w<QWidget>("comboBoxCho")->isEnabled());
    EXPECT_TRUE(this->template w<QWidget>("comboBoxSoundPlayType")->isEnabled());
    EXPECT_TRUE(this->page->linkage()->setSoundButton()->isEnabled());

    this->template w<QCheckBox>("checkBoxEnable")->setChecked(true);
    EXPECT_TRUE(this->template w<QWidget>("recordFrame")->isEnabled());
    this->template w<QCheckBox>("checkBoxEnable")->setChecked(false);
    EXPECT_FALSE(this->template w<QWidget>("comboBoxSoundPlayType")->isEnabled());
    EXPECT_FALSE(this->template w<QWidget>("comboBoxAlarmSound")->isEnabled());

    // The custom voice dialog gets the device, the page's channel and the type.
    this->template w<QCheckBox>("checkBoxEnable")->setChecked(true);
    this->page->linkage()->onBtnSetSoundClicked();
    ASSERT_EQ(this->dialogsRun.size(), 1);
    EXPECT_EQ(this->dialogsRun.at(0), static_cast<QWidget *>(this->page->linkage()->soundDialog()));
}

} // namespace
