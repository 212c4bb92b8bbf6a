// A title of the drawer box: a checkable bar that binds the page below it.
// A left press emits pressed(item) and does not toggle the item itself; the
// box decides what opens.
#pragma once

#include "CMyToolButton.h"

class CDrawerBoxItem : public CMyToolButton
{
    Q_OBJECT

public:
    // A titled item bound to the page: checkable, 25 x scale high.
    CDrawerBoxItem(const QString &title, QWidget *page);
    explicit CDrawerBoxItem(QWidget *parent = nullptr);

    void setTextAlignment(Qt::Alignment alignment);
    Qt::Alignment textAlignment() const { return m_titleAlignment; }

Q_SIGNALS:
    void pressed(CDrawerBoxItem *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Alignment m_titleAlignment = Qt::AlignCenter;
};
