// The progress cell: the text with its percentage and the painted bar.
#include "CTestHost.h"
#include "playback/CPlaybackListButton.h"
#include "ui/CItemProcessbarDelegate.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

namespace {

// Paints one cell of w x h at the origin; the image starts white.
QImage PaintCell(int value, int w = 105, int h = 25, bool selected = false)
{
    // The delegate takes its input from the model: the text from the display role and the
    // progress, in thousandths, from the user role.
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("S"), Qt::DisplayRole);
    model.setData(model.index(0, 0), value, Qt::UserRole);
    // The image is 20 pixels wider than the cell, so anything painted past the right edge can be
    // seen.
    QImage image(w + 20, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, w, h);
    if (selected)
        option.state |= QStyle::State_Selected;
    // A fixed highlight colour keeps the selection check independent of the platform's palette.
    option.palette.setColor(QPalette::Highlight, Qt::blue);
    CItemProcessbarDelegate delegate;
    delegate.paint(&painter, option, model.index(0, 0));
    // Without this the painter would still be active on the image while it is returned.
    painter.end();
    return image;
}

} // namespace

TEST(ItemProcessbarDelegateTest, TextCarriesTheWholePercentAboveOnePercent)
{
    // Values are thousandths cut to whole percents, so 455 gives 45 and 555 gives 55. A value of
    // 10 is exactly one percent and still shows none; values above 1000 are held at 100, and
    // negative ones show no percentage.
    const struct
    {
        int value;
        const char *text;
    } cases[] = {
        { 0, "S" },
        { 10, "S" },
        { 11, "S(1%)" },
        { 455, "S(45%)" },
        { 555, "S(55%)" },
        { 1200, "S(100%)" },
        { 1000, "S(100%)" },
        { 196608, "S(100%)" },
        { -1000, "S" },
        { -5, "S" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CItemProcessbarDelegate::cellText(QStringLiteral("S"), c.value), c.text) << c.value;
}

TEST(ItemProcessbarDelegateTest, BarIsInsetGreenOrRedAndNeverLeavesTheCell)
{
    EnsureTestApplication();
    // (105 - 5) x 500 / 1000 = 50 pixels from x 2, rows 2 to 21.
    QImage half = PaintCell(500);
    EXPECT_EQ(half.pixelColor(2, 2), QColor(Qt::green));
    // Rows 3 and 21 stay clear of the centred text.
    EXPECT_EQ(half.pixelColor(51, 21), QColor(Qt::green));
    // The 50 pixels cover x 2 to 51, so 52 is the first one past the bar; the next two checks look
    // at the left and bottom insets.
    EXPECT_EQ(half.pixelColor(52, 3), QColor(Qt::white));
    EXPECT_EQ(half.pixelColor(1, 3), QColor(Qt::white));
    EXPECT_EQ(half.pixelColor(10, 22), QColor(Qt::white));

    const QImage failed = PaintCell(-1000);
    EXPECT_EQ(failed.pixelColor(2, 2), QColor(Qt::red));
    // A full bar of 100 pixels from x 2 ends at 101.
    EXPECT_EQ(failed.pixelColor(101, 21), QColor(Qt::red));

    const QImage overflow = PaintCell(196608);
    EXPECT_EQ(overflow.pixelColor(101, 2), QColor(Qt::green));
    EXPECT_EQ(overflow.pixelColor(110, 3), QColor(Qt::white)) << "nothing past the cell";

    // A negative value other than -1000 paints no bar, not even a red one.
    EXPECT_EQ(PaintCell(-5).pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(PaintCell(0, 105, 25, true).pixelColor(1, 1), QColor(Qt::blue));
}

TEST(ItemProcessbarDelegateTest, BarWidthFollowsTheValue)
{
    EnsureTestApplication();
    // A cell of 105 pixels has 100 usable; row 2 is clear of the text.
    const struct
    {
        // Widths are cut down to whole pixels: 555 x 100 / 1000 is 55.5 and gives 55. A value of
        // 10 already has one pixel, although its text shows no percentage yet.
        int value;
        int width;
        QColor colour;
    } cases[] = {
        { 0, 0, Qt::green },
        { 10, 1, Qt::green },
        { 11, 1, Qt::green },
        { 555, 55, Qt::green },
        { 1200, 100, Qt::green },
        { -1000, 100, Qt::red },
    };
    for (const auto &c : cases) {
        const QImage image = PaintCell(c.value);
        int width = 0;
        // Counts from the bar's left edge to the first pixel of another colour; the white margin
        // right of a full bar ends the loop at 100.
        while (image.pixelColor(2 + width, 2) == c.colour)
            ++width;
        EXPECT_EQ(width, c.width) << c.value;
    }
    QStyleOptionViewItem option;
    option.rect = QRect(10, 10, 120, 20);
    // The hint is the size of the option's rectangle, even for an invalid index.
    EXPECT_EQ(CItemProcessbarDelegate().sizeHint(option, QModelIndex()), QSize(120, 20));
}

TEST(PlaybackListButtonTest, KnowsItsRecordOnceKeyed)
{
    EnsureTestApplication();
    CPlaybackListButton button;
    EXPECT_EQ(button.deviceId(), -1);
    EXPECT_EQ(button.channel(), -1);
    EXPECT_TRUE(button.fileName().isEmpty());
    button.setRecordKey(7, 2, QStringLiteral("a.h264"));
    EXPECT_EQ(button.deviceId(), 7);
    EXPECT_EQ(button.channel(), 2);
    EXPECT_EQ(button.fileName(), QStringLiteral("a.h264"));
}
