/*
 * Draws a cell in layers: the selection colour, the progress bar, then the centred text from
 * cellText.
 */
#include "CItemProcessbarDelegate.h"

#include <QPainter>

#include <algorithm>

CItemProcessbarDelegate::CItemProcessbarDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

QString CItemProcessbarDelegate::cellText(const QString &text, int value)
{
    // A value of 10 is exactly 1% and shows the text alone; 11 adds "(1%)".
    if (value == kFailed || value / 1000.0 <= 0.01)
        return text;
    // Whole percents, rounded down and capped: 999 gives 99, and 1500 gives 100.
    return text + QStringLiteral("(%1%)").arg(std::min(value, 1000) / 10);
}

void CItemProcessbarDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    const int value = index.data(Qt::UserRole).toInt();
    const QRect cell = option.rect;
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(cell, option.palette.highlight());
    // A value out of range (a byte count sent as progress) never paints past
    // the cell.
    const int filled = value == kFailed ? 1000 : std::clamp(value, 0, 1000);
    // Multiplying before dividing keeps the integer result from dropping to 0 for values below
    // 1000. A cell 105 wide at value 500 gets a bar of 100 * 500 / 1000 = 50 pixels.
    const int barWidth = (cell.width() - 5) * filled / 1000;
    if (barWidth > 0 && cell.height() > 5) {
        painter->fillRect(QRect(cell.left() + 2, cell.top() + 2, barWidth, cell.height() - 5),
            value == kFailed ? QColor(Qt::red) : QColor(Qt::green));
    }
    painter->setPen(Qt::black);
    painter->setFont(option.font);
    painter->drawText(cell, Qt::AlignCenter, cellText(text, value));
    // The view paints its other cells with the same painter, so the pen and font must not leak
    // out.
    painter->restore();
}

QSize CItemProcessbarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return option.rect.size();
}
