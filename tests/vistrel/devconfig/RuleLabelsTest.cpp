// The two rule drawing labels of the video analysis dialogs: how they take a
// rule onto an 800 x 450 picture (pixel positions, arrows, counts), how the
// mouse grabs and drags points and shapes, what the getters hand back, and
// which picture files a label removes.
#include "../kit/KitTestSupport.h"
#include "CExportRecorder.h"
#include "RuleLabelTestSupport.h"
#include "devconfig/analysis/CRegulationPaintMyLabel.h"
#include "devconfig/analysis/CRuleGoodsMyLabel.h"
#include "devconfig/kit/ConfigCaptureBook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

using namespace analysis_layout;
using namespace rule_test;

namespace {

using PeaRule = std::array<char, kPeaSize>;
using GoodsArea = std::array<char, kGoodsAreaSize>;

// The top-left corner of 10, 40 never shows up in the positions expected below: a point at unit 0
// lands on pixel 0. Only the size scales a point, with 8192 units across each side, so x 4000
// becomes 4000 * 800 / 8192 = 390.625.
const QRect kPicture(10, 40, 800, 450);

// Builds a record whose chosen flag makes the label show the line rather than the area. The bytes
// not written stay zero, among them the eight line words, which leaves the line free to be grabbed
// whole.
PeaRule tripwire(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t mode = 0)
{
    PeaRule rule {};
    writeI32(rule.data(), kPeaLineChosen, 1);
    writeI32(rule.data(), kPeaLine + kLineDirection, mode);
    // The record keeps x and y of both ends as consecutive 16-bit values, so the list order is the
    // storage order and the step is two bytes.
    const int16_t xy[4] = { x1, y1, x2, y2 };
    for (int i = 0; i < 4; ++i)
        writeI16(rule.data(), kPeaLine + kLinePoints + 2 * i, xy[i]);
    return rule;
}

// The chosen flag stays 0 here, which is what makes the label take the record as an area.
// INT32_MIN stands for "count the points given"; another count is written as it is, so a test can
// claim 1000 points while filling eight. The loop checks no bound, so a list must fit the eight
// slots.
PeaRule area(std::initializer_list<QPoint> points, int32_t direction = 1, int32_t count = INT32_MIN)
{
    PeaRule rule {};
    writeI32(rule.data(), kPeaArea + kAreaDirection, direction);
    writeI32(rule.data(), kPeaArea + kAreaCount, count != INT32_MIN ? count : int32_t(points.size()));
    int i = 0;
    for (const QPoint &p : points) {
        writeI16(rule.data(), kPeaArea + kAreaPoints + 4 * i, int16_t(p.x()));
        writeI16(rule.data(), kPeaArea + kAreaPoints + 4 * i + 2, int16_t(p.y()));
        ++i;
    }
    return rule;
}

// The first word of the block gets a recognisable value that has no part in the shape. The getter
// test looks for it after a drag, to see that the label hands back the words it does not edit.
GoodsArea corners(std::initializer_list<QPoint> points)
{
    GoodsArea a {};
    writeI32(a.data(), kCornerBlock, 0x5a5a);
    writeI32(a.data(), kCornerBlock + kCornerCount, int32_t(points.size()));
    int i = 0;
    for (const QPoint &p : points) {
        writeI16(a.data(), kCornerBlock + kCornerPoints + 4 * i, int16_t(p.x()));
        writeI16(a.data(), kCornerBlock + kCornerPoints + 4 * i + 2, int16_t(p.y()));
        ++i;
    }
    return a;
}

// Both labels get the size of kPicture, so a mouse position on the widget is also a pixel of the
// picture. The labels are held by pointer because some tests destroy one midway to watch what
// happens to its picture file.
class RuleLabels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        paint = std::make_unique<CRegulationPaintMyLabel>();
        paint->setFixedSize(800, 450);
        goods = std::make_unique<CRuleGoodsMyLabel>();
        goods->setFixedSize(800, 450);
    }
    QString picture(const QString &name) { return writePicture(dir.filePath(name)); }

    // Members are destroyed in reverse order: the labels go first, while the folder with their
    // pictures still exists.
    CSkinTestHome home { true };
    QTemporaryDir dir;
    std::unique_ptr<CRegulationPaintMyLabel> paint;
    std::unique_ptr<CRuleGoodsMyLabel> goods;
};

TEST_F(RuleLabels, TripwireEndsAndArrowsOnTheScreen)
{
    // The line runs straight down, and its pixel values are exact binary fractions, so they can be
    // compared without a tolerance. Its middle is 390.625, 219.7265625; the arrow reaches 15 px to
    // each side of it, with the tip on the right at 405.625.
    PeaRule rule = tripwire(4000, 0, 4000, 8000);
    paint->setPictureAndRule(picture("a.png"), kPicture, rule.data());
    EXPECT_EQ(paint->shapeKind(), 0);
    EXPECT_EQ(paint->point(0), QPointF(390.625, 0));
    EXPECT_EQ(paint->point(1), QPointF(390.625, 439.453125));
    EXPECT_EQ(paint->arrow(0).tip, QPointF(405.625, 219.7265625));
    EXPECT_EQ(paint->arrow(0).tail, QPointF(375.625, 219.7265625));

    // The same line drawn upwards swaps tip and tail. The path already shown is handed over again,
    // so only the rule changes.
    rule = tripwire(4000, 8000, 4000, 0);
    paint->setPictureAndRule(paint->picturePath(), kPicture, rule.data());
    EXPECT_EQ(paint->arrow(0).tip, QPointF(375.625, 219.7265625));

    // Side of the tip: horizontal left-to-right below, right-to-left above;
    // a slanted line going down and slightly right on the screen-left side.
    const struct
    {
        // A zero in dx or dy means that axis is not checked. The check below negates dx, so 1
        // expects the tip left of the middle and -1 expects it on the right. That is the other way
        // round from the exactly vertical lines above, where going down puts the tip on the right.
        QPointF a, b;
        double dx, dy; // sign of tip - middle
    } cases[] = {
        { { 100, 200 }, { 300, 200 }, 0, 1 },
        { { 300, 200 }, { 100, 200 }, 0, -1 },
        { { 200, 100 }, { 210, 300 }, 1, 0 },
        { { 200, 300 }, { 210, 100 }, -1, 0 },
    };
    for (const auto &c : cases) {
        const auto arrow = CRegulationPaintMyLabel::computeArrow(c.a, c.b);
        const QPointF mid = (c.a + c.b) / 2;
        const QPointF d = arrow.tip - mid;
        // The tip lies 15 px from the middle whatever the slope; the tolerance covers the rounding
        // of slanted lines.
        EXPECT_NEAR(std::hypot(d.x(), d.y()), 15, 0.01);
        if (c.dx != 0)
            EXPECT_GT(d.x() * -c.dx, 0) << c.a.x() << "," << c.a.y(); // slanted: screen-left of A->B going down
        if (c.dy != 0)
            EXPECT_GT(d.y() * c.dy, 0);
        // Each tip is the other arrow's tail.
        EXPECT_NEAR((CRegulationPaintMyLabel::computeArrow(c.b, c.a).tail - arrow.tip).manhattanLength(), 0, 1e-3);
    }
}

TEST_F(RuleLabels, BothDirectionsDrawTwoArrows)
{
    // Mode 1 asks for both directions. The second arrow is the first one turned round, so tip and
    // tail must match crosswise.
    PeaRule rule = tripwire(1000, 4000, 7000, 4000, 1);
    paint->setPictureAndRule(picture("a.png"), kPicture, rule.data());
    EXPECT_EQ(paint->arrow(0).tip, paint->arrow(1).tail);
    EXPECT_EQ(paint->arrow(1).tip, paint->arrow(0).tail);
}

TEST_F(RuleLabels, NormalisationTruncatesAndEmptyRectanglesGiveZero)
{
    // 100.9 * 8192 / 800 is 1033.2. The result 1033 shows that the fraction of the pixel takes
    // part; cutting the pixel to 100 first would give 1024.
    EXPECT_EQ(CRuleShapeLabel::toUnit(100.9, 800), 1033);
    EXPECT_EQ(CRuleShapeLabel::toUnit(439.453125, 450), 8000);
    // A side of zero length gives 0 instead of a division by zero.
    EXPECT_EQ(CRuleShapeLabel::toUnit(50, 0), 0);
}

TEST_F(RuleLabels, AreaCountsAndNegativeDirection)
{
    // The count is limited to the range 0 to 8 before use: 9 and 1000 read as 8, and -2 reads as
    // 0.
    const struct
    {
        int32_t count;
        int read;
    } cases[] = { { 3, 3 }, { 8, 8 }, { 9, 8 }, { 1000, 8 }, { -2, 0 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        PeaRule rule = area({ { 800, 800 }, { 4000, 800 }, { 4000, 4000 }, { 800, 4000 }, { 900, 900 }, { 1000, 1000 },
                                { 1100, 1100 }, { 1200, 1200 } },
            -3, c.count);
        paint->setPictureAndRule(picture("a.png"), kPicture, rule.data());
        EXPECT_EQ(paint->pointCount(), c.read);
        // The check reads the caller's own buffer: the label writes the corrected direction, -3
        // turned into 0, back into the record it is given. The record must therefore be writable.
        EXPECT_EQ(i32(rule.data(), kPeaArea + kAreaDirection), 0);
        paint->repaint(); // paints without reading past the eight slots
    }
    PeaRule rule = area({ { 4000, 4000 } });
    paint->setPictureAndRule(paint->picturePath(), kPicture, rule.data());
    // 4000 units are 390.625 and 219.73 px. Area corners drop the fraction on loading, while the
    // ends of a tripwire keep it.
    EXPECT_EQ(paint->point(0), QPointF(390, 219)); // whole pixels
}

TEST_F(RuleLabels, PressGrabsPointsAndTheShape)
{
    // Two points 20 px apart: their squares overlap, the higher index wins.
    PeaRule rule = tripwire(2048, 4096, 2253, 4096);
    paint->setPictureAndRule(picture("a.png"), kPicture, rule.data());
    // The ends lie at about x 200 and 220, so the middle is some 10 px from both and inside both
    // squares, which reach 15 px to each side.
    const QPointF p0 = paint->point(0);
    const QPointF p1 = paint->point(1);
    press(paint.get(), (p0 + p1) / 2);
    EXPECT_TRUE(paint->movingPoint());
    EXPECT_EQ(paint->grabbedIndex(), 1);
    release(paint.get(), (p0 + p1) / 2);
    EXPECT_EQ(paint->grabbedIndex(), -1);
    EXPECT_FALSE(paint->movingPoint());

    // The square's edge (15 px off) still grabs.
    rule = tripwire(1024, 1024, 7000, 1024);
    paint->setPictureAndRule(paint->picturePath(), kPicture, rule.data());
    // This is the corner of the square, 15 px off on both axes, and the border still counts. Half
    // a pixel further, at 15.5, nothing is grabbed.
    press(paint.get(), paint->point(0) + QPointF(-15, 15));
    EXPECT_EQ(paint->grabbedIndex(), 0);
    release(paint.get(), {});
    press(paint.get(), paint->point(0) + QPointF(-15.5, 0));
    EXPECT_EQ(paint->grabbedIndex(), -1);
    release(paint.get(), {});

    // Whole-line grab: truncated distance 4 grabs, 5 does not.
    rule = tripwire(4000, 0, 4000, 8000);
    paint->setPictureAndRule(paint->picturePath(), kPicture, rule.data());
    // The press is 220 px down, far from both ends, so no point can take it. The distance of 4.9
    // is cut to 4 and grabs; an exact 5 is the first that fails.
    press(paint.get(), QPointF(390.625 + 4.9, 220));
    EXPECT_TRUE(paint->movingShape());
    release(paint.get(), {});
    EXPECT_FALSE(paint->movingShape());
    press(paint.get(), QPointF(390.625 + 5, 220));
    EXPECT_FALSE(paint->movingShape());
    release(paint.get(), {});

    // With every one of the eight words set the line is not grabbed whole.
    for (int i = 0; i < 8; ++i)
        writeI32(rule.data(), kPeaLine + kLineWords + kLineWordStep * i, 1);
    paint->setPictureAndRule(paint->picturePath(), kPicture, rule.data());
    // One pixel from the line would grab it if the words were zero, as 4.9 px did above, so the
    // refusal comes from the words alone.
    press(paint.get(), QPointF(390.625 + 1, 220));
    EXPECT_FALSE(paint->movingShape());
}

TEST_F(RuleLabels, DraggingIsClampedToThePicture)
{
    PeaRule rule = tripwire(4000, 2000, 4000, 6000);
    paint->setPictureAndRule(picture("a.png"), kPicture, rule.data());
    const QPointF start = paint->point(1);
    // One press serves the moves that follow: reaching the limit does not end a point drag, unlike
    // the move of a whole area.
    press(paint.get(), start);
    move(paint.get(), QPointF(900, 300));
    // A position outside the picture is pulled to 4 px inside the edge: x 900 becomes 800 - 4 =
    // 796, while y 300 is within range and stays.
    EXPECT_EQ(paint->point(1), QPointF(796, 300));
    EXPECT_EQ(paint->grabSquare(1).center(), QPointF(796, 300));
    move(paint.get(), QPointF(-20, -1));
    EXPECT_EQ(paint->point(1), QPointF(4, 4));
    // Between 796 and 800 the point goes there but its square stays behind.
    move(paint.get(), QPointF(798, 100));
    EXPECT_EQ(paint->point(1), QPointF(798, 100));
    EXPECT_EQ(paint->grabSquare(1).center(), QPointF(4, 4));
    release(paint.get(), {});
}

TEST_F(RuleLabels, AreaDragStopsAtTheEdgeAfterEarlierCorners)
{
    PeaRule rule = area({ { 4096, 1024 }, { 8000, 4096 }, { 4096, 7000 } });
    paint->setPictureAndRule(picture("a.png"), kPicture, rule.data());
    const std::array<QPointF, 3> before = { paint->point(0), paint->point(1), paint->point(2) };
    // The centre of a triangle is always inside it, and here it is well over 15 px from the
    // corners, so the press takes the shape and not a point.
    const QPointF inside = (before[0] + before[1] + before[2]) / 3;
    press(paint.get(), inside);
    ASSERT_TRUE(paint->movingShape());
    move(paint.get(), inside + QPointF(20, 0));
    // Corners are moved one after another by index. Corner 0 has already gone 20 px when corner 1
    // meets the limit, and it is not moved back, so the outline changes its form. The grab ends
    // there too.
    EXPECT_EQ(paint->point(0), before[0] + QPointF(20, 0));
    EXPECT_EQ(paint->point(1), before[1]); // 781 + 20 would pass 796
    EXPECT_FALSE(paint->movingShape());
}

TEST_F(RuleLabels, RightButtonShapeMoveLastsUntilALeftRelease)
{
    PeaRule rule = area({ { 2000, 2000 }, { 4000, 2000 }, { 4000, 4000 }, { 2000, 4000 } }, 0);
    paint->setPictureAndRule(picture("a.png"), kPicture, rule.data());
    const QPointF p0 = paint->point(0);
    // The press is inside the rectangle from 195, 109 to 390, 219 and away from its corners. The
    // label follows its own moving flag and not the buttons in the event, so the move with no
    // button held still drags.
    press(paint.get(), QPointF(300, 150), Qt::RightButton);
    release(paint.get(), QPointF(300, 150), Qt::RightButton);
    EXPECT_TRUE(paint->movingShape());
    move(paint.get(), QPointF(310, 150), Qt::NoButton);
    EXPECT_EQ(paint->point(0), p0 + QPointF(10, 0));
    release(paint.get(), QPointF(310, 150));
    EXPECT_FALSE(paint->movingShape());
}

TEST_F(RuleLabels, GettersReplaceOnlyMovedPoints)
{
    // 1234 sits between pixels: an unmoved point keeps it.
    PeaRule rule = area({ { 1234, 1234 }, { 5000, 1234 }, { 5000, 5000 } }, 1);
    paint->setPictureAndRule(picture("a.png"), kPicture, rule.data());
    EXPECT_EQ(std::memcmp(paint->areaPoints(), rule.data() + kPeaArea, kAreaSize), 0);
    press(paint.get(), paint->point(2));
    move(paint.get(), QPointF(500.5, 300.9));
    release(paint.get(), {});
    const char *block = paint->areaPoints();
    EXPECT_EQ(i16(block, kAreaPoints), 1234);
    EXPECT_EQ(i16(block, kAreaPoints + 4), 5000);
    // Points are four bytes apart, so 8 and 10 are x and y of the third corner. A dragged point
    // keeps its fractions until the conversion cuts the result: 500.5 px gives 5125.12 and so
    // 5125, and 300.9 px gives 5477.7 and so 5477.
    EXPECT_EQ(i16(block, kAreaPoints + 8), 5125);
    EXPECT_EQ(i16(block, kAreaPoints + 10), 5477);
    // The tripwire block is returned as it was: this label shows an area.
    EXPECT_EQ(i16(paint->linePoints(), kLinePoints), 0);

    GoodsArea a = corners({ { 1234, 1234 }, { 5000, 1234 }, { 5000, 5000 }, { 1234, 5000 } });
    goods->setPictureAndArea(picture("g.png"), kPicture, a.data());
    EXPECT_EQ(std::memcmp(goods->areaPoints(), a.data() + kCornerBlock, kCornerBlockSize), 0);
    press(goods.get(), goods->point(0));
    move(goods.get(), QPointF(100.9, 50));
    release(goods.get(), {});
    // 100.9 px gives 1033 as in the tripwire label; the x of the second corner, four bytes on,
    // keeps its stored 5000.
    EXPECT_EQ(i16(goods->areaPoints(), kCornerPoints), 1033);
    EXPECT_EQ(i16(goods->areaPoints(), kCornerPoints + 4), 5000);
    EXPECT_EQ(i32(goods->areaPoints(), 0), 0x5a5a);
}

TEST_F(RuleLabels, EmptyPathAndUnloadablePictures)
{
    PeaRule rule = tripwire(4000, 0, 4000, 8000);
    const QString path = picture("a.png");
    paint->setPictureAndRule(path, kPicture, rule.data());
    // No path: only the points go; picture, kind and blocks stay.
    paint->setPictureAndRule(QString(), kPicture, rule.data());
    // The points on screen are reset, yet the stored block still holds the second end's y of 8000,
    // so the getters go on returning the rule.
    EXPECT_EQ(paint->point(1), QPointF());
    EXPECT_EQ(paint->shapeKind(), 0);
    EXPECT_EQ(paint->picturePath(), path);
    EXPECT_EQ(i16(paint->linePoints(), kLinePoints + 6), 8000);

    // A new file that does not load leaves the label as it was.
    const QString broken = dir.filePath("broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    // The call without a path cleared the points, so a good load comes first; otherwise there
    // would be no position for the failed load to preserve.
    paint->setPictureAndRule(path, kPicture, rule.data());
    // The other rule is an area on purpose: a kind still 0 and an unchanged second end show that
    // the rule is refused together with the picture.
    PeaRule other = area({ { 100, 100 }, { 200, 100 }, { 200, 200 } });
    paint->setPictureAndRule(broken, kPicture, other.data());
    EXPECT_EQ(paint->picturePath(), path);
    EXPECT_EQ(paint->shapeKind(), 0);
    EXPECT_EQ(paint->point(1), QPointF(390.625, 439.453125));

    GoodsArea a = corners({ { 800, 800 }, { 4000, 800 }, { 4000, 4000 }, { 800, 4000 } });
    goods->setPictureAndArea(QString(), kPicture, a.data());
    EXPECT_EQ(goods->pointCount(), 0);
    EXPECT_FALSE(goods->hasPicture());
    goods->setPictureAndArea(broken, kPicture, a.data());
    EXPECT_EQ(goods->pointCount(), 0);
    EXPECT_TRUE(goods->picturePath().isEmpty());
}

// A label removes a picture it lets go of only when the configuration
// window's capture wrote it into the capture folder; any other file, even
// one handed over twice, stays.
TEST_F(RuleLabels, OnlyCapturesInTheCaptureFolderAreRemoved)
{
    const QString folder = dir.filePath("captures");
    ASSERT_TRUE(QDir().mkpath(folder));
    CExportRecorder::SetCapturePath(folder.toStdString());
    const QString own1 = writePicture(folder + "/1.png");
    const QString own2 = writePicture(folder + "/2.png");
    const QString outside = picture("operator.png");
    // Two conditions must hold for a removal: the file is noted as a capture and it lies in the
    // capture folder. The picture outside is noted as well, so its survival rests on the folder
    // alone.
    ConfigCaptureBook::noteCapture(own1);
    ConfigCaptureBook::noteCapture(own2);
    ConfigCaptureBook::noteCapture(outside);

    PeaRule rule = tripwire(4000, 0, 4000, 8000);
    paint->setPictureAndRule(outside, kPicture, rule.data());
    paint->setPictureAndRule(outside, kPicture, rule.data());
    // Switching to another picture lets go of the outside one, which must stay on disk.
    paint->setPictureAndRule(own1, kPicture, rule.data());
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(own1));
    // The same capture again: removed, the picture stays shown from memory
    // and later calls with that path still take the rule.
    paint->setPictureAndRule(own1, kPicture, rule.data());
    EXPECT_FALSE(QFile::exists(own1));
    // The file is gone by now, so this call cannot load anything. 1000 units give 97.65625 px,
    // which shows that the new rule was taken all the same.
    PeaRule other = tripwire(1000, 0, 1000, 8000);
    paint->setPictureAndRule(own1, kPicture, other.data());
    EXPECT_TRUE(paint->hasPicture());
    EXPECT_EQ(paint->point(0).x(), 97.65625);

    GoodsArea a = corners({ { 800, 800 }, { 4000, 800 }, { 4000, 4000 } });
    goods->setPictureAndArea(own2, kPicture, a.data());
    // Destroying a label also lets go of its picture, so the capture it held is removed here
    // without another call.
    goods.reset();
    EXPECT_FALSE(QFile::exists(own2));
    goods = std::make_unique<CRuleGoodsMyLabel>();
    goods->setPictureAndArea(outside, kPicture, a.data());
    goods.reset();
    paint.reset();
    EXPECT_TRUE(QFile::exists(outside));
}

// The colour must match exactly, so blended edge pixels do not count. QRect's bottom and right are
// the last row and column inside it, hence the inclusive loops.
bool anyPixel(const QImage &image, QRect area, QColor colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

TEST_F(RuleLabels, PaintingDrawsPictureAndShapeOnlyWithAPath)
{
    PeaRule rule = tripwire(4000, 0, 4000, 8000);
    // Grabbed before a picture is set, this image shows that the green found later comes from the
    // picture and not from the label's own background.
    const QImage blank = paint->grab().toImage();
    paint->setPictureAndRule(picture("a.png"), kPicture, rule.data());
    const QImage shot = paint->grab().toImage();
    EXPECT_EQ(shot.pixelColor(100, 100), QColor(40, 120, 60));
    // The line is at x 390.625, so columns 388 to 392 of one row are searched. The arrow runs from
    // x 375.625 to 405.625 near y 219.7, so column 400 crosses it between rows 217 and 222.
    EXPECT_TRUE(anyPixel(shot, QRect(388, 100, 5, 1), QColor(Qt::blue)));
    EXPECT_TRUE(anyPixel(shot, QRect(400, 217, 1, 6), QColor(Qt::yellow)));
    EXPECT_NE(blank.pixelColor(100, 100), QColor(40, 120, 60));
}

} // namespace
