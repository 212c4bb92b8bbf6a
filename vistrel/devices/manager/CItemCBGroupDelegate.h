// The "Group" cell of the searched-devices table: a combo box of the device
// groups (the default group under its translated name), writing the chosen
// group's name as the cell text and its identifier as role 54.
#pragma once

#include <QStyledItemDelegate>

class CItemCBGroupDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The item role that carries the chosen group identifier.
    enum { GroupIdRole = 54 };

    explicit CItemCBGroupDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
