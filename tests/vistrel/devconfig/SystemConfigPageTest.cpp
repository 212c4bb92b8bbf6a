// The system settings page and its daylight saving dialog against the
// recording stand-in: the time zone table both ways, values the lists cannot
// show going back as the device gave them, the languages the page's table
// knows, the clock tick (stopped while edited, carrying the date past
// midnight) and the dialog's modes, fallbacks and copy-out.
#include "ConfigFrameTestSupport.h"

#include "devconfig/maintenance/CDSTSettingDlg.h"
#include "devconfig/maintenance/CSystemConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <cstring>

namespace {

// The bytes are deep-copied, so a test may change its record after answering a read and answer the
// next one with the changed copy.
QByteArray bytesOf(const GENERAL_CONFIG_INFO &r)
{
    return QByteArray(reinterpret_cast<const char *>(&r), int(sizeof r));
}

// strncpy leaves the last byte of the slot alone, so a name of full length relies on the zeroed
// record for its terminator. Shorter names are padded with zeros, so "German" written over a
// longer name leaves no tail. The slot must hold at least GENERAL_NAME_SIZE bytes.
void setName(char *slot, const char *name)
{
    std::strncpy(slot, name, GENERAL_NAME_SIZE - 1);
}

// A record as a recorder sends it: zone UTC+08:00, 2024-06-30 12:00:00, two
// languages, two video standards, device bytes that must travel back.
GENERAL_CONFIG_INFO deviceRecord()
{
    // Zeroing gives the fields not set below a known value: minute, second, the format choices and
    // DstEnabled all start at 0.
    GENERAL_CONFIG_INFO r {};
    // The two reserved blocks get different patterns, so a block that was cleared, or filled from
    // the other, fails the memcmp checks.
    std::memset(r.Reserved1, 0x5a, sizeof r.Reserved1);
    std::memset(r.Reserved8660, 0xa5, sizeof r.Reserved8660);
    r.TimeZoneFlag = 1;
    // Minutes west of UTC, so the sign is the reverse of the label's: eight hours east is -480.
    r.TimeZone = -480;
    r.LanguageCount = 2;
    setName(r.Languages[0], "English");
    setName(r.Languages[1], "German");
    // This is a language code, not a position in Languages: the list test pairs English with 0 and
    // German with 8. VideoStandard below is a position in its list.
    r.Language = 0;
    r.VideoStandardCount = 2;
    setName(r.VideoStandards[0], "PAL");
    setName(r.VideoStandards[1], "NTSC");
    r.VideoStandard = 0;
    r.Year = 2024;
    r.Month = 6;
    r.Day = 30;
    r.Hour = 12;
    r.DiskFullAction = 1;
    r.StandbyTime = 10;
    return r;
}

// Opens the page on one bound device and leaves the page's first read unanswered. A test therefore
// begins with load(), or with a failed answer, before it looks at the widgets.
class SystemConfigPageTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
        device(int(kLogin), 0, 0, 4);
        pick(kLogin, -1);
        // Opening the page sends the read that the first load() answers.
        window->onFunctionSelected(33);
        page = qobject_cast<CSystemConfig *>(window->pageOf(33));
        // A fatal failure in SetUp() makes the framework skip the test body, so test bodies can
        // use page without a null check.
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window->stack()->currentWidget(), page);
        // A live tick would move the time between load() and the checks. Tests that need a tick
        // call onUpdateDateTime() themselves.
        page->clockTimer()->stop();
    }

    // Answers the latest request for the page's record, so a request must be outstanding. A failed
    // ASSERT leaves this helper only; the calling test runs on.
    void load(const GENERAL_CONFIG_INFO &r) { ASSERT_TRUE(answerLast(CSystemConfig::kConfigId, bytesOf(r))); }

    // Saves through Apply and returns what went to the device.
    GENERAL_CONFIG_INFO applied()
    {
        // Counting first lets the check demand exactly one new save, whatever earlier calls left
        // in the recorder's list.
        const size_t before = saves().size();
        page->applyButton()->click();
        const std::vector<ExportCall> all = saves();
        GENERAL_CONFIG_INFO r {};
        // EXPECT, because ASSERT needs a function that returns void. On failure the caller gets
        // the zeroed record.
        EXPECT_EQ(all.size(), before + 1);
        if (all.size() == before + 1) {
            EXPECT_EQ(all.back().bytes.size(), sizeof r);
            // The smaller of the two sizes bounds the copy, so a save of the wrong length is
            // reported above without reading or writing out of range.
            std::memcpy(&r, all.back().bytes.data(), std::min(sizeof r, all.back().bytes.size()));
        }
        // Plays the device's successful answer (1), so this save is finished before the test makes
        // its next one.
        Q_EMIT facade->deviceConfigSaved(kLogin, -1, CSystemConfig::kConfigId, 1);
        return r;
    }
    // A new read, as when the page is shown again.
    void reload(const GENERAL_CONFIG_INFO &r)
    {
        // The test emits the page's own request signal, because load() needs a new request to
        // answer.
        Q_EMIT page->getConfig(CSystemConfig::kConfigId, page->configBuffer(), CSystemConfig::kLength);
        load(r);
    }

    static constexpr long kLogin = 7;
    CSystemConfig *page = nullptr;
};

TEST_F(SystemConfigPageTest, EveryZoneOfTheTableGoesBackAsRead)
{
    GENERAL_CONFIG_INFO r = deviceRecord();
    load(r);
    ASSERT_EQ(page->timeZoneCombo()->count(), 33);
    // In the order of the combo box, from UTC-12:00 (720) to UTC+13:00 (-780), so the loop index
    // is also the expected item index. Adding a zone to the page's table means changing this list
    // and both counts of 33.
    const int records[] = { 720, 660, 600, 540, 480, 420, 360, 300, 240, 210, 180, 120, 60, 0, -60, -120, -180, -210,
        -240, -270, -300, -330, -345, -360, -390, -420, -480, -540, -570, -600, -660, -720, -780 };
    for (int i = 0; i < 33; ++i) {
        r.TimeZone = records[i];
        reload(r);
        EXPECT_EQ(page->timeZoneCombo()->currentIndex(), i) << records[i];
        const GENERAL_CONFIG_INFO sent = applied();
        EXPECT_EQ(sent.TimeZone, records[i]);
        // Bytes the page does not read travel back.
        EXPECT_EQ(std::memcmp(sent.Reserved1, r.Reserved1, sizeof r.Reserved1), 0);
        EXPECT_EQ(std::memcmp(sent.Reserved8660, r.Reserved8660, sizeof r.Reserved8660), 0);
    }
    // Item 9 is record 210, three and a half hours west, and item 21 is record -330, five and a
    // half hours east. This pins the turn of the sign between record and label.
    EXPECT_EQ(page->timeZoneCombo()->itemText(9), "[UTC-03:30]");
    EXPECT_EQ(page->timeZoneCombo()->itemText(21), "[UTC+05:30]");
}

TEST_F(SystemConfigPageTest, AZoneTheTableLacksIsSavedAsReceivedUntilTheOperatorPicks)
{
    GENERAL_CONFIG_INFO r = deviceRecord();
    load(r);
    // The first record's -480 selects item 26, and the unknown zone must leave that selection
    // standing.
    const int shown = page->timeZoneCombo()->currentIndex();
    r.TimeZone = -525; // UTC+08:45
    reload(r);
    EXPECT_EQ(page->timeZoneCombo()->currentIndex(), shown);
    // Saving from the visible item would send -480 here; the received value has to win while
    // nobody has picked.
    EXPECT_EQ(applied().TimeZone, -525);

    // A pick by the operator wins.
    page->timeZoneCombo()->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user.
    // The test emits it to stand for the operator's pick.
    Q_EMIT page->timeZoneCombo()->activated(0);
    EXPECT_EQ(applied().TimeZone, 720);
}

TEST_F(SystemConfigPageTest, NoZoneFlagHidesTheRowButTheZoneStillGoesBack)
{
    GENERAL_CONFIG_INFO r = deviceRecord();
    r.TimeZoneFlag = 0;
    // A different zone from the default record's, so a save that fell back to -480 would show.
    r.TimeZone = 210;
    load(r);
    EXPECT_TRUE(page->timeZoneCombo()->isHidden());
    EXPECT_TRUE(page->timeZoneLabel()->isHidden());
    EXPECT_EQ(applied().TimeZone, 210);
}

TEST_F(SystemConfigPageTest, LanguagesOfferOnlyTableNamesAndKeepAnUnshownValue)
{
    GENERAL_CONFIG_INFO r = deviceRecord();
    r.LanguageCount = 3;
    setName(r.Languages[0], "English");
    // This name is not in the page's table and is dropped, so German moves from slot 2 of the
    // record to item 1 of the list.
    setName(r.Languages[1], "Klingon");
    setName(r.Languages[2], "German");
    // The value 8 lies beyond both the record's three names and the list's two items; only a match
    // on the item data can select German.
    r.Language = 8;
    load(r);
    QComboBox *languages = page->languageCombo();
    ASSERT_EQ(languages->count(), 2);
    EXPECT_EQ(languages->itemText(0), "English");
    EXPECT_EQ(languages->itemData(0).toInt(), 0);
    EXPECT_EQ(languages->itemText(1), "German");
    EXPECT_EQ(languages->itemData(1).toInt(), 8);
    EXPECT_EQ(languages->currentIndex(), 1);
    EXPECT_EQ(applied().Language, 8);

    // Italian (3) is not offered: the first item shows, 3 goes back.
    r.Language = 3;
    reload(r);
    EXPECT_EQ(languages->currentIndex(), 0);
    // The list shows English, whose code is 0, but without a pick that code must not replace the
    // 3.
    EXPECT_EQ(applied().Language, 3);

    // An empty list keeps the device's value as well.
    r.LanguageCount = 0;
    reload(r);
    EXPECT_EQ(languages->count(), 0);
    EXPECT_EQ(applied().Language, 3);
}

TEST_F(SystemConfigPageTest, VideoStandardByPositionAndAnUnshownOneKept)
{
    GENERAL_CONFIG_INFO r = deviceRecord();
    // Position 1 is the second name of the record's list.
    r.VideoStandard = 1;
    load(r);
    EXPECT_EQ(page->videoStandardCombo()->currentText(), "NTSC");
    EXPECT_EQ(applied().VideoStandard, 1);

    // A standard of -1, or a list the device left empty, goes back as read.
    r.VideoStandard = -1;
    reload(r);
    EXPECT_EQ(page->videoStandardCombo()->currentIndex(), -1);
    EXPECT_EQ(applied().VideoStandard, -1);
    // The two names are still in the record; the count alone decides that the list is empty.
    r.VideoStandardCount = 0;
    r.VideoStandard = 2;
    reload(r);
    EXPECT_EQ(page->videoStandardCombo()->count(), 0);
    EXPECT_EQ(applied().VideoStandard, 2);
}

TEST_F(SystemConfigPageTest, FieldsRoundTripAndStandbyTextIsChecked)
{
    GENERAL_CONFIG_INFO r = deviceRecord();
    r.DateFormat = 2;
    r.DateSeparator = 1;
    r.TimeFormat = 1;
    // Hour, minute and second differ from each other, so swapped fields cannot pass.
    r.Hour = 7;
    r.Minute = 8;
    r.Second = 9;
    load(r);
    EXPECT_EQ(page->dateEdit()->date(), QDate(2024, 6, 30));
    EXPECT_EQ(page->timeEdit()->time(), QTime(7, 8, 9));
    EXPECT_EQ(page->standbyEdit()->text(), "10");
    EXPECT_FALSE(page->dstCheck()->isChecked());
    EXPECT_FALSE(page->dstSettingButton()->isEnabled());
    // The button must follow the check box at once, without a save or a new read.
    page->dstCheck()->setChecked(true);
    EXPECT_TRUE(page->dstSettingButton()->isEnabled());
    // An empty field is saved as 0, not as the 10 that was read.
    page->standbyEdit()->setText(QString());
    const GENERAL_CONFIG_INFO sent = applied();
    EXPECT_EQ(sent.DateFormat, 2);
    EXPECT_EQ(sent.DateSeparator, 1);
    EXPECT_EQ(sent.TimeFormat, 1);
    EXPECT_EQ(sent.DiskFullAction, 1);
    EXPECT_EQ(sent.DstEnabled, 1);
    EXPECT_EQ(sent.StandbyTime, 0);
    EXPECT_EQ(sent.Year, 2024);
    EXPECT_EQ(sent.Hour, 7);
    EXPECT_EQ(sent.Second, 9);
    // The field takes 0 to 60 only.
    page->standbyEdit()->setText("60");
    EXPECT_TRUE(page->standbyEdit()->hasAcceptableInput());
    // setText() gets past the validator, so the text does become "61"; hasAcceptableInput() is
    // what reports the range.
    page->standbyEdit()->setText("61");
    EXPECT_FALSE(page->standbyEdit()->hasAcceptableInput());
}

TEST_F(SystemConfigPageTest, ClockStandsWhileEditedAndCarriesTheDatePastMidnight)
{
    GENERAL_CONFIG_INFO r = deviceRecord();
    r.Year = 2024;
    r.Month = 12;
    r.Day = 31;
    r.Hour = 23;
    r.Minute = 59;
    r.Second = 58;
    load(r);
    // One call stands for one timer tick and adds one second.
    page->onUpdateDateTime();
    EXPECT_EQ(page->timeEdit()->time(), QTime(23, 59, 59));

    // The operator edits the time: the tick leaves it alone.
    QApplication::setActiveWindow(window);
    // A widget gets the focus only in an active window, which is why the window is activated
    // first.
    page->timeEdit()->setFocus();
    ASSERT_TRUE(page->timeEdit()->hasFocus());
    page->onUpdateDateTime();
    page->onUpdateDateTime();
    EXPECT_EQ(page->timeEdit()->time(), QTime(23, 59, 59));
    page->applyButton()->setFocus();
    ASSERT_FALSE(page->timeEdit()->hasFocus());
    // The two ticks during the edit are lost, not saved up: the clock goes from 23:59:59 to
    // 00:00:00, not to 00:00:02.
    page->onUpdateDateTime();
    EXPECT_EQ(page->timeEdit()->time(), QTime(0, 0, 0));
    // Passing midnight on 31 December carries the day, the month and the year together.
    EXPECT_EQ(page->dateEdit()->date(), QDate(2025, 1, 1));
    const GENERAL_CONFIG_INFO sent = applied();
    EXPECT_EQ(sent.Year, 2025);
    EXPECT_EQ(sent.Month, 1);
    EXPECT_EQ(sent.Day, 1);
}

TEST_F(SystemConfigPageTest, ButtonsSaveAndReturnAsNamed)
{
    load(deviceRecord());
    QSignalSpy back(page, &CSystemConfig::returnToMainPanel);
    const size_t before = saves().size();
    page->cancelButton()->click();
    EXPECT_EQ(saves().size(), before);
    EXPECT_EQ(back.count(), 1);
    // Apply saves but stays on the page, so the count of returns does not move. Its save is the
    // first of the two counted below.
    applied();
    EXPECT_EQ(back.count(), 1);
    page->okButton()->click();
    EXPECT_EQ(saves().size(), before + 2);
    // OK returns right after the click: the test has sent no result for this save.
    EXPECT_EQ(back.count(), 2);
}

TEST_F(SystemConfigPageTest, FailedReadDisablesAllButCancel)
{
    // Empty bytes with result 0 stand for a failed read. Cancel has to stay usable, as the
    // operator still needs a way out of the page.
    ASSERT_TRUE(answerLast(CSystemConfig::kConfigId, QByteArray(), 0));
    EXPECT_FALSE(page->applyButton()->isEnabled());
    EXPECT_FALSE(page->languageCombo()->isEnabled());
    EXPECT_TRUE(page->cancelButton()->isEnabled());
}

TEST_F(SystemConfigPageTest, CancelledDialogStillSetsBothYearsToTheDevicesYear)
{
    GENERAL_CONFIG_INFO r = deviceRecord();
    r.DstEnabled = 1;
    // The fields are year, month, week, day, hour and minute. The year 2020 differs from the
    // record's 2024 on purpose, so the change made on opening the dialog is visible.
    r.DstStart = { 2020, 3, 2, 0, 2, 0 };
    r.DstEnd = { 2020, 10, 5, 0, 3, 0 };
    load(r);
    // The click below blocks in the dialog's own event loop, so the answer must be queued before
    // it; the zero timer then fires inside that loop.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<CDSTSettingDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->cancelButton()->click();
    });
    page->dstSettingButton()->click();
    const GENERAL_CONFIG_INFO sent = applied();
    EXPECT_EQ(sent.DstStart.Year, 2024);
    EXPECT_EQ(sent.DstEnd.Year, 2024);
    EXPECT_EQ(sent.DstStart.Month, 3);
    EXPECT_EQ(sent.DstEnd.Month, 10);

    // Accepted: the points come back from the dialog's widgets.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<CDSTSettingDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Months count from 0 in the list and from 1 in the record: index 3 is April, saved as 4.
        dialog->monthCombo(true)->setCurrentIndex(3);
        dialog->okButton()->click();
    });
    page->dstSettingButton()->click();
    EXPECT_EQ(applied().DstStart.Month, 4);
}

// --- the dialog on its own

class DstDialogTest : public ::testing::Test
{
protected:
    // Qt allows no widget before the application object exists.
    void SetUp() override { EnsureTestApplication(); }
};

TEST_F(DstDialogTest, WeekPointOpensInWeekMode)
{
    CDSTSettingDlg dialog;
    // A week other than 0 selects week mode. Here week 2 with day 0 means the second Sunday.
    const DST_POINT start { 2024, 3, 2, 0, 2, 0 };
    // Week 5 means the last one of the month. Day 9 is outside 0 to 6 and is shown as 6.
    const DST_POINT end { 2024, 11, 5, 9, 3, 30 };
    dialog.setDstPoints(&start, &end);
    EXPECT_TRUE(dialog.weekButton()->isChecked());
    EXPECT_FALSE(dialog.dateButton()->isChecked());
    EXPECT_EQ(dialog.monthCombo(true)->currentText(), "March");
    EXPECT_EQ(dialog.indexCombo(true)->currentText(), "Second");
    EXPECT_EQ(dialog.weekdayCombo(true)->currentText(), "Sunday");
    EXPECT_EQ(dialog.timeEdit(true)->time(), QTime(2, 0));
    EXPECT_EQ(dialog.monthCombo(false)->currentText(), "November");
    EXPECT_EQ(dialog.indexCombo(false)->currentText(), "Last");
    EXPECT_EQ(dialog.weekdayCombo(false)->currentText(), "Saturday"); // 9 shows as Saturday
    EXPECT_EQ(dialog.timeEdit(false)->time(), QTime(3, 30));
    // The dialog is never shown, so isVisible() would be false for every widget; isHidden() tells
    // which ones the mode hid.
    EXPECT_TRUE(dialog.dateEdit(true)->isHidden());
    EXPECT_FALSE(dialog.monthCombo(true)->isHidden());

    // Takes the widgets' state into the dialog's points, which getDstPoints() then copies out.
    dialog.onSaveConfig();
    DST_POINT s {}, e {};
    dialog.getDstPoints(&s, &e);
    EXPECT_EQ(s.Year, 2024);
    EXPECT_EQ(s.Month, 3);
    EXPECT_EQ(s.Week, 2);
    EXPECT_EQ(s.Day, 0);
    EXPECT_EQ(s.Hour, 2);
    EXPECT_EQ(e.Week, 5);
    // The out-of-range 9 is not kept: the day comes back from the list as 6.
    EXPECT_EQ(e.Day, 6);
    EXPECT_EQ(e.Minute, 30);
}

TEST_F(DstDialogTest, DatePointsAndTheirFallbacks)
{
    // The fallbacks fall in the current year of the dialog's clock.
    CDSTSettingDlg::setToday([] { return QDate(2031, 7, 4); });
    struct Restore
    {
        // The clock is static and would reach into later tests; the destructor resets it even if
        // this test ends early.
        ~Restore() { CDSTSettingDlg::setToday({}); }
    } restore;
    const int year = 2031;
    struct Case
    {
        DST_POINT start, end;
        QDate begin, finish;
    };
    // Week 0 selects date mode. The rows cover a real date, a day of 0 that becomes the first of
    // its month, and impossible dates (30 February, month 13) that become 1 May and 1 October of
    // the clock's 2031, not of the points' 2023.
    const Case cases[] = {
        { { 2024, 3, 0, 31, 2, 0 }, { 2024, 10, 0, 27, 3, 0 }, QDate(2024, 3, 31), QDate(2024, 10, 27) },
        { { 2024, 4, 0, 0, 2, 0 }, { 2024, 9, 0, 0, 3, 0 }, QDate(2024, 4, 1), QDate(2024, 9, 1) },
        { { 2023, 2, 0, 30, 0, 0 }, { 2023, 13, 0, 1, 0, 0 }, QDate(year, 5, 1), QDate(year, 10, 1) },
    };
    for (const Case &c : cases) {
        CDSTSettingDlg dialog;
        dialog.setDstPoints(&c.start, &c.end);
        EXPECT_TRUE(dialog.dateButton()->isChecked());
        EXPECT_FALSE(dialog.dateEdit(true)->isHidden());
        EXPECT_TRUE(dialog.monthCombo(true)->isHidden());
        EXPECT_EQ(dialog.dateEdit(true)->date(), c.begin);
        EXPECT_EQ(dialog.dateEdit(false)->date(), c.finish);
    }
}

TEST_F(DstDialogTest, SwitchingModesRestoresTheHandedDatesAndNullPointersDoNothing)
{
    CDSTSettingDlg dialog;
    const DST_POINT start { 2024, 3, 0, 31, 2, 0 };
    const DST_POINT end { 2024, 10, 0, 27, 3, 0 };
    dialog.setDstPoints(&start, &end);
    dialog.dateEdit(true)->setDate(QDate(2024, 4, 15));
    dialog.weekButton()->setChecked(true);
    dialog.dateButton()->setChecked(true);
    // Going to week mode and back fills the field from the points handed in, so the edit to 15
    // April is dropped.
    EXPECT_EQ(dialog.dateEdit(true)->date(), QDate(2024, 3, 31));

    // One null pointer cancels the whole call, and the dialog keeps its earlier points.
    dialog.setDstPoints(nullptr, &end);
    DST_POINT s {}, e {};
    dialog.getDstPoints(&s, nullptr);
    // Copy-out needs both pointers too: with one null, even the valid target stays untouched.
    EXPECT_EQ(s.Year, 0);
    dialog.getDstPoints(&s, &e);
    // onSaveConfig() was not called, so the points come back as they were handed in.
    EXPECT_EQ(s.Day, 31);
    EXPECT_EQ(e.Day, 27);
}

} // namespace
