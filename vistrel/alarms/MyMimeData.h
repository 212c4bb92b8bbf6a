// The e-map's drag data: a channel key under "id" (the page's channel drag)
// or a list item's text (CListWidgetWithDrag). It claims the formats "mydata"
// and "id" whether or not data is stored under them.
#pragma once

#include <QMimeData>
#include <QStringList>

class QListWidgetItem;

class MyMimeData : public QMimeData
{
    Q_OBJECT

public:
    MyMimeData();

    bool hasFormat(const QString &mimetype) const override;
    void setListItem(QListWidgetItem *item) { m_item = item; }
    QListWidgetItem *listItem() const { return m_item; }

private:
    QListWidgetItem *m_item = nullptr;
    QStringList m_formats;
};
