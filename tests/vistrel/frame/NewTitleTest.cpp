// The plain variant of the main window's top band: its buttons, maximising
// through the hidden tab bar and the close that stores the live pages.
#include "FrameTestSupport.h"

#include "app/CNewTitle.h"

#include <QTest>
#include <QToolButton>

namespace {

class NewTitleTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(800, 600);
        title = new CNewTitle(window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void TearDown() override
    {
        // After the close test the QPointer is already null, and deleting null does nothing.
        delete window.data();
        FrameTest::TearDown();
    }

    QPointer<QWidget> window;
    CNewTitle *title = nullptr;
};

TEST_F(NewTitleTest, SkinButtonShowsTheHiddenBarsMenuAndAboutNeedsAVersionFile)
{
    EXPECT_EQ(title->objectName(), QStringLiteral("MainTabBar"));
    EXPECT_TRUE(title->tabBar()->isHidden());
    EXPECT_EQ(title->skinButton()->size(), QSize(20, 20));
    // isVisibleTo ignores whether the ancestors are shown, so this compares the button's own
    // hidden state with the setting.
    EXPECT_EQ(title->skinButton()->isVisibleTo(title), CMainIni::getShowTheme());
    EXPECT_EQ(title->aboutButton() != nullptr, CAppVersionInfo::Instance()->hasVersionFile());
}

TEST_F(NewTitleTest, MaximiseGoesThroughTheHiddenTabBarOnce)
{
    // Taken before the first click, so the second click must bring back this exact size and
    // position.
    const QRect normal = window->geometry();
    title->maxButton()->click();
    EXPECT_TRUE(title->tabBar()->isMaximized());
    EXPECT_FALSE(title->isMaximized()); // the band's own handler is not run as well
    title->maxButton()->click();
    EXPECT_FALSE(title->tabBar()->isMaximized());
    EXPECT_EQ(window->geometry(), normal);
}

TEST_F(NewTitleTest, CloseStoresTheLivePagesAndReleasesThoseOfItsTabs)
{
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    factory->setPageOpen(1, true);
    // The 3 matches live page 1: in the layout tests page n opens as function n + 2.
    title->tabBar()->addTab(QStringLiteral("Monitor"), QIcon(), true, nullptr, 3);
    title->closeButton()->click();
    // WA_DeleteOnClose deletes through a posted event, so the queue has to run before window can
    // read null.
    QCoreApplication::processEvents();
    // The store says open while the factory says closed: storing has to come before releasing, or
    // page 1 would be stored as closed.
    EXPECT_TRUE(CGlobalData::Instance()->isPageOpen(1));
    EXPECT_FALSE(factory->isPageOpen(1));
    EXPECT_TRUE(window.isNull());
}

} // namespace
