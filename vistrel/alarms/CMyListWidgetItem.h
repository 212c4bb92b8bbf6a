// The item type of CListWidgetWithDrag's signals.
#pragma once

#include <QListWidgetItem>

class CMyListWidgetItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
};
