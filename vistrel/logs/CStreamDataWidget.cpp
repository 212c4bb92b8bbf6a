/*
 * Draws a scrolling curve of the values given to addData(). Samples are kept oldest first, and
 * each change asks for a repaint. paintEvent() draws them into a pixmap, using the frame that
 * resizeEvent() last computed.
 */
#include "CStreamDataWidget.h"

#include "CardinalSpline.h"

#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

CStreamDataWidget::CStreamDataWidget(QWidget *parent)
    : QWidget(parent)
{ }

void CStreamDataWidget::addData(int value)
{
    if (m_samples.size() >= kMaxSamples)
        m_samples.removeFirst();
    m_samples.append(value);
    // The full height stands for three units. A value of 1000 at unit 200 exceeds 600, so the unit
    // becomes (500 / 200 + 1) * 200 = 600.
    if (value > 3 * m_unit)
        m_unit = ((value / 2) / 200 + 1) * 200;
    update();
}

void CStreamDataWidget::clearData()
{
    m_samples.clear();
    m_unit = 200;
    update();
}

QString CStreamDataWidget::upperLabel() const
{
    return QStringLiteral("%1Kb/s").arg(2 * m_unit);
}

QString CStreamDataWidget::lowerLabel() const
{
    return QStringLiteral("%1Kb/s").arg(m_unit);
}

void CStreamDataWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_frame = CardinalSpline::CurveFrame::of(event->size(), kMaxSamples);
}

void CStreamDataWidget::paintEvent(QPaintEvent *)
{
    if (m_frame.width <= 0 || m_frame.height <= 0)
        return;
    QPixmap picture(m_frame.width, m_frame.height);
    picture.fill(QColor(240, 240, 240));
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // Fewer than three samples give axes only.
        m_paintedCurve = m_samples.size() > 2;
        if (m_paintedCurve) {
            QVector<QPointF> points;
            for (int i = 0; i < m_samples.size(); ++i) {
                // At unit 200 a value of 300 lies halfway between the bottom line and the top.
                const double y = m_frame.bottomY - double(m_samples[i]) * m_frame.bottomY / m_unit / 3;
                points.append(QPointF(i * m_frame.xStep + m_frame.leftX, int(y)));
            }
            painter.setPen(QPen(QColor(255, 153, 0), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(CardinalSpline::smoothCurve(points, false, 0.5, 16));
        }
        m_frame.drawAxes(painter, upperLabel(), lowerLabel());
    }
    QPainter widget(this);
    widget.drawPixmap(0, 0, picture);
}
