// Draws the default skin's images, one set per scale folder, and writes each
// folder's style.ss from the template (every "$px(N)" becomes N times the
// folder's scale, rounded). All pictures are drawn here with QPainter.
//
//   skinart <skin-out-folder> <style-template>   the five default* folders
//   skinart --builtin <out-folder>               the compiled-in images
//   skinart --ptz <out-folder>                   the compiled-in mouse-PTZ cursors
//   skinart --panels <out-folder>                the compiled-in control-panel images
//   skinart --emap <out-folder>                  the compiled-in e-map overview toggle
//   skinart --icons <out-folder>                 the application folder's icons/ pictures
#include "ArtKit.h"
#include "ChannelModeArt.h"
#include "DeviceArt.h"
#include "GifWriter.h"
#include "ManagerRowArt.h"
#include "MapArt.h"
#include "NetDetectArt.h"
#include "PanelArt.h"
#include "PlaybackToolArt.h"
#include "RuleArt.h"
#include "ScheduleArt.h"
#include "WindowButtonArt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

using namespace art;

// Draws one square-minded picture: the shorter side is divided into grid units, so the painter
// function works in design units whatever the pixel size. The spinner aside, the frames and
// cursors made directly in this program come through here, while skin pictures go through
// renderArt, which divides the height instead. For a square image both give the same result.
QImage render(int width, int height, int grid, const Painter &draw)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before the painter blends
    // antialiased edges onto it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // For example 32 x 32 pixels on a 24-unit grid gives 1.33 pixels per unit, and on a 32-unit
    // grid exactly 1. Pen widths are scaled along with the coordinates.
    const qreal unit = static_cast<qreal>(std::min(width, height)) / grid;
    p.scale(unit, unit);
    draw(p);
    // The painter is ended before the image is handed back, so that no painter is still active on
    // it when the caller copies or saves it.
    p.end();
    return image;
}

// ---- Glyph pieces (24-unit grid) ----

void disc(QPainter &p, const QPointF &c, qreal r, const QColor &color)
{
    // The pen stays off and the brush stays filled after this call. Code that strokes an outline
    // after a disc has to set its own pen again, which is why so many pictures call outline or
    // strokePen between steps.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(c, r, r);
}

void shadedCircle(QPainter &p, const QColor &color)
{
    // The gradient runs from y 1 to y 23, just past the circle's 1.5 to 22.5, so the lighter top
    // and darker bottom reach almost their full strength at the rim.
    QLinearGradient g(0, 1, 0, 23);
    g.setColorAt(0, color.lighter(118));
    g.setColorAt(1, color.darker(115));
    p.setPen(QPen(color.darker(140), 0.8));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
}

// Builds the mark from an arc, a short stem and a dot, all measured from top and size. With
// drawQuestion's values (top 5.2, size 0.95) the arc has radius 3.42 and ends at y 12.04, the stem
// stops at 14.51, and the dot of radius 1.61 sits at 16.98. The stroke width is not scaled by
// size, so callers choose it separately.
void questionMark(QPainter &p, const QColor &color, qreal width, qreal cx = 12, qreal top = 5.5, qreal size = 1)
{
    p.setPen(strokePen(color, width));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    const qreal r = 3.6 * size;
    const QRectF arc(cx - r, top, 2 * r, 2 * r);
    // Qt measures these angles counterclockwise from three o'clock. Starting at 160 and sweeping
    // by -220 runs clockwise over the top and ends at -60, on the lower right, from where the
    // curve leads back to the middle for the stem.
    path.arcMoveTo(arc, 160);
    path.arcTo(arc, 160, -220);
    path.quadTo(QPointF(cx, top + 2 * r + 0.4 * size), QPointF(cx, top + 2 * r + 2.6 * size));
    p.drawPath(path);
    disc(p, QPointF(cx, top + 2 * r + 5.2 * size), width * 0.62, color);
}

void lens(QPainter &p, const QPointF &c, qreal r)
{
    // The bright spot is shifted up and to the left by 0.3 r, on the same side as the small white
    // glint drawn last.
    QRadialGradient g(c + QPointF(-r * 0.3, -r * 0.3), r * 1.2);
    g.setColorAt(0, QColor(120, 190, 250));
    g.setColorAt(0.5, kAccentDark);
    g.setColorAt(1, QColor(10, 20, 40));
    p.setPen(QPen(kLight, r * 0.22));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    disc(p, c + QPointF(-r * 0.32, -r * 0.32), r * 0.18, QColor(255, 255, 255, 220));
}

// ---- Word mark: stroke letters in a 0..1 tall box ----

QList<QList<QPointF>> letter(QChar c)
{
    // A letter is a list of polylines, with y running from 0 at the top to 1 at the foot and x in
    // the same unit. T, R and E need two polylines because they cannot be drawn in one pass
    // without retracing. A character without a case gives an empty list: wordMark draws nothing
    // for it but still moves on by a full letter width.
    switch (c.unicode()) {
    case 'V':
        return { { { 0, 0 }, { 0.3, 1 }, { 0.6, 0 } } };
    case 'I':
        return { { { 0, 0 }, { 0, 1 } } };
    case 'S':
        return { { { 0.6, 0.12 }, { 0.5, 0 }, { 0.1, 0 }, { 0, 0.12 }, { 0, 0.38 }, { 0.1, 0.5 }, { 0.5, 0.5 },
            { 0.6, 0.62 }, { 0.6, 0.88 }, { 0.5, 1 }, { 0.1, 1 }, { 0, 0.88 } } };
    case 'T':
        return { { { 0, 0 }, { 0.6, 0 } }, { { 0.3, 0 }, { 0.3, 1 } } };
    case 'R':
        return { { { 0, 1 }, { 0, 0 }, { 0.46, 0 }, { 0.6, 0.12 }, { 0.6, 0.38 }, { 0.46, 0.5 }, { 0, 0.5 } },
            { { 0.32, 0.5 }, { 0.6, 1 } } };
    case 'E':
        return { { { 0.58, 0 }, { 0, 0 }, { 0, 1 }, { 0.58, 1 } }, { { 0, 0.5 }, { 0.44, 0.5 } } };
    case 'L':
        return { { { 0, 0 }, { 0, 1 }, { 0.56, 1 } } };
    default:
        return {};
    }
}

qreal letterWidth(QChar c)
{
    return c == QLatin1Char('I') ? 0.0 : (c == QLatin1Char('L') ? 0.56 : 0.6);
}

// Draws text with its top-left at origin, letters height tall; returns the width.
qreal wordMark(QPainter &p, const QString &text, const QPointF &origin, qreal height, const QColor &color)
{
    // The stroke is centred on the letter lines, so the drawn word sticks out by 0.08 of the
    // height on every side of the box that origin and height describe.
    const qreal stroke = height * 0.16;
    p.setPen(strokePen(color, stroke));
    p.setBrush(Qt::NoBrush);
    qreal x = origin.x();
    for (QChar c : text) {
        // Inside this loop the name stroke means one polyline and hides the pen width above. That
        // width has already gone into the pen, which stays the same for the whole word.
        for (const QList<QPointF> &stroke : letter(c)) {
            QPainterPath path;
            for (int i = 0; i < stroke.size(); ++i) {
                const QPointF pt(x + stroke[i].x() * height, origin.y() + stroke[i].y() * height);
                if (i == 0)
                    path.moveTo(pt);
                else
                    path.lineTo(pt);
            }
            p.drawPath(path);
        }
        // A letter is followed by a gap of 0.34 of the height. VISTREL adds up to 3.56 for the
        // letters and 2.04 for the six gaps between them, so the word is 5.6 times as wide as it
        // is tall.
        x += letterWidth(c) * height + height * 0.34;
    }
    // The gap after the last letter is taken off again, so the result is the width from the first
    // letter's left line to the last letter's right end. The text must hold at least one character
    // for this to make sense.
    return x - origin.x() - height * 0.34;
}

// ---- Pictures ----

void drawInformation(QPainter &p)
{
    shadedCircle(p, kAccent);
    disc(p, QPointF(12, 7.2), 1.7, Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(10.6, 10.2, 2.8, 8.6), 1.2, 1.2);
}

void drawWarning(QPainter &p)
{
    QPainterPath tri;
    tri.moveTo(12, 2.2);
    tri.lineTo(22.6, 20.6);
    tri.lineTo(1.4, 20.6);
    tri.closeSubpath();
    // The gradient covers the triangle from its tip to its base. The tip at y 2.2 and the corners
    // at 1.4 and 22.6 leave room for half of the 1.4-wide outline within the 24 units.
    QLinearGradient g(0, 2, 0, 21);
    g.setColorAt(0, kAmber.lighter(115));
    g.setColorAt(1, kAmber.darker(112));
    p.setPen(strokePen(kAmber.darker(135), 1.4));
    p.setBrush(g);
    p.drawPath(tri);
    p.setPen(Qt::NoPen);
    p.setBrush(kDark);
    // The exclamation mark tapers from 2.6 units at the top to 1.2 at the foot, so it is a filled
    // shape rather than a stroke, with the dot set below it as a disc.
    QPainterPath bang;
    bang.moveTo(10.7, 8);
    bang.lineTo(13.3, 8);
    bang.lineTo(12.6, 15);
    bang.lineTo(11.4, 15);
    bang.closeSubpath();
    p.drawPath(bang);
    disc(p, QPointF(12, 17.6), 1.4, kDark);
}

void drawQuestion(QPainter &p)
{
    shadedCircle(p, QColor(46, 160, 150));
    questionMark(p, Qt::white, 2.6, 12, 5.2, 0.95);
}

void drawAppIcon(QPainter &p)
{
    QLinearGradient g(0, 0, 24, 24);
    g.setColorAt(0, kAccent);
    g.setColorAt(1, kAccentDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 22, 22), 5, 5);
    // Camera dome over a mount.
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(QRectF(5, 4.5, 14, 3), 1.5, 1.5);
    lens(p, QPointF(12, 13.5), 6);
}

// The inset is the distance of the four ends from the edges of the 24-unit grid, so a larger inset
// makes a smaller cross: 6.5 leaves arms spanning 11 units, 8 leaves 8. The mirrored ends are
// computed from 24, so the function fits no other grid.
void drawCross(QPainter &p, const QColor &color, qreal width, qreal inset)
{
    line(p, color, width, { { inset, inset }, { 24 - inset, 24 - inset } });
    line(p, color, width, { { 24 - inset, inset }, { inset, 24 - inset } });
}

void drawCheck(QPainter &p)
{
    // The stroke is heavy because check.png is just 13 pixels wide: 3.2 units come out there at
    // about 1.7 pixels. drawFinish reuses the same tick on its green circle.
    line(p, Qt::white, 3.2, { { 5, 12.5 }, { 10, 17.5 }, { 19, 7 } });
}

// The finish mark of a previewed sensor alarm: a white tick on green.
void drawFinish(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3D, 0xA3, 0x5D));
    p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
    drawCheck(p);
}

// The face tip's background: a dark rounded card with a lighter frame.
void drawFaceTipBack(QPainter &p)
{
    // The art is 130 x 140 on a grid of 140, so a unit is a pixel at scale 1. With the rectangle
    // starting at 0.5 and a pen of width 1, the frame fills the outermost pixel row exactly and
    // nothing is cut off.
    p.setPen(strokePen(QColor(0x5A, 0x6B, 0x80), 1));
    p.setBrush(QColor(0x26, 0x2E, 0x3A));
    p.drawRoundedRect(QRectF(0.5, 0.5, 129, 139), 8, 8);
}

// The unchecked mark of the check combo box: an empty box where check.png
// draws its tick.
void drawUncheck(QPainter &p)
{
    p.setPen(strokePen(kDim, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 4, 16, 16), 2.5, 2.5);
}

// Legend swatches of the schedule week: the record colours of skin.xml.
void drawRecordSwatch(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color.darker(130), 1.2));
    p.setBrush(color);
    p.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
}

// The period editor button of a schedule day: a clock face, lit on hover.
void drawPeriodSet(QPainter &p, bool over)
{
    const QColor face = over ? kAccent : QColor(70, 80, 95);
    p.setPen(strokePen(over ? Qt::white : kLight, 1.6));
    p.setBrush(face);
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    line(p, over ? Qt::white : kLight, 1.8, { { 12, 6.5 }, { 12, 12 }, { 16, 14.5 } });
}

void drawMin(QPainter &p)
{
    line(p, kLight, 2, { { 6, 17 }, { 18, 17 } });
}

void drawMax(QPainter &p)
{
    p.setPen(strokePen(kLight, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(6, 6, 12, 12));
}

void drawNormal(QPainter &p)
{
    p.setPen(strokePen(kLight, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(5, 9, 10, 10));
    // The rear window is an open line that starts and ends on the front window's edges, at (9, 9)
    // and (15, 15). The front square has no fill to cover anything, so a full rectangle would show
    // through it.
    line(p, kLight, 1.8, { { 9, 9 }, { 9, 5 }, { 19, 5 }, { 19, 15 }, { 15, 15 } });
}

void drawSkinButton(QPainter &p)
{
    // A palette with four paint spots.
    QPainterPath palette;
    palette.addEllipse(QRectF(3, 4, 18, 16));
    QPainterPath hole;
    hole.addEllipse(QRectF(13.5, 13, 4, 4));
    p.setPen(QPen(kDim, 0.8));
    p.setBrush(kLight);
    // Subtracting the ellipse cuts a real hole, through which the title bar shows. Painting the
    // thumb hole in a colour would fit only one background.
    p.drawPath(palette.subtracted(hole));
    disc(p, QPointF(8, 9.5), 1.8, kRed);
    disc(p, QPointF(12.5, 7.8), 1.8, kAmber);
    disc(p, QPointF(16.8, 9.8), 1.8, kGreen);
    disc(p, QPointF(7.8, 14.6), 1.8, kAccent);
}

void drawHelp(QPainter &p)
{
    p.setPen(strokePen(kLight, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 18, 18));
    questionMark(p, kLight, 2, 12, 6.6, 0.72);
}

void drawTabClose(QPainter &p)
{
    disc(p, QPointF(12, 12), 9, QColor(0, 0, 0, 90));
    drawCross(p, kLight, 2.2, 8);
}

void drawUpdate(QPainter &p)
{
    disc(p, QPointF(12, 12), 10, kGreen);
    line(p, Qt::white, 2.4, { { 12, 6 }, { 12, 16 } });
    line(p, Qt::white, 2.4, { { 8, 12.5 }, { 12, 16.5 }, { 16, 12.5 } });
}

void drawArrowDown(QPainter &p)
{
    line(p, kLight, 2.4, { { 6, 9.5 }, { 12, 15.5 }, { 18, 9.5 } });
}

// Function icons: light outlines on transparent with accent details.
const qreal kFn = 1.7;

// The fn icons are drawn on the 24-unit grid and take nothing but the painter, because the tile
// tables hold them as plain function pointers. homeTile draws the same functions again under its
// own translation and scaling, so an icon must not reset the transform or count on being at the
// image's origin.
void fnHome(QPainter &p)
{
    line(p, kLight, kFn, { { 3, 12 }, { 12, 4 }, { 21, 12 } });
    line(p, kLight, kFn, { { 6, 10 }, { 6, 20 }, { 18, 20 }, { 18, 10 } });
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(10, 13.5, 4, 6.5), 0.8, 0.8);
}

void fnMonitor(QPainter &p)
{
    p.setPen(strokePen(kLight, kFn));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5, 3.5, 19, 14), 1.5, 1.5);
    line(p, kLight, kFn, { { 12, 3.5 }, { 12, 17.5 } });
    line(p, kLight, kFn, { { 2.5, 10.5 }, { 21.5, 10.5 } });
    line(p, kLight, kFn, { { 8, 21 }, { 16, 21 } });
    disc(p, QPointF(7.2, 7), 1.6, kAccent);
}

void fnPlayBack(QPainter &p)
{
    p.setPen(strokePen(kLight, kFn));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 18, 18));
    QPainterPath tri;
    tri.moveTo(10, 8);
    tri.lineTo(16.5, 12);
    tri.lineTo(10, 16);
    tri.closeSubpath();
    p.setPen(strokePen(kAccent, 1.2));
    p.setBrush(kAccent);
    p.drawPath(tri);
}

void fnDeviceManager(QPainter &p)
{
    p.setPen(strokePen(kLight, kFn));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 4, 18, 6.5), 1.2, 1.2);
    p.drawRoundedRect(QRectF(3, 13.5, 18, 6.5), 1.2, 1.2);
    disc(p, QPointF(17.5, 7.25), 1.2, kGreen);
    disc(p, QPointF(17.5, 16.75), 1.2, kAccent);
    line(p, kDim, 1.3, { { 6, 7.25 }, { 11, 7.25 } });
    line(p, kDim, 1.3, { { 6, 16.75 }, { 11, 16.75 } });
}

void fnRecordSettings(QPainter &p)
{
    p.setPen(strokePen(kLight, kFn));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5, 6, 14, 12), 2, 2);
    line(p, kLight, kFn, { { 16.5, 10 }, { 21.5, 7 }, { 21.5, 17 }, { 16.5, 14 } });
    disc(p, QPointF(9.5, 12), 2.8, kRed);
}

void fnLog(QPainter &p)
{
    line(p, kLight, kFn, { { 14, 3 }, { 5, 3 }, { 5, 21 }, { 19, 21 }, { 19, 8 }, { 14, 3 }, { 14, 8 }, { 19, 8 } });
    line(p, kAccent, 1.5, { { 8, 12 }, { 16, 12 } });
    line(p, kAccent, 1.5, { { 8, 15 }, { 16, 15 } });
    line(p, kAccent, 1.5, { { 8, 18 }, { 13, 18 } });
}

// Draws part of a circle of radius 8 around (12, 12) with an arrow head at its end. Angles are in
// degrees, counterclockwise from three o'clock; a negative sweep runs clockwise, and the head
// follows the direction of the sweep.
void arrowArc(QPainter &p, const QColor &color, qreal start, qreal sweep)
{
    const QRectF box(4, 4, 16, 16);
    p.setPen(strokePen(color, kFn));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.arcMoveTo(box, start);
    arc.arcTo(box, start, sweep);
    p.drawPath(arc);
    // The end of the arc is read back from the path and is not computed a second time, so the head
    // cannot drift away from the line it closes.
    const QPointF end = arc.currentPosition();
    const qreal angle = (start + sweep) * M_PI / 180.0;
    // Tangent of a clockwise (negative) sweep.
    const QPointF tangent(std::sin(angle) * (sweep < 0 ? 1 : -1), std::cos(angle) * (sweep < 0 ? 1 : -1));
    // The head reaches 3.2 units beyond the end of the arc and is 4.8 wide at its base. Sweeping
    // from 100 by -150 ends at -50 degrees, the lower right, near (17.1, 18.1); the tangent there
    // is about (-0.77, 0.64), down and to the left, as a clockwise motion needs.
    const QPointF normal(-tangent.y(), tangent.x());
    QPainterPath head;
    head.moveTo(end + tangent * 3.2);
    head.lineTo(end + normal * 2.4);
    head.lineTo(end - normal * 2.4);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(head);
}

void fnTourConfig(QPainter &p)
{
    // The two arcs start half a turn apart and cover 150 degrees each, which leaves two gaps of 30
    // degrees. An arrow head takes about 23 degrees at this radius, so a longer sweep would push
    // it into the tail of the other arc.
    arrowArc(p, kLight, 100, -150);
    arrowArc(p, kAccent, 280, -150);
}

// Walks round the centre in 16 steps of 22.5 degrees, alternating between the outer and the inner
// radius, and joins the points with straight lines. hole has to stay below inner, or the cut-out
// would break through the rim between the teeth.
void gear(QPainter &p, const QPointF &c, qreal outer, qreal inner, const QColor &color, qreal hole)
{
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // Each flat covers about 8.65 degrees on either side of its middle, 17.3 in all, so the
        // remaining 5.2 degrees of a step become the slanted flank of a tooth. A divisor below 2
        // would make neighbouring flats overlap.
        const qreal a0 = (i * M_PI) / teeth - M_PI / (teeth * 2.6);
        const qreal a1 = (i * M_PI) / teeth + M_PI / (teeth * 2.6);
        const qreal r = (i % 2 == 0) ? outer : inner;
        const QPointF p0(c.x() + r * std::cos(a0), c.y() + r * std::sin(a0));
        const QPointF p1(c.x() + r * std::cos(a1), c.y() + r * std::sin(a1));
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    QPainterPath centre;
    centre.addEllipse(c, hole, hole);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The centre is cut out rather than painted, so a tile's gradient shows through it.
    // fnSystemConfig puts its accent dot of radius 1.6 inside the hole of 3.2.
    p.drawPath(path.subtracted(centre));
}

void fnSystemConfig(QPainter &p)
{
    gear(p, QPointF(12, 12), 9.5, 7.2, kLight, 3.2);
    disc(p, QPointF(12, 12), 1.6, kAccent);
}

// Points are scaled about (0, 0) first and then moved by offset, so a smaller bell moves towards
// the top left unless offset makes up for it. The pen and the clapper shrink by the same factor.
// In fnAlarmIn, s 0.76 with offset (7, 2) puts the rim from x 10.04 to 22.2, just right of the
// arrow tip at 9.5.
void bell(QPainter &p, const QColor &color, const QPointF &offset = QPointF(), qreal s = 1)
{
    QPainterPath b;
    b.moveTo(offset + QPointF(12, 3) * s);
    b.cubicTo(offset + QPointF(17.5, 3) * s, offset + QPointF(18, 8) * s, offset + QPointF(18, 12) * s);
    b.lineTo(offset + QPointF(20, 17) * s);
    b.lineTo(offset + QPointF(4, 17) * s);
    b.lineTo(offset + QPointF(6, 12) * s);
    b.cubicTo(offset + QPointF(6, 8) * s, offset + QPointF(6.5, 3) * s, offset + QPointF(12, 3) * s);
    p.setPen(strokePen(color, kFn * s));
    p.setBrush(Qt::NoBrush);
    p.drawPath(b);
    disc(p, offset + QPointF(12, 19.8) * s, 1.9 * s, color);
}

void fnAlarmInfo(QPainter &p)
{
    bell(p, kLight);
    disc(p, QPointF(18.5, 5), 3, kRed);
}

void fnDeviceConfig(QPainter &p)
{
    // Bullet camera with a gear.
    p.setPen(strokePen(kLight, kFn));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5, 5, 14, 7), 1.5, 1.5);
    line(p, kLight, kFn, { { 9.5, 12 }, { 9.5, 16 }, { 4, 16 } });
    disc(p, QPointF(14.5, 8.5), 1.3, kAccent);
    // The gear comes last and takes the lower right corner, from 12.5 to 22.5 on both axes. The
    // mount's line stays left of x 9.5, so the two do not run into each other.
    gear(p, QPointF(17.5, 17.5), 5, 3.8, kAccent, 1.6);
}

void fnAlarmConfig(QPainter &p)
{
    bell(p, kLight, QPointF(-1.5, 0), 0.92);
    gear(p, QPointF(18, 17.5), 5, 3.8, kAccent, 1.6);
}

void fnUserManager(QPainter &p)
{
    p.setPen(strokePen(kLight, kFn));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(8, 3, 8, 8));
    QPainterPath body;
    body.moveTo(4, 21);
    body.cubicTo(4, 14, 20, 14, 20, 21);
    p.drawPath(body);
    disc(p, QPointF(18.5, 6), 2.2, kAccent);
}

void fnBackup(QPainter &p)
{
    p.setPen(strokePen(kLight, kFn));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4, 3, 14, 5));
    line(p, kLight, kFn, { { 4, 5.5 }, { 4, 18.5 } });
    // The right wall stops at y 11 and the bottom curve ends at x 14, leaving that corner of the
    // disk open for the arrow that comes down at x 19.
    line(p, kLight, kFn, { { 18, 5.5 }, { 18, 11 } });
    QPainterPath bottom;
    bottom.moveTo(4, 18.5);
    bottom.cubicTo(4, 21.5, 12, 21.8, 14, 20.8);
    p.drawPath(bottom);
    line(p, kAccent, 2, { { 19, 13 }, { 19, 21 } });
    line(p, kAccent, 2, { { 16, 18 }, { 19, 21 }, { 22, 18 } });
}

void fnDecoder(QPainter &p)
{
    p.setPen(strokePen(kLight, kFn));
    p.setBrush(Qt::NoBrush);
    // Six screens at a pitch of 6.6 and a size of 5.6, so one unit stays free between them. The
    // last column ends at 21.3, nearly the same margin as the 2.5 on the left.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawRect(QRectF(2.5 + c * 6.6, 4 + r * 6.6, 5.6, 5.6));
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(6, 18, 12, 3), 1, 1);
}

void fnBatchUpgrade(QPainter &p)
{
    line(p, kLight, 2, { { 5, 12 }, { 12, 5 }, { 19, 12 } });
    line(p, kAccent, 2, { { 5, 19 }, { 12, 12 }, { 19, 19 } });
}

void fnSkedra(QPainter &p)
{
    p.setPen(strokePen(kLight, kFn));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
    line(p, kLight, kFn, { { 3, 10 }, { 21, 10 } });
    line(p, kLight, kFn, { { 8, 3 }, { 8, 7 } });
    line(p, kLight, kFn, { { 16, 3 }, { 16, 7 } });
    disc(p, QPointF(8, 14), 1.3, kAccent);
    disc(p, QPointF(12, 14), 1.3, kAccent);
    disc(p, QPointF(16, 14), 1.3, kDim);
    disc(p, QPointF(8, 17.6), 1.3, kDim);
    disc(p, QPointF(12, 17.6), 1.3, kRed);
}

void fnMap(QPainter &p)
{
    line(p, kLight, kFn,
        { { 3, 6 }, { 9, 4 }, { 15, 6 }, { 21, 4 }, { 21, 18 }, { 15, 20 }, { 9, 18 }, { 3, 20 }, { 3, 6 } });
    line(p, kDim, 1.2, { { 9, 4 }, { 9, 18 } });
    line(p, kDim, 1.2, { { 15, 6 }, { 15, 20 } });
    QPainterPath pin;
    pin.moveTo(12, 16);
    pin.cubicTo(8, 11, 8.5, 6.5, 12, 6.5);
    pin.cubicTo(15.5, 6.5, 16, 11, 12, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawPath(pin);
    disc(p, QPointF(12, 9.6), 1.3, Qt::white);
}

// ---- Device configuration window: one icon per function button ----

void outline(QPainter &p, const QColor &color = kLight, qreal width = kFn)
{
    // Sets the pen and also clears the brush, since disc and the filled shapes leave a colour in
    // the brush and no pen. Without this call a following rectangle would be filled and have no
    // outline.
    p.setPen(strokePen(color, width));
    p.setBrush(Qt::NoBrush);
}

// A small filled arrow head at tip, pointing along (dx, dy).
void arrowHead(QPainter &p, const QColor &color, const QPointF &tip, qreal dx, qreal dy, qreal size = 3)
{
    // (dx, dy) is expected to have length 1, as size alone sets the length of the head; its base
    // is 1.5 times size across. For the tip (9.5, 12), direction (1, 0) and size 3, the base runs
    // from (6.5, 9.75) to (6.5, 14.25), which is where fnAlarmIn ends its shaft.
    const QPointF along(dx * size, dy * size);
    const QPointF across(-dy * size * 0.75, dx * size * 0.75);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - along + across);
    head.lineTo(tip - along - across);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(head);
}

// The accent corner marks of a camera's view that the detection icons share.
void viewCorners(QPainter &p)
{
    // The marks keep the same margin on all sides, 2.5 from the low edges and 21.5 from the high
    // ones, with legs of 4.5 units. The detection icons draw these first, so their own subject
    // lies on top wherever it reaches a corner.
    const qreal a = 2.5;
    const qreal b = 21.5;
    const qreal k = 4.5;
    line(p, kAccent, 1.5, { { a, a + k }, { a, a }, { a + k, a } });
    line(p, kAccent, 1.5, { { b - k, a }, { b, a }, { b, a + k } });
    line(p, kAccent, 1.5, { { a, b - k }, { a, b }, { a + k, b } });
    line(p, kAccent, 1.5, { { b - k, b }, { b, b }, { b, b - k } });
}

void fnNetwork(QPainter &p)
{
    outline(p);
    p.drawRoundedRect(QRectF(8, 2.5, 8, 6), 1.2, 1.2);
    line(p, kLight, kFn, { { 12, 8.5 }, { 12, 13 } });
    line(p, kLight, kFn, { { 5, 16 }, { 5, 13 }, { 19, 13 }, { 19, 16 } });
    line(p, kLight, kFn, { { 12, 13 }, { 12, 16 } });
    // The lines before it were drawn with a pen of their own, so the outline is set anew before
    // the three lower boxes instead of being taken as still in force.
    outline(p);
    for (qreal x : { 2.0, 9.0, 16.0 })
        p.drawRoundedRect(QRectF(x, 16, 6, 5), 1, 1);
    disc(p, QPointF(12, 5.5), 1.3, kAccent);
    disc(p, QPointF(12, 13), 1.6, kAccent);
}

void fnEncodeConfig(QPainter &p)
{
    outline(p);
    p.drawRoundedRect(QRectF(3, 4, 18, 16), 1.5, 1.5);
    line(p, kLight, 1.2, { { 3, 7.5 }, { 21, 7.5 } });
    line(p, kLight, 1.2, { { 3, 16.5 }, { 21, 16.5 } });
    p.setPen(Qt::NoPen);
    p.setBrush(kDim);
    // The sprocket holes are centred in the strips above y 7.5 and below y 16.5. The same x values
    // serve both rows, so the holes stay in line.
    for (qreal x : { 5.0, 9.0, 13.0, 17.0 }) {
        p.drawRect(QRectF(x, 5.1, 2, 1.3));
        p.drawRect(QRectF(x, 17.6, 2, 1.3));
    }
    // Squeezed inward: the picture made smaller.
    line(p, kAccent, 1.8, { { 6, 9.5 }, { 9.5, 12 }, { 6, 14.5 } });
    line(p, kAccent, 1.8, { { 18, 9.5 }, { 14.5, 12 }, { 18, 14.5 } });
}

void fnCameraParam(QPainter &p)
{
    QPainterPath body;
    body.moveTo(3, 8.5);
    body.lineTo(7.5, 8.5);
    body.lineTo(9, 5.5);
    body.lineTo(15, 5.5);
    body.lineTo(16.5, 8.5);
    body.lineTo(21, 8.5);
    body.lineTo(21, 19.5);
    body.lineTo(3, 19.5);
    body.closeSubpath();
    outline(p);
    p.drawPath(body);
    // The lens as an iris: a ring with a lit centre.
    p.drawEllipse(QPointF(12, 14), 3.8, 3.8);
    disc(p, QPointF(12, 14), 1.9, kAccent);
    disc(p, QPointF(18.2, 11), 0.9, kAmber);
}

void fnOutputMode(QPainter &p)
{
    outline(p);
    p.drawRoundedRect(QRectF(2.5, 3.5, 19, 14), 1.5, 1.5);
    line(p, kLight, kFn, { { 8, 21 }, { 16, 21 } });
    line(p, kLight, kFn, { { 12, 17.5 }, { 12, 21 } });
    // The overlaid text lines and the time stamp.
    line(p, kAccent, 1.6, { { 5, 6.8 }, { 11, 6.8 } });
    line(p, kAccent, 1.6, { { 5, 9.6 }, { 9, 9.6 } });
    line(p, kAmber, 1.6, { { 13.5, 14.4 }, { 19, 14.4 } });
}

void fnPTZConfig(QPainter &p)
{
    // Draws one arrow head, pointing up around a moved origin, four times at quarter turns. The
    // save and restore in each round are needed: without them the translations would add up and
    // the circle below would land away from the middle.
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(12, 12);
        p.rotate(90 * i);
        QPainterPath head;
        head.moveTo(0, -10);
        head.lineTo(3.2, -6.5);
        head.lineTo(-3.2, -6.5);
        head.closeSubpath();
        p.setPen(strokePen(kLight, 1));
        p.setBrush(kLight);
        p.drawPath(head);
        p.restore();
    }
    outline(p);
    p.drawEllipse(QPointF(12, 12), 4, 4);
    disc(p, QPointF(12, 12), 2, kAccent);
}

void fnVersionInfo(QPainter &p)
{
    outline(p);
    p.drawEllipse(QRectF(3, 3, 18, 18));
    disc(p, QPointF(12, 7.6), 1.5, kAccent);
    line(p, kAccent, 2.4, { { 12, 11 }, { 12, 17 } });
    line(p, kLight, 1.2, { { 10, 11 }, { 12, 11 } });
    line(p, kLight, 1.2, { { 10, 17 }, { 14, 17 } });
}

void fnVideoDetect(QPainter &p)
{
    viewCorners(p);
    // Something moving across the view, trailing its streaks.
    disc(p, QPointF(15, 12), 3.2, kLight);
    line(p, kDim, 1.4, { { 5.5, 9.5 }, { 10, 9.5 } });
    line(p, kDim, 1.4, { { 4.5, 12 }, { 10, 12 } });
    line(p, kDim, 1.4, { { 5.5, 14.5 }, { 10, 14.5 } });
}

void fnExceptionHandling(QPainter &p)
{
    QPainterPath tri;
    tri.moveTo(12, 3);
    tri.lineTo(21.5, 20);
    tri.lineTo(2.5, 20);
    tri.closeSubpath();
    outline(p);
    p.drawPath(tri);
    line(p, kAmber, 2.2, { { 12, 8.8 }, { 12, 13.8 } });
    disc(p, QPointF(12, 16.9), 1.3, kAmber);
}

void fnAlarmInfoVideoAnalyse(QPainter &p)
{
    outline(p);
    p.drawRoundedRect(QRectF(2.5, 3.5, 17, 13), 1.5, 1.5);
    line(p, kAccent, 1.5, { { 5, 13 }, { 8.5, 9 }, { 11, 11 }, { 15.5, 6.5 } });
    // The magnifier over the picture's corner.
    p.setPen(strokePen(kLight, kFn));
    // The glass is filled with an opaque dark colour to hide the picture's frame and graph beneath
    // it, so it has to be drawn after them. The handle starts at (19.1, 18.1), the point at 45
    // degrees on the rim of radius 3.6.
    p.setBrush(QColor(30, 38, 50));
    p.drawEllipse(QPointF(16.5, 15.5), 3.6, 3.6);
    line(p, kLight, 2.2, { { 19.1, 18.1 }, { 21.5, 20.5 } });
}

void fnHumanMotionDetect(QPainter &p)
{
    viewCorners(p);
    disc(p, QPointF(13, 5.8), 1.9, kLight);
    line(p, kLight, kFn, { { 12.6, 8.6 }, { 11.2, 13.6 } });
    line(p, kLight, kFn, { { 8.2, 11.6 }, { 10.6, 9.4 }, { 12.6, 9 }, { 15.6, 11.6 } });
    line(p, kLight, kFn, { { 11.2, 13.6 }, { 8.4, 18.8 } });
    line(p, kLight, kFn, { { 11.2, 13.6 }, { 14.4, 16 }, { 15, 19.4 } });
}

void fnCarShapeDetect(QPainter &p)
{
    viewCorners(p);
    QPainterPath body;
    body.moveTo(5.5, 16);
    body.lineTo(4.5, 16);
    body.lineTo(4.5, 12.6);
    body.lineTo(7.4, 12);
    body.lineTo(9.4, 8.5);
    body.lineTo(15, 8.5);
    body.lineTo(17.2, 12);
    body.lineTo(19.5, 12.6);
    body.lineTo(19.5, 16);
    body.lineTo(18.5, 16);
    outline(p, kLight, 1.5);
    p.drawPath(body);
    // The body path is left open at the bottom and this sill runs just from 9.8 to 14.2. The
    // wheels reach from 5.8 to 9.6 and from 14.4 to 18.2 and have no fill, so a line all the way
    // across would show inside them.
    line(p, kLight, 1.5, { { 9.8, 16 }, { 14.2, 16 } });
    line(p, kDim, 1.1, { { 8.2, 12 }, { 16.4, 12 } });
    line(p, kDim, 1.1, { { 12.2, 9.8 }, { 12.2, 12 } });
    outline(p, kLight, 1.5);
    p.drawEllipse(QPointF(7.7, 16.2), 1.9, 1.9);
    p.drawEllipse(QPointF(16.3, 16.2), 1.9, 1.9);
}

void fnFaceMotionDetect(QPainter &p)
{
    viewCorners(p);
    outline(p);
    p.drawEllipse(QRectF(6.5, 5, 11, 14));
    disc(p, QPointF(9.9, 10.6), 1.1, kLight);
    disc(p, QPointF(14.1, 10.6), 1.1, kLight);
    QPainterPath smile;
    smile.moveTo(9.6, 14.4);
    smile.quadTo(12, 16.6, 14.4, 14.4);
    outline(p, kLight, 1.3);
    p.drawPath(smile);
}

void fnLicensePlateDetect(QPainter &p)
{
    viewCorners(p);
    outline(p, kLight, 1.5);
    p.drawRoundedRect(QRectF(4.5, 8, 15, 8), 1.5, 1.5);
    disc(p, QPointF(6.6, 10), 0.6, kDim);
    disc(p, QPointF(17.4, 10), 0.6, kDim);
    // The plate's characters, as blocks.
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    for (qreal x : { 7.0, 9.6, 12.2, 14.8 })
        p.drawRoundedRect(QRectF(x, 11, 1.8, 3.6), 0.4, 0.4);
}

void fnAlarmIn(QPainter &p)
{
    bell(p, kLight, QPointF(7, 2), 0.76);
    // The arrow stands left of the bell and points at it. fnAlarmOut mirrors the arrangement: the
    // bell moves to the left with offset -2 and the red arrow leaves on its right side.
    line(p, kAccent, 2, { { 1.5, 12 }, { 6.5, 12 } });
    arrowHead(p, kAccent, QPointF(9.5, 12), 1, 0, 3);
}

void fnAlarmOut(QPainter &p)
{
    bell(p, kLight, QPointF(-2, 2), 0.76);
    line(p, kRed, 2, { { 14.5, 12 }, { 19.5, 12 } });
    arrowHead(p, kRed, QPointF(22.5, 12), 1, 0, 3);
}

void fnDiskManager(QPainter &p)
{
    outline(p);
    p.drawRoundedRect(QRectF(3.5, 2.5, 17, 19), 2, 2);
    p.drawEllipse(QPointF(12, 10), 5, 5);
    disc(p, QPointF(12, 10), 1.4, kAccent);
    line(p, kDim, 1.3, { { 16.5, 17.5 }, { 13, 12 } });
    line(p, kLight, 1.2, { { 5.5, 18.5 }, { 9, 18.5 } });
    disc(p, QPointF(17.8, 18.6), 0.9, kGreen);
}

void fnPictures(QPainter &p)
{
    outline(p);
    p.drawRoundedRect(QRectF(2.5, 4, 19, 16), 1.5, 1.5);
    QPainterPath hills;
    hills.moveTo(2.8, 17.5);
    hills.lineTo(8.5, 11);
    hills.lineTo(12.5, 15);
    hills.lineTo(15, 12.5);
    hills.lineTo(21.2, 18);
    hills.lineTo(21.2, 19.7);
    hills.lineTo(2.8, 19.7);
    hills.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPath(hills);
    disc(p, QPointF(16.5, 8.5), 1.8, kAmber);
}

void fnDigitalChannel(QPainter &p)
{
    // A network camera on its mount, its cable running to the network.
    outline(p);
    p.drawRoundedRect(QRectF(3, 3.5, 13, 6.5), 1.5, 1.5);
    disc(p, QPointF(13.8, 6.75), 1.2, kAccent);
    line(p, kLight, kFn, { { 8, 10 }, { 8, 13 }, { 3, 13 } });
    line(p, kAccent, 1.5, { { 8, 13 }, { 8, 18.5 }, { 19, 18.5 } });
    line(p, kAccent, 1.5, { { 14, 18.5 }, { 14, 15.5 } });
    line(p, kAccent, 1.5, { { 19, 18.5 }, { 19, 15.5 } });
    for (const QPointF &node : { QPointF(8, 18.5), QPointF(14, 14.5), QPointF(19, 14.5) })
        disc(p, node, 1.6, kLight);
}

void fnChannelMode(QPainter &p)
{
    outline(p);
    p.drawRoundedRect(QRectF(3, 3.5, 18, 7.5), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(4.6, 5.1, 8, 4.3), 0.6, 0.6);
    line(p, kLight, 1.6, { { 5, 15 }, { 17, 15 } });
    arrowHead(p, kLight, QPointF(20, 15), 1, 0, 2.8);
    line(p, kAccent, 1.6, { { 19, 19.5 }, { 7, 19.5 } });
    arrowHead(p, kAccent, QPointF(4, 19.5), -1, 0, 2.8);
}

void fnChannelStatus(QPainter &p)
{
    const struct
    {
        qreal y;
        QColor color;
    } rows[] = { { 6, kGreen }, { 12, kGreen }, { 18, kRed } };
    for (const auto &row : rows) {
        disc(p, QPointF(5, row.y), 2, row.color);
        line(p, kLight, kFn, { { 9.5, row.y }, { 20.5, row.y } });
    }
}

void fnDeviceUserManager(QPainter &p)
{
    outline(p);
    p.drawEllipse(QRectF(4.5, 3, 7, 7));
    QPainterPath body;
    body.moveTo(2, 20);
    body.cubicTo(2, 13, 14, 13, 14, 20);
    p.drawPath(body);
    p.setPen(strokePen(kLight, 1.4));
    // The card has an opaque fill, so it covers the end of the shoulder line that reaches under
    // its left edge at x 13.5.
    p.setBrush(QColor(30, 38, 50));
    p.drawRoundedRect(QRectF(13.5, 13.5, 8.5, 6.5), 1.2, 1.2);
    disc(p, QPointF(19.6, 16.75), 1, kAccent);
    line(p, kDim, 1.1, { { 15.5, 16.75 }, { 17.5, 16.75 } });
}

void fnDefault(QPainter &p)
{
    // Back to where it started: an arrow turning back over its own start.
    arrowArc(p, kLight, 120, 280);
    disc(p, QPointF(12, 12), 2.2, kAccent);
}

void fnMoreFunction(QPainter &p)
{
    outline(p);
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 4, 4);
    disc(p, QPointF(7.5, 12), 1.7, kLight);
    disc(p, QPointF(12, 12), 1.7, kAccent);
    disc(p, QPointF(16.5, 12), 1.7, kLight);
}

void fnAIBOX(QPainter &p)
{
    outline(p);
    p.drawRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
    // One value places four pins, one on each side of the chip, because the chip is square and
    // centred on the grid. Each pin touches the body's edge at 6 or 18.
    for (qreal k : { 9.0, 12.0, 15.0 }) {
        line(p, kLight, 1.3, { { k, 2.5 }, { k, 6 } });
        line(p, kLight, 1.3, { { k, 18 }, { k, 21.5 } });
        line(p, kLight, 1.3, { { 2.5, k }, { 6, k } });
        line(p, kLight, 1.3, { { 18, k }, { 21.5, k } });
    }
    // A small learning network on the chip.
    line(p, kDim, 1, { { 9.3, 9.5 }, { 14.7, 12 }, { 9.3, 14.5 } });
    line(p, kDim, 1, { { 9.3, 9.5 }, { 9.3, 14.5 } });
    disc(p, QPointF(9.3, 9.5), 1.3, kAccent);
    disc(p, QPointF(9.3, 14.5), 1.3, kAccent);
    disc(p, QPointF(14.7, 12), 1.5, kAmber);
}

// Splash and title logos (grid = height).
void splash(QPainter &p, const QColor &top, const QColor &bottom)
{
    // Grid 270 high, 480 wide.
    QLinearGradient g(0, 0, 0, 270);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(QRectF(0, 0, 480, 270));
    p.setBrush(QColor(255, 255, 255, 10));
    // This faint circle reaches past the top and the right edge on purpose of its position: its
    // centre is (380, 40) and its radius 160, so the image bounds cut it and it shows as a soft
    // light in the corner.
    p.drawEllipse(QPointF(380, 40), 160, 160);
    lens(p, QPointF(150, 120), 38);
    // The letters span y 98 to 142, so their middle is at 120, level with the centre of the lens.
    // The returned width, 5.6 times 44 or 246.4, is kept to make the bar below exactly as long as
    // the word; it ends at x 452.4 within the 480.
    const qreal width = wordMark(p, QStringLiteral("VISTREL"), QPointF(206, 98), 44, kLight);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRect(QRectF(206, 158, width, 3));
}

void logoTop(QPainter &p, qreal height)
{
    // Everything is a fraction of height, which the table passes equal to the grid, so units are
    // pixels at scale 1. At height 70 the letters are 22.4 tall, start at x 66.5 and end near 192
    // of the 300 available. The letters' middle lies at half the height, as does the lens.
    const qreal r = height * 0.3;
    lens(p, QPointF(height * 0.5, height * 0.5), r);
    wordMark(p, QStringLiteral("VISTREL"), QPointF(height * 0.95, height * 0.34), height * 0.32, kLight);
}

// The loading spinner: twelve dots, the head bright, the tail fading.
QList<QImage> spinnerFrames(int size)
{
    // Builds the frames of one full turn: frame f has its brightest dot at position f, so playing
    // them in order and starting over moves the head on by one position each time, also from the
    // last frame to the first.
    QList<QImage> frames;
    const int count = 12;
    for (int f = 0; f < count; ++f) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal c = size / 2.0;
        const qreal ring = size * 0.36;
        // The dot radius has a floor of 1.5 pixels, which takes effect for sizes below about 21
        // pixels; at 32 the radius is 2.24.
        const qreal dot = std::max(1.5, size * 0.07);
        for (int i = 0; i < count; ++i) {
            // age counts how many positions a dot lies behind the head. Adding count keeps the
            // left side of the remainder from going negative: in frame 0, dot 11 gives (0 - 11 +
            // 12) % 12 = 1, right behind the head, while dot 1 gives 11, the end of the tail.
            const int age = (f - i + count) % count;
            const qreal t = 1.0 - age / static_cast<qreal>(count);
            // Taking off a quarter turn puts dot 0 at twelve o'clock. As y grows downwards, rising
            // positions go round clockwise.
            const qreal a = i * 2 * M_PI / count - M_PI / 2;
            QColor color;
            // The tail goes over to a darkened grey and shrinks to about 0.63 of the head's
            // radius. It stays opaque because a GIF pixel is either fully clear or fully solid and
            // cannot hold a fading alpha.
            color.setRgbF(kAccent.redF() * t + kDim.redF() * 0.35 * (1 - t),
                kAccent.greenF() * t + kDim.greenF() * 0.35 * (1 - t),
                kAccent.blueF() * t + kDim.blueF() * 0.35 * (1 - t));
            disc(p, QPointF(c + ring * std::cos(a), c + ring * std::sin(a)), dot * (0.6 + 0.4 * t), color);
        }
        p.end();
        frames.append(image);
    }
    return frames;
}

// The ringing bell; with quietFirst the first frame is a still grey bell, the
// picture a stopped tip shows while no alarm waits.
QList<QImage> alarmTipFrames(int size, bool quietFirst)
{
    QList<QImage> frames;
    // With quietFirst the list has five frames and the ringing starts at index 1; without it there
    // are four and the ringing starts at 0. Code that stops or starts the animation at a given
    // frame depends on that difference.
    if (quietFirst) {
        frames.append(render(size, size, 24, [](QPainter &p) { bell(p, kDim, QPointF(0, 0), 1); }));
    }
    const QColor colors[] = { kRed, kAmber, kRed.lighter(130), kAmber.darker(110) };
    for (const QColor &color : colors) {
        frames.append(render(size, size, 24, [color](QPainter &p) {
            disc(p, QPointF(12, 12), 11, QColor(0, 0, 0, 0));
            bell(p, color, QPointF(0, 0), 1);
            line(p, color, 1.4, { { 2.5, 7 }, { 1.5, 10.5 } });
            line(p, color, 1.4, { { 21.5, 7 }, { 22.5, 10.5 } });
        }));
    }
    return frames;
}

// ---- Fisheye (VR) tool: one picture per shape, normal and selected ----

struct VrPalette
{
    // A shape's look comes from this pair alone: the stroke is opaque and the fill is translucent.
    // The normal and selected pictures share their geometry and differ just in the palette, with a
    // fill alpha of 45 against 130.
    QColor stroke;
    QColor fill;
};

const VrPalette kVrNormal { QColor(196, 204, 214), QColor(196, 204, 214, 45) };
const VrPalette kVrSelect { QColor(120, 192, 255), QColor(59, 143, 217, 130) };

void vrBox(QPainter &p, const VrPalette &c, const QRectF &r, qreal radius = 1.2)
{
    p.setPen(strokePen(c.stroke, 1.6));
    p.setBrush(c.fill);
    p.drawRoundedRect(r, radius, radius);
}

void vrCircle(QPainter &p, const VrPalette &c, const QPointF &centre, qreal r, bool filled = true)
{
    p.setPen(strokePen(c.stroke, 1.6));
    // An unfilled circle gets a transparent brush, so it can be laid over something already
    // painted, such as the strong band in vrSegment, without tinting it.
    p.setBrush(filled ? c.fill : QColor(Qt::transparent));
    p.drawEllipse(centre, r, r);
}

void vrSegment(QPainter &p, const VrPalette &c, bool top)
{
    // The cap or the bowl of a lens circle, filled stronger.
    QPainterPath circle;
    circle.addEllipse(QPointF(12, 12), 8.5, 8.5);
    QPainterPath band;
    // The bands cut equal pieces from a circle that spans y 3.5 to 20.5: the upper one ends at 9.5
    // and the lower one begins at 14.5, which makes both segments 6 units high.
    band.addRect(top ? QRectF(0, 0, 24, 9.5) : QRectF(0, 14.5, 24, 10));
    p.setPen(Qt::NoPen);
    QColor strong = c.stroke;
    strong.setAlpha(150);
    p.setBrush(strong);
    p.drawPath(circle.intersected(band));
    // The outline goes on after the segment, so the full circle stays visible and its line covers
    // the segment's rounded edge.
    vrCircle(p, c, QPointF(12, 12), 8.5, false);
}

// Selects the drawing by name. The names have to match the entries of kVrShapes letter for letter,
// and those also become part of the file names. A name without a branch draws nothing, and
// writeSkin would then save a fully transparent picture without an error.
void vrShape(QPainter &p, const QString &name, const VrPalette &c)
{
    if (name == QLatin1String("Tool")) {
        vrCircle(p, c, QPointF(12, 12), 9);
        p.setPen(strokePen(c.stroke, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 4.5, 9);
        line(p, c.stroke, 1.2, { { 3, 12 }, { 21, 12 } });
        QPainterPath arcUp;
        arcUp.moveTo(4.5, 7.5);
        arcUp.quadTo(12, 4.5, 19.5, 7.5);
        QPainterPath arcDown;
        arcDown.moveTo(4.5, 16.5);
        arcDown.quadTo(12, 19.5, 19.5, 16.5);
        p.drawPath(arcUp);
        p.drawPath(arcDown);
    } else if (name == QLatin1String("Ceiling")) {
        line(p, c.stroke, 2, { { 3, 5 }, { 21, 5 } });
        QPainterPath dome;
        dome.moveTo(5, 6);
        // The arc's circle has its centre at (12, 6) and radius 7. It starts at 180 degrees, the
        // point (5, 6) where the path already stands, and turns counterclockwise through the
        // bottom, so the dome hangs down from the ceiling line.
        dome.arcTo(QRectF(5, -1, 14, 14), 180, 180);
        dome.closeSubpath();
        p.setPen(strokePen(c.stroke, 1.6));
        p.setBrush(c.fill);
        p.drawPath(dome);
        disc(p, QPointF(12, 9.5), 1.8, c.stroke);
        line(p, c.stroke, 1.2, { { 8, 16 }, { 6, 20 } });
        line(p, c.stroke, 1.2, { { 12, 17 }, { 12, 21 } });
        line(p, c.stroke, 1.2, { { 16, 16 }, { 18, 20 } });
    } else if (name == QLatin1String("Wall")) {
        line(p, c.stroke, 2, { { 5, 3 }, { 5, 21 } });
        QPainterPath dome;
        dome.moveTo(6, 5);
        // The same half circle turned on its side: it starts at the top, (6, 5), and the negative
        // sweep takes it clockwise through the right, so it bulges away from the wall.
        dome.arcTo(QRectF(-1, 5, 14, 14), 90, -180);
        dome.closeSubpath();
        p.setPen(strokePen(c.stroke, 1.6));
        p.setBrush(c.fill);
        p.drawPath(dome);
        disc(p, QPointF(9.5, 12), 1.8, c.stroke);
        line(p, c.stroke, 1.2, { { 16, 8 }, { 20, 6 } });
        line(p, c.stroke, 1.2, { { 17, 12 }, { 21, 12 } });
        line(p, c.stroke, 1.2, { { 16, 16 }, { 20, 18 } });
    } else if (name == QLatin1String("Ball")) {
        vrCircle(p, c, QPointF(12, 12), 8.5);
        vrCircle(p, c, QPointF(12, 12), 3.5, false);
    } else if (name == QLatin1String("Ball_Hat")) {
        vrSegment(p, c, true);
    } else if (name == QLatin1String("Ball_Bowl")) {
        vrSegment(p, c, false);
    } else if (name == QLatin1String("Cylinder")) {
        p.setPen(strokePen(c.stroke, 1.6));
        p.setBrush(c.fill);
        QPainterPath body;
        body.moveTo(5, 7);
        body.lineTo(5, 17);
        // The front half of the lower rim: from (5, 17) through the bottom at y 20 to (19, 17).
        // The back half is left out because the body would hide it, while the top rim is drawn as
        // a whole ellipse afterwards.
        body.arcTo(QRectF(5, 14, 14, 6), 180, 180);
        body.lineTo(19, 7);
        p.drawPath(body);
        p.drawEllipse(QRectF(5, 4, 14, 6));
    } else if (name == QLatin1String("Cylinders")) {
        for (qreal y : { 4.0, 13.0 }) {
            QPainterPath strip;
            strip.moveTo(3, y + 1);
            strip.quadTo(12, y - 1, 21, y + 1);
            strip.lineTo(21, y + 7);
            // The upper and lower edges use the same bend, with the control point two units above
            // the ends, so the strip keeps an even height of 6 units along its length.
            strip.quadTo(12, y + 5, 3, y + 7);
            strip.closeSubpath();
            p.setPen(strokePen(c.stroke, 1.6));
            p.setBrush(c.fill);
            p.drawPath(strip);
        }
    } else if (name == QLatin1String("Rectangle")) {
        vrBox(p, c, QRectF(2, 6.5, 20, 11));
        line(p, c.stroke, 1.2, { { 4, 15 }, { 8, 11 }, { 11, 13.5 }, { 15, 9.5 }, { 20, 15 } });
    } else if (name == QLatin1String("Rectangle_2R")) {
        vrBox(p, c, QRectF(2, 3.5, 20, 7.5));
        vrBox(p, c, QRectF(2, 13, 20, 7.5));
    } else if (name == QLatin1String("Grid_4R")) {
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 2; ++k)
                vrBox(p, c, QRectF(3 + k * 9.5, 3 + r * 9.5, 8.5, 8.5), 1);
    } else if (name == QLatin1String("Grid_1O_5R")) {
        vrBox(p, c, QRectF(2.5, 2.5, 12.5, 12.5), 1);
        vrCircle(p, c, QPointF(8.75, 8.75), 4, false);
        const QRectF cells[] = { { 16, 2.5, 5.5, 5.5 }, { 16, 9.5, 5.5, 5.5 }, { 2.5, 16, 5.5, 5.5 },
            { 9.25, 16, 5.5, 5.5 }, { 16, 16, 5.5, 5.5 } };
        for (const QRectF &cell : cells)
            vrBox(p, c, cell, 0.8);
    } else if (name == QLatin1String("Grid_1L_2R")) {
        vrBox(p, c, QRectF(2.5, 3, 12, 18), 1);
        vrBox(p, c, QRectF(15.5, 3, 6, 8.5), 1);
        vrBox(p, c, QRectF(15.5, 12.5, 6, 8.5), 1);
    } else if (name == QLatin1String("Grid_3R")) {
        vrBox(p, c, QRectF(2.5, 3, 19, 8.5), 1);
        vrBox(p, c, QRectF(2.5, 12.5, 9, 8.5), 1);
        vrBox(p, c, QRectF(12.5, 12.5, 9, 8.5), 1);
    }
}

// ---- Mouse-PTZ cursors (compiled in; 32-unit grid, hot spot in the middle) ----

void ptzArrow(QPainter &p, qreal angle)
{
    // The arrow is designed pointing up around the origin and then turned clockwise by angle: 0 is
    // up, 90 is right. The transform is not restored, so nothing can be drawn in normal
    // coordinates on this painter afterwards. The tip lies 14 units from the middle, leaving room
    // for the dark outline at each angle.
    p.translate(16, 16);
    p.rotate(angle);
    QPainterPath arrow;
    arrow.moveTo(0, -14);
    arrow.lineTo(9, -3);
    arrow.lineTo(3.5, -3);
    arrow.lineTo(3.5, 9);
    arrow.lineTo(-3.5, 9);
    arrow.lineTo(-3.5, -3);
    arrow.lineTo(-9, -3);
    arrow.closeSubpath();
    p.setPen(strokePen(kDark, 1.6));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

// The show-password eye of the password fields: open while the text shows,
// struck through while it is hidden.
void drawEye(QPainter &p, bool open)
{
    QPainterPath lid;
    lid.moveTo(2.5, 12);
    // Both curves share their end points, and the control points lie 9.5 units above and below the
    // middle. A quadratic curve goes half way to its control point, so the lids reach y 7.25 and
    // 16.75.
    lid.quadTo(12, 2.5, 21.5, 12);
    lid.quadTo(12, 21.5, 2.5, 12);
    p.setPen(strokePen(kDim, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(lid);
    disc(p, QPointF(12, 12), 3.6, open ? kAccent : kDim);
    if (!open)
        line(p, kDim, 1.8, { { 4, 20 }, { 20, 4 } });
}

void ptzCentre(QPainter &p)
{
    for (int i = 0; i < 4; ++i) {
        // As in fnPTZConfig, each arrow gets a fresh transform; the restore brings the painter
        // back so that the centre circle can use plain grid coordinates.
        p.save();
        p.translate(16, 16);
        p.rotate(90 * i);
        QPainterPath head;
        head.moveTo(0, -14.5);
        head.lineTo(6, -8);
        head.lineTo(-6, -8);
        head.closeSubpath();
        p.setPen(strokePen(kDark, 1.4));
        p.setBrush(Qt::white);
        p.drawPath(head);
        p.restore();
    }
    p.setPen(strokePen(kDark, 1.4));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 4.5, 4.5);
}

// The users page: the tile icons of the administrator and of an operator,
// the mark of the logged-in user's tile, the edit pen and the add tile.
void drawUserTile(QPainter &p, const QColor &accent, bool administrator)
{
    disc(p, QPointF(12, 12), 11.5, QColor(255, 255, 255, 26));
    p.setPen(strokePen(kLight, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(8.5, 4.5, 7, 7));
    QPainterPath body;
    body.moveTo(5, 20);
    body.cubicTo(5, 13.5, 19, 13.5, 19, 20);
    p.drawPath(body);
    // The administrator's tile gets a crown and an operator's a plain dot, so the two can be told
    // apart by shape as well as by the accent colour.
    if (administrator) {
        QPainterPath crown;
        crown.moveTo(15.5, 5.5);
        crown.lineTo(16.5, 2);
        crown.lineTo(18, 4);
        crown.lineTo(19.5, 2);
        crown.lineTo(21, 4);
        crown.lineTo(22, 2);
        crown.lineTo(22.5, 5.5);
        crown.closeSubpath();
        p.setPen(strokePen(accent.darker(130), 0.6));
        p.setBrush(accent);
        p.drawPath(crown);
    } else {
        disc(p, QPointF(19, 5), 2.4, accent);
    }
}

void drawCurrentUserMark(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    // The art is 30 x 25 on a grid of 24 units in height, which makes the canvas 28.8 units wide.
    // The rectangle from 2 to 26.8 therefore has the same margin on the left and the right.
    p.drawRoundedRect(QRectF(2, 1, 24.8, 22), 4, 4);
    line(p, Qt::white, 2.6, { { 8, 12 }, { 12.5, 16.5 }, { 21, 7 } });
}

void drawEditPen(QPainter &p)
{
    editPen(p, kLight);
}

void drawAddUser(QPainter &p)
{
    // 150 x 115: a dashed tile with a plus, 31.3 x 24 units.
    QPen dash = strokePen(kDim, 0.5);
    // The dash style is set on a copy of the stroke pen, so the lines of the plus below, which
    // have pens of their own, stay solid.
    dash.setStyle(Qt::DashLine);
    p.setPen(dash);
    p.setBrush(QColor(255, 255, 255, 14));
    p.drawRoundedRect(QRectF(0.5, 0.5, 30.3, 23), 2, 2);
    line(p, kLight, 1.6, { { 15.65, 7 }, { 15.65, 17 } });
    line(p, kLight, 1.6, { { 10.65, 12 }, { 20.65, 12 } });
}

// A tour task: a small 2 x 2 window grid with the tour's arrow under it.
void drawTourTask(QPainter &p)
{
    p.setPen(strokePen(kLight, 1.2));
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawRoundedRect(QRectF(3, 3, 18, 14), 1.5, 1.5);
    line(p, kLight, 1, { { 12, 3 }, { 12, 17 } });
    line(p, kLight, 1, { { 3, 10 }, { 21, 10 } });
    line(p, kAccent, 1.6, { { 5, 20.5 }, { 18, 20.5 } });
    line(p, kAccent, 1.6, { { 15.5, 18.5 }, { 18.5, 20.5 }, { 15.5, 22.5 } });
}

// A scheme of the TV wall saved: a disk with its label and shutter.
void drawSchemeSave(QPainter &p)
{
    p.setPen(strokePen(kLight, 1.3));
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawPolygon(QPolygonF({ { 4, 4 }, { 17, 4 }, { 20, 7 }, { 20, 20 }, { 4, 20 } }));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(7.5, 4, 8, 5));
    p.drawRect(QRectF(7, 13, 10, 7));
}

// Saved under a new name: the disk with a plus.
void drawSchemeResave(QPainter &p)
{
    // Paints the plain disk first and then the badge over its lower right corner, so a change to
    // drawSchemeSave shows up in both pictures.
    drawSchemeSave(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QRectF(13, 13, 10, 10));
    line(p, Qt::white, 1.5, { { 18, 15 }, { 18, 21 } });
    line(p, Qt::white, 1.5, { { 15, 18 }, { 21, 18 } });
}

// One entry per picture: the path below the skin folder, width and height at scale 1, the grid and
// the drawing function. The grid counts units along the height, so for wide pictures the drawing
// space is wider than the grid number. writeSkin renders the table once per scale folder and also
// looks up the four title-bar buttons in it by path, so renaming those means changing both places.
const Art kArts[] = {
    { "icons/vistrel.png", 64, 64, 24, drawAppIcon },
    { "image/finish.png", 22, 22, 24, drawFinish },
    { "image/Loading.png", 130, 140, 140, drawFaceTipBack },
    { "icons/information.png", 32, 32, 24, drawInformation },
    { "icons/warning.png", 32, 32, 24, drawWarning },
    { "icons/question.png", 32, 32, 24, drawQuestion },
    { "icons/check.png", 13, 13, 24, drawCheck },
    { "icons/NormalFalseEye.png", 20, 20, 24, [](QPainter &p) { drawEye(p, false); } },
    { "icons/NormalTrueEye.png", 20, 20, 24, [](QPainter &p) { drawEye(p, true); } },
    { "icons/uncheck.png", 13, 13, 24, drawUncheck },
    { "icons/normal.png", 16, 16, 24, [](QPainter &p) { drawRecordSwatch(p, QColor(0x3D, 0xA3, 0x5D)); } },
    { "icons/motion.png", 16, 16, 24, [](QPainter &p) { drawRecordSwatch(p, QColor(0xE0, 0xC0, 0x40)); } },
    { "icons/alarm.png", 16, 16, 24, [](QPainter &p) { drawRecordSwatch(p, QColor(0xD9, 0x53, 0x4F)); } },
    { "icons/periodset_normal.png", 20, 20, 24, [](QPainter &p) { drawPeriodSet(p, false); } },
    { "icons/periodset_over.png", 20, 20, 24, [](QPainter &p) { drawPeriodSet(p, true); } },
    { "icons/sys_cls.png", 20, 20, 24, [](QPainter &p) { drawCross(p, kLight, 2.2, 6.5); } },
    { "buttons/sys_cls.png", 24, 24, 24, [](QPainter &p) { drawCross(p, kLight, 2, 6.5); } },
    { "buttons/sys_min.png", 24, 24, 24, drawMin },
    { "buttons/sys_max.png", 24, 24, 24, drawMax },
    { "buttons/sys_normal.png", 24, 24, 24, drawNormal },
    { "buttons/skin.png", 24, 24, 24, drawSkinButton },
    { "buttons/sys_help.png", 24, 24, 24, drawHelp },
    { "buttons/tab_close.png", 20, 20, 24, drawTabClose },
    { "buttons/user_admin.png", 80, 80, 24, [](QPainter &p) { drawUserTile(p, kAmber, true); } },
    { "buttons/user_operator.png", 80, 80, 24, [](QPainter &p) { drawUserTile(p, kAccent, false); } },
    { "buttons/checked.png", 30, 25, 24, drawCurrentUserMark },
    { "buttons/add_user.png", 150, 115, 24, drawAddUser },
    { "icons/edit.png", 20, 20, 24, drawEditPen },
    { "icon/PreProgramSave.png", 42, 42, 24, drawSchemeSave },
    { "icon/PreProgramResave.png", 42, 42, 24, drawSchemeResave },
    { "icon/AddTourPlan.png", 42, 42, 24, drawTourTask },
    { "buttons/update.png", 24, 24, 24, drawUpdate },
    { "buttons/arrowdown.png", 20, 20, 24, drawArrowDown },
    { "buttons/Home.png", 48, 48, 24, fnHome },
    { "buttons/Monitor.png", 48, 48, 24, fnMonitor },
    { "buttons/PlayBack.png", 48, 48, 24, fnPlayBack },
    { "buttons/DeviceManager.png", 48, 48, 24, fnDeviceManager },
    { "buttons/RecordSettings.png", 48, 48, 24, fnRecordSettings },
    { "buttons/Log.png", 48, 48, 24, fnLog },
    { "buttons/TourConfig.png", 48, 48, 24, fnTourConfig },
    { "buttons/SystemConfig.png", 48, 48, 24, fnSystemConfig },
    { "buttons/AlarmInfo.png", 48, 48, 24, fnAlarmInfo },
    { "buttons/DeviceConfig.png", 48, 48, 24, fnDeviceConfig },
    { "buttons/AlarmConfig.png", 48, 48, 24, fnAlarmConfig },
    { "buttons/UserManager.png", 48, 48, 24, fnUserManager },
    { "buttons/Backup.png", 48, 48, 24, fnBackup },
    { "buttons/decoder.png", 48, 48, 24, fnDecoder },
    { "buttons/BatchUpgrade.png", 48, 48, 24, fnBatchUpgrade },
    { "buttons/Skedra.png", 48, 48, 24, fnSkedra },
    { "buttons/Map.png", 48, 48, 24, fnMap },
    { "buttons/tourList.png", 20, 20, 24, fnTourConfig },
    { "buttons/tourTask.png", 20, 20, 24, drawTourTask },
    // Playback page: the toggle strips of the search tabs and the record panel.
    { "icons/PanelLeftArrow.png", 9, 192, 9,
        [](QPainter &p) {
            line(p, kLight, 1.4, { { 6, 91 }, { 3, 96 }, { 6, 101 } });
        } },
    { "icons/PanelRightArrow.png", 9, 192, 9,
        [](QPainter &p) {
            line(p, kLight, 1.4, { { 3, 91 }, { 6, 96 }, { 3, 101 } });
        } },
    { "icons/PanelUpArrow.png", 192, 9, 9,
        [](QPainter &p) {
            // The strip is 9 high on a grid of 9, so a unit is a pixel at scale 1 and x runs to
            // 192. The arrow is centred at 96, the middle of the strip.
            line(p, kLight, 1.4, { { 91, 6 }, { 96, 3 }, { 101, 6 } });
        } },
    { "icons/PanelDownArrow.png", 192, 9, 9,
        [](QPainter &p) {
            line(p, kLight, 1.4, { { 91, 3 }, { 96, 6 }, { 101, 3 } });
        } },
    { "logos/logo.png", 480, 270, 270, [](QPainter &p) { splash(p, QColor(38, 46, 58), QColor(20, 24, 30)); } },
    { "logos/logoout.png", 480, 270, 270, [](QPainter &p) { splash(p, QColor(30, 34, 42), QColor(14, 16, 20)); } },
    { "logos/logo_top_login.png", 300, 70, 70, [](QPainter &p) { logoTop(p, 70); } },
    { "logos/logo_top_main.png", 230, 75, 75, [](QPainter &p) { logoTop(p, 75); } },
};

// The home page's function tiles (buttons/<name>_normal.png, _press.png and
// _dis.png, 140 x 100 at scale 1): the function's icon at the top, the lowest
// part left plain for the caption drawn over it.
const struct
{
    // The stem of the file names, to which writeSkin adds the state suffix. The plain icon of the
    // same name is a separate entry in kArts, so a new home tile needs a line in both tables.
    const char *name;
    void (*draw)(QPainter &);
} kHomeTiles[] = { { "Monitor", fnMonitor }, { "DeviceManager", fnDeviceManager }, { "PlayBack", fnPlayBack },
    { "RecordSettings", fnRecordSettings }, { "Log", fnLog }, { "AlarmInfo", fnAlarmInfo },
    { "DeviceConfig", fnDeviceConfig }, { "AlarmConfig", fnAlarmConfig }, { "TourConfig", fnTourConfig },
    { "UserManager", fnUserManager }, { "SystemConfig", fnSystemConfig }, { "Map", fnMap }, { "decoder", fnDecoder },
    { "Backup", fnBackup }, { "BatchUpgrade", fnBatchUpgrade }, { "Skedra", fnSkedra } };

// The device configuration window's function buttons: the icon
// (buttons/<name>.png, 48 x 48) and the tiles (<name>_normal.png, _press.png
// and _dis.png, 100 x 100 at scale 1) drawn like the home page's. Its system
// and record buttons use the home page's pictures of the same name.
const struct
{
    // Unlike for the home tiles, writeSkin makes the plain icon from this entry too, so a function
    // here needs no line in kArts. Names must not repeat those of kHomeTiles, because both sets go
    // to the same buttons folder and the later one would replace the earlier.
    const char *name;
    void (*draw)(QPainter &);
} kConfigTiles[] = { { "Network", fnNetwork }, { "EncodeConfig", fnEncodeConfig }, { "CameraParam", fnCameraParam },
    { "OutputMode", fnOutputMode }, { "PTZConfig", fnPTZConfig }, { "VersionInfo", fnVersionInfo },
    { "VideoDetect", fnVideoDetect }, { "ExceptionHandling", fnExceptionHandling },
    { "AlarmInfoVideoAnalyse", fnAlarmInfoVideoAnalyse }, { "HumanMotionDetect", fnHumanMotionDetect },
    { "CarShapeDetect", fnCarShapeDetect }, { "FaceMotionDetect", fnFaceMotionDetect },
    { "LicensePlateDetect", fnLicensePlateDetect }, { "AlarmIn", fnAlarmIn }, { "AlarmOut", fnAlarmOut },
    { "DiskManager", fnDiskManager }, { "Pictures", fnPictures }, { "DigitalChannel", fnDigitalChannel },
    { "ChannelMode", fnChannelMode }, { "ChannelStatus", fnChannelStatus },
    { "DeviceUserManager", fnDeviceUserManager }, { "Default", fnDefault }, { "MoreFunction", fnMoreFunction },
    { "AIBOX", fnAIBOX } };

// The state picks the tile's back and frame. writeTiles pairs the three values with the suffixes
// _normal, _press and _dis.
enum class TileState { Normal, Press, Disabled };

// A function tile, width x 100 units.
void homeTile(QPainter &p, void (*icon)(QPainter &), TileState state, qreal width)
{
    // The body keeps one unit of margin on all sides, so half of the 1.2-wide frame fits inside
    // the picture.
    const QRectF body(1, 1, width - 2, 98);
    QLinearGradient back(0, 0, 0, 100);
    if (state == TileState::Press) {
        back.setColorAt(0, kAccent.lighter(115));
        back.setColorAt(1, kAccentDark);
    } else if (state == TileState::Disabled) {
        back.setColorAt(0, QColor(88, 94, 104));
        back.setColorAt(1, QColor(60, 64, 72));
    } else {
        back.setColorAt(0, QColor(58, 72, 92));
        back.setColorAt(1, QColor(36, 44, 58));
    }
    p.setPen(QPen(state == TileState::Press ? kLight : QColor(84, 98, 120), 1.2));
    p.setBrush(back);
    p.drawRoundedRect(body, 6, 6);
    p.save();
    // The opacity is set after the back has been painted, so just the icon fades on a disabled
    // tile and the card itself stays solid. The restore below ends both the opacity and the
    // transform.
    if (state == TileState::Disabled)
        p.setOpacity(0.45);
    // The 24-unit icon at 48 units, centred above the caption band.
    p.translate((width - 48) / 2, 10);
    p.scale(2, 2);
    icon(p);
    p.restore();
}

// The fisheye tool's pictures: icons/Faskel/VR_<name>_Normal.png and _Select.png.
const QString kVrShapes[] = { QStringLiteral("Tool"), QStringLiteral("Ceiling"), QStringLiteral("Wall"),
    QStringLiteral("Ball"), QStringLiteral("Ball_Hat"), QStringLiteral("Ball_Bowl"), QStringLiteral("Cylinder"),
    QStringLiteral("Cylinders"), QStringLiteral("Rectangle"), QStringLiteral("Rectangle_2R"), QStringLiteral("Grid_4R"),
    QStringLiteral("Grid_1O_5R"), QStringLiteral("Grid_1L_2R"), QStringLiteral("Grid_3R") };

// Creates the parent folders as needed and writes the image, replacing a file that is already
// there. A failure is reported on stderr and returned as false; the callers then stop at once, so
// pictures written before it stay on disk.
bool save(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The rule dialog's buttons are bitmaps; everything else is PNG.
    const char *format = path.endsWith(QLatin1String(".bmp")) ? "BMP" : "PNG";
    if (!image.save(path, format)) {
        std::fprintf(stderr, "skinart: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Renders at width x height pixels with the design grid of the art.
QImage renderArt(const Art &art, qreal scale)
{
    // Width and height are rounded separately, with halves going up: a 30 x 25 picture at 1.5
    // becomes 45 x 38.
    const int w = static_cast<int>(std::lround(art.width * scale));
    const int h = static_cast<int>(std::lround(art.height * scale));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The unit comes from the rounded height, so the drawing fills the picture exactly from top to
    // bottom. In the 30 x 25 case at 1.5 it is 38 / 24, or 1.58 pixels, and the canvas is 28.4
    // units wide instead of 28.8. Drawings should therefore keep a small margin at the right edge.
    const qreal unit = static_cast<qreal>(h) / art.grid;
    p.scale(unit, unit);
    art.draw(p);
    p.end();
    return image;
}

QString scaledStyle(const QString &style, qreal scale)
{
    // Matches plain digits between the brackets and nothing else. Forms such as a negative number,
    // a fraction or a space inside the brackets are not recognised and stay in the style text
    // unchanged. Being static, the pattern is compiled once for the five folders.
    static const QRegularExpression px(QStringLiteral("\\$px\\((\\d+)\\)"));
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = px.globalMatch(style);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous match and this one as it stands; last marks where
        // the copying has got to, and the line after the loop adds what follows the final match.
        // With no match the whole text comes back unchanged.
        out += QStringView(style).mid(last, m.capturedStart() - last);
        const int value = m.captured(1).toInt();
        const long scaled = std::lround(value * scale);
        // A size above 0 never falls to 0, so a thin border cannot vanish, while $px(0) stays 0px.
        // At scale 1.25, $px(10) gives 12.5 and becomes 13px, and $px(1) stays 1px. The unit is
        // added here and must not be written after the bracket in the template.
        out += QString::number(value > 0 ? std::max(1L, scaled) : 0L) + QStringLiteral("px");
        last = m.capturedEnd();
    }
    out += QStringView(style).mid(last);
    return out;
}

// Writes the whole skin and returns the program's exit code, 0 or 1. It stops at the first
// failure, so after a 1 the folders may be partly written; running it again overwrites them.
int writeSkin(const QString &outRoot, const QString &templatePath)
{
    QFile templ(templatePath);
    // The template is read before anything is drawn, so a wrong path ends the run without leaving
    // half a skin behind.
    if (!templ.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "skinart: cannot read %s\n", qPrintable(templatePath));
        return 1;
    }
    // Latin-1 maps each byte to one character and back, so text in any encoding that keeps ASCII
    // as it is passes through to style.ss byte for byte outside the replaced sizes.
    const QString style = QString::fromLatin1(templ.readAll());
    const struct
    {
        const char *suffix;
        qreal scale;
    } kScales[] = { { "", 1.0 }, { "_1.25", 1.25 }, { "_1.5", 1.5 }, { "_1.75", 1.75 }, { "_2.0", 2.0 } };
    for (const auto &level : kScales) {
        const QString folder = outRoot + QStringLiteral("/default") + QLatin1String(level.suffix);
        for (const Art &art : kArts) {
            if (!save(renderArt(art, level.scale), folder + QLatin1Char('/') + QLatin1String(art.path)))
                return 1;
        }
        // Writes the three state pictures of one function. It is shared by the home tiles, 140
        // wide, and the configuration tiles, 100 wide, and uses the folder and scale of the
        // current round through its reference captures, so it has to stay inside the loop.
        const auto writeTiles = [&](const char *name, void (*draw)(QPainter &), int width) {
            const struct
            {
                const char *suffix;
                TileState state;
            } states[]
                = { { "_normal", TileState::Normal }, { "_press", TileState::Press }, { "_dis", TileState::Disabled } };
            for (const auto &state : states) {
                const TileState look = state.state;
                // The path is left empty because renderArt does not look at it; the file name is
                // put together below. Height and grid are both 100, which gives homeTile one unit
                // per pixel at scale 1.
                const Art art { "", width, 100, 100,
                    [draw, look, width](QPainter &p) { homeTile(p, draw, look, width); } };
                const QString path
                    = folder + QStringLiteral("/buttons/%1%2.png").arg(QLatin1String(name), state.suffix);
                if (!save(renderArt(art, level.scale), path))
                    return false;
            }
            return true;
        };
        for (const auto &tile : kHomeTiles) {
            if (!writeTiles(tile.name, tile.draw, 140))
                return 1;
        }
        for (const auto &tile : kConfigTiles) {
            const Art icon { "", 48, 48, 24, tile.draw };
            if (!save(renderArt(icon, level.scale),
                    folder + QStringLiteral("/buttons/%1.png").arg(QLatin1String(tile.name)))
                || !writeTiles(tile.name, tile.draw, 100))
                return 1;
        }
        // The position is found by subtracting pointers, which works because level is a reference
        // into kScales; as a copy it would have an unrelated address. The value runs from 0 for
        // scale 1.0 to 4 for 2.0.
        if (!writePanelLevelImages(folder, static_cast<int>(&level - kScales)))
            return 1;
        // Goes through the picture lists by pointer so that none is copied. Taking the address
        // needs functions that return a reference; one that returned a vector by value would not
        // compile here. If two lists hold the same path, the later one overwrites the earlier
        // picture.
        for (const std::vector<Art> *arts : { &panelSkinArts(), &windowButtonArts(), &mapSkinArts(), &deviceSkinArts(),
                 &scheduleSkinArts(), &netDetectSkinArts(), &ruleSkinArts(), &channelModeArts() }) {
            for (const Art &art : *arts) {
                if (!save(renderArt(art, level.scale), folder + QLatin1Char('/') + QLatin1String(art.path)))
                    return 1;
            }
        }
        // The playback tool panel's buttons and the record rows' icons.
        for (const Art &art : playbackToolArts()) {
            if (!save(renderArt(art, level.scale), folder + QLatin1Char('/') + QLatin1String(art.path)))
                return 1;
        }
        for (const QString &shape : kVrShapes) {
            const struct
            {
                const char *state;
                const VrPalette &palette;
            } states[] = { { "Normal", kVrNormal }, { "Select", kVrSelect } };
            for (const auto &state : states) {
                const VrPalette &palette = state.palette;
                // The lambda holds references to the loop's shape and palette. That is enough
                // because renderArt calls it right away, before either goes out of scope; storing
                // this art for later would leave it dangling.
                const Art art { "", 20, 20, 24, [&shape, &palette](QPainter &p) { vrShape(p, shape, palette); } };
                const QString path = folder + QStringLiteral("/icons/Faskel/VR_%1_%2.png").arg(shape, state.state);
                if (!save(renderArt(art, level.scale), path))
                    return 1;
            }
        }
        // The GIFs do not go through save, which creates folders for the other pictures, so image/
        // is made here rather than counted on.
        QDir().mkpath(folder + QStringLiteral("/image"));
        // The file name carries the size at scale 1, not the real one, so the style can use the
        // same name in every folder: loading_32_32.gif is 48 pixels wide in the 1.5 folder.
        for (int size : { 124, 64, 32 }) {
            const int px = static_cast<int>(std::lround(size * level.scale));
            const QString path = folder + QStringLiteral("/image/loading_%1_%1.gif").arg(size);
            if (!GifWriter::Write(path, spinnerFrames(px), 8))
                return 1;
        }
        // This larger bell, 48 pixels at scale 1, begins with the still grey frame. The 22-pixel
        // one below is made without it, so the frame numbers of the two files differ by one.
        if (!GifWriter::Write(folder + QStringLiteral("/image/alarmtip.gif"),
                alarmTipFrames(static_cast<int>(std::lround(48 * level.scale)), true), 30))
            return 1;
        if (!GifWriter::Write(folder + QStringLiteral("/image/alarmtip-RN.gif"),
                alarmTipFrames(static_cast<int>(std::lround(22 * level.scale)), false), 30))
            return 1;
        QFile out(folder + QStringLiteral("/style.ss"));
        // Opening a file does not create its folder, so the style is written after the pictures,
        // which have made it by then. Truncate drops the rest of a longer style left by an earlier
        // run.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(scaledStyle(style, level.scale).toLatin1()) < 0)
            return 1;
    }
    // The decoder's channel dialogs take their title-bar buttons from the
    // skin folder itself, whatever the theme.
    for (const Art &art : kArts) {
        const QLatin1String path(art.path);
        // Picks the four entries out of kArts by their full path and writes them once, at scale 1,
        // beside the default* folders under buttons/.
        if (path == QLatin1String("buttons/sys_cls.png") || path == QLatin1String("buttons/sys_min.png")
            || path == QLatin1String("buttons/sys_max.png") || path == QLatin1String("buttons/sys_normal.png")) {
            if (!save(renderArt(art, 1.0), outRoot + QLatin1Char('/') + path))
                return 1;
        }
    }
    return 0;
}

// The mouse-PTZ cursors, one per direction code.
int writePtzCursors(const QString &outFolder)
{
    // Angles go clockwise from up and must not be negative, since a value below 0 selects the
    // centre picture. Left is therefore 270, as -90 would draw the centre instead.
    const struct
    {
        const char *name;
        qreal angle; // < 0: the centre
    } cursors[] = { { "center", -1 }, { "up", 0 }, { "down", 180 }, { "left", 270 }, { "right", 90 }, { "leftup", 315 },
        { "leftdown", 225 }, { "rightup", 45 }, { "rightdown", 135 } };
    for (const auto &cursor : cursors) {
        const qreal angle = cursor.angle;
        // Size and grid are both 32, so a unit is a pixel, and the middle of the picture, where
        // the hot spot belongs, is at (16, 16).
        const QImage image = render(32, 32, 32, [angle](QPainter &p) {
            if (angle < 0)
                ptzCentre(p);
            else
                ptzArrow(p, angle);
        });
        if (!save(image, outFolder + QStringLiteral("/ptz%1.png").arg(QLatin1String(cursor.name))))
            return 1;
    }
    return 0;
}

int writePanelBuiltin(const QString &outFolder)
{
    // These pictures are written at their base size alone, without scale folders, and keep the
    // paths from their table below the output folder. writeMapBuiltin does the same for the map's
    // list.
    for (const Art &art : panelBuiltinArts()) {
        if (!save(renderArt(art, 1.0), outFolder + QLatin1Char('/') + QLatin1String(art.path)))
            return 1;
    }
    return 0;
}

int writeMapBuiltin(const QString &outFolder)
{
    for (const Art &art : mapBuiltinArts()) {
        if (!save(renderArt(art, 1.0), outFolder + QLatin1Char('/') + QLatin1String(art.path)))
            return 1;
    }
    return 0;
}

int writeBuiltin(const QString &outFolder)
{
    // A picture with nothing in it: the fill is needed, as the pixels of a new image are undefined
    // and would otherwise show up as noise.
    QImage empty(16, 16, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    if (!save(empty, outFolder + QStringLiteral("/empty.png")))
        return 1;
    // Drawn at twice the 16-pixel size so that larger interface scales stay sharp.
    const QImage clear = render(32, 32, 24, [](QPainter &p) {
        disc(p, QPointF(12, 12), 9, kDim);
        // With an inset of 8.2 the cross spans 7.6 units and stays well inside the grey disc of
        // radius 9.
        drawCross(p, kDark, 2.4, 8.2);
    });
    // save reports success as true, while the caller returns this value from main, where 0 means
    // success, so the result is turned round here.
    return save(clear, outFolder + QStringLiteral("/cleartext.png")) ? 0 : 1;
}

// The picture every empty video window shows, stretched to the window: a dark
// slate field with a faint camera in the middle, so an empty window reads as
// "no video" rather than as a hole in the page.
int writeAppIcons(const QString &outFolder)
{
    constexpr int width = 352;
    constexpr int height = 288;
    // The format has no alpha channel, and the field drawn below covers every pixel, so the image
    // needs no clearing first.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's radius is 264 pixels, while the corners are about 227 from the middle. The
    // corners thus come close to the darker end colour but do not quite reach it, and no edge of
    // the gradient is visible.
    QRadialGradient field(QPointF(width / 2.0, height / 2.0), width * 0.75);
    field.setColorAt(0, QColor(58, 65, 78));
    field.setColorAt(1, QColor(34, 38, 47));
    p.fillRect(image.rect(), field);

    const QColor glyph(255, 255, 255, 38);
    p.setPen(QPen(glyph, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // With the 352 x 288 field the body lies from (122, 114) to (202, 174). Together with the
    // lens, which ends at x 236, the camera comes out nearly centred.
    const QRectF body(width / 2.0 - 54, height / 2.0 - 30, 80, 60);
    p.drawRoundedRect(body, 9, 9);
    QPainterPath lens;
    // The lens starts 6 pixels from the body's edge. Both strokes are 5 wide, so one pixel stays
    // free between them; if they touched, the translucent white would add up to a brighter patch.
    // The local name hides the lens function, which is not used here.
    lens.moveTo(body.right() + 6, body.center().y() - 10);
    lens.lineTo(body.right() + 34, body.top() + 4);
    lens.lineTo(body.right() + 34, body.bottom() - 4);
    lens.lineTo(body.right() + 6, body.center().y() + 10);
    lens.closeSubpath();
    p.drawPath(lens);
    p.end();
    if (!save(image, outFolder + QStringLiteral("/wnd_backgroud.png")))
        return 1;
    // The device manager's row icons, drawn at twice their size so they stay
    // sharp at the larger interface scales.
    for (const Art &art : managerRowArts()) {
        if (!save(renderArt(art, 2.0), outFolder + QLatin1Char('/') + QLatin1String(art.path)))
            return 1;
    }
    // The live page's drag pictures: a camera off the device tree, a
    // channel off the recording plan's page.
    const struct
    {
        // The drag pictures are taken from the skin's own lists, so they keep looking like the
        // icons on the page: from is the path to look for and to is the file name in the output
        // folder.
        const std::vector<Art> *arts;
        const char *from;
        const char *to;
    } drags[] = {
        { &deviceSkinArts(), "icons/IPC_Connected.png", "Camera.png" },
        { &scheduleSkinArts(), "icons/recordchannel.png", "recordchannel.png" },
    };
    for (const auto &drag : drags) {
        // The paths are C strings, so they are compared by content; == would compare addresses and
        // could miss an equal path from another source file.
        const auto art = std::find_if(drag.arts->cbegin(), drag.arts->cend(),
            [&](const Art &candidate) { return std::strcmp(candidate.path, drag.from) == 0; });
        // The check for a missing entry has to come first, as the second part dereferences the
        // result. Renaming one of these icons in its list makes the run end with 1 instead of
        // leaving out the drag picture unnoticed.
        if (art == drag.arts->cend()
            || !save(renderArt(*art, 2.0), outFolder + QLatin1Char('/') + QLatin1String(drag.to)))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A QCoreApplication is enough for painting shapes on a QImage and lets the tool run without a
    // display. Drawing text with QPainter would need a QGuiApplication for its fonts; the word
    // mark avoids that by using strokes.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The options are tested before the plain form with two folders, because they have the same
    // number of arguments; placed later, "--ptz" would be taken for the name of a skin folder.
    if (args.size() == 3 && args.at(1) == QLatin1String("--builtin"))
        return writeBuiltin(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("--ptz"))
        return writePtzCursors(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("--panels"))
        return writePanelBuiltin(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("--emap"))
        return writeMapBuiltin(args.at(2));
    if (args.size() == 3 && args.at(1) == QLatin1String("--icons"))
        return writeAppIcons(args.at(2));
    if (args.size() == 3)
        return writeSkin(args.at(1), args.at(2));
    std::fprintf(stderr,
        "usage: skinart <skin-folder> <style-template> | skinart --builtin <folder> | skinart --ptz <folder>"
        " | skinart --panels <folder> | skinart --emap <folder> | skinart --icons <folder>\n");
    // A wrong call returns 2, which a build script can tell from the 1 of a failed read or write.
    return 2;
}
