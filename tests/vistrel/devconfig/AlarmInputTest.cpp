// The alarm input page on its own: records put in its buffer as the window
// puts them, the update, then Apply or OK as the operator presses them.
#include "ConfigFrameTestSupport.h"

#include "devconfig/alarm/CAlarmInputConfig.h"
#include "devconfig/alarm/CAlarmLinkagePanel.h"
#include "devconfig/alarm/CSetSoundPlayType.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/CCheckGroupWidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <cstring>
#include <memory>

namespace {

QStringList texts(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Drives a page that has no window of its own. A test edits `rec`, load() copies it into the
// page's buffer and reports the read, the controls are changed, and apply() presses the button;
// sent() then shows the buffer as the page would send it. The globals that the page consults are
// set by hand, so they have to be right before load().
class AlarmInputTest : public ConfigFrameTest
{
protected:
    static constexpr long kLogin = 7;

    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        // The global ability pointer is aimed at a member of the fixture, so a test can change a
        // flag and see it at the next load. The old pointer is kept because the member dies with
        // the fixture.
        savedAbility = g_deviceAbility;
        g_deviceAbility = &ability;
        g_configLogin = kLogin;
        g_configChannel = 0;
        g_configDeviceType = 0;
        page = std::make_unique<CAlarmInputConfig>();
        // Dialogs are noted instead of run, so a click on the setting button does not stop the
        // test in a dialog.
        page->linkage()->setDialogRunner([this](QWidget *dialog) { dialogsRun << dialog; });
        rec = std::make_unique<ALARM_IN_CONFIG_INFO>();
        counts(4, 4, 0);
    }
    void TearDown() override
    {
        // The page is destroyed while the globals still point at the fixture's data, and only then
        // are they put back.
        page.reset();
        g_deviceAbility = savedAbility;
        g_configChannel = 0;
        g_configDeviceType = 0;
        ConfigFrameTest::TearDown();
    }

    // Every linkage offered, local inputs L, analog A, digital D, 2 outputs,
    // valid delays in every block, sounds 1, 550 and -2.
    void counts(int local, int analog, int digital)
    {
        // Clearing the whole record means that a call also undoes whatever a test has set, so
        // changes to `rec` have to follow counts().
        std::memset(rec.get(), 0, sizeof(ALARM_IN_CONFIG_INFO));
        ALARM_IN_CONFIG_INFO &r = *rec;
        r.PhoneReportSupported = r.KindSelectorShown = r.FtpSupported = r.LogSupported = 1;
        r.PtzSupported = r.RecordSupported = r.SnapSupported = r.IpcEnableEditable = 1;
        r.VoiceSupportedType2 = r.VoiceSupported = 1;
        r.LocalInputCount = local;
        r.AnalogCount = analog;
        r.DigitalCount = digital;
        r.AlarmOutCount = 2;
        auto init = [](ALARM_IN_INFO &b) {
            b.Enable = 1;
            // 30 and 20 lie inside the accepted ranges, 10 to 300 and 10 to 3000. A save in a test
            // about something else is therefore not refused because of a delay.
            b.Linkage.RecordDelay = 30;
            b.Linkage.AlarmOutDelay = 20;
        };
        init(r.Local);
        for (ALARM_IN_INFO &b : r.Ipc)
            init(b);
        r.Voices.Count = 3;
        const int ids[] = { 1, 550, -2 };
        const char *names[] = { "Alarm", "Custom", "Custom2" };
        for (int i = 0; i < 3; ++i) {
            r.Voices.Entries[i].Id = ids[i];
            // One byte fewer than the field is copied, and the record was cleared before, so the
            // name ends in a null even when it fills the field.
            std::strncpy(r.Voices.Entries[i].Name, names[i], TESRA_ALARM_VOICE_NAME - 1);
        }
    }

    void load(int channel = 0, int ok = 1)
    {
        g_configChannel = channel;
        // A failed read leaves the buffer alone: it holds zeros before the first success and the
        // last good record afterwards.
        if (ok)
            std::memcpy(page->configBuffer(), rec.get(), sizeof(ALARM_IN_CONFIG_INFO));
        page->onUpdateConfig(CAlarmInputConfig::kConfigId, kLogin, channel, page->configBuffer(), ok);
    }
    // Returns whether exactly one save was sent. A refused save gives false and gets no result.
    bool apply()
    {
        QSignalSpy saved(page.get(), &CConfigPageBase::saveConfig);
        button("Apply")->click();
        const bool out = saved.count() == 1;
        if (out) // the answer frees the page for the next save
            page->onNotifySavedResult(CAlarmInputConfig::kConfigId, 1);
        return out;
    }
    const ALARM_IN_CONFIG_INFO &sent() const
    {
        // Looks straight into the page's live buffer, the same one that load() fills. The values
        // count as sent only between an apply() that returned true and the next load().
        return *reinterpret_cast<const ALARM_IN_CONFIG_INFO *>(page->configBuffer());
    }
    QByteArray sentBytes() const { return QByteArray(page->configBuffer(), CAlarmInputConfig::kLength); }
    QByteArray recordBytes() const
    {
        return QByteArray(reinterpret_cast<const char *>(rec.get()), CAlarmInputConfig::kLength);
    }

    template <typename W> W *w(const char *name) const
    {
        W *found = page->findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool shown(const char *name) const
    {
        QWidget *widget = w<QWidget>(name);
        // isHidden tells whether the widget itself was hidden. The page is not shown in these
        // tests, so isVisible would be false for every control.
        return widget && !widget->isHidden();
    }
    bool enabled(const char *name) const { return w<QWidget>(name)->isEnabled(); }
    QComboBox *combo(const char *name) const { return w<QComboBox>(name); }
    QLineEdit *edit(const char *name) const { return w<QLineEdit>(name); }
    // The buttons lose their form names to the style's "CommonToolButton".
    QAbstractButton *button(const QString &text) const
    {
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
            // Only the page's direct children count, so a button with the same caption inside a
            // nested panel is not taken.
            if (b->text() == text && b->parentWidget() == page.get())
                return b;
        }
        ADD_FAILURE() << qPrintable(text);
        return nullptr;
    }

    Tesra_DeviceAbility ability {};
    Tesra_DeviceAbility *savedAbility = nullptr;
    std::unique_ptr<CAlarmInputConfig> page;
    std::unique_ptr<ALARM_IN_CONFIG_INFO> rec;
    QList<QWidget *> dialogsRun;
};

// --- the linkage block as this page shows and writes it --------------------

TEST_F(AlarmInputTest, MasksAndOnBytesFollowTheGroups)
{
    rec->Local.Linkage.RecordChannels[1] = 1;
    rec->Local.Linkage.AlarmOutputs[0] = 1;
    rec->Local.Linkage.Reserved204[5] = 0x5A; // the device's own bytes
    load(2);
    auto *record = w<CCheckGroupWidget>("recordFrame");
    auto *snap = w<CCheckGroupWidget>("snapFrame");
    uint8_t mask[128];
    ASSERT_TRUE(record->getCheckedMask(mask));
    EXPECT_EQ(mask[1], 1);
    EXPECT_EQ(mask[0], 0);
    // Uncheck the record channel, check snapshot channel 3.
    for (QAbstractButton *b : record->findChildren<QAbstractButton *>())
        if (b->text() == "2")
            b->click();
    for (QAbstractButton *b : snap->findChildren<QAbstractButton *>())
        if (b->text() == "3")
            b->click();
    ASSERT_TRUE(apply());
    const Tesra_AlarmLinkage &l = sent().Local.Linkage;
    // The switch bytes are worked out from the groups: the last record channel was unchecked, so
    // RecordOn falls to 0, while SnapOn rises to 1 with the first snapshot channel. PtzOn goes out
    // as 1 although the record held 0 and no PTZ action was chosen.
    EXPECT_EQ(l.RecordOn, 0);
    EXPECT_EQ(l.RecordChannels[1], 0);
    EXPECT_EQ(l.SnapOn, 1);
    EXPECT_EQ(l.SnapChannels[2], 1);
    EXPECT_EQ(l.AlarmOutOn, 1);
    EXPECT_EQ(l.AlarmOutputs[0], 1);
    EXPECT_EQ(l.TourOn, 0);
    EXPECT_EQ(l.PtzOn, 1);
    EXPECT_EQ(l.Reserved204[5], 0x5A);
}

TEST_F(AlarmInputTest, PtzItemsNameChannelKindAndNumber)
{
    // Channel 1 has no action but a leftover number 7. The number is hidden as long as the action
    // is "None" and comes back when "Preset" is chosen.
    rec->Local.Linkage.Ptz[0] = { 0, 7 };
    rec->Local.Linkage.Ptz[1] = { 2, 0 };
    load(2);
    QComboBox *channel = combo("comboBoxPTZActivitionChannel");
    QComboBox *kind = combo("comboBoxPTZActionOpr");
    QLineEdit *param = edit("lineEditPTZActivitionParam");
    ASSERT_EQ(channel->count(), 4);
    EXPECT_EQ(channel->itemText(0), "Channel1-None");
    EXPECT_EQ(channel->itemText(1), "Channel2-Cruise-0");
    EXPECT_EQ(texts(kind), QStringList({ "None", "Preset", "Cruise", "Pattern" }));
    EXPECT_TRUE(param->isHidden());

    kind->setCurrentIndex(1);
    EXPECT_FALSE(param->isHidden());
    EXPECT_EQ(param->text(), "7");
    EXPECT_EQ(channel->itemText(0), "Channel1-Preset-7");

    channel->setCurrentIndex(1);
    EXPECT_EQ(kind->currentIndex(), 2);
    // The text is cleared and then typed key by key, so the digits pass the editor's own checks
    // and the channel item has to follow while typing.
    param->clear();
    QTest::keyClicks(param, "12");
    EXPECT_EQ(channel->itemText(1), "Channel2-Cruise-12");
    // The item packs both values into one number, the action in the upper 16 bits and the
    // parameter in the lower: Cruise is 2 and 12 is 0x0C, which gives 0x2000C.
    EXPECT_EQ(channel->itemData(1).toInt(), 0x2000C);

    ASSERT_TRUE(apply());
    EXPECT_EQ(sent().Local.Linkage.Ptz[0].Action, 1);
    EXPECT_EQ(sent().Local.Linkage.Ptz[0].Number, 7);
    EXPECT_EQ(sent().Local.Linkage.Ptz[1].Action, 2);
    EXPECT_EQ(sent().Local.Linkage.Ptz[1].Number, 12);
}

TEST_F(AlarmInputTest, SwitchesWriteTheirBytesAndMobileAndMultimediaGoBackAsRead)
{
    Tesra_AlarmLinkage &l = rec->Local.Linkage;
    l.ShowMessage = 1;
    l.FtpUpload = 1;
    l.Reserved9FC[0] = 1; // mobile message
    l.Reserved9FC[1] = 1; // multimedia
    load(0);
    EXPECT_EQ(combo("comboBoxShowMessage")->currentIndex(), 1);
    EXPECT_EQ(combo("comboBoxFTP")->currentIndex(), 1);
    EXPECT_FALSE(shown("comboBoxMobileMsg"));
    EXPECT_FALSE(shown("comboBoxMultiMedia"));
    EXPECT_FALSE(shown("labelMobileMsg"));
    combo("comboBoxShowMessage")->setCurrentIndex(0);
    combo("comboBoxSendEmail")->setCurrentIndex(1);
    combo("comboBoxWriteLog")->setCurrentIndex(1);
    combo("comboBoxPhoneReport")->setCurrentIndex(1);
    // This control is hidden, so a change to it must not reach the record. The byte is still 1 in
    // the save.
    combo("comboBoxMobileMsg")->setCurrentIndex(0);
    ASSERT_TRUE(apply());
    const Tesra_AlarmLinkage &s = sent().Local.Linkage;
    EXPECT_EQ(s.ShowMessage, 0);
    EXPECT_EQ(s.SendEmail, 1);
    EXPECT_EQ(s.WriteLog, 1);
    EXPECT_EQ(s.PhoneReport, 1);
    EXPECT_EQ(s.FtpUpload, 1);
    EXPECT_EQ(s.Reserved9FC[0], 1);
    EXPECT_EQ(s.Reserved9FC[1], 1);
}

TEST_F(AlarmInputTest, SoundListFollowsByte105AndVoiceSupport)
{
    struct Case
    {
        bool noBeep;
        uint8_t voice; // head byte 14
        QStringList list;
    };
    const Case cases[] = {
        { false, 1, { "OFF", "Beep", "Voice" } },
        { true, 1, { "OFF", "Voice" } },
        { false, 0, { "OFF", "Beep" } },
    };
    for (const Case &c : cases) {
        // Takes effect at the next load without any further call, because the global ability
        // pointer refers to this very object.
        ability.Flags[105] = c.noBeep ? 1 : 0;
        rec->VoiceSupported = c.voice;
        load(0);
        EXPECT_EQ(texts(combo("comboBoxAlarmSound")), c.list) << c.list.join(',').toStdString();
    }
    // Byte 105 set and voice supported: "Voice" shows the sound row and saves beep 0, voice 1.
    ability.Flags[105] = 1;
    rec->VoiceSupported = 1;
    rec->Local.Linkage.Beep = 1;
    rec->Local.Linkage.VoiceId = 1;
    load(0);
    // With the beep left out of the list, index 1 is "Voice" and not "Beep". The page has to go by
    // the entry chosen, not by its position, or this would be saved as a beep.
    combo("comboBoxAlarmSound")->setCurrentIndex(1);
    EXPECT_TRUE(shown("comboBoxSoundPlayType"));
    EXPECT_TRUE(shown("labelSoundPlayType"));
    ASSERT_TRUE(apply());
    EXPECT_EQ(sent().Local.Linkage.Beep, 0);
    EXPECT_EQ(sent().Local.Linkage.Voice, 1);
    EXPECT_EQ(sent().Local.Linkage.VoiceId, 1);
}

TEST_F(AlarmInputTest, SettingButtonOnlyForCustomSounds)
{
    rec->Local.Linkage.Voice = 1;
    rec->Local.Linkage.VoiceId = 1;
    load(0);
    QComboBox *types = combo("comboBoxSoundPlayType");
    ASSERT_EQ(types->count(), 3);
    QAbstractButton *setting = page->linkage()->setSoundButton();
    const struct
    {
        int index;
        bool shown;
    } cases[] = { { 0, false }, { 1, true }, { 2, true }, { 0, false } };
    for (const auto &c : cases) {
        types->setCurrentIndex(c.index);
        EXPECT_EQ(!setting->isHidden(), c.shown) << c.index;
    }
    types->setCurrentIndex(1);
    setting->click();
    ASSERT_EQ(dialogsRun.size(), 1);
    EXPECT_EQ(dialogsRun.front(), static_cast<QWidget *>(page->linkage()->soundDialog()));
}

TEST_F(AlarmInputTest, DelayLimitsAndTheirMessages)
{
    struct Case
    {
        const char *record;
        const char *out;
        bool sent;
        const char *toast;
    };
    // Both ends of each range are accepted: 10 and 300 for the record delay, 10 and 3000 for the
    // output delay. The refused values lie one step outside.
    const Case cases[] = {
        { "10", "10", true, "" },
        { "300", "3000", true, "" },
        { "9", "20", false, "The time of record delay must be more than the 10!" },
        { "301", "20", false, "The time of record delay must be less than the 300!" },
        { "30", "9", false, "The time of alarmout delay must be more than the 10!" },
        { "30", "3001", false, "The time of alarmout delay must be less than the 3000!" },
    };
    for (const Case &c : cases) {
        load(0);
        // Drops the message of the case before, so an old text cannot pass for the one expected
        // now.
        FancyMessageBox::destroyInstance();
        // The editors refuse what they cannot hold: set the texts directly.
        edit("lineEditRecordDelay")->setText(c.record);
        edit("lineEditAlarmOutDelay")->setText(c.out);
        EXPECT_EQ(apply(), c.sent) << c.record << " " << c.out;
        if (!c.sent) {
            EXPECT_EQ(toast(), c.toast);
            // A refused save must leave the page usable, so the operator can correct the value.
            EXPECT_TRUE(page->isEnabled());
        }
    }
    // The output editor takes up to 3000, the record editor up to 300.
    int pos = 0;
    QString text = "3000";
    EXPECT_EQ(edit("lineEditAlarmOutDelay")->validator()->validate(text, pos), QValidator::Acceptable);
    text = "301";
    EXPECT_NE(edit("lineEditRecordDelay")->validator()->validate(text, pos), QValidator::Acceptable);
}

TEST_F(AlarmInputTest, HiddenDelaysAreNeitherCheckedNorRewritten)
{
    // No outputs, no record linkage: both delay rows hidden, both delays
    // out of range. The save goes out with the stored values.
    for (int kind = 0; kind < 2; ++kind) {
        counts(kind == 0 ? 4 : 0, 4, 4);
        rec->AlarmOutCount = 0;
        rec->RecordSupported = 0;
        // With 4 analog channels, channel 5 is the second digital one and uses IPC entry 5 - 4 =
        // 1. The local pass uses channel 2 and the local block.
        ALARM_IN_INFO &b = kind == 0 ? rec->Local : rec->Ipc[1];
        b.Linkage.RecordDelay = 0;
        b.Linkage.AlarmOutDelay = 0;
        load(kind == 0 ? 2 : 5);
        EXPECT_FALSE(shown("lineEditAlarmOutDelay"));
        EXPECT_FALSE(shown("lineEditRecordDelay"));
        // An out-of-range text in the hidden editor must neither stop the save nor replace the
        // stored 0.
        edit("lineEditRecordDelay")->setText("5000");
        ASSERT_TRUE(apply()) << kind;
        const ALARM_IN_INFO &s = kind == 0 ? sent().Local : sent().Ipc[1];
        EXPECT_EQ(s.Linkage.RecordDelay, 0);
        EXPECT_EQ(s.Linkage.AlarmOutDelay, 0);
    }
}

// --- the alarm input page ----------------------------------------------------

TEST_F(AlarmInputTest, KindsOfferedByCountsAndChannel)
{
    struct Case
    {
        int local, analog, digital, channel;
        QStringList kinds;
        int shownIpc; // IPC entry shown, -1: the local block
    };
    // Channel 2 is analog and has a local input. Channel 5 is digital: with no local inputs it
    // offers the IPC kind alone, and with 16 it is also below the local count, so both are offered
    // and the local block is shown first. The intervals 111 and 222 tell which block filled the
    // page.
    const Case cases[] = {
        { 4, 4, 0, 2, { "Local Alarm" }, -1 },
        { 0, 4, 4, 5, { "IPC Alarm" }, 1 },
        { 16, 4, 4, 5, { "Local Alarm", "IPC Alarm" }, -1 },
    };
    for (const Case &c : cases) {
        counts(c.local, c.analog, c.digital);
        rec->Local.Linkage.Interval = 111;
        rec->Ipc[1].Linkage.Interval = 222;
        load(c.channel);
        EXPECT_EQ(texts(combo("comboBoxAlarmType")), c.kinds);
        EXPECT_EQ(edit("lineEditInterval")->text(), c.shownIpc < 0 ? "111" : "222");
        EXPECT_EQ(page->kindInUse(), c.shownIpc < 0 ? 0 : 1);
    }
}

TEST_F(AlarmInputTest, ChoosingIpcRefillsAndKeepsTheSoundControls)
{
    counts(16, 4, 4);
    rec->Local.Linkage.Voice = 1;
    rec->Local.Linkage.VoiceId = 550;
    rec->Ipc[1].Enable = 0;
    rec->Ipc[1].SensorType = 1;
    rec->Ipc[1].Linkage.Interval = 42;
    load(5);
    ASSERT_EQ(combo("comboBoxAlarmSound")->currentText(), "Voice");
    combo("comboBoxAlarmType")->setCurrentIndex(1);
    EXPECT_EQ(page->kindInUse(), 1);
    EXPECT_EQ(edit("lineEditInterval")->text(), "42");
    EXPECT_EQ(combo("comboBoxType")->currentIndex(), 1);
    EXPECT_FALSE(w<QCheckBox>("checkBoxEnable")->isChecked());
    EXPECT_EQ(texts(combo("comboBoxAlarmSound")), QStringList({ "OFF", "Beep", "Voice" }));
    // The IPC entry itself has no voice set. The sound controls keep the choice made for the local
    // block, and Apply then writes that choice, voice 550, into the IPC entry.
    EXPECT_EQ(combo("comboBoxAlarmSound")->currentText(), "Voice");
    // Apply writes the IPC entry and leaves the local block as read.
    w<QCheckBox>("checkBoxEnable")->setChecked(true);
    ASSERT_TRUE(apply());
    EXPECT_EQ(sent().Ipc[1].Enable, 1);
    EXPECT_EQ(sent().Ipc[1].Linkage.Voice, 1);
    EXPECT_EQ(sent().Ipc[1].Linkage.VoiceId, 550);
    EXPECT_EQ(std::memcmp(&sent().Local, &rec->Local, sizeof(ALARM_IN_INFO)), 0);
}

TEST_F(AlarmInputTest, HiddenKindSelectorStillDecides)
{
    counts(16, 4, 4);
    rec->KindSelectorShown = 0;
    load(5);
    EXPECT_FALSE(shown("comboBoxAlarmType"));
    EXPECT_FALSE(shown("labelAlarmType"));
    // The selector is hidden but still holds both kinds. Its index decides which block is edited
    // and saved, so 77 must land in the IPC entry and leave the local interval at 0.
    combo("comboBoxAlarmType")->setCurrentIndex(1);
    edit("lineEditInterval")->setText("77");
    ASSERT_TRUE(apply());
    EXPECT_EQ(sent().Ipc[1].Linkage.Interval, 77);
    EXPECT_EQ(sent().Local.Linkage.Interval, 0);
}

TEST_F(AlarmInputTest, IpcEnableLockedByByte11)
{
    counts(0, 4, 4);
    rec->IpcEnableEditable = 0;
    load(5);
    // The stored Enable is 1 here, so the other controls are usable although the check box is
    // locked. After the reload with Enable 0 they are off too, and the operator cannot switch them
    // on.
    EXPECT_FALSE(enabled("checkBoxEnable"));
    EXPECT_TRUE(enabled("comboBoxType"));
    rec->Ipc[1].Enable = 0;
    load(5);
    EXPECT_FALSE(enabled("checkBoxEnable"));
    EXPECT_FALSE(enabled("comboBoxType"));
    // A local input is always switchable.
    counts(4, 4, 0);
    rec->IpcEnableEditable = 0;
    load(2);
    EXPECT_TRUE(enabled("checkBoxEnable"));
}

TEST_F(AlarmInputTest, EnableOffLeavesKindEnableAndButtons)
{
    counts(16, 4, 4);
    load(5);
    w<QCheckBox>("checkBoxEnable")->setChecked(false);
    // The kind selector must stay usable so the other block can be reached, and the check box so
    // that the input can be switched on again.
    for (const char *name : { "comboBoxAlarmType", "labelAlarmType", "checkBoxEnable" })
        EXPECT_TRUE(enabled(name)) << name;
    for (const QString &text : { QString("Apply"), QString("OK"), QString("Cancel") })
        EXPECT_TRUE(button(text)->isEnabled()) << qPrintable(text);
    for (const char *name : { "comboBoxType", "labelType", "recordFrame", "alarmOutFrame", "lineEditInterval",
             "lineEditRecordDelay", "lineEditAlarmOutDelay", "comboBoxPTZActivitionChannel", "comboBoxAlarmSound",
             "comboBoxShowMessage", "labelPeriod" })
        EXPECT_FALSE(enabled(name)) << name;
    w<QCheckBox>("checkBoxEnable")->setChecked(true);
    EXPECT_TRUE(enabled("recordFrame"));
}

TEST_F(AlarmInputTest, FailedReadBeforeAndAfterASuccess)
{
    // Before any success: the buffer is zeros, nothing offered, all but Cancel off.
    load(2, 0);
    EXPECT_EQ(combo("comboBoxAlarmType")->count(), 0);
    EXPECT_TRUE(button("Cancel")->isEnabled());
    for (const QString &text : { QString("Apply"), QString("OK") })
        EXPECT_FALSE(button(text)->isEnabled()) << qPrintable(text);
    for (const char *name : { "checkBoxEnable", "comboBoxType", "recordFrame", "lineEditInterval" })
        EXPECT_FALSE(enabled(name)) << name;
    // A success, then a failure: Apply and OK stay off, the rest follows Enable.
    load(2, 1);
    EXPECT_TRUE(button("Apply")->isEnabled());
    // The buffer still holds the good record of the earlier read, so the controls are filled and
    // follow its Enable. Saving stays off because the latest read failed.
    load(2, 0);
    EXPECT_FALSE(button("Apply")->isEnabled());
    EXPECT_FALSE(button("OK")->isEnabled());
    EXPECT_TRUE(enabled("comboBoxType"));
    EXPECT_TRUE(enabled("checkBoxEnable"));
}

TEST_F(AlarmInputTest, DeviceType2LocalFillSelectsBeepFromTheBlock)
{
    g_configDeviceType = 2;
    rec->Local.Linkage.Beep = 1;
    load(0);
    // Voice support is set in the record, yet this device type offers no "Voice" entry for the
    // local input.
    EXPECT_EQ(texts(combo("comboBoxAlarmSound")), QStringList({ "OFF", "Beep" }));
    EXPECT_EQ(combo("comboBoxAlarmSound")->currentText(), "Beep");
    ASSERT_TRUE(apply());
    EXPECT_EQ(sent().Local.Linkage.Beep, 1);
}

TEST_F(AlarmInputTest, IpcWithoutBeepHidesSoundAndSavesBeepOff)
{
    counts(0, 4, 4);
    ability.Flags[105] = 1;
    rec->Ipc[1].Linkage.Beep = 1;
    load(5);
    EXPECT_FALSE(shown("comboBoxAlarmSound"));
    EXPECT_FALSE(shown("labelAlarmSound"));
    ASSERT_TRUE(apply());
    // The stored beep was on, but with the whole sound row hidden the save clears it.
    EXPECT_EQ(sent().Ipc[1].Linkage.Beep, 0);
}

TEST_F(AlarmInputTest, OkOnARefusedSaveStillReturns)
{
    load(0);
    // 5 is below the lower limit of 10, so OK sends nothing. It still shows the message and emits
    // the return signal, and Cancel then adds the second one.
    edit("lineEditRecordDelay")->setText("5");
    QSignalSpy back(page.get(), &CAlarmInputConfig::returnToMainPanel);
    QSignalSpy saved(page.get(), &CConfigPageBase::saveConfig);
    button("OK")->click();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(toast(), "The time of record delay must be more than the 10!");
    button("Cancel")->click();
    EXPECT_EQ(back.count(), 2);
    EXPECT_EQ(saved.count(), 0);
}

TEST_F(AlarmInputTest, NothingSentWithoutABlock)
{
    // Neither kind offered.
    counts(0, 4, 0);
    // Channel 2 is analog and the device has no local inputs, so there is no block to show or to
    // save.
    load(2);
    EXPECT_FALSE(apply());
    // An IPC channel beyond the record's 64 entries.
    counts(0, 4, 100);
    // The channel is digital by the counts, since 70 is below 100, but entry 70 lies past the end
    // of the array. The page must offer no kind rather than index there.
    load(4 + 70);
    EXPECT_EQ(combo("comboBoxAlarmType")->count(), 0);
    EXPECT_FALSE(apply());
}

TEST_F(AlarmInputTest, AtMostOneHundredSoundsRead)
{
    // The count comes from the device and may exceed what the list holds, so the page has to limit
    // it before reading the entries.
    rec->Voices.Count = 5000;
    load(0);
    EXPECT_EQ(combo("comboBoxSoundPlayType")->count(), CAlarmLinkagePanel::kMaxVoices);
}

TEST_F(AlarmInputTest, UntouchedBytesGoBackAsRead)
{
    // One marker is placed far behind the local block, one in another IPC entry and one inside the
    // local block itself, in bytes that the page does not edit.
    rec->Reserved28D2C[100] = 0x33;
    rec->Ipc[3].Linkage.Reserved933[0] = 0x44;
    rec->Local.Reserved1[1] = 0x55;
    load(0);
    ASSERT_TRUE(apply());
    const QByteArray before = recordBytes();
    const QByteArray after = sentBytes();
    // Only the local block may differ, and of it only what the page writes.
    const int local = int(offsetof(ALARM_IN_CONFIG_INFO, Local));
    // Everything before and after the local block is compared as raw bytes. Inside it the page may
    // write its own fields, so there just the reserved marker is checked.
    EXPECT_EQ(before.left(local), after.left(local));
    const int tail = local + int(sizeof(ALARM_IN_INFO));
    EXPECT_EQ(before.mid(tail), after.mid(tail));
    EXPECT_EQ(sent().Local.Reserved1[1], 0x55);
}

} // namespace
