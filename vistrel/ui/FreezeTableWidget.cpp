#include "FreezeTableWidget.h"

#include <QHeaderView>

FreezeTableWidget::FreezeTableWidget(QWidget *parent, int, bool)
    : QTableView(parent)
{ }

FreezeTableWidget::~FreezeTableWidget()
{
    // The frozen view shares this view's model and selection: it goes first.
    delete m_frozenTableView;
    m_frozenTableView = nullptr;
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

void FreezeTableWidget::updateFrozenTableGeometry()
{
    if (!m_frozenTableView)
        return;
    m_frozenTableView->move(0, 0);
    if (model()) {
        const int rows = model()->rowCount();
        for (int row = 0; row < rows; ++row)
            m_frozenTableView->setRowHeight(row, rowHeight(row));
    }
    m_frozenTableView->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
        viewport()->height() + horizontalHeader()->height());
}
