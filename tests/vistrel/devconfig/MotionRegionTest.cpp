// The motion region grids and their two dialogs with real widgets and mouse
// events: cell sizes and hit testing, switch painting and the one-rectangle
// grid, the row masks in and out of the dialogs (32 columns at most), and
// which picture files a grid may delete.
#include "ConfigFrameTestSupport.h"

#include "devconfig/alarm/CAreaSelect.h"
#include "devconfig/alarm/CMotionDetectArea.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstring>
#include <memory>

namespace {

// sendEvent bypasses the queue, so the widget has handled the event when this returns and a test
// can check at once. As in real Qt events, a move names no causing button and a release reports
// none still held.
void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons held = Qt::LeftButton)
{
    const QPointF local(pos);
    const QPointF global(w->mapToGlobal(pos));
    QMouseEvent event(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// The centre of a cell.
QPoint centre(const CMotionGridBase &grid, int row, int column)
{
    return grid.cellRect(row, column).center();
}

void click(QWidget *w, QPoint pos)
{
    mouse(w, QEvent::MouseButtonPress, pos);
    mouse(w, QEvent::MouseButtonRelease, pos);
}

class MotionRegionTest : public ConfigFrameTest
{
};

TEST_F(MotionRegionTest, CellsFillTheWidgetAndABoundaryBelongsToTheUpperCell)
{
    CMotionDetectArea grid(nullptr, 700, 400);
    ASSERT_TRUE(grid.setGridSize(36, 36));
    // 700 / 36 is 19 with 16 pixels left over, so the last column is 19 + 16 = 35 wide. Rows work
    // the same way: 400 / 36 is 11, rest 4, and the last row still ends at 400.
    EXPECT_EQ(grid.cellWidth(), 19);
    EXPECT_EQ(grid.cellRect(0, 34).width(), 19);
    EXPECT_EQ(grid.cellRect(0, 35).width(), 35) << "the last column takes the rest";
    EXPECT_EQ(grid.cellRect(35, 0).bottom() + 1, 400);

    ASSERT_TRUE(grid.setGridSize(12, 16));
    EXPECT_EQ(grid.cellHeight(), 33);
    // 400 / 12 gives 33, so row 1 begins at y 33, yet a hit there still counts for row 0. The
    // answer is a QPoint with the column as x and the row as y.
    EXPECT_EQ(grid.hitCell(QPoint(0, 33)), QPoint(0, 0)) << "on the row line: the upper row";
    EXPECT_EQ(grid.hitCell(QPoint(0, 34)), QPoint(0, 1));
    EXPECT_EQ(grid.hitCell(QPoint(701, 10)), QPoint(-1, -1));

    for (auto size : { std::pair<short, short>(0, 4), { 37, 4 }, { 4, 0 }, { 4, 37 } })
        EXPECT_FALSE(grid.setGridSize(size.first, size.second)) << size.first << " x " << size.second;
    EXPECT_EQ(grid.rows(), 12) << "a refused size keeps the last";
    ASSERT_TRUE(grid.setGridSize(1, 1));
    EXPECT_EQ(grid.cellRect(0, 0), QRect(0, 0, 700, 400));
    grid.setCellValue(36, 0, 5);
    EXPECT_EQ(grid.cellValue(36, 0), 0);
}

TEST_F(MotionRegionTest, ClickSwitchesOneCellAndADragEachCellOnce)
{
    CMotionDetectArea grid(nullptr, 700, 400);
    ASSERT_TRUE(grid.setGridSize(10, 10));

    click(&grid, centre(grid, 2, 3));
    EXPECT_EQ(grid.cellValue(2, 3), 1 << 3) << "a switched-on cell holds its column bit";
    click(&grid, centre(grid, 2, 3));
    EXPECT_EQ(grid.cellValue(2, 3), 0);

    // A tiny move makes the gesture a drag that covers nothing new.
    mouse(&grid, QEvent::MouseButtonPress, centre(grid, 1, 1));
    // Without this move the same press and release would switch the cell on, as the first click
    // above did.
    mouse(&grid, QEvent::MouseMove, centre(grid, 1, 1) + QPoint(2, 1));
    mouse(&grid, QEvent::MouseButtonRelease, centre(grid, 1, 1) + QPoint(2, 1));
    EXPECT_EQ(grid.cellValue(1, 1), 0);

    // Over three cells and back (19-pixel cells; a move counts once it
    // leaves the last point by more than a cell): each switched once.
    ASSERT_TRUE(grid.setGridSize(10, 36));
    // One cell starts selected so that the drag has to switch in both directions.
    grid.setCellValue(5, 1, 1 << 1);
    const int y = centre(grid, 5, 0).y();
    mouse(&grid, QEvent::MouseButtonPress, QPoint(1, y));
    // From x 1 in column 0, 37 is column 1, and 57 lies on the line between columns 2 and 3 (3 x
    // 19), which counts as column 2; so column 3 must stay off. The steps are 36, 20, 20 and 36
    // pixels, each more than a cell. The way back meets columns 1 and 0 again without switching
    // them back.
    for (int x : { 37, 57, 37, 1 })
        mouse(&grid, QEvent::MouseMove, QPoint(x, y));
    mouse(&grid, QEvent::MouseButtonRelease, QPoint(1, y));
    EXPECT_EQ(grid.cellValue(5, 0), 1 << 0);
    EXPECT_EQ(grid.cellValue(5, 1), 0) << "a selected cell the drag covers is switched off";
    EXPECT_EQ(grid.cellValue(5, 2), 1 << 2);
    EXPECT_EQ(grid.cellValue(5, 3), 0);
}

TEST_F(MotionRegionTest, SecondGridKeepsClicksAndADragMakesOneRectangle)
{
    CBraskMotionDetectArea grid(nullptr, 700, 400);
    ASSERT_TRUE(grid.setGridSize(10, 10));
    click(&grid, centre(grid, 1, 1));
    click(&grid, centre(grid, 7, 8));
    EXPECT_NE(grid.cellValue(1, 1), 0);
    EXPECT_NE(grid.cellValue(7, 8), 0) << "two clicks keep both cells";
    EXPECT_EQ(grid.outline(), QRect(70, 40, 70, 40)) << "the outline spans the first cell's row and column only";

    mouse(&grid, QEvent::MouseButtonPress, centre(grid, 2, 2));
    // One move straight to the far corner is enough: the selection is the rectangle between press
    // and pointer, rows 2 to 4 and columns 2 to 5, not the cells the pointer passed. Its outline
    // starts at (2 x 70, 2 x 40).
    mouse(&grid, QEvent::MouseMove, centre(grid, 4, 5));
    mouse(&grid, QEvent::MouseButtonRelease, centre(grid, 4, 5));
    int selected = 0;
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c)
            selected += grid.cellValue(r, c) != 0;
    }
    EXPECT_EQ(selected, 3 * 4);
    EXPECT_EQ(grid.cellValue(1, 1), 0) << "the drag replaces the selection";
    EXPECT_EQ(grid.outline(), QRect(140, 80, 4 * 70, 3 * 40));
}

// Both region dialogs use one format: a mask per row, bit j for column j. getRegion fills 32 masks
// whatever the number of rows, so a buffer needs 128 bytes.
class RegionDialogTest : public ConfigFrameTest
{
protected:
    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        // Each row gets a different mask, so mixed-up rows show. Row 0 is 0xA5A50000, which
        // selects columns 16, 18 and 21 in a grid of 22 columns.
        for (int i = 0; i < 32; ++i)
            masks[i] = 0xA5A50000u + uint32_t(i) * 0x1111u;
    }
    static std::vector<uint32_t> region(const CRegionSelectDialog &dialog)
    {
        std::vector<uint32_t> out(32);
        dialog.getRegion(out.data());
        return out;
    }
    uint32_t masks[32] = {};
};

TEST_F(RegionDialogTest, RegionLoadsExactlyAndOnlyForOneTo32Rows)
{
    CAreaSelect dialog;
    dialog.setRegion(18, 22, masks);
    dialog.show();
    CMotionGridBase *grid = dialog.grid();
    EXPECT_EQ(grid->rows(), 18);
    EXPECT_EQ(grid->columns(), 22);
    // The 18 x 22 = 396 comparisons are counted, so a wrong load gives one failure and not
    // hundreds.
    int mismatches = 0;
    for (int i = 0; i < 18; ++i) {
        for (int j = 0; j < 22; ++j)
            mismatches += (grid->cellValue(i, j) != 0) != bool(masks[i] & (1u << j));
    }
    EXPECT_EQ(mismatches, 0);
    dialog.close();

    const std::vector<uint32_t> before = region(dialog);
    // 33 is one more than the masks that exist, and 0 and -1 are no grid at all; a refused count
    // must leave both the masks and the size of the last load.
    for (short rows : { 33, 0, -1 }) {
        uint32_t other[32] = { 1, 2, 3 };
        dialog.setRegion(rows, 4, other);
        EXPECT_EQ(region(dialog), before) << rows << " rows";
        EXPECT_EQ(dialog.rows(), 18);
    }
    dialog.setRegion(18, 22, nullptr);
    EXPECT_EQ(region(dialog), std::vector<uint32_t>(32, 0)) << "null clears";
    EXPECT_EQ(dialog.columns(), 22);
}

TEST_F(RegionDialogTest, SelectAllOkCancelAndTheMasksOut)
{
    CAreaSelect dialog;
    dialog.setRegion(18, 22, masks);
    dialog.show();
    dialog.selectAllButton()->click();
    dialog.okButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    // The masks past the grid were cleared by the load; OK writes none of them.
    const std::vector<uint32_t> after = region(dialog);
    // With all 22 columns on, a row's mask is 2^22 - 1 = 0x3FFFFF.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(after[size_t(i)], i < 18 ? 0x3FFFFFu : 0u) << "mask " << i;

    // Cancel leaves the masks, and the next opening shows them again.
    dialog.show();
    // This edit stays in the grid until OK. After Cancel the next show fills the grid from the
    // masks, where row 0 is still 0x3FFFFF, so the cell is on again.
    dialog.grid()->setCellValue(0, 0, 0);
    dialog.cancelButton()->click();
    EXPECT_EQ(region(dialog), after);
    dialog.show();
    EXPECT_NE(dialog.grid()->cellValue(0, 0), 0);
    dialog.close();

    // One mask more than getRegion writes. The 0x5A filling tells a written 0 in the last mask
    // from an untouched one, and the 33rd must keep the pattern.
    uint32_t out[33];
    std::memset(out, 0x5A, sizeof out);
    dialog.getRegion(out);
    EXPECT_EQ(out[31], 0u);
    EXPECT_EQ(out[32], 0x5A5A5A5Au) << "128 bytes, no more";
}

TEST_F(RegionDialogTest, ColumnsStopAt32AndColumn31Selects)
{
    CBraskAreaSelect dialog;
    uint32_t none[32] = {};
    // The grid itself takes up to 36 columns, but a mask has 32 bits, so the dialog cuts the
    // count.
    dialog.setRegion(2, 36, none);
    EXPECT_EQ(dialog.columns(), 32);
    dialog.show();
    EXPECT_EQ(dialog.grid()->columns(), 32);
    dialog.selectAllButton()->click();
    // Column 0 is switched off on purpose: a column 32 wrapped round to bit 0 would set it again
    // and show in the first mask.
    dialog.grid()->setCellValue(0, 0, 0);
    click(dialog.grid(), centre(*dialog.grid(), 1, 31));
    dialog.okButton()->click();
    const std::vector<uint32_t> out = region(dialog);
    EXPECT_EQ(out[0], 0xFFFFFFFEu) << "no column past 31 writes over column 0";
    EXPECT_EQ(out[1], 0x7FFFFFFFu) << "the click on column 31 switched it off";

    dialog.setRegion(1, 32, none);
    dialog.show();
    click(dialog.grid(), centre(*dialog.grid(), 0, 31));
    dialog.okButton()->click();
    EXPECT_EQ(region(dialog)[0], 0x80000000u);
}

TEST_F(RegionDialogTest, DraggedByTheBackgroundOnly)
{
    CAreaSelect dialog;
    dialog.setRegion(4, 4, masks);
    dialog.show();
    EXPECT_EQ(dialog.objectName(), "BoxDialog_CAreaSelect");
    EXPECT_EQ(dialog.okButton()->objectName(), "CommonToolButton");
    EXPECT_TRUE(dialog.isDragSpot(QPoint(4, 4)));
    EXPECT_FALSE(dialog.isDragSpot(dialog.okButton()->geometry().center()));
    EXPECT_FALSE(dialog.isDragSpot(dialog.grid()->geometry().center())) << "the grid keeps its presses";
    EXPECT_EQ(dialog.grid()->pos(), QPoint(10, 40));
}

// The free grid deletes a picture it lets go of only when the window's own
// capture wrote it into the capture folder, and never the one it shows.
TEST_F(RegionDialogTest, GridDeletesOnlyTheWindowsOwnCaptures)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("captures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    CExportRecorder::SetCapturePath(folder.toStdString());
    auto write = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("BM") == 2;
    };
    // own1 and own2 meet both conditions. Each of the others breaks one: foreign lies in the
    // folder but is not announced by the window, outside is announced but lies elsewhere, and link
    // is announced and lies in the folder by name while its target does not.
    const QString own1 = folder + QStringLiteral("/1.bmp");
    const QString own2 = folder + QStringLiteral("/2.bmp");
    const QString foreign = folder + QStringLiteral("/operator.bmp");
    const QString outside = root.filePath(QStringLiteral("outside.bmp"));
    const QString link = folder + QStringLiteral("/link.bmp");
    for (const QString &path : { own1, own2, foreign, outside })
        ASSERT_TRUE(write(path));
    ASSERT_TRUE(QFile::link(outside, link));
    // The relay hands the pages what the window's captures wrote.
    for (const QString &path : { own1, own2, outside, link })
        window->onCapturePictureByDeviceConfig(1, 0, -1, path);

    auto grid = std::make_unique<CMotionDetectArea>(nullptr, 700, 400);
    // Each call lets go of the picture set before it, so most checks below speak of the path from
    // the previous call.
    grid->setPicture(own1);
    grid->setPicture(own1);
    EXPECT_TRUE(QFile::exists(own1)) << "the picture shown stays";
    grid->setPicture(foreign);
    EXPECT_FALSE(QFile::exists(own1));
    grid->setPicture(outside);
    EXPECT_TRUE(QFile::exists(foreign)) << "not a capture of the window";
    grid->setPicture(link);
    EXPECT_TRUE(QFile::exists(outside)) << "outside the capture folder";
    grid->setPicture(own2);
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "a link is never followed or removed";
    EXPECT_TRUE(QFile::exists(outside));
    grid.reset();
    EXPECT_FALSE(QFile::exists(own2)) << "the last capture goes with the grid";

    // The second grid deletes nothing.
    ASSERT_TRUE(write(own1));
    // The first grid deleted own1, so it is written and announced again; it now meets both
    // conditions, and just the kind of grid keeps it.
    window->onCapturePictureByDeviceConfig(1, 0, -1, own1);
    {
        // The block covers both ways of letting go: own1 is replaced, and the last picture is
        // dropped when the grid is destroyed.
        CBraskMotionDetectArea second(nullptr, 700, 400);
        second.setPicture(own1);
        second.setPicture(foreign);
    }
    EXPECT_TRUE(QFile::exists(own1));
}

} // namespace
