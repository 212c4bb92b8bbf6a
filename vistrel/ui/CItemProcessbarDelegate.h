// Paints a progress cell: the value in tenths of a percent under Qt::UserRole
// (0 to 1000; -1000 means failed and paints a red bar) as a bar behind the
// cell's display text, followed by "(n%)" while the value is above 1%.
#pragma once

#include <QStyledItemDelegate>

class CItemProcessbarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kFailed = -1000;

    explicit CItemProcessbarDelegate(QObject *parent = nullptr);

    // The text drawn in the cell for a display text and a value.
    static QString cellText(const QString &text, int value);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The cell's own rectangle: the bar fills whatever the view gives it.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
