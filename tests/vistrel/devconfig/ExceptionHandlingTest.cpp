// The abnormality page: the offered events in the combo, the widgets of each
// event, a save that writes only the entry shown (every other byte as
// read), the network event's record channels, and the two cases where the
// page keeps the device's bytes instead of writing widgets that stand for
// nothing: no event offered, and record channels never listed.
#include "ConfigFrameTestSupport.h"

#include "devconfig/smart/CExceptionHandling.h"
#include "tesralink/TesraAlarmRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

#include <cstddef>
#include <cstring>
#include <memory>
#include <set>

namespace {

// Tests the page by passing it a hand-built record as if a device had answered, working its
// widgets by object name, and comparing what Apply leaves in the page's buffer with the record
// that went in. The fixture keeps the reference in rec; load() copies it into the buffer, so each
// load() starts again from rec, whatever earlier saves wrote. A test therefore changes rec first,
// then calls load(), then choose() for the event it needs. Device ability, login, channel and
// analog channel count reach the page through globals, which SetUp() sets before the page is made.
constexpr long kLogin = 5;

// The entries' places in the record, by event number.
struct EntrySpan
{
    int begin;
    int size;
};
// The entries lie back to back, but in the order 0, 2, 1, 4, 3. Event 0 ends at 0x0010 + 2568 =
// 0x0A18, where event 2 begins, and event 2 ends at 0x0A18 + 2580 = 0x142C, where event 1 begins.
// A write just past one of these entries thus lands in another event's data.
const EntrySpan kEntries[5]
    = { { 0x0010, 2568 }, { 0x142C, 2588 }, { 0x0A18, 2580 }, { 0x2850, 2568 }, { 0x1E48, 2568 } };
// The absolute offsets of the linkage flags, by event number.
int linkageAt(int event)
{
    // The linkage starts 4 bytes into an entry, except for event 1, where it starts 8 bytes in:
    // 0x1434 - 0x142C = 8, against 0x0014 - 0x0010 = 4 for event 0. The offset cannot be derived
    // from kEntries with one constant.
    const int linkage[5] = { 0x0014, 0x1434, 0x0A1C, 0x2854, 0x1E4C };
    return linkage[event];
}

class ExceptionHandlingTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        // The global is pointed at a member of this fixture, so the old pointer is kept and put
        // back in TearDown(); otherwise it would dangle once the fixture is destroyed.
        savedAbility = g_deviceAbility;
        std::memset(&ability, 0, sizeof ability);
        g_deviceAbility = &ability;
        g_configLogin = kLogin;
        g_configChannel = 0;
        g_configAnalogChannels = 4;
        page = std::make_unique<CExceptionHandling>();
        rec = std::make_unique<ABNORMAL_ALARM_CONFIG_INFO>();
        busyRecord();
    }
    void TearDown() override
    {
        // The page goes first, while the ability record it was built with is still in place.
        page.reset();
        g_deviceAbility = savedAbility;
        g_configAnalogChannels = 0;
        ConfigFrameTest::TearDown();
    }

    // Every event offered and every linkage supported; the device's own
    // bytes hold a pattern, the flags and values the page shows are valid.
    void busyRecord()
    {
        auto *bytes = reinterpret_cast<uint8_t *>(rec.get());
        // The step of 7 is odd, so the pattern repeats only after 256 bytes: 0x31, 0x38, 0x3F and
        // so on. Neighbouring bytes differ, and a byte that is shifted or cleared is likely to
        // show in a comparison.
        for (size_t i = 0; i < sizeof(ABNORMAL_ALARM_CONFIG_INFO); ++i)
            bytes[i] = uint8_t(0x31 + i * 7);
        ABNORMAL_ALARM_CONFIG_INFO &r = *rec;
        r.PhoneReportSupported = r.EmailSupported = r.BuzzerSupported = 1;
        r.IpConflictOffered = r.NetAbortOffered = r.StorageFailureOffered = r.StorageLackOffered = 1;
        r.StorageMissingOffered = 1;
        r.NetRecordLinkage = 0;
        r.ScreenTipRecord = 0;
        // Flags bound to check boxes must be 0 or 1, as a box could not give back a pattern byte.
        // The enable byte, first in each entry, is on for events 1 and 3; the linkage flags
        // alternate by event plus offset, so two adjacent events hold opposite values for the same
        // flag.
        for (int event = 0; event < 5; ++event) {
            bytes[kEntries[event].begin] = uint8_t(event % 2);
            for (size_t flag : { offsetof(Tesra_AlarmLinkage, ShowMessage), offsetof(Tesra_AlarmLinkage, SendEmail),
                     offsetof(Tesra_AlarmLinkage, PhoneReport), offsetof(Tesra_AlarmLinkage, Beep),
                     offsetof(Tesra_AlarmLinkage, WriteLog) })
                bytes[linkageAt(event) + int(flag)] = uint8_t((event + flag) % 2);
        }
        // One interval is set and the other is 0, so the timed alarm box starts ticked for event 0
        // and unticked for event 2. Both the shown and the hidden interval field are covered this
        // way.
        r.StorageMissing.TimedInterval = 30;
        r.StorageFailure.TimedInterval = 0;
        r.StorageFailure.AutoReboot = 1;
        r.StorageLack.FreeSpaceLimit = 15;
    }

    // The answer is passed in the page's own buffer, which is also where the save leaves its
    // bytes. Anything read through sent() or sentByte() is overwritten by the next load().
    void load(int valid = 1)
    {
        std::memcpy(page->configBuffer(), rec.get(), sizeof(ABNORMAL_ALARM_CONFIG_INFO));
        page->onUpdateConfig(CExceptionHandling::kConfigId, kLogin, g_configChannel, page->configBuffer(), valid);
    }
    void choose(int event)
    {
        QComboBox *events = combo("comboBoxExceptionHandlingEvent");
        // Looked up by the event number in the item data, since an index equals the number only
        // while all five events are offered. A failed ASSERT here leaves choose() only; the
        // calling test runs on.
        const int index = events->findData(event);
        ASSERT_GE(index, 0) << event;
        events->setCurrentIndex(index);
    }
    // Apply; whether the record went out.
    bool apply()
    {
        // A new spy for each call counts this click alone. Two saves from one click give false
        // just as none does.
        QSignalSpy saved(page.get(), &CConfigPageBase::saveConfig);
        page->applyButton()->click();
        return saved.count() == 1;
    }
    QByteArray recordBytes() const
    {
        return QByteArray(reinterpret_cast<const char *>(rec.get()), int(sizeof(ABNORMAL_ALARM_CONFIG_INFO)));
    }
    QByteArray sentBytes() const { return QByteArray(page->configBuffer(), CExceptionHandling::kLength); }
    const ABNORMAL_ALARM_CONFIG_INFO &sent() const
    {
        return *reinterpret_cast<const ABNORMAL_ALARM_CONFIG_INFO *>(page->configBuffer());
    }
    uint8_t sentByte(int offset) const { return uint8_t(page->configBuffer()[offset]); }

    QCheckBox *check(const char *name) const { return page->findChild<QCheckBox *>(QLatin1String(name)); }
    QComboBox *combo(const char *name) const { return page->findChild<QComboBox *>(QLatin1String(name)); }
    QLineEdit *edit(const char *name) const { return page->findChild<QLineEdit *>(QLatin1String(name)); }
    bool shown(const char *name) const
    {
        auto *w = page->findChild<QWidget *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        // isHidden() tells whether the widget itself was hidden. isVisible() would also be false
        // for as long as the page is not on screen, whatever the page decided. A misspelt name
        // fails the test and counts as not shown.
        return w && !w->isHidden();
    }
    // The optional widgets that show.
    std::set<std::string> shownOptional() const
    {
        std::set<std::string> names;
        // checkBoxWriteLog is in the list although no expected set names it, so a test fails if
        // that box ever shows.
        for (const char *name : { "checkBoxScreenTip", "checkBoxBusser", "checkBoxSendEmail", "checkBoxPMS",
                 "checkBoxWriteLog", "checkBoxTimedAlarm", "lineEditTimedAlarmInterval", "lineEditLowerLimit",
                 "labelPercent", "checkBoxAutoReboot", "comboBoxRecordChannel", "checkBoxEnableRecord" }) {
            if (shown(name))
                names.insert(name);
        }
        return names;
    }

    Tesra_DeviceAbility ability {};
    Tesra_DeviceAbility *savedAbility = nullptr;
    std::unique_ptr<CExceptionHandling> page;
    std::unique_ptr<ABNORMAL_ALARM_CONFIG_INFO> rec;
};

TEST_F(ExceptionHandlingTest, OffersTheDevicesEventsInNumberOrder)
{
    load();
    QComboBox *events = combo("comboBoxExceptionHandlingEvent");
    ASSERT_EQ(events->count(), 5);
    const char *texts[]
        = { "Storage Device Not Exist", "Storage Space Lack Alarm", "Storage Failure", "IP Conflict", "Network Abort" };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(events->itemText(i), QLatin1String(texts[i]));
        EXPECT_EQ(events->itemData(i).toInt(), i);
    }
    EXPECT_EQ(events->currentIndex(), 0);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(page->objectName(), "DeviceConfigWidget_CExceptionHandling");
    EXPECT_EQ(page->okButton()->objectName(), "CommonToolButton");

    // Only the IP conflict event: the enable switch, the buzzer and the
    // screen tip, and no edit field.
    std::memset(&rec->IpConflictOffered, 0, 5);
    rec->IpConflictOffered = 1;
    load();
    ASSERT_EQ(events->count(), 1);
    EXPECT_EQ(events->itemText(0), "IP Conflict");
    EXPECT_TRUE(shown("checkBoxEnable"));
    EXPECT_EQ(shownOptional(), (std::set<std::string> { "checkBoxScreenTip", "checkBoxBusser" }));
    // ScreenTipRecord works the other way round from the supported flags: 1 hides the screen tip
    // box. With the buzzer gone too, no optional widget is left for this event.
    rec->BuzzerSupported = 0;
    rec->ScreenTipRecord = 1;
    load();
    EXPECT_TRUE(shownOptional().empty());
}

TEST_F(ExceptionHandlingTest, EachEventShowsItsOwnWidgets)
{
    ability.Flags[168] = 1;
    // Setting ScreenTipRecord hides the screen tip box, which is why the common set lacks it, and
    // it is also one of the two flags the record channels need.
    rec->NetRecordLinkage = rec->ScreenTipRecord = 1;
    load();
    const std::set<std::string> common = { "checkBoxBusser", "checkBoxSendEmail", "checkBoxPMS" };
    auto with = [&](std::initializer_list<const char *> extra, bool mailAndPhone = true) {
        std::set<std::string> names = common;
        if (!mailAndPhone) {
            names.erase("checkBoxSendEmail");
            names.erase("checkBoxPMS");
        }
        for (const char *name : extra)
            names.insert(name);
        return names;
    };
    const struct
    {
        int event;
        std::set<std::string> widgets;
    } cases[] = {
        { 0, with({ "checkBoxTimedAlarm", "lineEditTimedAlarmInterval" }) },
        { 1, with({ "lineEditLowerLimit", "labelPercent" }) },
        { 2, with({ "checkBoxTimedAlarm", "checkBoxAutoReboot" }) },
        { 3, with({}, false) },
        { 4, with({ "comboBoxRecordChannel", "checkBoxEnableRecord" }, false) },
    };
    for (const auto &c : cases) {
        choose(c.event);
        EXPECT_EQ(shownOptional(), c.widgets) << "event " << c.event;
    }
    choose(1);
    EXPECT_EQ(edit("lineEditLowerLimit")->text(), "15");
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("labelPercent"))->text(), "%");
    const QValidator *validator = edit("lineEditLowerLimit")->validator();
    ASSERT_NE(validator, nullptr);
    // Invalid, rather than Intermediate, is what makes a line edit refuse the keystroke, so a
    // third digit or a minus sign cannot be typed at all.
    for (const auto &[text, state] : { std::pair { "0", QValidator::Acceptable }, { "99", QValidator::Acceptable },
             { "100", QValidator::Invalid }, { "-1", QValidator::Invalid } }) {
        QString t = QString::fromLatin1(text);
        int pos = 0;
        EXPECT_EQ(validator->validate(t, pos), state) << text;
    }

    // Auto reboot only where the device has it; record channels only with
    // both flags.
    ability.Flags[168] = 0;
    rec->NetRecordLinkage = 0;
    load();
    choose(2);
    EXPECT_FALSE(shown("checkBoxAutoReboot"));
    choose(4);
    EXPECT_FALSE(shown("comboBoxRecordChannel"));
    EXPECT_FALSE(shown("labelRecord"));
}

TEST_F(ExceptionHandlingTest, ASaveWritesOnlyTheEntryShown)
{
    ability.Flags[168] = 1;
    for (int event = 0; event < 5; ++event) {
        SCOPED_TRACE(event);
        load();
        choose(event);
        // Unedited, the record goes back byte for byte.
        ASSERT_TRUE(apply());
        EXPECT_EQ(sentBytes(), recordBytes());
        page->onNotifySavedResult(CExceptionHandling::kConfigId, 1);

        load();
        choose(event);
        // All six boxes are toggled for each event, shown or not, as toggle() also works on hidden
        // and greyed boxes. For events 1 and 3 the first toggle turns enable off, so the rest
        // change while greyed and must still be saved.
        for (const char *name : { "checkBoxEnable", "checkBoxBusser", "checkBoxScreenTip", "checkBoxSendEmail",
                 "checkBoxPMS", "checkBoxAutoReboot" })
            check(name)->toggle();
        ASSERT_TRUE(apply());
        page->onNotifySavedResult(CExceptionHandling::kConfigId, 1);
        const std::vector<int> changed = changedOffsets(recordBytes(), sentBytes());
        EXPECT_FALSE(changed.empty());
        for (int offset : changed) {
            EXPECT_GE(offset, kEntries[event].begin);
            EXPECT_LT(offset, kEntries[event].begin + kEntries[event].size);
        }
        const int enable = kEntries[event].begin;
        // Each saved flag is the inverse of what busyRecord() stored: event 1 had enable 1 at
        // 0x142C and must now have 0 there.
        EXPECT_EQ(sentByte(enable), uint8_t(1 - event % 2));
        EXPECT_EQ(sentByte(linkageAt(event) + int(offsetof(Tesra_AlarmLinkage, Beep))),
            uint8_t(1 - (event + offsetof(Tesra_AlarmLinkage, Beep)) % 2));
        // The auto reboot box was toggled for every event, but only event 2 has the field, so for
        // the others the stored 1 must survive.
        EXPECT_EQ(sent().StorageFailure.AutoReboot, event == 2 ? 0 : 1);
    }
}

TEST_F(ExceptionHandlingTest, AHiddenScreenTipIsSavedAsRead)
{
    rec->ScreenTipRecord = 1;
    // Both values are tried because the hidden box holds a single state; a page that wrote a fixed
    // value for it would pass with one of them and fail with the other.
    for (uint8_t tip : { 0, 1 }) {
        rec->StorageMissing.Linkage[offsetof(Tesra_AlarmLinkage, ShowMessage)] = tip;
        load();
        EXPECT_FALSE(shown("checkBoxScreenTip"));
        ASSERT_TRUE(apply());
        page->onNotifySavedResult(CExceptionHandling::kConfigId, 1);
        // 0x093D is the screen tip flag of event 0: the linkage start 0x0014 plus 0x0929, the
        // place of ShowMessage within the linkage.
        EXPECT_EQ(sentByte(0x093D), tip);
    }
}

TEST_F(ExceptionHandlingTest, TheTimedAlarmStartsFromZeroAndOffWritesZero)
{
    load();
    QCheckBox *timed = check("checkBoxTimedAlarm");
    EXPECT_TRUE(timed->isChecked());
    EXPECT_EQ(edit("lineEditTimedAlarmInterval")->text(), "30");
    timed->setChecked(false);
    EXPECT_FALSE(shown("lineEditTimedAlarmInterval"));
    ASSERT_TRUE(apply());
    page->onNotifySavedResult(CExceptionHandling::kConfigId, 1);
    // There is no separate on flag for the timed alarm: an interval of 0 is the off state, both
    // when it is read and when it is saved.
    EXPECT_EQ(sent().StorageMissing.TimedInterval, 0);

    // Ticking starts from 0; text that is no number is saved as off.
    load();
    choose(2);
    EXPECT_FALSE(timed->isChecked());
    timed->setChecked(true);
    EXPECT_TRUE(shown("lineEditTimedAlarmInterval"));
    EXPECT_EQ(edit("lineEditTimedAlarmInterval")->text(), "0");
    edit("lineEditTimedAlarmInterval")->setText(QStringLiteral("45"));
    ASSERT_TRUE(apply());
    page->onNotifySavedResult(CExceptionHandling::kConfigId, 1);
    EXPECT_EQ(sent().StorageFailure.TimedInterval, 45);
    choose(2);
    edit("lineEditTimedAlarmInterval")->setText(QStringLiteral("soon"));
    ASSERT_TRUE(apply());
    EXPECT_EQ(sent().StorageFailure.TimedInterval, 0);
}

TEST_F(ExceptionHandlingTest, NetworkRecordChannelsAreListedAndSaved)
{
    rec->NetRecordLinkage = rec->ScreenTipRecord = 1;
    uint8_t *channels = rec->NetAbort.Linkage + offsetof(Tesra_AlarmLinkage, RecordChannels);
    // The pattern bytes are cleared first so that each channel byte is a plain 0 or 1. The pointer
    // leads into rec, so later writes through it take effect at the next load().
    std::memset(channels, 0, TESRA_ALARM_FLAG_COUNT);
    channels[0] = channels[3] = 1;
    load();
    choose(4);
    QComboBox *list = combo("comboBoxRecordChannel");
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->itemText(0), "Channel1 Enable");
    EXPECT_EQ(list->itemText(1), "Channel2");
    EXPECT_EQ(list->itemText(2), "Channel3");
    EXPECT_EQ(list->itemText(3), "Channel4 Enable");
    EXPECT_TRUE(check("checkBoxEnableRecord")->isChecked());
    // Picking a channel sets the box from that item, and changing the box writes back to the
    // item's text and data. The save must then cover edits to any listed channel, not only the
    // current one.
    list->setCurrentIndex(1);
    EXPECT_FALSE(check("checkBoxEnableRecord")->isChecked());
    check("checkBoxEnableRecord")->setChecked(true);
    EXPECT_EQ(list->itemText(1), "Channel2 Enable");
    EXPECT_TRUE(list->itemData(1).toBool());
    ASSERT_TRUE(apply());
    page->onNotifySavedResult(CExceptionHandling::kConfigId, 1);
    const uint8_t *saved = sent().NetAbort.Linkage + offsetof(Tesra_AlarmLinkage, RecordChannels);
    // Channels 1 and 4 were on and channel 2 was added, giving 1 1 0 1; the fifth byte lies past
    // the four analog channels and stays 0. The explicit length is needed because the literal
    // contains zero bytes.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(saved), 5), QByteArray("\1\1\0\1\0", 5));

    // More analog channels than the entry keeps: the list stops at 128 and
    // nothing beyond the channel bytes is written.
    g_configAnalogChannels = 130;
    std::memset(channels, 1, TESRA_ALARM_FLAG_COUNT);
    load();
    choose(4);
    EXPECT_EQ(list->count(), 128);
    EXPECT_EQ(list->itemText(127), "Channel128 Enable");
    ASSERT_TRUE(apply());
    EXPECT_EQ(sentBytes(), recordBytes());
}

TEST_F(ExceptionHandlingTest, RecordChannelsNeverListedGoBackAsRead)
{
    uint8_t *channels = rec->NetAbort.Linkage + offsetof(Tesra_AlarmLinkage, RecordChannels);
    std::memset(channels, 0, TESRA_ALARM_FLAG_COUNT);
    // Indexes 5 and 100 lie beyond the four channels that can be listed, so a save that cleared
    // the array and wrote back only the listed ones would lose them.
    channels[0] = channels[5] = channels[100] = 1;
    // The list of an earlier record does not stand for this one's channels.
    rec->NetRecordLinkage = rec->ScreenTipRecord = 1;
    load();
    choose(4);
    rec->NetRecordLinkage = 0;
    load();
    choose(4);
    // An edit elsewhere in the same entry makes the save write something while the channels must
    // stay as they were.
    check("checkBoxBusser")->toggle();
    ASSERT_TRUE(apply());
    const uint8_t *saved = sent().NetAbort.Linkage + offsetof(Tesra_AlarmLinkage, RecordChannels);
    EXPECT_EQ(std::memcmp(saved, channels, TESRA_ALARM_FLAG_COUNT), 0);
}

TEST_F(ExceptionHandlingTest, WithNoEventOfferedNothingIsSaved)
{
    std::memset(&rec->IpConflictOffered, 0, 5);
    load();
    EXPECT_EQ(combo("comboBoxExceptionHandlingEvent")->count(), 0);
    QSignalSpy saved(page.get(), &CConfigPageBase::saveConfig);
    QSignalSpy back(page.get(), &CExceptionHandling::returnToMainPanel);
    // Even an edited widget must not reach the buffer, as there is no entry it belongs to. The two
    // clicks together give no save and exactly one return to the main panel.
    check("checkBoxEnable")->toggle();
    page->applyButton()->click();
    page->okButton()->click();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(sentBytes(), recordBytes());
}

TEST_F(ExceptionHandlingTest, EnableOffGreysAllButTheChoiceAndTheButtons)
{
    load();
    // Event 0 is loaded with enable off, so setChecked(false) alone would change nothing and send
    // no toggled signal. Switching on first makes the second call a real change.
    check("checkBoxEnable")->setChecked(true);
    check("checkBoxEnable")->setChecked(false);
    // Only direct children are checked; the inner widgets of combo boxes and the like follow their
    // parent's state. The overlay is left out, as the enable switch does not govern it.
    for (QWidget *w : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w == page->overlay())
            continue;
        const QString name = w->objectName();
        const bool stays = name == "checkBoxEnable" || name == "comboBoxExceptionHandlingEvent"
            || name == "labelEventTag" || name == "CommonToolButton";
        EXPECT_EQ(w->isEnabled(), stays) << name.toStdString();
    }
    check("checkBoxEnable")->setChecked(true);
    EXPECT_TRUE(check("checkBoxBusser")->isEnabled());
    EXPECT_TRUE(edit("lineEditTimedAlarmInterval")->isEnabled());
}

TEST_F(ExceptionHandlingTest, SwitchingEventsDropsEditsAndForeignAnswersChangeNothing)
{
    load();
    const bool buzzer = check("checkBoxBusser")->isChecked();
    check("checkBoxBusser")->toggle();
    choose(1);
    choose(0);
    EXPECT_EQ(check("checkBoxBusser")->isChecked(), buzzer);

    // Event 3 is chosen so that a reset to the first event would show. The buffer now offers no
    // events, so accepting any one of the three answers would empty the combo; each differs in one
    // thing only: the config number, the login or the channel.
    choose(3);
    std::memset(&rec->IpConflictOffered, 0, 5);
    std::memcpy(page->configBuffer(), rec.get(), sizeof(ABNORMAL_ALARM_CONFIG_INFO));
    page->onUpdateConfig(47, kLogin, 0, page->configBuffer(), 1);
    page->onUpdateConfig(CExceptionHandling::kConfigId, kLogin + 1, 0, page->configBuffer(), 1);
    page->onUpdateConfig(CExceptionHandling::kConfigId, kLogin, 2, page->configBuffer(), 1);
    EXPECT_EQ(combo("comboBoxExceptionHandlingEvent")->count(), 5);
    EXPECT_EQ(combo("comboBoxExceptionHandlingEvent")->currentData().toInt(), 3);
}

TEST_F(ExceptionHandlingTest, TheWindowShowsThisPageForFunction22)
{
    // pageOf() gives the window's own page, not the fixture's; the cast is null if function 22
    // leads to another type.
    EXPECT_NE(qobject_cast<CExceptionHandling *>(window->pageOf(22)), nullptr);
}

} // namespace
