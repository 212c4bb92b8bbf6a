/*
 * Keeps a column of title items with their pages and decides which page is open. Adding an item
 * places it above its page and connects its press to setCurrentItem, which moves the open state
 * from the old item to the new one. The item list gives the order, and the page map is keyed by
 * position in that list, so the two have to change together.
 */
#include "CDrawerBox.h"

#include "CDrawerBoxItem.h"

#include <QVBoxLayout>

CDrawerBox::CDrawerBox(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("CDrawerBox"));
    m_layout = new QVBoxLayout(this);
    m_layout->setAlignment(Qt::AlignTop);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

QSize CDrawerBox::sizeHint() const
{
    return QSize(200, 200);
}

CDrawerBoxItem *CDrawerBox::addItem(const QString &title, QWidget *page)
{
    auto *item = new CDrawerBoxItem(title, page);
    addItem(item);
    return item;
}

void CDrawerBox::addItem(CDrawerBoxItem *item)
{
    if (!item)
        return;
    placeItem(item);
    // The cast chooses between the two setCurrentItem overloads. The slot is virtual, so a
    // subclass's override receives the press.
    connect(item, &CDrawerBoxItem::pressed, this,
        static_cast<void (CDrawerBox::*)(CDrawerBoxItem *)>(&CDrawerBox::setCurrentItem));
}

void CDrawerBox::placeItem(CDrawerBoxItem *item)
{
    item->setTextAlignment(m_itemAlignment);
    m_layout->addWidget(item);
    m_items.append(item);
    if (QWidget *page = item->page()) {
        // The item is already appended, so the size equals its index + 1: the first item's page
        // gets key 1. An item without a page leaves its key out, and the lookup then yields null.
        m_pages.insert(static_cast<int>(m_items.size()), page);
        m_layout->addWidget(page);
        page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        page->hide();
    }
}

void CDrawerBox::rekeyPages()
{
    m_pages.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        if (QWidget *page = m_items.at(i)->page())
            m_pages.insert(i + 1, page);
    }
}

void CDrawerBox::removeItem(CDrawerBoxItem *item)
{
    if (!item || !m_items.contains(item))
        return;
    m_layout->removeWidget(item);
    m_items.removeOne(item);
    if (QWidget *page = item->page())
        m_layout->removeWidget(page);
    // The keys follow the positions: without this the items after the removed
    // one would open their neighbour's page.
    rekeyPages();
    // Cleared before the delete, so neither pointer outlives the item it belongs to.
    if (item == m_currentItem) {
        m_currentItem = nullptr;
        m_currentPage = nullptr;
    }
    delete item;
}

int CDrawerBox::currentIndex() const
{
    return m_currentItem ? static_cast<int>(m_items.indexOf(m_currentItem)) : -1;
}

void CDrawerBox::setLayoutAlignment(Qt::Alignment alignment)
{
    m_layout->setAlignment(alignment);
}

void CDrawerBox::setSizeConstraint(QLayout::SizeConstraint constraint)
{
    m_layout->setSizeConstraint(constraint);
}

void CDrawerBox::setCurrentItem(int index)
{
    if (index >= 0) {
        if (index < m_items.size())
            setCurrentItem(m_items.at(index));
        return;
    }
    if (!m_multiOpen && m_currentItem)
        m_currentItem->setChecked(false);
}

void CDrawerBox::setCurrentItem(CDrawerBoxItem *item)
{
    if (!item || !m_items.contains(item))
        return;
    // Multi-open mode leaves the current item and page as they are and emits none of the four
    // signals here.
    if (m_multiOpen) {
        item->setChecked(!item->isChecked());
        return;
    }
    // These two carry the item being left, so the first opening reports null and -1. Pressing the
    // current item again runs the whole sequence: its page is hidden, shown again and all four
    // signals go out.
    Q_EMIT currentItemChanging(m_currentItem);
    Q_EMIT currentItemChanging(currentIndex());
    if (m_currentItem)
        m_currentItem->setChecked(false);
    if (m_currentPage)
        m_currentPage->hide();
    m_currentItem = item;
    const int index = static_cast<int>(m_items.indexOf(item));
    m_currentPage = m_pages.value(index + 1, nullptr);
    item->setChecked(true);
    if (m_currentPage)
        m_currentPage->show();
    Q_EMIT currentItemChanged(item);
    Q_EMIT currentItemChanged(index);
}
