// The linkage tab of one alarm type and the per-channel alarm settings page
// over the real library's alarm settings store.
#include "alarms/CAlarmLinkWidget.h"
#include "alarms/pages/CALarmSetWidget.h"
#include "core/FacadeTestSupport.h"
#include "ui/CModelManager.h"
#include "ui/CTabWidget.h"
#include "ui/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QToolButton>
#include <QValidator>

#include <cstring>
#include <memory>

namespace {

// Checks how alarm linkage settings travel between the settings struct, the widgets of one tab and
// the library's store. The tab tests load a struct, change child widgets found by object name,
// press apply, and read the result through entry() or storeInto(). Edits reach the entry only
// through apply, so that order matters. The page tests go one level up: they pick a device and
// channel, work on the page's tabs, and read the stored settings back through the facade. The
// Setting array is indexed by alarm type, which ties a tab to its entry.
Tesra_AlarmSettingsInfo zeroSettings()
{
    Tesra_AlarmSettingsInfo s;
    // Clears padding bytes as well as fields, which the memcmp of whole entries further down
    // relies on.
    std::memset(&s, 0, sizeof s);
    return s;
}

// A missing child is reported by name and returned as null. ASSERT_NE can't be used here, since it
// needs a function returning void.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *found = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class AlarmLinkWidgetTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        tab = std::make_unique<CAlarmLinkWidget>();
        // The type selects the Setting entry that loadFrom() reads and storeInto() writes, so the
        // tests below fill Setting[2].
        tab->setAlarmType(2);
    }
    void TearDown() override
    {
        // Widgets go before the base class takes down what they were built on, the reverse of
        // SetUp.
        tab.reset();
        FancyMessageBox::destroyInstance();
        FacadeTest::TearDown();
    }
    QLineEdit *edit(const char *name) { return child<QLineEdit>(tab.get(), name); }

    // Made once the application exists.
    std::unique_ptr<CAlarmLinkWidget> tab;
};

} // namespace

TEST_F(AlarmLinkWidgetTest, LoadThenApplyStoresEveryFieldAsLoaded)
{
    Tesra_AlarmSettingsInfo in = zeroSettings();
    Tesra_AlarmTypeSetting &e = in.Setting[2];
    e.Type = 2;
    e.Enable = 1;
    e.Sound = 0;
    e.MaxWnd = 1;
    e.WndAlarmTip = 0;
    e.CatchPicEnable = 1;
    e.RecordEnable = 1;
    e.ShowVideo = 1;
    // The number fields get values that differ from each other, so two fields swapped between
    // widget and struct would show up.
    e.ShowTime = 33;
    e.RecordTime = 44;
    e.CatchPicNum = 3;
    e.IgnoredSecond = 7;
    // Times are seconds since midnight: 3723 is 01:02:03, and the end, 82804, is 23:00:04.
    e._nBeginTime = 3600 + 2 * 60 + 3;
    e._nEndTime = 23 * 3600 + 4;
    // No widget is checked for this field; it has to come through load and apply unchanged for the
    // byte comparison to hold.
    e.Ext36 = 99;
    e.PTZType = 2;
    e.PTZParam = 12;
    std::strcpy(e.SoundFile, "/sounds/bell.wav");
    in.Setting[3].ShowTime = 1234; // another type: not this tab's

    tab->loadFrom(in);
    EXPECT_EQ(edit("lineEditShowTime")->text(), "33");
    EXPECT_EQ(edit("lineEditSoundPath")->text(), "/sounds/bell.wav");
    EXPECT_EQ(child<QTimeEdit>(tab.get(), "timeEditAlarmTimeBegin")->time(), QTime(1, 2, 3));
    EXPECT_EQ(child<QComboBox>(tab.get(), "comboBoxPTZ")->currentIndex(), 2);
    // The number field is shown for PTZ type 2 as well, not just for type 1.
    EXPECT_FALSE(edit("lineEditPTZ")->isHidden());
    EXPECT_EQ(edit("lineEditPTZ")->text(), "12");
    EXPECT_FALSE(child<QCheckBox>(tab.get(), "checkBoxAlamSound")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(tab.get(), "checkBoxMaxWindow")->isChecked());

    QSignalSpy saved(tab.get(), &CAlarmLinkWidget::saveAlarmUnit);
    tab->applyButton()->click();
    ASSERT_EQ(saved.count(), 1);
    // The signal's first argument is the alarm type, which tells a receiver which tab was applied.
    EXPECT_EQ(saved.at(0).at(0).toInt(), 2);
    Tesra_AlarmSettingsInfo out = zeroSettings();
    tab->storeInto(out);
    // Compares the entire entry, including the bytes behind the end of the sound path, so apply
    // may not leave stray data there.
    EXPECT_EQ(std::memcmp(&out.Setting[2], &e, sizeof e), 0);
    // The 1234 loaded for type 3 must not appear: storeInto() writes the tab's own entry and
    // leaves its neighbours alone.
    EXPECT_EQ(out.Setting[3].ShowTime, 0);
}

TEST_F(AlarmLinkWidgetTest, NumberFieldsThatHoldNoNumberStoreZero)
{
    Tesra_AlarmSettingsInfo in = zeroSettings();
    // Starting from 5 makes a stored 0 the work of apply and not a leftover of the zeroed struct.
    in.Setting[2].ShowTime = in.Setting[2].RecordTime = in.Setting[2].CatchPicNum = 5;
    in.Setting[2].IgnoredSecond = 5;
    tab->loadFrom(in);
    // setText() isn't held back by a validator, so "abc" really gets into the fields.
    for (const char *text : { "", "abc" }) {
        SCOPED_TRACE(text);
        for (const char *name :
            { "lineEditShowTime", "lineEditRecordTime", "lineEditCatchPicNum", "lineEditIgnoredSecond" })
            edit(name)->setText(QLatin1String(text));
        tab->applyButton()->click();
        const Tesra_AlarmTypeSetting &e = tab->entry();
        EXPECT_EQ(e.ShowTime, 0);
        EXPECT_EQ(e.RecordTime, 0);
        EXPECT_EQ(e.CatchPicNum, 0);
        EXPECT_EQ(e.IgnoredSecond, 0);
    }
}

TEST_F(AlarmLinkWidgetTest, PtzNumberShowsForPresetAndNoneStoresOne)
{
    auto *combo = child<QComboBox>(tab.get(), "comboBoxPTZ");
    QLineEdit *number = edit("lineEditPTZ");
    combo->setCurrentIndex(1);
    EXPECT_FALSE(number->isHidden());
    number->setText("200");
    int pos = 0;
    QString text = "256";
    // A validator may call an out-of-range number Invalid or Intermediate, so the test only rules
    // out Acceptable. Since validate() takes text and position by reference, both need to be
    // variables.
    EXPECT_NE(number->validator()->validate(text, pos), QValidator::Acceptable);
    text = "255";
    EXPECT_EQ(number->validator()->validate(text, pos), QValidator::Acceptable);

    combo->setCurrentIndex(0);
    EXPECT_TRUE(number->isHidden());
    // Choosing the first entry replaces the typed 200 with "1", and apply then stores that 1
    // beside type 0.
    EXPECT_EQ(number->text(), "1");
    tab->applyButton()->click();
    EXPECT_EQ(tab->entry().PTZType, 0);
    EXPECT_EQ(tab->entry().PTZParam, 1);
}

TEST_F(AlarmLinkWidgetTest, DefaultThenApplyStoresTheDefaultsAndKeepsTheSoundFile)
{
    Tesra_AlarmSettingsInfo in = zeroSettings();
    Tesra_AlarmTypeSetting &e = in.Setting[2];
    // These flags and the values below differ from the defaults, while Enable, Sound and
    // WndAlarmTip stay 0 where the default is 1. A field the button skipped would therefore be
    // noticed.
    e.MaxWnd = e.RecordEnable = e.ShowVideo = e.CatchPicEnable = 1;
    e.ShowTime = 9;
    e.PTZType = 1;
    e.PTZParam = 4;
    e._nBeginTime = 100;
    e._nEndTime = 200;
    std::strcpy(e.SoundFile, "/kept.wav");
    tab->loadFrom(in);
    // Typed but not applied. The default button has to go back to the loaded "/kept.wav", not keep
    // this text and not empty the path.
    edit("lineEditSoundPath")->setText("/changed.wav");

    tab->defaultButton()->click();
    tab->applyButton()->click();
    const Tesra_AlarmTypeSetting &out = tab->entry();
    EXPECT_EQ(out.Enable, 1);
    EXPECT_EQ(out.Sound, 1);
    EXPECT_EQ(out.WndAlarmTip, 1);
    // The flags are 0 or 1, so the sum is 0 only when all four are off.
    EXPECT_EQ(out.MaxWnd + out.RecordEnable + out.ShowVideo + out.CatchPicEnable, 0);
    EXPECT_EQ(out.ShowTime, 20);
    EXPECT_EQ(out.RecordTime, 20);
    EXPECT_EQ(out.CatchPicNum, 0);
    EXPECT_EQ(out.IgnoredSecond, 0);
    EXPECT_EQ(out._nBeginTime, 0);
    // 86399 is 23:59:59, so the default window covers the whole day.
    EXPECT_EQ(out._nEndTime, 86399);
    EXPECT_EQ(out.PTZType, 0);
    // The default button leaves 0 here, unlike picking the first PTZ entry by hand, which stores
    // 1.
    EXPECT_EQ(out.PTZParam, 0);
    EXPECT_STREQ(out.SoundFile, "/kept.wav");
}

TEST_F(AlarmLinkWidgetTest, EnableOffGreysEverythingButApplyAndDefault)
{
    auto *enable = child<QCheckBox>(tab.get(), "checkBoxEnable");
    // Switched on first because setChecked() emits its signal only on a change; a box that was
    // already off would grey nothing.
    enable->setChecked(true);
    enable->setChecked(false);
    // Only direct children are looked at: widgets nested deeper take their enabled state from
    // their parents.
    for (QWidget *w : tab->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const bool stays = w == enable || w == tab->applyButton() || w == tab->defaultButton();
        EXPECT_EQ(w->isEnabled(), stays) << w->objectName().toStdString();
    }
    edit("lineEditShowTime")->setText("15");
    // Apply still works on a greyed tab and stores the edited fields together with Enable 0.
    tab->applyButton()->click();
    EXPECT_EQ(tab->entry().Enable, 0);
    EXPECT_EQ(tab->entry().ShowTime, 15);
    enable->setChecked(true);
    EXPECT_TRUE(edit("lineEditShowTime")->isEnabled());
}

TEST_F(AlarmLinkWidgetTest, EachAlarmTypeHidesTheRowsThatDoNotApply)
{
    // The order has to match the digits of the strings below. For type 4, "11100010010" has ones
    // at 0, 1, 2, 6 and 9: enable, sound, sound path, picture capture and alarm time.
    const char *rows[] = { "labelEnable", "labelAlamSound", "labelSoundPath", "labelMaxWindow", "labelWindowAlarmTip",
        "labelShow", "labelCatchPic", "labelRecord", "labelPTZLink", "labelAlarmTime", "labelIgnoredSecond" };
    const struct
    {
        int type;
        const char *shown; // one letter per row above: 1 shown
    } cases[] = {
        { 0, "11100000010" },
        { 4, "11100010010" },
        { 2, "11101111111" },
        { 9, "11101111111" },
        { 10, "11111111111" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // A fresh tab for each type, so rows hidden for one type can't carry over to the next. It
        // shadows the fixture's tab.
        CAlarmLinkWidget tab;
        tab.setAlarmType(c.type);
        tab.show();
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(!child<QLabel>(&tab, rows[i])->isHidden(), c.shown[i] == '1') << rows[i];
        EXPECT_TRUE(child<QFrame>(&tab, "line")->isHidden() == (c.type != 10));
        // An input field has to disappear together with its label; digit 5 is the "labelShow" row.
        EXPECT_EQ(child<QLineEdit>(&tab, "lineEditShowTime")->isHidden(), c.shown[5] == '0');
    }
}

TEST_F(AlarmLinkWidgetTest, ASoundPathLongerThanTheEntryIsRefused)
{
    QSignalSpy saved(tab.get(), &CAlarmLinkWidget::saveAlarmUnit);
    // The slash and 254 letters make 255 bytes, which is still accepted.
    edit("lineEditSoundPath")->setText("/" + QString(254, 'a'));
    tab->applyButton()->click();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(std::strlen(tab->entry().SoundFile), 255u);

    // 256 bytes in UTF-8 (two-byte letters): no cut path, nothing stored.
    edit("lineEditSoundPath")->setText(QString(128, QChar(0x00E9)));
    edit("lineEditShowTime")->setText("77");
    tab->applyButton()->click();
    // Still one signal and still the old 255-byte path: the length is checked before anything is
    // copied, otherwise the 77 would have got into the entry. The path has only 128 characters, so
    // the limit must count bytes.
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(FancyMessageBox::instance()->text(), "The sound file path is too long!");
    EXPECT_EQ(std::strlen(tab->entry().SoundFile), 255u);
    EXPECT_NE(tab->entry().ShowTime, 77);
}

namespace {

class AlarmSetPageTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        logInAdmin();
    }
    void TearDown() override
    {
        FancyMessageBox::destroyInstance();
        TearDownWithModels();
    }
    // A device of a vendor on an address nobody answers.
    int addDevice(const QString &name, int vendor)
    {
        return facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), 9, QString(), QStringLiteral("admin"),
            QStringLiteral("x"), name, vendor, 4, 1, 0);
    }
    // The message box is a single shared instance that keeps its last text, so this reads the
    // latest message.
    QString toast() { return FancyMessageBox::instance()->text(); }
};

} // namespace

TEST_F(AlarmSetPageTest, PicksThatCannotHoldLinkageAreRefused)
{
    CALarmSetWidget page;
    const int own = addDevice("Own", 0);
    ASSERT_GT(own, 0);
    // A pick that works comes first, so the frame is enabled and its disabling below can be put
    // down to the refused pick. The vendor loop repeats this for the same reason.
    page.onClickedDeviceChannel(own, 0);
    ASSERT_TRUE(page.mainFrame()->isEnabled());

    // Channel -1 stands for a pick without a channel, which has its own message.
    page.onClickedDeviceChannel(own, -1);
    EXPECT_EQ(toast(), "Please select an available channel!");
    EXPECT_FALSE(page.mainFrame()->isEnabled());

    int n = 0;
    for (int vendor : { 1, 2, 3, 10 }) {
        SCOPED_TRACE(vendor);
        const int device = addDevice(QStringLiteral("Other%1").arg(n++), vendor);
        ASSERT_GT(device, 0);
        page.onClickedDeviceChannel(own, 0);
        ASSERT_TRUE(page.mainFrame()->isEnabled());
        page.onClickedDeviceChannel(device, 0);
        EXPECT_EQ(toast(), "Device does not support!");
        EXPECT_FALSE(page.mainFrame()->isEnabled());
    }
    // An id that was not handed out is answered like an unsupported device.
    page.onClickedDeviceChannel(own + 1000, 0);
    EXPECT_EQ(toast(), "Device does not support!");
}

TEST_F(AlarmSetPageTest, AFreshChannelShowsTheLibraryDefaults)
{
    CALarmSetWidget page;
    const int device = addDevice("Fresh", 0);
    ASSERT_GT(device, 0);
    page.onClickedDeviceChannel(device, 1);
    ASSERT_TRUE(page.mainFrame()->isEnabled());
    ASSERT_EQ(page.tabs()->count(), 9);
    // Looking up a type without a tab gives null, which is why the motion tab is checked before
    // use.
    EXPECT_EQ(page.tabOfType(7), nullptr);
    CAlarmLinkWidget *motion = page.tabOfType(2);
    ASSERT_NE(motion, nullptr);
    EXPECT_TRUE(child<QCheckBox>(motion, "checkBoxEnable")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(motion, "checkBoxAlamSound")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(motion, "checkBoxWindowAlarmTip")->isChecked());
    EXPECT_EQ(child<QTimeEdit>(motion, "timeEditAlarmTimeBegin")->time(), QTime(0, 0, 0));
    // The whole day and the two 20s are the same values the tab's default button produces.
    EXPECT_EQ(child<QTimeEdit>(motion, "timeEditAlarmTimeEnd")->time(), QTime(23, 59, 59));
    EXPECT_EQ(child<QLineEdit>(motion, "lineEditShowTime")->text(), "20");
    EXPECT_EQ(child<QLineEdit>(motion, "lineEditRecordTime")->text(), "20");
    EXPECT_EQ(child<QComboBox>(motion, "comboBoxPTZ")->currentIndex(), 0);
    // Only the file name is compared, as the folder in front depends on where the sounds are.
    EXPECT_TRUE(child<QLineEdit>(motion, "lineEditSoundPath")->text().endsWith("/motion.wav"));
}

TEST_F(AlarmSetPageTest, ApplyOnOneTabStoresItWithTheOtherEntriesAsLoaded)
{
    const int device = addDevice("Five", 0);
    ASSERT_GT(device, 0);
    Tesra_AlarmSettingsInfo stored = zeroSettings();
    // The setter takes the complete struct, so the current settings are read first and just three
    // fields are changed.
    ASSERT_GT(facade->getDeviceAlarmSettingConfig(device, 2, &stored), 0);
    stored.Setting[0].ShowTime = 41;
    stored.Setting[1].PTZType = 2;
    stored.Setting[1].PTZParam = 6;
    ASSERT_NE(facade->setDeviceAlarmSettingConfig(device, 2, &stored), 0);

    CALarmSetWidget page;
    page.onClickedDeviceChannel(device, 2);
    CAlarmLinkWidget *motion = page.tabOfType(2);
    child<QCheckBox>(motion, "checkBoxShow")->setChecked(true);
    child<QLineEdit>(motion, "lineEditShowTime")->setText("8");
    // Not applied on its own tab: not stored.
    child<QLineEdit>(page.tabOfType(1), "lineEditShowTime")->setText("99");
    // One tab's apply makes the page save the complete struct, so the other eight tabs' entries
    // have to go back as they were loaded.
    motion->applyButton()->click();
    EXPECT_EQ(toast(), "Save Success!");

    Tesra_AlarmSettingsInfo back = zeroSettings();
    ASSERT_GT(facade->getDeviceAlarmSettingConfig(device, 2, &back), 0);
    EXPECT_EQ(back.DevID, device);
    EXPECT_EQ(back.Channel, 2);
    EXPECT_EQ(back.Setting[2].ShowVideo, 1);
    EXPECT_EQ(back.Setting[2].ShowTime, 8);
    // These marks were set in the store beforehand. Losing them would mean the page wrote empty or
    // default entries for the tabs that were not applied.
    EXPECT_EQ(back.Setting[0].ShowTime, 41);
    EXPECT_EQ(back.Setting[1].PTZType, 2);
    EXPECT_EQ(back.Setting[1].PTZParam, 6);
    // Compared with the value stored before, this shows that the 99 left in the other tab's field
    // was not saved along.
    EXPECT_EQ(back.Setting[1].ShowTime, stored.Setting[1].ShowTime);
    // Another channel of the device keeps its defaults.
    Tesra_AlarmSettingsInfo other = zeroSettings();
    ASSERT_GT(facade->getDeviceAlarmSettingConfig(device, 3, &other), 0);
    EXPECT_EQ(other.Setting[2].ShowVideo, 0);
}
