/*
 * Keeps each item's identifiers and check flag in its user data and rewrites icon and data
 * together through setItemState, so the two agree. Clicks from the closed box and the open list
 * both reach toggleItem. Flipping the select-all item emits checkedStateChange, which the box
 * itself handles by setting the other items.
 */
#include "CCheckCombox.h"

#include "ui/CSkinManager.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QIcon>
#include <QMouseEvent>
#include <QStringList>

namespace {

const QString kSelectAll = QStringLiteral("-100");

QIcon markIcon(bool checked)
{
    return QIcon(skinPath() + (checked ? QStringLiteral("/icons/check.png") : QStringLiteral("/icons/uncheck.png")));
}

// Identifiers 3 and 7, checked, give "3:7:1". Readers split at the colons and take the parts by
// position.
QString markData(const QString &first, const QString &second, bool checked)
{
    return QStringLiteral("%1:%2:%3").arg(first, second, checked ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

CCheckCombox::CCheckCombox(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &CCheckCombox::checkedStateChange, this, &CCheckCombox::onCheckedStateChange);
}

void CCheckCombox::addCheckItem(const QString &text, bool checked, int first, int second)
{
    addItem(markIcon(checked), text, markData(QString::number(first), QString::number(second), checked));
}

void CCheckCombox::setItemState(int index, const QString &first, const QString &second, bool checked)
{
    setItemIcon(index, markIcon(checked));
    setItemData(index, markData(first, second, checked), Qt::UserRole);
}

void CCheckCombox::toggleItem(int index)
{
    if (index < 0 || index >= count())
        return;
    const QStringList fields = itemData(index, Qt::UserRole).toString().split(QLatin1Char(':'));
    const QString first = fields.value(0);
    const QString second = fields.value(1);
    const bool selectAll = first == kSelectAll && second == kSelectAll;
    const bool checked = fields.value(2).toInt() != 0;
    // The item's own mark is set before the signal goes out, so listeners already find it in its
    // new state.
    setItemState(index, first, second, !checked);
    if (selectAll)
        Q_EMIT checkedStateChange(index, !checked);
}

void CCheckCombox::setItemChecked(int index, bool checked)
{
    if (index < 0 || index >= count())
        return;
    const QStringList fields = itemData(index, Qt::UserRole).toString().split(QLatin1Char(':'));
    setItemState(index, fields.value(0), fields.value(1), checked);
}

void CCheckCombox::onCheckedStateChange(int, bool bChecked)
{
    for (int i = 0; i < count(); ++i) {
        const QStringList fields = itemData(i, Qt::UserRole).toString().split(QLatin1Char(':'));
        // Skips the select-all item, which toggleItem has set. The rest go through setItemState,
        // which emits nothing, so the signal can't loop back here.
        if (fields.value(0) == kSelectAll && fields.value(1) == kSelectAll)
            continue;
        setItemState(i, fields.value(0), fields.value(1), bChecked);
    }
}

void CCheckCombox::mousePressEvent(QMouseEvent *event)
{
    if (event->position().x() <= iconSize().width()) {
        // With no current item the index is -1 and toggleItem does nothing.
        toggleItem(currentIndex());
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void CCheckCombox::hidePopup()
{
    // Whatever asks the open list to close, the pointer decides: over the
    // icon column the picked row is flipped and the list stays. (Hiding the
    // box also calls this with no list shown: nothing is flipped then.)
    const int x = QCursor::pos().x() - mapToGlobal(QPoint(0, 0)).x();
    const bool listShown = view() && view()->isVisible();
    // A pointer left of the box gives a negative x and must not count as the icon column.
    if (listShown && x >= 0 && x <= iconSize().width()) {
        const int row = view()->currentIndex().row();
        toggleItem(row);
        // Leaving without the base call is what keeps the list open.
        return;
    }
    QComboBox::hidePopup();
}
