// The picture of the object rule dialog: one object area, a closed polygon
// of up to 8 corners over the captured picture, without arrows. The operator
// drags a corner or, with a press inside, the whole polygon; moves arrive
// only while a button is held.
//
// setPictureAndArea takes a 740-byte object rule area and copies the 40-byte
// corner block at its byte 28 (a word carried through, the count, eight
// corners); areaPoints hands the block back with the corners the operator
// moved.
#pragma once

#include "CRuleShapeLabel.h"

#include <array>

class CRuleGoodsMyLabel : public CRuleShapeLabel
{
public:
    explicit CRuleGoodsMyLabel(QWidget *parent = nullptr);

    void setPictureAndArea(const QString &picturePath, const QRect &pictureRect, const char *area);
    const char *areaPoints();

    bool hitShape(const QPointF &p) const override;

protected:
    void paintShape(QPainter &painter) override;

private:
    std::array<char, analysis_layout::kCornerBlockSize> m_corners {};
};
