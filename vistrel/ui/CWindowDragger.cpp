/*
 * Watches one window's mouse events and turns a left-button drag on an uncovered spot into a move
 * of that window. A press either hands the move to the window system or stores the grab offset and
 * sets m_movingByHand; later move events apply the offset until a release clears the flag.
 */
#include "CWindowDragger.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

CWindowDragger::CWindowDragger(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool CWindowDragger::isDragSpot(const QPoint &pos) const
{
    return m_window->rect().contains(pos) && !m_window->childAt(pos);
}

bool CWindowDragger::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_movingByHand = false;
        if (mouse->button() != Qt::LeftButton || !isDragSpot(mouse->position().toPoint()))
            return false;
        QWindow *handle = m_window->windowHandle();
        if (handle && handle->startSystemMove())
            return true;
        m_movingByHand = true;
        // Grabbed at (500, 300) with the window at (400, 250), the offset is (100, 50); a pointer
        // at (520, 310) then puts the window at (420, 260).
        m_dragOffset = mouse->globalPosition().toPoint() - m_window->pos();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_movingByHand || !(mouse->buttons() & Qt::LeftButton))
            return false;
        m_window->move(mouse->globalPosition().toPoint() - m_dragOffset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_movingByHand = false;
        return false;
    default:
        return false;
    }
}
