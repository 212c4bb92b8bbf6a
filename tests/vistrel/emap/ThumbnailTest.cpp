/*
 * Checks the overview picture of a map, which turns a zoom ratio and a scene centre into a view
 * rectangle, and mouse points back into scene centres. Both directions rest on factors taken from
 * the picture's size, so the fixture sets a picture before each test. The remaining tests follow
 * the collapsed and expanded sizes, the place in a view's corner and the dots for symbols.
 */
#include "EmapTestSupport.h"
#include "alarms/CThumbnail.h"

#include <QGraphicsView>
#include <QGraphicsWidget>
#include <QSignalSpy>
#include <QToolButton>

namespace {

class ThumbnailTest : public EmapTest
{
protected:
    // An 800 x 600 picture gives factors 0.25 on a 200 x 150 overview.
    void SetUp() override { overview.setPixmap(QPixmap::fromImage(DrawFloorPlan(800, 600))); }

    CThumbnail overview;
};

TEST_F(ThumbnailTest, RectangleFollowsRatioAndCentre)
{
    EXPECT_DOUBLE_EQ(overview.xFactor(), 0.25);
    EXPECT_DOUBLE_EQ(overview.yFactor(), 0.25);
    // For ratio 2.0 the size is 200 / 2 x 150 / 2 = 100 x 75. The centre 400:300 becomes 100:75,
    // so the corner is at 50 and 37.5, rounded to 38. The last row shows that the rectangle may
    // reach past the edge.
    const struct
    {
        double ratio;
        QPoint centre;
        QRect expected;
    } cases[] = {
        { 0.5, { 600, 400 }, { 0, 0, 200, 150 } }, // the whole picture fits: the whole area, at 0:0
        { 1.0, { 600, 400 }, { 50, 25, 200, 150 } },
        { 2.0, { 400, 300 }, { 50, 38, 100, 75 } },
        { 3.0, { 0, 0 }, { -33, -25, 66, 50 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ratio);
        overview.scaled(c.ratio);
        overview.translate(c.centre);
        EXPECT_EQ(overview.viewRect(), c.expected);
    }
}

TEST_F(ThumbnailTest, WithoutPictureNothingMoves)
{
    overview.scaled(2.0);
    // Clearing the picture also resets the ratio, here from 2.0 to 1.0, and later scaling is
    // ignored.
    overview.setPixmap(QPixmap());
    EXPECT_TRUE(overview.picture().isNull());
    overview.scaled(4.0);
    EXPECT_DOUBLE_EQ(overview.ratio(), 1.0);
    overview.translate(400, 300);
    EXPECT_EQ(overview.viewRect(), QRect(0, 0, 200, 150));
}

TEST_F(ThumbnailTest, ClickAndDragAskForSceneCentre)
{
    // Collapsed, the widget is 15 x 15 and the points below would lie outside it.
    overview.showHide(true);
    overview.show();
    QSignalSpy asked(&overview, &CThumbnail::translateto);
    QTest::mousePress(&overview, Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 30), overview.mapToGlobal(QPointF(50, 30)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&overview, &move);
    QTest::mouseRelease(&overview, Qt::LeftButton, Qt::NoModifier, QPoint(50, 30));
    QTest::mousePress(&overview, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    // Press and drag ask once each; the release and the right button add nothing. Points are
    // divided by 0.25, so 50:30 asks for 200:120.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).at(0).toPoint(), QPoint(400, 300));
    EXPECT_EQ(asked.at(1).at(0).toPoint(), QPoint(200, 120));
}

TEST_F(ThumbnailTest, CollapsesExpandsAndResets)
{
    EXPECT_EQ(overview.size(), QSize(15, 15));
    QToolButton *toggle = overview.toggleButton();
    EXPECT_EQ(toggle->size(), QSize(15, 15));
    toggle->click();
    EXPECT_EQ(overview.size(), QSize(201, 151));
    toggle->click();
    EXPECT_EQ(overview.size(), QSize(15, 15));

    // The ratio is 0.5, so the area becomes 200 * 0.5 = 100 high.
    overview.setHeightRatio(600.0 / 800.0 * 2 / 3); // a 800 x 400 view
    EXPECT_EQ(overview.areaHeight(), 100);
    EXPECT_DOUBLE_EQ(overview.yFactor(), 0.25); // until the next picture
    toggle->click();
    EXPECT_EQ(overview.size(), QSize(201, 101));

    overview.setPixmap(QPixmap());
    EXPECT_EQ(overview.size(), QSize(15, 15));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(overview.areaHeight(), 150);
}

TEST_F(ThumbnailTest, StaysInTheViewCorner)
{
    QGraphicsView view;
    view.resize(640, 480);
    // Owned by the view as its parent, so it needs no delete.
    auto *corner = new CThumbnail(&view);
    view.show();
    QApplication::processEvents();
    const QSize area = view.viewport()->size();
    corner->toggleButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(corner->geometry(), QRect(area.width() - 201, area.height() - 151, 201, 151));
    corner->toggleButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(corner->geometry(), QRect(area.width() - 15, area.height() - 15, 15, 15));
}

TEST_F(ThumbnailTest, DotsFollowSymbols)
{
    QGraphicsWidget a;
    QGraphicsWidget b;
    a.setPos(100, 200);
    // The position is rounded before scaling and cut off after: 799.6 becomes 800 and gives 200,
    // while 3 * 0.25 = 0.75 gives 0.
    b.setPos(799.6, 3);
    QMap<QString, QGraphicsWidget *> items { { "1_0", &a }, { "2_0", &b } };
    overview.updateItems(items);
    EXPECT_EQ(overview.dots(), QList<QPoint>({ QPoint(25, 50), QPoint(200, 0) }));
}

} // namespace
