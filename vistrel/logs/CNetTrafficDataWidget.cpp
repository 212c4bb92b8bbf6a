/*
 * Keeps two sliding windows of rate samples and draws them as smoothed curves. addData() appends
 * to both lists, lets adjustScale() raise the shared unit and schedules a repaint. paintEvent()
 * then turns the samples into pixels with points(), using the frame that resizeEvent() worked out
 * for the current size.
 */
#include "CNetTrafficDataWidget.h"

#include "CardinalSpline.h"

#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

CNetTrafficDataWidget::CNetTrafficDataWidget(QWidget *parent)
    : QWidget(parent)
{ }

void CNetTrafficDataWidget::addData(int receive, int transmit)
{
    if (m_receive.size() >= kMaxSamples)
        m_receive.removeFirst();
    m_receive.append(receive);
    adjustScale(receive);
    if (m_transmit.size() >= kMaxSamples)
        m_transmit.removeFirst();
    m_transmit.append(transmit);
    adjustScale(transmit);
    update();
}

void CNetTrafficDataWidget::clearData()
{
    m_receive.clear();
    m_transmit.clear();
    m_unit = 800;
    update();
}

void CNetTrafficDataWidget::adjustScale(int value)
{
    const int k = value / 1024;
    // The plot is three units high, so only a value above that changes the scale. With unit 800, k
    // = 3000 exceeds 2400 and gives (1500 / 800 + 1) * 800 = 1600, a new top of 4800.
    if (k > 3 * m_unit)
        m_unit = ((k / 2) / 800 + 1) * 800;
}

QString CNetTrafficDataWidget::upperLabel() const
{
    return QStringLiteral("%1Kbits/s(%2KB/s)").arg(2 * m_unit).arg(m_unit / 4);
}

QString CNetTrafficDataWidget::lowerLabel() const
{
    return QStringLiteral("%1Kbits/s(%2KB/s)").arg(m_unit).arg(m_unit / 8);
}

void CNetTrafficDataWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_frame = CardinalSpline::CurveFrame::of(event->size(), kMaxSamples);
}

QVector<QPointF> CNetTrafficDataWidget::points(const QList<int> &samples) const
{
    QVector<QPointF> out;
    out.reserve(samples.size());
    for (int i = 0; i < samples.size(); ++i) {
        const double kbits = double(samples[i] / 1024);
        // Zero lies on bottomY and three units reach y = 0; with unit 800, 1200 Kbit/s lands
        // halfway up.
        const double y = m_frame.bottomY - kbits * m_frame.bottomY / m_unit / 3;
        out.append(QPointF(i * m_frame.xStep + m_frame.leftX, int(y)));
    }
    return out;
}

void CNetTrafficDataWidget::paintEvent(QPaintEvent *)
{
    if (m_frame.width <= 0 || m_frame.height <= 0)
        return;
    QPixmap picture(m_frame.width, m_frame.height);
    picture.fill(QColor(240, 240, 240));
    {
        // This painter must be gone before the finished pixmap is drawn on the widget, hence the
        // inner scope.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paintedCurves = 0;
        auto curve = [&](const QList<int> &samples, const QColor &color) {
            if (samples.size() <= 2)
                return;
            painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(CardinalSpline::smoothCurve(points(samples), false, 0.5, 16));
            ++m_paintedCurves;
        };
        curve(m_receive, QColor(255, 153, 0));
        curve(m_transmit, QColor(0, 255, 0));
        m_frame.drawAxes(painter, upperLabel(), lowerLabel());
    }
    QPainter widget(this);
    widget.drawPixmap(0, 0, picture);
}
