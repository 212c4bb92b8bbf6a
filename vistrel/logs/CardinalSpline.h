// The cardinal spline that smooths the bit-rate and traffic curves: a
// Hermite curve through every point with tangents (next - previous) x
// tension, `segments` + 1 samples per span.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QVector>

namespace CardinalSpline {

// Flat coordinates x0, y0, x1, y1, ...; an open curve doubles its first and
// last point. The path runs through every sample but the last.
QPainterPath splinePath(const QVector<double> &coordinates, bool closed, double tension, int segments);
QPainterPath smoothCurve(const QVector<QPointF> &points, bool closed, double tension, int segments);

} // namespace CardinalSpline
