#include "CItemModifyIPDelegate.h"

#include "CModifyIPWidget.h"

#include <QAbstractItemView>

CItemModifyIPDelegate::CItemModifyIPDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

QWidget *CItemModifyIPDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Over the page, so the table does not clip it; a delegate without a
    // widget parent falls back to the view's.
    QWidget *owner = qobject_cast<QWidget *>(this->parent());
    auto *editor = new CModifyIPWidget(owner ? owner : parent);
    connect(editor, &CModifyIPWidget::ipSaved, this, &CItemModifyIPDelegate::ipSaved);
    return editor;
}

void CItemModifyIPDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *widget = static_cast<CModifyIPWidget *>(editor);
    widget->setIP(index.data(AddressRole).toString());
    widget->setPort(index.data(PortRole).toInt());
    widget->setSubMask(index.data(MaskRole).toString());
    widget->setGateway(index.data(GatewayRole).toString());
    widget->setDeviceIdText(
        QStringLiteral("%1_%2").arg(index.data(SerialRole).toString(), index.data(MacRole).toString()));
    widget->setRow(index.row());
}

void CItemModifyIPDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const { }

void CItemModifyIPDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    QRect rect = option.rect;
    // The cell is in the view's viewport coordinates, the editor a child of
    // the page: place it over the cell, wherever the table sits in the page.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    QWidget *owner = editor->parentWidget();
    if (view && owner && owner->isAncestorOf(view->viewport()))
        rect.moveTopLeft(view->viewport()->mapTo(owner, rect.topLeft()));
    rect.moveLeft(rect.left() - (EditorWidth - rect.width()) / 2);
    rect.setWidth(EditorWidth);
    rect.setHeight(EditorHeight);
    editor->setGeometry(rect);
}

void CItemModifyIPDelegate::onCloseEditor(QWidget *editor)
{
    Q_EMIT closeEditor(editor);
}
