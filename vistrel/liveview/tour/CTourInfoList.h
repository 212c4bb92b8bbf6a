// The "Tour Config" page (function id 10): the tour groups ("tour tasks") as
// a tree under "Tour List" on the left, the selected group's projects on the
// right. Groups are added with the next free "Tour Task n" name, renamed in
// place and removed; the tree follows the facade's tourGroupAdd and
// tourGroupRemoved, whoever caused them. The page is disabled while a tour
// runs.
//
// GUI thread only.
#pragma once

#include "ui/CDropWidget.h"

#include <QAbstractItemDelegate>
#include <QModelIndex>
#include <QString>

#include "tesralink/TesraLink.h"

class CTourConfigWidget;
class QFrame;
class QPoint;
class QStackedLayout;
class QStandardItem;
class QStandardItemModel;
class QToolButton;
class QTreeView;

class CTourInfoList : public CDropWidget
{
    Q_OBJECT

public:
    // The item data role that holds a group's identifier (-1 on the root).
    static constexpr int kGroupRole = 35;

    explicit CTourInfoList(QWidget *parent = nullptr);
    ~CTourInfoList() override;

    QTreeView *tree() const { return m_tree; }
    QStandardItemModel *model() const { return m_model; }
    QStandardItem *rootItem() const { return m_root; }
    CTourConfigWidget *projectPage() const { return m_projects; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *deleteButton() const { return m_delete; }
    // The item of a group; null when the tree has none.
    QStandardItem *groupItem(int group) const;

public Q_SLOTS:
    void onTourGroupAdded(Tesra_TourGroupInfo group);
    void onTourGroupRemove(int group);
    void onAddGroup();
    void onGroupRemoved();
    void onGroupEdit(QStandardItem *item);
    void onCloseEditGroupName(QWidget *editor, QAbstractItemDelegate::EndEditHint hint);
    void onEditClicked(const QModelIndex &index);
    void onEdit();
    void onCurrentChanged(const QModelIndex &index);
    void ShowContextMenu(const QPoint &pos);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Checks a new name for the group item and stores it; on refusal the
    // item's text returns to the name before editing.
    void renameGroup(QStandardItem *item, const QString &name, bool refuseEmpty);
    void showProjects(bool show);

    QTreeView *m_tree = nullptr;
    QStackedLayout *m_stack = nullptr;
    CTourConfigWidget *m_projects = nullptr;
    QStandardItemModel *m_model = nullptr;
    QStandardItem *m_root = nullptr;
    QFrame *m_mainFrame = nullptr;
    QToolButton *m_delete = nullptr;
    Tesra_TourGroupInfo m_group;
    QString m_nameBeforeEdit;

    QToolButton *m_add = nullptr;
    QFrame *m_rightFrame = nullptr;
};
