// The e-map page's graphics view: one CMapScene per map of map.xml, one of
// them shown. It zooms (1-100, step 50 unscaled, 1.125 per step) and pans
// through its control panel, the wheel, hand dragging and the overview;
// offers an edit mode in which channels are dropped onto the map and symbols
// moved or removed; opens live previews (CMapPreviewFrame, at most 16, window
// 432 + index) from its menu, on a double click and on alarms; and makes an
// alarmed camera's symbol blink, switching to its map when the shown one has
// nothing blinking.
//
// The view owns the scenes, never the document: the page hands it the Maps
// element of the loaded document and reloads everything after a removal.
// m_center is kept in scene coordinates: hand drags read it back from the
// view. GUI thread only.
#pragma once

#include "IMapSceneHost.h"

#include <QGraphicsView>
#include <QMap>
#include <QMutex>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <functional>

class CMapPreviewFrame;
class CMapScene;
class CThumbnail;
class QAction;
class QMenu;
class QSlider;
class QToolButton;
class TiXmlElement;

class CEMapView : public QGraphicsView, public IMapSceneHost
{
    Q_OBJECT

public:
    // Chooses a map picture ("Browse"); empty when none. Tests replace it.
    using FileChooser = std::function<QString(QWidget *parent)>;
    static void setFileChooser(FileChooser chooser);
    static QString chooseMapPicture(QWidget *parent);

    explicit CEMapView(bool editMode = false, QWidget *parent = nullptr);
    ~CEMapView() override;

    void setMapsElement(TiXmlElement *maps);
    int setMapScene(TiXmlElement *nodeInfo, bool bNew = true, bool bset = true) override;
    bool switchMapScene(const QString &id, const QPointF &center);
    bool switchMapScene(CMapScene *scene, const QPointF &center);
    void showMapById(const QString &id);
    void moveCenterTo(const QPoint &p);
    void moveCenterTo(qreal x, qreal y);
    void removeMap(const QString &id);
    void removeItemEverywhere(const QString &key);
    void updateItemText(const QString &key, const QString &text);
    void setEditMode(bool on);

    CMapScene *currentScene() const { return m_currentScene; }
    QString currentMapId() const;
    QPoint center() const { return m_center; }
    double zoom() const { return m_zoom; }
    bool isEditMode() const { return m_editMode; }
    QMap<QString, CMapScene *> scenes() const { return m_scenes; }
    QMap<int, CMapPreviewFrame *> previews() const { return m_previews; }
    // The preview of a key (the last in index order), or null.
    CMapPreviewFrame *previewOf(const QString &key) const;
    QPoint menuPos() const { return m_menuPos; }
    void setMenuPos(const QPoint &p) { m_menuPos = p; }
    QString GetCurSelectDeviceChannel() const { return m_selectedKey; }
    QToolButton *editButton() const { return m_editButton; }
    QSlider *zoomSlider() const { return m_slider; }
    QWidget *controlPanel() const { return m_panel; }
    CThumbnail *overview() const { return m_overview; }
    // The menu last opened (its actions carry data 0-3); null before any.
    QMenu *contextMenu() const { return m_menu; }
    // Fills and opens the menu at a global position.
    void showContextMenu(const QPoint &globalPos);

    static bool GetDeviceIDAndChannelByString(const QString &strID, long &lDeviceID, int &nChannelNo);

public Q_SLOTS:
    void on_moveCenterUp();
    void on_moveCenterRight();
    void on_moveCenterDown();
    void on_moveCenterLeft();
    void translateto(QPoint p);
    void on_zoomLarger();
    void on_zoomSmaller();
    void on_zoomChanged(int val);
    void AllAlarmMiss(QString lDevId);
    void onEdit(bool checked);
    void onAddMap();
    void onStartPreview(QString strID);
    void onPreviewClose(int nWndID);
    void onPreviewClose();
    void onPreviewClose(QString strID);
    void onPreviewCloseByBtn(int nWndID);
    int getUnuseWndID();
    void onMapAdded(QString picturePath, QString name);
    void onMenuTriggered(QAction *pAction);
    void onItemDeviceInfo(QString strID, QPoint point);
    void onItemDeviceAlarmInfoStatus(QString strID, bool flag);
    void onMouseDoubleEvent(QString strID, QPoint point);
    void onRightALLClose();
    int on_emapAlarm(QString sId, int nType, int Status, int nVendorType = 0, bool bShowView = false);
    void onSetMapAlarmInfo(bool enable, int timeSize);

Q_SIGNALS:
    void mapChanged();
    void zoomChanged(int zoom);
    void itemClicked(QString index);
    void itemRClicked(QString index);
    void itemDoubleClicked(QString index);
    void itemClicked(void *item);
    void itemRClicked(void *item);
    void itemDoubleClicked(void *item);
    void itemRemove(QString index);
    void addMap(QString parentId, QString picturePath, QString name, QPoint pos);
    void addItem(QString mapId, QString key, QPoint pos);
    void alarmInfoVideoDisplay(QString key, QPoint pos);
    void closePreviewID(QString key);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildPanel();
    void connectScene(CMapScene *scene);
    void clearMapScenes(bool removeElements);
    void showOnOverview(CMapScene *scene);
    void updateOverviewRect();
    bool placeItem(TiXmlElement *element, const QPoint &p);
    // A frame for the key: the one in the table, or a new one at a free index.
    CMapPreviewFrame *previewFor(const QString &key);
    void closeFrame(int index);
    static QPoint centreOf(const QPixmap *pixmap);
    // The centre of the viewport in scene coordinates, rounded.
    QPoint viewCentre() const;

    QWidget *m_panel = nullptr;
    QSlider *m_slider = nullptr;
    double m_zoom = 50;
    QMap<int, CMapPreviewFrame *> m_previews;
    QMutex m_previewMutex;
    QMap<QString, CMapScene *> m_scenes;
    const QPixmap *m_currentPixmap = nullptr;
    CThumbnail *m_overview = nullptr;
    TiXmlElement *m_mapsElement = nullptr;
    QPoint m_pressPos;
    bool m_editMode = false;
    QToolButton *m_editButton = nullptr;
    QString m_selectedKey;
    CMapScene *m_currentScene = nullptr;
    QPoint m_center;
    QPoint m_menuPos;
    QMenu *m_menu = nullptr;
};
