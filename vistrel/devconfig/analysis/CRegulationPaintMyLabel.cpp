/*
 * Shows one shape of a perimeter rule record as pixel points over the picture and turns dragged
 * points back into record values. setPictureAndRule() copies the chosen block and sets m_kind; the
 * hit test, the painting and the read-back then branch on m_kind and read directions from the
 * copies, not from the caller's record. The points themselves are kept by the base label.
 * setPoint() refreshes the arrows after a point changes, and paintShape() only draws what it finds
 * in m_arrows.
 */
#include "CRegulationPaintMyLabel.h"

#include "AnalysisRuleLayout.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstring>

using namespace analysis_layout;

namespace {

void drawArrow(QPainter &painter, const CRegulationPaintMyLabel::Arrow &a)
{
    painter.drawLine(a.tail, a.tip);
    painter.drawLine(a.tip, a.barb1);
    painter.drawLine(a.tip, a.barb2);
}

} // namespace

CRegulationPaintMyLabel::CRegulationPaintMyLabel(QWidget *parent)
    : CRuleShapeLabel(parent)
{
    setMouseTracking(true);
}

void CRegulationPaintMyLabel::setPictureAndRule(const QString &picturePath, const QRect &pictureRect, char *rule)
{
    if (picturePath.isEmpty()) {
        // Without a picture the shape only disappears; the rule is not taken.
        clearPoints();
        m_arrows.fill(Arrow());
        update();
        return;
    }
    // When the picture cannot be taken, the return comes before the points, the arrows and m_kind
    // are touched here.
    if (!takePicture(picturePath, pictureRect))
        return;
    clearPoints();
    m_arrows.fill(Arrow());
    if (!rule)
        return;
    // This must come before the copies below, so that m_area also gets the 0 and areaDirection()
    // does not return a negative value, for which setPoint() has no case.
    if (readI32(rule, kPeaArea + kAreaDirection) < 0)
        writeI32(rule, kPeaArea + kAreaDirection, 0);

    const int w = pictureRect.width();
    const int h = pictureRect.height();
    if (readI32(rule, kPeaLineChosen) != 0) {
        std::memcpy(m_line.data(), rule + kPeaLine, m_line.size());
        m_kind = 0;
        setCount(2);
        for (int i = 0; i < 2; ++i) {
            const int16_t x = readI16(m_line.data(), kLinePoints + pointX(i));
            const int16_t y = readI16(m_line.data(), kLinePoints + pointY(i));
            // Single precision keeps the fraction of a pixel, so an unmoved
            // end converts back to the value it came from.
            loadPoint(i, QPointF(float(x * w * 1.0 / kUnit), float(y * h * 1.0 / kUnit)));
        }
    } else {
        std::memcpy(m_area.data(), rule + kPeaArea, m_area.size());
        m_kind = 1;
        setCount(readI32(m_area.data(), kAreaCount));
        for (int i = 0; i < pointCount(); ++i)
            loadAreaPoint(
                i, readI16(m_area.data(), kAreaPoints + pointX(i)), readI16(m_area.data(), kAreaPoints + pointY(i)));
    }
    update();
}

const char *CRegulationPaintMyLabel::linePoints()
{
    // The base points belong to the tripwire only while m_kind is 0. With an alert area shown,
    // storing them here would put polygon corners into the line block, so the last copy goes back
    // as it is.
    if (m_kind == 0)
        storeMovedPoints(m_line.data(), kLinePoints);
    return m_line.data();
}

const char *CRegulationPaintMyLabel::areaPoints()
{
    if (m_kind == 1)
        storeMovedPoints(m_area.data(), kAreaPoints);
    return m_area.data();
}

int CRegulationPaintMyLabel::lineMode() const
{
    return readI32(m_line.data(), kLineDirection);
}

int CRegulationPaintMyLabel::areaDirection() const
{
    return readI32(m_area.data(), kAreaDirection);
}

void CRegulationPaintMyLabel::setPoint(const QPointF &p, int index)
{
    // The base call goes first because the arrows are computed from m_points, which must already
    // hold the new position.
    CRuleShapeLabel::setPoint(p, index);
    if (m_kind == 0) {
        m_arrows[0] = computeArrow(m_points[0], m_points[1]);
        if (lineMode() == 1)
            m_arrows[1] = computeArrow(m_points[1], m_points[0]);
    } else if (m_kind == 1) {
        // The order of the two points sets the way the arrow points: 1 draws it for the first edge
        // as stored, 2 for the same edge reversed, 0 both.
        switch (areaDirection()) {
        case 0:
            m_arrows[0] = computeArrow(m_points[0], m_points[1]);
            m_arrows[1] = computeArrow(m_points[1], m_points[0]);
            break;
        case 1:
            m_arrows[0] = computeArrow(m_points[0], m_points[1]);
            break;
        case 2:
            m_arrows[0] = computeArrow(m_points[1], m_points[0]);
            break;
        default:
            break;
        }
    }
}

// Builds an arrow 30 pixels long, square to the line a-b and centred on its middle c; swapping a
// and b turns it round. Example: a (0,50) and b (200,50) give c (100,50), t (100,80), u (90,70)
// and v (110,70), and from these the tip (100,65), the tail (100,35) and the barbs (90,55) and
// (110,55).
CRegulationPaintMyLabel::Arrow CRegulationPaintMyLabel::computeArrow(const QPointF &a, const QPointF &b)
{
    const QPointF c((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    QPointF t, u, v;
    // Vertical and level lines need their own branches, since the general one divides by the x
    // difference and by the slope k. Two equal points also end up here and still give a finite
    // arrow.
    if (a.x() == b.x()) {
        const double sigma = a.y() < b.y() ? 1 : -1;
        t = QPointF(c.x() + 30 * sigma, c.y());
        u = QPointF(c.x() + 20 * sigma, c.y() - 10);
        v = QPointF(c.x() + 20 * sigma, c.y() + 10);
    } else if (a.y() == b.y()) {
        const double sigma = a.x() < b.x() ? 1 : -1;
        t = QPointF(c.x(), c.y() + 30 * sigma);
        u = QPointF(c.x() - 10, c.y() + 20 * sigma);
        v = QPointF(c.x() + 10, c.y() + 20 * sigma);
    } else {
        const float sx = a.y() > b.y() ? 1 : -1;
        const float sy = a.x() < b.x() ? 1 : -1;
        const float k = float((a.y() - b.y()) / (a.x() - b.x()));
        // With slope k the offset (dx, dx/k) has length |dx| * q, so 30 / q makes it 30 pixels.
        // For k = 1, q is about 1.41 and both parts are about 21.2. The signs come from sx and sy,
        // hence the fabs.
        const double q = std::sqrt(1.0 / (double(k) * k) + 1);
        const float dx = float(30 / q * sx);
        const float dy = std::fabs(dx / k) * sy;
        t = QPointF(c.x() + dx, c.y() + dy);
        const float dx2 = float(20 / q * sx);
        const float dy2 = std::fabs(dx2 / k) * sy;
        const float e = float(std::sqrt(100 / (double(k) * k + 1)));
        const float f = e * k;
        u = QPointF(c.x() + dx2 + e, c.y() + dy2 + f);
        v = QPointF(c.x() + dx2 - e, c.y() + dy2 - f);
    }
    Arrow arrow;
    // t lies 30 pixels from c, so the tip is at 15. The barbs move back by the same 15, from 20 to
    // 5, and the tail mirrors the tip through c.
    arrow.tip = QPointF((c.x() + t.x()) / 2, (c.y() + t.y()) / 2);
    arrow.barb1 = u + c - arrow.tip;
    arrow.barb2 = v + c - arrow.tip;
    arrow.tail = 2 * c - arrow.tip;
    return arrow;
}

bool CRegulationPaintMyLabel::hitShape(const QPointF &p) const
{
    if (m_kind == 0) {
        if (distanceToSegment(p, m_points[0], m_points[1]) > 4)
            return false;
        // Being within 4 pixels of the line is not enough: at least one of these eight words must
        // be zero, otherwise the tripwire cannot be hit as a whole.
        for (int i = 0; i < 8; ++i) {
            if (readI32(m_line.data(), kLineWords + kLineWordStep * i) == 0)
                return true;
        }
        return false;
    }
    if (m_kind == 1) {
        QPolygonF polygon;
        for (int i = 0; i < pointCount(); ++i)
            polygon << m_points[size_t(i)];
        return polygon.containsPoint(p, Qt::OddEvenFill);
    }
    return false;
}

void CRegulationPaintMyLabel::paintShape(QPainter &painter)
{
    const QPen yellow(QBrush(Qt::yellow), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    if (m_kind == 0) {
        painter.drawLine(m_points[0], m_points[1]);
        painter.setPen(yellow);
        drawArrow(painter, m_arrows[0]);
        if (lineMode() == 1)
            drawArrow(painter, m_arrows[1]);
    } else if (m_kind == 1) {
        const int count = pointCount();
        for (int i = 0; i < count; ++i) {
            // Drawing stops at the first corner that coincides with the next one, and the closing
            // edge is then left out as well. A polygon whose corners are all zero therefore shows
            // no edges. The test on kMaxPoints keeps i + 1 inside the array when all 8 points are
            // in use.
            if (i + 1 < kMaxPoints) {
                const QPointF &next = m_points[size_t(i + 1)];
                const QPointF &here = m_points[size_t(i)];
                if (std::fabs(here.x() - next.x()) < 1e-12 && std::fabs(here.y() - next.y()) < 1e-12)
                    break;
            }
            painter.drawLine(m_points[size_t(i)], m_points[size_t(i + 1 == count ? 0 : i + 1)]);
        }
        painter.setPen(yellow);
        drawArrow(painter, m_arrows[0]);
        if (areaDirection() == 0)
            drawArrow(painter, m_arrows[1]);
    }
}
