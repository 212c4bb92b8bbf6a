// Hands the fisheye render thread's pictures to the host's widget the way the
// players do: the picture is posted to the GUI thread and painted in the
// widget's own paint event (an event filter), so overlay widgets on top of it
// keep composing and the widget never becomes a native window.
//
// The render thread acquires a buffer of the widget's size, reads its
// framebuffer into it and presents it; a picture the widget has not painted
// yet when the next arrives is dropped. Pictures are kept bottom row first,
// as OpenGL reads them, and flipped when painted.
//
// Threads: BindOnGuiThread on the GUI thread; everything else from any
// thread. The resize handler runs on the GUI thread.
#pragma once

#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

class QImage;
class QWidget;

class CRenderPresenter
{
public:
    CRenderPresenter();
    // Unbind().
    ~CRenderPresenter();
    CRenderPresenter(const CRenderPresenter &) = delete;
    CRenderPresenter &operator=(const CRenderPresenter &) = delete;

    // Starts painting into the widget and notes its size. Filters installed
    // later see the widget's events first, so the presenter paints over the
    // player, which is bound before the render thread starts.
    void BindOnGuiThread(QWidget *widget);
    // Stops painting; the widget repaints without the presenter's picture.
    void Unbind();
    bool Bound() const;
    // The widget's size in device pixels; empty while none is bound.
    QSize TargetSize() const;
    // Called on the GUI thread when the bound widget changes size; null removes it.
    void SetResizeHandler(std::function<void()> handler);

    // A Format_RGBX8888 buffer of `size` that no one else uses.
    QImage *Acquire(const QSize &size);
    // Hands the buffer over to be painted (or back, when `show` is false).
    void Present(QImage *image, bool show = true);
    // Pictures painted so far, and the size of the last one.
    int64_t Painted() const;
    QSize PaintedSize() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};
