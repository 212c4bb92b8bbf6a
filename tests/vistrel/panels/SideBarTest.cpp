// The side bar and the fading tab bar: sizes, the panels beside the bar,
// fading and pinning.
#include "liveview/SideBar.h"
#include "../kit/KitTestSupport.h"
#include "liveview/CFancyTabBar.h"
#include "ui/video/CColorControlWidget.h"
#include "ui/video/CPtzCtrlPanel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPropertyAnimation>
#include <QSignalSpy>

namespace {

// Provides a fresh skin home at level 0; the pixel sizes in the tests below hold for that level
// only.
class SideBarTest : public ::testing::Test
{
protected:
    CSkinTestHome home { true, ScaleConfig(0) };
};

// Two items of 60 give the height 120, and the width is 12 collapsed or 40 expanded. The bar sits
// at x = 400 - 40 = 360 and y = (300 - 120) / 2 = 90.
TEST_F(SideBarTest, SizesFollowTheItemsAndClampToALowerHost)
{
    QWidget host;
    host.resize(400, 300);
    // The host owns the bar as its parent and deletes it, so the test must not.
    auto *bar = new SideBar(&host);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions().at(0)->text(), "PTZ");
    EXPECT_EQ(bar->actions().at(1)->text(), "VideoColor");
    bar->setHostWidget(&host);
    EXPECT_TRUE(bar->isCollapsed());
    EXPECT_EQ(bar->sizeHint(), QSize(12, 120));
    // With false as second argument the change applies at once, without the fade, so sizes can be
    // checked on the next line.
    bar->setCollapsed(false, false);
    EXPECT_EQ(bar->sizeHint(), QSize(40, 120));
    EXPECT_EQ(bar->size(), QSize(40, 120));
    // At the host's right edge, centred vertically.
    EXPECT_EQ(bar->pos(), QPoint(360, 90));

    host.resize(400, 100);
    bar->setCollapsed(true, false);
    // The host is now lower than the two items, so the height is cut from 120 to 100 and the bar
    // starts at y = 0; x is 400 - 12 = 388.
    EXPECT_EQ(bar->sizeHint(), QSize(12, 100));
    EXPECT_EQ(bar->pos(), QPoint(388, 0));
    EXPECT_EQ(bar->minimumSizeHint(), bar->sizeHint());
}

TEST_F(SideBarTest, PtzItemShowsThePanelLeftOfTheBar)
{
    QWidget host;
    host.resize(500, 400);
    host.move(300, 200);
    auto *bar = new SideBar(&host);
    bar->setHostWidget(&host);
    bar->setCollapsed(false, false);
    ASSERT_TRUE(ShowActive(&host));
    // The panels come from static functions and not from one bar, so they are asked for only after
    // a bar exists.
    CPtzCtrlPanel *ptz = SideBar::ptzPanel();
    CColorControlWidget *color = SideBar::colorPanel();
    ASSERT_NE(ptz, nullptr);
    ASSERT_NE(color, nullptr);
    EXPECT_FALSE(ptz->isVisible());

    QSignalSpy pressed(bar, &SideBar::itemPressed);
    QSignalSpy clicked(bar, &SideBar::itemClicked);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(20, 30)); // item 0 spans 0..59
    EXPECT_TRUE(bar->actions().at(0)->isChecked());
    EXPECT_EQ(pressed.size(), 1);
    EXPECT_EQ(clicked.size(), 1);
    ASSERT_TRUE(ptz->isVisible());
    const QPoint barTopLeft = bar->mapToGlobal(QPoint(0, 0));
    // The panel's right edge touches the bar's left edge, and its top lines up with item 0. Global
    // coordinates are used because the panel is positioned on the screen, not within the host.
    EXPECT_EQ(ptz->pos(), QPoint(barTopLeft.x() - ptz->width(), barTopLeft.y()));

    // Item 1 spans 60 to 119, so y = 90 hits its middle and its panel opens 60 lower than the
    // first.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(20, 90));
    ASSERT_TRUE(color->isVisible());
    EXPECT_EQ(color->pos(), QPoint(barTopLeft.x() - color->width(), barTopLeft.y() + 60));

    // Hidden by any means, the panel's item follows.
    ptz->hide();
    EXPECT_FALSE(bar->actions().at(0)->isChecked());
    color->close();
    EXPECT_FALSE(bar->actions().at(1)->isChecked());
    // The items end at 119, so a point at 130 belongs to none of them.
    EXPECT_EQ(bar->actionAt(QPoint(20, 130)), nullptr);
}

// Events are sent directly, so the result can be read on the next line. The test runs through a
// fade that is broken off, one that completes, and one that pinning prevents.
TEST_F(SideBarTest, LeavingFadesUnlessPinned)
{
    QWidget host;
    host.resize(400, 300);
    auto *bar = new SideBar(&host);
    bar->setHostWidget(&host);
    bar->setCollapsed(false, false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_EQ(bar->fadeAnimation()->state(), QAbstractAnimation::Running);
    // A move over it stops the fade and expands it at once.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_EQ(bar->fadeAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_FALSE(bar->isCollapsed());
    // A broken-off fade must not leave the bar half transparent.
    EXPECT_EQ(bar->fader(), 1.0f);

    QApplication::sendEvent(bar, &leave);
    bar->fadeAnimation()->setCurrentTime(1000); // the end of the fade collapses it
    EXPECT_TRUE(bar->isCollapsed());
    EXPECT_EQ(bar->size(), QSize(12, 120));
    // Opacity returns to full after the collapse, or the narrow strip would stay invisible.
    EXPECT_EQ(bar->fader(), 1.0f);

    bar->setPinned(true);
    bar->setCollapsed(false, false);
    QApplication::sendEvent(bar, &leave);
    // Even an explicit request to collapse is ignored while the bar is pinned.
    bar->setCollapsed(true, true);
    EXPECT_EQ(bar->fadeAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_FALSE(bar->isCollapsed());
    EXPECT_EQ(bar->size(), QSize(40, 120));
}

// The tab bar follows the same rules as the side bar with other sizes: 12 or 80 wide and 200 high.
// Expanded, it sits at x = 400 - 80 = 320 and y = (300 - 200) / 2 = 50.
TEST_F(SideBarTest, FancyTabBarSizesAndFade)
{
    QWidget host;
    host.resize(400, 300);
    // Created without a parent; setting the host makes the host its parent, which then also
    // deletes it.
    CFancyTabBar *bar = new CFancyTabBar;
    bar->setHostWidget(&host);
    EXPECT_EQ(bar->parentWidget(), &host);
    EXPECT_EQ(bar->sizeHint(), QSize(12, 200));
    QSignalSpy entered(bar, &CFancyTabBar::mouseEnter);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_EQ(entered.size(), 1);
    EXPECT_EQ(bar->size(), QSize(80, 200));
    EXPECT_EQ(bar->pos(), QPoint(320, 50));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    // Jumping to the end of the animation finishes the fade without waiting in real time.
    bar->fadeAnimation()->setCurrentTime(1000);
    EXPECT_TRUE(bar->isCollapsed());
    EXPECT_EQ(bar->size(), QSize(12, 200));

    bar->setPinned(true);
    bar->setCollapsed(true, true);
    // The bar was collapsed when it was pinned, yet it ends up expanded and the request to
    // collapse it has no effect.
    EXPECT_FALSE(bar->isCollapsed());
    EXPECT_EQ(bar->sizeHint(), QSize(80, 200));
}

} // namespace
