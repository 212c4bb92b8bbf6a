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
    m_width = event->size().width();
    m_height = event->size().height();
    m_leftX = int(m_width * 0.01);
    m_bottomY = int(m_height * 0.99);
    m_rightX = int(m_width * 0.99);
    m_bottomY2 = m_bottomY;
    m_leftX2 = m_leftX;
    m_topY = int(m_height * 0.01);
    m_xStep = int(m_width * 0.99) / kMaxSamples;
}

void CStreamDataWidget::paintEvent(QPaintEvent *)
{
    if (m_width <= 0 || m_height <= 0)
        return;
    QPixmap picture(m_width, m_height);
    picture.fill(QColor(240, 240, 240));
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paintedCurve = m_samples.size() > 2;
        if (m_paintedCurve) {
            QVector<QPointF> points;
            for (int i = 0; i < m_samples.size(); ++i) {
                const double y = m_bottomY - double(m_samples[i]) * m_bottomY / m_unit / 3;
                points.append(QPointF(i * m_xStep + m_leftX, int(y)));
            }
            painter.setPen(QPen(QColor(255, 153, 0), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(CardinalSpline::smoothCurve(points, false, 0.5, 16));
        }
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(m_leftX2, m_bottomY, m_rightX, m_bottomY2);
        painter.drawLine(m_leftX, m_bottomY2, m_leftX2, m_topY);
        const int upper = m_bottomY / 3;
        const int lower = 2 * m_bottomY / 3;
        painter.drawLine(m_leftX, upper, m_rightX, upper);
        painter.drawText(m_leftX + 10, upper + 20, upperLabel());
        painter.drawLine(m_leftX, lower, m_rightX, lower);
        painter.drawText(m_leftX + 10, lower + 20, lowerLabel());
    }
    QPainter widget(this);
    widget.drawPixmap(0, 0, picture);
}
