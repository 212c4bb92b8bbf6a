/*
 * Checks which grid cells CVideoWindow gives its windows and which of them it lets be seen. The
 * fixture fills one shown frame with 64 plain widgets. A test picks a count, lets the frame lay
 * itself out, then reads the cells back from the Qt grid or asks the widgets whether they are
 * visible. Because the same frame serves several counts in a row, the tests also catch cells left
 * over from an earlier layout.
 */
#include "../kit/KitTestSupport.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/CVideoWindow.h"

#include <gtest/gtest.h>

#include <QGridLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Place
{
    int row;
    int column;
    int rows;
    int columns;
    bool operator==(const Place &o) const
    {
        return row == o.row && column == o.column && rows == o.rows && columns == o.columns;
    }
};

// GoogleTest finds this through the argument's namespace and prints a failed Place readably;
// without it the failure would show raw bytes.
std::ostream &operator<<(std::ostream &out, const Place &p)
{
    return out << "(" << p.row << "," << p.column << " span " << p.rows << "x" << p.columns << ")";
}

class VideoWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new CVideoWindow(&host);
        host.resize(640, 480);
        frame->resize(640, 480);
        for (int i = 0; i < 64; ++i) {
            auto *window = new QWidget(frame);
            // Each widget may grow to fill its cells, so its size can stand for the size of the
            // cells.
            window->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            windows.push_back(window);
            EXPECT_EQ(frame->addWindow(window), i);
        }
        host.show();
        // isVisible is true only when all parents are shown too, so the host must be on screen
        // before a test asks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // The count is set before the layout is rebuilt, so PlaceOf then reads cells that belong to
    // the new count.
    void Show(int n)
    {
        frame->SetShowWndNum(n);
        frame->updateLayout();
    }

    Place PlaceOf(int i) const
    {
        Place p { -1, -1, 0, 0 };
        const int index = frame->gridLayout()->indexOf(windows[i]);
        // indexOf gives -1 for a widget outside the layout; the place then stays at -1,-1 with no
        // span, which equals no real cell.
        if (index >= 0)
            frame->gridLayout()->getItemPosition(index, &p.row, &p.column, &p.rows, &p.columns);
        return p;
    }

    // Declared before the host, so it is built first and outlives the widgets. The host deletes
    // the frame, and the frame its windows, as Qt children.
    CSkinTestHome home { false };
    QWidget host;
    CVideoWindow *frame = nullptr;
    std::vector<QWidget *> windows;
};

// The places tile a full grid. With 8 windows, one of 3x3 and seven single cells make 16, a 4x4
// grid; with 13, a 2x2 in the middle and twelve around it make 16 too.
TEST_F(VideoWindowTest, IrregularLayoutsPlaceTheirLargeWindows)
{
    const struct
    {
        int n;
        std::vector<Place> places; // by window index
    } cases[] = {
        { 5, { { 1, 0, 1, 4 }, { 0, 0, 1, 1 }, { 0, 1, 1, 1 }, { 0, 2, 1, 1 }, { 0, 3, 1, 1 } } },
        { 6, { { 0, 0, 2, 2 }, { 0, 2, 1, 1 }, { 1, 2, 1, 1 }, { 2, 0, 1, 1 }, { 2, 1, 1, 1 }, { 2, 2, 1, 1 } } },
        { 8,
            { { 0, 0, 3, 3 }, { 0, 3, 1, 1 }, { 1, 3, 1, 1 }, { 2, 3, 1, 1 }, { 3, 0, 1, 1 }, { 3, 1, 1, 1 },
                { 3, 2, 1, 1 }, { 3, 3, 1, 1 } } },
        { 13,
            { { 1, 1, 2, 2 }, { 0, 0, 1, 1 }, { 0, 1, 1, 1 }, { 0, 2, 1, 1 }, { 0, 3, 1, 1 }, { 1, 0, 1, 1 },
                { 1, 3, 1, 1 }, { 2, 0, 1, 1 }, { 2, 3, 1, 1 }, { 3, 0, 1, 1 }, { 3, 1, 1, 1 }, { 3, 2, 1, 1 },
                { 3, 3, 1, 1 } } },
    };
    for (const auto &c : cases) {
        Show(c.n);
        for (int i = 0; i < c.n; ++i)
            EXPECT_EQ(PlaceOf(i), c.places[i]) << "n=" << c.n << " window " << i;
        // Items left from the previous count would make this larger than n.
        EXPECT_EQ(frame->gridLayout()->count(), c.n);
    }

    Show(20);
    EXPECT_EQ(PlaceOf(0), (Place { 0, 0, 3, 3 }));
    EXPECT_EQ(PlaceOf(1), (Place { 0, 3, 3, 3 }));
    // Below the two large windows run three rows of six: window 13 gives 11 / 6 = 1 and 11 % 6 =
    // 5, so row 4, column 5.
    for (int i = 2; i < 20; ++i)
        EXPECT_EQ(PlaceOf(i), (Place { 3 + (i - 2) / 6, (i - 2) % 6, 1, 1 })) << "window " << i;
}

TEST_F(VideoWindowTest, OtherCountsFillColumnsOfTheSquareRoot)
{
    for (int n : { 1, 2, 3, 4, 7, 9, 10, 16, 25, 36, 49, 64 }) {
        Show(n);
        // The root is cut, not rounded: 7 gives 2 columns and (7 + 1) / 2 = 4 rows, with window 6
        // alone in the last one.
        const int columns = static_cast<int>(std::sqrt(double(n)));
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(PlaceOf(i), (Place { i / columns, i % columns, 1, 1 })) << "n=" << n << " window " << i;
        EXPECT_EQ(frame->gridLayout()->rowCount(), (n + columns - 1) / columns) << n;
    }
    // A QGridLayout keeps its row and column counts when items leave it, so getting from 8 columns
    // down to 1 takes a new layout. Ask gridLayout() again after each change.
    Show(3);
    EXPECT_EQ(frame->gridLayout()->columnCount(), 1) << "three windows stack in one column";
    Show(7);
    EXPECT_EQ(frame->gridLayout()->columnCount(), 2);
    EXPECT_EQ(frame->gridLayout()->rowCount(), 4);
}

TEST_F(VideoWindowTest, ShownWindowsAreTheFirstOnesAndSpansAreCellSized)
{
    Show(6);
    // Lets pending layout work finish before sizes are read.
    QApplication::processEvents();
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(windows[i]->isVisible(), i < 6) << i;
    const QSize big = windows[0]->size();
    const QSize small = windows[1]->size();
    // The width may not divide evenly by three columns, so a difference of 2 pixels is allowed.
    EXPECT_NEAR(big.width(), 2 * small.width(), 2);
    EXPECT_NEAR(big.height(), 2 * small.height(), 2);

    Show(0);
    for (QWidget *window : windows)
        EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(frame->gridLayout()->count(), 0);
}

TEST_F(VideoWindowTest, CountsAreLimitedToTheWindowsGiven)
{
    // The count and the state change at once, without updateLayout: 100 becomes 64 and -3 becomes
    // 0.
    frame->SetShowWndNum(100);
    EXPECT_EQ(frame->shownCount(), 64);
    frame->SetShowWndNum(-3);
    EXPECT_EQ(frame->shownCount(), 0);
    frame->SetShowWndNum(1);
    EXPECT_EQ(frame->showState(), CVideoWindow::ShowSingle);
    EXPECT_EQ(frame->addWindow(windows[3]), -1) << "already in the list";
    EXPECT_EQ(frame->windowCount(), 64);
}

TEST_F(VideoWindowTest, MaximiseAndRestore)
{
    Show(4);
    frame->changeShowMode(windows[2]);
    EXPECT_EQ(frame->showState(), CVideoWindow::ShowMaximized);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(windows[i]->isVisible(), i == 2) << i;
    // The same call goes both ways: from the grid it maximises, from the maximised state it goes
    // back.
    frame->changeShowMode(windows[2]);
    EXPECT_EQ(frame->showState(), CVideoWindow::ShowGrid);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(windows[i]->isVisible(), i < 4) << i;

    // An unknown handle hides every window; the next call restores the grid.
    int unknown = 0;
    frame->changeShowMode(&unknown);
    for (QWidget *window : windows)
        EXPECT_FALSE(window->isVisible());
    frame->changeShowMode(&unknown);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(windows[i]->isVisible(), i < 4) << i;

    // Setting the same count keeps a maximised frame maximised.
    frame->changeShowMode(windows[1]);
    frame->SetShowWndNum(4);
    EXPECT_EQ(frame->showState(), CVideoWindow::ShowMaximized);

    // Moves straight from window 1 to window 3, without a return to the grid in between.
    frame->changeShowModeForPreview(windows[3]);
    EXPECT_TRUE(windows[3]->isVisible());
    EXPECT_FALSE(windows[1]->isVisible());

    // One window shown: nothing to maximise.
    Show(1);
    frame->changeShowMode(windows[0]);
    EXPECT_EQ(frame->showState(), CVideoWindow::ShowSingle);
}

TEST_F(VideoWindowTest, AHiddenFrameStaysHiddenWhenItMaximises)
{
    Show(4);
    frame->hide();
    frame->changeShowMode(windows[0]);
    // isHidden tells of the frame's own hidden flag, so neither maximising nor a new layout may
    // call show on the frame itself.
    EXPECT_TRUE(frame->isHidden());
    frame->updateLayout();
    EXPECT_TRUE(frame->isHidden());
}

TEST_F(VideoWindowTest, OverlaysAreNamedByTheirWindowHandles)
{
    CVideoWindow grid;
    // Declared after the grid, so the overlays go first. A layout makes its widgets children of
    // the frame, which would otherwise delete what these pointers own.
    std::vector<std::unique_ptr<CVideoWidget>> overlays;
    for (int i = 0; i < 4; ++i) {
        overlays.push_back(std::make_unique<CVideoWidget>(nullptr, i, 6));
        grid.addWindow(overlays.back().get());
    }
    grid.SetShowWndNum(4);
    grid.updateLayout();
    grid.show();
    EXPECT_EQ(grid.windowHandleAt(2), overlays[2]->windowHandle());
    EXPECT_EQ(grid.windowHandleAt(4), nullptr);
    // -1 means the last window, while an index past the end gives null.
    EXPECT_EQ(grid.windowAt(-1), overlays[3].get());
    grid.changeShowMode(overlays[1]->windowHandle());
    EXPECT_TRUE(overlays[1]->isVisible());
    EXPECT_FALSE(overlays[0]->isVisible());
    grid.hide();
    // The panel deletes its windows; the frame forgets them.
    overlays.clear();
    EXPECT_EQ(grid.windowAt(0), nullptr);
}

TEST_F(VideoWindowTest, TakingWindowsFromEitherEnd)
{
    QWidget *out = nullptr;
    EXPECT_EQ(frame->takeFirst(0, &out), 0);
    EXPECT_EQ(frame->takeFirst(2, &out), 2);
    // The first of the taken windows in list order comes out: window 0 here, and window 61 when
    // 63, 62 and 61 leave from the back.
    EXPECT_EQ(out, windows[0]);
    EXPECT_EQ(frame->windowCount(), 62);
    EXPECT_EQ(frame->takeLast(3, &out), 3);
    EXPECT_EQ(out, windows[61]);
    EXPECT_TRUE(windows[63]->isHidden());
    EXPECT_TRUE(frame->removeWindow(windows[2]));
    EXPECT_FALSE(frame->removeWindow(windows[2]));
    frame->insertWindow(0, windows[0]);
    EXPECT_EQ(frame->windowAt(0), windows[0]);
    // The frame asks for a 4:3 shape: 400 * 3 / 4 = 300.
    EXPECT_EQ(frame->heightForWidth(400), 300);
}

} // namespace
