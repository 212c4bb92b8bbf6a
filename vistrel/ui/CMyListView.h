// A list view that reports presses of the right button alone on an item
// (rightClicked with the item, which the press made current).
#pragma once

#include <QListView>

class CMyListView : public QListView
{
    Q_OBJECT

public:
    explicit CMyListView(QWidget *parent = nullptr);

Q_SIGNALS:
    void rightClicked(const QModelIndex &index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
