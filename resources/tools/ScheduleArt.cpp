/*
 * Paints a power switch, lit or unlit, and a larger camera screen, and returns them as a table
 * built once, on the first call. The switch uses a 24-unit grid, the screen one of 175 x 120
 * units, which equals its pixel size.
 */
#include "ScheduleArt.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace {

using namespace art;

// A round switch with the power mark: lit green when on, grey when off.
void powerSwitch(QPainter &p, bool on)
{
    const QColor face = on ? kGreen : QColor(96, 104, 116);
    QLinearGradient g(0, 1, 0, 23);
    g.setColorAt(0, face.lighter(125));
    g.setColorAt(1, face.darker(120));
    p.setPen(QPen(face.darker(150), 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
    const QColor mark = on ? kLight : QColor(200, 205, 212);
    p.setPen(strokePen(mark, 2));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 120 degrees and runs 300 degrees counterclockwise to 60, which leaves a
    // 60-degree gap at the top for the upright stroke.
    p.drawArc(QRectF(6.5, 6.5, 11, 11), 120 * 16, 300 * 16);
    line(p, mark, 2, { { 12, 4.8 }, { 12, 11 } });
}

// A schedule channel (175 x 120 units): a screen with a camera and a
// recording clock.
void recordChannel(QPainter &p)
{
    QLinearGradient back(0, 0, 0, 120);
    back.setColorAt(0, QColor(58, 72, 92));
    back.setColorAt(1, QColor(32, 40, 52));
    p.setPen(QPen(QColor(84, 98, 120), 2));
    p.setBrush(back);
    p.drawRoundedRect(QRectF(4, 4, 167, 112), 8, 8);

    // The camera.
    p.setPen(strokePen(kDim.darker(130), 2.5));
    p.setBrush(kLight);
    p.drawRoundedRect(QRectF(42, 36, 62, 32), 10, 10);
    p.setBrush(kDark);
    // The pen set for the camera body is still active and also rims the lens; it is switched off
    // before the small accent dot inside.
    p.drawEllipse(QPointF(94, 52), 8, 8);
    p.setBrush(kAccent);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(94, 52), 3.5, 3.5);
    line(p, kDim, 4, { { 62, 68 }, { 62, 88 }, { 46, 88 } });

    // The clock with its recording dot.
    p.setPen(strokePen(kLight, 3));
    p.setBrush(QColor(40, 48, 60));
    p.drawEllipse(QPointF(132, 80), 18, 18);
    line(p, kLight, 3, { { 132, 68 }, { 132, 80 }, { 141, 86 } });
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    // This dot sits in the screen's upper left, apart from the clock at (132, 80).
    p.drawEllipse(QPointF(28, 24), 7, 7);
}

} // namespace

const std::vector<Art> &scheduleSkinArts()
{
    static const std::vector<Art> arts = {
        { "icons/Status_On.png", 20, 20, 24, [](QPainter &p) { powerSwitch(p, true); } },
        { "icons/Status_Off.png", 20, 20, 24, [](QPainter &p) { powerSwitch(p, false); } },
        { "icons/recordchannel.png", 175, 120, 120, recordChannel },
    };
    return arts;
}
