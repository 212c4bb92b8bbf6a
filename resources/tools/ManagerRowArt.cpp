/*
 * Paints the table's row icons as vector shapes and offers them as a list of path, pixel size and
 * painter. All the shapes use a 24-unit grid, so at 20 pixels a pen 1.2 units wide comes out one
 * pixel wide. Later shapes cover earlier ones, which makes the drawing order part of each picture.
 * The line helper replaces the painter's pen and clears its brush, so a filled shape after it has
 * to set both again. The edit icon comes from the shared kit; the others are drawn here.
 */
#include "ManagerRowArt.h"

namespace {

using namespace art;

// A shield, filled with the state colour, with a tick or an exclamation mark.
void shield(QPainter &p, const QColor &fill, bool safe)
{
    QPainterPath path;
    path.moveTo(12, 2);
    path.lineTo(20.5, 5.5);
    path.cubicTo(20.5, 13, 17.5, 19, 12, 22);
    path.cubicTo(6.5, 19, 3.5, 13, 3.5, 5.5);
    path.closeSubpath();
    // The rim is derived from the fill, so a new state colour needs no second one.
    p.setPen(strokePen(fill.darker(140), 1.2));
    p.setBrush(fill);
    p.drawPath(path);
    if (safe) {
        line(p, kLight, 2.2, { { 8, 12 }, { 11, 15 }, { 16.5, 8.5 } });
    } else {
        // The round caps lengthen the bar by 1.2 units at each end, to about 14.2, which still
        // leaves a gap above the dot at 15.6.
        line(p, kLight, 2.4, { { 12, 6.5 }, { 12, 13 } });
        p.setPen(Qt::NoPen);
        p.setBrush(kLight);
        p.drawEllipse(QPointF(12, 17), 1.4, 1.4);
    }
}

// A hard disk seen from the front, with its activity light.
void disk(QPainter &p)
{
    p.setPen(strokePen(kDim, 1.2));
    p.setBrush(QColor(70, 80, 96));
    p.drawRoundedRect(QRectF(2.5, 6, 19, 12), 2.5, 2.5);
    line(p, kDim, 1, { { 2.5, 13 }, { 21.5, 13 } });
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(17.5, 15.5), 1.3, 1.3);
    line(p, kLight, 1.2, { { 5.5, 15.5 }, { 11, 15.5 } });
}

// A film strip with a red recording dot.
void record(QPainter &p)
{
    p.setPen(strokePen(kDim, 1.2));
    p.setBrush(QColor(50, 58, 70));
    p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kDim);
    // Each pass punches one hole at the top and one at the bottom, both one unit in from the
    // strip's edge.
    for (qreal x : { 4.5, 8.5, 12.5, 16.5 }) {
        p.drawRect(QRectF(x, 5.5, 2.2, 1.8));
        p.drawRect(QRectF(x, 16.7, 2.2, 1.8));
    }
    p.setBrush(kRed);
    p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
}

// Three finder squares and a few modules: a QR code at a glance.
void qrCode(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kLight);
    p.drawRoundedRect(QRectF(2, 2, 20, 20), 2, 2);
    // Three nested squares, each painted over the last: 7 units dark, 4.4 light, 2 dark. The
    // insets centre them, as 1.3 + 4.4 + 1.3 and 2.5 + 2 + 2.5 both make 7, so a change of size
    // needs a new inset.
    auto finder = [&p](qreal x, qreal y) {
        p.setBrush(kDark);
        p.drawRect(QRectF(x, y, 7, 7));
        p.setBrush(kLight);
        p.drawRect(QRectF(x + 1.3, y + 1.3, 4.4, 4.4));
        p.setBrush(kDark);
        p.drawRect(QRectF(x + 2.5, y + 2.5, 2, 2));
    };
    // The lower right corner stays without a finder, as in a real QR code, and takes most of the
    // loose modules instead.
    finder(3.5, 3.5);
    finder(13.5, 3.5);
    finder(3.5, 13.5);
    p.setBrush(kDark);
    for (const QPointF &module : { QPointF(14, 14), QPointF(17.5, 14), QPointF(15.5, 16.5), QPointF(14, 19),
             QPointF(18.5, 18.5), QPointF(11.5, 11.5) })
        p.drawRect(QRectF(module, QSizeF(2, 2)));
}

// A network plug with two arrows: the address changes.
void modifyIp(QPainter &p)
{
    p.setPen(strokePen(kLight, 1.3));
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(4, 3, 16, 11), 2, 2);
    p.setBrush(kLight);
    // The outline pen is still set from the body and would thicken the small contacts.
    p.setPen(Qt::NoPen);
    for (qreal x : { 7.0, 10.5, 14.0 })
        p.drawRect(QRectF(x, 5, 2, 3));
    line(p, kAmber, 1.8, { { 4, 19 }, { 19, 19 } });
    line(p, kAmber, 1.8, { { 16, 16.5 }, { 19.5, 19 }, { 16, 21.5 } });
}

// Two arrows chasing round a circle.
void refresh(QPainter &p)
{
    p.setPen(strokePen(kAccent.lighter(130), 2));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arcs
    // cover 20 to 170 and 200 to 350 degrees, leaving two gaps of 30.
    p.drawArc(QRectF(4.5, 4.5, 15, 15), 20 * 16, 150 * 16);
    p.drawArc(QRectF(4.5, 4.5, 15, 15), 200 * 16, 150 * 16);
    // The corners of the two heads sit near 18 and 198 degrees, at the start of each arc, so the
    // arrows read as turning clockwise. Moving an arc means moving its head.
    line(p, kAccent.lighter(130), 2, { { 19.5, 5 }, { 19.5, 9.5 }, { 15, 9.5 } });
    line(p, kAccent.lighter(130), 2, { { 4.5, 19 }, { 4.5, 14.5 }, { 9, 14.5 } });
}

// A cloud with a tick: the device belongs to the cloud account.
void cloud(QPainter &p)
{
    QPainterPath path;
    path.addEllipse(QRectF(3, 9, 9, 9));
    path.addEllipse(QRectF(7, 5, 11, 11));
    path.addEllipse(QRectF(13, 9.5, 8.5, 8.5));
    // Fills the space under the middle puff, which ends at 16, and gives the cloud a flat base at
    // 18 level with the outer two.
    path.addRect(QRectF(7.5, 12, 10, 6));
    // Under the default odd-even rule the overlaps of the puffs would become holes. The rule has
    // to be set before simplified, which merges the parts into one outline.
    path.setFillRule(Qt::WindingFill);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPath(path.simplified());
    line(p, kLight, 1.8, { { 9, 13 }, { 11.5, 15.5 }, { 16, 10.5 } });
}

} // namespace

const std::vector<Art> &managerRowArts()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference. The cloud is rendered at 22 pixels rather than 20, so its strokes come out
    // slightly heavier for the same grid width.
    static const std::vector<Art> arts = {
        { "password_safe.png", 20, 20, 24, [](QPainter &p) { shield(p, kGreen, true); } },
        { "password_danger.png", 20, 20, 24, [](QPainter &p) { shield(p, kRed, false); } },
        { "disk_online.png", 20, 20, 24, disk },
        { "record_online.png", 20, 20, 24, record },
        { "edit.png", 20, 20, 24, [](QPainter &p) { editPen(p, kLight, 1.3); } },
        { "DimenCodeImage.png", 20, 20, 24, qrCode },
        { "modifyip.png", 20, 20, 24, modifyIp },
        { "refresh.png", 20, 20, 24, refresh },
        { "cloud.png", 22, 22, 24, cloud },
    };
    return arts;
}
