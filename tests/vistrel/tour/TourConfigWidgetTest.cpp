// The project list page: tiles in TourIndex order with Add last, the limit
// of 30 projects, removal (not while touring), and the layout pictures.
#include "TourTestSupport.h"
#include "liveview/tour/CTourConfigWidget.h"
#include "liveview/tour/CTourNodeWidget.h"
#include "liveview/tour/CTourNodeWnd.h"
#include "liveview/tour/CTourProjectConfig.h"

#include <QLabel>
#include <QLineEdit>

namespace {

using TourConfigWidgetTest = TourPageTest;

TEST_F(TourConfigWidgetTest, TilesFollowTourIndexWithAddLast)
{
    const int lobby = AddGroup(QStringLiteral("Lobby"));
    const int gates = AddGroup(QStringLiteral("Gates"));
    const int a = AddProject(lobby, QStringLiteral("A"), 9);
    AddProject(gates, QStringLiteral("Elsewhere"));
    const int b = AddProject(lobby, QStringLiteral("B"));
    CTourConfigWidget page;
    page.initProjectData(lobby, QStringLiteral("Lobby"));
    // layoutOrder() gives the TourIndex of each tile in order, with -1 for the Add tile. Elsewhere
    // was stored between A and B but in Gates, so it has no place here.
    EXPECT_EQ(page.layoutOrder(), (QList<int> { a, b, -1 }));
    EXPECT_EQ(page.tile(a)->nameLabel()->text(), QStringLiteral("A"));
    EXPECT_EQ(page.tile(a)->picture()->wndNum(), 9);

    // initProjectData() is not called again: the page has to notice the new project itself and put
    // its tile in front of Add.
    const int c = AddProject(lobby, QStringLiteral("C"));
    EXPECT_EQ(page.layoutOrder(), (QList<int> { a, b, c, -1 }));
    // A project stored for another group gets no tile here.
    AddProject(gates, QStringLiteral("Other"));
    EXPECT_EQ(page.layoutOrder(), (QList<int> { a, b, c, -1 }));

    // Both closes go to the same tile, so the running flag alone decides between a refusal and a
    // removal.
    runner->running = true;
    page.tile(b)->onClose();
    EXPECT_EQ(TakeToast(), QStringLiteral("please stop tour first"));
    EXPECT_EQ(page.layoutOrder(), (QList<int> { a, b, c, -1 }));
    runner->running = false;
    page.tile(b)->onClose();
    EXPECT_EQ(page.layoutOrder(), (QList<int> { a, c, -1 }));
    Tesra_ProjectInfo gone;
    // The store is asked as well, since a missing tile alone would not show that the project was
    // removed.
    EXPECT_EQ(facade->getTourProject(b, &gone), 0);

    // Another group's projects replace these.
    page.initProjectData(gates, QStringLiteral("Gates"));
    // Gates holds Elsewhere and Other: two tiles and Add make 3.
    EXPECT_EQ(page.layoutOrder().size(), 3);
    EXPECT_EQ(page.tile(a), nullptr);
}

TEST_F(TourConfigWidgetTest, AGroupHoldsAtMostThirtyProjects)
{
    const int lobby = AddGroup(QStringLiteral("Lobby"));
    // 29 projects leave room for one more, so the first onAddProject() meets the last allowed case
    // and the second one the refusal.
    for (int i = 0; i < 29; ++i)
        AddProject(lobby, QStringLiteral("P%1").arg(i));
    CTourConfigWidget page;
    page.initProjectData(lobby, QStringLiteral("Lobby"));
    page.onAddProject();
    EXPECT_TRUE(page.projectDialog()->isVisible());
    // The stored names run from P0 to P28, so the 30 follows from the number of projects, 29 + 1.
    EXPECT_EQ(page.projectDialog()->nameEdit()->text(), QStringLiteral("Project 30"));
    EXPECT_EQ(page.projectDialog()->currentProject(), -1);
    page.projectDialog()->close();

    // The dialog was closed unsaved, so this project is the thirtieth. With the dialog closed, the
    // last check can tell that the refusal did not open it again.
    AddProject(lobby, QStringLiteral("P29"));
    page.onAddProject();
    EXPECT_EQ(TakeToast(), QStringLiteral("the tour project cann't more the 30"));
    EXPECT_FALSE(page.projectDialog()->isVisible());
}

TEST_F(TourConfigWidgetTest, EditingOpensTheProjectAndRefreshesItsTile)
{
    const int lobby = AddGroup(QStringLiteral("Lobby"));
    const int a = AddProject(lobby, QStringLiteral("A"));
    CTourConfigWidget page;
    page.initProjectData(lobby, QStringLiteral("Lobby"));
    page.tile(a)->onEdit();
    CTourProjectConfig *dialog = page.projectDialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->currentProject(), a);
    EXPECT_EQ(dialog->nameEdit()->text(), QStringLiteral("A"));

    Tesra_ProjectInfo edited = dialog->project();
    edited.WindowMode = 16;
    RecordText::copy(edited.Name, sizeof edited.Name, QStringLiteral("A2"));
    // Emitted by hand, without onSave(): the store still has A, so A2 and 16 reach the tile
    // through the signal's record.
    Q_EMIT dialog->projectEdited(edited);
    EXPECT_EQ(page.tile(a)->nameLabel()->text(), QStringLiteral("A2"));
    EXPECT_EQ(page.tile(a)->picture()->wndNum(), 16);
}

TEST(TourNodeWndTest, LayoutPicturesDrawTheirGridLines)
{
    const int w = 120;
    const int h = 90;
    // Expected lines for each window count. An n by n grid has n each way, because the last one
    // lies on the edge: 9 windows give 3 and 3.
    const struct
    {
        int count;
        int horizontal;
        int vertical;
    } cases[]
        = { { 1, 0, 0 }, { 2, 0, 0 }, { 4, 2, 2 }, { 6, 2, 2 }, { 8, 3, 3 }, { 9, 3, 3 }, { 25, 5, 5 }, { 64, 8, 8 } };
    for (const auto &c : cases) {
        const QVector<QLine> lines = CTourNodeWnd::layoutLines(c.count, w, h);
        int horizontal = 0;
        int vertical = 0;
        for (const QLine &line : lines) {
            EXPECT_TRUE(line.dy() == 0 || line.dx() == 0) << c.count;
            if (line.dy() == 0)
                ++horizontal;
            else
                ++vertical;
        }
        EXPECT_EQ(horizontal, c.horizontal) << c.count;
        EXPECT_EQ(vertical, c.vertical) << c.count;
    }
    // Square grids end on the bottom and right edges; products come before
    // the division (3 x 90 / 8 = 33, not 3 x 11).
    const QVector<QLine> grid = CTourNodeWnd::layoutLines(64, w, h);
    // Horizontal lines come first, from the top down, so index 2 is the third of 8 and the
    // vertical ones start at index 8.
    EXPECT_EQ(grid[2], QLine(0, 33, w, 33));
    EXPECT_EQ(grid[7], QLine(0, h, w, h));
    EXPECT_EQ(grid[15], QLine(w, 0, w, h));
    // Six windows: the large one covers two thirds each way.
    EXPECT_EQ(CTourNodeWnd::layoutLines(6, w, h)[3], QLine(80, 0, 80, h));
}

} // namespace
