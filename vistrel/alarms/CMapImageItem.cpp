/*
 * Gives a sub-map symbol its label and picture; the base class's paint calls the drawIcon
 * override.
 */
#include "CMapImageItem.h"

#include "CMapFile.h"

#include <QPainter>

CMapImageItem::CMapImageItem(TiXmlElement *element, bool editable, QGraphicsItem *parent)
    : CMapLabelItem(element, editable, parent)
{
    // The base updateText has no case for a Map element, so the label is built here.
    setText(QStringLiteral("%1:%2").arg(tr("Map"), CMapFile::textAttribute(element, "name")));
}

void CMapImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    CMapLabelItem::paint(painter, option, widget);
}

void CMapImageItem::drawIcon(QPainter *painter)
{
    painter->drawPixmap(iconPos(), skinPicture(QStringLiteral("/map/map.png")));
}
