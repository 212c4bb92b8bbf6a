#include "CDeviceTreeDelegate.h"

#include "core/CMainIni.h"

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
    size.setHeight(static_cast<int>(20 * CMainIni::getScale()));
    return size;
}
