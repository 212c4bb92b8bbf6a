/*
 * Shows a rule's line or area over a picture and lets the mouse reshape it. loadRule copies the
 * rule block, scales its 1/8192 units to pixels and passes the points to setPoint, which also
 * refreshes the grab squares and arrows. The mouse handlers move points by the same route, and
 * paintEvent draws from the stored pixels. lineRule and areaRule go the other way and write the
 * pixels back into the copied block, so a caller has to ask for the block again after a drag.
 */
#include "CPeaInHumanPedLabel.h"

#include "core/CMainIni.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Offsets inside the rule as the label sees it (entry byte 20 at 0).
constexpr int kKindAt = 4;
constexpr int kLineAt = 8;
constexpr int kAreaAt = 84;
// Inside the blocks.
constexpr int kLineDirectionAt = 8;
constexpr int kAreaCountAt = 0;
constexpr int kAreaPointsAt = 4;
constexpr int kAreaDirectionAt = 36;

int16_t readI16(const char *at)
{
    int16_t v;
    std::memcpy(&v, at, 2);
    return v;
}
void writeI16(char *at, int16_t v)
{
    std::memcpy(at, &v, 2);
}
int32_t readI32(const char *at)
{
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}
void writeI32(char *at, int32_t v)
{
    std::memcpy(at, &v, 4);
}

// Truncates toward zero: 200 pixels of a 400 pixel width give 4096. A zero size, as before the
// first load, gives 0 instead of a division by zero.
int16_t toUnit(double pixel, double size)
{
    return size > 0 ? int16_t(std::trunc(pixel * 8192.0 / size)) : int16_t(0);
}

QPen shapePen(const QColor &color)
{
    return QPen(QBrush(color, Qt::SolidPattern), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void drawArrow(QPainter &painter, const CPeaInHumanPedLabel::Arrow &a)
{
    painter.drawLine(a.base, a.tip);
    painter.drawLine(a.tip, a.wing1);
    painter.drawLine(a.tip, a.wing2);
}

} // namespace

CPeaInHumanPedLabel::CPeaInHumanPedLabel(QWidget *parent)
    : QLabel(parent)
{
    setMouseTracking(true);
}

void CPeaInHumanPedLabel::loadRule(const QString &path, const QRect &geometry, char *rule)
{
    m_points.fill(QPointF());
    m_arrows.fill(Arrow());
    m_grab.fill(QRectF());
    m_path = path;
    if (path.isEmpty()) {
        update();
        return;
    }
    m_picture.load(path);
    m_geometry = geometry;
    if (!rule) {
        update();
        return;
    }
    char *line = rule + kLineAt;
    char *area = rule + kAreaAt;
    // Done before the block is copied, so the caller's entry and the label's copy both hold 2, the
    // two-arrow case in setPoint.
    if (readI32(line + kLineDirectionAt) < 0)
        writeI32(line + kLineDirectionAt, 2);
    const double w = areaWidth();
    const double h = areaHeight();
    switch (readI32(rule + kKindAt)) {
    case 0:
        // Block and kind must be set before the points: setPoint asks direction(), which picks the
        // block by m_kind. While the first point loads, the arrows still use an empty second
        // point; the call for the second corrects them.
        std::memcpy(m_line.data(), line, kLineBlock);
        m_kind = 0;
        m_count = 2;
        for (int i = 0; i < 2; ++i) {
            const double x = readI16(line + 4 * i) * w / 8192.0;
            const double y = readI16(line + 4 * i + 2) * h / 8192.0;
            setPoint(QPointF(x, y), i);
        }
        break;
    case 1:
        std::memcpy(m_area.data(), area, kAreaBlock);
        m_kind = 1;
        // Eight point slots: a larger count from the device loads as 8.
        m_count = std::clamp(int(readI32(area + kAreaCountAt)), 0, kMaxPoints);
        for (int j = 0; j < m_count; ++j) {
            const char *p = area + kAreaPointsAt + 4 * j;
            // Area points are cut to whole pixels, while line ends keep their fraction: 4096 at a
            // width of 401 gives 200 here and 200.5 for a line.
            setPoint(QPointF(std::trunc(readI16(p) * w / 8192.0), std::trunc(readI16(p + 2) * h / 8192.0)), j);
        }
        break;
    default:
        break;
    }
    update();
}

int CPeaInHumanPedLabel::direction() const
{
    if (m_kind == 0)
        return readI32(m_line.data() + kLineDirectionAt);
    if (m_kind == 1)
        return readI32(m_area.data() + kAreaDirectionAt);
    return -1;
}

// Loading and dragging both set points here, which keeps grab square and arrows in step with the
// position. The arrows are built from points 0 and 1 alone, so an area shows them on its first
// edge. Direction 1 swaps the ends, 2 gives both arrows, and an unknown value leaves the arrows as
// they are.
void CPeaInHumanPedLabel::setPoint(const QPointF &pos, int index)
{
    m_points[size_t(index)] = pos;
    m_grab[size_t(index)] = QRectF(pos.x() - 15, pos.y() - 15, 30, 30);
    switch (direction()) {
    case 2:
        m_arrows[0] = makeArrow(m_points[0], m_points[1]);
        m_arrows[1] = makeArrow(m_points[1], m_points[0]);
        break;
    case 0:
        m_arrows[0] = makeArrow(m_points[0], m_points[1]);
        break;
    case 1:
        m_arrows[0] = makeArrow(m_points[1], m_points[0]);
        break;
    default:
        break;
    }
}

// The arrow crosses the middle of the segment along its normal n. From (0,0) to (100,0), n is
// (0,1) and the middle (50,0), so the base is (50,-15), the tip (50,15) and the wings end at
// (60,5) and (40,5). Swapping the ends flips n, which is how setPoint gets the opposite arrow.
CPeaInHumanPedLabel::Arrow CPeaInHumanPedLabel::makeArrow(const QPointF &from, const QPointF &to)
{
    const QPointF m = (from + to) / 2;
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double length = std::hypot(dx, dy);
    QPointF n(-1, 0);
    QPointF d(0, 0);
    if (length > 0) {
        n = QPointF(from.y() - to.y(), to.x() - from.x()) / length;
        d = QPointF(dx, dy) / length;
    } else {
        // Coincident ends: the normal points left, the segment's own
        // direction is taken at right angles to it.
        d = QPointF(0, -1);
    }
    Arrow a;
    a.base = m - 15 * n;
    a.tip = m + 15 * n;
    a.wing1 = m + 5 * n + 10 * d;
    a.wing2 = m + 5 * n - 10 * d;
    return a;
}

// Only the first 8 bytes, the two coordinate pairs, are rewritten. The pointer refers to the
// label's own array, so a later load or call changes what it shows.
const char *CPeaInHumanPedLabel::lineRule()
{
    if (m_kind == 0) {
        for (int i = 0; i < 2; ++i) {
            writeI16(m_line.data() + 4 * i, toUnit(m_points[size_t(i)].x(), areaWidth()));
            writeI16(m_line.data() + 4 * i + 2, toUnit(m_points[size_t(i)].y(), areaHeight()));
        }
    }
    return m_line.data();
}

const char *CPeaInHumanPedLabel::areaRule()
{
    if (m_kind == 1) {
        for (int j = 0; j < m_count; ++j) {
            char *p = m_area.data() + kAreaPointsAt + 4 * j;
            writeI16(p, toUnit(m_points[size_t(j)].x(), areaWidth()));
            writeI16(p + 2, toUnit(m_points[size_t(j)].y(), areaHeight()));
        }
    }
    return m_area.data();
}

// Measures to the segment, not to the endless line. If the angle at the nearer end is obtuse, the
// foot of the perpendicular lies beyond that end and the distance to the end counts. For a (0,0),
// b (10,0) and p (13,4), pb is 5 and 100 + 25 is below 185, so the answer is 5.
int CPeaInHumanPedLabel::distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    auto length = [](const QPointF &u, const QPointF &v) {
        const double dx = std::trunc(u.x() - v.x());
        const double dy = std::trunc(u.y() - v.y());
        return std::sqrt(dx * dx + dy * dy);
    };
    const double pa = length(p, a);
    const double pb = length(p, b);
    const double ab = length(a, b);
    auto perpendicular = [&]() {
        if (a.y() == b.y())
            return int(std::trunc(std::fabs(p.y() - a.y())));
        if (a.x() == b.x())
            return int(std::trunc(std::fabs(p.x() - a.x())));
        // The horizontal gap at p's height times the sine of the slope angle: for a line from
        // (0,0) to (10,10) and p (10,0), 10 * 0.707 gives 7. Level and upright lines were handled
        // above, as they would divide by zero here.
        const double k = (b.y() - a.y()) / (b.x() - a.x());
        return int(std::trunc(std::fabs(a.x() + (p.y() - a.y()) / k - p.x()) * std::sin(std::fabs(std::atan(k)))));
    };
    if (pb < pa) {
        if (ab * ab + pb * pb < pa * pa)
            return int(std::trunc(pb));
        return perpendicular();
    }
    if (ab * ab + pa * pa < pb * pb)
        return int(std::trunc(pa));
    return perpendicular();
}

bool CPeaInHumanPedLabel::hitShape(const QPointF &p) const
{
    if (m_kind == 0)
        return distanceToSegment(p, m_points[0], m_points[1]) <= 4;
    if (m_kind == 1) {
        QPolygonF polygon;
        for (int j = 0; j < m_count; ++j)
            polygon << m_points[size_t(j)];
        return polygon.containsPoint(p, Qt::OddEvenFill);
    }
    return false;
}

bool CPeaInHumanPedLabel::isInDrawingArea(const QPointF &p) const
{
    // The point is shifted by 12 and 48 before the comparison, edges included. A geometry at
    // (12,48) sized 400 by 300 thus accepts points from (0,0) to (400,300).
    const QRect &g = m_geometry;
    return g.x() <= p.x() + 12 && p.x() + 12 <= g.x() + g.width() && g.y() <= p.y() + 48
        && p.y() + 48 <= g.y() + g.height();
}

void CPeaInHumanPedLabel::mousePressEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    // The loop runs on after a hit, so where grab squares overlap the highest index wins. A press
    // can take both a point and the shape; the move handler then prefers the point.
    for (int i = 0; i < m_count; ++i) {
        if (m_grab[size_t(i)].contains(p)) {
            m_pointGrabbed = true;
            m_grabbed = i;
        }
    }
    if (hitShape(p)) {
        m_shapeGrabbed = true;
        m_dragRef = p;
    }
}

void CPeaInHumanPedLabel::mouseMoveEvent(QMouseEvent *event)
{
    const double s = CMainIni::getScale();
    QPointF pos = event->position();
    if (pos.x() < 0)
        pos.setX(4);
    if (pos.y() < 0)
        pos.setY(4);
    if (pos.x() > 800 * s)
        pos.setX(796 * s);
    if (pos.y() > 450 * s)
        pos.setY(446 * s);
    m_mouse = pos;

    if (m_grabbed >= 0 && m_pointGrabbed) {
        // Outside the area the point stays where it was but remains grabbed, so the drag goes on
        // when the mouse comes back.
        if (!isInDrawingArea(m_mouse)) {
            m_shapeGrabbed = false;
            return;
        }
        setPoint(m_mouse, m_grabbed);
        update();
        return;
    }
    if (m_shapeGrabbed) {
        const QPointF delta = m_mouse - m_dragRef;
        // Test all points before moving the first, so the shape moves whole or not at all. A
        // failed test drops the grab until the next press.
        for (int i = 0; i < m_count; ++i) {
            if (!isInDrawingArea(m_points[size_t(i)] + delta)) {
                m_shapeGrabbed = false;
                return;
            }
        }
        for (int i = 0; i < m_count; ++i)
            setPoint(m_points[size_t(i)] + delta, i);
        m_dragRef = m_mouse;
        update();
    }
}

void CPeaInHumanPedLabel::mouseReleaseEvent(QMouseEvent *)
{
    // Whatever button took hold lets go with its release: a grab never
    // outlives the press that made it.
    m_pointGrabbed = false;
    m_shapeGrabbed = false;
    m_grabbed = -1;
}

void CPeaInHumanPedLabel::paintEvent(QPaintEvent *event)
{
    if (!m_path.isEmpty()) {
        // The painter lives in this block only, so it has ended before QLabel::paintEvent opens
        // its own on the same widget.
        QPainter painter(this);
        if (!m_picture.isNull())
            painter.drawPixmap(rect(), m_picture);
        if (m_kind == 0) {
            painter.setPen(shapePen(QColor(0x00, 0x00, 0xff)));
            painter.drawLine(m_points[0], m_points[1]);
            painter.setPen(shapePen(QColor(0xff, 0xff, 0x00)));
            drawArrow(painter, m_arrows[0]);
            if (direction() == 2)
                drawArrow(painter, m_arrows[1]);
            painter.setPen(shapePen(QColor(0x00, 0xff, 0x00)));
            painter.drawEllipse(m_points[0], 2, 2);
            painter.setPen(shapePen(QColor(0xff, 0x00, 0x00)));
            painter.drawEllipse(m_points[1], 2, 2);
        } else if (m_kind == 1) {
            painter.setPen(shapePen(QColor(0x00, 0x00, 0xff)));
            for (int j = 0; j < m_count; ++j) {
                const QPointF &from = m_points[size_t(j)];
                const QPointF &to = m_points[size_t((j + 1) % m_count)];
                // Two neighbouring points at one place end the outline. The + 1 is needed because
                // qFuzzyCompare does not work when a value is 0.
                if (qFuzzyCompare(from.x() + 1, to.x() + 1) && qFuzzyCompare(from.y() + 1, to.y() + 1))
                    break;
                painter.drawLine(from, to);
            }
            painter.setPen(shapePen(QColor(0xff, 0xff, 0x00)));
            drawArrow(painter, m_arrows[0]);
            if (direction() == 2)
                drawArrow(painter, m_arrows[1]);
        }
    }
    QLabel::paintEvent(event);
}
