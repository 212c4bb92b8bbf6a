// The e-map function page (function id 50): the tree of the operator's maps
// ("Maps") and of all channels ("All Channels") with the switch "Show Priview
// When Alarm" on the left, the map view (CEMapView) on the right.
//
// The page owns map.xml of the logged-in user (through CMapFile) and keeps
// the map tree (model type 9) in step with it: maps are added through the
// "Add Map" dialog, channels dragged from the channel tree onto the view,
// maps and cameras removed from the tree's menu. A map.xml that CMapFile
// refuses is named, with the reason, under the trees (labelMapFileRefused)
// and left as it is; adding a map then shows the same reason. It forwards the facade's
// alarms (blinking and, with the switch on, a preview), device renames and
// removals to the view. An alarm starts blinking by the shared alarm-start
// rule (isAlarmStart), so an input alarm's start blinks as a motion start does.
//
// GUI thread only. A channel drag runs a nested event loop; alarms that
// arrive meanwhile are dropped.
#pragma once

// The records travel in the facade's signals; their meta-types are declared there.
#include "core/CGlobalLogic.h"
#include "ui/CDropWidget.h"

#include <QModelIndex>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class CDeviceTreeView;
class CEMapView;
class CMapFile;
class QAction;
class QCheckBox;
class QDrag;
class QLabel;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class QTabWidget;
class TiXmlElement;

class CEMapWidget : public CDropWidget
{
    Q_OBJECT

public:
    // Runs a channel drag; returns when the drop ended. Tests replace it.
    using DragRunner = std::function<Qt::DropAction(QDrag *drag)>;
    static void setDragRunner(DragRunner runner);

    explicit CEMapWidget(QWidget *parent = nullptr);
    ~CEMapWidget() override;

    Q_INVOKABLE void closeAllPreview();

    CEMapView *view() const { return m_view; }
    CDeviceTreeView *mapTree() const { return m_mapTree; }
    CDeviceTreeView *channelTree() const { return m_channelTree; }
    QTabWidget *tabWidget() const { return m_tabWidget; }
    QCheckBox *previewCheckBox() const { return m_checkBox; }
    // Shown while map.xml is refused.
    QLabel *refusalLabel() const { return m_refusal; }
    QStandardItemModel *mapModel() const;
    CMapFile *mapFile() const { return m_mapFile.get(); }
    QModelIndex selectedMapEntry() const { return m_selectedMap; }
    bool isDragging() const { return m_dragging; }
    // The menu last opened over the map tree; null before any.
    QMenu *treeMenu() const { return m_menu; }
    QAction *addMapAction() const { return m_addMapAction; }
    QAction *removeAction() const { return m_removeAction; }

    // Reads map.xml again into the tree and the view (after removals); the
    // view keeps showing its map at its centre.
    void loadMapFile();

    // The key a drag of a channel tree entry carries: a channel, or channel
    // 0 of a single IP camera; empty for anything else.
    static QString dragKeyOf(const QModelIndex &entry);

public Q_SLOTS:
    void onViewItemLClicked(const QModelIndex &index);
    void onViewItemRClicked(const QModelIndex &index);
    void onTriggerTreeBackContex();
    void onViewItemDoubleClicked(QString id);
    void onChannelItemLClicked(const QModelIndex &index);
    void onChannelDraged(long device, int channel, int usage);
    void onAddMap();
    void onMapAdded(QString picturePath, QString name);
    void onMapAdded(QString parentId, QString picturePath, QString name, QPoint pos);
    void onItemAdded(QString mapId, QString key, QPoint pos);
    void onItemRemove(QString id);
    void onRemove();
    void onMapChanged();
    void onShowPriviewCheckStateChanged(int state);
    void onEmapAlarm(Tesra_LogInfo record);
    void onUpdateDeviceInfo(Tesra_DeviceInfo info);
    void onDeviceRemoved(Tesra_DeviceInfo info);

Q_SIGNALS:
    void setAddMapResult(int result);

private:
    void buildTree();
    void appendChildren(QStandardItem *parent, TiXmlElement *map);
    QStandardItem *makeEntry(TiXmlElement *element);
    QString cameraText(const QString &key) const;
    void popupMenu(bool withRemove);
    QString settingsPath() const;
    // The notice of a refused map.xml; empty when the file was taken.
    QString refusalText() const;

    QTabWidget *m_tabWidget = nullptr;
    QCheckBox *m_checkBox = nullptr;
    QLabel *m_refusal = nullptr;
    CEMapView *m_view = nullptr;
    QAction *m_addMapAction = nullptr;
    QAction *m_removeAction = nullptr;
    QPersistentModelIndex m_selectedMap;
    // The entry the tree's menu was opened on ("Remove" acts on it).
    QPersistentModelIndex m_menuEntry;
    QPersistentModelIndex m_channelEntry;
    CDeviceTreeView *m_mapTree = nullptr;
    CDeviceTreeView *m_channelTree = nullptr;
    bool m_dragging = false;
    QString m_userFolder;
    std::unique_ptr<CMapFile> m_mapFile;
    QMenu *m_menu = nullptr;
};
