// An accordion: a column of titles (CDrawerBoxItem), each followed by its
// page. Pressing a title opens its page and closes the page that was open
// (one-open mode), or toggles it alone (multi-open). A new box has no current
// item and every page hidden.
//
// Items and pages become children of the box. removeItem deletes the item but
// leaves its page alive (out of the column, still a child of the box).
#pragma once

#include "CDrawerBoxItem.h"

#include <QFrame>
#include <QLayout>
#include <QList>
#include <QMap>

class QVBoxLayout;

class CDrawerBox : public QFrame
{
    Q_OBJECT

public:
    explicit CDrawerBox(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    CDrawerBoxItem *addItem(const QString &title, QWidget *page);
    void addItem(CDrawerBoxItem *item);
    void removeItem(CDrawerBoxItem *item);
    int currentIndex() const;
    CDrawerBoxItem *currentItem() const { return m_currentItem; }
    QWidget *currentPage() const { return m_currentPage; }
    QList<CDrawerBoxItem *> items() const { return m_items; }
    void setMultiOpen(bool on) { m_multiOpen = on; }
    void setLayoutAlignment(Qt::Alignment alignment);
    // For items added later.
    void setItemTextAlignment(Qt::Alignment alignment) { m_itemAlignment = alignment; }
    void setSizeConstraint(QLayout::SizeConstraint constraint);

public Q_SLOTS:
    // A negative index in one-open mode closes the current item's page and
    // keeps it current; an index past the last item does nothing.
    virtual void setCurrentItem(int index);
    virtual void setCurrentItem(CDrawerBoxItem *item);

Q_SIGNALS:
    void currentItemChanging(CDrawerBoxItem *item);
    void currentItemChanging(int index);
    void currentItemChanged(CDrawerBoxItem *item);
    void currentItemChanged(int index);

private:
    void placeItem(CDrawerBoxItem *item);
    // The page of the item at index i is kept under the key i + 1.
    void rekeyPages();

    QVBoxLayout *m_layout = nullptr;
    QList<CDrawerBoxItem *> m_items;
    QMap<int, QWidget *> m_pages;
    CDrawerBoxItem *m_currentItem = nullptr;
    QWidget *m_currentPage = nullptr;
    bool m_multiOpen = false;
    Qt::Alignment m_itemAlignment = Qt::AlignCenter;
};
