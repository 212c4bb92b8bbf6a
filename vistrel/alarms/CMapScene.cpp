/*
 * Turns one Map element into a picture with symbols on it and keeps the scene, the key-to-symbol
 * map and the XML tree in step. loadItems builds symbols from the child elements,
 * addItemFromElement adds a dropped camera, and the removeItem overloads take a symbol out of all
 * three. The tree owns the elements and the symbols only point into it, so whatever is needed from
 * an element is read before it is deleted. Additions and removals end in updateItems, which hands
 * listeners the current symbols.
 */
#include "CMapScene.h"

#include "CMapFile.h"
#include "CMapImageItem.h"
#include "CMapLabelItem.h"
#include "IMapSceneHost.h"
#include "core/VistrelLog.h"

#include <QDebug>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneDragDropEvent>

#include <tinyxml.h>

#include <cstring>

CMapScene::CMapScene(QObject *view, bool editable)
    : QGraphicsScene(view)
    , m_view(view)
    , m_editable(editable)
{
    setObjectName(QStringLiteral("CMapScene"));
}

CMapScene::~CMapScene() = default;

QPixmap *CMapScene::loadPicture(const QString &path)
{
    // A failed load leaves m_pixmap null, while the background item and scene rectangle of the
    // last picture stay as they were.
    m_pixmap.load(path);
    if (m_pixmap.isNull()) {
        qCDebug(lcVistrelAlarms).noquote() << tr("Load picture from ") + path + tr(" false!");
        return nullptr;
    }
    if (m_background) {
        // The base class is named because this class's own removeItem overloads hide its version
        // and would also report a change.
        QGraphicsScene::removeItem(m_background);
        delete m_background;
    }
    // An 800 x 600 picture gives a rectangle from (-500, -500) to (1300, 1100).
    setSceneRect(-500, -500, m_pixmap.width() + 1000, m_pixmap.height() + 1000);
    m_background = addPixmap(m_pixmap);
    m_background->setPos(0, 0);
    return &m_pixmap;
}

void CMapScene::addSymbol(CMapLabelItem *item, const QString &id)
{
    addItem(item);
    // The item must already be in the scene for its signals to be forwarded, so this follows
    // addItem.
    item->connectToScene();
    m_items[id] = item;
    item->setId(id);
}

// Drops the symbols but leaves the XML alone. It reads no element itself, which matters when
// removeMapElement calls it after the elements have been freed.
void CMapScene::clearSymbols()
{
    const QMap<QString, CMapLabelItem *> old = m_items;
    m_items.clear();
    for (CMapLabelItem *item : old) {
        QGraphicsScene::removeItem(item);
        item->disconnect(this);
        item->deleteLater();
    }
}

void CMapScene::loadItems(TiXmlElement *mapElement)
{
    clearSymbols();
    m_mapElement = mapElement;
    if (!mapElement)
        return;
    auto *host = dynamic_cast<IMapSceneHost *>(m_view);
    for (TiXmlElement *child = mapElement->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char *id = child->Attribute("id");
        if (!id)
            continue;
        CMapLabelItem *item = nullptr;
        if (std::strcmp(child->Value(), "Map") == 0) {
            item = new CMapImageItem(child, m_editable, nullptr);
            if (host)
                host->setMapScene(child, false, false);
        } else {
            item = new CMapLabelItem(child, m_editable, nullptr);
        }
        item->setPos(CMapFile::parsePos(child->Attribute("pos")));
        addSymbol(item, QString::fromLocal8Bit(id));
    }
}

// On false the element stays with the caller; once a camera is linked, the map's tree owns it. A
// null element, or one with a new id that is not a Camera, places nothing, yet the call still
// emits updateItems and returns true.
bool CMapScene::addItemFromElement(TiXmlElement *element, int x, int y)
{
    if (element) {
        const char *id = element->Attribute("id");
        if (!id)
            return false;
        const QString key = QString::fromLocal8Bit(id);
        if (m_items.contains(key))
            return false;
        // A camera below a map as deep as a load takes would make the file
        // one that no load takes.
        if (m_mapElement && !CMapFile::holdsBelow(m_mapElement, 1))
            return false;
        if (std::strcmp(element->Value(), "Camera") == 0) {
            element->SetAttribute("pos", QStringLiteral("%1:%2").arg(x).arg(y).toLatin1().constData());
            auto *item = new CMapLabelItem(element, m_editable, nullptr);
            item->setPos(x, y);
            addItem(item);
            item->connectToScene();
            if (m_mapElement)
                m_mapElement->LinkEndChild(element);
            m_items[key] = item;
            item->setId(key);
        }
    }
    emitUpdateItems();
    return true;
}

QStringList CMapScene::subMapIds() const
{
    QStringList ids;
    if (!m_mapElement)
        return ids;
    for (const TiXmlElement *child = m_mapElement->FirstChildElement("Map"); child;
         child = child->NextSiblingElement("Map")) {
        if (const char *id = child->Attribute("id"))
            ids.append(QString::fromLocal8Bit(id));
    }
    return ids;
}

void CMapScene::removeMapElement()
{
    if (!m_mapElement)
        return;
    // The picture is looked up through the element, so it goes first. RemoveChild then deletes the
    // element with its subtree; an element without a parent is deleted directly.
    CMapFile::removePicture(m_mapElement);
    if (TiXmlNode *parent = m_mapElement->Parent())
        parent->RemoveChild(m_mapElement);
    else
        delete m_mapElement;
    m_mapElement = nullptr;
    // The symbols' elements went with the map.
    clearSymbols();
}

void CMapScene::removeItem(QString index)
{
    CMapLabelItem *item = m_items.value(index, nullptr);
    if (!item)
        return;
    // The sub-map's picture has to be removed while its element still exists, because the overload
    // called below deletes the element.
    if (m_mapElement) {
        for (const TiXmlElement *child = m_mapElement->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            const char *id = child->Attribute("id");
            if (std::strncmp(child->Value(), "Map", 3) == 0 && id && index == QString::fromLocal8Bit(id))
                CMapFile::removePicture(child);
        }
    }
    removeItem(static_cast<QGraphicsItem *>(item));
    Q_EMIT itemRemove(index);
}

void CMapScene::removeItem(QGraphicsItem *item)
{
    if (auto *symbol = dynamic_cast<CMapLabelItem *>(item)) {
        symbol->removeElement();
        m_items.remove(m_items.key(symbol));
        QGraphicsScene::removeItem(symbol);
        // Keeps later signals of the symbol from reaching the scene while it waits for deletion.
        symbol->disconnect(this);
        // The symbol may be inside its own mouse press (its remove button).
        symbol->deleteLater();
    } else if (item) {
        QGraphicsScene::removeItem(item);
        delete item;
    }
    Q_EMIT itemChanged();
    emitUpdateItems();
}

void CMapScene::updateItem(QString index, QString)
{
    if (CMapLabelItem *item = m_items.value(index, nullptr))
        item->updateText();
}

void CMapScene::onItemMoved()
{
    emitUpdateItems();
}

void CMapScene::setEditable(bool editable)
{
    for (CMapLabelItem *item : std::as_const(m_items)) {
        item->setEditable(editable);
        item->update();
    }
    // Symbols created later take their mode from this field.
    m_editable = editable;
}

void CMapScene::emitUpdateItems()
{
    // The signal takes a non-const reference, so it gets a named copy, and a listener that alters
    // the copy does not touch m_items.
    QMap<QString, QGraphicsWidget *> items;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        items.insert(it.key(), it.value());
    Q_EMIT updateItems(items);
}

void CMapScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    event->accept();
}

// The base class leaves a move ignored when no item under the cursor accepts it, so without this
// override a drop on the bare map would be refused.
void CMapScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    event->accept();
}
