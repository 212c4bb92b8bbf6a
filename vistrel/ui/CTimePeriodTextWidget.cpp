/*
 * Draws the hour ruler from sizes fixed in the constructor; only the spacing follows the widget's
 * width, and it is worked out afresh at each paint.
 */
#include "CTimePeriodTextWidget.h"

#include "core/CMainIni.h"
#include "ui/ScaledPixels.h"

#include <QFont>
#include <QPainter>

CTimePeriodTextWidget::CTimePeriodTextWidget(QWidget *parent)
    : CTimePeriodTextWidget(parent, true)
{ }

CTimePeriodTextWidget::CTimePeriodTextWidget(QWidget *parent, bool scaleFont)
    : QWidget(parent)
    , m_scaleFont(scaleFont)
    , m_labelWidth(scaledPixels(12))
    , m_labelHeight(scaledPixels(12))
    , m_leftMargin(m_labelWidth / 2)
    , m_rightMargin(m_labelWidth / 2)
    , m_tickLength(scaledPixels(8))
{ }

int CTimePeriodTextWidget::markX(int i) const
{
    const int usable = width() - m_leftMargin - m_rightMargin;
    // Multiplying before dividing keeps rounding errors from adding up. With 480 usable pixels and
    // a margin of 6, mark 1 is at 16 and mark 48 at 486.
    return m_leftMargin + i * usable / 48;
}

void CTimePeriodTextWidget::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        // Light, as weight 25 was on the old scale.
        QFont font(QFont().family(), 9, QFont::Light, false);
        // Point sizes may be fractional: a scale of 1.25 gives 11.25.
        if (m_scaleFont)
            font.setPointSizeF(9 * CMainIni::getScale());
        painter.setFont(font);
        const int usable = width() - m_leftMargin - m_rightMargin;
        for (int i = 0; i <= 48; ++i) {
            const int x = m_leftMargin + i * usable / 48;
            if (i % 2 == 0) {
                // Starts half a label width left of the tick, which centres the number over it.
                const QRect label(i * usable / 48, 0, m_labelWidth, m_labelHeight);
                painter.drawText(label, Qt::AlignCenter, QString::number(i / 2));
                painter.drawLine(x, m_labelHeight, x, m_labelHeight + m_tickLength);
            } else {
                // Half-hour ticks start lower but end level with the long ones.
                painter.drawLine(x, m_labelHeight + m_tickLength / 2, x, m_labelHeight + m_tickLength);
            }
        }
    }
    QWidget::paintEvent(event);
}
