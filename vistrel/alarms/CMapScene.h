// One map of map.xml: its picture as the background (with a 500-pixel margin
// on every side; the picture's top-left is the scene origin) and one symbol
// per child element that has an "id": a CMapImageItem for a sub-map, a
// CMapLabelItem for anything else. Symbols edit their elements in place; the
// owner of the document saves after itemChanged.
//
// The scene's parent object is its view. When the view implements
// IMapSceneHost, loading a map also builds the scenes of its sub-maps.
//
// Removing a sub-map symbol deletes the sub-map's picture (only a regular
// file in the "maps" folder beside map.xml, see CMapFile::removePicture) and
// its element subtree.
#pragma once

#include <QGraphicsScene>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>

class CMapLabelItem;
class QGraphicsPixmapItem;
class QGraphicsWidget;
class TiXmlElement;

class CMapScene : public QGraphicsScene
{
    Q_OBJECT

public:
    CMapScene(QObject *view, bool editable);
    ~CMapScene() override;

    // The picture of the map; null when the file does not load.
    QPixmap *loadPicture(const QString &path);
    const QPixmap &pixmap() const { return m_pixmap; }
    // Creates the symbols of the Map element's children, replacing any the
    // scene held (a known map loads again without stale symbols).
    void loadItems(TiXmlElement *mapElement);
    // Places a dropped camera element at (x, y) and links it as the last
    // child of this map; false for an element without "id" or a key already
    // on this map.
    bool addItemFromElement(TiXmlElement *element, int x, int y);
    QMap<QString, CMapLabelItem *> items() const { return m_items; }
    // The symbol of a key, or null.
    CMapLabelItem *item(const QString &key) const { return m_items.value(key, nullptr); }
    // The ids of the direct sub-maps, in document order.
    QStringList subMapIds() const;
    // Deletes this map's picture and element (the map is being removed).
    void removeMapElement();
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

    TiXmlElement *mapElement() const { return m_mapElement; }
    QString mapId() const { return m_id; }
    void setMapId(const QString &id) { m_id = id; }
    int blinkCount() const { return m_blinkCount; }
    void setBlinkCount(int count) { m_blinkCount = count; }

public Q_SLOTS:
    void removeItem(QString index);
    void removeItem(QGraphicsItem *item);
    void updateItem(QString index, QString szData);
    void onItemMoved();

Q_SIGNALS:
    void itemClicked();
    void itemRClicked();
    void itemDoubleClicked();
    void itemClicked(QString index);
    void itemRClicked(QString index);
    void itemDoubleClicked(QString index);
    void itemClicked(void *item);
    void itemRClicked(void *item);
    void itemDoubleClicked(void *item);
    void itemChanged();
    void updateItems(QMap<QString, QGraphicsWidget *> &items);
    void itemRemove(QString index);
    void itemDeviceInfo(QString SzID, QPoint point);
    void emitMouseDoubleEvent(QString SzID, QPoint point);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;

private:
    void emitUpdateItems();
    void addSymbol(CMapLabelItem *item, const QString &id);
    void clearSymbols();

    QPixmap m_pixmap;
    QGraphicsPixmapItem *m_background = nullptr;
    TiXmlElement *m_mapElement = nullptr;
    QMap<QString, CMapLabelItem *> m_items;
    QObject *m_view = nullptr;
    bool m_editable = false;
    QString m_id;
    int m_blinkCount = 0;
};
