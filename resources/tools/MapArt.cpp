#include "MapArt.h"

#include <QPainterPath>

using namespace art;

namespace {

// A dome camera seen from the side on a short arm (24-unit grid).
void camera(QPainter &p)
{
    p.setPen(strokePen(kDark, 1.2));
    p.setBrush(kLight);
    QPainterPath body;
    body.moveTo(3, 8);
    body.lineTo(17, 5);
    body.lineTo(19, 13);
    body.lineTo(5, 16);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(18.2, 9), 3, 3);
    line(p, kDim, 2, { { 8, 15.5 }, { 9, 20 }, { 4, 21 } });
}

// A warning bell in amber.
void alarm(QPainter &p)
{
    p.setPen(strokePen(kDark, 1.2));
    p.setBrush(kAmber);
    QPainterPath bell;
    bell.moveTo(12, 3);
    bell.cubicTo(6, 3, 6, 10, 5.5, 14);
    bell.lineTo(3.5, 18);
    bell.lineTo(20.5, 18);
    bell.lineTo(18.5, 14);
    bell.cubicTo(18, 10, 18, 3, 12, 3);
    p.drawPath(bell);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(12, 20.5), 2.4, 2.4);
}

// A folded map sheet with a pin.
void mapSheet(QPainter &p)
{
    p.setPen(strokePen(kDark, 1.2));
    const QPointF fold[] = { { 2, 6 }, { 8, 4 }, { 16, 6 }, { 22, 4 }, { 22, 19 }, { 16, 21 }, { 8, 19 }, { 2, 21 } };
    p.setBrush(QColor(190, 220, 170));
    p.drawPolygon(fold, 8);
    line(p, kDark, 1, { { 8, 4 }, { 8, 19 } });
    line(p, kDark, 1, { { 16, 6 }, { 16, 21 } });
    p.setPen(strokePen(kDark, 1));
    p.setBrush(kRed);
    p.drawEllipse(QPointF(12, 10), 3, 3);
    line(p, kRed, 1.6, { { 12, 13 }, { 12, 16 } });
}

// The overview's toggle: a corner arrow pointing up-left (collapse) or
// down-right (expand) on a light square.
void toggle(QPainter &p, bool expand)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 70, 86));
    p.drawRect(QRectF(0, 0, 15, 15));
    if (expand) {
        p.translate(15, 15);
        p.rotate(180);
    }
    line(p, kLight, 1.6, { { 4, 10 }, { 4, 4 }, { 10, 4 } });
    line(p, kLight, 1.6, { { 4, 4 }, { 11, 11 } });
}

} // namespace

const std::vector<Art> &mapSkinArts()
{
    static const std::vector<Art> arts = {
        { "map/map_camera.png", 16, 16, 24, camera },
        { "map/map_Alarm.png", 16, 16, 24, alarm },
        { "map/map.png", 16, 16, 24, mapSheet },
    };
    return arts;
}

const std::vector<Art> &mapBuiltinArts()
{
    static const std::vector<Art> arts = {
        { "topleft.png", 15, 15, 15, [](QPainter &p) { toggle(p, false); } },
        { "bottomright.png", 15, 15, 15, [](QPainter &p) { toggle(p, true); } },
    };
    return arts;
}
