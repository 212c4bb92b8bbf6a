// The week plan's day bar in the seconds format, with three rows (types 4, 2,
// 1 as the schedule week uses them) and six sections at most: loading and
// writing back, strokes that fill, erase, merge and are refused.
#include "../kit/KitTestSupport.h"
#include "ui/CTimePeriodWeekDayWidget.h"
#include "ui/FancyMessageBox.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cstring>
#include <initializer_list>

namespace {

SkedraDayTime Day(std::initializer_list<Tesra_SkedraPeriod> periods, int periodNum = 0)
{
    SkedraDayTime day;
    std::memset(&day, 0, sizeof(day));
    day.PeriodNum = periodNum;
    int i = 0;
    for (const Tesra_SkedraPeriod &p : periods)
        day.Period[i++] = p;
    return day;
}

bool Same(const SkedraDayTime &a, const SkedraDayTime &b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// 492 x 42: a grid of 480 pixels, 10 per cell; rows at y 0, 14 and 28.
class DayBarTest : public ::testing::Test
{
protected:
    DayBarTest()
        : home(true)
        , bar(3)
    {
        const int bits[3] = { 2, 1, 0 };
        bar.initTimeConfig(3, 6, bits);
        bar.setFixedSize(492, 42);
    }

    static QPoint At(int row, int cell) { return QPoint(6 + cell * 10 + 5, row * 14 + 7); }

    void Stroke(QPoint from, QPoint to)
    {
        QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&bar, to);
        QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, to);
    }

    SkedraDayTime Read(int *result = nullptr)
    {
        SkedraDayTime day;
        std::memset(&day, 0, sizeof(day));
        const int n = bar.getTimeSections(&day);
        if (result)
            *result = n;
        return day;
    }

    CSkinTestHome home;
    CTimePeriodWeekDayWidget bar;
};

} // namespace

TEST_F(DayBarTest, LoadsAndWritesBackWholeHalfHours)
{
    const struct
    {
        Tesra_SkedraPeriod loaded;
        int firstCell, lastCell;
        Tesra_SkedraPeriod written;
    } cases[] = {
        { { 4, 29400, 35400 }, 16, 18, { 4, 28800, 34200 } }, // 08:10-09:50
        { { 4, 0, 86399 }, 0, 47, { 4, 0, 86399 } },
        { { 4, 84600, 86340 }, 47, 47, { 4, 84600, 86399 } }, // 23:59 is the day's end
        { { 4, 3600, 3600 }, -1, -1, { 0, 0, 0 } }, // start not before its end
        { { 8, 3600, 7200 }, -1, -1, { 0, 0, 0 } }, // no bit of a row
    };
    for (const auto &c : cases) {
        const SkedraDayTime loaded = Day({ c.loaded }, 5);
        bar.setTimeSections(&loaded);
        for (int j = 0; j < 48; ++j)
            EXPECT_EQ(bar.cell(0, j), j >= c.firstCell && j <= c.lastCell) << c.loaded.StartTime << " cell " << j;
        int n = 0;
        const SkedraDayTime back = Read(&n);
        const bool empty = c.written.RecordType == 0;
        EXPECT_EQ(n, empty ? 0 : 1);
        EXPECT_TRUE(Same(back, empty ? Day({}) : Day({ c.written }, 1))) << c.loaded.StartTime;
    }

    // Types in several rows with the same range are one section.
    const SkedraDayTime twoTypes = Day({ { 4 | 1, 0, 86399 } });
    bar.setTimeSections(&twoTypes);
    EXPECT_TRUE(bar.cell(0, 0) && !bar.cell(1, 0) && bar.cell(2, 47));
    EXPECT_TRUE(Same(Read(), Day({ { 5, 0, 86399 } }, 1)));
}

TEST_F(DayBarTest, StrokesFillEraseAndMergeIntoSections)
{
    QSignalSpy released(&bar, &CTimePeriodWeekDayWidget::mouseReleaseWeekDayWidget);
    ASSERT_TRUE(ShowActive(&bar));

    Stroke(At(0, 2), At(1, 5)); // rows 0 and 1, cells 2 to 5
    EXPECT_TRUE(Same(Read(), Day({ { 6, 3600, 10800 } }, 1))) << "one range in two rows is one section";
    ASSERT_EQ(released.size(), 1);
    EXPECT_EQ(released.at(0).at(0).toInt(), 3);

    Stroke(At(1, 2), At(1, 2)); // press on a set cell: erase it
    Stroke(At(1, 6), At(1, 6));
    EXPECT_TRUE(Same(Read(), Day({ { 4, 3600, 10800 }, { 2, 5400, 12600 } }, 2)))
        << "the same range shifted by a cell is a second section";

    Stroke(At(2, 6), At(2, 5)); // next to row 2's nothing: a new run; adjacent runs merge
    Stroke(At(2, 4), At(2, 4));
    EXPECT_TRUE(Same(Read(), Day({ { 4, 3600, 10800 }, { 2, 5400, 12600 }, { 1, 7200, 12600 } }, 3)));

    // Released above the bar and past its right end: clamped to row 0 and
    // the last cell.
    Stroke(At(2, 40), QPoint(600, -30));
    EXPECT_TRUE(bar.cell(0, 47) && bar.cell(1, 47) && bar.cell(2, 40) && !bar.cell(2, 39));
    EXPECT_EQ(released.size(), 6);

    // A press outside the rows or with another button draws nothing.
    const SkedraDayTime before = Read();
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(3, 7));
    QTest::mouseClick(&bar, Qt::RightButton, Qt::NoModifier, At(0, 30));
    EXPECT_TRUE(Same(Read(), before));
    EXPECT_EQ(released.size(), 6);
}

TEST_F(DayBarTest, ASeventhSectionIsRefusedAndAnOverLimitDayIsKept)
{
    QSignalSpy released(&bar, &CTimePeriodWeekDayWidget::mouseReleaseWeekDayWidget);
    const SkedraDayTime six = Day({ { 4, 0, 1800 }, { 4, 3600, 5400 }, { 4, 7200, 9000 }, { 4, 10800, 12600 },
                                      { 4, 14400, 16200 }, { 4, 18000, 19800 } },
        6);
    bar.setTimeSections(&six);
    ASSERT_TRUE(ShowActive(&bar));
    Stroke(At(0, 20), At(0, 20));
    EXPECT_EQ(FancyMessageBox::instance()->text(), "Section Limit");
    EXPECT_FALSE(bar.cell(0, 20)) << "the stroke is dropped";
    EXPECT_EQ(released.size(), 1) << "and the signal still sent";
    int n = 0;
    EXPECT_TRUE(Same(Read(&n), six));
    EXPECT_EQ(n, 6);

    // Loaded over the limit (with six sections a day only a lower limit can
    // be passed): the day is written back as it was loaded, not emptied.
    const int bits[3] = { 2, 1, 0 };
    bar.initTimeConfig(3, 4, bits);
    const SkedraDayTime written = Read(&n);
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(Same(written, six));
    EXPECT_EQ(bar.getTimeSections(nullptr), -1);
}
