/*
 * Exercises the drop rule of a page that takes dragged tabs, and the overlay that covers a page or
 * table while it loads. The drop cases go to the rule directly and then, where they need no
 * source, through Qt's drag events. The overlay tests drive a widget through enabling, showing and
 * resizing, and check that the overlay and its movie follow. Upgrade reports reuse the same
 * overlay for a progress bar and end in a toast. That toast and the address reader are shared by
 * the whole process, so the fixture resets both around each test.
 */
#include "KitTestSupport.h"
#include "ui/CDropWidget.h"
#include "ui/CLoadingTableView.h"
#include "ui/CLoadingWidget.h"
#include "ui/FancyMessageBox.h"

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMovie>
#include <QProgressBar>

namespace {

// Builds drag data holding a single format, so a verdict can rest on nothing but that format and
// its bytes.
std::unique_ptr<QMimeData> Mime(const QString &format, const QByteArray &value)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(format, value);
    return data;
}

TEST(DropWidget, AcceptsTabsAndRefusesEverythingElse)
{
    // Constructed before the pages, and therefore destroyed after them.
    CSkinTestHome home(true);
    CDropWidget page;
    CDropWidget otherPage;
    QObject tabBar;
    // The source matters only by identity: the same tab data is taken from another page, from the
    // tab bar or from nowhere, but refused when it comes from the page itself. An id is refused
    // when it has a value and accepted when it is empty.
    const struct
    {
        const char *what;
        QString format;
        QByteArray value;
        const QObject *source;
        bool accepted;
    } cases[] = {
        { "a tab from another page", "Type", "1", &otherPage, true },
        { "a tab from the tab bar", "Type", "1", &tabBar, true },
        { "a tab without a source", "Type", "1", nullptr, true },
        { "a tab of this page itself", "Type", "1", &page, false },
        { "an id", "id", "5", &tabBar, false },
        { "an empty id", "id", "", &tabBar, true },
        { "a device tree channel", "realplayChannel_id", "3", nullptr, false },
        { "a schedule channel", "recordChannel_id", "5_2", nullptr, false },
        { "a window exchange", "exchangeChannel_id", "3", nullptr, false },
        { "item model rows", "application/x-qabstractitemmodeldatalist", "x", nullptr, false },
    };
    for (const auto &c : cases) {
        const auto data = Mime(c.format, c.value);
        EXPECT_EQ(page.acceptsDrag(data.get(), c.source), c.accepted) << c.what;
    }

    // Through the events (no drag source outside a running drag).
    page.resize(200, 200);
    // Each case passes through enter, move and drop, because the page must reach the same verdict
    // at every stage. Cases with a source are skipped since these hand-made events cannot carry
    // one.
    for (const auto &c : cases) {
        if (c.source)
            continue;
        const auto data = Mime(c.format, c.value);
        QDragEnterEvent enter(
            QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted) << "enter: " << c.what;
        QDragMoveEvent move(
            QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &move);
        EXPECT_EQ(move.isAccepted(), c.accepted) << "move: " << c.what;
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted) << "drop: " << c.what;
        if (c.accepted) {
            // Both copy and move were offered, so an accepted drop has to end up as a move.
            EXPECT_EQ(drop.dropAction(), Qt::MoveAction) << "a tab lands as a move";
        }
    }
}

class LoadingWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A toast left by an earlier test would otherwise be read by Toast() as this test's own.
        FancyMessageBox::destroyInstance();
        // Only id 7 has an address. Any other id yields an empty string, which stands for a device
        // record that cannot be read.
        CLoadingWidget::setDeviceAddressReader(
            [](long id) { return id == 7 ? QStringLiteral("192.168.1.108") : QString(); });
        page = std::make_unique<CLoadingWidget>();
        page->resize(600, 400);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void TearDown() override
    {
        // The page goes first, so nothing on it is still alive when the reader is cleared and the
        // toast destroyed.
        page.reset();
        CLoadingWidget::setDeviceAddressReader({});
        FancyMessageBox::destroyInstance();
    }

    // Gives an empty string both when no toast exists and when its text is empty, so callers can
    // compare without a null check.
    static QString Toast()
    {
        FancyMessageBox *toast = FancyMessageBox::instance();
        return toast ? toast->text() : QString();
    }

    CSkinTestHome home { true };
    std::unique_ptr<CLoadingWidget> page;
};

TEST_F(LoadingWidgetTest, OverlayFollowsTheEnabledState)
{
    EXPECT_TRUE(page->overlay()->isVisible()) << "a new page shows its loading picture";
    EXPECT_EQ(page->overlay()->size(), page->size());
    ASSERT_TRUE(page->loadingMovie()->isValid());
    EXPECT_EQ(page->loadingLabel()->size(), QSize(124, 124));
    EXPECT_EQ(page->loadingLabel()->objectName(), "PageDisabledForwordPic");

    // Enabling first makes the following disable a real change of state, as Qt sends no change
    // event for a repeated one.
    page->setEnabled(true);
    page->setEnabled(false);
    EXPECT_TRUE(page->overlay()->isVisible());
    EXPECT_EQ(page->loadingMovie()->state(), QMovie::Running);

    page->setEnabled(true);
    EXPECT_FALSE(page->overlay()->isVisible());
    EXPECT_EQ(page->loadingMovie()->state(), QMovie::NotRunning);

    // The page is enabled and its overlay hidden, yet the overlay must keep the page's size so
    // that it covers everything the next time it shows.
    page->resize(700, 450);
    EXPECT_EQ(page->overlay()->size(), QSize(700, 450));
}

// The movie runs under two conditions together: the page is visible and it is still waiting. Each
// step below changes one of them, so disabling a hidden page starts nothing, while showing it
// does.
TEST_F(LoadingWidgetTest, ThePictureMovesOnlyWhileThePageIsOnScreen)
{
    // A page not shown yet (most pages of a window) decodes nothing.
    CLoadingWidget hidden;
    ASSERT_TRUE(hidden.loadingMovie()->isValid());
    EXPECT_EQ(hidden.loadingMovie()->state(), QMovie::NotRunning);
    // A null pixmap proves that not even the first frame was decoded, beyond the movie merely
    // standing still.
    EXPECT_TRUE(hidden.loadingMovie()->currentPixmap().isNull());
    hidden.setEnabled(false);
    EXPECT_EQ(hidden.loadingMovie()->state(), QMovie::NotRunning);

    hidden.resize(300, 200);
    hidden.show();
    EXPECT_EQ(hidden.loadingMovie()->state(), QMovie::Running);
    hidden.hide();
    EXPECT_EQ(hidden.loadingMovie()->state(), QMovie::NotRunning);
    // Shown again while it still waits, it moves again; once enabled, not.
    hidden.show();
    EXPECT_EQ(hidden.loadingMovie()->state(), QMovie::Running);
    hidden.hide();
    hidden.setEnabled(true);
    hidden.show();
    EXPECT_FALSE(hidden.overlay()->isVisible());
    EXPECT_EQ(hidden.loadingMovie()->state(), QMovie::NotRunning);
}

// Walks through the state argument, the fifth one: 3, 4 and 5 show progress, 2 is ignored, 1 ends
// in success and 0 in failure. The first argument is the device id looked up for the toast, and
// the fourth is the progress.
TEST_F(LoadingWidgetTest, UpgradeStates)
{
    // Starts with the overlay hidden, so the reports themselves must bring it up.
    page->setEnabled(true);
    const struct
    {
        int state;
        int progress;
        const char *text;
        int minimum;
        int maximum;
    } showing[] = {
        { 3, 0, "Downloading", 0, 100 },
        { 4, 50, "SendData", 0, 100 },
        { 5, 42, "Upgrading", 1, 99 },
    };
    for (const auto &c : showing) {
        page->setUpgradeProgress(7, 0, 0, c.progress, c.state, 0);
        EXPECT_TRUE(page->overlay()->isVisible()) << c.text;
        EXPECT_TRUE(page->progressBar()->isVisible()) << c.text;
        EXPECT_FALSE(page->loadingLabel()->isVisible()) << "the picture gives way to the progress";
        EXPECT_EQ(page->upgradeLabel()->text(), c.text);
        EXPECT_EQ(page->progressBar()->minimum(), c.minimum) << c.text;
        EXPECT_EQ(page->progressBar()->maximum(), c.maximum) << c.text;
        EXPECT_EQ(page->progressBar()->value(), c.progress) << c.text;
    }
    EXPECT_TRUE(Toast().isEmpty()) << "progress shows no toast";

    // State 2 changes nothing.
    page->setUpgradeProgress(7, 0, 0, 80, 2, 0);
    // The ignored report carried 80, but the bar still holds 42 and the text of state 5.
    EXPECT_EQ(page->upgradeLabel()->text(), "Upgrading");
    EXPECT_EQ(page->progressBar()->value(), 42);

    page->setUpgradeProgress(7, 0, 0, 100, 1, 0);
    EXPECT_EQ(Toast(), "Device:192.168.1.108 Upgrade Success");
    EXPECT_FALSE(page->overlay()->isVisible());
    // With the overlay hidden, isVisible() would be false for all its children. isHidden() tells
    // which of them was hidden on its own account.
    EXPECT_TRUE(page->progressBar()->isHidden());
    EXPECT_FALSE(page->loadingLabel()->isHidden()) << "the picture is back for the next load";

    // Reopens the overlay first, so that the failure has something to close.
    page->setUpgradeProgress(7, 0, 0, 0, 3, 0);
    page->setUpgradeProgress(7, 0, 0, 0, 0, 0);
    EXPECT_EQ(Toast(), "Device:192.168.1.108 Upgrade Failed");
    EXPECT_FALSE(page->overlay()->isVisible());

    // A device whose record cannot be read still gets its toast.
    page->setUpgradeProgress(99, 0, 0, 0, 0, 0);
    EXPECT_EQ(Toast(), "Device: Upgrade Failed");
    // Without any reader the address is left blank, just as for an unknown id.
    CLoadingWidget::setDeviceAddressReader({});
    page->setUpgradeProgress(7, 0, 0, 0, 1, 0);
    EXPECT_EQ(Toast(), "Device: Upgrade Success");
}

// The last constructor argument picks the picture size, 124 for true and 64 for false. Zoom must
// not change the large one, so both levels expect the same 124.
TEST(LoadingTableView, OverlayWhileDisabledAndFixedLabelSizes)
{
    for (int zoom : { 0, 4 }) {
        CSkinTestHome home(true, ScaleConfig(zoom));
        CLoadingTableView large(nullptr, 0, true);
        large.resize(400, 300);
        large.setEnabled(false);
        large.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&large));
        EXPECT_TRUE(large.overlay()->isVisible()) << "disabled before the first show";
        EXPECT_EQ(large.loadingMovie()->state(), QMovie::Running);
        EXPECT_EQ(large.loadingLabel()->size(), QSize(124, 124)) << "zoom level " << zoom;
        EXPECT_EQ(large.overlay()->size(), large.size());

        large.setEnabled(true);
        EXPECT_FALSE(large.overlay()->isVisible());
        EXPECT_EQ(large.loadingMovie()->state(), QMovie::NotRunning);

        large.resize(520, 260);
        EXPECT_EQ(large.overlay()->size(), QSize(520, 260));

        CLoadingTableView small(nullptr, 0, false);
        EXPECT_EQ(small.loadingLabel()->size(), QSize(64, 64));
        EXPECT_TRUE(small.loadingMovie()->isValid());
        // Unlike a new CLoadingWidget, a new table starts without its overlay.
        small.show();
        EXPECT_FALSE(small.overlay()->isVisible()) << "an enabled table shows its rows";
    }
}

} // namespace
