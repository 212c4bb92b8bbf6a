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

// The view's pan buttons: a round dark key with a light arrow, turned by
// quarter turns from the one pointing up.
void panKey(QPainter &p, qreal turn)
{
    p.setPen(strokePen(kDark, 1));
    p.setBrush(QColor(60, 70, 86));
    p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
    p.translate(12, 12);
    p.rotate(turn);
    p.setPen(Qt::NoPen);
    p.setBrush(kLight);
    const QPointF arrow[] = { { 0, -6.5 }, { 6, 1 }, { 2.2, 1 }, { 2.2, 6 }, { -2.2, 6 }, { -2.2, 1 }, { -6, 1 } };
    p.drawPolygon(arrow, 7);
}

// The zoom buttons: a magnifier with a plus or a minus in its glass.
void zoomKey(QPainter &p, bool larger)
{
    p.setPen(strokePen(kDark, 1));
    p.setBrush(QColor(60, 70, 86));
    p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
    p.setPen(strokePen(kLight, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10.5, 10.5), 5, 5);
    line(p, kLight, 2.4, { { 14.2, 14.2 }, { 18, 18 } });
    line(p, kAmber, 1.6, { { 8, 10.5 }, { 13, 10.5 } });
    if (larger)
        line(p, kAmber, 1.6, { { 10.5, 8 }, { 10.5, 13 } });
}

} // namespace

const std::vector<Art> &mapSkinArts()
{
    static const std::vector<Art> arts = {
        { "map/map_camera.png", 16, 16, 24, camera },
        { "map/map_Alarm.png", 16, 16, 24, alarm },
        { "map/map.png", 16, 16, 24, mapSheet },
        { "icons/map.png", 16, 16, 24, mapSheet }, // the map trees' entries
        { "map/up.png", 20, 20, 24, [](QPainter &p) { panKey(p, 0); } },
        { "map/right.png", 20, 20, 24, [](QPainter &p) { panKey(p, 90); } },
        { "map/down.png", 20, 20, 24, [](QPainter &p) { panKey(p, 180); } },
        { "map/left.png", 20, 20, 24, [](QPainter &p) { panKey(p, 270); } },
        { "map/larger.png", 20, 20, 24, [](QPainter &p) { zoomKey(p, true); } },
        { "map/smaller.png", 20, 20, 24, [](QPainter &p) { zoomKey(p, false); } },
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
