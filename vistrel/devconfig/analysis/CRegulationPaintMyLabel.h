// The picture of the tripwire and alert-area rule dialog: it shows one
// tripwire (two end points, one or two yellow direction arrows across its
// middle) or one alert area (a closed polygon of up to 8 points, its arrows
// across the first edge) over the captured picture and lets the operator
// drag a point or the whole shape.
//
// setPictureAndRule takes a 268-byte perimeter rule record: the tripwire
// block when its int32 at 84 is non-zero, else the alert-area block. The
// label keeps copies of both blocks; it writes into the given record only a
// negative area direction (as 0). linePoints and areaPoints hand the copies
// back with the points the operator moved.
#pragma once

#include "CRuleShapeLabel.h"

#include <array>

class CRegulationPaintMyLabel : public CRuleShapeLabel
{
public:
    struct Arrow
    {
        QPointF tip, barb1, barb2, tail;
    };

    explicit CRegulationPaintMyLabel(QWidget *parent = nullptr);

    void setPictureAndRule(const QString &picturePath, const QRect &pictureRect, char *rule);
    // The 180-byte tripwire block.
    const char *linePoints();
    // The 68-byte alert-area block.
    const char *areaPoints();

    // -1 none, 0 tripwire, 1 alert area.
    int shapeKind() const { return m_kind; }
    const Arrow &arrow(int index) const { return m_arrows[size_t(index)]; }

    static Arrow computeArrow(const QPointF &a, const QPointF &b);
    bool hitShape(const QPointF &p) const override;

protected:
    void setPoint(const QPointF &p, int index) override;
    void paintShape(QPainter &painter) override;

private:
    int lineMode() const;
    int areaDirection() const;

    std::array<Arrow, 2> m_arrows {};
    std::array<char, analysis_layout::kLineSize> m_line {};
    std::array<char, analysis_layout::kAreaSize> m_area {};
    int m_kind = -1;
};
