// A cell painter for the time bar's tree: the default cell with a gray line
// along its right and bottom edges, for a grid look. The bar does not
// install it by default.
#pragma once

#include <QStyledItemDelegate>

class CTimePanelDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
