/*
 * Paints a text bubble with an arrow from four values that the setters store and paintEvent reads.
 * Each of these setters asks for a repaint, while the text lives in a child label that draws
 * itself on top of the bubble.
 */
#include "CArrowWidget.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

CArrowWidget::CArrowWidget(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setColor(Qt::gray);
    shadow->setBlurRadius(15);
    setGraphicsEffect(shadow);

    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    // The 15 at the edges leaves room for the shadow's blur radius of 15; the 25 on top adds the
    // default arrow height of 10.
    layout->setContentsMargins(15, 25, 15, 15);
    layout->addWidget(m_label);
}

void CArrowWidget::setArrowStart(int x)
{
    m_start = x;
    update();
}

void CArrowWidget::setArrowSize(int width, int height)
{
    m_arrowWidth = width;
    m_arrowHeight = height;
    update();
}

void CArrowWidget::setArrowSide(int side)
{
    m_side = side;
    update();
}

void CArrowWidget::setText(const QString &text)
{
    m_label->setText(text);
}

QString CArrowWidget::text() const
{
    return m_label->text();
}

// A mouse event arrives accepted and QWidget's own handler would ignore it, so the empty body is
// what stops it here.
void CArrowWidget::mousePressEvent(QMouseEvent *) { }

void CArrowWidget::paintEvent(QPaintEvent *)
{
    // With the defaults (start 50, width 15, height 10) a top arrow has the points (50, 25), (57,
    // 15) and (65, 25), its base on the bubble's upper edge at y = 25. The start matters only to
    // top and bottom arrows, and an unknown side paints nothing.
    const int s = m_start;
    const int w = m_arrowWidth;
    const int h = m_arrowHeight;
    QPolygon triangle;
    switch (m_side) {
    case Left:
        triangle << QPoint(h + 3, 43) << QPoint(8, w / 2 + 48) << QPoint(h + 3, w + 39);
        break;
    case Right:
        triangle << QPoint(115, 40) << QPoint(h + 116, w / 2 + 48) << QPoint(115, w + 39);
        break;
    case Top:
        triangle << QPoint(s, h + 15) << QPoint(s + w / 2, 15) << QPoint(s + w, h + 15);
        break;
    case Bottom:
        triangle << QPoint(s, 65) << QPoint(s + w / 2, h + 65) << QPoint(s + w, 65);
        break;
    default:
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(15, h + 15, width() - 30, height() - 30 - h), 5, 5);
    path.addPolygon(QPolygonF(triangle));
    // The default odd-even rule would leave a hole where arrow and bubble overlap.
    path.setFillRule(Qt::WindingFill);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawPath(path);
}
