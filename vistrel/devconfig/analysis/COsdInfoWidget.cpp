#include "COsdInfoWidget.h"

#include "OverlayLayout.h"
#include "OverlayTextWidgets.h"
#include "core/CMainIni.h"
#include "core/RecordText.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

using namespace overlay_layout;

COsdInfoWidget::COsdInfoWidget(QWidget *parent)
    : QWidget(parent)
{
    m_label = overlay_text::setUpTextWidget(this);
}

QString COsdInfoWidget::line(int index) const
{
    if (index < 0 || index >= kOsdLineCount)
        return {};
    return RecordText::text(m_block.data() + osdLine(index), kOsdLineSize);
}

void COsdInfoWidget::setOsdLines(int x, int y, int width, int height, int count, const char *block)
{
    if (block)
        std::memcpy(m_block.data(), block, m_block.size());
    m_count = std::clamp(count, 0, kOsdLineCount);
    m_minX = x;
    m_minY = y;
    m_areaWidth = width;
    m_areaHeight = height;
    // The first line longer (in bytes) than every line before it; empty
    // lines never replace the label's text.
    int longest = 0;
    for (int i = 0; i < m_count; ++i) {
        const QByteArray bytes = RecordText::bytes(m_block.data() + osdLine(i), kOsdLineSize);
        if (bytes.size() > longest) {
            longest = int(bytes.size());
            m_label->setText(QString::fromUtf8(bytes));
        }
    }
    m_maxX = x + width - this->width();
    m_maxY = y + height - this->height();
    m_pressGeometry = geometry();
    m_anchor = m_pressGeometry.topLeft();
    update();
}

void COsdInfoWidget::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.setFont(overlay_text::widgetFont());
        const QFontMetrics metrics = painter.fontMetrics();
        const float s = CMainIni::getScale();
        const int band = static_cast<int>(24 * s);
        for (int p = 0; p < m_count; ++p) {
            const QString text = line(p);
            const int w = (metrics.horizontalAdvance(text) + 7) / 8 * 8;
            painter.drawText(QRect(0, static_cast<int>(24 * s * p), w, band), Qt::AlignLeft | Qt::AlignTop, text);
        }
    }
    QWidget::paintEvent(event);
}

void COsdInfoWidget::enterEvent(QEnterEvent *event)
{
    setCursor(Qt::SizeAllCursor);
    QWidget::enterEvent(event);
}

void COsdInfoWidget::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void COsdInfoWidget::mousePressEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        m_dragging = true;
        m_anchor = event->globalPosition().toPoint();
        m_pressGeometry = geometry();
    }
    event->accept();
}

void COsdInfoWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint p = m_pressGeometry.topLeft() + (event->globalPosition().toPoint() - m_anchor);
    move(overlay_text::clampDragged(p.x(), m_minX, m_maxX), overlay_text::clampDragged(p.y(), m_minY, m_maxY));
}

void COsdInfoWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    m_pressGeometry = geometry();
    m_anchor = m_pressGeometry.topLeft();
    event->accept();
}
