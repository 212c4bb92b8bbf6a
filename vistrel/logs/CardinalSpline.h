// The cardinal spline that smooths the bit-rate and traffic curves: a
// Hermite curve through every point with tangents (next - previous) x
// tension, `segments` + 1 samples per span.
#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QSize>
#include <QVector>

namespace CardinalSpline {

// Flat coordinates x0, y0, x1, y1, ...; an open curve doubles its first and
// last point. The path runs through every sample but the last.
QPainterPath splinePath(const QVector<double> &coordinates, bool closed, double tension, int segments);
QPainterPath smoothCurve(const QVector<QPointF> &points, bool closed, double tension, int segments);

// Where a curve widget of `size` draws: a 1 % margin on every side, the second
// axis at the first's corner, and a step per sample so `maxSamples` fill the
// width.
struct CurveFrame
{
    int width = 0;
    int height = 0;
    int leftX = 0;
    int bottomY = 0;
    int rightX = 0;
    int bottomY2 = 0;
    int leftX2 = 0;
    int topY = 0;
    int xStep = 0;

    static CurveFrame of(const QSize &size, int maxSamples)
    {
        CurveFrame f;
        f.width = size.width();
        f.height = size.height();
        f.leftX = int(f.width * 0.01);
        f.bottomY = int(f.height * 0.99);
        f.rightX = int(f.width * 0.99);
        f.bottomY2 = f.bottomY;
        f.leftX2 = f.leftX;
        f.topY = int(f.height * 0.01);
        f.xStep = maxSamples > 0 ? int(f.width * 0.99) / maxSamples : 0;
        return f;
    }

    // The two axes in black and the lines at a third and two thirds of the
    // height with their labels.
    void drawAxes(QPainter &painter, const QString &upperLabel, const QString &lowerLabel) const
    {
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(leftX2, bottomY, rightX, bottomY2);
        painter.drawLine(leftX, bottomY2, leftX2, topY);
        const int upper = bottomY / 3;
        const int lower = 2 * bottomY / 3;
        painter.drawLine(leftX, upper, rightX, upper);
        painter.drawText(leftX + 10, upper + 20, upperLabel);
        painter.drawLine(leftX, lower, rightX, lower);
        painter.drawText(leftX + 10, lower + 20, lowerLabel);
    }
};

} // namespace CardinalSpline
