/*
 * Lets the operator resize the window by dragging its border. Moves without a pressed edge set
 * m_direction and the cursor through hitTest; a press on an edge then stores the starting
 * geometry, and further moves pass through resizeByDrag until the release clears the drag state.
 * The geometry timer, while it runs, applies m_resizeRect again every second.
 */
#include "CVistrelMainBackWidget.h"

#include "core/CMainIni.h"
#include "core/VistrelLog.h"

#include <QDebug>
#include <QMouseEvent>
#include <QTimerEvent>

namespace {

// Border thickness in pixels; as zoneContains counts both borders, a zone from 0 with width 3
// takes in 0 to 3.
const int kEdge = 3;

bool zoneContains(const QRect &zone, const QPoint &p)
{
    // Both borders count.
    return zone.x() <= p.x() && p.x() <= zone.x() + zone.width() && zone.y() <= p.y()
        && p.y() <= zone.y() + zone.height();
}

} // namespace

// Mouse tracking delivers moves with no button held, which the edge cursor and m_direction depend
// on.
CVistrelMainBackWidget::CVistrelMainBackWidget(QWidget *parent, Qt::WindowFlags flags, int)
    : QWidget(parent, flags)
    , m_minimumSize(CMainIni::getMinimumSize())
{
    setMouseTracking(true);
}

// A maximised size is not saved, so the last stored normal size survives.
CVistrelMainBackWidget::~CVistrelMainBackWidget()
{
    if (!m_maximized)
        CMainIni::setWindowSize(size());
}

void CVistrelMainBackWidget::setCursorShape(int direction)
{
    switch (direction) {
    case All:
        setCursor(Qt::SizeAllCursor);
        break;
    case Left:
    case Right:
        setCursor(Qt::SizeHorCursor);
        break;
    case Top:
    case Bottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case TopLeft:
    case BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case BottomLeft:
    case TopRight:
        setCursor(Qt::SizeBDiagCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

// Sides stop kEdge short of each end to leave room for the corners. For a widget of 200 by 100,
// Right is x 197, y 3, width 3, height 94, and TopRight is 3 by 3 at x 197, y 0.
QRect CVistrelMainBackWidget::edgeZone(int direction) const
{
    const QRect r = rect();
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    switch (direction) {
    case Left:
        return QRect(x, y + kEdge, kEdge, h - 2 * kEdge);
    case Right:
        return QRect(x + w - kEdge, y + kEdge, kEdge, h - 2 * kEdge);
    case Top:
        return QRect(x + kEdge, y, w - 2 * kEdge, kEdge);
    case Bottom:
        return QRect(x + kEdge, y + h - kEdge, w - 2 * kEdge, kEdge);
    case TopLeft:
        return QRect(x, y, kEdge, kEdge);
    case BottomLeft:
        return QRect(x, y + h - kEdge, kEdge, kEdge);
    case TopRight:
        return QRect(x + w - kEdge, y, kEdge, kEdge);
    case BottomRight:
        return QRect(x + w - kEdge, y + h - kEdge, kEdge, kEdge);
    default:
        return QRect();
    }
}

// Neighbouring zones share border points, so the order decides: the highest direction value that
// matches wins.
int CVistrelMainBackWidget::hitTest(const QPoint &point) const
{
    for (int direction = BottomRight; direction >= Left; --direction) {
        if (zoneContains(edgeZone(direction), point))
            return direction;
    }
    return None;
}

// Applies the movement since m_pressPoint to m_resizeRect, then makes p the new reference, so each
// call adds only its own step.
void CVistrelMainBackWidget::resizeByDrag(const QPoint &p, int direction)
{
    const QPoint q = m_pressPoint;
    QRect &r = m_resizeRect;
    switch (direction) {
    case Left:
        // At width 800 and minimum 600, a pull of 50 to the right leaves 750 and is applied; a
        // pull of 200 would leave 600 and is refused. m_pressPoint then stays, so the drag resumes
        // once the cursor comes back far enough.
        if (m_minimumSize.width() >= r.width() + q.x() - p.x())
            return;
        // setX moves the left edge and keeps the right one, which changes the width.
        r.setX(p.x() + r.x() - q.x());
        break;
    case Right:
        r.setWidth(r.width() + p.x() - q.x());
        break;
    case BottomLeft:
        if (m_minimumSize.width() < r.width() + q.x() - p.x())
            r.setX(p.x() + r.x() - q.x());
        r.setHeight(r.height() + p.y() - q.y());
        break;
    case Bottom:
        r.setHeight(r.height() + p.y() - q.y());
        break;
    case BottomRight:
        r.setWidth(r.width() + p.x() - q.x());
        r.setHeight(r.height() + p.y() - q.y());
        break;
    default:
        m_pressPoint = p;
        return;
    }
    setGeometry(r);
    m_pressPoint = p;
}

void CVistrelMainBackWidget::startGeometryTimer()
{
    // An id of 0 means no timer runs, so repeated starts do not stack up timers.
    if (m_timerId == 0)
        m_timerId = startTimer(1000);
}

void CVistrelMainBackWidget::stopGeometryTimer()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void CVistrelMainBackWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    qCDebug(lcVistrelUi) << "timerEvent Main Rect:"
                         << "X:" << m_resizeRect.x() << "Y:" << m_resizeRect.y() << "Width:" << m_resizeRect.width()
                         << "Height:" << m_resizeRect.height();
    setGeometry(m_resizeRect);
    update();
}

void CVistrelMainBackWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Global coordinates, because the widget's own origin moves while its left edge is dragged;
    // the hit test below needs local ones.
    m_pressPoint = event->globalPosition().toPoint();
    qCDebug(lcVistrelUi) << "mouseMoveEvent 1" << m_pressPoint.x() << m_pressPoint.y();
    if (hitTest(event->position().toPoint()) != None) {
        m_pressed = true;
        m_movePoint = QPoint(0, 0);
        m_resizeRect = geometry();
    }
}

void CVistrelMainBackWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed && m_direction > None) {
        m_pressPoint = QPoint();
        m_movePoint = QPoint();
        m_resizeRect = QRect();
        m_pressed = false;
        // The cursor may now be off the edge, so direction and shape are worked out afresh.
        m_direction = hitTest(event->position().toPoint());
        setCursorShape(m_direction);
    }
    QWidget::mouseReleaseEvent(event);
}

void CVistrelMainBackWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The direction stays fixed during a drag, even when the cursor leaves the thin edge zone. A
    // maximised window takes no resize.
    if (m_pressed && m_direction > None) {
        if (!m_maximized) {
            m_movePoint = event->globalPosition().toPoint();
            resizeByDrag(m_movePoint, m_direction);
        }
    } else {
        m_direction = hitTest(event->position().toPoint());
        setCursorShape(m_direction);
    }
    QWidget::mouseMoveEvent(event);
}
