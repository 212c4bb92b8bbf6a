// The period editor: what it shows for a day, the checks on OK, copying the
// day to other days, and that the caller's week changes only through
// getWeekTime after OK.
#include "../kit/KitTestSupport.h"
#include "schedule/CSkedraPeriodWidget.h"
#include "ui/FancyMessageBox.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTimeEdit>
#include <QToolButton>

#include <cstring>

namespace {

// Drives the period editor through its own widgets and reads the outcome from the dialog's result,
// the shared message box and the week that getWeekTime fills. Each test starts from a zeroed week,
// plants the few values it needs, opens the dialog on one day index and ends with OK or Cancel.
// The skin home is created before the dialog, so it also outlives it.
SkedraWeekTime EmptyWeek()
{
    SkedraWeekTime week;
    std::memset(&week, 0, sizeof(week));
    week.DeviceID = 7;
    week.Channel = 1;
    return week;
}

// A byte comparison takes in PeriodNum and the six periods at once, and any padding too, so it
// suits days that were zeroed or copied whole.
bool SameDay(const SkedraDayTime &a, const SkedraDayTime &b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

} // namespace

TEST(PeriodEditor, AnEmptyDayShowsTheWholeDayAndIsStoredWithoutTypes)
{
    CSkinTestHome home(true);
    SkedraWeekTime week = EmptyWeek();
    // The count disagrees with the empty periods on purpose: it makes a value that can be
    // recognised in the output week.
    week.Day[2].PeriodNum = 3;
    CSkedraPeriodWidget dialog(&week, 2);
    dialog.show();
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(dialog.startEdits().at(n)->time(), QTime(0, 0, 0));
        // The stored end is 0, yet the row shows the last second of the day, so an unused row
        // offers the full range.
        EXPECT_EQ(dialog.endEdits().at(n)->time(), QTime(23, 59, 59));
        EXPECT_FALSE(dialog.normalBoxes().at(n)->isChecked() || dialog.motionBoxes().at(n)->isChecked()
            || dialog.alarmBoxes().at(n)->isChecked());
    }
    // The edited day's own box is checked and locked, so the day being edited cannot be
    // deselected.
    EXPECT_TRUE(dialog.dayBoxes().at(2)->isChecked());
    EXPECT_FALSE(dialog.dayBoxes().at(2)->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), "Skedra Time");

    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    SkedraWeekTime out = EmptyWeek();
    EXPECT_EQ(dialog.getWeekTime(&out), 1);
    EXPECT_EQ(out.Day[2].PeriodNum, 3) << "PeriodNum is left alone";
    // The shown default is what gets stored: 23:59:59 is 23 * 3600 + 59 * 60 + 59 = 86399, while
    // the type stays 0.
    for (const Tesra_SkedraPeriod &p : out.Day[2].Period)
        EXPECT_TRUE(p.RecordType == 0 && p.StartTime == 0 && p.EndTime == 86399);
    EXPECT_TRUE(SameDay(out.Day[1], week.Day[1]));
}

TEST(PeriodEditor, ShowsTheDayAndRefusesABeginAfterItsEnd)
{
    CSkinTestHome home(true);
    SkedraWeekTime week = EmptyWeek();
    // Type 5 sets the normal bit (4) and the alarm bit (1) but not motion (2); the start of 4205
    // seconds is 01:10:05.
    week.Day[4].Period[1] = { 4 | 1, 3600 + 600 + 5, 8 * 3600 };
    const SkedraWeekTime original = week;
    CSkedraPeriodWidget dialog(&week, 4);
    dialog.show();
    EXPECT_EQ(dialog.startEdits().at(1)->time(), QTime(1, 10, 5));
    EXPECT_EQ(dialog.endEdits().at(1)->time(), QTime(8, 0, 0));
    EXPECT_TRUE(dialog.normalBoxes().at(1)->isChecked());
    EXPECT_FALSE(dialog.motionBoxes().at(1)->isChecked());
    EXPECT_TRUE(dialog.alarmBoxes().at(1)->isChecked());

    // Row 2 begins one second after its end and row 3 begins exactly at its end. Both are set
    // before OK, so the later acceptance with row 3 unchanged shows that row 2 alone caused the
    // refusal.
    dialog.startEdits().at(2)->setTime(QTime(10, 0, 0));
    dialog.endEdits().at(2)->setTime(QTime(9, 59, 59));
    dialog.startEdits().at(3)->setTime(QTime(12, 0, 0));
    dialog.endEdits().at(3)->setTime(QTime(12, 0, 0));
    dialog.okButton()->click();
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(FancyMessageBox::instance()->text(), "The begin time should be earlier than the end time!");

    dialog.startEdits().at(2)->setTime(QTime(9, 0, 0));
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "equal begin and end are accepted";
    SkedraWeekTime out;
    dialog.getWeekTime(&out);
    EXPECT_EQ(out.Day[4].Period[2].StartTime, 9 * 3600);
    EXPECT_EQ(out.Day[4].Period[3].StartTime, 12 * 3600);
    EXPECT_EQ(out.Day[4].Period[3].EndTime, 12 * 3600);
    EXPECT_EQ(std::memcmp(&week, &original, sizeof(week)), 0) << "the caller's week itself is untouched";
}

TEST(PeriodEditor, AllWeekCopiesTheDayToTheOtherSix)
{
    CSkinTestHome home(true);
    SkedraWeekTime week = EmptyWeek();
    // Day 0 gets a period of its own, so the copy has to replace existing data and not just fill
    // an empty day.
    week.Day[0].Period[0] = { 2, 0, 3600 };
    CSkedraPeriodWidget dialog(&week, 1);
    dialog.show();
    dialog.normalBoxes().at(0)->setChecked(true);
    dialog.startEdits().at(0)->setTime(QTime(6, 0, 0));
    dialog.endEdits().at(0)->setTime(QTime(7, 30, 0));

    dialog.allWeekBox()->setChecked(true);
    for (QCheckBox *box : dialog.dayBoxes())
        EXPECT_TRUE(box->isChecked());
    // Clearing the box drops the six other days but leaves the edited day 1 checked.
    dialog.allWeekBox()->setChecked(false);
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(dialog.dayBoxes().at(d)->isChecked(), d == 1);
    EXPECT_FALSE(dialog.dayBoxes().at(1)->isEnabled());

    dialog.allWeekBox()->setChecked(true);
    dialog.okButton()->click();
    SkedraWeekTime out;
    dialog.getWeekTime(&out);
    EXPECT_EQ(out.Day[1].Period[0].RecordType, 4);
    EXPECT_EQ(out.Day[1].Period[0].StartTime, 6 * 3600);
    for (int d = 0; d < 7; ++d)
        EXPECT_TRUE(SameDay(out.Day[d], out.Day[1])) << "day " << d;
    EXPECT_EQ(out.DeviceID, 7);
}

TEST(PeriodEditor, CancelLeavesTheCallersWeek)
{
    CSkinTestHome home(true);
    SkedraWeekTime week = EmptyWeek();
    week.Day[3].Period[0] = { 4, 0, 3600 };
    CSkedraPeriodWidget dialog(&week, 3);
    dialog.show();
    // Had Cancel written anything back, day 3 would start at 1800 and day 0 would have received
    // type 4; both are checked below.
    dialog.startEdits().at(0)->setTime(QTime(0, 30, 0));
    dialog.allWeekBox()->setChecked(true);
    dialog.cancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(week.Day[3].Period[0].StartTime, 0);
    EXPECT_EQ(week.Day[0].Period[0].RecordType, 0);
}
