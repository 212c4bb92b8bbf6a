/*
 * Paints one line of overlay text itself and keeps the same string in the base class's label,
 * whose font measures the line's width.
 */
#include "COverplayOSDWidget.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

COverplayOSDWidget::COverplayOSDWidget(QWidget *parent, int kind)
    : COverlayTextWidget(parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("OverPlayOSDLabel"));
}

void COverplayOSDWidget::setText(const QString &text)
{
    m_text = text;
    label()->setText(text);
}

void COverplayOSDWidget::setBoundsAndText(int x, int y, int width, int height, const QString &text)
{
    setDragArea(x, y, width, height);
    setText(text);
    resetAnchor();
    update();
}

QFont COverplayOSDWidget::labelFont() const
{
    // Only the family is taken over; size, weight and style are QFont's defaults.
    return QFont(label()->font().family());
}

void COverplayOSDWidget::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base paintEvent runs.
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.setFont(overlay_text::widgetFont());
        const int tw = QFontMetrics(label()->font()).horizontalAdvance(m_text);
        painter.drawText(QRect(0, 0, tw, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }
    QWidget::paintEvent(event);
}
