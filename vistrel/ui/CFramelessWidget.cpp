/*
 * Lets the mouse move and resize a frameless widget inside a fixed rectangle. While no button is
 * held, hitTest sets the edge and cursor under the pointer; a press then records the starting
 * geometry, and further moves either shift or resize the widget from that start. The cursor shape
 * is therefore state as well as display: the four-way cursor means move, the others resize.
 */
#include "CFramelessWidget.h"

#include "CSkinManager.h"

#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>

namespace {

const int kMargin = 3;
const int kMinimum = 25;

} // namespace

CFramelessWidget::CFramelessWidget(const QRect &bounds, QWidget *parent, bool closeButton)
    : QWidget(parent)
    , m_bounds(bounds)
{
    // Without tracking, Qt sends moves only while a button is held, and the edge would not be
    // known at the press.
    setMouseTracking(true);
    if (closeButton) {
        m_closeButton = new QToolButton(this);
        m_closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_closeButton->setFixedSize(20, 20);
        m_closeButton->setStyleSheet(
            QStringLiteral("QToolButton{border:0px;border-image:url(%1/icons/sys_cls.png)}").arg(skinPath()));
        connect(m_closeButton, &QToolButton::clicked, this, &CFramelessWidget::onClose);
    }
    setGeometry(bounds.left(), bounds.top(), 100, 100);
}

// For a 100 x 100 widget the right zone starts at x = 97, so (99, 50) is the right edge and (99,
// 99) the bottom right corner. The top left corner, such as (1, 1), matches no test and counts as
// the body, which moves the widget.
CFramelessWidget::Hit CFramelessWidget::hitTest(const QPoint &pos) const
{
    const int x = pos.x();
    const int y = pos.y();
    const int w = width();
    const int h = height();
    const bool nearLeft = x <= kMargin;
    const bool nearRight = x >= w - kMargin;
    const bool nearTop = y <= kMargin;
    const bool nearBottom = y >= h - kMargin;
    if ((nearLeft || nearRight) && y >= kMargin && y <= h - kMargin)
        return { nearLeft ? EdgeLeft : EdgeRight, Qt::SizeHorCursor };
    if ((nearTop || nearBottom) && x >= kMargin && x <= w - kMargin)
        return { nearTop ? EdgeTop : EdgeBottom, Qt::SizeVerCursor };
    if (nearRight && nearBottom)
        return { EdgeBottomRight, Qt::SizeFDiagCursor };
    if ((nearLeft && nearBottom) || (nearRight && nearTop))
        return { nearLeft && nearBottom ? EdgeBottomLeft : EdgeTopRight, Qt::SizeBDiagCursor };
    return { EdgeNone, Qt::SizeAllCursor };
}

void CFramelessWidget::onClose()
{
    close();
}

void CFramelessWidget::mousePressEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_pressed = true;
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressPos = pos();
    // Drags are computed from this start, not from the previous step, so being stopped at a bound
    // adds no drift when the pointer comes back.
    m_pressGeometry = geometry();
    QWidget::mousePressEvent(event);
}

void CFramelessWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    setCursor(Qt::ArrowCursor);
    m_cursorShape = Qt::ArrowCursor;
    m_pressGeometry = geometry();
    QWidget::mouseReleaseEvent(event);
}

void CFramelessWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed) {
        const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
        if (m_cursorShape == Qt::SizeAllCursor)
            moveByDrag(delta);
        else
            resizeByDrag(delta);
    } else {
        // Runs only between drags, so a drag keeps its edge even when the pointer strays from it.
        const Hit hit = hitTest(event->position().toPoint());
        m_cursorShape = hit.cursor;
        m_edge = hit.edge;
        setCursor(hit.cursor);
    }
    QWidget::mouseMoveEvent(event);
}

void CFramelessWidget::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void CFramelessWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_closeButton)
        m_closeButton->move(0, 0);
}

void CFramelessWidget::moveByDrag(const QPoint &delta)
{
    QPoint p = m_pressPos + delta;
    if (p.x() < m_bounds.left())
        p.setX(m_bounds.left());
    if (p.y() < m_bounds.top())
        p.setY(m_bounds.top());
    // QRect::right() is left + width - 1: in bounds 800 wide from 0 it is 799, so a widget 100
    // wide stops at x = 699. These checks come last and win over the left and top ones if the
    // widget is larger than the bounds.
    if (p.x() + width() > m_bounds.right())
        p.setX(m_bounds.right() - width());
    if (p.y() + height() > m_bounds.bottom())
        p.setY(m_bounds.bottom() - height());
    move(p);
}

void CFramelessWidget::resizeByDrag(const QPoint &delta)
{
    const QRect &g = m_pressGeometry;
    const QRect &b = m_bounds;
    const int dx = delta.x();
    const int dy = delta.y();
    int x = g.left();
    int y = g.top();
    int w = g.width();
    int h = g.height();

    // Left-side edges: the left edge follows the mouse, stopped by the bounds
    // and, at the minimum width, at Gr - 25.
    auto dragLeft = [&]() {
        // From a start of x = 200 and width 100, dx = -30 gives x = 170 and width 130, so the
        // right edge stays put.
        x = g.left() + dx;
        w = g.width() - dx;
        if (x < b.left()) {
            x = b.left();
            w = g.right() - b.left();
        }
    };
    auto dragTop = [&]() {
        y = g.top() + dy;
        h = g.height() - dy;
        if (y < b.top()) {
            y = b.top();
            h = g.bottom() - b.top();
        }
    };
    auto dragRight = [&]() {
        w = g.width() + dx;
        // With left at 200 and the bound at 799, the width is cut to 599.
        if (g.left() + w > b.right())
            w = b.right() - g.left();
    };
    auto dragBottom = [&]() {
        h = g.height() + dy;
        if (g.top() + h > b.bottom())
            h = b.bottom() - g.top();
    };

    switch (m_edge) {
    case EdgeLeft:
        dragLeft();
        // Limiting the width alone would let the left edge run on and push the widget right. From
        // x = 200 and width 100, dx = 90 gives x = 290 and width 10, which become 274 and 25.
        x = std::min(x, g.right() - kMinimum);
        w = std::max(w, kMinimum);
        break;
    case EdgeRight:
        dragRight();
        w = std::max(w, kMinimum);
        break;
    case EdgeTop:
        dragTop();
        h = std::max(h, kMinimum);
        y = std::min(y, g.bottom() - kMinimum);
        break;
    case EdgeBottom:
        dragBottom();
        h = std::max(h, kMinimum);
        break;
    case EdgeBottomLeft:
        dragLeft();
        dragBottom();
        w = std::max(w, kMinimum);
        h = std::max(h, kMinimum);
        // The top edge is fixed in this case, so the minimum height needs no matching change of y.
        x = std::min(x, g.right() - kMinimum);
        break;
    case EdgeBottomRight:
        dragRight();
        dragBottom();
        w = std::max(w, kMinimum);
        h = std::max(h, kMinimum);
        break;
    case EdgeTopRight:
        dragTop();
        dragRight();
        w = std::max(w, kMinimum);
        h = std::max(h, kMinimum);
        y = std::min(y, g.bottom() - kMinimum);
        break;
    default:
        return;
    }
    // Position and size go in together, so a left or top drag shows no step with one of them
    // changed alone.
    setGeometry(x, y, w, h);
}
