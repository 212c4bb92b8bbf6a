#include "CTimeAxle.h"

#include "core/CMainIni.h"
#include "ui/CSkinManager.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kDaySeconds = 86400;

// Seconds to add to a time of day, kept inside one day so QTime never
// overflows however far the labels run.
int wrapSeconds(qint64 seconds)
{
    return int(seconds % kDaySeconds);
}

} // namespace

CTimeAxle::CTimeAxle(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("TimeAxle"));
    setMouseTracking(true);
    m_margin = double(fontMetrics().horizontalAdvance(QStringLiteral("00:00")) / 2);
    m_anchor = QDateTime(QDate::currentDate(), QTime(12, 0));
    setCentreTime(m_anchor);
    m_width = std::max(1.0, width() - 2 * m_margin);
    updateScale(false);
}

double CTimeAxle::correction(double p) const
{
    if (p == 0 || m_tickSpacing == 0)
        return 0;
    const double n = std::floor(p / m_tickSpacing);
    return n * m_tickStep - m_secsPerPixel * n * m_tickSpacing;
}

double CTimeAxle::pixelsToSeconds(double p) const
{
    if (p == 0 || m_tickSpacing == 0)
        return p * m_secsPerPixel;
    // p * seconds per pixel + correction(p), summed so that a label position
    // (a whole number of tick spacings) gives its tick steps exactly.
    const double n = std::floor(p / m_tickSpacing);
    return n * m_tickStep + (p - n * m_tickSpacing) * m_secsPerPixel;
}

void CTimeAxle::setCentreTime(const QDateTime &t)
{
    m_centreTime = t;
    m_centreSecs = t.toSecsSinceEpoch();
}

int CTimeAxle::timeToX(const QDateTime &t) const
{
    QDateTime time = t;
    if (!time.isValid())
        time = QDateTime(m_centreTime.date(), t.time().isValid() ? t.time() : QTime(0, 0));
    return timeToX(time.toSecsSinceEpoch());
}

int CTimeAxle::timeToX(qint64 secsSinceEpoch) const
{
    const double secs = double(secsSinceEpoch - m_centreSecs);
    return int(secs / m_secsPerPixel + m_centre + m_margin - 3);
}

QDateTime CTimeAxle::xToTime(int x) const
{
    const double d = x - m_centre - m_dragOffset - m_margin + 1;
    return m_anchor.addSecs(qint64(pixelsToSeconds(d)));
}

void CTimeAxle::drag(double dx)
{
    m_dragOffset = int(m_dragOffset + dx);
    m_dragCorrection = correction(m_dragOffset);
    setCentreTime(m_anchor.addSecs(qint64(-pixelsToSeconds(m_dragOffset))));
    update();
}

void CTimeAxle::zoomOut()
{
    if (m_span == kWidestSpan)
        return;
    m_span *= 2;
    m_tickStep *= 2;
    updateScale(true);
    m_dragOffset /= 2;
    update();
}

void CTimeAxle::zoomIn()
{
    if (m_span == kNarrowestSpan)
        return;
    m_span /= 2;
    m_tickStep /= 2;
    updateScale(true);
    m_dragOffset *= 2;
    update();
}

void CTimeAxle::setDate(const QDate &d)
{
    m_anchor.setDate(d);
    QDateTime centre = m_centreTime;
    centre.setDate(d);
    setCentreTime(centre);
    update();
}

void CTimeAxle::updateScale(bool repaint)
{
    m_centre = std::floor(m_width / 2 + 0.5);
    // At least one pixel between labels, or painting would never leave the
    // first label on a very narrow axis.
    m_tickSpacing = std::max(1, int(m_width / 12 + 0.5));
    m_secsPerPixel = m_span / m_width;
    if (repaint)
        update();
}

void CTimeAxle::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Narrower than its margins the axis still maps one pixel.
    m_width = std::max(1.0, width() - 2 * m_margin);
    updateScale(false);
}

void CTimeAxle::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    const double s = CMainIni::getScale();
    QPainter painter(this);
    painter.setPen(skinColor(SkinTitleTextColor));
    painter.translate(0, 15 * s);
    const QDateTime shown(m_anchor.date(), m_centreTime.time());
    painter.drawText(int(m_centre - 40 * s), 0, shown.toString(QStringLiteral("yyyy-MM-dd")));
    painter.translate(0, 15 * s);

    const int tickTop = int(6 * s);
    const int tickBottom = int(10 * s);
    const qint64 step = qint64(m_tickStep);
    const double labelWidth = 2 * m_margin + 2;
    const QString format = QStringLiteral("hh:mm");
    auto drawLabel = [&](const QTime &t, double labelX) {
        painter.drawText(int(labelX), 0, t.toString(format));
        const int tickX = int(labelX + m_margin - 1);
        painter.drawLine(tickX, tickTop, tickX, tickBottom);
        return tickX;
    };

    // Rightward from the anchor. Labels wholly left of the strip are skipped
    // in one step: drawing them would be clipped anyway.
    QTime t = m_anchor.time();
    double labelX = int(m_dragOffset + m_centre);
    if (labelX + labelWidth < 0) {
        const qint64 skip = qint64((-labelWidth - labelX) / m_tickSpacing);
        labelX += double(skip) * m_tickSpacing;
        t = t.addSecs(wrapSeconds(skip * step));
    }
    int tickX = 0;
    while (tickX < width()) {
        tickX = drawLabel(t, labelX);
        t = t.addSecs(wrapSeconds(step));
        labelX += m_tickSpacing;
    }

    // Leftward from the anchor again; the anchor label is drawn twice.
    t = m_anchor.time();
    labelX = int(m_dragOffset + m_centre);
    if (labelX > width() + labelWidth) {
        const qint64 skip = qint64((labelX - width() - labelWidth) / m_tickSpacing);
        labelX -= double(skip) * m_tickSpacing;
        t = t.addSecs(-wrapSeconds(skip * step));
    }
    while (tickX >= 0) {
        tickX = drawLabel(t, labelX);
        t = t.addSecs(-wrapSeconds(step));
        labelX -= m_tickSpacing;
    }
}
