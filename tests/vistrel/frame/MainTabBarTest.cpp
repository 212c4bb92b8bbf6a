// The main tab bar inside a main window: captions, overflow, closing tabs,
// drops and skin choices.
#include "FrameTestSupport.h"
#include "SanitizerHeap.h"

#include "app/CVistrelMainWidget.h"
#include "platform/CIniFile.h"
#include "ui/CMainTab.h"
#include "ui/CPlaceholderPage.h"

#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

class MainTabBarTest : public FrameTest
{
protected:
    // Wide tabs, so a window with room for a few is still wider than its layout needs.
    QByteArray config() const override { return FrameTest::config() + "[GUI]\nMainTabBarFunctionButtonSize=300\n"; }

    void SetUp() override
    {
        FrameTest::SetUp();
        window = new CVistrelMainWidget(nullptr, Qt::FramelessWindowHint, 0);
        bar = window->tabBar();
    }

    // A window whose bar leaves room for exactly `tabs` tabs.
    void roomFor(int tabs)
    {
        window->resize(bar->fixedWidth() + tabs * bar->tabWidth(), 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_EQ(bar->width(), window->width());
    }

    int exitCode() const
    {
        return CIniFile(appFile(QStringLiteral("config.ini"))).Int(QStringLiteral("Process/ExitCode"), 99);
    }

    CVistrelMainWidget *window = nullptr;
    CMainTabBar *bar = nullptr;
};

TEST_F(MainTabBarTest, LongCaptionsBreakInFrontOfTheirFirstSpaceFromIndexFive)
{
    const struct
    {
        const char *text;
        const char *caption;
    } cases[] = {
        { "Record Settings", "Record\n Settings" }, // 15 characters
        { "Fourteen chars", "Fourteen chars" }, // 14 stay on one line
        { "Abc DefghijklmnopQ", "Abc DefghijklmnopQ" }, // only white space before index 5
        { "Batch Upgrade tool", "Batch\n Upgrade tool" },
    };
    int id = 100;
    for (const auto &c : cases) {
        bar->addTab(QString::fromLatin1(c.text), QIcon(), true, nullptr, id);
        const sTabInfo info = bar->tab(id)->tabInfo();
        EXPECT_EQ(info.text, QString::fromLatin1(c.caption)) << c.text;
        const int icon = bar->tab(id)->tabButton()->iconSize().width();
        EXPECT_EQ(icon, info.text.contains(QLatin1Char('\n')) ? 35 : 40) << c.text;
        ++id;
    }
}

TEST_F(MainTabBarTest, TabsThatDoNotFitGoToTheOverflowMenu)
{
    // Plain pages: the real ones' widths follow the machine (the record
    // settings page lists every mounted disk) and may widen the window.
    for (int id : { 6, 7, 8 })
        CFuncWidgetManager::Instance()->registerPage(
            id, [](int page) { return new CPlaceholderPage(page, QString()); });
    roomFor(3);
    window->onSelectedFuction(6);
    window->onSelectedFuction(7);
    EXPECT_EQ(bar->shownIds(), (QList<int> { 0, 7, 6 }));
    EXPECT_TRUE(bar->hiddenTabsButton()->isHidden());

    // A fourth function hides the oldest shown tab.
    window->onSelectedFuction(8);
    EXPECT_EQ(bar->shownIds(), (QList<int> { 0, 8, 7 }));
    EXPECT_EQ(bar->overflowIds(), QList<int> { 6 });
    EXPECT_FALSE(bar->hiddenTabsButton()->isHidden());
    EXPECT_TRUE(bar->tab(6)->isHidden());

    QMenu *menu = bar->buildHiddenTabsMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Device Manager"));
    QSignalSpy selected(bar, &CMainTabBar::selectedFunction);
    menu->actions().first()->trigger();
    // Back behind Home; the then last tab goes.
    EXPECT_EQ(bar->shownIds(), (QList<int> { 0, 6, 8 }));
    EXPECT_EQ(bar->overflowIds(), QList<int> { 7 });
    EXPECT_EQ(bar->checkedId(), 6);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().first().toInt(), 6);
    EXPECT_EQ(window->currentFunction(), 6);
    delete menu;

    // A wider window brings the hidden tab back.
    window->resize(window->width() + bar->tabWidth(), 600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->overflowIds().isEmpty(); }, 15000));
    EXPECT_TRUE(bar->hiddenTabsButton()->isHidden());
}

TEST_F(MainTabBarTest, ClosingTabsReturnsToHomeAndStopsTheirVideo)
{
    roomFor(6);
    QSignalSpy closeVideo(facade, &CGlobalLogic::closeAllVideoByClose);
    window->onSelectedFuction(3);
    window->onSelectedFuction(7);
    window->onSelectedFuction(9);
    EXPECT_TRUE(CFuncWidgetManager::Instance()->isPageOpen(1));

    // The current tab: back to Home and its page.
    bar->tab(9)->closeButton()->click();
    EXPECT_FALSE(bar->hasTab(9));
    EXPECT_EQ(bar->checkedId(), 0);
    EXPECT_EQ(window->pageStack()->currentWidget(), static_cast<QWidget *>(window->homePage()));

    // A live page's tab closes its video and frees the page.
    bar->tab(3)->closeButton()->click();
    ASSERT_EQ(closeVideo.count(), 1);
    EXPECT_EQ(closeVideo.first().first().toInt(), 64);
    EXPECT_FALSE(CFuncWidgetManager::Instance()->isPageOpen(1));

    // The playback tab stops playback (the library answers; nothing plays).
    bar->tab(7)->closeButton()->click();
    EXPECT_FALSE(bar->hasTab(7));
    EXPECT_EQ(bar->shownIds(), QList<int> { 0 });

    // Opening the function again makes a new tab on the same page.
    QWidget *page = CFuncWidgetManager::Instance()->existingPage(7);
    window->onSelectedFuction(7);
    EXPECT_TRUE(bar->hasTab(7));
    EXPECT_EQ(window->pageStack()->currentWidget(), page);
}

TEST_F(MainTabBarTest, AClosedTabGoesAndReopeningMakesANewOne)
{
    roomFor(6);
    for (int round = 0; round < 3; ++round) {
        window->onSelectedFuction(9);
        QPointer<CMainTab> tab = bar->tab(9);
        ASSERT_FALSE(tab.isNull());
        tab->closeButton()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(tab.isNull()) << "round " << round << ": the closed tab stays";
    }
    EXPECT_EQ(bar->findChildren<CMainTab *>().size(), 1); // Home's
    window->onSelectedFuction(9);
    EXPECT_EQ(bar->checkedId(), 9);
}

TEST_F(MainTabBarTest, DropsTakeOnlyTabsOfOtherBars)
{
    window->onSelectedFuction(6);
    auto drop = [](CMainTabBar *target, QObject *source, QMimeData *mime) {
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        // The source of a drag is the drag's owner; a test event carries none.
        (void)source;
        event.setAccepted(false);
        static_cast<QObject *>(target)->event(&event);
        return std::make_pair(event.isAccepted(), event.dropAction());
    };
    QSignalSpy dropped(bar, &CMainTabBar::dropWidget);

    // No source and plain data: accepted, nothing more.
    QMimeData plain;
    plain.setData(QStringLiteral("Type"), "123456");
    EXPECT_TRUE(drop(bar, nullptr, &plain).first);
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_FALSE(bar->isDropAccepted());

    // Foreign drags are refused.
    const char *const foreign[] = { "application/x-qabstractitemmodeldatalist", "recordChannel_id",
        "realplayChannel_id", "exchangeChannel_id" };
    for (const char *format : foreign) {
        QMimeData mime;
        mime.setData(QLatin1String(format), "1");
        EXPECT_FALSE(drop(bar, nullptr, &mime).first) << format;
    }
    QMimeData withId;
    withId.setData(QStringLiteral("id"), "12");
    EXPECT_FALSE(drop(bar, nullptr, &withId).first);
    EXPECT_EQ(dropped.count(), 0);
}

TEST_F(MainTabBarTest, ATabDroppedOnAnotherWindowMovesItsPageThere)
{
    window->onSelectedFuction(6);
    QWidget *page = CFuncWidgetManager::Instance()->existingPage(6);
    auto *other = new CVistrelMainWidget(nullptr, Qt::FramelessWindowHint, 1);

    // What the other bar does on the drop of this window's tab.
    other->tabBar()->setDropAccepted(true);
    other->onDropWidget(bar->tab(6)->tabInfo(), 1);
    EXPECT_TRUE(other->tabBar()->hasTab(6));
    EXPECT_EQ(other->pageStack()->currentWidget(), page);
    EXPECT_FALSE(bar->hasTab(6));
    EXPECT_EQ(window->pageStack()->indexOf(page), -1);

    // A second page leaves as well, though it moved down in this window's stack.
    window->onSelectedFuction(7);
    window->onSelectedFuction(8);
    other->onDropWidget(bar->tab(7)->tabInfo(), 1);
    EXPECT_FALSE(bar->hasTab(7));
    other->onDropWidget(bar->tab(8)->tabInfo(), 1);
    EXPECT_FALSE(bar->hasTab(8));
    EXPECT_EQ(bar->shownIds(), QList<int> { 0 });
    EXPECT_EQ(window->currentFunction(), 0);
    EXPECT_EQ(other->currentFunction(), 8);

    // A drop the other bar did not accept takes nothing in.
    auto *third = new CVistrelMainWidget(nullptr, Qt::FramelessWindowHint, 1);
    third->onDropWidget(other->tabBar()->tab(6)->tabInfo(), 1);
    EXPECT_FALSE(third->tabBar()->hasTab(6));
    delete third;
    delete other;
}

TEST_F(MainTabBarTest, SkinChoices)
{
    // skin/ is the built default skin linked in; the case's own folders instead.
    QFile::remove(appFile(QStringLiteral("skin")));
    for (const char *folder : { "skin/default", "skin/dark", "skin/default_1.5" })
        QDir().mkpath(appFile(QString::fromLatin1(folder)));

    QMenu *menu = bar->buildSkinMenu();
    QStringList names;
    for (QAction *action : menu->actions()) {
        names.append(action->text());
        EXPECT_EQ(action->isChecked(), action->text() == QStringLiteral("default")) << qPrintable(action->text());
    }
    names.sort();
    EXPECT_EQ(names, (QStringList { QStringLiteral("dark"), QStringLiteral("default") }));
    delete menu;

    // The current skin: nothing asked, nothing written.
    bar->onSelectSkin(QStringLiteral("default"));
    EXPECT_EQ(exitCode(), 0);

    // Another one, "No": the theme is kept for the next start, no exit code.
    ClickBoxButton(1);
    bar->onSelectSkin(QStringLiteral("dark"));
    EXPECT_EQ(CMainIni::getTheme(), QStringLiteral("dark"));
    EXPECT_EQ(exitCode(), 0);

    // "Yes": the watchdog is asked for a restart.
    ClickBoxButton(0);
    bar->onSelectSkin(QStringLiteral("default"));
    EXPECT_EQ(CMainIni::getTheme(), QStringLiteral("default"));
    EXPECT_EQ(exitCode(), -2);
}

TEST_F(MainTabBarTest, AboutAndTipControls)
{
    // version.txt is not in the case's folder: no about button.
    EXPECT_TRUE(bar->aboutButton()->isHidden());
    EXPECT_EQ(bar->helpButton(), nullptr);
    EXPECT_TRUE(bar->alarmTip()->isHidden());
    QSignalSpy selected(bar, &CMainTabBar::selectedFunction);
    Q_EMIT CModelManager::Instance()->updateUnprocessedAlarmNum(3, 2);
    EXPECT_FALSE(bar->alarmTip()->countLabel()->isHidden());
    Q_EMIT bar->alarmTip()->showFunction(12);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().first().toInt(), 12);
    bar->onAbout();
    EXPECT_EQ(aboutRuns, 1);
}

} // namespace

// What a closed page let go of goes back to the system: blocks freed in the
// middle of a heap stay resident until then.
TEST_F(MainTabBarTest, AClosedTabHandsFreedMemoryBack)
{
#ifdef TESRA_OWN_HEAP
    GTEST_SKIP() << "the sanitizer's own heap";
#endif
    const auto residentKiB = [] {
        long pages = 0, resident = 0;
        std::ifstream("/proc/self/statm") >> pages >> resident;
        return resident * (sysconf(_SC_PAGESIZE) / 1024);
    };
    roomFor(6);
    window->onSelectedFuction(9);
    // 64 MiB in blocks under the mapping bound, then one that holds the
    // heap's top, so freeing the others cannot shrink the heap.
    constexpr size_t kBlock = 64 << 10;
    std::vector<char *> blocks;
    for (int i = 0; i < 1024; ++i) {
        blocks.push_back(static_cast<char *>(std::malloc(kBlock)));
        std::memset(blocks.back(), 1, kBlock);
    }
    char *top = static_cast<char *>(std::malloc(kBlock));
    std::memset(top, 1, kBlock);
    for (char *block : blocks)
        std::free(block);
    const long before = residentKiB();
    bar->tab(9)->closeButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const long after = residentKiB();
    std::free(top);
    EXPECT_LT(after, before - 32 * 1024) << before << " KiB before, " << after << " KiB after";
}
