/*
 * Edits a cell's text in a line edit, which setEditorData fills from the display role and
 * setModelData writes back to the same role.
 */
#include "CItemDeviceNameDelegate.h"

#include <QLineEdit>

CItemDeviceNameDelegate::CItemDeviceNameDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

QWidget *CItemDeviceNameDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *edit = new QLineEdit(parent);
    // A placeholder is drawn only while the edit is empty, so the row number travels with the
    // editor without entering its text.
    edit->setPlaceholderText(QStringLiteral("%1").arg(index.row()));
    return edit;
}

void CItemDeviceNameDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The cast relies on createEditor making a QLineEdit.
    static_cast<QLineEdit *>(editor)->setText(index.data(Qt::DisplayRole).toString());
}

void CItemDeviceNameDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::DisplayRole);
}

void CItemDeviceNameDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
