/*
 * Draws one symbol of a map scene, an icon with a label on a dark plate, and turns mouse input on
 * it into signals. The symbol edits its XML element in place: a drag in edit mode rewrites "pos",
 * and the scene hears of it through itemMoved. connectToScene wires these signals, so it has to
 * run after the item was put in a CMapScene. Blinking is separate: start runs a repeating timer
 * that swaps the text colour, and stop lets it run on for a while before the colour returns to
 * white.
 */
#include "CMapLabelItem.h"

#include "CMapFile.h"
#include "CMapScene.h"
#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "ui/CSkinManager.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionGraphicsItem>
#include <QTimerEvent>

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

CMapLabelItem::CMapLabelItem(TiXmlElement *element, bool editable, QGraphicsItem *parent)
    : QGraphicsWidget(parent)
    , m_element(element)
    , m_fontMetrics(std::make_unique<QFontMetrics>(font()))
    , m_text(QStringLiteral("new item"))
    , m_editable(editable)
    , m_scale(CMainIni::getScale())
{
    // Measured here because setText returns early for an unchanged text, and updateText sets no
    // text for some tags; the width would otherwise stay unset for the placeholder.
    m_textWidth = m_fontMetrics->horizontalAdvance(m_text);
    // The symbol keeps its size on screen when the view zooms; only m_scale sizes it. The item is
    // not flagged movable, since mouseMoveEvent does the dragging itself.
    setFlags(QGraphicsItem::ItemIgnoresTransformations);
    setAcceptHoverEvents(true);
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    m_stopTimer.setSingleShot(true);
    m_stopTimer.setTimerType(Qt::PreciseTimer);
    updateText();
    connect(&m_stopTimer, &QTimer::timeout, this, &CMapLabelItem::onTimeOut);
}

CMapLabelItem::~CMapLabelItem() = default;

QString CMapLabelItem::elementId() const
{
    return CMapFile::textAttribute(m_element, "id");
}

void CMapLabelItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    // Must come before the width changes, because boundingRect depends on it and the scene has to
    // drop the old area first.
    prepareGeometryChange();
    m_text = text;
    m_textWidth = m_fontMetrics->horizontalAdvance(m_text);
}

void CMapLabelItem::updateText()
{
    if (!m_element || !m_element->Value())
        return;
    const char *tag = m_element->Value();
    if (std::strcmp(tag, "AlarmDev") == 0) {
        m_showCamera = 0;
    } else if (std::strcmp(tag, "Camera") == 0) {
        m_showCamera = 1;
        int device = 0;
        int channel = 0;
        const char *id = m_element->Attribute("id");
        // "3_7" gives device 3, channel 7, shown as channel 8 since the label counts from 1. "3"
        // alone gives channel 0, shown as 1.
        if (id && std::sscanf(id, "%d_%d", &device, &channel) < 2)
            channel = 0;
        QString name;
        Tesra_DeviceInfo info {};
        // The length is bounded by the array, so a name that fills it without a terminator is not
        // read past its end. When the lookup fails the name stays empty.
        if (CGlobalLogic::Instance()->getDeviceInfo(device, &info) == 1)
            name = QString::fromLocal8Bit(info.Name, static_cast<int>(strnlen(info.Name, sizeof info.Name)));
        // One arg call with all three strings replaces the places together, so a "%2" inside a
        // device name stays as text.
        setText(QStringLiteral("%1:%2 %3").arg(name, tr("Channel"), QString::number(channel + 1)));
    } else if (std::strcmp(tag, "Device") == 0) {
        m_showCamera = 1;
    }
}

QRectF CMapLabelItem::boundingRect() const
{
    // Covers the plate, text and remove button. At scale 1 with a text 60 wide it spans x from -10
    // to 100; the text takes 12 to 72 and the button 76 to 92.
    return QRectF(-10 * m_scale, -21 * m_scale, 50 * m_scale + m_textWidth, 26 * m_scale);
}

QPainterPath CMapLabelItem::shape() const
{
    QPainterPath path;
    // Hit tests use the ellipse inside the rectangle, so its outer corners do not react to the
    // mouse.
    path.addEllipse(boundingRect());
    return path;
}

QPoint CMapLabelItem::iconPos() const
{
    return QPoint(int(-8 * m_scale), int(-18 * m_scale));
}

QRect CMapLabelItem::textRect() const
{
    return QRect(int(12 * m_scale), int(-20 * m_scale), m_textWidth, int(21 * m_scale));
}

QRect CMapLabelItem::closeRect() const
{
    // An empty rectangle contains no point, so a press outside edit mode can never hit the remove
    // button.
    if (!m_editable)
        return QRect(0, 0, 0, 0);
    return QRect(int(16 * m_scale) + m_textWidth, int(-20 * m_scale), int(16 * m_scale), int(16 * m_scale));
}

QPixmap CMapLabelItem::skinPicture(const QString &relative)
{
    // The full path is the cache key, so a change of skin path leads to other pictures instead of
    // stale ones.
    const QString path = skinPath() + relative;
    QPixmap picture;
    if (!QPixmapCache::find(path, &picture)) {
        picture.load(path);
        QPixmapCache::insert(path, picture);
    }
    return picture;
}

void CMapLabelItem::drawIcon(QPainter *painter)
{
    painter->drawPixmap(iconPos(),
        skinPicture(m_showCamera == 1 ? QStringLiteral("/map/map_camera.png") : QStringLiteral("/map/map_Alarm.png")));
}

void CMapLabelItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    // The margin on the right and bottom leaves room for the plate to shift by 2 while pressed.
    const QRectF r = boundingRect().adjusted(1, 1, -4, -4);
    painter->setPen(Qt::black);
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter->setOpacity(0.6);
    if (option->state & QStyle::State_Sunken)
        painter->translate(2, 2);
    else if (option->state & QStyle::State_MouseOver)
        painter->translate(-2, -2);
    painter->drawRoundedRect(r, 3, 3, Qt::AbsoluteSize);
    // Only the plate is translucent; icon and text are drawn opaque on top. The shift set above
    // stays in force for them.
    painter->setOpacity(1);
    drawIcon(painter);
    painter->setPen(QColor(static_cast<Qt::GlobalColor>(m_textColor)));
    painter->setFont(font());
    painter->drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    if (m_editable && (option->state & QStyle::State_MouseOver))
        painter->drawPixmap(closeRect().topLeft(), skinPicture(QStringLiteral("/buttons/tab_close.png")));
}

void CMapLabelItem::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    // The remove button widens the shape the cache was drawn for.
    prepareGeometryChange();
    m_editable = editable;
}

void CMapLabelItem::connectToScene()
{
    // Null when the item is in no scene or in one of another type; nothing is connected then. A
    // second call would connect everything twice and deliver each signal twice.
    auto *scene = qobject_cast<CMapScene *>(this->scene());
    if (!scene)
        return;
    using Item = CMapLabelItem;
    connect(this, qOverload<>(&Item::Clicked), scene, qOverload<>(&CMapScene::itemClicked));
    connect(this, qOverload<QString>(&Item::Clicked), scene, qOverload<QString>(&CMapScene::itemClicked));
    connect(this, qOverload<void *>(&Item::Clicked), scene, qOverload<void *>(&CMapScene::itemClicked));
    connect(this, qOverload<>(&Item::DoubleClicked), scene, qOverload<>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<QString>(&Item::DoubleClicked), scene, qOverload<QString>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<void *>(&Item::DoubleClicked), scene, qOverload<void *>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<>(&Item::RClicked), scene, qOverload<>(&CMapScene::itemRClicked));
    connect(this, qOverload<QString>(&Item::RClicked), scene, qOverload<QString>(&CMapScene::itemRClicked));
    connect(this, qOverload<void *>(&Item::RClicked), scene, qOverload<void *>(&CMapScene::itemRClicked));
    // The scene's removeItem emits itemRemove itself, once per removal.
    connect(this, &Item::itemRmoved, scene, qOverload<QString>(&CMapScene::removeItem));
    connect(this, &Item::itemMoved, scene, &CMapScene::itemChanged);
    connect(this, &Item::itemMoveDeviceInfo, scene, &CMapScene::itemDeviceInfo);
    connect(this, &Item::itemMoved, scene, &CMapScene::onItemMoved);
    connect(this, &Item::emitMouseDoubleEvent, scene, &CMapScene::emitMouseDoubleEvent);
}

void CMapLabelItem::removeElement()
{
    if (!m_element)
        return;
    // RemoveChild also deletes the element, so only one without a parent is deleted directly. The
    // pointer is then cleared, which the other methods check before using it.
    if (TiXmlNode *parent = m_element->Parent())
        parent->RemoveChild(m_element);
    else
        delete m_element;
    m_element = nullptr;
}

void CMapLabelItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Accepting the press makes this item the mouse grabber, so the moves and the release that
    // follow arrive here.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        if (closeRect().contains(event->pos().toPoint())) {
            // Leads to the scene's removeItem, so no member is touched after this signal and no
            // drag or click begins.
            Q_EMIT itemRmoved(m_id);
            return;
        }
        m_dragging = m_editable;
        m_pressItemPos = pos();
        m_pressScenePos = event->scenePos();
        Q_EMIT Clicked();
        Q_EMIT Clicked(m_id);
        Q_EMIT Clicked(static_cast<void *>(this));
    } else if (event->button() == Qt::RightButton) {
        Q_EMIT RClicked();
        Q_EMIT RClicked(m_id);
        Q_EMIT RClicked(static_cast<void *>(this));
    }
}

void CMapLabelItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_editable && m_dragging)
        setPos(event->scenePos() - m_pressScenePos + m_pressItemPos);
}

void CMapLabelItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_dragging = false;
    const QPoint at = pos().toPoint();
    // In edit mode a left release stores the position, such as "120:55", even if nothing moved;
    // itemMoved comes after it so that receivers find the new value in the element. Outside edit
    // mode, a release of either button reports the id and position instead.
    if (m_editable && event->button() == Qt::LeftButton) {
        if (m_element)
            m_element->SetAttribute("pos", QStringLiteral("%1:%2").arg(at.x()).arg(at.y()).toLatin1().constData());
        Q_EMIT itemMoved();
    } else if (!m_editable) {
        Q_EMIT itemMoveDeviceInfo(elementId(), at);
    }
    update();
}

void CMapLabelItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // The base handler is not called, as it would treat this as another press and emit Clicked
    // again.
    if (event->button() == Qt::LeftButton) {
        Q_EMIT DoubleClicked();
        Q_EMIT DoubleClicked(m_id);
        Q_EMIT DoubleClicked(static_cast<void *>(this));
        Q_EMIT emitMouseDoubleEvent(elementId(), pos().toPoint());
    }
    update();
}

void CMapLabelItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    update();
    QGraphicsWidget::hoverLeaveEvent(event);
}

void CMapLabelItem::start(int)
{
    start();
}

void CMapLabelItem::start()
{
    // Zero means no blink timer is running, so repeated calls do not start a second one.
    if (m_blinkTimerId == 0)
        m_blinkTimerId = startTimer(400, Qt::PreciseTimer);
}

void CMapLabelItem::stop(int)
{
    stop();
}

void CMapLabelItem::stop()
{
    // Blinking goes on for 3 seconds after the call; each further call restarts that delay.
    // onTimeOut then does the actual stop.
    m_stopTimer.start(3000);
}

void CMapLabelItem::onTimeOut()
{
    m_stopTimer.stop();
    if (m_blinkTimerId > 0) {
        killTimer(m_blinkTimerId);
        m_blinkTimerId = 0;
    }
    m_textColor = Qt::white;
    update();
}

void CMapLabelItem::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_blinkTimerId) {
        QGraphicsWidget::timerEvent(event);
        return;
    }
    // From white the first tick gives green, then red and green alternate every 400 ms.
    m_textColor = m_textColor == Qt::green ? Qt::red : Qt::green;
    update();
}
