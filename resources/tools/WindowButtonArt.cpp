/*
 * Draws the window button icons as vector shapes and lists them as a table of output name, size
 * figures and paint callback. Each drawing function works on a QPainter supplied by the caller,
 * and all but the close cross take a flag that selects the off or on look. The table binds that
 * flag, so one function yields two images and whoever walks the list needs only a painter.
 */
#include "WindowButtonArt.h"

using namespace art;

namespace {

// 24-unit grid; light glyphs for the dark title bar, the accent colour for
// the hovered or checked state.
QColor glyph(bool on)
{
    return on ? kAccent : kLight;
}

void multiLens(QPainter &p, bool on)
{
    p.setPen(strokePen(glyph(on), 1.8));
    p.setBrush(Qt::NoBrush);
    // With no brush, both outlines stay visible where the frames overlap, from x = 10 to x = 14.
    p.drawRoundedRect(QRectF(3, 7, 11, 10), 1.5, 1.5);
    p.drawRoundedRect(QRectF(10, 7, 11, 10), 1.5, 1.5);
}

void record(QPainter &p, bool on)
{
    // The ring stays light in both states; only the inner dot shows whether the flag is set.
    p.setPen(strokePen(glyph(false), 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? kRed : kDim);
    p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
}

void snapshot(QPainter &p, bool on)
{
    const QColor c = glyph(on);
    p.setPen(strokePen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 7.5, 18, 12), 2, 2);
    line(p, c, 1.8, { { 8.5, 7.5 }, { 10, 4.5 }, { 14, 4.5 }, { 15.5, 7.5 } });
    // This ellipse sets no pen or brush of its own, so it depends on the painter state left after
    // line().
    p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
}

void speaker(QPainter &p, bool on)
{
    if (on) {
        speakerIcon(p, glyph(true));
        return;
    }
    speakerBody(p, glyph(false));
    line(p, kRed, 1.8, { { 15, 9 }, { 21, 15 } });
    line(p, kRed, 1.8, { { 21, 9 }, { 15, 15 } });
}

void ptz(QPainter &p, bool on)
{
    const QColor c = glyph(on);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The first point of each triangle is its outward tip, 9.5 units from the centre at (12, 12).
    const QPointF tips[4][3] = { { { 12, 2.5 }, { 8.5, 7 }, { 15.5, 7 } }, { { 12, 21.5 }, { 8.5, 17 }, { 15.5, 17 } },
        { { 2.5, 12 }, { 7, 8.5 }, { 7, 15.5 } }, { { 21.5, 12 }, { 17, 8.5 }, { 17, 15.5 } } };
    for (const auto &tip : tips)
        p.drawPolygon(tip, 3);
    p.drawEllipse(QPointF(12, 12), 3, 3);
}

void colour(QPainter &p, bool on)
{
    const qreal alpha = on ? 255 : 200;
    const QColor dots[3] = { QColor(217, 83, 79, alpha), QColor(61, 163, 93, alpha), QColor(59, 143, 217, alpha) };
    // The upper centres are 6 units apart with radius 5, so the discs overlap. Alpha 200 lets
    // earlier discs show through, while at 255 later ones cover them, making array order visible.
    const QPointF centres[3] = { { 9, 9.5 }, { 15, 9.5 }, { 12, 15 } };
    p.setPen(strokePen(glyph(on), 1.2));
    for (int i = 0; i < 3; ++i) {
        p.setBrush(dots[i]);
        p.drawEllipse(centres[i], 5, 5);
    }
}

void closeCross(QPainter &p)
{
    line(p, kLight, 2.2, { { 6.5, 6.5 }, { 17.5, 17.5 } });
    line(p, kLight, 2.2, { { 17.5, 6.5 }, { 6.5, 17.5 } });
}

} // namespace

const std::vector<Art> &windowButtonArts()
{
    // Built on the first call and kept until exit, so the returned reference stays valid. Off and
    // on names follow two patterns: an "un" prefix marks off, or a "2" suffix marks on.
    static const std::vector<Art> arts = {
        { "VideoWnd/unmulti.png", 20, 20, 24, [](QPainter &p) { multiLens(p, false); } },
        { "VideoWnd/multi.png", 20, 20, 24, [](QPainter &p) { multiLens(p, true); } },
        { "VideoWnd/unrecord.png", 20, 20, 24, [](QPainter &p) { record(p, false); } },
        { "VideoWnd/record.png", 20, 20, 24, [](QPainter &p) { record(p, true); } },
        { "VideoWnd/snapshot.png", 20, 20, 24, [](QPainter &p) { snapshot(p, false); } },
        { "VideoWnd/snapshot2.png", 20, 20, 24, [](QPainter &p) { snapshot(p, true); } },
        { "VideoWnd/unaudio.png", 20, 20, 24, [](QPainter &p) { speaker(p, false); } },
        { "VideoWnd/audio.png", 20, 20, 24, [](QPainter &p) { speaker(p, true); } },
        { "VideoWnd/ptz.png", 20, 20, 24, [](QPainter &p) { ptz(p, false); } },
        { "VideoWnd/ptz2.png", 20, 20, 24, [](QPainter &p) { ptz(p, true); } },
        { "VideoWnd/color.png", 20, 20, 24, [](QPainter &p) { colour(p, false); } },
        { "VideoWnd/color2.png", 20, 20, 24, [](QPainter &p) { colour(p, true); } },
        { "VideoWnd/close.png", 20, 20, 24, closeCross },
    };
    return arts;
}
