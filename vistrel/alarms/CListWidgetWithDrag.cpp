/*
 * Turns mouse input on a list into item drags and right-click reports: a left press stores its
 * point, later moves are measured against it, and enough distance hands the current item to a Qt
 * drag.
 */
#include "CListWidgetWithDrag.h"

#include "CMyListWidgetItem.h"
#include "MyMimeData.h"
#include "ui/ScaledPixels.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>

CListWidgetWithDrag::CListWidgetWithDrag(QWidget *parent)
    : QListWidget(parent)
{ }

void CListWidgetWithDrag::mousePressEvent(QMouseEvent *event)
{
    // The base class runs first, so currentItem already reflects this press when the right-button
    // branch reads it.
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
    } else if (event->button() == Qt::RightButton) {
        // Items of other types are not reported: the signal promises this one.
        if (auto *item = dynamic_cast<CMyListWidgetItem *>(currentItem()))
            Q_EMIT itemRclicked(item);
    }
}

void CListWidgetWithDrag::mouseMoveEvent(QMouseEvent *event)
{
    // With a start distance of 10, a move of 6 across and 4 down starts the drag, while 5 and 4
    // does not.
    if ((event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        startItemDrag();
    QListWidget::mouseMoveEvent(event);
}

void CListWidgetWithDrag::startItemDrag()
{
    QListWidgetItem *item = currentItem();
    if (!item)
        return;
    auto *data = new MyMimeData;
    data->setText(item->text());
    data->setListItem(item);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    if (!item->icon().isNull()) {
        const int side = scaledPixels(25);
        drag->setPixmap(item->icon().pixmap(side, side));
    }
    // Blocks until the drag ends. The drag owns the mime data and Qt deletes the drag object, so
    // nothing is freed here.
    drag->exec(Qt::MoveAction);
}
