// The item delegate of the device tree: gives the view the configured font
// size and every row a height of 20 px times the interface scale; painting
// and editing are the styled delegate's.
#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

class CDeviceTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    CDeviceTreeDelegate(QAbstractItemView *view, QObject *parent);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QAbstractItemView *m_view = nullptr;
};
