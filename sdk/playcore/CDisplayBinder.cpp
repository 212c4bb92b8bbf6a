/*
 * Carries pictures and sizes between the play thread and the host widget through one
 * DisplayShared. Sizes go one way: resize, show and hide events reach NoteSize, which stores the
 * target under the shared mutex. Pictures go the other way: a paint event moves the pending buffer
 * to shown, returns the old one to the free list and paints after the lock is released. Both
 * directions work only while the shared binder is this object, so a replaced binder goes quiet.
 */
#include "CDisplayBinder.h"

#include "DisplayShared.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace playcore {

CDisplayBinder::CDisplayBinder(QWidget *widget, std::shared_ptr<DisplayShared> shared)
    : m_widget(widget)
    , m_shared(std::move(shared))
{
    widget->installEventFilter(this);
}

void CDisplayBinder::NoteSize()
{
    if (m_widget)
        NoteSize(m_widget->isVisible());
}

void CDisplayBinder::NoteSize(bool visible)
{
    if (!m_widget)
        return;
    const qreal ratio = m_widget->devicePixelRatioF();
    // Rounded to the nearest device pixel: 101 logical pixels at a ratio of 1.5 give 151.5, stored
    // as 152.
    const QSize size = visible
        ? QSize(int(std::lround(m_widget->width() * ratio)), int(std::lround(m_widget->height() * ratio)))
        : QSize();
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (m_shared->binder == this)
        m_shared->target = size;
}

void CDisplayBinder::AskRedraw()
{
    // The callback runs with redrawMutex held, so it cannot be swapped under that lock midway, and
    // it must not take the lock itself.
    std::lock_guard<std::mutex> lock(m_shared->redrawMutex);
    if (m_shared->redraw)
        m_shared->redraw();
}

void CDisplayBinder::MarkOpaque()
{
    // An attribute the widget already had is left unmarked, so RestoreOpaque clears only what was
    // set here.
    if (m_widget && !m_markedOpaque && !m_widget->testAttribute(Qt::WA_OpaquePaintEvent)) {
        m_widget->setAttribute(Qt::WA_OpaquePaintEvent);
        m_markedOpaque = true;
    }
}

void CDisplayBinder::RestoreOpaque()
{
    if (m_widget && m_markedOpaque)
        m_widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_markedOpaque = false;
}

bool CDisplayBinder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget.data())
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        NoteSize();
        if (m_widget->isVisible())
            AskRedraw();
        break;
    case QEvent::Show:
        NoteSize(true);
        AskRedraw();
        break;
    case QEvent::Hide:
        NoteSize(false);
        break;
    case QEvent::Paint: {
        QImage picture;
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            if (m_shared->binder != this)
                return false;
            const bool fresh = m_shared->pending != nullptr;
            if (fresh) {
                if (m_shared->shown)
                    m_shared->free.push_back(m_shared->shown);
                m_shared->shown = m_shared->pending;
                m_shared->pending = nullptr;
            }
            if (!m_shared->shown)
                return false; // nothing yet: the widget paints itself
            // A reference of our own: an Unbind meanwhile may hand the buffer back.
            picture = *m_shared->shown;
            // Each picture counts once; repainting it (an overlay or the page
            // exposed again) is no new frame.
            if (fresh) {
                ++m_shared->painted;
                m_shared->paintedSize = picture.size();
            }
        }
        QPainter painter(m_widget);
        const QRect area = m_widget->rect();
        const qreal ratio = m_widget->devicePixelRatioF();
        const QSize logical(int(std::lround(picture.width() / ratio)), int(std::lround(picture.height() / ratio)));
        // One logical pixel of rounding is tolerated: in an area 640 wide, a picture 639 wide is
        // stretched to fill it, one 638 wide is centred with an offset of 1.
        if (logical.width() + 1 < area.width() || logical.height() + 1 < area.height()) {
            // A letter-boxed picture: centred on black.
            painter.fillRect(area, Qt::black);
            const QRect target(
                QPoint((area.width() - logical.width()) / 2, (area.height() - logical.height()) / 2), logical);
            painter.drawImage(target, picture);
        } else {
            painter.drawImage(area, picture);
        }
        // The event ends here; passed on, the widget's own painting would go over the picture.
        return true;
    }
    default:
        break;
    }
    return false;
}

} // namespace playcore
