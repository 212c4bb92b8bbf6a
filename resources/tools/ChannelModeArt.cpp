#include "ChannelModeArt.h"

using namespace art;

namespace {

// The two letters in a box 5 units wide and 8 high whose top left is (x, 4),
// in the 16-unit grid.
void letterA(QPainter &p, const QColor &colour, qreal x)
{
    line(p, colour, 1.4, { QPointF(x, 12), QPointF(x + 2.5, 4), QPointF(x + 5, 12) });
    line(p, colour, 1.2, { QPointF(x + 1.3, 9.3), QPointF(x + 3.7, 9.3) });
}

void letterD(QPainter &p, const QColor &colour, qreal x)
{
    QPainterPath d;
    d.moveTo(x, 4);
    d.lineTo(x + 1.8, 4);
    d.cubicTo(x + 5.6, 4, x + 5.6, 12, x + 1.8, 12);
    d.lineTo(x, 12);
    d.closeSubpath();
    p.setPen(strokePen(colour, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(d);
}

// toDigital: A on the left, the D knob on the right; else mirrored. The knob
// takes the colour of the kind it stands for: accent blue for digital, amber
// for analog.
void daSwitch(QPainter &p, bool toDigital)
{
    p.setPen(QPen(QColor(84, 98, 120), 1));
    p.setBrush(QColor(44, 54, 70));
    p.drawRoundedRect(QRectF(0.5, 0.5, 39, 15), 7.5, 7.5);

    const qreal knobX = toDigital ? 31.5 : 8.5;
    const qreal fromX = toDigital ? 5.5 : 29.5;
    p.setPen(Qt::NoPen);
    p.setBrush(toDigital ? kAccent : kAmber);
    p.drawEllipse(QPointF(knobX, 8), 6.5, 6.5);
    if (toDigital) {
        letterA(p, kDim, fromX);
        letterD(p, kLight, knobX - 2.2);
    } else {
        letterD(p, kDim, fromX);
        letterA(p, kDark, knobX - 2.5);
    }
    // The arrow from the present kind to the knob.
    const qreal tail = toDigital ? 13.5 : 26.5;
    const qreal head = toDigital ? 22 : 18;
    const qreal wing = toDigital ? -2.2 : 2.2;
    line(p, kDim, 1.2, { QPointF(tail, 8), QPointF(head, 8) });
    line(p, kDim, 1.2, { QPointF(head + wing, 5.8), QPointF(head, 8), QPointF(head + wing, 10.2) });
}

} // namespace

const std::vector<Art> &channelModeArts()
{
    static const std::vector<Art> arts = {
        { "icons/toD.png", 40, 16, 16, [](QPainter &p) { daSwitch(p, true); } },
        { "icons/toA.png", 40, 16, 16, [](QPainter &p) { daSwitch(p, false); } },
    };
    return arts;
}
