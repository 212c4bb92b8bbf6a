// A checkable tool button that can bind a page widget: the page is shown
// while the button is checked and hidden otherwise. Optionally it paints
// itself from four state images (setStateImages).
#pragma once

#include <QBrush>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <QVariant>

class CMyToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CMyToolButton(const QString &text = QString(), QWidget *parent = nullptr);

    // The page follows the button's clicks and checked state; not owned.
    void setPage(QWidget *page);
    QWidget *page() const { return m_page; }
    // Cuts the rectangle out of each image file; an empty or unreadable
    // normal image leaves the button as it is.
    void setStateImages(const QString &normalFile, const QString &pressedFile, const QString &hoverFile,
        const QString &disabledFile, const QRect &rect);
    QVariant itemData(int key) const { return m_itemData.value(key); }
    void setItemData(int key, const QVariant &value) { m_itemData.insert(key, value); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;

private:
    void useImage(const QPixmap &image);

    QPointer<QWidget> m_page;
    QMetaObject::Connection m_pageConnection;
    QMap<int, QVariant> m_itemData;
    bool m_imageMode = false;
    QPixmap m_normal;
    QPixmap m_hover;
    QPixmap m_pressed;
    QPixmap m_disabled;
    QBrush m_brush;
};
