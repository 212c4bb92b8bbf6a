/*
 * Applies one drag rule at each stage of a drag: entering, moving and dropping. The three handlers
 * ask acceptsDrag again with the event's data and source, so no state is kept between them.
 */
#include "CDropWidget.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

CDropWidget::CDropWidget(QWidget *parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
}

bool CDropWidget::acceptsDrag(const QMimeData *data, const QObject *source) const
{
    // A drag from another application has no source object; the cast then gives null and the drag
    // goes on to the data checks.
    if (qobject_cast<const CDropWidget *>(source) == this)
        return false;
    if (!data)
        return true;
    if (!QString::fromUtf8(data->data(QStringLiteral("id"))).isEmpty())
        return false;
    for (const char *refused : { "application/x-qabstractitemmodeldatalist", "realplayChannel_id", "recordChannel_id",
             "exchangeChannel_id" }) {
        if (data->hasFormat(QLatin1String(refused)))
            return false;
    }
    return true;
}

void CDropWidget::enterEvent(QEnterEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(event);
}

void CDropWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrag(event->mimeData(), event->source()))
        event->accept();
    else
        event->ignore();
}

void CDropWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrag(event->mimeData(), event->source()))
        event->accept();
    else
        event->ignore();
}

void CDropWidget::dropEvent(QDropEvent *event)
{
    if (acceptsDrag(event->mimeData(), event->source())) {
        // Set before accept, so the code that started the drag gets a move as its result.
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}
