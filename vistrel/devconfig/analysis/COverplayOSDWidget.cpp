#include "COverplayOSDWidget.h"

#include "OverlayTextWidgets.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

COverplayOSDWidget::COverplayOSDWidget(QWidget *parent, int kind)
    : QWidget(parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("OverPlayOSDLabel"));
    m_label = overlay_text::setUpTextWidget(this);
}

void COverplayOSDWidget::setText(const QString &text)
{
    m_text = text;
    m_label->setText(text);
}

void COverplayOSDWidget::setBoundsAndText(int x, int y, int width, int height, const QString &text)
{
    m_minX = x;
    m_minY = y;
    m_areaWidth = width;
    m_areaHeight = height;
    m_maxX = x + width - this->width();
    m_maxY = y + height - this->height();
    setText(text);
    m_pressGeometry = geometry();
    m_anchor = m_pressGeometry.topLeft();
    update();
}

QFont COverplayOSDWidget::labelFont() const
{
    return QFont(m_label->font().family());
}

void COverplayOSDWidget::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.setFont(overlay_text::widgetFont());
        const int tw = QFontMetrics(m_label->font()).horizontalAdvance(m_text);
        painter.drawText(QRect(0, 0, tw, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }
    QWidget::paintEvent(event);
}

void COverplayOSDWidget::enterEvent(QEnterEvent *event)
{
    setCursor(Qt::SizeAllCursor);
    QWidget::enterEvent(event);
}

void COverplayOSDWidget::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void COverplayOSDWidget::mousePressEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        m_dragging = true;
        m_anchor = event->globalPosition().toPoint();
        m_pressGeometry = geometry();
    }
    event->accept();
}

void COverplayOSDWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint p = m_pressGeometry.topLeft() + (event->globalPosition().toPoint() - m_anchor);
    move(overlay_text::clampDragged(p.x(), m_minX, m_maxX), overlay_text::clampDragged(p.y(), m_minY, m_maxY));
}

void COverplayOSDWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    m_pressGeometry = geometry();
    m_anchor = m_pressGeometry.topLeft();
    event->accept();
}
