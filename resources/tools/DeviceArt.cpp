/*
 * Draws the tree icons as vector shapes and lists them in a table for a drawing program to render.
 * Each entry pairs an output path and pixel size with a function that paints in a 24-unit grid, so
 * at 16 pixels one unit is two thirds of a pixel. Devices and channels share one shape per kind,
 * and only the dot colour or the channel's inner mark tells the states apart. Painters set their
 * own pen and brush before each shape, because the shared line helper leaves its own pen and an
 * empty brush behind.
 */
#include "DeviceArt.h"

#include <QPainterPath>

namespace {

using namespace art;

// A state dot at the lower right: green online, grey offline, red no source,
// amber playing.
void stateDot(QPainter &p, const QColor &color)
{
    // The dark rim sets the dot off from the shape beneath. With it the dot reaches 18.5 + 4.5 +
    // 0.6 = 23.6, just inside the grid.
    p.setPen(QPen(kDark, 1.2));
    p.setBrush(color);
    p.drawEllipse(QPointF(18.5, 18.5), 4.5, 4.5);
}

void folder(QPainter &p)
{
    QPainterPath path;
    path.moveTo(2, 6);
    path.lineTo(9, 6);
    path.lineTo(11, 8.5);
    path.lineTo(22, 8.5);
    path.lineTo(22, 20);
    path.lineTo(2, 20);
    path.closeSubpath();
    p.setPen(strokePen(kAmber.darker(140), 1.2));
    p.setBrush(kAmber);
    p.drawPath(path);
    line(p, kAmber.lighter(130), 1.2, { { 3.5, 11 }, { 20.5, 11 } });
}

// A recorder box with its front lights.
void recorder(QPainter &p, const QColor &dot)
{
    p.setPen(strokePen(kDim.darker(130), 1.2));
    p.setBrush(QColor(70, 80, 96));
    p.drawRoundedRect(QRectF(1.5, 6, 21, 10), 2, 2);
    line(p, kLight, 1.4, { { 4.5, 11 }, { 11, 11 } });
    // Needed after the line above, which has replaced the pen and cleared the brush.
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(15, 11), 1.2, 1.2);
    // Drawn last so that it lies over the box; the other stateful icons keep the same order.
    stateDot(p, dot);
}

// A bullet camera on its mount.
void camera(QPainter &p, const QColor &dot)
{
    p.setPen(strokePen(kDim.darker(130), 1.2));
    p.setBrush(kLight);
    p.drawRoundedRect(QRectF(2, 5, 15, 8), 3, 3);
    p.setBrush(kDark);
    p.drawEllipse(QPointF(15, 9), 2, 2);
    line(p, kDim, 1.6, { { 7, 13 }, { 7, 18 }, { 3, 18 } });
    stateDot(p, dot);
}

// A channel: a small screen with a play mark.
void channel(QPainter &p, const QColor &dot, bool noSource)
{
    // The mark inside depends on noSource alone and the dot on its own argument, so the caller
    // must pass a matching pair. Cross and triangle are both centred on (10.5, 10.5), the middle
    // of the screen.
    p.setPen(strokePen(kDim.darker(130), 1.2));
    p.setBrush(QColor(50, 58, 70));
    p.drawRoundedRect(QRectF(2, 4, 17, 13), 2, 2);
    if (noSource) {
        line(p, kRed, 1.6, { { 6, 7 }, { 15, 14 } });
        line(p, kRed, 1.6, { { 15, 7 }, { 6, 14 } });
    } else {
        QPainterPath play;
        play.moveTo(8.5, 7.5);
        play.lineTo(13.5, 10.5);
        play.lineTo(8.5, 13.5);
        play.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kLight);
        p.drawPath(play);
    }
    stateDot(p, dot);
}

// Four windows of a saved view.
void view(QPainter &p)
{
    p.setPen(strokePen(kAccent, 1.4));
    p.setBrush(QColor(50, 58, 70));
    for (int r = 0; r < 2; ++r) {
        // Steps of 10 and 9 for panes of 9 by 8 leave a gap of one unit each way.
        for (int c = 0; c < 2; ++c)
            p.drawRoundedRect(QRectF(2.5 + c * 10, 3.5 + r * 9, 9, 8), 1.5, 1.5);
    }
}

} // namespace

const std::vector<Art> &deviceSkinArts()
{
    // Built once on the first call; the returned reference stays valid until the program ends.
    // Painters without a state go in directly, the others through a lambda that fixes their
    // colour.
    static const std::vector<Art> arts = {
        { "icons/Group.png", 16, 16, 24, folder },
        { "icons/DVR_Disconnected.png", 16, 16, 24, [](QPainter &p) { recorder(p, kDim); } },
        { "icons/DVR_Connected.png", 16, 16, 24, [](QPainter &p) { recorder(p, kGreen); } },
        { "icons/IPC_Disconnected.png", 16, 16, 24, [](QPainter &p) { camera(p, kDim); } },
        { "icons/IPC_Connected.png", 16, 16, 24, [](QPainter &p) { camera(p, kGreen); } },
        { "icons/IPC_RealPlayed.png", 16, 16, 24, [](QPainter &p) { camera(p, kAmber); } },
        { "icons/Channel_Disconnected.png", 16, 16, 24, [](QPainter &p) { channel(p, kDim, false); } },
        { "icons/Channel_Connected.png", 16, 16, 24, [](QPainter &p) { channel(p, kAmber, false); } },
        { "icons/Channel_NoSource.png", 16, 16, 24, [](QPainter &p) { channel(p, kRed, true); } },
        { "icons/View.png", 16, 16, 24, view },
    };
    return arts;
}
