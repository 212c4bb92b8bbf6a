// A list widget that drags its current item as MyMimeData (the item's text
// and the item itself), with the item's icon as the drag picture.
#pragma once

#include "CMyListWidgetItem.h"

#include <QListWidget>
#include <QPoint>

class CListWidgetWithDrag : public QListWidget
{
    Q_OBJECT

public:
    explicit CListWidgetWithDrag(QWidget *parent = nullptr);

    void startItemDrag();

Q_SIGNALS:
    void itemRclicked(CMyListWidgetItem *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint m_pressPos;
};
