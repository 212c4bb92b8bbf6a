// A sub-map symbol: drawn like a camera symbol with the map picture, and
// labelled "Map:<name>".
#pragma once

#include "CMapLabelItem.h"

class CMapImageItem : public CMapLabelItem
{
    Q_OBJECT

public:
    CMapImageItem(TiXmlElement *element, bool editable, QGraphicsItem *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget = nullptr) override;
    void drawIcon(QPainter *painter) override;
};
