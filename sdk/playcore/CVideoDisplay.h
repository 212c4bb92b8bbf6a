// Hands a port's pictures to the host's window and lets the window paint them.
//
// The window handle a host gives is the address of its QWidget. It is looked
// up once among the application's widgets on the GUI thread (never
// dereferenced before that), then followed through a QPointer; winId() is
// never called, so overlay widgets on top keep composing. A binder object in
// the GUI thread filters the widget's events: it keeps the widget's size for
// the play thread and paints the newest picture in the widget's own paint
// event.
//
// The play thread takes a reusable buffer of the window's size, draws into
// it and presents it. A picture that the window has not painted yet when the
// next one arrives is dropped, so a slow painter never makes the player queue.
// A hidden window has no target size, so nothing is drawn for it; when it
// shows again or changes size the redraw handler asks for the picture anew.
// While it shows a picture the window is marked opaque, so Qt paints nothing
// under it.
//
// Thread-safe; Bind and Unbind may be called from any thread and take effect
// on the GUI thread a moment later.
#pragma once

#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

class QImage;

namespace playcore {

struct DisplayShared;

class CVideoDisplay
{
public:
    CVideoDisplay();
    ~CVideoDisplay(); // Unbind()
    CVideoDisplay(const CVideoDisplay &) = delete;
    CVideoDisplay &operator=(const CVideoDisplay &) = delete;

    void Bind(uintptr_t hwnd);
    // Forgets the window; it repaints without the player's picture.
    void Unbind();
    uintptr_t Window() const;
    // The window's size in device pixels; empty while none is bound or it is hidden.
    QSize TargetSize() const;
    // Called on the GUI thread when the window wants its picture drawn again
    // (it shows, or its size changes). Null removes it; once that returns,
    // the old handler is not running and never runs again.
    void SetRedrawHandler(std::function<void()> handler);

    // Play thread: a Format_RGB32 buffer of `size` that no one else uses.
    QImage *Acquire(const QSize &size);
    // Play thread: hands the buffer over (or back, when `show` is false).
    void Present(QImage *image, bool show = true);
    // Paints the current picture again.
    void Refresh();
    // Drops the picture waiting to be painted.
    void DropPending();
    // Frees the picture buffers (the next Acquire makes new ones); only
    // while no play thread draws, as the port closes.
    void FreePictures();

    void ResetCounters();
    int64_t Painted() const;
    QSize PaintedSize() const;
    int64_t Dropped() const;

private:
    std::shared_ptr<DisplayShared> m_shared;
};

} // namespace playcore
