/*
 * Shows one map scene at a time and keeps the zoom slider, the overview, the edit button, the live
 * previews and the blinking alarm symbols in step with it. setMapsElement fills m_scenes without
 * showing anything; switchMapScene, or setMapScene with bset, then picks the scene whose picture
 * and centre the view works with. Zoom requests from the buttons and the wheel go through the
 * slider to on_zoomChanged, and panning goes through moveCenterTo, so the overview follows both.
 * Menu, double click and alarms open previews through previewFor, which gives each key an index in
 * m_previews, and closeFrame or onRightALLClose takes it out again. The scenes must be loaded
 * before on_emapAlarm can find a symbol to blink.
 */
#include "CEMapView.h"

#include "CEditMapSources.h"
#include "CMapFile.h"
#include "CMapLabelItem.h"
#include "CMapPreviewFrame.h"
#include "CMapScene.h"
#include "CThumbnail.h"
#include "core/CMainIni.h"
#include "core/XmlFile.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"

#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QGraphicsWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <tinyxml.h>

#include <cmath>

namespace {

// The function-local static is built on the first call, so a chooser can be installed at any time
// without depending on static initialisation order. It stays empty until setFileChooser fills it,
// and chooseMapPicture tests for that.
CEMapView::FileChooser &fileChooser()
{
    static CEMapView::FileChooser chooser;
    return chooser;
}

} // namespace

void CEMapView::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

// An installed chooser replaces the dialog completely. Either way an empty string means that
// nothing was picked, and onAddMap stops on it.
QString CEMapView::chooseMapPicture(QWidget *parent)
{
    if (fileChooser())
        return fileChooser()(parent);
    return QFileDialog::getOpenFileName(
        parent, tr("Browse"), QDir::currentPath(), QStringLiteral("*.png *.xpm *.jpg *.bmp"));
}

CEMapView::CEMapView(bool editMode, QWidget *parent)
    : QGraphicsView(parent)
    , m_editMode(editMode)
{
    setObjectName(QStringLiteral("CEMapView"));
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    buildPanel();

    // Must exist before any scene is connected or shown: connectScene, showOnOverview and
    // resizeEvent use it without a null check.
    m_overview = new CThumbnail(this);
    connect(m_overview, &CThumbnail::translateto, this, &CEMapView::translateto);

    const double s = CMainIni::getScale();
    m_editButton = new QToolButton(this);
    m_editButton->setObjectName(QStringLiteral("CommonToolButton"));
    m_editButton->setFixedSize(int(180 * s), int(25 * s));
    m_editButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_editButton->setCheckable(true);
    m_editButton->setChecked(false);
    m_editButton->setText(tr("Enter the edit mode"));
    // The layout belongs to the view itself, so the button floats over the map and keeps its
    // bottom left corner on a resize. The overview has no layout and is moved by hand in
    // resizeEvent.
    auto *bottom = new QHBoxLayout(this);
    bottom->setContentsMargins(10, 0, 0, 30);
    bottom->addWidget(m_editButton, 0, Qt::AlignBottom | Qt::AlignLeft);
    connect(m_editButton, &QToolButton::clicked, this, &CEMapView::onEdit);

    setMouseTracking(true);
    setAcceptDrops(true);
    setDragMode(QGraphicsView::ScrollHandDrag);
}

CEMapView::~CEMapView()
{
    // The previews are top-level windows that the view does not own as children, so they have to
    // be closed here or they would outlive it.
    onRightALLClose();
    // Detached first, so that the view does not refer to a scene while the scenes are being
    // deleted.
    setScene(nullptr);
    qDeleteAll(m_scenes);
    m_scenes.clear();
}

void CEMapView::buildPanel()
{
    const double s = CMainIni::getScale();
    m_panel = new QWidget(this);
    m_panel->setWindowTitle(QStringLiteral("Form"));
    m_panel->resize(114, 311);
    auto *outer = new QVBoxLayout(m_panel);
    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    outer->addLayout(grid);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    struct Button
    {
        const char *name;
        int row;
        int column;
        const char *icon;
        void (CEMapView::*slot)();
    };
    // Row 5 of column 3 is left free on purpose: the zoom slider goes there, between larger in row
    // 4 and smaller in row 6.
    const Button buttons[] = {
        { "up", 0, 3, "/map/up.png", &CEMapView::on_moveCenterUp },
        { "left", 1, 2, "/map/left.png", &CEMapView::on_moveCenterLeft },
        { "right", 1, 4, "/map/right.png", &CEMapView::on_moveCenterRight },
        { "down", 3, 3, "/map/down.png", &CEMapView::on_moveCenterDown },
        { "larger", 4, 3, "/map/larger.png", &CEMapView::on_zoomLarger },
        { "smaller", 6, 3, "/map/smaller.png", &CEMapView::on_zoomSmaller },
    };
    for (const Button &b : buttons) {
        auto *button = new QToolButton(m_panel);
        // The buttons all carry the object name MapBtn for the skin, so this property is what
        // tells one from another.
        button->setProperty("role", QString::fromLatin1(b.name));
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(QIcon(skinPath() + QString::fromLatin1(b.icon)));
        button->setObjectName(QStringLiteral("MapBtn"));
        button->setFixedSize(int(20 * s), int(20 * s));
        button->setIconSize(QSize(int(20 * s), int(20 * s)));
        grid->addWidget(button, b.row, b.column);
        connect(button, &QToolButton::clicked, this, b.slot);
    }
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 5);

    m_slider = new QSlider(Qt::Vertical, m_panel);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setMinimumSize(25, 150);
    m_slider->setObjectName(QStringLiteral("MapSlider"));
    m_slider->setFixedSize(int(20 * s), int(150 * s));
    // The same limits as the check in on_zoomChanged. The slider clamps what it is given, so the
    // zoom buttons and the wheel need no range check of their own.
    m_slider->setRange(1, 100);
    // Matches the initial m_zoom and is set before the connection below, so building the panel
    // does not run on_zoomChanged.
    m_slider->setValue(50);
    grid->addWidget(m_slider, 5, 3);
    connect(m_slider, &QSlider::valueChanged, this, &CEMapView::on_zoomChanged);

    m_panel->move(10, 10);
    m_panel->setFixedSize(int(110 * s), int(300 * s));
}

QString CEMapView::currentMapId() const
{
    return m_currentScene ? m_currentScene->mapId() : QString();
}

// The middle of the picture in whole pixels, used as a scene position: 801 x 600 gives (400, 300).
// A missing or null picture gives (0, 0).
QPoint CEMapView::centreOf(const QPixmap *pixmap)
{
    if (!pixmap || pixmap->isNull())
        return QPoint(0, 0);
    return QPoint(pixmap->width() / 2, pixmap->height() / 2);
}

QPoint CEMapView::viewCentre() const
{
    return mapToScene(viewport()->rect().center()).toPoint();
}

// Call this once per scene. A second call would double the connections and every signal would
// arrive twice, which is why setMapScene calls it only for a scene it has just created. Most
// connections go from signal to signal, and qOverload picks between the variants that carry a key
// and those that carry a pointer.
void CEMapView::connectScene(CMapScene *scene)
{
    connect(scene, qOverload<QString>(&CMapScene::itemClicked), this, qOverload<QString>(&CEMapView::itemClicked));
    connect(scene, qOverload<void *>(&CMapScene::itemClicked), this, qOverload<void *>(&CEMapView::itemClicked));
    connect(scene, qOverload<QString>(&CMapScene::itemDoubleClicked), this,
        qOverload<QString>(&CEMapView::itemDoubleClicked));
    connect(scene, qOverload<void *>(&CMapScene::itemDoubleClicked), this,
        qOverload<void *>(&CEMapView::itemDoubleClicked));
    connect(scene, qOverload<QString>(&CMapScene::itemRClicked), this, qOverload<QString>(&CEMapView::itemRClicked));
    connect(scene, qOverload<void *>(&CMapScene::itemRClicked), this, qOverload<void *>(&CEMapView::itemRClicked));
    connect(scene, &CMapScene::itemRemove, this, &CEMapView::itemRemove);
    connect(scene, &CMapScene::updateItems, m_overview, &CThumbnail::updateItems);
    connect(scene, &CMapScene::itemChanged, this, &CEMapView::mapChanged);
    connect(scene, &CMapScene::itemDeviceInfo, this, &CEMapView::onItemDeviceInfo);
    connect(scene, &CMapScene::emitMouseDoubleEvent, this, &CEMapView::onMouseDoubleEvent);
}

// Needs m_currentPixmap and m_center to be set already, because updateOverviewRect reads them at
// the end. A null scene empties the overview.
void CEMapView::showOnOverview(CMapScene *scene)
{
    m_overview->setPixmap(scene ? scene->pixmap() : QPixmap());
    // The overview takes plain widget pointers, and a QMap does not convert its value type, so the
    // symbols are copied over one by one.
    QMap<QString, QGraphicsWidget *> items;
    if (scene) {
        const QMap<QString, CMapLabelItem *> symbols = scene->items();
        for (auto it = symbols.cbegin(); it != symbols.cend(); ++it)
            items.insert(it.key(), it.value());
    }
    m_overview->updateItems(items);
    updateOverviewRect();
}

void CEMapView::updateOverviewRect()
{
    // The factor is the width of the zoomed picture divided by the width of the view. A picture
    // 2000 wide in a view 1000 wide gives 2.0 at zoom 50 and about 4.05 at zoom 56, since 1.125 to
    // the power 6 is about 2.03. The width check avoids a division by zero.
    if (m_currentPixmap && !m_currentPixmap->isNull() && width() > 0)
        m_overview->scaled(std::pow(1.125, m_zoom - 50) * m_currentPixmap->width() / width());
    m_overview->translate(m_center);
}

void CEMapView::setMapsElement(TiXmlElement *maps)
{
    // False leaves the old elements in their document; only the scenes built from them go.
    clearMapScenes(false);
    m_mapsElement = maps;
    if (!maps)
        return;
    // bNew is false because these elements are already linked into the document, and bset is false
    // so that loading shows nothing. Until a switch follows, there is no current scene.
    for (TiXmlElement *map = maps->FirstChildElement("Map"); map; map = map->NextSiblingElement("Map"))
        setMapScene(map, false, false);
}

// Builds the scene for a Map element, or reloads the existing one when the id is already known, so
// an id never gets a second entry. Returns -1 for an element without an id, and 0 otherwise, also
// for a null element.
int CEMapView::setMapScene(TiXmlElement *nodeInfo, bool bNew, bool bset)
{
    if (!nodeInfo)
        return 0;
    const char *idText = nodeInfo->Attribute("id");
    if (!idText)
        return -1;
    const QString id = QString::fromLocal8Bit(idText);
    CMapScene *scene = m_scenes.value(id, nullptr);
    const bool created = !scene;
    if (created)
        scene = new CMapScene(this, m_editMode);
    scene->setMapId(id);
    scene->loadPicture(CMapFile::textAttribute(nodeInfo, "image"));
    // Loading the symbols builds the sub-maps' scenes too.
    scene->loadItems(nodeInfo);
    m_scenes.insert(id, scene);
    // Only the map being shown takes over the picture and the centre: a map
    // loaded in the background must not move the one on screen, nor let the
    // zoom act while nothing is shown.
    if (bset) {
        setScene(scene);
        m_currentScene = scene;
        // Points into the scene's own pixmap and does not copy it, so it must be cleared whenever
        // that scene is deleted, as clearMapScenes and removeMap do.
        m_currentPixmap = scene->pixmap().isNull() ? nullptr : &scene->pixmap();
        m_center = centreOf(m_currentPixmap);
        moveCenterTo(m_center);
        showOnOverview(scene);
    }
    // Linking hands the node to the document, which frees it from then on. Pass bNew only for a
    // node that has no parent yet.
    if (bNew && m_mapsElement)
        m_mapsElement->LinkEndChild(nodeInfo);
    // Connected after loading, so whatever a new scene emits while its symbols are being built
    // does not reach the outside as a change of the map.
    if (created)
        connectScene(scene);
    return 0;
}

void CEMapView::clearMapScenes(bool removeElements)
{
    setScene(nullptr);
    // Takes the first entry anew on each pass instead of keeping an iterator, and removes it from
    // the table before the scene is deleted, so the table never holds a deleted scene.
    while (!m_scenes.isEmpty()) {
        CMapScene *scene = m_scenes.first();
        // Has to happen while the scene still exists, as the scene is what removes its element.
        if (removeElements)
            scene->removeMapElement();
        m_scenes.erase(m_scenes.begin());
        delete scene;
    }
    m_currentPixmap = nullptr;
    m_currentScene = nullptr;
    m_overview->setPixmap(QPixmap());
}

bool CEMapView::switchMapScene(const QString &id, const QPointF &center)
{
    CMapScene *scene = m_scenes.value(id, nullptr);
    // An unknown id returns false and leaves the shown map as it is.
    return scene && switchMapScene(scene, center);
}

bool CEMapView::switchMapScene(CMapScene *scene, const QPointF &center)
{
    if (!scene)
        return false;
    setScene(scene);
    m_currentScene = scene;
    m_currentPixmap = scene->pixmap().isNull() ? nullptr : &scene->pixmap();
    // A null point stands for the middle of the picture: with 800 x 600 it becomes (400, 300),
    // while (120.6, 40.2) is rounded to (121, 40). An explicit (0, 0) counts as null too.
    m_center = center.isNull() ? centreOf(m_currentPixmap) : center.toPoint();
    moveCenterTo(m_center);
    showOnOverview(scene);
    return true;
}

void CEMapView::showMapById(const QString &id)
{
    CMapScene *scene = m_scenes.value(id, nullptr);
    if (!scene || scene == m_currentScene)
        return;
    onRightALLClose();
    // Must come before the switch, because setEditMode acts on m_currentScene: it ends editing on
    // the map being left and saves the document.
    setEditMode(false);
    switchMapScene(scene, QPointF());
}

// Moves the view and the overview but not m_center. A caller that wants the position to last sets
// m_center first, as the pan slots do, since resizeEvent centres on m_center again.
void CEMapView::moveCenterTo(const QPoint &p)
{
    centerOn(p);
    m_overview->translate(p);
}

void CEMapView::moveCenterTo(qreal x, qreal y)
{
    centerOn(x, y);
    m_overview->translate(int(x), int(y));
}

// Removes a map together with the sub-maps it names. For each one the element goes first, then the
// table entry, then itemRemove is emitted, and the scene is deleted last, so receivers no longer
// find the id in m_scenes.
void CEMapView::removeMap(const QString &id)
{
    CMapScene *map = m_scenes.value(id, nullptr);
    if (!map)
        return;
    // Collected by pointer comparison before anything is deleted. It becomes true as well when the
    // shown map is one of the sub-maps.
    bool currentGone = map == m_currentScene;
    for (const QString &subId : map->subMapIds()) {
        CMapScene *sub = m_scenes.value(subId, nullptr);
        if (!sub)
            continue;
        sub->removeMapElement();
        m_scenes.remove(subId);
        Q_EMIT itemRemove(subId);
        currentGone = currentGone || sub == m_currentScene;
        if (sub == scene())
            setScene(nullptr);
        delete sub;
    }
    if (currentGone) {
        setScene(nullptr);
        m_currentScene = nullptr;
        m_currentPixmap = nullptr;
        m_overview->setPixmap(QPixmap());
    }
    // The parent's element goes after those of the sub-maps: TinyXML frees child nodes with their
    // parent, so a nested sub-map could not detach its element afterwards.
    map->removeMapElement();
    m_scenes.remove(id);
    Q_EMIT itemRemove(id);
    delete map;
}

void CEMapView::removeItemEverywhere(const QString &key)
{
    // The loop runs over a copy, which is cheap through implicit sharing, so its iterators stay
    // valid if m_scenes changes meanwhile. The copy does not keep the scenes themselves alive.
    const QMap<QString, CMapScene *> scenes = m_scenes;
    for (CMapScene *scene : scenes)
        scene->removeItem(key);
}

void CEMapView::updateItemText(const QString &key, const QString &text)
{
    const QMap<QString, CMapScene *> scenes = m_scenes;
    for (CMapScene *scene : scenes)
        scene->updateItem(key, text);
}

// ---- zoom and pan

void CEMapView::on_zoomChanged(int val)
{
    // Without a picture every change is refused: moving the slider to 60 puts it back to 50.
    if (val == m_zoom || val < 1 || val > 100 || !m_currentPixmap) {
        // The slider follows the zoom that holds.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(int(m_zoom));
        return;
    }
    // scale() multiplies the transform the view already has, so only the difference counts: from
    // 50 to 53 the factor is 1.125 cubed, about 1.42, and going back applies its inverse. The
    // transform belongs to the view and not to the scene, so the zoom holds when the map is
    // switched.
    const double f = std::pow(1.125, val - m_zoom);
    scale(f, f);
    m_zoom = val;
    updateOverviewRect();
    Q_EMIT zoomChanged(int(m_zoom));
}

void CEMapView::on_zoomLarger()
{
    // Goes through the slider so that slider, m_zoom and view cannot drift apart. At 100 the
    // slider clamps the value, nothing is emitted and the zoom stays.
    m_slider->setValue(int(m_zoom) + 1);
}

void CEMapView::on_zoomSmaller()
{
    m_slider->setValue(int(m_zoom) - 1);
}

void CEMapView::wheelEvent(QWheelEvent *event)
{
    // angleDelta counts eighths of a degree and a usual wheel notch is 15 degrees, so a delta of
    // 120 becomes -1: one notch forward takes the zoom from 50 to 49.
    const double steps = (-event->angleDelta().y() / 8.0) / 15.0;
    m_slider->setValue(int(m_zoom + steps));
    // The base class is not called, so the wheel zooms and does not scroll the view as well.
    event->accept();
}

void CEMapView::on_moveCenterUp()
{
    // Scene y grows downwards, so adding 50 moves the centre down and the picture up; the four pan
    // slots are named after the way the picture moves. The step is in scene units, so on screen it
    // grows with the zoom: 50 pixels at zoom 50, about 101 at zoom 56.
    m_center.ry() += 50;
    moveCenterTo(m_center);
}

void CEMapView::on_moveCenterDown()
{
    m_center.ry() -= 50;
    moveCenterTo(m_center);
}

void CEMapView::on_moveCenterLeft()
{
    m_center.rx() += 50;
    moveCenterTo(m_center);
}

void CEMapView::on_moveCenterRight()
{
    m_center.rx() -= 50;
    moveCenterTo(m_center);
}

void CEMapView::translateto(QPoint p)
{
    // Kept in m_center too, otherwise the next pan step or resize would start from the old
    // position.
    m_center = p;
    moveCenterTo(p);
}

void CEMapView::mousePressEvent(QMouseEvent *event)
{
    // Stored before the base class passes the press on, so that onMouseDoubleEvent can place the
    // preview where the mouse went down.
    m_pressPos = event->pos();
    QGraphicsView::mousePressEvent(event);
}

void CEMapView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class ends the hand drag first; only then is the centre below the final one.
    QGraphicsView::mouseReleaseEvent(event);
    // The hand drag moved the view by viewport pixels; the centre is read
    // back in scene coordinates so the pan buttons and the overview agree
    // with the view at any zoom.
    if (m_currentScene)
        m_center = viewCentre();
    m_overview->translate(m_center);
    if (event->button() == Qt::RightButton && m_currentScene) {
        // In viewport coordinates. onMapAdded converts it to scene coordinates and onStartPreview
        // to screen coordinates, each at the time it runs.
        m_menuPos = event->pos();
        showContextMenu(event->globalPosition().toPoint());
    }
}

void CEMapView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    const int w = width();
    const int h = height();
    // The overview takes the proportions of the view: 800 x 600 gives 0.75. This has to precede
    // the move at the end, which uses the overview's size.
    if (w > 0)
        m_overview->setHeightRatio(double(h) / w);
    // Centres again so that the same map point stays in the middle at the new size.
    moveCenterTo(m_center);
    updateOverviewRect();
    // In the corner of the map itself, clear of the scroll bars.
    const QRect map = viewport()->geometry();
    m_overview->move(map.x() + map.width() - m_overview->width(), map.y() + map.height() - m_overview->height());
}

// ---- edit mode and drops

void CEMapView::onEdit(bool checked)
{
    // clicked carries the state the button has already changed to; setEditMode resets the button
    // when no map is shown.
    setEditMode(checked);
}

void CEMapView::setEditMode(bool on)
{
    // With no map there is nothing to edit, so the button springs back and m_editMode keeps its
    // value.
    if (!m_currentScene) {
        m_editButton->setChecked(false);
        m_editButton->setText(tr("Enter the edit mode"));
        return;
    }
    m_editMode = on;
    if (on) {
        m_editButton->setText(tr("Cancel the editor"));
        m_editButton->setChecked(true);
    } else {
        m_editButton->setText(tr("Enter the edit mode"));
        m_editButton->setChecked(false);
        if (m_mapsElement) {
            // The document's value is the file name it was loaded from, so it is saved to the same
            // place. This runs on every call with false, even when editing was already off, so
            // showMapById writes the file too.
            if (TiXmlDocument *doc = m_mapsElement->GetDocument())
                saveXmlDocument(*doc, QFile::decodeName(doc->Value()));
        }
    }
    m_currentScene->setEditable(on);
}

// On true the element is in use and the caller must not free it. On false it still belongs to the
// caller, who has to delete it, as dropEvent does.
bool CEMapView::placeItem(TiXmlElement *element, const QPoint &p)
{
    if (!element || !element->Attribute("id") || !m_currentScene)
        return false;
    if (!m_currentScene->addItemFromElement(element, p.x(), p.y()))
        return false;
    Q_EMIT mapChanged();
    return true;
}

void CEMapView::dropEvent(QDropEvent *event)
{
    if (!m_editMode) {
        showFancyMessage(tr("Not edit mode are not allowed to drag and drop the device"));
        event->ignore();
        return;
    }
    const QMimeData *mime = event->mimeData();
    if (!mime)
        return;
    // The drop position is in viewport coordinates; the symbol needs scene coordinates, which
    // differ as soon as the view is panned or zoomed.
    const QPoint p = mapToScene(event->position().toPoint()).toPoint();
    const QByteArray data = mime->data(QStringLiteral("id"));
    if (data.isEmpty()) {
        event->ignore();
        return;
    }
    const QString key = QString::fromLocal8Bit(data);
    // Looks through the loaded maps and not only the shown one, so a channel already placed on
    // another map is refused as well.
    for (CMapScene *scene : std::as_const(m_scenes)) {
        if (scene->item(key)) {
            showFancyMessage(tr("Channel has been placed!"));
            event->ignore();
            return;
        }
    }
    auto *element = new TiXmlElement("Camera");
    // The raw bytes go into the element, while the key is their local 8-bit decoding, the same
    // decoding setMapScene applies to map ids.
    element->SetAttribute("id", data.constData());
    element->SetAttribute("type", "1");
    element->SetAttribute("direction", "0");
    if (placeItem(element, p))
        Q_EMIT addItem(currentMapId(), key, p);
    else
        delete element;
    // IgnoreAction tells the drag source that nothing was moved, so a source that deletes moved
    // entries keeps this one. accept() still marks the event as handled.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

// ---- menu

void CEMapView::showContextMenu(const QPoint &globalPos)
{
    // popup() returns at once, so the menu has to outlive this method. It is kept in m_menu and
    // deleted only when the next one is opened.
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->addAction(tr("Add Map"))->setData(0);
    if (!m_editMode) {
        const CMapPreviewFrame *frame = previewOf(m_selectedKey);
        // Preview is offered only with a symbol selected whose preview is not already playing.
        if (!m_selectedKey.isEmpty() && (!frame || !frame->isPlaying()))
            m_menu->addAction(tr("Preview"))->setData(1);
        m_menu->addAction(tr("CloseVideo"))->setData(2);
        m_menu->addAction(tr("CloseALLPreview"))->setData(3);
    }
    connect(m_menu, &QMenu::triggered, this, &CEMapView::onMenuTriggered);
    m_menu->popup(globalPos);
}

void CEMapView::onMenuTriggered(QAction *pAction)
{
    if (!pAction)
        return;
    // The numbers are those set in showContextMenu. An action without data reads as 0 and would
    // open Add Map, so a new entry needs a number of its own.
    switch (pAction->data().toInt()) {
    case 0:
        onAddMap();
        break;
    case 1:
        onStartPreview(m_selectedKey);
        break;
    case 2:
        onPreviewClose(m_selectedKey);
        break;
    case 3:
        onRightALLClose();
        break;
    default:
        break;
    }
}

void CEMapView::onAddMap()
{
    const QString path = chooseMapPicture(this);
    if (path.isEmpty())
        return;
    CEditMapSources dialog;
    connect(&dialog, &CEditMapSources::addMap, this, &CEMapView::onMapAdded);
    dialog.setPicturePath(path);
    // exec() blocks until the dialog closes, so onMapAdded runs while the local dialog is still
    // alive.
    dialog.exec();
}

void CEMapView::onMapAdded(QString picturePath, QString name)
{
    if (!m_currentScene)
        return;
    // Only announces the map. The position comes from the last menu point, converted with the pan
    // and zoom that hold now.
    Q_EMIT addMap(currentMapId(), picturePath, name, mapToScene(m_menuPos).toPoint());
}

void CEMapView::onItemDeviceInfo(QString strID, QPoint)
{
    m_selectedKey = strID;
}

void CEMapView::onMouseDoubleEvent(QString strID, QPoint)
{
    if (m_editMode)
        return;
    m_selectedKey = strID;
    // onStartPreview places the window by m_menuPos, so the double click's position has to be put
    // there first.
    m_menuPos = m_pressPos;
    onStartPreview(strID);
}

// ---- previews

bool CEMapView::GetDeviceIDAndChannelByString(const QString &strID, long &lDeviceID, int &nChannelNo)
{
    // The key is the device id and the channel joined by an underscore: "12_3" gives 12 and 3,
    // while "12", "12_3_4" and "12_x" are refused. The outputs are written only after both numbers
    // have parsed, so a refusal leaves them untouched.
    const QStringList parts = strID.split(QLatin1Char('_'));
    if (parts.size() != 2)
        return false;
    bool okDevice = false;
    bool okChannel = false;
    const long device = parts.at(0).toLong(&okDevice);
    const int channel = parts.at(1).toInt(&okChannel);
    if (!okDevice || !okChannel)
        return false;
    lDeviceID = device;
    nChannelNo = channel;
    return true;
}

// Finds the lowest free index: with 0, 1 and 3 taken it is 2. A result of 0 means either that 0 is
// free or that the table is full, and previewFor handles both alike.
int CEMapView::getUnuseWndID()
{
    for (int i = 0; i < CMapPreviewFrame::kMaxPreviews; ++i) {
        if (!m_previews.contains(i))
            return i;
    }
    return 0;
}

CMapPreviewFrame *CEMapView::previewOf(const QString &key) const
{
    CMapPreviewFrame *found = nullptr;
    for (CMapPreviewFrame *frame : m_previews) {
        if (frame->key() == key)
            found = frame;
    }
    return found;
}

CMapPreviewFrame *CEMapView::previewFor(const QString &key)
{
    // A preview that has the key keeps its index when it plays again.
    if (CMapPreviewFrame *frame = previewOf(key))
        return frame;
    const int index = getUnuseWndID();
    // With a full table this closes the preview at 0 to make room; when 0 was simply free,
    // closeFrame finds nothing and returns. It must stay ahead of the lock below, because
    // closeFrame takes the same mutex and QMutex is not recursive.
    if (index == 0)
        onPreviewClose(0);
    auto *frame = new CMapPreviewFrame(nullptr, index, 0, key);
    connect(frame, &CMapPreviewFrame::closePreviewID, this, &CEMapView::onPreviewCloseByBtn);
    QMutexLocker locker(&m_previewMutex);
    m_previews.insert(index, frame);
    return frame;
}

void CEMapView::onStartPreview(QString strID)
{
    long device = 0;
    int channel = 0;
    if (!GetDeviceIDAndChannelByString(strID, device, channel))
        return;
    // A preview that is playing and visible is left alone. One that is stopped or hidden keeps its
    // frame and index and is started again.
    if (const CMapPreviewFrame *frame = previewOf(strID)) {
        if (frame->isPlaying() && frame->isVisible())
            return;
    }
    CMapPreviewFrame *frame = previewFor(strID);
    frame->show();
    // The preview is a top-level window: the menu point in screen coordinates.
    frame->playChannel(device, viewport()->mapToGlobal(m_menuPos), frame->previewIndex(), channel);
}

void CEMapView::onItemDeviceAlarmInfoStatus(QString strID, bool)
{
    long device = 0;
    int channel = 0;
    if (!GetDeviceIDAndChannelByString(strID, device, channel)) {
        device = 0;
        channel = 0;
    }
    if (const CMapPreviewFrame *frame = previewOf(strID)) {
        if (frame->isPlaying() && frame->isVisible())
            return;
    }
    CMapPreviewFrame *frame = previewFor(strID);
    const int index = frame->previewIndex();
    // Alarm previews fill the screen in columns of four, each cell 320 x 210: index 3 goes to (0,
    // 630), index 4 to (320, 0) and index 6 to (320, 420).
    frame->playChannel(device, QPoint(index / 4 * 320, index % 4 * 210), index, channel);
    frame->show();
}

void CEMapView::closeFrame(int index)
{
    CMapPreviewFrame *frame = nullptr;
    {
        QMutexLocker locker(&m_previewMutex);
        // Taken out under the lock but stopped outside it. If stopping leads back here through
        // closePreviewID, the second call finds no entry and returns instead of blocking on the
        // mutex.
        frame = m_previews.take(index);
    }
    if (!frame)
        return;
    // Deletion is deferred below because the call may come from the frame's own closePreviewID
    // signal, and the sender must survive until its handler has returned.
    frame->stopAndClose();
    // Out of the table nothing reaches it again.
    frame->deleteLater();
}

void CEMapView::onPreviewClose(int nWndID)
{
    closeFrame(nWndID);
}

void CEMapView::onPreviewClose()
{
    closeFrame(0);
}

void CEMapView::onPreviewClose(QString strID)
{
    for (auto it = m_previews.cbegin(); it != m_previews.cend(); ++it) {
        if (it.value()->key() == strID) {
            // closeFrame changes m_previews, so the iterator is no longer usable and the method
            // returns at once.
            closeFrame(it.key());
            return;
        }
    }
}

void CEMapView::onPreviewCloseByBtn(int nWndID)
{
    closeFrame(nWndID);
}

void CEMapView::onRightALLClose()
{
    QMap<int, CMapPreviewFrame *> frames;
    {
        QMutexLocker locker(&m_previewMutex);
        // Swaps the whole table out under the lock and stops the frames afterwards, so that a
        // close signal from one of them finds an empty table and the loop's own map cannot change.
        frames.swap(m_previews);
    }
    for (CMapPreviewFrame *frame : std::as_const(frames)) {
        frame->stopAndClose();
        frame->deleteLater();
    }
}

// ---- alarms

int CEMapView::on_emapAlarm(QString sId, int nType, int Status, int nVendorType, bool bShowView)
{
    // Returns -1 only when an alarm starts and no loaded map has its symbol; ignored alarms and
    // handled ones return 0. A Status other than 1 counts as the end of the alarm.
    if (sId.isEmpty() || m_editMode || nType == -1)
        return 0;
    CMapScene *holder = nullptr;
    CMapLabelItem *symbol = m_currentScene ? m_currentScene->item(sId) : nullptr;
    if (symbol) {
        holder = m_currentScene;
    } else {
        // Whichever map holds the symbol: its end must stop it there too.
        for (CMapScene *scene : std::as_const(m_scenes)) {
            if (CMapLabelItem *found = scene->item(sId)) {
                holder = scene;
                symbol = found;
                break;
            }
        }
        // The view changes maps only while the shown one has nothing blinking, so a new alarm
        // elsewhere does not pull the user away from one in progress.
        if (symbol && Status == 1 && (!m_currentScene || m_currentScene->blinkCount() <= 0))
            switchMapScene(holder, symbol->pos());
    }
    if (!symbol)
        return Status == 1 ? -1 : 0;
    const QPoint at = symbol->pos().toPoint();
    if (Status == 1) {
        symbol->start(0);
        // The count is kept per map and not per symbol: after two starts and one end it is 1, and
        // the map still counts as blinking.
        holder->setBlinkCount(holder->blinkCount() + 1);
        // On a map that is not shown, the symbol blinks in the background and the view stays where
        // it is.
        if (holder == m_currentScene)
            moveCenterTo(at);
        const bool ownMake = nVendorType == 0 || nVendorType == 8 || nVendorType == 9 || nVendorType == 10;
        // A hidden view opens no preview, though the symbol has already been started and counted.
        if (isVisible() && bShowView && ownMake) {
            m_menuPos = at;
            onItemDeviceAlarmInfoStatus(sId, true);
        }
    } else {
        symbol->stop(1);
        // An end without its start must not leave the map counted as quiet
        // while a later start blinks.
        holder->setBlinkCount(qMax(0, holder->blinkCount() - 1));
    }
    return 0;
}

void CEMapView::AllAlarmMiss(QString) { }

void CEMapView::onSetMapAlarmInfo(bool, int) { }
