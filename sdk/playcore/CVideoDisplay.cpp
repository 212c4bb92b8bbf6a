#include "CVideoDisplay.h"

#include "CDisplayBinder.h"
#include "DisplayShared.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

#include <chrono>

namespace playcore {

namespace {

// Runs `job` on the GUI thread: at once when already there, else queued.
// False without an application with widgets.
template <typename Job> bool OnGuiThread(Job &&job)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !qobject_cast<QApplication *>(app))
        return false;
    if (QThread::currentThread() == app->thread()) {
        job();
        return true;
    }
    return QMetaObject::invokeMethod(app, std::forward<Job>(job), Qt::QueuedConnection);
}

QWidget *FindWidget(uintptr_t hwnd)
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (reinterpret_cast<uintptr_t>(widget) == hwnd)
            return widget;
    }
    return nullptr;
}

// GUI thread: takes the binder off its widget, lets the widget repaint itself and deletes it.
void DropBinder(CDisplayBinder *binder)
{
    if (!binder)
        return;
    if (QWidget *widget = binder->Widget()) {
        widget->removeEventFilter(binder);
        binder->RestoreOpaque();
        widget->update();
    }
    delete binder;
}

// GUI thread: has the window paint the newest picture.
void RefreshNow(const std::shared_ptr<DisplayShared> &shared)
{
    CDisplayBinder *binder = nullptr;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->updatePosted = false;
        binder = shared->binder;
    }
    // The binder lives on this thread and is deleted only here.
    if (binder && binder->Widget()) {
        binder->MarkOpaque();
        binder->Widget()->update();
    }
}

// The displays with a picture for the GUI thread. One queued job paints all
// that are waiting when it runs, so the GUI thread wakes once for many
// windows, and Qt paints their updates in one pass. A call that has not run
// for a second is posted anew (it may have gone with its application). Never
// destroyed: a play thread may still present while static objects go.
struct RefreshQueue
{
    using Clock = std::chrono::steady_clock;

    std::mutex mutex;
    std::vector<std::weak_ptr<DisplayShared>> waiting;
    bool posted = false;
    Clock::time_point postedAt;
};

RefreshQueue &Queue()
{
    static RefreshQueue *queue = new RefreshQueue;
    return *queue;
}

void RunRefreshes()
{
    RefreshQueue &queue = Queue();
    std::vector<std::weak_ptr<DisplayShared>> batch;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        batch.swap(queue.waiting);
        queue.posted = false;
    }
    for (const std::weak_ptr<DisplayShared> &weak : batch) {
        if (const std::shared_ptr<DisplayShared> shared = weak.lock())
            RefreshNow(shared);
    }
}

// Under the mutex: every picture back to the free list.
void ReleasePictures(DisplayShared &shared)
{
    if (shared.pending)
        shared.free.push_back(shared.pending);
    if (shared.shown)
        shared.free.push_back(shared.shown);
    shared.pending = nullptr;
    shared.shown = nullptr;
}

} // namespace

CVideoDisplay::CVideoDisplay()
    : m_shared(std::make_shared<DisplayShared>())
{ }

CVideoDisplay::~CVideoDisplay()
{
    SetRedrawHandler(nullptr);
    Unbind();
}

void CVideoDisplay::SetRedrawHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(m_shared->redrawMutex);
    m_shared->redraw = std::move(handler);
}

void CVideoDisplay::Bind(uintptr_t hwnd)
{
    if (!hwnd)
        return;
    CDisplayBinder *old = nullptr;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (m_shared->hwnd == hwnd)
            return;
        old = m_shared->binder;
        m_shared->binder = nullptr;
        m_shared->hwnd = hwnd;
        m_shared->target = QSize();
        generation = ++m_shared->generation;
        ReleasePictures(*m_shared);
    }
    std::shared_ptr<DisplayShared> shared = m_shared;
    OnGuiThread([shared, hwnd, generation, old]() {
        DropBinder(old);
        QWidget *widget = FindWidget(hwnd);
        if (!widget)
            return; // not a widget of this application: nothing is shown
        auto *binder = new CDisplayBinder(widget, shared);
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->generation != generation) {
                widget->removeEventFilter(binder); // bound elsewhere meanwhile
                delete binder;
                return;
            }
            shared->binder = binder;
        }
        binder->NoteSize();
    });
}

void CVideoDisplay::Unbind()
{
    CDisplayBinder *old = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (!m_shared->hwnd && !m_shared->binder)
            return;
        old = m_shared->binder;
        m_shared->binder = nullptr;
        m_shared->hwnd = 0;
        m_shared->target = QSize();
        ++m_shared->generation;
        ReleasePictures(*m_shared);
    }
    if (old)
        OnGuiThread([old]() { DropBinder(old); });
}

uintptr_t CVideoDisplay::Window() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->hwnd;
}

QSize CVideoDisplay::TargetSize() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->binder ? m_shared->target : QSize();
}

void CVideoDisplay::FreePictures()
{
    // The window paints its own reference of the picture: a paint under way
    // keeps its pixels.
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->pending = nullptr;
    m_shared->shown = nullptr;
    m_shared->free.clear();
    m_shared->images.clear();
}

QImage *CVideoDisplay::Acquire(const QSize &size)
{
    QImage *image = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        auto &free = m_shared->free;
        for (auto it = free.begin(); it != free.end(); ++it) {
            if ((*it)->size() == size) {
                image = *it;
                free.erase(it);
                break;
            }
        }
        if (!image && m_shared->images.size() < DisplayShared::kImages) {
            m_shared->images.push_back(std::make_unique<QImage>());
            image = m_shared->images.back().get();
        }
        if (!image && !free.empty()) {
            image = free.back();
            free.pop_back();
        }
        if (!image && m_shared->pending) {
            // The window has not painted the last picture: the newer one replaces it.
            image = m_shared->pending;
            m_shared->pending = nullptr;
            ++m_shared->dropped;
        }
    }
    if (image && image->size() != size)
        *image = QImage(size, QImage::Format_RGB32);
    if (image && image->isNull()) {
        Present(image, false);
        return nullptr;
    }
    return image;
}

void CVideoDisplay::Present(QImage *image, bool show)
{
    if (!image)
        return;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (!show || !m_shared->binder) {
            m_shared->free.push_back(image);
            return;
        }
        if (m_shared->pending) {
            m_shared->free.push_back(m_shared->pending);
            ++m_shared->dropped;
        }
        m_shared->pending = image;
        const auto now = std::chrono::steady_clock::now();
        post = !m_shared->updatePosted || now - m_shared->updatePostedAt >= DisplayShared::kRepost;
        if (post) {
            m_shared->updatePosted = true;
            m_shared->updatePostedAt = now;
        }
    }
    if (post)
        Refresh();
}

void CVideoDisplay::Refresh()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread() && qobject_cast<QApplication *>(app)) {
        RefreshNow(m_shared);
        return;
    }
    RefreshQueue &queue = Queue();
    const RefreshQueue::Clock::time_point now = RefreshQueue::Clock::now();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.waiting.push_back(m_shared);
        if (queue.posted && now - queue.postedAt < DisplayShared::kRepost)
            return; // the job on its way takes this one too
        queue.posted = true;
        queue.postedAt = now;
    }
    if (!OnGuiThread(&RunRefreshes)) {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.waiting.clear();
        queue.posted = false;
    }
}

void CVideoDisplay::DropPending()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    if (m_shared->pending) {
        m_shared->free.push_back(m_shared->pending);
        m_shared->pending = nullptr;
        m_shared->updatePosted = false;
    }
}

void CVideoDisplay::ResetCounters()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->painted = 0;
    m_shared->dropped = 0;
    m_shared->paintedSize = QSize();
}

int64_t CVideoDisplay::Painted() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->painted;
}

QSize CVideoDisplay::PaintedSize() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->paintedSize;
}

int64_t CVideoDisplay::Dropped() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->dropped;
}

} // namespace playcore
