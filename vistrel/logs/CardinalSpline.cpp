/*
 * Turns a list of points into a polyline fine enough to look like a curve. smoothCurve flattens
 * the points into x, y pairs; splinePath pads the ends so that every span has neighbours for its
 * tangents, samples each span and joins the samples. Too few values or segments give an empty
 * path.
 */
#include "CardinalSpline.h"

namespace CardinalSpline {

QPainterPath splinePath(const QVector<double> &coordinates, bool closed, double tension, int segments)
{
    QPainterPath path;
    const int n = int(coordinates.size());
    if (n < 2 || segments < 1)
        return path;
    QVector<double> p;
    p.reserve(n + 4);
    if (closed) {
        // The second copy of the last point makes the first span run from the last point to point
        // 0, which closes the ring.
        p << coordinates[n - 2] << coordinates[n - 1] << coordinates[n - 2] << coordinates[n - 1];
        p << coordinates;
        p << coordinates[0] << coordinates[1];
    } else {
        p << coordinates[0] << coordinates[1];
        p << coordinates;
        p << coordinates[n - 2] << coordinates[n - 1];
    }
    QVector<double> samples;
    // The bound keeps p[i + 5] inside the list. Three open points give 10 numbers, so i takes 2
    // and 4, one for each span.
    for (int i = 2; i < p.size() - 4; i += 2) {
        const double t1x = (p[i + 2] - p[i - 2]) * tension;
        const double t2x = (p[i + 4] - p[i]) * tension;
        const double t1y = (p[i + 3] - p[i - 1]) * tension;
        const double t2y = (p[i + 5] - p[i + 1]) * tension;
        for (int k = 0; k <= segments; ++k) {
            const double u = double(k) / segments;
            const double u2 = u * u;
            const double u3 = u2 * u;
            // c1 and c2 weigh the span's end points, c3 and c4 their tangents. At u = 0 only c1 is
            // 1 and at u = 1 only c2, so the curve meets the points exactly.
            const double c1 = 2 * u3 - 3 * u2 + 1;
            const double c2 = -2 * u3 + 3 * u2;
            const double c3 = u3 - 2 * u2 + u;
            const double c4 = u3 - u2;
            samples << c1 * p[i] + c2 * p[i + 2] + c3 * t1x + c4 * t2x;
            samples << c1 * p[i + 1] + c2 * p[i + 3] + c3 * t1y + c4 * t2y;
        }
    }
    if (samples.size() < 2)
        return path;
    path.moveTo(samples[0], samples[1]);
    for (int i = 2; i < samples.size() - 2; i += 2)
        path.lineTo(samples[i], samples[i + 1]);
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath smoothCurve(const QVector<QPointF> &points, bool closed, double tension, int segments)
{
    QVector<double> coordinates;
    coordinates.reserve(points.size() * 2);
    for (const QPointF &point : points)
        coordinates << point.x() << point.y();
    return splinePath(coordinates, closed, tension, segments);
}

} // namespace CardinalSpline
