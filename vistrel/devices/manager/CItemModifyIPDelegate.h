// The "IP/Port" cell of the searched-devices table: its editor is a
// CModifyIPWidget filled from the row's roles. The editor is a child of the
// delegate's parent (the page), not of the view's viewport, so the table does
// not clip it; it is centred over the cell, its top on the cell's top, in the
// page's coordinates. The model changes only through ipSaved, never through
// setModelData.
#pragma once

#include <QStyledItemDelegate>

class CItemModifyIPDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Item roles of the searched-devices model the editor reads.
    enum {
        AddressRole = 42,
        PortRole = 43,
        SerialRole = 44,
        MacRole = 45,
        MaskRole = 68,
        GatewayRole = 69,
    };
    // The editor's width and height handed to it over the cell.
    enum { EditorWidth = 170, EditorHeight = 154 };

    explicit CItemModifyIPDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

public Q_SLOTS:
    void onCloseEditor(QWidget *editor);

Q_SIGNALS:
    void ipSaved(int row, const QString &ip, int port, const QString &mask, const QString &gateway);
};
