/*
 * Accepts drags that carry the schedule's own format and turns the dropped text into a signal.
 * Enter and move make the same check, and the drop checks again before it parses.
 */
#include "CScrollArea.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>

const char *const CScrollArea::kMimeType = "recordChannel_id";

CScrollArea::CScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setAcceptDrops(true);
    // Drag events reach a scroll area through its viewport.
    viewport()->setAcceptDrops(true);
}

void CScrollArea::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(kMimeType))) {
        // The action is set outright, so accept() is used and not acceptProposedAction(), which
        // would put the proposed one back.
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CScrollArea::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(kMimeType))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CScrollArea::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(QLatin1String(kMimeType))) {
        event->ignore();
        return;
    }
    const QStringList parts
        = QString::fromLocal8Bit(event->mimeData()->data(QLatin1String(kMimeType))).split(QLatin1Char('_'));
    bool deviceOk = false;
    bool channelOk = false;
    // value() gives an empty string for a missing part, which fails to convert. "12_3" yields 12
    // and 3, "12_-1" yields 12 and -1, while "12" and "12_3_4" emit nothing.
    const long device = parts.value(0).toLong(&deviceOk, 10);
    const int channel = parts.value(1).toInt(&channelOk, 10);
    // Text that is not two numbers names nothing.
    if (parts.size() == 2 && deviceOk && channelOk)
        Q_EMIT addDevicePlanByDrag(device, channel);
    // The drag's source is told that nothing was moved, so it has no cause to remove its item;
    // accept() still marks the drop as handled.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}
