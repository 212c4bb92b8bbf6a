/*
 * Paints the rule buttons on a 24-unit grid. Each of the three button painters first fills the
 * whole grid through face(), so no part stays transparent, and then draws its blue shape with
 * arrows or corner dots. The table binds every path to a painter and one number, a direction code
 * or a corner count, and is built on the first call.
 */
#include "RuleArt.h"

#include <QPolygonF>

#include <cmath>

namespace {

using namespace art;

const QColor kFace(44, 52, 64);
const QColor kLineBlue(80, 150, 235);
const QColor kArrow(245, 208, 60);

void face(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kFace);
    p.drawRect(QRectF(0, 0, 24, 24));
}

// An arrow across the middle, pointing left (-1) or right (+1).
void crossArrow(QPainter &p, qreal y, int sign)
{
    // With sign -1 the shaft runs from 19 to 4 and the head's barbs reach back to 7.5; +1 mirrors
    // this around x = 12.
    const qreal tip = 12 + sign * 8;
    line(p, kArrow, 1.6, { { 12 - sign * 7.0, y }, { tip, y } });
    line(p, kArrow, 1.6, { { tip - sign * 3.5, y - 3 }, { tip, y }, { tip - sign * 3.5, y + 3 } });
}

// A vertical cordon line with arrows for the forbidden side(s).
void lineDirection(QPainter &p, int which)
{
    face(p);
    line(p, kLineBlue, 2, { { 12, 3 }, { 12, 21 } });
    // Code 0 is left, 1 right and 2 both. A single arrow sits at y = 12; two are moved to 8 and 16
    // to keep them apart.
    if (which == 0 || which == 2)
        crossArrow(p, which == 2 ? 8 : 12, -1);
    if (which == 1 || which == 2)
        crossArrow(p, which == 2 ? 16 : 12, 1);
}

QPolygonF regular(int n, qreal radius)
{
    QPolygonF polygon;
    for (int i = 0; i < n; ++i) {
        // As y grows downwards, 270 degrees points up and the first corner is on top. Four corners
        // therefore give a diamond: (12, 4), (20.5, 12.5), (12, 21) and (3.5, 12.5).
        const qreal a = (270.0 + 360.0 * i / n) * M_PI / 180.0;
        polygon << QPointF(12 + radius * std::cos(a), 12.5 + radius * std::sin(a));
    }
    return polygon;
}

void polygonShape(QPainter &p, int n)
{
    face(p);
    p.setPen(strokePen(kLineBlue, 1.8));
    p.setBrush(QColor(80, 150, 235, 60));
    p.drawPolygon(regular(n, 8.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kLight);
    // The radius must equal the outline's, or the dots leave the corners.
    for (const QPointF &corner : regular(n, 8.5))
        p.drawEllipse(corner, 1.3, 1.3);
}

// A square area with the arrows of its forbidden direction(s).
void areaDirection(QPainter &p, int which)
{
    face(p);
    p.setPen(strokePen(kLineBlue, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(6, 6, 12, 12));
    // The codes run the other way from lineDirection(): here 0 points right and 1 left.
    if (which == 0 || which == 2)
        crossArrow(p, which == 2 ? 9.5 : 12, 1);
    if (which == 1 || which == 2)
        crossArrow(p, which == 2 ? 14.5 : 12, -1);
}

} // namespace

const std::vector<Art> &ruleSkinArts()
{
    static const std::vector<Art> arts = {
        { "icons/banLeft.bmp", 48, 48, 24, [](QPainter &p) { lineDirection(p, 0); } },
        { "icons/banRight.bmp", 48, 48, 24, [](QPainter &p) { lineDirection(p, 1); } },
        { "icons/banDouble.bmp", 48, 48, 24, [](QPainter &p) { lineDirection(p, 2); } },
        { "icons/selectSide3.bmp", 48, 48, 24, [](QPainter &p) { polygonShape(p, 3); } },
        { "icons/selectSide4.bmp", 48, 48, 24, [](QPainter &p) { polygonShape(p, 4); } },
        { "icons/selectSide5.bmp", 48, 48, 24, [](QPainter &p) { polygonShape(p, 5); } },
        { "icons/selectSide6.bmp", 48, 48, 24, [](QPainter &p) { polygonShape(p, 6); } },
        { "icons/selectSide7.bmp", 48, 48, 24, [](QPainter &p) { polygonShape(p, 7); } },
        { "icons/selectSide8.bmp", 48, 48, 24, [](QPainter &p) { polygonShape(p, 8); } },
        { "icons/rect1.bmp", 48, 48, 24, [](QPainter &p) { areaDirection(p, 0); } },
        { "icons/rect2.bmp", 48, 48, 24, [](QPainter &p) { areaDirection(p, 1); } },
        { "icons/rect3.bmp", 48, 48, 24, [](QPainter &p) { areaDirection(p, 2); } },
    };
    return arts;
}
