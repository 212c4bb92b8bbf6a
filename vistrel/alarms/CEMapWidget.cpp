/*
 * Keeps three views of the same maps in step: the XML document held by CMapFile, the tree model
 * filled from it, and the scenes of CEMapView, which point into that document. Clicks in the tree
 * steer the view, and signals from the view, the dialog and the facade come back as slots that
 * change the tree or save the document. Additions append one row, while a removal from the tree's
 * menu saves and then rebuilds everything through loadMapFile. Entries are matched by an
 * identifier string throughout. The view has to let go of the document before it is reloaded or
 * destroyed.
 */
#include "CEMapWidget.h"

#include "CEMapView.h"
#include "CEditMapSources.h"
#include "CMapFile.h"
#include "CMapScene.h"
#include "MyMimeData.h"
#include "core/AlarmStart.h"
#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "core/UserFolder.h"
#include "platform/CIniFile.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"
#include "ui/devicetree/CDeviceTreeView.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabWidget>

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

namespace {

// Data roles of the map tree's entries. Each entry carries RoleMapId and RoleMapKind; the position
// roles are set only on entries below a map, because a top-level map lies on no other picture.
// Code that appends rows by hand must fill the same roles as makeEntry, or clicks and searches
// miss the row.
enum MapRole {
    RoleMapId = 34,
    RoleMapKind = 36,
    RoleSubMapName = 70,
    RolePosX = 76,
    RolePosY = 77,
};

// The spelling is part of the stored settings: with a changed key, a saved choice would no longer
// be found and the default of true would apply.
const char kPreviewKey[] = "Monitor/ShowPriviewWhenAlarm";

// Holds the replaceable drag function in a local static. It is empty until setDragRunner fills it,
// so onChannelDraged tests it before the call.
CEMapWidget::DragRunner &dragRunner()
{
    static CEMapWidget::DragRunner runner;
    return runner;
}

// The argument needs its leading slash, since nothing is put between it and skinPath().
QIcon skinIcon(const char *relative)
{
    return QIcon(skinPath() + QString::fromLatin1(relative));
}

QString fileNameMessage()
{
    return CEMapWidget::tr("FileName error, can not contain ") + QStringLiteral(".[ ]%/\\*?<>|");
}

// Builds the identifier shared by the document, the tree, the view and the drag data: device 12
// with channel 0 gives "12_0". Channels count from 0 here, while the visible labels count from 1.
QString cameraKey(long device, int channel)
{
    return QStringLiteral("%1_%2").arg(device).arg(channel);
}

// The first entry with that identifier at any depth, or null.
QStandardItem *findEntry(QStandardItem *parent, const QString &id)
{
    // An entry is tested before its children, and its whole branch before the next sibling. The
    // parent passed in is not tested itself, so the model's invisible root can be the starting
    // point.
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem *child = parent->child(row);
        if (child->data(RoleMapId).toString() == id)
            return child;
        if (QStandardItem *found = findEntry(child, id))
            return found;
    }
    return nullptr;
}

// Removes every entry with that identifier below parent.
void removeEntries(QStandardItem *parent, const QString &id)
{
    // Runs from the last row to the first because removeRow moves the later rows up; going forward
    // would skip the row after each removed one. A removed entry takes its branch with it, so only
    // entries that stay are searched further.
    for (int row = parent->rowCount() - 1; row >= 0; --row) {
        QStandardItem *child = parent->child(row);
        if (child->data(RoleMapId).toString() == id)
            parent->removeRow(row);
        else
            removeEntries(child, id);
    }
}

} // namespace

// The runner is shared by all pages in the process. An empty function brings back the drag's own
// exec.
void CEMapWidget::setDragRunner(DragRunner runner)
{
    dragRunner() = std::move(runner);
}

// The order of the steps matters: both trees, the notice label and the view must exist, and their
// signals be connected, before loadMapFile runs, because it writes to all of them and may select
// an entry.
CEMapWidget::CEMapWidget(QWidget *parent)
    : CDropWidget(parent)
{
    // 1.
    setObjectName(QStringLiteral("MainWidget_CEMapWidget"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    grid->addWidget(m_tabWidget, 0, 0);
    m_checkBox = new QCheckBox(tr("Show Priview When Alarm"), this);
    m_checkBox->setObjectName(QStringLiteral("checkBoxShowPriviewWhenAlarm"));
    grid->addWidget(m_checkBox, 1, 0);
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("labelMapFileRefused"));
    // The notice contains a file name and a reason from outside this class; as plain text, a "<"
    // in them is shown and not read as markup.
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setWordWrap(true);
    // A long reason wraps inside the trees' width instead of widening it.
    m_refusal->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_refusal->hide();
    grid->addWidget(m_refusal, 2, 0);

    // 2.
    CModelManager *models = CModelManager::Instance();
    m_channelTree = new CDeviceTreeView(m_tabWidget, 0);
    m_channelTree->setModel(models->model(0));
    m_channelTree->header()->hide();
    m_channelTree->expandAll();
    m_mapTree = new CDeviceTreeView(m_tabWidget, 0);
    m_mapTree->setModel(models->model(9));
    m_mapTree->header()->hide();
    m_tabWidget->addTab(m_mapTree, tr("Maps"));
    m_tabWidget->addTab(m_channelTree, tr("All Channels"));
    m_tabWidget->setFixedWidth(scaledPixels(220));

    // 3.
    m_removeAction = new QAction(tr("Remove"), this);
    m_addMapAction = new QAction(tr("Add Map"), this);
    connect(m_removeAction, &QAction::triggered, this, &CEMapWidget::onRemove);
    connect(m_addMapAction, &QAction::triggered, this, &CEMapWidget::onAddMap);

    // 4.
    m_view = new CEMapView(false, this);
    // Spans the rows of the trees, the switch and the notice, so a notice that appears takes its
    // height from the trees and not from the view.
    grid->addWidget(m_view, 0, 1, 3, 1);

    // 5.
    connect(m_mapTree, &CDeviceTreeView::leftClicked, this, &CEMapWidget::onViewItemLClicked);
    connect(m_mapTree, &CDeviceTreeView::rightClicked, this, &CEMapWidget::onViewItemRClicked);
    connect(m_mapTree, &CDeviceTreeView::triggerBackContext, this, &CEMapWidget::onTriggerTreeBackContex);
    connect(m_view, qOverload<QString>(&CEMapView::itemDoubleClicked), this, &CEMapWidget::onViewItemDoubleClicked);
    connect(m_view, &CEMapView::itemRemove, this, &CEMapWidget::onItemRemove);
    // The view names a parent map and a position, so its signal goes to the four-argument
    // onMapAdded; the dialog's signal goes to the two-argument one.
    connect(m_view, &CEMapView::addMap, this, qOverload<QString, QString, QString, QPoint>(&CEMapWidget::onMapAdded));
    connect(m_view, &CEMapView::addItem, this, &CEMapWidget::onItemAdded);
    connect(m_view, &CEMapView::mapChanged, this, &CEMapWidget::onMapChanged);
    connect(m_channelTree, &CDeviceTreeView::dragStart, this, &CEMapWidget::onChannelDraged);
    connect(m_channelTree, &CDeviceTreeView::leftClicked, this, &CEMapWidget::onChannelItemLClicked);
    // A right click is remembered like a left click, so a drag uses the entry last clicked with
    // either button.
    connect(m_channelTree, &CDeviceTreeView::rightClicked, this, &CEMapWidget::onChannelItemLClicked);

    // 6.
    Tesra_UserInfo user;
    // The result of getLoginedUser is not looked at, so the record is zeroed first; an unfilled
    // record then holds zero bytes instead of stack contents.
    std::memset(&user, 0, sizeof user);
    CGlobalLogic *logic = CGlobalLogic::Instance();
    logic->getLoginedUser(&user);
    m_userFolder = userFolderPath(RecordText::text(user.Name, sizeof user.Name));
    // Without a user folder m_mapFile stays null. The tree and view then stay empty, nothing is
    // saved, and the other methods test the pointer before using it.
    if (!m_userFolder.isEmpty())
        m_mapFile = std::make_unique<CMapFile>(m_userFolder);
    loadMapFile();
    m_mapTree->expandAll();

    // 7.
    connect(logic, &CGlobalLogic::alarmInfo, this, &CEMapWidget::onEmapAlarm);
    connect(logic, &CGlobalLogic::updateDeviceInfo, this, &CEMapWidget::onUpdateDeviceInfo);
    connect(logic, &CGlobalLogic::deviceRemoved, this, &CEMapWidget::onDeviceRemoved);

    // 8.
    if (m_mapFile)
        QDir().mkpath(m_mapFile->pictureFolder());

    // 9.
    m_checkBox->setChecked(
        m_userFolder.isEmpty() ? true : CIniFile(settingsPath()).Bool(QString::fromLatin1(kPreviewKey), true));
    // Connected only after setChecked, so restoring the stored value does not write it back to the
    // file.
    connect(m_checkBox, &QCheckBox::stateChanged, this, &CEMapWidget::onShowPriviewCheckStateChanged);
}

// The members, m_mapFile among them, are destroyed before the QWidget base deletes its children. A
// view left to its parent would therefore outlive the document.
CEMapWidget::~CEMapWidget()
{
    // The scenes point into the document; they go first.
    delete m_view;
    // closeAllPreview and onEmapAlarm test this pointer.
    m_view = nullptr;
}

QStandardItemModel *CEMapWidget::mapModel() const
{
    // Model type 9 has to be a QStandardItemModel: for any other class the cast yields null, and
    // the callers dereference the result.
    return qobject_cast<QStandardItemModel *>(m_mapTree->model());
}

QString CEMapWidget::settingsPath() const
{
    // With an empty user folder this would name "/config.ini" in the root directory, so both
    // callers test m_userFolder first.
    return m_userFolder + QStringLiteral("/config.ini");
}

QString CEMapWidget::refusalText() const
{
    if (!m_mapFile || m_mapFile->refusal().isEmpty())
        return QString();
    // Both values go into one arg call, which replaces the markers in a single pass; a "%2" inside
    // the file name is not taken for a marker.
    return tr("The map file %1 cannot be read, so it is left as it is and no map can be added or changed "
              "until it is repaired or removed (%2).")
        .arg(QFileInfo(m_mapFile->filePath()).fileName(), m_mapFile->refusal());
}

void CEMapWidget::closeAllPreview()
{
    if (m_view)
        m_view->onRightALLClose();
}

// ---- the map file and the tree

void CEMapWidget::loadMapFile()
{
    // Read before the view is detached, so that the same map and centre can be restored at the
    // end.
    const QString shownId = m_view->currentMapId();
    const QPoint centre = m_view->center();
    // The scenes point into the document that is about to go.
    m_view->setMapsElement(nullptr);
    QStandardItemModel *model = mapModel();
    model->removeRows(0, model->rowCount());
    // Both indexes refer to rows just removed. The click handlers set them again.
    m_selectedMap = QModelIndex();
    m_menuEntry = QModelIndex();
    const bool loaded = m_mapFile && m_mapFile->load();
    m_refusal->setText(refusalText());
    m_refusal->setToolTip(m_mapFile ? m_mapFile->filePath() : QString());
    // An empty text means there is nothing to report, so the same string decides whether the label
    // is visible.
    m_refusal->setVisible(!m_refusal->text().isEmpty());
    if (!loaded)
        return;
    buildTree();
    // The search covers all depths, because the shown map may be a sub-map.
    if (!shownId.isEmpty() && findEntry(model->invisibleRootItem(), shownId)) {
        m_view->switchMapScene(shownId, centre);
        return;
    }
    // Nothing shown yet, or the shown map is gone: the first map is the
    // selected one, and the view shows it rather than an empty area.
    if (model->rowCount() > 0)
        m_mapTree->selectIndex(model->index(0, 0));
}

void CEMapWidget::buildTree()
{
    TiXmlElement *maps = m_mapFile ? m_mapFile->mapsElement() : nullptr;
    // Passed on even when null, so the view never keeps an element of an earlier document.
    m_view->setMapsElement(maps);
    if (!maps)
        return;
    QStandardItemModel *model = mapModel();
    for (TiXmlElement *map = maps->FirstChildElement("Map"); map; map = map->NextSiblingElement("Map")) {
        // A map without an identifier is left out together with all it contains, since clicks and
        // removals could not refer to it.
        const char *id = map->Attribute("id");
        if (!id)
            continue;
        auto *entry = new QStandardItem(skinIcon("/icons/map.png"), CMapFile::textAttribute(map, "name"));
        entry->setData(QString::fromLocal8Bit(id), RoleMapId);
        entry->setData(QStringLiteral("Map"), RoleMapKind);
        entry->setEditable(false);
        model->appendRow(entry);
        appendChildren(entry, map);
    }
}

void CEMapWidget::appendChildren(QStandardItem *parent, TiXmlElement *map)
{
    // Calls makeEntry, which calls back here for a nested map, so the tree gets the nesting of the
    // document. A map holding a camera and a sub-map yields two rows, the second with rows of its
    // own.
    for (TiXmlElement *child = map->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (QStandardItem *entry = makeEntry(child))
            parent->appendRow(entry);
    }
}

// Returns an entry that no model owns yet; appendRow in the caller takes it over. The result is
// null for an element without an identifier, and an unknown tag gives an entry that shows its
// identifier and has no icon.
QStandardItem *CEMapWidget::makeEntry(TiXmlElement *element)
{
    const char *idText = element->Attribute("id");
    if (!idText)
        return nullptr;
    const QString id = QString::fromLocal8Bit(idText);
    const QString tag = QString::fromLocal8Bit(element->Value());
    auto *entry = new QStandardItem(id);
    if (tag == QLatin1String("Camera")) {
        entry->setText(cameraText(id));
        entry->setIcon(skinIcon("/icons/IPC_Connected.png"));
    } else if (tag == QLatin1String("Device")) {
        entry->setIcon(skinIcon("/icons/DVR_Connected.png"));
    } else if (tag == QLatin1String("Map")) {
        const QString name = CMapFile::textAttribute(element, "name");
        entry->setText(name);
        entry->setData(name, RoleSubMapName);
        entry->setIcon(skinIcon("/icons/map.png"));
        appendChildren(entry, element);
    }
    const QPoint pos = CMapFile::parsePos(element->Attribute("pos"));
    entry->setData(tag, RoleMapKind);
    entry->setData(id, RoleMapId);
    entry->setData(pos.x(), RolePosX);
    entry->setData(pos.y(), RolePosY);
    entry->setEditable(false);
    return entry;
}

QString CEMapWidget::cameraText(const QString &key) const
{
    int device = 0;
    int channel = 0;
    // "12_0" gives device 12 and channel 0, and the label becomes the device name followed by
    // ":1". When the device is not found the name stays empty and the label is just ":1". Text
    // that does not parse leaves both numbers at 0.
    std::sscanf(key.toLatin1().constData(), "%d_%d", &device, &channel);
    Tesra_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    QString name;
    if (CGlobalLogic::Instance()->getDeviceInfo(device, &info) > 0)
        name = RecordText::text(info.Name, sizeof info.Name);
    return QStringLiteral("%1:%2").arg(name).arg(channel + 1);
}

// ---- the map tree

void CEMapWidget::onViewItemLClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // A click on a map, nested or not, opens that map and makes it the selected one.
    if (index.data(RoleMapKind).toString() == QLatin1String("Map")) {
        m_view->showMapById(index.data(RoleMapId).toString());
        m_selectedMap = index;
        return;
    }
    // Any other entry has no picture of its own: its parent map is shown first, and then the view
    // is centred on the entry. A camera stored at 300, 120 thus brings its map up around that
    // point. m_selectedMap stays as it was.
    m_view->showMapById(index.parent().data(RoleMapId).toString());
    m_view->moveCenterTo(QPoint(index.data(RolePosX).toInt(), index.data(RolePosY).toInt()));
}

// The entry is first handled like a left click, so the view already shows the map concerned when
// the menu opens.
void CEMapWidget::onViewItemRClicked(const QModelIndex &index)
{
    onViewItemLClicked(index);
    m_menuEntry = index;
    popupMenu(true);
}

void CEMapWidget::onTriggerTreeBackContex()
{
    // A click on the empty background belongs to no entry, so an older one must not stay behind as
    // the target of "Remove".
    m_menuEntry = QModelIndex();
    popupMenu(false);
}

void CEMapWidget::popupMenu(bool withRemove)
{
    // popup returns at once, so the menu has to live on as a member until the next one replaces
    // it. The actions belong to the page and survive the deletion.
    delete m_menu;
    m_menu = new QMenu(this);
    if (withRemove)
        m_menu->addAction(m_removeAction);
    m_menu->addAction(m_addMapAction);
    m_menu->popup(QCursor::pos());
}

void CEMapWidget::onViewItemDoubleClicked(QString id)
{
    m_view->showMapById(id);
    QStandardItemModel *model = mapModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStandardItem *top = model->item(row);
        QStandardItem *found = top->data(RoleMapId).toString() == id ? top : nullptr;
        // Looks at the top-level maps and their direct children. For an identifier nested deeper
        // the tree selection stays as it is.
        for (int c = 0; !found && c < top->rowCount(); ++c) {
            if (top->child(c)->data(RoleMapId).toString() == id)
                found = top->child(c);
        }
        if (found) {
            m_mapTree->selectIndex(found->index());
            return;
        }
    }
}

void CEMapWidget::onRemove()
{
    // "Remove" acts on the entry the menu was opened on: a camera leaves
    // every map, never the map clicked before it.
    const QModelIndex entry = m_menuEntry.isValid() ? QModelIndex(m_menuEntry) : QModelIndex(m_selectedMap);
    if (!entry.isValid())
        return;
    // Copied out now, because the removal and the reload below invalidate the index.
    const QString id = entry.data(RoleMapId).toString();
    // Only a top-level map goes through removeMap. What lies below a map, a camera or a sub-map,
    // is removed by its identifier wherever it occurs.
    if (!entry.parent().isValid()) {
        m_view->removeMap(id);
    } else {
        m_selectedMap = entry.parent();
        m_view->removeItemEverywhere(id);
    }
    // Saved before the reload, because loadMapFile reads map.xml again and replaces the document
    // in memory.
    if (m_mapFile)
        m_mapFile->save();
    loadMapFile();
}

// Takes the rows out of the tree directly and does not reload, so the view's scenes are not
// rebuilt while it reports the removal.
void CEMapWidget::onItemRemove(QString id)
{
    QStandardItemModel *model = mapModel();
    removeEntries(model->invisibleRootItem(), id);
    if (m_mapFile)
        m_mapFile->save();
}

void CEMapWidget::onMapChanged()
{
    if (m_mapFile)
        m_mapFile->save();
}

void CEMapWidget::onShowPriviewCheckStateChanged(int state)
{
    // Without a user folder the switch still works for this page, but its state is not stored.
    if (!m_userFolder.isEmpty())
        CIniFile(settingsPath()).SetBool(QString::fromLatin1(kPreviewKey), state != 0);
}

// ---- adding maps and cameras

void CEMapWidget::onAddMap()
{
    // A refused file is said before the operator picks a picture for nothing.
    if (m_mapFile && !m_mapFile->isLoaded())
        loadMapFile();
    // The reload above gives a file that was repaired meanwhile another chance; one that is still
    // refused ends here.
    if (m_mapFile && !m_mapFile->refusal().isEmpty()) {
        showFancyMessage(refusalText());
        return;
    }
    const QString path = CEMapView::chooseMapPicture(this);
    if (path.isEmpty())
        return;
    CEditMapSources dialog;
    // The two connections form a loop: the dialog emits addMap, onMapAdded does the work, and
    // setAddMapResult answers the dialog before its emit returns. The dialog lives on the stack,
    // which suffices because exec blocks until it closes.
    connect(&dialog, &CEditMapSources::addMap, this, qOverload<QString, QString>(&CEMapWidget::onMapAdded));
    connect(this, &CEMapWidget::setAddMapResult, &dialog, &CEditMapSources::onSetAddMapResult);
    dialog.setPicturePath(path);
    dialog.exec();
}

void CEMapWidget::onMapAdded(QString picturePath, QString name)
{
    // An empty parent identifier stands for a top-level map; the position is then not stored in
    // its tree entry.
    onMapAdded(QString(), picturePath, name, QPoint(0, 0));
}

void CEMapWidget::onMapAdded(QString parentId, QString picturePath, QString name, QPoint pos)
{
    // The name becomes a file name in the picture folder: checked here too,
    // whoever sent it.
    if (!m_mapFile || name.isEmpty() || !CEditMapSources::isValidMapName(name)) {
        showFancyMessage(fileNameMessage());
        Q_EMIT setAddMapResult(0);
        return;
    }
    // A first opening before the user's folder existed has no document yet.
    if (!m_mapFile->isLoaded())
        loadMapFile();
    TiXmlElement *created = nullptr;
    // Only Added passes this switch, so created is read after success alone.
    switch (m_mapFile->addMap(parentId, picturePath, name, pos, &created)) {
    case CMapFile::NameExists:
        showFancyMessage(tr("Map name is exist!"));
        Q_EMIT setAddMapResult(0);
        return;
    case CMapFile::FileExists:
        showFancyMessage(tr("File is Exist!"));
        return;
    case CMapFile::NotLoaded:
        // A refused file gets its own reason; a document that is not loaded for another cause
        // falls through to the general message.
        if (!m_mapFile->refusal().isEmpty()) {
            showFancyMessage(refusalText());
            Q_EMIT setAddMapResult(0);
            return;
        }
        Q_FALLTHROUGH();
    case CMapFile::CopyFailed:
        showFancyMessage(fileNameMessage());
        Q_EMIT setAddMapResult(0);
        return;
    case CMapFile::TooDeep:
        showFancyMessage(tr("Maps cannot be nested any deeper!"));
        Q_EMIT setAddMapResult(0);
        return;
    case CMapFile::Added:
        break;
    }
    const QString newId = CMapFile::textAttribute(created, "id");
    QStandardItem *parentEntry = nullptr;
    if (!parentId.isEmpty()) {
        // The parent's scene is set before that of the new map, and its tree entry is looked up
        // for the row added below.
        m_view->setMapScene(m_mapFile->findMap(parentId), false, false);
        parentEntry = findEntry(mapModel()->invisibleRootItem(), parentId);
    }
    m_view->setMapScene(created, false, true);

    // Built by hand with the roles that a reload would set, so the tree can be extended without
    // reading the file again.
    auto *entry = new QStandardItem(skinIcon("/icons/map.png"), name);
    entry->setData(newId, RoleMapId);
    entry->setData(QStringLiteral("Map"), RoleMapKind);
    entry->setEditable(false);
    if (parentId.isEmpty()) {
        mapModel()->appendRow(entry);
    } else if (parentEntry) {
        entry->setData(name, RoleSubMapName);
        entry->setData(pos.x(), RolePosX);
        entry->setData(pos.y(), RolePosY);
        parentEntry->appendRow(entry);
    } else {
        // No model has taken the entry over, so it must be freed here.
        delete entry;
        return;
    }
    // An item has a valid index only once it is in the model, so the selection comes after the
    // append.
    m_mapTree->selectIndex(entry->index());
}

void CEMapWidget::onItemAdded(QString, QString key, QPoint pos)
{
    // The camera goes under the map the view is showing; the map identifier in the signal is not
    // used. If the tree has no such map, the last selected one serves, and with neither no row is
    // added.
    QStandardItem *mapEntry = findEntry(mapModel()->invisibleRootItem(), m_view->currentMapId());
    if (mapEntry)
        m_mapTree->selectIndex(mapEntry->index());
    else if (m_selectedMap.isValid())
        mapEntry = mapModel()->itemFromIndex(m_selectedMap);
    if (!mapEntry)
        return;
    auto *entry = new QStandardItem(skinIcon("/icons/IPC_Connected.png"), cameraText(key));
    entry->setData(key, RoleMapId);
    entry->setData(pos.x(), RolePosX);
    entry->setData(pos.y(), RolePosY);
    entry->setData(QStringLiteral("Camera"), RoleMapKind);
    entry->setEditable(false);
    mapEntry->appendRow(entry);
}

// ---- channel drags

void CEMapWidget::onChannelItemLClicked(const QModelIndex &index)
{
    // Stored as a persistent index: if the channel model changes before the drag, it follows its
    // row or becomes invalid, and dragKeyOf answers an invalid index with an empty key.
    m_channelEntry = index;
}

QString CEMapWidget::dragKeyOf(const QModelIndex &entry)
{
    if (!entry.isValid())
        return QString();
    // The device number sits in different roles: a channel entry has it in RoleConnected and its
    // own number in RoleId, a device entry has it in RoleId. Channel 2 of device 12 gives "12_2",
    // the single IP camera 12 gives "12_0".
    const int kind = entry.data(CModelManager::RoleKind).toInt();
    if (kind == CModelManager::KindChannel)
        return cameraKey(
            entry.data(CModelManager::RoleConnected).toLongLong(), entry.data(CModelManager::RoleId).toInt());
    if (kind == CModelManager::KindDevice && entry.data(CModelManager::RoleIpc).toInt() == 1)
        return cameraKey(entry.data(CModelManager::RoleId).toLongLong(), 0);
    return QString();
}

void CEMapWidget::onChannelDraged(long, int, int usage)
{
    if (usage != 0 && usage != 9)
        return;
    // The signal's device and channel are ignored in favour of the entry last clicked; without a
    // usable one no drag starts.
    const QString key = dragKeyOf(m_channelEntry);
    if (key.isEmpty())
        return;
    m_dragging = true;
    auto *drag = new QDrag(this);
    auto *mime = new MyMimeData;
    mime->setData(QStringLiteral("id"), key.toLocal8Bit());
    // The drag owns the mime data from here on, so only the drag itself is released below.
    drag->setMimeData(mime);
    if (dragRunner())
        dragRunner()(drag);
    else
        drag->exec(Qt::MoveAction);
    drag->deleteLater();
    m_dragging = false;
}

// ---- the facade's events

void CEMapWidget::onEmapAlarm(Tesra_LogInfo record)
{
    if (m_dragging || !m_view)
        return;
    Tesra_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    // Only a negative answer drops the alarm. With 0 it is passed on, using the vendor found in
    // the record zeroed above.
    if (CGlobalLogic::Instance()->getDeviceInfo(record.DeviceID, &info) < 0)
        return;
    // The start of an alarm by the one rule the program shares: an input
    // alarm starts with a status other than 0, every other type with one
    // other than 1.
    const int start = isAlarmStart(record.SubType, record.Extra) ? 1 : 0;
    // An alarm that is not a start is forwarded too; the view tells them apart by the start
    // argument.
    m_view->on_emapAlarm(
        cameraKey(record.DeviceID, record.Channel), record.SubType, start, info.Vendor, m_checkBox->isChecked());
}

void CEMapWidget::onUpdateDeviceInfo(Tesra_DeviceInfo info)
{
    // With 4 analogue and 2 digital channels, device 12 covers the keys "12_0" to "12_5" and the
    // labels ":1" to ":6", in the same form as cameraText.
    const int channels = info.AnalogChan + info.DigitalChan;
    const QString name = RecordText::text(info.Name, sizeof info.Name);
    QStandardItem *root = mapModel()->invisibleRootItem();
    for (int k = 0; k < channels; ++k) {
        const QString key = cameraKey(info.DeviceID, k);
        const QString text = QStringLiteral("%1:%2").arg(name).arg(k + 1);
        // Entries below sub-maps too: a camera may sit on any map.
        std::function<void(QStandardItem *)> relabel = [&](QStandardItem *parent) {
            // The search goes on after a match because one camera may stand on several maps. The
            // lambda reaches itself through the std::function it captured by reference.
            for (int row = 0; row < parent->rowCount(); ++row) {
                QStandardItem *child = parent->child(row);
                if (child->data(RoleMapId).toString() == key)
                    child->setText(text);
                relabel(child);
            }
        };
        relabel(root);
        m_view->updateItemText(key, text);
    }
}

void CEMapWidget::onDeviceRemoved(Tesra_DeviceInfo info)
{
    m_selectedMap = QModelIndex();
    const int channels = info.AnalogChan + info.DigitalChan;
    // Goes through the counted channels, and for a record with LoginHandle below 1 through at
    // least 64, so its cameras are removed even if the counts are 0. Logged in with 4 channels it
    // covers 0 to 3; not logged in with none counted, 0 to 63.
    for (int k = 0; k < channels || (info.LoginHandle < 1 && k < 64); ++k)
        m_view->removeItemEverywhere(cameraKey(info.DeviceID, k));
    loadMapFile();
}
