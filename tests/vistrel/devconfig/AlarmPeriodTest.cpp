// The alarm period dialog and its one-row day bars: a week handed in, edited
// with the mouse and read back after OK, Cancel, a null week and a day the
// limit of four sections cannot hold.
#include "../kit/KitTestSupport.h"
#include "devconfig/alarm/CAlarmPeriod.h"
#include "devconfig/alarm/CAlarmPeriodWeekDayWidget.h"
#include "ui/FancyMessageBox.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

using Week = Tesra_TimeSection[7][NET_N_TSECT];

// Drives the alarm period dialog and its seven day bars of 48 half-hour cells. A test fills week,
// Show hands it in, and Stroke edits a bar with mouse events placed by At. Results are read either
// as text, one character for each cell, or as the sections in m_period after OK. kUnused, disabled
// and running from 0:00 to 24:00, is what OK writes to a slot that holds no section.
const Tesra_TimeSection kUnused = { 0, 0, 0, 0, 24, 0, 0 };

// Compares all slots of the day byte for byte, so the order of the sections and the contents of
// unused slots count too.
bool SameDay(const Tesra_TimeSection *a, const Tesra_TimeSection *b)
{
    return std::memcmp(a, b, sizeof(Tesra_TimeSection) * NET_N_TSECT) == 0;
}

// Character j covers the half hour from j / 2 o'clock, so cell 16 begins at 8:00. A failed
// comparison prints both days as readable strips.
std::string Cells(const CAlarmPeriodWeekDayWidget *bar)
{
    std::string cells;
    for (int j = 0; j < 48; ++j)
        cells += bar->cell(j) ? '#' : '.';
    return cells;
}

// Cells first to last set (none when last < first), and any more such pairs.
std::string Armed(int first, int last, std::initializer_list<std::pair<int, int>> more = {})
{
    std::string cells(48, '.');
    for (int j = first; j <= last; ++j)
        cells[j] = '#';
    for (const auto &range : more) {
        for (int j = range.first; j <= range.second; ++j)
            cells[j] = '#';
    }
    return cells;
}

class AlarmPeriodTest : public ::testing::Test
{
protected:
    AlarmPeriodTest()
        : home(true)
    {
        std::memset(week, 0, sizeof(week));
    }

    void Show()
    {
        dialog.setAlarmPeriod(week, 1);
        dialog.show();
        // Mouse events and width checks need a window that is really laid out and on screen, hence
        // the wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    QToolButton *Button(const QString &text)
    {
        for (QToolButton *button : dialog.findChildren<QToolButton *>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Gives the middle of a cell, with a margin of 6 pixels at both ends of the bar. For a bar 492
    // wide, w is 480, cell 10 runs from 100 to 110 and the point lies at x = 111. Both edges are
    // computed from the cell number, so rounding does not add up along the bar.
    static QPoint At(CAlarmPeriodWeekDayWidget *bar, int cell)
    {
        const int w = bar->width() - 12;
        return QPoint(6 + (cell * w / 48 + (cell + 1) * w / 48) / 2, bar->rowTop() + bar->rowHeight() / 2);
    }

    // The cell under the press decides what the drag does: a clear cell fills the range up to the
    // release, a set cell erases it.
    static void Stroke(CAlarmPeriodWeekDayWidget *bar, QPoint from, QPoint to)
    {
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(bar, to);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
    }

    // Declared before dialog, so the test settings exist when the dialog is constructed and last
    // until it is destroyed.
    CSkinTestHome home;
    CAlarmPeriod dialog;
    Week week;
};

} // namespace

TEST_F(AlarmPeriodTest, BuildsACentredBoxDialogWithBarsOfTheScreensWidth)
{
    EXPECT_EQ(dialog.objectName(), "BoxDialog_PeriodSettingDlg");
    EXPECT_EQ(dialog.windowTitle(), "CAlarmPeriod");
    EXPECT_EQ(dialog.size(), QSize(600, 400));
    ASSERT_NE(Button("OK"), nullptr);
    ASSERT_NE(Button("Cancel"), nullptr);
    EXPECT_EQ(Button("OK")->objectName(), "CommonToolButton");
    const QRect screen = dialog.screen()->geometry();
    const QPoint centred(screen.x() + (screen.width() - 600) / 2, screen.y() + (screen.height() - 400) / 2);
    EXPECT_EQ(dialog.pos(), centred);
    Show();
    EXPECT_EQ(dialog.pos(), centred) << "showing does not move it";
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(dialog.dayWidget(d)->rowHeight(), 14) << "on a screen 1440 wide";
        EXPECT_GT(dialog.dayWidget(d)->width(), 400);
    }

    // 14 x the screen width / 1440 on a wider screen.
    CMainIni::ScreenMetrics wide;
    wide.width = 2880;
    wide.height = 1800;
    CMainIni::setScreenOverride(wide);
    // The new metrics are loaded before the second dialog is constructed, because its bars are
    // measured straight away, without being shown.
    CMainIni::loadData();
    CAlarmPeriod large;
    EXPECT_EQ(large.dayWidget(0)->rowHeight(), 28);
    EXPECT_EQ(large.dayWidget(0)->height(), 28);
}

TEST_F(AlarmPeriodTest, OkWritesEveryDayNormalisedThenSignals)
{
    week[0][0] = { 1, 0, 0, 0, 24, 0, 0 }; // the whole day
    week[1][0] = { 0, 1, 0, 0, 2, 0, 0 }; // disabled: not shown
    week[2][0] = { 1, 8, 10, 0, 9, 50, 0 }; // inside half hours
    week[3][0] = { 1, 10, 0, 0, 11, 0, 0 }; // out of order and overlapping
    week[3][1] = { 1, 1, 0, 0, 3, 0, 0 };
    week[3][2] = { 1, 2, 0, 0, 4, 0, 0 };
    week[4][0] = { 1, 5, 0, 0, 5, 0, 0 }; // start not before end
    week[5][0] = { 1, -151521030, 0, 0, 151521030, 0, 0 }; // a record's garbage: the whole day, no overflow
    Show();
    EXPECT_EQ(Cells(dialog.dayWidget(0)), Armed(0, 47));
    EXPECT_EQ(Cells(dialog.dayWidget(1)), Armed(0, -1));
    // Both ends round down to a half hour: 8:10 becomes 8:00, cell 16, and 9:50 becomes 9:30, so
    // cell 18 is the last one set.
    EXPECT_EQ(Cells(dialog.dayWidget(2)), Armed(16, 18));
    EXPECT_EQ(Cells(dialog.dayWidget(4)), Armed(0, -1));
    EXPECT_EQ(Cells(dialog.dayWidget(5)), Armed(0, 47));

    // Kept to show after OK that the dialog worked on its own copy and left the caller's array
    // alone.
    Week handedIn;
    std::memcpy(handedIn, week, sizeof(week));
    QSignalSpy got(&dialog, &CAlarmPeriod::getAlarmPeriod);
    bool writtenBeforeSignal = false;
    bool closedBeforeSignal = false;
    QObject::connect(&dialog, &CAlarmPeriod::getAlarmPeriod, [&] {
        // Day 1 was handed in with start hour 1 but disabled; a 0 here means the normalised day
        // was already in m_period when the signal came.
        writtenBeforeSignal = dialog.m_period[1][0].startHour == 0;
        closedBeforeSignal = !dialog.isVisible() && dialog.result() == QDialog::Accepted;
    });
    QTest::mouseClick(Button("OK"), Qt::LeftButton);
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(writtenBeforeSignal);
    EXPECT_TRUE(closedBeforeSignal);
    EXPECT_EQ(std::memcmp(week, handedIn, sizeof(week)), 0) << "the caller's week is the caller's to copy";

    // On day 3 the sections 1:00 to 3:00 and 2:00 to 4:00 join into 1:00 to 4:00, and 10:00 to
    // 11:00, handed in first, moves behind them. The rounded times of day 2 are written back as
    // 8:00 to 9:30.
    const struct
    {
        int day;
        Tesra_TimeSection first, second;
    } expected[] = {
        { 0, { 1, 0, 0, 0, 24, 0, 0 }, kUnused },
        { 1, kUnused, kUnused },
        { 2, { 1, 8, 0, 0, 9, 30, 0 }, kUnused },
        { 3, { 1, 1, 0, 0, 4, 0, 0 }, { 1, 10, 0, 0, 11, 0, 0 } },
        { 4, kUnused, kUnused },
        { 5, { 1, 0, 0, 0, 24, 0, 0 }, kUnused },
        { 6, kUnused, kUnused },
    };
    for (const auto &e : expected) {
        const Tesra_TimeSection day[NET_N_TSECT] = { e.first, e.second, kUnused, kUnused, kUnused, kUnused };
        EXPECT_TRUE(SameDay(dialog.m_period[e.day], day)) << "day " << e.day;
    }
}

TEST_F(AlarmPeriodTest, StrokesFillEraseMergeAndStopAtFourSections)
{
    Show();
    CAlarmPeriodWeekDayWidget *bar = dialog.dayWidget(5);

    Stroke(bar, At(bar, 10), At(bar, 12));
    Stroke(bar, At(bar, 13), At(bar, 14)); // touching: one section
    Stroke(bar, At(bar, 11), At(bar, 11)); // press on a set cell: erase
    // The text starts at cell 8: cells 10 to 14 had become one section, and erasing 11 leaves 10
    // alone and 12 to 14 together.
    EXPECT_EQ(Cells(bar).substr(8, 8), "..#.###.");

    // Released left and right of the bar: the first and the last cell.
    Stroke(bar, At(bar, 3), QPoint(-40, At(bar, 3).y()));
    Stroke(bar, At(bar, 44), QPoint(bar->width() + 40, At(bar, 44).y()));
    // These are exactly four sections, the most a bar accepts, which sets up the refusal below.
    const std::string four = Armed(0, 3, { { 10, 10 }, { 12, 14 }, { 44, 47 } });
    EXPECT_EQ(Cells(bar), four);

    // A fifth section is refused.
    FancyMessageBox::instance()->clear();
    // Cells 30 and 31 touch no other section, so they would form a fifth one.
    Stroke(bar, At(bar, 30), At(bar, 31));
    EXPECT_EQ(FancyMessageBox::instance()->text(), "Section Limit");
    EXPECT_EQ(Cells(bar), four);

    // Leaving the bar does not end a drag.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, At(bar, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    // Cell 0 was set when pressed, so the drag erases. The release alone supplies the end at cell
    // 20, as no move is sent, and three of the four sections disappear.
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, At(bar, 20));
    EXPECT_EQ(Cells(bar), Armed(44, 47)) << "cells 0 to 20 erased";

    QTest::mouseClick(Button("OK"), Qt::LeftButton);
    // Cells 44 to 47 are the last two hours, written as 22:00 to 24:00.
    const Tesra_TimeSection day[NET_N_TSECT]
        = { { 1, 22, 0, 0, 24, 0, 0 }, kUnused, kUnused, kUnused, kUnused, kUnused };
    EXPECT_TRUE(SameDay(dialog.m_period[5], day));
}

TEST_F(AlarmPeriodTest, CancelRestoresTheWeekHandedInAndSaysNothing)
{
    week[2][0] = { 1, 6, 0, 0, 7, 0, 0 };
    Show();
    QSignalSpy got(&dialog, &CAlarmPeriod::getAlarmPeriod);
    CAlarmPeriodWeekDayWidget *bar = dialog.dayWidget(2);
    Stroke(bar, At(bar, 30), At(bar, 33));
    QTest::mouseClick(Button("OK"), Qt::LeftButton);
    ASSERT_EQ(got.size(), 1);
    // Cells 30 to 33 are 15:00 to 17:00, which follow the section from 6:00 to 7:00 and so take
    // the second slot.
    EXPECT_EQ(dialog.m_period[2][1].startHour, 15);

    // Shown again without handing the week in anew: Cancel goes back to the
    // week last handed in, not to the last OK.
    dialog.show();
    Stroke(bar, At(bar, 40), At(bar, 41));
    QTest::mouseClick(Button("Cancel"), Qt::LeftButton);
    // The count is still the one from OK, since Cancel closes the dialog without a signal.
    EXPECT_EQ(got.size(), 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(std::memcmp(dialog.m_period, week, sizeof(week)), 0);
    EXPECT_EQ(std::memcmp(dialog.m_periodBackup, week, sizeof(week)), 0);
}

TEST_F(AlarmPeriodTest, ANullWeekIsEmptyAndAnOverfullDayIsKept)
{
    Show();
    dialog.setAlarmPeriod(nullptr, 1);
    Week zero;
    std::memset(zero, 0, sizeof(zero));
    EXPECT_EQ(std::memcmp(dialog.m_period, zero, sizeof(zero)), 0);
    EXPECT_EQ(std::memcmp(dialog.m_periodBackup, zero, sizeof(zero)), 0);
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(Cells(dialog.dayWidget(d)), Armed(0, -1)) << d;
    // The zeroed week does not stay zero: OK rewrites each empty slot as kUnused, whose end hour
    // is 24.
    dialog.onbtnOK();
    for (int d = 0; d < 7; ++d) {
        const Tesra_TimeSection unused[NET_N_TSECT] = { kUnused, kUnused, kUnused, kUnused, kUnused, kUnused };
        EXPECT_TRUE(SameDay(dialog.m_period[d], unused)) << d;
    }

    // Five separate enabled sections: shown, a stroke that keeps five is
    // refused, and OK writes the day as it was handed in.
    for (int i = 0; i < 5; ++i)
        week[6][i] = { 1, 2 * i, 0, i, 2 * i + 1, 0, 0 };
    // This disabled slot has its own hours, and the five above have start seconds of 0 to 4.
    // Rebuilding the day from its cells would lose both, so an exact match after OK proves the day
    // was kept.
    week[6][5] = { 0, 20, 0, 0, 21, 0, 0 };
    dialog.setAlarmPeriod(week, 1);
    dialog.show();
    CAlarmPeriodWeekDayWidget *bar = dialog.dayWidget(6);
    // Section i covers one hour from 2 * i o'clock, which sets cells 4 * i and 4 * i + 1 and
    // leaves two clear cells after them.
    EXPECT_EQ(Cells(bar).substr(0, 20), "##..##..##..##..##..");
    Stroke(bar, At(bar, 30), At(bar, 30));
    EXPECT_FALSE(bar->cell(30));
    dialog.onbtnOK();
    EXPECT_TRUE(SameDay(dialog.m_period[6], week[6]));
    Tesra_TimeSection written[NET_N_TSECT];
    // The bar answers -1 because five sections do not fit its limit of four.
    EXPECT_EQ(bar->getSections(written), -1);
}
