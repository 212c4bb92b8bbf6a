/*
 * Adds a right-click signal to a list view and names its scroll bars.
 */
#include "CMyListView.h"

#include <QMouseEvent>
#include <QScrollBar>

CMyListView::CMyListView(QWidget *parent)
    : QListView(parent)
{
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
}

void CMyListView::mousePressEvent(QMouseEvent *event)
{
    // Runs first, so the pressed item is current when it is read below.
    QListView::mousePressEvent(event);
    if (event->buttons() == Qt::RightButton && currentIndex().isValid())
        Q_EMIT rightClicked(currentIndex());
}
