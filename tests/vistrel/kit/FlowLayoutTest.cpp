/*
 * Checks a layout that places items left to right and starts a new row when the next one would not
 * fit. The tests compare item geometry and height-for-width with sums of tile sizes, spacings and
 * margins. They also cover bad indexes, ownership of taken items, and the fallback to the style's
 * spacing when the layout's own is -1.
 */
#include "ui/FlowLayout.h"
#include "KitTestSupport.h"

#include <gtest/gtest.h>

#include <QProxyStyle>
#include <QSpacerItem>

namespace {

// Counts how often the layout asks the style for spacing.
class CountingStyle : public QProxyStyle
{
public:
    int layoutSpacing(QSizePolicy::ControlType a, QSizePolicy::ControlType b, Qt::Orientation o,
        const QStyleOption *option, const QWidget *widget) const override
    {
        // The override is const, so the counter has to be mutable.
        ++asked;
        return 7;
    }
    // No fixed layout spacing: the layout asks per pair of items.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        // With a value of 0 or more here the layout could take its spacing from the metric, and
        // layoutSpacing() would not need to be asked.
        if (metric == PM_LayoutHorizontalSpacing || metric == PM_LayoutVerticalSpacing)
            return -1;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    mutable int asked = 0;
};

// The fixed size leaves the layout no room to stretch or shrink a tile, so expected positions
// follow from the sizes alone. QWidget::setStyle() does not take ownership, so a style passed in
// must outlive the tile.
QWidget *Tile(QWidget *parent, int width, int height, QStyle *style = nullptr)
{
    auto *tile = new QWidget(parent);
    tile->setFixedSize(width, height);
    if (style)
        tile->setStyle(style);
    return tile;
}

TEST(FlowLayout, EmptyLayoutIsItsMargins)
{
    EnsureTestApplication();
    FlowLayout layout(5, 10, 10);
    for (int width : { 0, 100, 1000 })
        EXPECT_EQ(layout.heightForWidth(width), 10) << width;
    EXPECT_EQ(layout.minimumSize(), QSize(10, 10));
    EXPECT_EQ(layout.sizeHint(), QSize(10, 10));
    EXPECT_EQ(layout.expandingDirections(), Qt::Orientations());
    EXPECT_TRUE(layout.hasHeightForWidth());
}

TEST(FlowLayout, RowsBreakAtTheRightEdge)
{
    EnsureTestApplication();
    QWidget host;
    auto *layout = new FlowLayout(&host, 0, 10, 10);
    QWidget *tiles[] = { Tile(&host, 100, 20), Tile(&host, 100, 20), Tile(&host, 100, 20) };
    for (QWidget *tile : tiles)
        layout->addWidget(tile);

    layout->setGeometry(QRect(0, 0, 250, 100));
    EXPECT_EQ(tiles[0]->geometry(), QRect(0, 0, 100, 20));
    EXPECT_EQ(tiles[1]->geometry(), QRect(110, 0, 100, 20));
    // The third tile would start at 220 and need 320 pixels, more than 250, so it goes to y = 20 +
    // 10 = 30. The total height is 20 + 10 + 20 = 50.
    EXPECT_EQ(tiles[2]->geometry(), QRect(0, 30, 100, 20));
    EXPECT_EQ(layout->heightForWidth(250), 50);

    // Exactly enough room (the second tile ends on the last pixel) keeps two in a row.
    EXPECT_EQ(layout->heightForWidth(210), 50);
    // Two tiles need 100 + 10 + 100 = 210 pixels. At 209 each gets its own row: 3 * 20 + 2 * 10 =
    // 80.
    EXPECT_EQ(layout->heightForWidth(209), 80);
    EXPECT_EQ(layout->heightForWidth(320), 20);
    // The minimum is that of the largest single tile, since the rows can break down to one tile
    // each.
    EXPECT_EQ(layout->minimumSize(), QSize(100, 20));
}

TEST(FlowLayout, OversizeItemTakesItsOwnRow)
{
    EnsureTestApplication();
    QWidget host;
    auto *layout = new FlowLayout(&host, 0, 10, 10);
    QWidget *small = Tile(&host, 100, 20);
    QWidget *wide = Tile(&host, 300, 40);
    QWidget *after = Tile(&host, 50, 20);
    layout->addWidget(small);
    layout->addWidget(wide);
    layout->addWidget(after);
    layout->setGeometry(QRect(0, 0, 250, 200));
    EXPECT_EQ(small->geometry(), QRect(0, 0, 100, 20));
    EXPECT_EQ(wide->geometry(), QRect(0, 30, 300, 40)) << "not shrunk, overflowing to the right";
    // The row height comes from the tallest item in it, so the next row starts at 30 + 40 + 10 =
    // 80.
    EXPECT_EQ(after->geometry(), QRect(0, 80, 50, 20));
}

TEST(FlowLayout, ItemAtAndTakeAtOutOfRange)
{
    EnsureTestApplication();
    FlowLayout layout(0, 0, 0);
    layout.addItem(new QSpacerItem(10, 10));
    layout.addItem(new QSpacerItem(20, 10));
    EXPECT_EQ(layout.itemAt(-1), nullptr);
    EXPECT_EQ(layout.itemAt(2), nullptr);
    EXPECT_EQ(layout.takeAt(-1), nullptr);
    // An out-of-range take returns null and removes nothing, so the count stays at 2.
    EXPECT_EQ(layout.takeAt(2), nullptr);
    EXPECT_EQ(layout.count(), 2);
    ASSERT_NE(layout.itemAt(1), nullptr);
    QLayoutItem *taken = layout.takeAt(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->sizeHint(), QSize(10, 10));
    // takeAt() hands the item to the caller, and the layout no longer deletes it.
    delete taken;
    EXPECT_EQ(layout.count(), 1);
}

TEST(FlowLayout, StyleSpacingOnlyWhenUnset)
{
    EnsureTestApplication();
    // Declared outside both blocks because the widgets only borrow it: each host and its tiles are
    // gone before the style is.
    CountingStyle style;
    {
        QWidget host;
        auto *layout = new FlowLayout(&host, 0, 0, 4);
        layout->addWidget(Tile(&host, 100, 20, &style));
        layout->addWidget(Tile(&host, 100, 20, &style));
        // Two tiles do not fit in 150, so there are two rows: 20 + 4 + 20 = 44. The horizontal
        // spacing of 0 is a real value and must not be taken for "unset".
        EXPECT_EQ(layout->heightForWidth(150), 44);
        EXPECT_EQ(style.asked, 0) << "explicit spacings never ask the style";
    }
    {
        QWidget host;
        host.setStyle(&style);
        auto *layout = new FlowLayout(&host, 0, -1, -1);
        QWidget *first = Tile(&host, 100, 20, &style);
        QWidget *second = Tile(&host, 100, 20, &style);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->setGeometry(QRect(0, 0, 400, 100));
        EXPECT_EQ(layout->itemSpacingX(), -1);
        // The first block left the counter at 0, so any count here comes from this layout.
        EXPECT_GT(style.asked, 0);
        // The first tile's width of 100 plus the 7 from CountingStyle.
        EXPECT_EQ(second->x(), 107) << "the spacing the items' style gives";
    }
}

} // namespace
