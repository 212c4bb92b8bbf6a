/*
 * Paints three dialog button pictures in two colours each and hands them out as one table. Each
 * entry pairs a relative path and a size with a small lambda that binds a painter function to a
 * colour, so nothing is drawn until a user of the table calls it. The drop log reuses the monitor
 * drawing and adds to it.
 */
#include "NetDetectArt.h"

using namespace art;

namespace {

// 80 x 80 units each.
void monitor(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(12, 14, 56, 38), 4, 4);
    line(p, color, 4, { { 40, 52 }, { 40, 62 } });
    line(p, color, 4, { { 28, 64 }, { 52, 64 } });
}

void dropLog(QPainter &p, const QColor &color)
{
    monitor(p, color);
    // A broken link inside the screen.
    line(p, color, 4, { { 22, 33 }, { 34, 33 } });
    line(p, color, 4, { { 46, 33 }, { 58, 33 } });
    // The slash falls in the gap from 34 to 46 between the two pieces, which lie at the screen's
    // middle height (14 + 38 / 2 = 33).
    line(p, kRed, 3, { { 37, 26 }, { 43, 40 } });
}

void remote(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(40, 40), 26, 26);
    p.drawEllipse(QPointF(40, 40), 11, 26);
    line(p, color, 3, { { 14, 40 }, { 66, 40 } });
    // At 13 units off centre the circle is about 22.5 wide to each side, so ends at 19 and 61 stay
    // just inside the outline.
    line(p, color, 3, { { 19, 27 }, { 61, 27 } });
    line(p, color, 3, { { 19, 53 }, { 61, 53 } });
}

void traffic(QPainter &p, const QColor &color)
{
    line(p, color, 4, { { 12, 14 }, { 12, 66 }, { 68, 66 } });
    line(p, kAmber, 4, { { 16, 54 }, { 30, 36 }, { 42, 46 }, { 56, 22 }, { 66, 30 } });
    line(p, kGreen, 4, { { 16, 60 }, { 30, 52 }, { 44, 58 }, { 66, 44 } });
}

const QColor kNormal(90, 98, 112);
const QColor kHover(77, 90, 255);

} // namespace

const std::vector<Art> &netDetectSkinArts()
{
    static const std::vector<Art> arts = {
        { "buttons/NetLostInfo.png", 80, 80, 80, [](QPainter &p) { dropLog(p, kNormal); } },
        { "buttons/NetLostInfo_hover.png", 80, 80, 80, [](QPainter &p) { dropLog(p, kHover); } },
        { "buttons/RemoteNet.png", 80, 80, 80, [](QPainter &p) { remote(p, kNormal); } },
        { "buttons/RemoteNet_hover.png", 80, 80, 80, [](QPainter &p) { remote(p, kHover); } },
        { "buttons/NetTraffic.png", 80, 80, 80, [](QPainter &p) { traffic(p, kNormal); } },
        { "buttons/NetTraffic_hover.png", 80, 80, 80, [](QPainter &p) { traffic(p, kHover); } },
    };
    return arts;
}
