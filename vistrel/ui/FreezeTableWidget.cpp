/*
 * Keeps two table views in step so that column 0 seems to stand still. setFrozenModel sets the
 * model on the main view, then builds the overlay and links the two: header resizes and inserted
 * rows flow from the main view to the frozen one, while the vertical scroll bars drive each other.
 * Most handlers return early or do less while there is no frozen view, but placeFrozenView relies
 * on its callers to have checked.
 */
#include "FreezeTableWidget.h"

#include <QHeaderView>
#include <QScrollBar>

FreezeTableWidget::FreezeTableWidget(QWidget *parent, int, bool)
    : QTableView(parent)
{ }

FreezeTableWidget::~FreezeTableWidget()
{
    // The frozen view shares this view's model and selection: it goes first.
    delete m_frozenTableView;
    m_frozenTableView = nullptr;
}

void FreezeTableWidget::setFrozenModel(QAbstractItemModel *model, bool freeze)
{
    // Has to come first: the selection model handed to the frozen view below belongs to the model
    // set here.
    QTableView::setModel(model);
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    if (!freeze)
        return;

    if (!m_frozenTableView)
        m_frozenTableView = new QTableView(this);
    QTableView *frozen = m_frozenTableView;
    // A second call connects again: drop the old links so none doubles.
    disconnect(frozen, nullptr, this, nullptr);
    if (frozen->model())
        disconnect(frozen->model(), nullptr, this, nullptr);

    frozen->setModel(model);
    frozen->setFocusPolicy(Qt::NoFocus);
    frozen->verticalHeader()->hide();
    frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen->setSelectionMode(SingleSelection);
    frozen->setSelectionBehavior(SelectRows);
    // The viewport and the frozen view are siblings; without this order the scrolling cells could
    // cover the frozen column.
    viewport()->stackUnder(frozen);
    frozen->setObjectName(QStringLiteral("TableFrozen"));
    // Replaces the selection model that setModel made for the frozen view, so it must follow that
    // call. A selection must belong to the same model as the view.
    frozen->setSelectionModel(selectionModel());
    const int columns = model ? model->columnCount() : 0;
    for (int column = 1; column < columns; ++column)
        frozen->setColumnHidden(column, true);
    frozen->setColumnWidth(0, columnWidth(0));
    frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->show();
    updateFrozenTableGeometry();
    frozen->setVerticalScrollMode(ScrollPerPixel);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &FreezeTableWidget::updateSectionWidth,
        Qt::UniqueConnection);
    connect(verticalHeader(), &QHeaderView::sectionResized, this, &FreezeTableWidget::updateSectionHeight,
        Qt::UniqueConnection);
    // The two links do not loop, because a scroll bar emits valueChanged only when its value
    // really changes.
    connect(frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
        &QAbstractSlider::setValue, Qt::UniqueConnection);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen->verticalScrollBar(),
        &QAbstractSlider::setValue, Qt::UniqueConnection);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &FreezeTableWidget::sortThroughFrozen,
        Qt::UniqueConnection);
    if (model)
        connect(
            model, &QAbstractItemModel::rowsInserted, this, &FreezeTableWidget::updateRowHeight, Qt::UniqueConnection);
}

void FreezeTableWidget::updateSectionWidth(int logicalIndex, int, int newSize)
{
    // The other columns are hidden in the frozen view, so only column 0 matters.
    if (!m_frozenTableView || logicalIndex != 0)
        return;
    m_frozenTableView->setColumnWidth(0, newSize);
    updateFrozenTableGeometry();
}

void FreezeTableWidget::updateSectionHeight(int logicalIndex, int, int newSize)
{
    if (m_frozenTableView)
        m_frozenTableView->setRowHeight(logicalIndex, newSize);
}

void FreezeTableWidget::sortThroughFrozen(int column)
{
    // In the order the main header shows, so both views agree.
    if (m_frozenTableView)
        m_frozenTableView->sortByColumn(column, horizontalHeader()->sortIndicatorOrder());
}

void FreezeTableWidget::updateRowHeight(const QModelIndex &parent, int first, int last)
{
    if (!m_frozenTableView)
        return;
    // Rows already there keep their heights in both views when others are
    // inserted: only the new ones are copied (all of them would make filling
    // a table quadratic).
    if (!parent.isValid()) {
        // Inserting rows 5 to 7 copies three heights. Rows under a valid parent are skipped, since
        // the table shows only top-level ones.
        for (int row = first; row <= last; ++row)
            m_frozenTableView->setRowHeight(row, rowHeight(row));
    }
    // The vertical header's width can change with its row labels, and the frozen view starts right
    // beside it.
    placeFrozenView();
}

void FreezeTableWidget::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozenTableGeometry();
}

void FreezeTableWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateFrozenTableGeometry();
}

void FreezeTableWidget::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // An index in column 0, or an invalid one with column -1, leaves both scroll bars where they
    // are.
    if (index.column() > 0)
        QTableView::scrollTo(index, hint);
}

QModelIndex FreezeTableWidget::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    if (!m_frozenTableView)
        return current;
    const int frozenWidth = m_frozenTableView->columnWidth(0);
    if (cursorAction == MoveLeft && current.column() > 0) {
        // The base class has already worked out the target cell, so this is the position of the
        // new cell and not of the old one. With a frozen width of 100 and a cell at 60, the bar
        // moves by 60 - 100 = -40, which brings the cell to 100. This needs the per-pixel
        // scrolling set in setFrozenModel, as the bar's value must count pixels.
        const int left = visualRect(current).topLeft().x();
        if (left < frozenWidth)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - frozenWidth);
    }
    return current;
}

void FreezeTableWidget::updateFrozenTableGeometry()
{
    if (!m_frozenTableView)
        return;
    m_frozenTableView->move(0, 0);
    if (model()) {
        // Goes through all rows on every resize and show, so its cost grows with the table.
        const int rows = model()->rowCount();
        for (int row = 0; row < rows; ++row)
            m_frozenTableView->setRowHeight(row, rowHeight(row));
    }
    placeFrozenView();
}

void FreezeTableWidget::placeFrozenView()
{
    // The height includes the horizontal header because the frozen view shows its own. With a
    // vertical header of 30, a frame of 1, a horizontal header of 25 and a viewport 300 high, it
    // sits at (31, 1) and is 325 high.
    m_frozenTableView->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
        viewport()->height() + horizontalHeader()->height());
}
