/*
 * Draws a small picture of a window layout and reports left clicks on it. paintEvent() draws the
 * lines that layoutLines() works out for m_wndNum, and the two mouse handlers share m_pressed to
 * recognise a whole click.
 */
#include "CTourNodeWnd.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

CTourNodeWnd::CTourNodeWnd(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TourNodeWnd"));
}

QVector<QLine> CTourNodeWnd::layoutLines(int count, int width, int height)
{
    const int w = width;
    const int h = height;
    QVector<QLine> lines;
    switch (count) {
    case 4:
    case 9:
    case 16:
    case 25:
    case 36:
    case 64: {
        // Square layouts: 9 gives k = 3, so a width of 90 has lines at 30, 60 and 90. Multiplying
        // before dividing keeps rounding errors from adding up.
        const int k = static_cast<int>(std::sqrt(static_cast<double>(count)));
        for (int i = 1; i <= k; ++i)
            lines.append(QLine(0, i * h / k, w, i * h / k));
        for (int j = 1; j <= k; ++j)
            lines.append(QLine(j * w / k, 0, j * w / k, h));
        break;
    }
    case 6:
        // One large window of two thirds each way, three small ones at the right and two more
        // below.
        lines = { QLine(2 * w / 3, h / 3, w, h / 3), QLine(0, 2 * h / 3, w, 2 * h / 3),
            QLine(w / 3, 2 * h / 3, w / 3, h), QLine(2 * w / 3, 0, 2 * w / 3, h) };
        break;
    case 8:
        // The same idea in quarters: one large window, four at the right and three more below.
        lines = { QLine(3 * w / 4, h / 4, w, h / 4), QLine(3 * w / 4, 2 * h / 4, w, 2 * h / 4),
            QLine(0, 3 * h / 4, w, 3 * h / 4), QLine(w / 4, 3 * h / 4, w / 4, h),
            QLine(2 * w / 4, 3 * h / 4, 2 * w / 4, h), QLine(3 * w / 4, 0, 3 * w / 4, h) };
        break;
    // Other counts give no lines, only the plain background.
    default:
        break;
    }
    return lines;
}

void CTourNodeWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(160, 169, 185));
    painter.setPen(QColor(196, 203, 213));
    painter.drawLines(layoutLines(m_wndNum, width(), height()));
}

void CTourNodeWnd::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void CTourNodeWnd::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
    // Emitted last, when m_pressed is already reset and the base class is done.
    if (click)
        Q_EMIT clicked();
}
