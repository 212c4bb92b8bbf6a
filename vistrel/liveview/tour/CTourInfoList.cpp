/*
 * Keeps a tree of tour groups beside the project page of the chosen one. The Add and Delete
 * buttons only call the facade; rows come and go in onTourGroupAdded() and onTourGroupRemove(),
 * when it signals back. Handlers tell the root from a group by a negative kGroupRole. A rename
 * starts in onEditClicked(), which notes the old name in m_nameBeforeEdit, and goes through the
 * delegate's closeEditor to renameGroup(), which stores the new name or restores the old one.
 */
#include "CTourInfoList.h"

#include "CTourConfigWidget.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/RecordText.h"
#include "ui/CItemDeviceNameDelegate.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstring>

namespace {

const int kMaxGroups = 255;
// Compared with QString::length(), so it counts UTF-16 units, not bytes.
const int kMaxNameLength = 63;

} // namespace

CTourInfoList::CTourInfoList(QWidget *parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CTourInfoList"));
    setAttribute(Qt::WA_StyledBackground);
    auto *pageLayout = new QHBoxLayout(this);
    pageLayout->setContentsMargins(10, 10, 10, 10);
    auto *outerFrame = new QFrame(this);
    pageLayout->addWidget(outerFrame);
    auto *inner = new QHBoxLayout(outerFrame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(5);

    m_mainFrame = new QFrame(outerFrame);
    m_mainFrame->setFixedWidth(scaledPixels(200));
    m_mainFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_mainFrame->setObjectName(QStringLiteral("MainFrame"));
    auto *column = new QVBoxLayout(m_mainFrame);
    const int margin = scaledPixels(10);
    column->setContentsMargins(margin, margin, margin, margin);

    auto *title = new QLabel(tr("Tour Task List"), m_mainFrame);
    title->setObjectName(QStringLiteral("UserLabel"));
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    title->setFixedHeight(scaledPixels(25));
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(title);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_add = new QToolButton(m_mainFrame);
    m_add->setText(tr("Add"));
    m_add->setObjectName(tr("CommonToolButton"));
    m_add->setFixedSize(scaledPixels(80), scaledPixels(25));
    row->addWidget(m_add);
    auto *gap = new QFrame(m_mainFrame);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(gap);
    m_delete = new QToolButton(m_mainFrame);
    m_delete->setText(tr("Delete"));
    m_delete->setObjectName(QStringLiteral("CommonToolButton"));
    m_delete->setFixedSize(scaledPixels(80), scaledPixels(25));
    m_delete->setEnabled(false);
    row->addWidget(m_delete);
    column->addLayout(row);

    m_tree = new QTreeView(m_mainFrame);
    m_tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tree->setIndentation(scaledPixels(15));
    m_tree->setIconSize(QSize(scaledPixels(16), scaledPixels(16)));
    auto *delegate = new CItemDeviceNameDelegate(m_tree);
    m_tree->setItemDelegate(delegate);
    // With this policy the tree emits customContextMenuRequested, which ShowContextMenu() answers.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setAutoExpandDelay(800);
    m_tree->setAnimated(true);
    m_tree->header()->setVisible(false);
    column->addWidget(m_tree);

    m_model = new QStandardItemModel(0, 1, this);
    m_root = new QStandardItem(QIcon(skinPath() + QStringLiteral("/buttons/tourList.png")), tr("Tour List"));
    m_root->setEditable(false);
    m_root->setData(-1, kGroupRole);
    m_model->setItem(0, 0, m_root);
    m_tree->setModel(m_model);
    m_tree->expandAll();

    m_rightFrame = new QFrame(outerFrame);
    m_stack = new QStackedLayout(m_rightFrame);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_projects = new CTourConfigWidget(m_rightFrame);
    m_stack->addWidget(m_projects);

    CGlobalLogic *facade = CGlobalLogic::Instance();
    // The connections are made before loadTourGroups() below, so a group signalled during the load
    // gets its row.
    connect(facade, &CGlobalLogic::tourGroupAdd, this, &CTourInfoList::onTourGroupAdded);
    connect(facade, &CGlobalLogic::tourGroupRemoved, this, &CTourInfoList::onTourGroupRemove);
    connect(m_add, &QToolButton::clicked, this, &CTourInfoList::onAddGroup);
    connect(m_delete, &QToolButton::clicked, this, &CTourInfoList::onGroupRemoved);
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, &CTourInfoList::onCloseEditGroupName);
    connect(m_tree, &QTreeView::doubleClicked, this, &CTourInfoList::onEditClicked);
    connect(m_tree, &QTreeView::pressed, this, &CTourInfoList::onCurrentChanged);
    connect(m_tree, &QTreeView::customContextMenuRequested, this, &CTourInfoList::ShowContextMenu);
    inner->addWidget(m_mainFrame);
    inner->addWidget(m_rightFrame);

    // The record has no initializer of its own, so its fields would hold random bytes until
    // cleared.
    std::memset(&m_group, 0, sizeof m_group);
    facade->loadTourGroups();

    // Each group added during the load selects itself and enables Delete, so both are set back
    // here to the root and to disabled.
    m_tree->setCurrentIndex(m_root->index());
    m_delete->setEnabled(false);
    Tesra_TourGroupInfo first;
    std::memset(&first, 0, sizeof first);
    // The root stays selected, yet the page already shows the projects of group 0 if the facade
    // has that group; otherwise the page is hidden.
    if (facade->getTourGroup(0, &first) > 0) {
        m_projects->initProjectData(0, RecordText::text(first.Name, sizeof first.Name));
        showProjects(true);
    } else {
        showProjects(false);
    }
}

CTourInfoList::~CTourInfoList() = default;

void CTourInfoList::showProjects(bool show)
{
    // Only the visibility changes. The page keeps its group and tiles, which lets
    // onCurrentChanged() show the same group again without loading it.
    m_projects->setVisible(show);
}

QStandardItem *CTourInfoList::groupItem(int group) const
{
    for (int i = 0; i < m_root->rowCount(); ++i) {
        QStandardItem *item = m_root->child(i);
        if (item && item->data(kGroupRole).toInt() == group)
            return item;
    }
    return nullptr;
}

void CTourInfoList::onTourGroupAdded(Tesra_TourGroupInfo group)
{
    const QString name = RecordText::text(group.Name, sizeof group.Name);
    // Moves the project page to the new group, so a later press on its row finds it already
    // loaded.
    m_projects->initProjectData(group.ID, name);
    auto *item = new QStandardItem(QIcon(skinPath() + QStringLiteral("/buttons/tourTask.png")), name);
    item->setData(group.ID, kGroupRole);
    item->setEditable(true);
    m_root->appendRow(item);
    m_tree->expandAll();
    m_tree->setCurrentIndex(item->index());
    // The new group is the selected one: its pane shows, as a press on it would.
    showProjects(true);
    // setCurrentIndex() does not emit pressed, so onCurrentChanged() does not run and the button
    // has to be enabled here.
    m_delete->setEnabled(true);
}

void CTourInfoList::onTourGroupRemove(int group)
{
    // For a group without a row nothing is removed, but the selection still returns to the root
    // and the projects are hidden.
    if (QStandardItem *item = groupItem(group))
        m_root->removeRow(item->row());
    m_tree->setCurrentIndex(m_root->index());
    showProjects(false);
}

void CTourInfoList::onAddGroup()
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // Numbering starts after the current count: with 3 groups the first try is "Tour Task 4", and
    // if that name is taken, 5 follows. With 255 groups the loop does not run at all, and nothing
    // is added and no message shown.
    for (int n = facade->getTourGroupCount(); n < kMaxGroups; ++n) {
        const QString name = QStringLiteral("%1 %2").arg(tr("Tour Task")).arg(n + 1);
        if (facade->tourGroupExists(name))
            continue;
        std::memset(&m_group, 0, sizeof m_group);
        RecordText::copy(m_group.Name, sizeof m_group.Name, name);
        // No row is made here; that is left to onTourGroupAdded().
        facade->appendTourGroup(&m_group);
        return;
    }
}

void CTourInfoList::onGroupRemoved()
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // showEvent() disables the page only at the moment it is shown. A tour may start while the
    // page is open, so the state is asked again here.
    if (facade->isTourRunning()) {
        showFancyMessage(tr("please stop tour first"));
        return;
    }
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid())
        return;
    const int group = current.data(kGroupRole).toInt();
    // The root carries -1 and cannot be removed.
    if (group < 0)
        return;
    facade->removeTourGroup(group);
}

void CTourInfoList::renameGroup(QStandardItem *item, const QString &name, bool refuseEmpty)
{
    // An unchanged name must leave before the checks, as tourGroupExists() would find the group's
    // own name and refuse it.
    if (name == m_nameBeforeEdit)
        return;
    QString refusal;
    // The first reason that applies is the one shown: 63 characters pass, while 64 are refused
    // before the facade is asked about duplicates.
    if (name.length() > kMaxNameLength)
        refusal = tr("Group Name length mast less than 64");
    else if (refuseEmpty && name.isEmpty())
        refusal = tr("Group Name length can not be empty");
    else if (CGlobalLogic::Instance()->tourGroupExists(name))
        refusal = tr("Group name is already exist");
    if (!refusal.isEmpty()) {
        // The refused text may already have been written to the model by the editor, so the item
        // is set back explicitly.
        item->setText(m_nameBeforeEdit);
        showFancyMessage(refusal);
        return;
    }
    const int group = item->data(kGroupRole).toInt();
    std::memset(&m_group, 0, sizeof m_group);
    m_group.ID = group;
    RecordText::copy(m_group.Name, sizeof m_group.Name, name);
    // A result of 0 means the facade did not take the change, so the tree must go back to the old
    // name as well.
    if (CGlobalLogic::Instance()->editTourGroup(group, &m_group) == 0) {
        item->setText(m_nameBeforeEdit);
        showFancyMessage(tr("Group name edit failed"));
        return;
    }
    showFancyMessage(tr("Group name edit success"));
    // Moves the reference on, so a second call with the same text returns at the top instead of
    // being refused as a duplicate.
    m_nameBeforeEdit = name;
    // Loads the page again to put the new name in its title; this also makes the renamed group the
    // one shown.
    m_projects->initProjectData(group, name);
}

void CTourInfoList::onGroupEdit(QStandardItem *item)
{
    if (!item || item->data(kGroupRole).toInt() < 0)
        return;
    renameGroup(item, item->data(Qt::EditRole).toString(), true);
}

void CTourInfoList::onCloseEditGroupName(QWidget *editor, QAbstractItemDelegate::EndEditHint)
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    bool ok = false;
    // The group's row is read from the editor's placeholder text, so the delegate has to put it
    // there: "2" means the third child of the root. Text that is not a number, or a row that does
    // not exist, ends the rename without a change.
    const int row = edit->placeholderText().toInt(&ok);
    QStandardItem *item = ok ? m_root->child(row) : nullptr;
    if (!item)
        return;
    // An empty name would leave a group nobody can tell apart: refused too.
    renameGroup(item, edit->text(), true);
}

void CTourInfoList::onEditClicked(const QModelIndex &index)
{
    if (!index.isValid() || index.data(kGroupRole).toInt() < 0)
        return;
    // Must be noted before the editor opens, since renameGroup() compares the new text with it and
    // falls back to it.
    m_nameBeforeEdit = index.data(Qt::DisplayRole).toString();
    m_tree->edit(index);
}

void CTourInfoList::onEdit()
{
    // The menu action brings no index along, so the tree's current row is the one edited.
    onEditClicked(m_tree->currentIndex());
}

void CTourInfoList::onCurrentChanged(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int group = index.data(kGroupRole).toInt();
    if (group < 0) {
        m_delete->setEnabled(false);
        showProjects(false);
        return;
    }
    showProjects(true);
    m_delete->setEnabled(true);
    // Pressing the group already shown keeps its tiles as they are; only a different group is
    // loaded.
    if (group != m_projects->currentGroup()) {
        Tesra_TourGroupInfo info;
        std::memset(&info, 0, sizeof info);
        if (CGlobalLogic::Instance()->getTourGroup(group, &info) > 0)
            m_projects->initProjectData(group, RecordText::text(info.Name, sizeof info.Name));
    }
}

void CTourInfoList::ShowContextMenu(const QPoint &pos)
{
    const QModelIndex index = m_tree->indexAt(pos);
    if (!index.isValid())
        return;
    QMenu menu(this);
    // The root offers only adding, and a group only editing and deleting. A click beside the rows
    // has already returned above.
    if (index.data(kGroupRole).toInt() < 0) {
        menu.addAction(tr("Add Group"), this, &CTourInfoList::onAddGroup);
    } else {
        menu.addAction(tr("Edit Group"), this, &CTourInfoList::onEdit);
        menu.addAction(tr("Delete"), this, &CTourInfoList::onGroupRemoved);
    }
    // The position is relative to the viewport, not to the tree widget, so the viewport does the
    // mapping. exec() returns only when the menu has closed, so the local menu object lives long
    // enough.
    menu.exec(m_tree->viewport()->mapToGlobal(pos));
}

void CTourInfoList::showEvent(QShowEvent *event)
{
    CDropWidget::showEvent(event);
    // Decided anew at each show, so a page disabled here becomes usable at a later show when no
    // tour is running.
    if (CGlobalLogic::Instance()->isTourRunning()) {
        setEnabled(false);
        showFancyMessage(tr("please stop tour first"));
    } else {
        setEnabled(true);
    }
}
