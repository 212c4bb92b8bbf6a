/*
 * Tests two widgets that handle their own moving and closing. The frameless frame lives inside a
 * parent: hovering selects an edge and cursor, and a left drag then resizes or moves it within
 * fixed bounds. The dialog is a top-level window with a title band to drag by and a close button
 * that rejects it. Expected values are worked out from QRect, whose right and bottom are one less
 * than position plus size.
 */
#include "KitTestSupport.h"
#include "ui/CDialogWidget.h"
#include "ui/CFramelessWidget.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QScreen>
#include <QToolButton>

namespace {

// A 100 x 100 frame at (10, 10) in the bounds (10, 10)-(309, 209).
class FramelessWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.resize(400, 300);
        // The rectangle is the area the frame may occupy, not its size. Its right is 10 + 300 - 1
        // = 309 and its bottom 10 + 200 - 1 = 209, the Br and Bb used in the tests below.
        frame = new CFramelessWidget(QRect(10, 10, 300, 200), &parent);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }

    // Hovers at `from` (choosing the edge), drags by `by` with the button.
    // Moves the pointer onto the frame. Qt Test moves the pointer through the
    // cursor, which sends nothing when it is already there (presses do not
    // move it): step outside the frame first.
    void Hover(const QPoint &pos)
    {
        // The parent is 400 x 300 and the bounds end at (309, 209), so this point is outside the
        // frame wherever it has been dragged.
        QTest::mouseMove(&parent, QPoint(399, 299));
        QTest::mouseMove(frame, pos);
    }

    // Both points are in the frame's own coordinates. When the frame moves during the drag, the
    // release at the same local point lies elsewhere on the screen, and the checks expect no
    // further movement from it.
    void Drag(const QPoint &from, const QPoint &by, Qt::MouseButton button = Qt::LeftButton)
    {
        Hover(from);
        QTest::mousePress(frame, button, Qt::NoModifier, from);
        QTest::mouseMove(frame, from + by);
        QTest::mouseRelease(frame, button, Qt::NoModifier, from + by);
    }

    CSkinTestHome home { true };
    QWidget parent;
    CFramelessWidget *frame = nullptr;
};

TEST_F(FramelessWidgetTest, HoverPicksEdgeAndCursor)
{
    // The top-left corner is the odd one out: (1, 1) selects no edge and shows the move cursor,
    // while the other three corners resize diagonally.
    const struct
    {
        QPoint pos;
        int edge;
        Qt::CursorShape cursor;
    } cases[] = {
        { { 2, 50 }, CFramelessWidget::EdgeLeft, Qt::SizeHorCursor },
        { { 98, 50 }, CFramelessWidget::EdgeRight, Qt::SizeHorCursor },
        { { 50, 2 }, CFramelessWidget::EdgeTop, Qt::SizeVerCursor },
        { { 50, 98 }, CFramelessWidget::EdgeBottom, Qt::SizeVerCursor },
        { { 98, 98 }, CFramelessWidget::EdgeBottomRight, Qt::SizeFDiagCursor },
        { { 2, 98 }, CFramelessWidget::EdgeBottomLeft, Qt::SizeBDiagCursor },
        { { 98, 2 }, CFramelessWidget::EdgeTopRight, Qt::SizeBDiagCursor },
        { { 1, 1 }, CFramelessWidget::EdgeNone, Qt::SizeAllCursor },
        { { 50, 50 }, CFramelessWidget::EdgeNone, Qt::SizeAllCursor },
    };
    for (const auto &c : cases) {
        const CFramelessWidget::Hit hit = frame->hitTest(c.pos);
        EXPECT_EQ(hit.edge, c.edge) << c.pos.x() << "," << c.pos.y();
        EXPECT_EQ(hit.cursor, c.cursor) << c.pos.x() << "," << c.pos.y();
        // hitTest() only computes an answer; a real hover is needed to see that the frame also
        // applies the cursor.
        Hover(c.pos);
        EXPECT_EQ(frame->cursor().shape(), c.cursor) << "hover at " << c.pos.x() << "," << c.pos.y();
    }
}

TEST_F(FramelessWidgetTest, DragsAreClampedToBoundsAndMinimum)
{
    // Right edge far past the bounds: width Br - Gx.
    Drag({ 98, 50 }, { 1000, 0 });
    // The width is 309 - 10 = 299, one less than the 300 of the bounds, because Br is the last
    // pixel inside them.
    EXPECT_EQ(frame->geometry(), QRect(10, 10, 309 - 10, 100));

    // Left edge dragged right past the width: 25 wide at Gr - 25.
    frame->setGeometry(10, 10, 100, 100);
    Drag({ 2, 50 }, { 200, 0 });
    // The old right is 10 + 100 - 1 = 109, so the frame stops at x = 84 with the minimum width of
    // 25 and is not turned inside out.
    EXPECT_EQ(frame->geometry(), QRect(109 - 25, 10, 25, 100));

    // Left edge past the bounds' left: stops at Bx with width Gr - Bx.
    frame->setGeometry(50, 10, 100, 100);
    Drag({ 2, 50 }, { -200, 0 });
    // The old right is 149, which gives x = 10 and a width of 139.
    EXPECT_EQ(frame->geometry(), QRect(10, 10, 149 - 10, 100));

    // Bottom-right corner past both bounds.
    frame->setGeometry(10, 10, 100, 100);
    Drag({ 98, 98 }, { 1000, 1000 });
    EXPECT_EQ(frame->geometry(), QRect(10, 10, 299, 209 - 10));

    // The whole widget past the bottom-right stops at (Br - w, Bb - h).
    frame->setGeometry(10, 10, 100, 100);
    Drag({ 50, 50 }, { 1000, 1000 });
    // A move keeps the size and clamps only the position, here to (209, 109). The next drag starts
    // from there and ends at the top left of the bounds.
    EXPECT_EQ(frame->geometry(), QRect(309 - 100, 209 - 100, 100, 100));
    Drag({ 50, 50 }, { -1000, -1000 });
    EXPECT_EQ(frame->pos(), QPoint(10, 10));
}

TEST_F(FramelessWidgetTest, RightButtonNeitherMovesNorResizes)
{
    const QRect before = frame->geometry();
    Drag({ 50, 50 }, { 40, 40 }, Qt::RightButton);
    // The hover has already selected a hit, so it is the button alone that must stop the drag.
    EXPECT_EQ(frame->geometry(), before);
    Drag({ 98, 50 }, { 40, 0 }, Qt::RightButton);
    EXPECT_EQ(frame->geometry(), before);
}

TEST_F(FramelessWidgetTest, CloseButtonSitsInTheCornerAndCloses)
{
    EXPECT_EQ(frame->closeButton(), nullptr);
    // The close button is optional and off by default. The fixture's first frame stays a child of
    // the parent, which deletes both.
    frame = new CFramelessWidget(QRect(10, 10, 300, 200), &parent, true);
    // A child created after its parent was shown stays hidden until it is shown itself.
    frame->show();
    ASSERT_NE(frame->closeButton(), nullptr);
    EXPECT_EQ(frame->closeButton()->geometry(), QRect(0, 0, 20, 20));
    frame->resize(150, 80);
    EXPECT_EQ(frame->closeButton()->pos(), QPoint(0, 0));
    QTest::mouseClick(frame->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(frame->isVisible());
}

TEST(DialogWidget, CloseButtonFixedSizeAndCentring)
{
    CSkinTestHome home(true);
    CDialogWidget dialog(nullptr, "Net Detect");
    dialog.resize(500, 300);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The button keeps 5 pixels from the right edge, 500 - 5 - 20 = 475, and is centred in the 35
    // pixel title band: (35 - 20) / 2 = 7 in integer division.
    EXPECT_EQ(dialog.closeButton()->geometry(), QRect(475, (35 - 20) / 2, 20, 20));
    EXPECT_EQ(dialog.closeButton()->objectName(), "SysClose");
    const QRect screen = dialog.screen()->geometry();
    EXPECT_EQ(dialog.pos(), QPoint(screen.x() + (screen.width() - 500) / 2, screen.y() + (screen.height() - 300) / 2));

    CDialogWidget fixed;
    fixed.setDialogSize(400, 300);
    fixed.show();
    // setDialogSize() takes the size without the title area: the height grows by 40, from 300 to
    // 340, and the width stays.
    EXPECT_EQ(fixed.size(), QSize(400, 340));

    bool rejected = false;
    QObject::connect(&dialog, &QDialog::rejected, [&rejected]() { rejected = true; });
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    EXPECT_TRUE(rejected);
}

TEST(DialogWidget, CloseButtonScalesWithTheInterface)
{
    CSkinTestHome home(true, ScaleConfig(4)); // scale 2
    CDialogWidget dialog;
    dialog.resize(500, 300);
    dialog.show();
    // Button, margin and band all double while the dialog's size is used as given: x = 500 - 10 -
    // 40 = 450 and y = (70 - 40) / 2 = 15.
    EXPECT_EQ(dialog.closeButton()->geometry(), QRect(500 - 10 - 40, (70 - 40) / 2, 40, 40));
}

TEST(DialogWidget, DragsOnlyFromTheTitleBand)
{
    CSkinTestHome home(true);
    CDialogWidget dialog;
    auto *content = new QFrame;
    dialog.addContentWidget(content);
    dialog.resize(300, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    const QPoint start = dialog.pos();
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    QTest::mouseMove(&dialog, QPoint(150, 30));
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(150, 30));
    // The press at y = 10 is inside the 35 pixel band, so the dialog follows the pointer by (150 -
    // 100, 30 - 10).
    EXPECT_EQ(dialog.pos(), start + QPoint(50, 20));

    const QPoint moved = dialog.pos();
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(100, 120));
    QTest::mouseMove(&dialog, QPoint(160, 150));
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(160, 150));
    EXPECT_EQ(dialog.pos(), moved) << "a press in the content area does not move the dialog";
}

} // namespace
