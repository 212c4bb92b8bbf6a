// The week plan form and its day bars in the section format of the device
// records: loading and writing back a week, strokes across rows, the limit of
// four sections, and a loaded day the limit cannot hold.
#include "../kit/KitTestSupport.h"
#include "devconfig/record/CTimePeriodWidget.h"
#include "ui/FancyMessageBox.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>

#include <cstring>
#include <initializer_list>

namespace {

struct Day
{
    Tesra_TimeSection sections[NET_N_TSECT];
    uint masks[NET_N_TSECT];
};

// A day of the given sections and masks, the rest zero.
Day MakeDay(std::initializer_list<std::pair<Tesra_TimeSection, uint>> entries)
{
    Day day;
    std::memset(&day, 0, sizeof(day));
    int i = 0;
    for (const auto &e : entries) {
        day.sections[i] = e.first;
        day.masks[i++] = e.second;
    }
    return day;
}

bool Same(const Day &a, const Day &b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// A day bar's day written back into a buffer full of other bytes.
Day Written(const CTimePeriodWeekDayWidget &bar, int *result)
{
    Day day;
    std::memset(&day, 0x5a, sizeof(day));
    *result = bar.getSections(day.sections, day.masks);
    return day;
}

std::string Cells(const CTimePeriodWeekDayWidget &bar, int row)
{
    std::string cells;
    for (int j = 0; j < 48; ++j)
        cells += bar.cell(row, j) ? '#' : '.';
    return cells;
}

std::string Painted(int first, int last)
{
    std::string cells(48, '.');
    for (int j = first; j <= last; ++j)
        cells[j] = '#';
    return cells;
}

} // namespace

// Rows: 0 Normal (bit 0), 1 Detection (bit 2), 2 Alarm (bit 1).
TEST(WeekPlanDayBar, LoadsAndWritesBackSections)
{
    CSkinTestHome home(true);
    CTimePeriodWeekDayWidget bar(2);
    const std::string none = Painted(0, -1);
    const struct
    {
        const char *name;
        Tesra_TimeSection loaded;
        uint mask;
        std::string rows[3];
        int written;
        Tesra_TimeSection back;
        uint backMask;
    } cases[] = {
        { "inside half hours", { 1, 8, 10, 0, 9, 50, 0 }, 1, { Painted(16, 18), none, none }, 1,
            { 1, 8, 0, 0, 9, 30, 0 }, 1 },
        { "whole day in two rows", { 1, 0, 0, 0, 24, 0, 0 }, 1 | 2, { Painted(0, 47), none, Painted(0, 47) }, 1,
            { 1, 0, 0, 0, 24, 0, 0 }, 3 },
        { "23:59:59 stops short", { 1, 23, 0, 0, 23, 59, 59 }, 4, { none, Painted(46, 46), none }, 1,
            { 1, 23, 0, 0, 23, 30, 0 }, 4 },
        { "enable 0 is loaded", { 0, 1, 0, 0, 2, 0, 0 }, 4, { none, Painted(2, 3), none }, 1, { 1, 1, 0, 0, 2, 0, 0 },
            4 },
        { "no bit of a row", { 1, 1, 0, 0, 2, 0, 0 }, 8, { none, none, none }, 0, {}, 0 },
        { "start not before end", { 1, 5, 0, 0, 5, 0, 0 }, 1, { none, none, none }, 0, {}, 0 },
    };
    for (const auto &c : cases) {
        const Day day = MakeDay({ { c.loaded, c.mask } });
        EXPECT_EQ(bar.setSections(day.sections, day.masks), 1);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(Cells(bar, r), c.rows[r]) << c.name << " row " << r;
        int n = 0;
        const Day back = Written(bar, &n);
        EXPECT_EQ(n, c.written) << c.name;
        EXPECT_TRUE(Same(back, c.written ? MakeDay({ { c.back, c.backMask } }) : MakeDay({}))) << c.name;
    }

    // The seconds format of the same cells: the day's end is 86399; and a
    // seconds end of 86340 is the day's end in the section format.
    const Day whole = MakeDay({ { { 1, 0, 0, 0, 24, 0, 0 }, 1 | 2 } });
    bar.setSections(whole.sections, whole.masks);
    SkedraDayTime seconds;
    std::memset(&seconds, 0, sizeof(seconds));
    EXPECT_EQ(bar.getTimeSections(&seconds), 1);
    EXPECT_EQ(seconds.PeriodNum, 1);
    EXPECT_EQ(seconds.Period[0].RecordType, 3);
    EXPECT_EQ(seconds.Period[0].StartTime, 0);
    EXPECT_EQ(seconds.Period[0].EndTime, 86399);
    seconds.Period[0] = { 1, 84600, 86340 };
    bar.setTimeSections(&seconds);
    int n = 0;
    EXPECT_TRUE(Same(Written(bar, &n), MakeDay({ { { 1, 23, 30, 0, 24, 0, 0 }, 1 } })));
}

TEST(WeekPlanDayBar, ADayOverTheLimitIsWrittenBackAsLoaded)
{
    CSkinTestHome home(true);
    CTimePeriodWeekDayWidget bar(0);
    // Five separate Normal sections, odd fields and all: more than four.
    const Day five = MakeDay({ { { 1, 0, 0, 0, 1, 0, 0 }, 1 }, { { 0, 2, 0, 7, 3, 0, 0 }, 1 },
        { { 1, 4, 0, 0, 5, 0, 9 }, 1 }, { { 1, 6, 0, 0, 7, 0, 0 }, 1 }, { { 1, 8, 0, 0, 9, 0, 0 }, 1 } });
    bar.setSections(five.sections, five.masks);
    EXPECT_EQ(Cells(bar, 0).substr(0, 20), "##..##..##..##..##..") << "every section is shown";
    int n = 0;
    EXPECT_TRUE(Same(Written(bar, &n), five));
    EXPECT_EQ(n, -1);

    // The same from a day loaded in seconds.
    SkedraDayTime seconds;
    std::memset(&seconds, 0, sizeof(seconds));
    for (int i = 0; i < 5; ++i)
        seconds.Period[i] = { 1, i * 7200, i * 7200 + 3600 };
    bar.setTimeSections(&seconds);
    const Day converted = Written(bar, &n);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(converted.sections[4].startHour, 8);
    EXPECT_EQ(converted.sections[4].endHour, 9);
    EXPECT_EQ(converted.sections[4].enable, 1);
    EXPECT_EQ(converted.masks[4], 1u);
}

namespace {

// The form shown at a known width; strokes in a bar's own coordinates.
class WeekPlanFormTest : public ::testing::Test
{
protected:
    WeekPlanFormTest()
        : home(true)
    {
        form.resize(900, 600);
        form.show();
        exposed = QTest::qWaitForWindowExposed(&form);
    }

    CTimePeriodWeekDayWidget *Bar(int day) { return form.dayWidget(day); }

    // The middle of a cell of a row of the bar.
    static QPoint At(CTimePeriodWeekDayWidget *bar, int row, int cell)
    {
        const int w = bar->width() - 12;
        const int x0 = 6 + cell * w / 48;
        const int x1 = 6 + (cell + 1) * w / 48;
        return QPoint((x0 + x1) / 2, bar->rowsTop() + row * bar->rowHeight() + bar->rowHeight() / 2);
    }

    static void Stroke(CTimePeriodWeekDayWidget *bar, QPoint from, QPoint to)
    {
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(bar, to);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
    }

    void Read(Tesra_TimeSection week[7][NET_N_TSECT], uint masks[7][NET_N_TSECT])
    {
        std::memset(week, 0x5a, sizeof(Tesra_TimeSection) * 7 * NET_N_TSECT);
        std::memset(masks, 0x5a, sizeof(uint) * 7 * NET_N_TSECT);
        form.getData(week, masks);
    }

    CSkinTestHome home;
    CTimePeriodWidget form;
    bool exposed = false;
};

} // namespace

TEST_F(WeekPlanFormTest, LaysOutSevenBarsFourteenPixelsApart)
{
    ASSERT_TRUE(exposed);
    EXPECT_EQ(form.objectName(), "CTimePeriodWidget");
    for (const char *name : { "checkBoxNormal", "checkBoxDetect", "checkBoxAlarm" })
        ASSERT_NE(form.findChild<QCheckBox *>(name), nullptr) << name;
    EXPECT_EQ(form.findChild<QCheckBox *>("checkBoxDetect")->text(), "Detection");
    EXPECT_NE(form.findChild<QCheckBox *>("checkBoxAlarm")->styleSheet().indexOf("/icons/alarm.png"), -1);

    QStringList labels;
    for (const QLabel *label : form.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Week Plan") && labels.contains("Sunday") && labels.contains("Saturday"))
        << labels.join(",").toStdString();

    for (int d = 0; d < 7; ++d) {
        CTimePeriodWeekDayWidget *bar = Bar(d);
        EXPECT_EQ(bar->day(), d);
        EXPECT_EQ(bar->height(), d == 0 ? 42 : 56);
        EXPECT_GT(bar->width(), 400) << "bars take the width";
        if (d > 0) {
            // From one day's last row to the next day's first: 14 pixels.
            const int previousBottom = Bar(d - 1)->mapTo(&form, QPoint(0, Bar(d - 1)->rowsTop() + 42)).y();
            const int top = bar->mapTo(&form, QPoint(0, bar->rowsTop())).y();
            EXPECT_EQ(top - previousBottom, 14) << d;
        }
    }
}

TEST_F(WeekPlanFormTest, LoadsAndWritesTheWholeWeek)
{
    Tesra_TimeSection week[7][NET_N_TSECT] = {};
    uint masks[7][NET_N_TSECT] = {};
    for (int d = 0; d < 7; ++d) {
        week[d][0] = { 1, d, 0, 0, d + 1, 0, 0 };
        masks[d][0] = d % 2 ? 4 : 1;
    }
    form.initData(week, masks);
    EXPECT_EQ(form.recTypeMask(), 4);
    EXPECT_TRUE(Bar(3)->cell(1, 6) && !Bar(3)->cell(0, 6));

    Tesra_TimeSection back[7][NET_N_TSECT];
    uint backMasks[7][NET_N_TSECT];
    Read(back, backMasks);
    EXPECT_EQ(std::memcmp(back, week, sizeof(week)), 0);
    EXPECT_EQ(std::memcmp(backMasks, masks, sizeof(masks)), 0);

    // Type codes 2, 1, 0 turn the rows round: bit 2 (4) is row 0 now.
    int codes[3] = { 2, 1, 0 };
    form.initTimeConfig(3, codes);
    form.initData(week, masks);
    EXPECT_TRUE(Bar(3)->cell(0, 6) && !Bar(3)->cell(1, 6));
    EXPECT_TRUE(Bar(2)->cell(2, 4));
    Read(back, backMasks);
    EXPECT_EQ(std::memcmp(back, week, sizeof(week)), 0);
    EXPECT_EQ(std::memcmp(backMasks, masks, sizeof(masks)), 0);
}

TEST_F(WeekPlanFormTest, StrokesFillEraseAndClampAcrossRows)
{
    CTimePeriodWeekDayWidget *monday = Bar(1);
    QSignalSpy released(monday, &CTimePeriodWeekDayWidget::mouseReleaseWeekDayWidget);

    // Monday's rows lie under its 14-pixel top margin. From row 0 to row 2:
    // every row between, one section of all three types.
    Stroke(monday, At(monday, 0, 2), At(monday, 2, 5));
    ASSERT_EQ(released.size(), 1);
    EXPECT_EQ(released.at(0).at(0).toInt(), 1);
    Tesra_TimeSection week[7][NET_N_TSECT];
    uint masks[7][NET_N_TSECT];
    Read(week, masks);
    EXPECT_EQ(week[1][0].startHour * 60 + week[1][0].startMinute, 60);
    EXPECT_EQ(week[1][0].endHour * 60 + week[1][0].endMinute, 180);
    EXPECT_EQ(masks[1][0], 7u);
    EXPECT_EQ(week[1][1].enable, 0);
    EXPECT_EQ(week[0][0].enable, 0) << "other days stay empty";

    // A press on a set cell erases; the same range shifted by a cell in a
    // second row is a second section.
    Stroke(monday, At(monday, 1, 2), At(monday, 2, 2));
    Read(week, masks);
    EXPECT_EQ(masks[1][0], 1u);
    EXPECT_EQ(masks[1][1], 6u);
    EXPECT_EQ(week[1][1].startHour * 60 + week[1][1].startMinute, 90);

    // Released above the bar and past its right end: clamped to row 0 and
    // the last cell; released below it: the last row.
    Stroke(monday, At(monday, 1, 40), QPoint(monday->width() + 50, -20));
    EXPECT_EQ(Cells(*monday, 0).substr(40), "########");
    EXPECT_EQ(Cells(*monday, 1).substr(40), "########");
    EXPECT_EQ(Cells(*monday, 2).substr(40), "........");
    CTimePeriodWeekDayWidget *sunday = Bar(0);
    Stroke(sunday, At(sunday, 0, 10), QPoint(-30, sunday->height() + 40));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(Cells(*sunday, r), Painted(0, 10)) << r;

    // Presses outside the rows or with another button draw nothing.
    const std::string before = Cells(*monday, 0);
    QTest::mouseClick(monday, Qt::LeftButton, Qt::NoModifier, QPoint(At(monday, 0, 20).x(), 5));
    QTest::mouseClick(monday, Qt::RightButton, Qt::NoModifier, At(monday, 0, 20));
    EXPECT_EQ(Cells(*monday, 0), before);
    EXPECT_EQ(released.size(), 3);
}

TEST_F(WeekPlanFormTest, AFifthSectionIsRefusedAndLeavingEndsADrag)
{
    CTimePeriodWeekDayWidget *bar = Bar(4);
    QSignalSpy released(bar, &CTimePeriodWeekDayWidget::mouseReleaseWeekDayWidget);
    for (int cell : { 2, 6, 10, 14 })
        Stroke(bar, At(bar, 0, cell), At(bar, 0, cell));
    FancyMessageBox::instance()->clear();
    Stroke(bar, At(bar, 1, 20), At(bar, 1, 21));
    EXPECT_EQ(FancyMessageBox::instance()->text(), "Section Limit");
    EXPECT_EQ(Cells(*bar, 1), Painted(0, -1)) << "the stroke is dropped";
    EXPECT_EQ(released.size(), 5) << "the signal follows every stroke";

    // A stroke joining two runs makes them one section, which leaves room.
    Stroke(bar, At(bar, 0, 3), At(bar, 0, 5));
    EXPECT_EQ(Cells(*bar, 0).substr(0, 16), "..#####...#...#.");
    Stroke(bar, At(bar, 1, 20), At(bar, 1, 21));
    EXPECT_EQ(Cells(*bar, 1), Painted(20, 21));

    // A drag that leaves the bar is over: its release changes nothing.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, At(bar, 2, 30));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, At(bar, 2, 35));
    EXPECT_EQ(Cells(*bar, 2), Painted(0, -1));
    EXPECT_EQ(released.size(), 7);
}
