/*
 * Drives a dialog's own title bar with simulated mouse input and checks what happens to the window
 * that holds it. The fixture shows a plain window with a bar 300 wide, and the tests double-click,
 * drag and close through it. Maximising means filling the screen's available area and returning to
 * the earlier geometry, so geometry is compared rather than window state.
 */
#include "KitTestSupport.h"
#include "ui/CDialogTitle.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>

namespace {

class TitleBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setGeometry(100, 100, 500, 300);
        // The window owns the bar as its child, so the fixture keeps only a plain pointer.
        bar = new CDialogTitle(&window);
        bar->setSkinPath(skinPath());
        bar->setGeometry(0, 0, 300, 30);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Qt Test's double-click leaves the button held: release it.
    void DoubleClick()
    {
        QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, 15));
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, 15));
    }

    // Presses at a fixed point clear of the buttons, then moves and releases at the same offset,
    // so the window should travel by exactly that amount.
    void DragBy(const QPoint &by)
    {
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, 15));
        QTest::mouseMove(bar, QPoint(100, 15) + by);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, 15) + by);
    }

    CSkinTestHome home { true };
    QWidget window;
    CDialogTitle *bar = nullptr;
};

TEST_F(TitleBarTest, ButtonsSitAtTheRightEnd)
{
    // Positions count back from the bar's right end, 300 - 25 = 275, and then in steps of 22: 253
    // and 231.
    EXPECT_EQ(bar->closeButton()->pos(), QPoint(275, 5));
    EXPECT_EQ(bar->maxButton()->pos(), QPoint(253, 5));
    EXPECT_EQ(bar->minButton()->pos(), QPoint(231, 5));
    EXPECT_TRUE(bar->minButton()->isHidden()) << "free-standing windows have no minimise button";
    EXPECT_FALSE(bar->maxButton()->isHidden());
    EXPECT_EQ(bar->objectName(), "DlgTitleBar");
}

TEST_F(TitleBarTest, DoubleClickMaximisesToTheAvailableAreaAndBack)
{
    QSignalSpy maximum(bar, &CDialogTitle::maximumSignal);
    const QRect normal = window.geometry();
    DoubleClick();
    EXPECT_EQ(window.geometry(), window.screen()->availableGeometry());
    EXPECT_TRUE(bar->isMaximized());
    EXPECT_TRUE(bar->maxButton()->isChecked());
    EXPECT_EQ(bar->maxButton()->toolTip(), "Normal");

    // No drag while maximised.
    DragBy({ 40, 30 });
    EXPECT_EQ(window.geometry(), window.screen()->availableGeometry());

    DoubleClick();
    EXPECT_EQ(window.geometry(), normal);
    // Two signals in all, one per double-click, so the refused drag in between sent none.
    ASSERT_EQ(maximum.count(), 2);
    EXPECT_TRUE(maximum.at(0).at(0).toBool());
    EXPECT_FALSE(maximum.at(1).at(0).toBool());
    EXPECT_EQ(bar->maxButton()->toolTip(), "Max");
}

TEST_F(TitleBarTest, DragMovesTheWindow)
{
    const QPoint start = window.pos();
    DragBy({ 40, 30 });
    EXPECT_EQ(window.pos(), start + QPoint(40, 30));

    // Other buttons do nothing.
    QTest::mousePress(bar, Qt::RightButton, Qt::NoModifier, QPoint(100, 15));
    QTest::mouseMove(bar, QPoint(150, 40));
    QTest::mouseRelease(bar, Qt::RightButton, Qt::NoModifier, QPoint(150, 40));
    EXPECT_EQ(window.pos(), start + QPoint(40, 30));
}

// The minimise button is already hidden for a free-standing window, and double-clicking still
// works there. It is the explicit setMinButtonHidden(true) that turns maximising off.
TEST_F(TitleBarTest, NoDoubleClickWithMinimiseHidden)
{
    QSignalSpy maximum(bar, &CDialogTitle::maximumSignal);
    const QRect normal = window.geometry();
    bar->setMinButtonHidden(true);
    DoubleClick();
    EXPECT_EQ(window.geometry(), normal);
    EXPECT_EQ(maximum.count(), 0);
}

TEST_F(TitleBarTest, TitleAndClose)
{
    bar->setTitle("Alarm Preview");
    // The bar passes its title on to the window as well.
    EXPECT_EQ(window.windowTitle(), "Alarm Preview");
    EXPECT_EQ(bar->title(), "Alarm Preview");

    QSignalSpy closed(bar, &CDialogTitle::closed);
    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window.isVisible());
}

TEST(TitleBar, NoButtonsWithTheSystemFrame)
{
    CSkinTestHome home(true, "[GUI]\nhasframe=true\n");
    QWidget window;
    CDialogTitle bar(&window);
    // The window is never shown, but Qt does not call a child hidden for that alone. These checks
    // therefore hold only if the buttons were hidden explicitly.
    EXPECT_TRUE(bar.minButton()->isHidden());
    EXPECT_TRUE(bar.maxButton()->isHidden());
    EXPECT_TRUE(bar.closeButton()->isHidden());
}

} // namespace
