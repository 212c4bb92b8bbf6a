// What the skin's drawing programs share: the palette, the picture record
// and the pen and stroke helpers. Pictures are drawn in a design grid: the
// shorter side of the image is `grid` units.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <functional>
#include <initializer_list>

namespace art {

inline const QColor kAccent(59, 143, 217);
inline const QColor kAccentDark(31, 86, 150);
inline const QColor kLight(232, 236, 242);
inline const QColor kDim(150, 160, 175);
inline const QColor kAmber(240, 173, 78);
inline const QColor kRed(217, 83, 79);
inline const QColor kGreen(61, 163, 93);
inline const QColor kDark(30, 35, 43);

using Painter = std::function<void(QPainter &)>;

struct Art
{
    const char *path;
    int width; // pixels at scale 1
    int height;
    int grid; // design grid of the shorter side
    Painter draw;
};

inline QPen strokePen(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A round-capped polyline through the points.
inline void line(QPainter &p, const QColor &color, qreal width, std::initializer_list<QPointF> points)
{
    p.setPen(strokePen(color, width));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    bool first = true;
    for (const QPointF &pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    p.drawPath(path);
}

// A loudspeaker's body facing right, in the 24-unit grid.
inline void speakerBody(QPainter &p, const QColor &color)
{
    QPainterPath body;
    body.moveTo(3, 9);
    body.lineTo(7, 9);
    body.lineTo(12, 4.5);
    body.lineTo(12, 19.5);
    body.lineTo(7, 15);
    body.lineTo(3, 15);
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(body);
}

// The loudspeaker with two sound waves.
inline void speakerIcon(QPainter &p, const QColor &color)
{
    speakerBody(p, color);
    p.setPen(strokePen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9, 7, 8, 10), -60 * 16, 120 * 16);
    p.drawArc(QRectF(8, 3.5, 13, 17), -60 * 16, 120 * 16);
}

// A pencil at 45 degrees, the edit mark, in the 24-unit grid.
inline void editPen(QPainter &p, const QColor &outline, qreal width = 1.4)
{
    p.save();
    p.translate(12, 12);
    p.rotate(45);
    p.setPen(strokePen(outline, width));
    p.setBrush(kAccent);
    p.drawRect(QRectF(-2.5, -9, 5, 13));
    QPainterPath tip;
    tip.moveTo(-2.5, 4);
    tip.lineTo(0, 8.5);
    tip.lineTo(2.5, 4);
    tip.closeSubpath();
    p.setBrush(kLight);
    p.drawPath(tip);
    p.restore();
}

} // namespace art
