/*
 * Draws a flat title bar and turns a left press into a signal that carries the item itself, so
 * that its receiver can tell which title was pressed. The bar is painted entirely here, from the
 * palette's button colour.
 */
#include "CDrawerBoxItem.h"

#include "ScaledPixels.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>

CDrawerBoxItem::CDrawerBoxItem(const QString &title, QWidget *page)
    : CMyToolButton(title, nullptr)
{
    setPage(page);
    setAttribute(Qt::WA_Hover, true);
    setCheckable(true);
    setFixedHeight(scaledPixels(25));
    setObjectName(QStringLiteral("DrawerBoxItem"));
}

CDrawerBoxItem::CDrawerBoxItem(QWidget *parent)
    : CMyToolButton(QString(), parent)
{ }

void CDrawerBoxItem::setTextAlignment(Qt::Alignment alignment)
{
    m_titleAlignment = alignment;
    update();
}

// The base class is not called, so the usual button handling neither toggles the item nor emits
// its own signals; the checked state changes through setChecked.
void CDrawerBoxItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT pressed(this);
}

void CDrawerBoxItem::paintEvent(QPaintEvent *)
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QRect r = option.rect;

    QColor base(230, 230, 230);
    const QBrush button = palette().brush(QPalette::Button);
    // A gradient or texture brush has no single colour to shade from, so the light grey stays in
    // use for those.
    if (button.style() == Qt::SolidPattern)
        base = button.color();

    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, base.lighter(102));
    gradient.setColorAt(1, base.darker(106));
    painter.setBrush(gradient);
    painter.drawRect(r);
    painter.setPen(base.lighter(130));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.setPen(base.darker(150));
    painter.drawLine(r.bottomLeft(), r.bottomRight());

    // The text area starts 18 pixels in and ends 4 before the right edge: a bar 200 wide gives x =
    // 18 and width 178.
    style()->drawItemText(&painter, QRect(r.left() + 18, r.top(), r.width() - 22, r.height()),
        static_cast<int>(m_titleAlignment), palette(), isEnabled(), text(), QPalette::ButtonText);
}
