/*
 * Moves finished pictures from a rendering thread to a widget through a small pool of reused
 * buffers. A buffer goes from Acquire to Present, waits as pending, becomes shown at the next
 * paint event and returns to the free list when a newer one replaces it. Both sides meet in
 * Shared, whose mutex guards its fields and is released before painting, the resize handler or
 * filter deletion. The event filter and the presenter own Shared jointly, so a filter awaiting
 * deletion can outlive the presenter.
 */
#include "CRenderPresenter.h"

#include "CGuiThread.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <mutex>
#include <vector>

namespace {

class PresenterFilter;

// Rounds to the nearest pixel: 333 logical pixels at ratio 1.5 give 499.5, hence 500.
QSize DeviceSize(const QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    return QSize(int(std::lround(widget->width() * ratio)), int(std::lround(widget->height() * ratio)));
}

} // namespace

// An image is in one place at a time: the free list, pending, shown, or with the caller that
// acquired it. Moves between them happen under the mutex.
struct CRenderPresenter::Shared
{
    static constexpr size_t kImages = 3; // one painting, one waiting, one being drawn

    mutable std::mutex mutex;
    // The GUI-thread filter; set and cleared on the GUI thread, or cleared by
    // Unbind, which then deletes it there.
    PresenterFilter *filter = nullptr;
    QSize target;
    std::function<void()> onResize;
    // Owns the buffers; the other image pointers here only borrow from it, and entries are never
    // removed, so they stay valid.
    std::vector<std::unique_ptr<QImage>> images;
    std::vector<QImage *> free;
    QImage *pending = nullptr;
    QImage *shown = nullptr;
    // True while a repaint request is queued, so a burst of pictures posts just one.
    bool updatePosted = false;
    int64_t painted = 0;
    QSize paintedSize;
};

namespace {

class PresenterFilter : public QObject
{
public:
    PresenterFilter(QWidget *widget, std::shared_ptr<CRenderPresenter::Shared> shared)
        : m_widget(widget)
        , m_shared(std::move(shared))
    {
        widget->installEventFilter(this);
    }
    ~PresenterFilter() override
    {
        // The widget may have been destroyed first; the QPointer is then null.
        if (m_widget) {
            m_widget->removeEventFilter(this);
            m_widget->update();
        }
    }
    QWidget *Widget() const { return m_widget.data(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_widget.data())
            return false;
        if (event->type() == QEvent::Resize) {
            std::function<void()> handler;
            {
                std::lock_guard<std::mutex> lock(m_shared->mutex);
                // Unbind from another thread only schedules deletion, so a detached filter can
                // still receive events and must ignore them.
                if (m_shared->filter != this)
                    return false;
                m_shared->target = DeviceSize(m_widget);
                handler = m_shared->onResize;
            }
            // Called without the lock, because a handler that asks for TargetSize would otherwise
            // deadlock on this mutex.
            if (handler)
                handler();
            return false;
        }
        if (event->type() != QEvent::Paint)
            return false;
        QImage picture;
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            if (m_shared->filter != this)
                return false;
            if (m_shared->pending) {
                // Only a newer picture releases the shown one, so a repaint without news draws the
                // same picture again.
                if (m_shared->shown)
                    m_shared->free.push_back(m_shared->shown);
                m_shared->shown = m_shared->pending;
                m_shared->pending = nullptr;
            }
            if (!m_shared->shown)
                return false; // nothing yet: the player or the widget paints
            // QImage shares its pixels by reference count, so they stay alive during the unlocked
            // drawing even if Unbind frees the buffer and Acquire replaces its image meanwhile.
            picture = *m_shared->shown; // a reference of our own
            ++m_shared->painted;
            m_shared->paintedSize = picture.size();
        }
        QPainter painter(m_widget);
        const QRect area = m_widget->rect();
        // OpenGL's rows run bottom up.
        painter.translate(0, area.height());
        // With the shift above, y becomes height - y: at height 100, the image's first row lands
        // at the bottom edge.
        painter.scale(1, -1);
        painter.drawImage(QRect(0, 0, area.width(), area.height()), picture);
        // Consumes the event, so neither the widget's own paint code nor earlier installed filters
        // draw over the picture.
        return true;
    }

private:
    QPointer<QWidget> m_widget;
    std::shared_ptr<CRenderPresenter::Shared> m_shared;
};

} // namespace

CRenderPresenter::CRenderPresenter()
    : m_shared(std::make_shared<Shared>())
{ }

CRenderPresenter::~CRenderPresenter()
{
    Unbind();
}

void CRenderPresenter::BindOnGuiThread(QWidget *widget)
{
    // Comes before the null check, so binding null simply unbinds.
    Unbind();
    if (!widget)
        return;
    auto *filter = new PresenterFilter(widget, m_shared);
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->filter = filter;
    m_shared->target = DeviceSize(widget);
}

void CRenderPresenter::Unbind()
{
    PresenterFilter *filter = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // Taking the pointer under the lock lets just one of several concurrent callers delete the
        // filter.
        std::swap(filter, m_shared->filter);
        m_shared->target = QSize();
        if (m_shared->pending)
            m_shared->free.push_back(m_shared->pending);
        // A buffer still out with the rendering thread is not touched here; it comes back through
        // Present.
        if (m_shared->shown)
            m_shared->free.push_back(m_shared->shown);
        m_shared->pending = nullptr;
        m_shared->shown = nullptr;
    }
    if (!filter)
        return;
    // A QObject filtering a widget's events must go on the GUI thread; elsewhere its deletion is
    // queued to that thread's event loop.
    if (CGuiThread::IsCurrent())
        delete filter;
    else
        filter->deleteLater();
}

bool CRenderPresenter::Bound() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->filter != nullptr;
}

QSize CRenderPresenter::TargetSize() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->target;
}

void CRenderPresenter::SetResizeHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->onResize = std::move(handler);
}

QImage *CRenderPresenter::Acquire(const QSize &size)
{
    // TargetSize is empty while nothing is bound, so passing it straight in yields null here.
    if (size.isEmpty())
        return nullptr;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    QImage *image = nullptr;
    if (!m_shared->free.empty()) {
        image = m_shared->free.back();
        m_shared->free.pop_back();
    } else if (m_shared->images.size() < Shared::kImages) {
        m_shared->images.push_back(std::make_unique<QImage>());
        image = m_shared->images.back().get();
    } else {
        return nullptr; // all in use: skip this picture
    }
    // Reallocates only on a size change; otherwise the buffer still holds an older picture's
    // pixels, which the caller must overwrite fully.
    if (image->size() != size)
        *image = QImage(size, QImage::Format_RGBX8888);
    return image;
}

void CRenderPresenter::Present(QImage *image, bool show)
{
    if (!image)
        return;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // Without a filter no paint event would ever collect the picture, so the buffer goes
        // straight back.
        if (!show || !m_shared->filter) {
            m_shared->free.push_back(image);
            return;
        }
        if (m_shared->pending)
            m_shared->free.push_back(m_shared->pending); // not painted in time: dropped
        m_shared->pending = image;
        post = !m_shared->updatePosted;
        m_shared->updatePosted = true;
    }
    if (!post)
        return;
    // The queued call must not keep the state alive once the presenter and its filter are gone.
    std::weak_ptr<Shared> weak = m_shared;
    CGuiThread::Post([weak]() {
        const std::shared_ptr<Shared> shared = weak.lock();
        if (!shared)
            return;
        QWidget *widget = nullptr;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            // Cleared before the repaint is requested, so a picture presented from now on posts
            // its own request.
            shared->updatePosted = false;
            if (shared->filter)
                widget = shared->filter->Widget();
        }
        if (widget)
            widget->update();
    });
}

int64_t CRenderPresenter::Painted() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->painted;
}

QSize CRenderPresenter::PaintedSize() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->paintedSize;
}
