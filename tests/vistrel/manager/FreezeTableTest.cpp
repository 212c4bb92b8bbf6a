// The table with a frozen first column: the frozen view's place and sizes,
// scrolling, keyboard steps and selection shared with the main view.
#include "CTestHost.h"
#include "ui/FreezeTableWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

namespace {

// Activation is asynchronous, so the function waits for it and returns false if the window does
// not become active in time. Callers assert the result before they send keys.
bool ShowActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// The model has 60 rows and 8 columns, each item holding its own row and column as text, and is
// far larger than the 420 by 300 view, so both directions can scroll. Freezing is a separate step
// because one test starts without it.
class FreezeTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget is constructed, so this must come
        // first.
        EnsureTestApplication();
        model = std::make_unique<QStandardItemModel>(60, 8);
        for (int row = 0; row < 60; ++row) {
            for (int column = 0; column < 8; ++column)
                model->setItem(row, column, new QStandardItem(QStringLiteral("%1,%2").arg(row).arg(column)));
        }
        view = std::make_unique<FreezeTableWidget>();
        view->resize(420, 300);
    }

    void Freeze()
    {
        view->setFrozenModel(model.get(), true);
        // The widths are set after the model, since a header without a model has no sections to
        // resize. Eight columns of 100 make 800 pixels, which gives the horizontal bar a range.
        for (int column = 0; column < 8; ++column)
            view->setColumnWidth(column, 100);
        ASSERT_TRUE(ShowActive(view.get()));
        // The frozen view exists only after setFrozenModel() was called with true; before that the
        // getter returns null.
        frozen = view->frozenTableView();
        ASSERT_NE(frozen, nullptr);
    }

    // Where the frozen view must lie over the main view.
    QRect ExpectedGeometry() const
    {
        // The frozen view starts inside the frame, right of the row header, and is as wide as
        // column 0. Its height spans the column header and the viewport. The values are read at
        // each call, so the result follows resizes.
        return QRect(view->verticalHeader()->width() + view->frameWidth(), view->frameWidth(), view->columnWidth(0),
            view->viewport()->height() + view->horizontalHeader()->height());
    }

    // Members are destroyed in reverse order, so the view goes before the model it shows.
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<FreezeTableWidget> view;
    QTableView *frozen = nullptr;
};

TEST_F(FreezeTableTest, FrozenViewCoversColumnZeroAndFollowsResizes)
{
    Freeze();
    EXPECT_EQ(frozen->objectName(), "TableFrozen");
    EXPECT_EQ(view->verticalScrollBar()->objectName(), "VerticalScrollBar");
    EXPECT_EQ(view->horizontalScrollBar()->objectName(), "HorizontalScrollBar");
    EXPECT_EQ(frozen->model(), model.get());
    EXPECT_EQ(frozen->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(frozen->isColumnHidden(0));
    // Both views show the same whole model, so columns 1 to 7 must be hidden in the frozen one.
    for (int column = 1; column < 8; ++column)
        EXPECT_TRUE(frozen->isColumnHidden(column)) << column;
    EXPECT_EQ(frozen->geometry(), ExpectedGeometry());

    view->resize(520, 200);
    QApplication::processEvents();
    EXPECT_EQ(frozen->geometry(), ExpectedGeometry());

    // Widening column 0 widens the frozen view at once.
    view->setColumnWidth(0, 140);
    EXPECT_EQ(frozen->columnWidth(0), 140);
    EXPECT_EQ(frozen->width(), 140);
}

TEST_F(FreezeTableTest, ScrollingKeepsColumnZeroAndMovesBothViewsVertically)
{
    Freeze();
    const QPoint place = frozen->pos();
    view->horizontalScrollBar()->setValue(150);
    EXPECT_EQ(frozen->pos(), place);
    EXPECT_EQ(frozen->columnViewportPosition(0), 0);

    // A value of 200 exceeds the 60 rows, so the bar must count pixels; a bar counting rows would
    // clamp it. The second step scrolls the frozen view to check the opposite direction.
    view->verticalScrollBar()->setValue(200);
    EXPECT_EQ(frozen->verticalScrollBar()->value(), 200);
    frozen->verticalScrollBar()->setValue(90);
    EXPECT_EQ(view->verticalScrollBar()->value(), 90);
}

TEST_F(FreezeTableTest, RowHeightsFollowTheMainViewIncludingInsertedRows)
{
    Freeze();
    view->setRowHeight(3, 51);
    EXPECT_EQ(frozen->rowHeight(3), 51);

    // The two default heights differ on purpose of the check: a new row that took the frozen
    // view's own default would be 23 high instead of matching the main view.
    view->verticalHeader()->setDefaultSectionSize(37);
    frozen->verticalHeader()->setDefaultSectionSize(23);
    model->insertRow(1, new QStandardItem(QStringLiteral("new")));
    model->appendRow(new QStandardItem(QStringLiteral("last")));
    for (int row : { 1, model->rowCount() - 1 })
        EXPECT_EQ(frozen->rowHeight(row), view->rowHeight(row)) << row;
}

TEST_F(FreezeTableTest, LeftFromColumnOneBringsTheCellOutFromUnderTheFrozenView)
{
    Freeze();
    view->setCurrentIndex(model->index(0, 2));
    // The offset is set after the current cell, because changing the current cell may itself
    // scroll. Column 1 now starts at 100 - 150 = -50, hidden below the frozen view, and the Left
    // key must bring it to 100.
    view->horizontalScrollBar()->setValue(150);
    ASSERT_LT(view->visualRect(model->index(0, 1)).left(), frozen->columnWidth(0));

    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->currentIndex(), model->index(0, 1));
    EXPECT_EQ(view->visualRect(model->index(0, 1)).left(), frozen->columnWidth(0));
}

TEST_F(FreezeTableTest, ScrollToColumnZeroDoesNotScroll)
{
    Freeze();
    view->horizontalScrollBar()->setValue(150);
    // Row 55 is out of sight, yet a cell of column 0 moves neither bar. The same row in column 6
    // does scroll vertically.
    view->scrollTo(model->index(55, 0));
    EXPECT_EQ(view->horizontalScrollBar()->value(), 150);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);

    view->scrollTo(model->index(55, 6));
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
}

TEST_F(FreezeTableTest, SelectionIsSharedBothWays)
{
    Freeze();
    frozen->selectRow(5);
    EXPECT_TRUE(view->selectionModel()->isRowSelected(5, QModelIndex()));
    // Selecting row 9 in the main view replaces the selection made through the frozen one, so row
    // 5 must be cleared in both.
    view->selectRow(9);
    EXPECT_TRUE(frozen->selectionModel()->isRowSelected(9, QModelIndex()));
    EXPECT_FALSE(frozen->selectionModel()->isRowSelected(5, QModelIndex()));
}

TEST_F(FreezeTableTest, HeaderClickSortsTheSharedModel)
{
    Freeze();
    // Letters sort after digits, so this text is greater than every other one in column 2, and an
    // ascending sort moves it from the first row to the last.
    model->item(0, 2)->setText(QStringLiteral("zz"));
    // The click lands 10 pixels inside the section, away from the border where a press would start
    // resizing the column.
    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(view->horizontalHeader()->sectionViewportPosition(2) + 10, 5));
    EXPECT_EQ(model->item(model->rowCount() - 1, 2)->text(), "zz");
}

TEST_F(FreezeTableTest, WithoutFreezeItNavigatesAsAPlainTable)
{
    view->setFrozenModel(model.get(), false);
    ASSERT_TRUE(ShowActive(view.get()));
    EXPECT_EQ(view->frozenTableView(), nullptr);
    view->setCurrentIndex(model->index(2, 2));
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->currentIndex(), model->index(2, 1));
    // Without freezing, Left steps into column 0 like into any other column.
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->currentIndex(), model->index(2, 0));
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(view->currentIndex(), model->index(3, 0));

    // A second call with freeze set creates the frozen view once.
    view->setFrozenModel(model.get(), true);
    // The pointer is compared across two calls, which shows that the existing frozen view is kept.
    // Scrolling must still be linked after the repeated call.
    QTableView *first = view->frozenTableView();
    view->setFrozenModel(model.get(), true);
    EXPECT_EQ(view->frozenTableView(), first);
    view->verticalScrollBar()->setValue(60);
    EXPECT_EQ(first->verticalScrollBar()->value(), 60);
}

} // namespace
