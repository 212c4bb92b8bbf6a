/*
 * Paints control icons, layout buttons and the round PTZ pad with QPainter. Two functions return
 * tables whose entries join a file name, a pixel size, a grid height and a painter; each table is
 * built on its first call and then shared by reference, and the painters run later, when a user of
 * the table calls them. The pad takes another route: writePanelLevelImages() renders it straight
 * to PNG files, once per button state. Split buttons and tool bar buttons get their picture from
 * the same layout code, so a layout has the same cells in both.
 */
#include "PanelArt.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <cmath>

namespace {

using namespace art;

// A small plus or minus badge at the lower right of a lens icon.
void badge(QPainter &p, bool plus)
{
    p.setPen(Qt::NoPen);
    p.setBrush(plus ? kAccent : kDim);
    // The disc spans 12 to 23 on the 24-unit grid, so callers draw it last, over whatever their
    // icon has in that corner.
    p.drawEllipse(QPointF(17.5, 17.5), 5.5, 5.5);
    line(p, Qt::white, 1.8, { { 14.8, 17.5 }, { 20.2, 17.5 } });
    // The horizontal stroke serves both signs; a plus only adds the upright one.
    if (plus)
        line(p, Qt::white, 1.8, { { 17.5, 14.8 }, { 17.5, 20.2 } });
}

void zoomIcon(QPainter &p, bool plus)
{
    p.setPen(strokePen(kLight, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(9.5, 9.5), 6, 6);
    line(p, kLight, 2.6, { { 14, 14 }, { 16, 16 } });
    badge(p, plus);
}

void irisIcon(QPainter &p, bool plus)
{
    p.setPen(strokePen(kLight, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10, 10), 7.5, 7.5);
    for (int i = 0; i < 6; ++i) {
        // Six blades, 60 degrees apart. Each runs from the rim to a point on a circle of radius 3
        // that is turned on by about 82 degrees, which gives the slanted shutter look. For i = 0
        // the blade goes from (17.5, 10) to about (10.4, 13).
        const qreal a = i * M_PI / 3;
        const QPointF outer(10 + 7.5 * std::cos(a), 10 + 7.5 * std::sin(a));
        const QPointF inner(10 + 3 * std::cos(a + M_PI / 2.2), 10 + 3 * std::sin(a + M_PI / 2.2));
        line(p, kLight, 1.4, { outer, inner });
    }
    badge(p, plus);
}

void focusIcon(QPainter &p, bool plus)
{
    const qreal w = 2;
    // Only three corners get a bracket; the fourth is where the badge goes.
    line(p, kLight, w, { { 3, 8 }, { 3, 3 }, { 8, 3 } });
    line(p, kLight, w, { { 12, 3 }, { 17, 3 }, { 17, 8 } });
    line(p, kLight, w, { { 3, 12 }, { 3, 17 }, { 8, 17 } });
    p.setPen(Qt::NoPen);
    p.setBrush(kLight);
    p.drawEllipse(QPointF(10, 10), 2.6, 2.6);
    badge(p, plus);
}

void extendIcon(QPainter &p)
{
    line(p, kLight, 2.2, { { 6, 5 }, { 12, 12 }, { 6, 19 } });
    line(p, kLight, 2.2, { { 13, 5 }, { 19, 12 }, { 13, 19 } });
}

void jumpIcon(QPainter &p)
{
    p.setPen(strokePen(kLight, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(15, 12), 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(15, 12), 2.4, 2.4);
    line(p, kLight, 2, { { 2.5, 12 }, { 10, 12 } });
    line(p, kLight, 2, { { 7, 8.5 }, { 10.5, 12 }, { 7, 15.5 } });
}

void plusIcon(QPainter &p)
{
    line(p, kLight, 2.6, { { 5, 12 }, { 19, 12 } });
    line(p, kLight, 2.6, { { 12, 5 }, { 12, 19 } });
}

void reduceIcon(QPainter &p)
{
    line(p, kLight, 2.6, { { 5, 12 }, { 19, 12 } });
}

void startIcon(QPainter &p)
{
    QPainterPath tri;
    tri.moveTo(7, 4.5);
    tri.lineTo(19.5, 12);
    tri.lineTo(7, 19.5);
    tri.closeSubpath();
    p.setPen(strokePen(kGreen.lighter(130), 1.2));
    p.setBrush(kGreen);
    p.drawPath(tri);
}

void stopIcon(QPainter &p)
{
    p.setPen(strokePen(kRed.lighter(130), 1.2));
    p.setBrush(kRed);
    p.drawRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
}

void gearIcon(QPainter &p)
{
    QPainterPath gear;
    const int teeth = 8;
    // Sixteen steps of 22.5 degrees, starting at the top: even steps are tooth tips at radius 9.5,
    // odd ones the valleys at 7.2.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a = i * M_PI / teeth - M_PI / 2;
        const qreal r = (i % 2 == 0) ? 9.5 : 7.2;
        // Two points, 0.18 rad to either side of the step's angle, give each tip and valley its
        // width. The pair covers 0.36 of the 0.39 rad step, so the flanks in between come out
        // steep.
        const QPointF a1(12 + r * std::cos(a - 0.18), 12 + r * std::sin(a - 0.18));
        const QPointF a2(12 + r * std::cos(a + 0.18), 12 + r * std::sin(a + 0.18));
        if (i == 0)
            gear.moveTo(a1);
        else
            gear.lineTo(a1);
        gear.lineTo(a2);
    }
    gear.closeSubpath();
    gear.addEllipse(QPointF(12, 12), 3.2, 3.2);
    // With odd-even filling the circle, which lies inside the outline, becomes a hole that shows
    // the background.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(kLight);
    p.drawPath(gear);
}

// The window cells of a layout, in a unit square.
QList<QRectF> layoutCells(int count)
{
    QList<QRectF> cells;
    // These two layouts have one large cell, with small ones down the right side and along the
    // bottom. For 6, side is 3: one cell of 2/3 x 2/3, three on the right and two below, 1 + 3 + 2
    // = 6. For 8, side is 4: 1 + 4 + 3 = 8.
    if (count == 6 || count == 8) {
        const int side = count == 6 ? 3 : 4;
        const qreal u = 1.0 / side;
        cells.append(QRectF(0, 0, u * (side - 1), u * (side - 1)));
        for (int i = 0; i < side; ++i)
            cells.append(QRectF(u * (side - 1), u * i, u, u));
        // The right column already holds the bottom corner, so this row stops one cell short.
        for (int i = 0; i < side - 1; ++i)
            cells.append(QRectF(u * i, u * (side - 1), u, u));
        return cells;
    }
    // Other counts become a square grid on the rounded root: 25 gives 5 x 5. A count that is no
    // square yields a different number of cells, for example 5 gives 2 x 2, and 0 still gives one
    // cell.
    const int side = std::max(1, static_cast<int>(std::lround(std::sqrt(count))));
    const qreal u = 1.0 / side;
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c)
            cells.append(QRectF(u * c, u * r, u, u));
    }
    return cells;
}

// Draws the cells of a layout into the rectangle, one outline per cell.
void layoutPicture(QPainter &p, const QRectF &area, int count, const QColor &fill, const QColor &line)
{
    // Small cells need a thinner gap: with 64 cells on a width of 20 units each is 2.5 wide, and
    // 0.6 leaves 1.9 to fill.
    const qreal gap = count > 16 ? 0.6 : 1.0;
    p.setPen(Qt::NoPen);
    for (const QRectF &cell : layoutCells(count)) {
        // Scales the unit cell to the area and pulls each side in by half the gap, so neighbours
        // end up a full gap apart.
        const QRectF r(area.x() + cell.x() * area.width() + gap / 2, area.y() + cell.y() * area.height() + gap / 2,
            cell.width() * area.width() - gap, cell.height() * area.height() - gap);
        p.setBrush(fill);
        p.drawRect(r);
    }
    // The frame goes around the whole area, after the cells. In this function the name line means
    // the colour parameter and hides the line() helper.
    p.setPen(QPen(line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
}

// Split buttons: 30 x 26 units.
void splitButton(QPainter &p, int count)
{
    // Centred in the 30 x 26 grid: (30 - 20) / 2 = 5 and (26 - 18) / 2 = 4.
    layoutPicture(p, QRectF(5, 4, 20, 18), count, QColor(120, 135, 155), kLight);
}

void maximizeWindow(QPainter &p)
{
    p.setPen(strokePen(kLight, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(7, 6, 16, 14));
    line(p, kLight, 1.6, { { 11, 13 }, { 19, 13 } });
    line(p, kLight, 1.6, { { 15, 9 }, { 15, 17 } });
}

void saveView(QPainter &p)
{
    QPainterPath disk;
    disk.moveTo(7, 5);
    disk.lineTo(20, 5);
    disk.lineTo(23, 8);
    disk.lineTo(23, 21);
    disk.lineTo(7, 21);
    disk.closeSubpath();
    p.setPen(strokePen(kLight, 1.5));
    p.setBrush(QColor(70, 84, 102));
    p.drawPath(disk);
    p.setPen(Qt::NoPen);
    p.setBrush(kLight);
    p.drawRect(QRectF(10, 5.8, 9, 5));
    p.setBrush(kAccent);
    p.drawRect(QRectF(10, 14, 10, 6));
}

void tourArrows(QPainter &p, const QColor &color)
{
    p.setPen(strokePen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
    // arcs cover 30 to 180 and 210 to 360 degrees, which leaves two gaps of 30 degrees.
    p.drawArc(QRectF(6, 4, 18, 18), 30 * 16, 150 * 16);
    p.drawArc(QRectF(6, 4, 18, 18), 210 * 16, 150 * 16);
    // The middle point of each head is where its arc starts: on the circle of radius 9 around (15,
    // 13), 30 degrees is about (22.8, 8.5) and 210 degrees about (7.2, 17.5). Moving the arcs
    // means moving these points too.
    line(p, color, 1.8, { { 20.5, 5 }, { 22.8, 8.5 }, { 18.8, 9.5 } });
    line(p, color, 1.8, { { 9.5, 21 }, { 7.2, 17.5 }, { 11.2, 16.5 } });
}

void startTour(QPainter &p)
{
    tourArrows(p, kLight);
    QPainterPath tri;
    tri.moveTo(13, 9.5);
    tri.lineTo(19, 13);
    tri.lineTo(13, 16.5);
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPath(tri);
}

void stopTour(QPainter &p)
{
    tourArrows(p, kAccent);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawRect(QRectF(12, 10, 6, 6));
}

void recordAll(QPainter &p, bool stop)
{
    p.setPen(strokePen(kLight, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(5, 5, 20, 16), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    if (stop)
        p.drawRect(QRectF(11.5, 9.5, 7, 7));
    else
        p.drawEllipse(QPointF(15, 13), 4, 4);
}

// ---- compiled-in pictures of the window tool bar (light bar, dark glyphs)

void barStop(QPainter &p)
{
    p.setPen(strokePen(kRed.darker(130), 1));
    p.setBrush(kRed);
    p.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
}

void barSnapshot(QPainter &p)
{
    p.setPen(strokePen(kDark, 1.6));
    p.setBrush(QColor(90, 100, 115));
    p.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
    p.drawRect(QRectF(8, 4.5, 6, 2.5));
    p.setBrush(QColor(200, 220, 240));
    p.drawEllipse(QPointF(12, 13.5), 4, 4);
}

void barUnrecord(QPainter &p)
{
    p.setPen(strokePen(kDark, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
}

void barLayout(QPainter &p, int count, bool pressed)
{
    // 41 x 25 units: a button face with the layout picture in its middle.
    QLinearGradient face(0, 0, 0, 25);
    face.setColorAt(0, pressed ? QColor(200, 205, 212) : QColor(250, 250, 250));
    face.setColorAt(1, pressed ? QColor(175, 182, 190) : QColor(222, 219, 218));
    p.fillRect(QRectF(0, 0, 41, 25), face);
    // The 18-unit square is centred by (41 - 18) / 2 = 11.5 and (25 - 18) / 2 = 3.5.
    layoutPicture(p, QRectF(11.5, 3.5, 18, 18), count, pressed ? kAccent : QColor(120, 130, 145),
        pressed ? QColor(20, 60, 110) : QColor(70, 78, 90));
}

void arrowLeft(QPainter &p)
{
    // 10 x 20 units: a light chevron on a dark tab.
    p.setPen(Qt::NoPen);
    // An alpha of 200 out of 255 lets what lies behind the tab show through a little.
    p.setBrush(QColor(60, 66, 76, 200));
    p.drawRoundedRect(QRectF(0, 0, 10, 20), 2, 2);
    line(p, kLight, 1.8, { { 6.8, 5 }, { 3, 10 }, { 6.8, 15 } });
}

} // namespace

const std::vector<Art> &panelSkinArts()
{
    // The lambda runs once, on the first call, so the list can still be extended in a loop before
    // it becomes const.
    static const std::vector<Art> arts = [] {
        // The fourth number of an entry matches the height of the grid its painter draws on, not a
        // pixel size: 24 for most icons here, 26 for the 30 x 26 buttons. A painter moved to
        // another grid needs this number changed as well.
        std::vector<Art> list = {
            { "icons/extend.png", 16, 16, 24, extendIcon },
            { "icons/image_narrow.png", 16, 16, 24, [](QPainter &p) { zoomIcon(p, false); } },
            { "icons/image_enlarg.png", 16, 16, 24, [](QPainter &p) { zoomIcon(p, true); } },
            { "icons/iris_narrow.png", 16, 16, 24, [](QPainter &p) { irisIcon(p, false); } },
            { "icons/iris_enlarg.png", 16, 16, 24, [](QPainter &p) { irisIcon(p, true); } },
            { "icons/focus_narrow.png", 16, 16, 24, [](QPainter &p) { focusIcon(p, false); } },
            { "icons/focus_enlarg.png", 16, 16, 24, [](QPainter &p) { focusIcon(p, true); } },
            { "icons/sound.png", 20, 20, 24, [](QPainter &p) { speakerIcon(p, kLight); } },
            { "buttons/preset_jump.png", 16, 16, 24, jumpIcon },
            { "buttons/plus.png", 16, 16, 24, plusIcon },
            { "buttons/reduce.png", 16, 16, 24, reduceIcon },
            { "buttons/ptz_start.png", 16, 16, 24, startIcon },
            { "buttons/ptz_stop.png", 16, 16, 24, stopIcon },
            { "buttons/config.png", 16, 16, 24, gearIcon },
            { "buttons/MaximazeWindow.png", 30, 26, 26, maximizeWindow },
            { "buttons/SaveView.png", 30, 26, 26, saveView },
            { "buttons/StartTour.png", 30, 26, 26, startTour },
            { "buttons/StopTour.png", 30, 26, 26, stopTour },
            { "buttons/StartRecordAll.png", 30, 26, 26, [](QPainter &p) { recordAll(p, false); } },
            { "buttons/StopRecordAll.png", 30, 26, 26, [](QPainter &p) { recordAll(p, true); } },
        };
        static const char *const splitPaths[] = { "buttons/split1.png", "buttons/split4.png", "buttons/split6.png",
            "buttons/split8.png", "buttons/split9.png", "buttons/split16.png", "buttons/split25.png",
            "buttons/split36.png", "buttons/split64.png" };
        // Paths and counts are matched by position, and the loop's 9 must follow both arrays:
        // index 2 pairs split6.png with 6.
        const int counts[] = { 1, 4, 6, 8, 9, 16, 25, 36, 64 };
        for (int i = 0; i < 9; ++i) {
            const int n = counts[i];
            // n is captured by value because the painter runs after this loop has ended. The path
            // is a string literal, so a pointer to it stays valid for the whole run.
            list.push_back({ splitPaths[i], 30, 26, 26, [n](QPainter &p) { splitButton(p, n); } });
        }
        return list;
    }();
    return arts;
}

const std::vector<Art> &panelBuiltinArts()
{
    static const std::vector<Art> arts = [] {
        std::vector<Art> list = {
            { "stop.png", 16, 16, 24, barStop },
            { "snapshot.png", 16, 16, 24, barSnapshot },
            { "unrecord.png", 16, 16, 24, barUnrecord },
            { "audio.png", 16, 16, 24, [](QPainter &p) { speakerIcon(p, kDark); } },
            { "arrow_left.png", 10, 20, 20, arrowLeft },
        };
        static const char *const names[] = { "button1 normal.png", "button1 press.png", "button2 normal.png",
            "button2 press.png", "button3 normal.png", "button3 press.png", "button4 normal.png", "button4 press.png",
            "button5 normal.png", "button5 press.png", "button6 normal.png", "button6 press.png" };
        const int counts[] = { 1, 4, 6, 8, 9, 16 };
        for (int i = 0; i < 12; ++i) {
            // Names come in normal and press pairs, so i / 2 picks the layout and an odd i the
            // pressed face: i = 5 is "button3 press.png", with counts[2] = 6 and pressed true.
            const int n = counts[i / 2];
            const bool pressed = i % 2 == 1;
            list.push_back({ names[i], 41, 25, 25, [n, pressed](QPainter &p) { barLayout(p, n, pressed); } });
        }
        return list;
    }();
    return arts;
}

namespace {

// The PTZ pad at one scale level: the ring around (R, R) with outer radius
// 46 x scale and inner 20 x scale, in the pad's own size, so each masked
// sector button shows its part of it. state 0 normal, 1 hover, 2 pressed.
QImage padImage(int level, int state)
{
    // One size per level; level is used directly as the index, so it must be 0 to 4.
    static const QSize sizes[] = { QSize(94, 91), QSize(116, 116), QSize(140, 140), QSize(164, 164), QSize(188, 188) };
    const qreal scale = 1 + 0.25 * level;
    // The casts drop the fraction: level 1 has a scale of 1.25, so outer is 57 instead of 57.5,
    // and inner is 25.
    const int outer = static_cast<int>(46 * scale);
    const int inner = static_cast<int>(20 * scale);
    QImage image(sizes[level], QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The centre lies one outer radius from the top and left edges, so the ring starts at both,
    // whatever the image size.
    const QPointF c(outer, outer);
    QRadialGradient ring(c, outer);
    const QColor base = state == 2 ? kAccent : (state == 1 ? QColor(72, 84, 100) : QColor(52, 61, 74));
    ring.setColorAt(0, base.darker(120));
    ring.setColorAt(0.7, base);
    ring.setColorAt(1, base.lighter(115));
    p.setPen(QPen(QColor(20, 24, 30), 1));
    p.setBrush(ring);
    // This fills a full disc; it only becomes a ring when the knob covers its middle further down.
    // Half a pixel less radius makes room for the 1-pixel pen.
    p.drawEllipse(c, outer - 0.5, outer - 0.5);
    // Sector borders at the odd ring points.
    p.setPen(QPen(QColor(25, 30, 38), 1.2 * scale));
    for (int k = 1; k < 16; k += 2) {
        // Angles run clockwise from straight up, hence the sine for x and minus the cosine for y.
        // Odd k give eight borders at 22.5, 67.5 degrees and so on, halfway between the arrows.
        const qreal a = k * M_PI / 8;
        p.drawLine(QPointF(c.x() + inner * std::sin(a), c.y() - inner * std::cos(a)),
            QPointF(c.x() + outer * std::sin(a), c.y() - outer * std::cos(a)));
    }
    // An arrow head in the middle of each sector, pointing outwards.
    const qreal mid = (outer + inner) / 2.0;
    const qreal head = 5 * scale;
    p.setPen(Qt::NoPen);
    p.setBrush(state == 2 ? Qt::white : kLight);
    for (int k = 0; k < 16; k += 2) {
        // Saving and restoring keeps the turn of one arrow from adding to the next. Each arrow is
        // built pointing up and then turned clockwise: k = 4 gives 90 degrees, so it points right.
        p.save();
        p.translate(c);
        p.rotate(k * 22.5);
        QPainterPath arrow;
        // At level 0, mid is 33 and head is 5, so the tip lies 38 from the centre and the base 30,
        // both between the radii 20 and 46.
        arrow.moveTo(0, -mid - head);
        arrow.lineTo(head, -mid + head * 0.6);
        arrow.lineTo(-head, -mid + head * 0.6);
        arrow.closeSubpath();
        p.drawPath(arrow);
        p.restore();
    }
    // Moving the gradient's centre up and left by a third of the radius puts the light on that
    // side, so the knob looks raised.
    QRadialGradient disc(c - QPointF(inner / 3.0, inner / 3.0), inner * 1.4);
    disc.setColorAt(0, QColor(90, 102, 120));
    disc.setColorAt(1, QColor(36, 42, 52));
    p.setPen(QPen(QColor(20, 24, 30), 1));
    p.setBrush(disc);
    p.drawEllipse(c, inner, inner);
    p.setBrush(QColor(150, 160, 175));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, inner / 4.0, inner / 4.0);
    return image;
}

} // namespace

// Renders the pad of one level in its three states and returns false at the first save that fails,
// leaving the files already written in place. The names do not contain the level, so two levels
// written to the same folder overwrite each other.
bool writePanelLevelImages(const QString &folder, int level)
{
    // The order must match the state numbers padImage() takes.
    const char *const names[] = { "ptz_pad.png", "ptz_pad_hover.png", "ptz_pad_pressed.png" };
    // A folder that cannot be made shows up as a failed save below.
    QDir().mkpath(folder + QStringLiteral("/images"));
    for (int state = 0; state < 3; ++state) {
        if (!padImage(level, state).save(folder + QStringLiteral("/images/") + QLatin1String(names[state]), "PNG"))
            return false;
    }
    return true;
}
