/*
 * Paints a tile and lets the mouse move or resize it. A left press in edit mode creates a dotted
 * outline as a child of the tile and notes whether a handle or the body was hit; moves change only
 * that outline; the release turns it into the tile's new size and place, updates the attached
 * entry and deletes it. The outline stands for the body, so one handle size is taken off each side
 * on the press and added back on the release.
 */
#include "tvwall/CDecoderItem.h"

#include "core/CMainIni.h"
#include "tvwall/CXmlDecoderPreProgramManager.h"

#include <QBrush>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>

namespace {

constexpr double kWallWidth = 2000;
constexpr double kWallHeight = 1000;

// The top-left corner of a handle in tile coordinates.
QPointF handlePlace(int position, double s, double w, double h)
{
    // Handles lie just inside the body, which is inset by one handle size. For a tile of 100 by 80
    // with s = 6, position 0 is at (46, 7), position 2 at (87, 36) and position 7 at (7, 7).
    switch (position) {
    case 0:
        return { w / 2 - s / 2 - 1, s + 1 };
    case 1:
        return { w - 2 * s - 1, s + 1 };
    case 2:
        return { w - 2 * s - 1, h / 2 - s / 2 - 1 };
    case 3:
        return { w - 2 * s - 1, h - 2 * s - 1 };
    case 4:
        return { w / 2 - s / 2 - 1, h - 2 * s - 1 };
    case 5:
        return { s + 1, h - 2 * s - 1 };
    case 6:
        return { s + 1, h / 2 - s / 2 - 1 };
    default:
        return { s + 1, s + 1 };
    }
}

Qt::CursorShape handleCursor(int position)
{
    switch (position) {
    case 0:
    case 4:
        return Qt::SizeVerCursor;
    case 2:
    case 6:
        return Qt::SizeHorCursor;
    case 1:
    case 5:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::SizeFDiagCursor;
    }
}

} // namespace

EResizeFocus::EResizeFocus(double size, int position, QGraphicsItem *parent)
    : QGraphicsRectItem(0, 0, size, size, parent)
    , m_position(position)
    , m_size(size)
{
    setBrush(Qt::black);
    setAcceptHoverEvents(true);
    hide();
}

EResizeFocus::EResizeFocus(int position, QGraphicsItem *parent)
    : EResizeFocus(6, position, parent)
{ }

void EResizeFocus::updatePos()
{
    if (!parentItem())
        return;
    const QRectF r = parentItem()->boundingRect();
    setPos(handlePlace(m_position, m_size, r.width(), r.height()));
}

void EResizeFocus::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(handleCursor(m_position));
    QGraphicsRectItem::hoverEnterEvent(event);
}

void EResizeFocus::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    QGraphicsRectItem::hoverLeaveEvent(event);
}

CDecoderItem::CDecoderItem(QGraphicsItem *parent)
    : QGraphicsWidget(parent)
{
    init();
}

CDecoderItem::CDecoderItem(const QString &name, QGraphicsItem *parent)
    : QGraphicsWidget(parent)
{
    init();
    m_name = name;
}

void CDecoderItem::init()
{
    const double scale = CMainIni::getScale();
    m_width = 100 * scale;
    m_height = 80 * scale;
    m_handleSize = 6 * scale;
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
    setAcceptDrops(true);
    setAcceptHoverEvents(true);
    // The list is not in position order: its third entry is position 7, so use position() to tell
    // handles apart. The tile owns them as child items.
    for (int position : { 0, 1, 7, 4, 3, 5, 2, 6 })
        m_handles.append(new EResizeFocus(m_handleSize, position, this));
}

void CDecoderItem::setWnd(DecoderWndInfo *wnd)
{
    if (!wnd)
        return;
    // The scene must be told before boundingRect() changes, or it keeps working with the old area.
    // A null entry is ignored above, so the attached entry can be replaced but not removed.
    prepareGeometryChange();
    m_wnd = wnd;
    m_name = wnd->name;
    m_color = kOnlineColor;
    m_width = wnd->rect.width();
    m_height = wnd->rect.height();
    setPos(wnd->rect.topLeft());
}

void CDecoderItem::setEditable(bool editable)
{
    m_editable = editable;
    update();
}

void CDecoderItem::setColor(QRgb rgb)
{
    m_color = rgb;
    update();
}

void CDecoderItem::showHandles(bool show)
{
    for (EResizeFocus *handle : std::as_const(m_handles)) {
        handle->updatePos();
        handle->setVisible(show);
    }
}

bool CDecoderItem::isOutsideWall(const QGraphicsItem *item)
{
    const QRectF r = item->sceneBoundingRect();
    for (const QPointF &corner : { r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight() }) {
        // Rounding comes first: a corner at x = -0.4 counts as 0 and is inside, one at -0.6
        // becomes -1 and is outside. The wall's edges count as inside.
        const QPoint p = corner.toPoint();
        if (p.x() < 0 || p.y() < 0 || p.x() > kWallWidth || p.y() > kWallHeight)
            return true;
    }
    return false;
}

QStringList CDecoderItem::mimeTypes() const
{
    return { QStringLiteral("application/x-qabstractitemmodeldatalist") };
}

QRectF CDecoderItem::boundingRect() const
{
    return QRectF(0, 0, m_width, m_height);
}

QPainterPath CDecoderItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void CDecoderItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(widget);
    const int s = int(m_handleSize);
    const QRect body(s, s, int(m_width - 2 * m_handleSize), int(m_height - 2 * m_handleSize));
    painter->fillRect(body, QColor::fromRgb(m_color));
    painter->setPen(Qt::white);
    painter->drawRect(body);
    painter->drawText(option->rect, Qt::AlignCenter, m_name);
    // A change of selection repaints the tile, so this call keeps the handles in step with the
    // selection and with the tile's current size.
    showHandles(isSelected() && m_editable);
}

void CDecoderItem::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    event->setAccepted(m_editable);
}

void CDecoderItem::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    event->accept();
}

void CDecoderItem::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(m_editable ? Qt::SizeAllCursor : Qt::ArrowCursor);
    QGraphicsWidget::hoverEnterEvent(event);
}

void CDecoderItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(Qt::DragLinkCursor);
    QGraphicsWidget::hoverLeaveEvent(event);
}

void CDecoderItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Outside edit mode the press is kept (so the release, which reports
    // right clicks, still comes here) but neither selects nor moves.
    if (!m_editable || event->button() != Qt::LeftButton)
        return;
    // A handle is neither movable nor selectable, so it ignores the press and the tile gets it.
    // The topmost item then shows whether a handle was hit; the parent check rules out handles of
    // an overlapping tile.
    QGraphicsItem *top = scene() ? scene()->itemAt(event->scenePos(), QTransform()) : nullptr;
    if (top && top->type() == EResizeFocus::Type && top->parentItem() == this) {
        m_pressedHandle = static_cast<EResizeFocus *>(top);
        m_resizing = 1;
    } else {
        m_pressedHandle = nullptr;
        m_resizing = 0;
    }
    m_pressPoint = event->scenePos();
    delete m_outline;
    const double s = m_handleSize;
    m_outline = new QGraphicsRectItem(s, s, m_width - 2 * s, m_height - 2 * s, this);
    // Width 0 draws a one-pixel line at any zoom and adds nothing to the bounding rectangle that
    // the wall check uses.
    QPen pen(Qt::white, 0, Qt::DotLine);
    m_outline->setPen(pen);
    m_outline->setBrush(Qt::NoBrush);
    if (m_resizing == 0)
        QGraphicsWidget::mousePressEvent(event);
}

void CDecoderItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_editable || !(event->buttons() & Qt::LeftButton) || !m_outline)
        return;
    const QPointF delta = event->scenePos() - m_pressPoint;
    const double dx = delta.x();
    const double dy = delta.y();
    const QRectF before = m_outline->rect();
    if (m_resizing && m_pressedHandle) {
        const double s = m_handleSize;
        // Each resize step starts again from the tile's size, with the press point left fixed. For
        // a tile of 100 by 80 with s = 6, dragging position 0 down by 10 gives y = 16 and h = 58,
        // so the bottom edge stays at 74.
        double x = s, y = s, w = m_width - 2 * s, h = m_height - 2 * s;
        switch (m_pressedHandle->position()) {
        case 0:
            y += dy;
            h -= dy;
            break;
        case 1:
            y += dy;
            w += dx;
            h -= dy;
            break;
        case 2:
            w += dx;
            break;
        case 3:
            w += dx;
            h += dy;
            break;
        case 4:
            h += dy;
            break;
        case 5:
            x += dx;
            w -= dx;
            h += dy;
            break;
        case 6:
            x += dx;
            w -= dx;
            break;
        default:
            x += dx;
            y += dy;
            w -= dx;
            h -= dy;
            break;
        }
        const double least = 20 * CMainIni::getScale();
        // A size that is too small leaves the last accepted outline in place. At scale 1 a width
        // of 20 passes and 19 does not.
        if (w < least || h < least)
            return;
        m_outline->setRect(x, y, w, h);
    } else {
        // A move adds each step to the current outline, so the press point must follow the pointer
        // or earlier steps would count again.
        m_outline->setRect(before.translated(dx, dy));
        m_pressPoint = event->scenePos();
    }
    if (isOutsideWall(m_outline))
        m_outline->setRect(before);
}

void CDecoderItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_editable && event->button() == Qt::LeftButton && m_outline) {
        const double s = m_handleSize;
        const QRectF r = m_outline->rect();
        const QRectF old = sceneBoundingRect();
        // Must be mapped before setPos, as the outline is in tile coordinates. With s = 6, an
        // outline at (26, 16) of 88 by 68 moves the tile by (20, 10) and keeps it 100 by 80.
        // setPos takes a scene point correctly only while the tile has no parent item.
        const QPointF place = mapToScene(QPointF(r.left() - s, r.top() - s));
        prepareGeometryChange();
        m_width = r.width() + 2 * s;
        m_height = r.height() + 2 * s;
        setPos(place);
        delete m_outline;
        m_outline = nullptr;
        if (m_resizing && scene())
            scene()->update(old);
        m_resizing = 0;
        m_pressedHandle = nullptr;
        if (m_wnd)
            m_wnd->rect = QRect(int(place.x()), int(place.y()), int(m_width), int(m_height));
        return;
    }
    // Right clicks are reported in and out of edit mode, but only once an entry is attached.
    if (event->button() == Qt::RightButton && m_wnd)
        Q_EMIT rightClicked(long(m_wnd->devID));
}

void CDecoderItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // The base handler forwards to mousePressEvent, so a left double click in edit mode also
    // starts an outline, which the following release removes.
    QGraphicsWidget::mouseDoubleClickEvent(event);
    if (m_wnd)
        Q_EMIT doubleClicked(long(m_wnd->devID));
}
