/*
 * Draws the standard cell first and then two gray edge lines, so the cell's own background cannot
 * cover them.
 */
#include "CTimePanelDelegate.h"

#include <QPainter>

void CTimePanelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QRect r = option.rect;
    // Keeps the gray pen from leaking into the cells painted next with the same painter.
    painter->save();
    painter->setPen(Qt::gray);
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}
