/*
 * Draws the OSD lines of one block as a single draggable widget. setOsdLines copies the block,
 * picks the label text that gives the widget its width, then sets the drag area and anchor;
 * paintEvent draws from the private copy, so the caller's buffer need not outlive the call.
 */
#include "COsdInfoWidget.h"

#include "OverlayLayout.h"
#include "OverlayTextWidgets.h"
#include "core/RecordText.h"
#include "ui/ScaledPixels.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cstring>

using namespace overlay_layout;

COsdInfoWidget::COsdInfoWidget(QWidget *parent)
    : COverlayTextWidget(parent)
{ }

QString COsdInfoWidget::line(int index) const
{
    if (index < 0 || index >= kOsdLineCount)
        return {};
    return RecordText::text(m_block.data() + osdLine(index), kOsdLineSize);
}

void COsdInfoWidget::setOsdLines(int x, int y, int width, int height, int count, const char *block)
{
    // A null block keeps the lines already held, so a caller can change the area alone.
    if (block)
        std::memcpy(m_block.data(), block, m_block.size());
    m_count = std::clamp(count, 0, kOsdLineCount);
    // The first line longer (in bytes) than every line before it; empty
    // lines never replace the label's text.
    int longest = 0;
    for (int i = 0; i < m_count; ++i) {
        const QByteArray bytes = RecordText::bytes(m_block.data() + osdLine(i), kOsdLineSize);
        if (bytes.size() > longest) {
            longest = int(bytes.size());
            label()->setText(QString::fromUtf8(bytes));
        }
    }
    setDragArea(x, y, width, height);
    resetAnchor();
    update();
}

void COsdInfoWidget::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before the base class handles the same event.
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.setFont(overlay_text::widgetFont());
        const QFontMetrics metrics = painter.fontMetrics();
        const int band = scaledPixels(24);
        for (int p = 0; p < m_count; ++p) {
            const QString text = line(p);
            // Rounds the width up to a multiple of 8: 61 pixels become 68 / 8 * 8 = 64.
            const int w = (metrics.horizontalAdvance(text) + 7) / 8 * 8;
            painter.drawText(QRect(0, scaledPixels(24 * p), w, band), Qt::AlignLeft | Qt::AlignTop, text);
        }
    }
    QWidget::paintEvent(event);
}
