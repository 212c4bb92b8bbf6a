/*
 * Shows and edits one closed polygon over a captured picture. A call to setPictureAndArea() keeps
 * the raw corner block and loads its corners as pixels, the base class handles the dragging, and
 * areaPoints() merges the moved corners into the block.
 */
#include "CRuleGoodsMyLabel.h"

#include "AnalysisRuleLayout.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstring>

using namespace analysis_layout;

CRuleGoodsMyLabel::CRuleGoodsMyLabel(QWidget *parent)
    : CRuleShapeLabel(parent)
{ }

void CRuleGoodsMyLabel::setPictureAndArea(const QString &picturePath, const QRect &pictureRect, const char *area)
{
    // The picture comes first because it sets the rectangle that loadAreaPoint() scales by. If it
    // is refused, the old shape stays too.
    if (!takePicture(picturePath, pictureRect))
        return;
    if (area) {
        std::memcpy(m_corners.data(), area + kCornerBlock, m_corners.size());
        // Corners at and above the count keep where they were.
        setCount(readI32(m_corners.data(), kCornerCount));
        for (int i = 0; i < pointCount(); ++i)
            loadAreaPoint(i, readI16(m_corners.data(), kCornerPoints + pointX(i)),
                readI16(m_corners.data(), kCornerPoints + pointY(i)));
    }
    update();
}

const char *CRuleGoodsMyLabel::areaPoints()
{
    // Only moved corners are overwritten; the other bytes of the block, its count word included,
    // go back as they came.
    storeMovedPoints(m_corners.data(), kCornerPoints);
    return m_corners.data();
}

bool CRuleGoodsMyLabel::hitShape(const QPointF &p) const
{
    QPolygonF polygon;
    for (int i = 0; i < pointCount(); ++i)
        polygon << m_points[size_t(i)];
    return polygon.containsPoint(p, Qt::OddEvenFill);
}

void CRuleGoodsMyLabel::paintShape(QPainter &painter)
{
    const int count = pointCount();
    for (int i = 0; i < count; ++i) {
        // Corner 7 has no slot after it, so the comparison is skipped there. Elsewhere a corner
        // that coincides with the next slot ends the outline. With four distinct corners the edges
        // are 0-1, 1-2, 2-3 and 3-0.
        if (i + 1 < kMaxPoints) {
            const QPointF &here = m_points[size_t(i)];
            const QPointF &next = m_points[size_t(i + 1)];
            if (std::fabs(here.x() - next.x()) < 1e-12 && std::fabs(here.y() - next.y()) < 1e-12)
                break;
        }
        painter.drawLine(m_points[size_t(i)], m_points[size_t(i + 1 == count ? 0 : i + 1)]);
    }
}
