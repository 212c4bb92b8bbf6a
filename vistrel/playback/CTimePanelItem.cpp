/*
 * Stores a row's spans and paints them at positions asked from the axis it shares with the panel.
 * Times become seconds once, in makeSegment, so paintEvent only maps numbers to pixels and follows
 * each drag or zoom without touching the stored data. Without an axis the row paints nothing
 * beyond its frame.
 */
#include "CTimePanelItem.h"

#include "CTimeAxle.h"
#include "ui/ScaledPixels.h"

#include <QPainter>

#include <algorithm>

CTimePanelItem::CTimePanelItem(QWidget *parent)
    : QFrame(parent)
{
    setFixedHeight(scaledPixels(26));
    setMouseTracking(true);
}

CTimePanelItem::Segment CTimePanelItem::makeSegment(const QDateTime &begin, const QDateTime &end, const QColor &color)
{
    Segment segment { begin, end, color, 0, 0 };
    QDateTime shownEnd = end;
    // A span from 00:00:00 to 00:00:00 of one date is thus drawn as the whole day rather than as a
    // single instant. Only drawEnd changes; the segment's end keeps the time it was given.
    if (shownEnd.time() == QTime(0, 0))
        shownEnd = QDateTime(shownEnd.date(), QTime(23, 59, 59));
    segment.drawBegin = begin.toSecsSinceEpoch();
    segment.drawEnd = shownEnd.toSecsSinceEpoch();
    return segment;
}

void CTimePanelItem::addTime(const QDateTime &begin, const QDateTime &end, const QColor &color)
{
    m_segments.append(makeSegment(begin, end, color));
}

void CTimePanelItem::addHighlight(const QDateTime &begin, const QDateTime &end)
{
    m_highlights.append(makeSegment(begin, end, QColor(255, 235, 156, 255)));
}

void CTimePanelItem::setCurrentTime(const QDateTime &t)
{
    m_currentTime = t;
    update();
}

void CTimePanelItem::clear()
{
    m_currentTime = QDateTime();
    m_segments.clear();
    m_highlights.clear();
}

void CTimePanelItem::clearHighlight()
{
    m_highlights.clear();
}

void CTimePanelItem::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!m_axis)
        return;
    QPainter painter(this);
    painter.setOpacity(0.5);
    const int bottom = height() - 2;
    const int right = width();
    // Highlights come second, so at half opacity they tint the spans beneath them instead of being
    // hidden.
    for (const QVector<Segment> *list : { &m_segments, &m_highlights }) {
        for (const Segment &segment : *list) {
            const int left = m_axis->timeToX(segment.drawBegin);
            const int end = m_axis->timeToX(segment.drawEnd);
            // Spans off the row draw nothing; the rest are clipped here so a
            // far zoom does not hand the painter huge rectangles.
            if (end < 0 || left > right)
                continue;
            // In a row 600 pixels wide, a span from -4000 to 300 is filled from -1 to 300. Both
            // corners belong to the rectangle, so a span whose ends fall on the same pixel still
            // shows one pixel wide.
            painter.fillRect(
                QRect(QPoint(std::max(left, -1), 0), QPoint(std::min(end, right + 1), bottom)), segment.color);
        }
    }

    // Back to full opacity, or the marker would be as faint as the spans.
    painter.setOpacity(1);
    painter.setPen(m_markerColor);
    const QDateTime marker = markerTime();
    const int x = m_axis->timeToX(marker);
    painter.drawText(x, height() / 2, marker.time().toString(QStringLiteral("hh:mm:ss")));
    painter.drawLine(x, 0, x, height());
}

QDateTime CTimePanelItem::markerTime() const
{
    // Without an axis there is no date to fall back on, so the result may be an invalid time.
    if (m_currentTime.isValid() || !m_axis)
        return m_currentTime;
    // No time yet: the marker stands at 00:00:01 of the axis's date.
    return QDateTime(m_axis->centreTime().date(), QTime(0, 0, 1));
}
