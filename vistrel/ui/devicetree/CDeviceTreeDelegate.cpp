/*
 * Applies the configured font size to the view once, at construction, and afterwards answers size
 * queries with the styled delegate's width and a fixed, scaled row height.
 */
#include "CDeviceTreeDelegate.h"

#include "core/CMainIni.h"
#include "ui/ScaledPixels.h"

#include <QAbstractItemView>

CDeviceTreeDelegate::CDeviceTreeDelegate(QAbstractItemView *view, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_view(view)
{
    QFont font = view->font();
    font.setPointSize(CMainIni::getFontSize());
    view->setFont(font);
}

QSize CDeviceTreeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(scaledPixels(20));
    return size;
}
