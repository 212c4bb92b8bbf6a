/*
 * Reads the group list again for each editor, picks the entry whose text equals the cell's, and on
 * commit writes that entry's name and ID back together, so the two roles agree.
 */
#include "CItemCBGroupDelegate.h"

#include "core/CGlobalLogic.h"

#include <QComboBox>

#include <vector>

CItemCBGroupDelegate::CItemCBGroupDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

QWidget *CItemCBGroupDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    std::vector<Tesra_DeviceGroupInfo> groups(128);
    int count = static_cast<int>(groups.size());
    CGlobalLogic::Instance()->getGroupList(groups.data(), &count);
    // count goes in as the capacity, 128, and comes back as the number of entries to show; the
    // second test keeps the loop inside the vector if it comes back larger.
    for (int i = 0; i < count && i < static_cast<int>(groups.size()); ++i) {
        const Tesra_DeviceGroupInfo &group = groups[size_t(i)];
        const QString stored = QString::fromLocal8Bit(group.Name, int(qstrnlen(group.Name, sizeof(group.Name))));
        const QString name = group.ID == 0 ? tr("Default Group") : stored;
        combo->addItem(name, group.ID);
    }
    return combo;
}

void CItemCBGroupDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    // Text that matches no entry gives -1, which leaves the combo without a selection.
    combo->setCurrentIndex(
        combo->findText(index.data(Qt::DisplayRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void CItemCBGroupDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    model->setData(index, combo->currentText(), Qt::DisplayRole);
    model->setData(index, combo->currentData().toInt(), GroupIdRole);
}

void CItemCBGroupDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
