// The "Name" cell of the added-devices table (and the tour list's items): a
// line edit whose placeholder is the row number, which the page's slot on
// closeEditor reads back to know the row. No check here; the page checks and
// stores the name.
#pragma once

#include <QStyledItemDelegate>

class CItemDeviceNameDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CItemDeviceNameDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
