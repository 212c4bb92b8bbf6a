// The hour rulers and the read-only day lane widget.
#include "../kit/KitTestSupport.h"
#include "PaintCounter.h"
#include "schedule/CSkedraPeriodTextWidget.h"
#include "schedule/CSkedraTimWeekDayWidget.h"
#include "ui/CSkinManager.h"
#include "ui/CTimePeriodTextWidget.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>

#include <cstring>

namespace {

// Checks the hour rulers and the day lanes by their computed geometry and by the pixels they
// render into an image. Ruler marks are told from the background by a darkness threshold, while
// lane pixels are compared with the skin's exact colours. The last test also counts paint events,
// to tell a widget that repaints on request from one that never comes to rest.
bool Dark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 80 && qAlpha(image.pixel(x, y)) > 128;
}

} // namespace

TEST(HourRuler, MarksStandOverTheHalfHoursBetweenTheMargins)
{
    CSkinTestHome home(true);
    CSkedraPeriodTextWidget ruler;
    ruler.resize(400, 20);
    EXPECT_EQ(ruler.leftMargin(), 6);
    // The 48 half hours share 400 - 2 * 6 = 388 pixels, so mark 24 lies at 6 + 24 * 388 / 48 =
    // 200.
    EXPECT_EQ(ruler.markX(24), 200) << "hour 12 of a 400-pixel ruler";
    EXPECT_EQ(ruler.markX(0), 6);
    EXPECT_EQ(ruler.markX(48), 394);

    QImage image(ruler.size(), QImage::Format_ARGB32);
    // The white ground makes each pixel the ruler leaves unpainted count as not dark.
    image.fill(Qt::white);
    ruler.render(&image);
    EXPECT_TRUE(Dark(image, 200, 13) && Dark(image, 200, 19)) << "the long tick under hour 12";
    EXPECT_TRUE(Dark(image, ruler.markX(25), 17)) << "a half-hour tick reaches the bottom";
    EXPECT_FALSE(Dark(image, ruler.markX(25), 14)) << "and is half as long";
    EXPECT_FALSE(Dark(image, 203, 19)) << "nothing between the marks";
}

TEST(HourRuler, SizesFollowTheScale)
{
    CSkinTestHome home(true, ScaleConfig(1));
    CTimePeriodTextWidget ruler;
    EXPECT_EQ(ruler.labelWidth(), 15);
    EXPECT_EQ(ruler.leftMargin(), 7);
    EXPECT_EQ(ruler.tickLength(), 10);
}

TEST(DayLaneWidget, FillsTheTypedLanesAndRepaintsOnlyForANewWeek)
{
    CSkinTestHome home(true);
    CSkedraTimWeekDayWidget lanes(1);
    lanes.resize(400, 46);
    EXPECT_EQ(lanes.laneHeight(), 14);
    SkedraWeekTime week;
    std::memset(&week, 0, sizeof(week));
    // Bit 4 fills the first lane and bit 1 the third; bit 2 is missing, so the second lane has to
    // keep its background.
    week.Day[1].Period[0] = { 4 | 1, 0, 86399 };
    lanes.setWeekTime(&week);

    QImage image(lanes.size(), QImage::Format_ARGB32);
    lanes.render(&image);
    // offset (46 - 42) / 2 = 2; lanes at 2, 16, 30; usable 388.
    const int y0 = 2 + 7, y1 = 16 + 7, y2 = 30 + 7;
    EXPECT_EQ(QColor(image.pixel(100, y0)), skinColor(SkinRecordRegular));
    EXPECT_EQ(QColor(image.pixel(100, y1)), skinColor(SkinRecordPanWeekDaytTimeBack)) << "no smart-alert bit";
    EXPECT_EQ(QColor(image.pixel(100, y2)), skinColor(SkinRecordIOAlarm));
    // 86399 s ends at the exclusive x 6 + 387, one pixel short of the day's end.
    EXPECT_EQ(QColor(image.pixel(6 + 387 - 1, y0)), skinColor(SkinRecordRegular));
    // 86399 * 388 / 86400 is 387.99, cut to 387, so pixel 393 is the first one outside the filled
    // range.
    EXPECT_EQ(QColor(image.pixel(6 + 387, y0)), skinColor(SkinRecordPanWeekDaytTimeBack));

    PaintCounter paints(&lanes);
    ASSERT_TRUE(ShowActive(&lanes));
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count >= 1; }, 15000));
    // Showing the widget may cause more than one paint, so the later comparisons start from this
    // count and not from a fixed number.
    const int settled = paints.count;
    // A grace in which a widget that keeps repainting would.
    QTest::qWait(200);
    EXPECT_EQ(paints.count, settled) << "an idle widget does not keep repainting";
    // The week has the same contents as before, so it is the call itself that brings the repaint,
    // not a difference in the data.
    lanes.setWeekTime(&week);
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > settled; }, 15000)) << "a new week repaints";
}
