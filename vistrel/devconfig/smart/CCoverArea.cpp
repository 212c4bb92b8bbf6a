/*
 * Turns mouse input over a framed child widget into moves and resizes within a fixed limit.
 * Hovering without a button runs hitTest, which stores the zone and the cursor shape; a press
 * records only the starting point and geometry, and later mouse moves choose dragMove or
 * dragResize by the stored shape. Each step of a drag is worked out from the state at the press,
 * not from the previous step, so clamping does not add up. A release clears the shape, and the
 * next hover sets it again.
 */
#include "CCoverArea.h"

#include "core/CMainIni.h"
#include "ui/ScaledPixels.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

CCoverArea::CCoverArea(const QRect &limit, QWidget *parent, int, const QString &text)
    : QWidget(parent)
    , m_limit(limit)
{
    // Without tracking, Qt sends move events only while a button is held, and hitTest could not
    // choose the zone before a press.
    setMouseTracking(true);
    setObjectName(QStringLiteral("CCoverArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The label is not added to the layout; resizeEvent puts it in place.
    m_label = new QLabel(text, this);
    m_label->setStyleSheet(QStringLiteral("QLabel{background:transparent;}"));
    m_label->adjustSize();
    setAttribute(Qt::WA_TranslucentBackground);
    const int side = scaledPixels(100);
    setGeometry(limit.left(), limit.top(), side, side);
}

QString CCoverArea::text() const
{
    return m_label->text();
}

void CCoverArea::onClose()
{
    close();
}

void CCoverArea::hitTest(const QPointF &pos, int w, int h, int *zone, int *shape)
{
    // The grab margin grows with the interface scale. At scale 1 and width 100, x up to 3 is the
    // left edge and x from 97 the right one.
    const double m = 3.0 * double(CMainIni::getScale());
    const double x = pos.x();
    const double y = pos.y();
    const bool left = x <= m;
    const bool right = x >= w - m;
    const bool top = y <= m;
    const bool bottom = y >= h - m;
    // Sides are tested before corners with inclusive bounds, so at scale 1 the point (3, 3)
    // belongs to the left side.
    if ((left || right) && y >= m && y <= h - m) {
        *zone = left ? Left : Right;
        *shape = Qt::SizeHorCursor;
    } else if ((top || bottom) && x >= m && x <= w - m) {
        *zone = top ? Top : Bottom;
        *shape = Qt::SizeVerCursor;
    } else if (right && bottom) {
        *zone = BottomRight;
        *shape = Qt::SizeFDiagCursor;
    } else if (left && bottom) {
        *zone = BottomLeft;
        *shape = Qt::SizeBDiagCursor;
    } else if (right && top) {
        *zone = TopRight;
        *shape = Qt::SizeBDiagCursor;
    } else {
        // The inside, and the top-left corner too: it has no handle.
        *zone = Move;
        *shape = Qt::SizeAllCursor;
    }
}

void CCoverArea::mousePressEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_pressed = true;
    m_pressPosition = pos();
    // Global coordinates, because the widget moves under the pointer and local ones would shift
    // with it.
    m_pressPoint = event->globalPosition().toPoint();
    m_startGeometry = geometry();
    QWidget::mousePressEvent(event);
}

void CCoverArea::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    setCursor(Qt::ArrowCursor);
    m_cursorShape = 0;
    m_startGeometry = geometry();
    QWidget::mouseReleaseEvent(event);
}

void CCoverArea::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed) {
        const QPoint delta = event->globalPosition().toPoint() - m_pressPoint;
        // The shape cannot change during a drag, since hitTest runs only while nothing is pressed.
        if (m_cursorShape == Qt::SizeAllCursor)
            dragMove(delta);
        else
            dragResize(delta);
    } else {
        hitTest(event->position(), width(), height(), &m_zone, &m_cursorShape);
        setCursor(Qt::CursorShape(m_cursorShape));
    }
    QWidget::mouseMoveEvent(event);
}

void CCoverArea::leaveEvent(QEvent *event)
{
    // Only the visible cursor is reset; zone and shape stay as the last hit test left them.
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void CCoverArea::resizeEvent(QResizeEvent *event)
{
    const int offset = scaledPixels(2);
    m_label->move(offset, offset);
    QWidget::resizeEvent(event);
}

void CCoverArea::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends the painter before the base class handles the event.
        QPainter painter(this);
        painter.setPen(QColor(0, 240, 0, 255));
        const int w = width();
        const int h = height();
        // The last visible column and row are w - 1 and h - 1; a line at w or h would fall outside
        // the widget.
        painter.drawLine(0, 0, w - 1, 0);
        painter.drawLine(0, 0, 0, h - 1);
        painter.drawLine(w - 1, 0, w - 1, h - 1);
        painter.drawLine(0, h - 1, w - 1, h - 1);
    }
    QWidget::paintEvent(event);
}

void CCoverArea::dragMove(const QPoint &delta)
{
    QPoint p = m_pressPosition + delta;
    if (p.x() < m_limit.left())
        p.setX(m_limit.left());
    if (p.y() < m_limit.top())
        p.setY(m_limit.top());
    // QRect::right() is left + width - 1. With a limit spanning x 10 to 639 and an area 100 wide,
    // x stops at 539.
    if (p.x() + width() > m_limit.right())
        p.setX(m_limit.right() - width());
    if (p.y() + height() > m_limit.bottom())
        p.setY(m_limit.bottom() - height());
    move(p);
}

void CCoverArea::dragResize(const QPoint &d)
{
    const QRect &s = m_startGeometry;
    const QRect &l = m_limit;
    int left = s.left();
    int top = s.top();
    int width = s.width();
    int height = s.height();
    // Each edge: the limit first, then the minimum size.
    auto leftEdge = [&] {
        // Position and width change together so that the right edge stays put: left 100 and width
        // 100 dragged by 20 give 120 and 80.
        left = s.left() + d.x();
        width = s.width() - d.x();
        if (left < l.left()) {
            left = l.left();
            width = s.right() - l.left();
        }
    };
    auto rightEdge = [&] {
        width = s.width() + d.x();
        if (s.left() + width > l.right())
            width = l.right() - s.left();
    };
    auto topEdge = [&] {
        top = s.top() + d.y();
        height = s.height() - d.y();
        if (top < l.top()) {
            top = l.top();
            height = s.bottom() - l.top();
        }
    };
    auto bottomEdge = [&] {
        height = s.height() + d.y();
        if (s.top() + height > l.bottom())
            height = l.bottom() - s.top();
    };
    switch (m_zone) {
    case Left:
        leftEdge();
        break;
    case Right:
        rightEdge();
        break;
    case Top:
        topEdge();
        break;
    case Bottom:
        bottomEdge();
        break;
    case BottomLeft:
        leftEdge();
        bottomEdge();
        break;
    case BottomRight:
        rightEdge();
        bottomEdge();
        break;
    case TopRight:
        topEdge();
        rightEdge();
        break;
    // Move has no edge to drag, so the geometry is kept.
    default:
        return;
    }
    // For example, left 100 and width 100 dragged by 90 at the left edge give left 190 and width
    // 10. The width is raised to 25 here, and left is then pulled back to 199 - 25 = 174.
    width = std::max(width, kMinimumSize);
    height = std::max(height, kMinimumSize);
    // An edge dragged past the opposite one stops short of it.
    if (m_zone == Left || m_zone == BottomLeft)
        left = std::min(left, s.right() - kMinimumSize);
    if (m_zone == Top || m_zone == TopRight)
        top = std::min(top, s.bottom() - kMinimumSize);
    setGeometry(left, top, width, height);
}
