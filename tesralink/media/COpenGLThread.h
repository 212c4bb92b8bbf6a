// The fisheye render thread of one decode channel: draws the decoded YUV
// frames through the fisheye renderer (Faskel), applying the lens values and
// display rectangles of the stream's information frames and the operator's
// gestures from the host widget. It renders into a framebuffer object of its
// own OpenGL context and hands each picture to the host widget, which paints
// it in its paint event (CRenderPresenter); the widget never gets a native
// window. The same class answers whether this machine's OpenGL is good
// enough (a shading language of 1.50 or later); the library asks once per
// process.
//
// A channel creates its thread on the first decoded frame and resets it at
// once; the thread stays idle until an information frame with a fisheye type
// starts it, and a later frame without one stops it again (the player then
// paints again).
//
// Traps:
// - Only the render loop draws; everything else queues a command.
// - SetYUV420P and OnInfoFrame run on the player's thread, the two slots
//   directly on the host widget's (GUI) thread; setVRFishType is emitted on
//   the render thread.
// - StopRender waits until the loop has ended, and the destructor calls it,
//   so the object is never destroyed while its thread runs. The loop waits
//   only for its commands and, interruptibly, for the GUI thread, so
//   stopping it never blocks for long.
// - The loop asks the GUI thread for its offscreen surface and the widget
//   binding: without a running GUI event loop it starts no renderer.
// - Once started, delete the object on the GUI thread (the gestures arrive
//   there): move it there and use deleteLater from other threads.
#pragma once

#include <QMutex>
#include <QSize>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>

class CRenderPresenter;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

class COpenGLThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int kInfoFrameSize = 40; // information frame of kind 4
    static constexpr int kRectFrameSize = 64; // rectangle frame of kind 8
    static constexpr int kMaxRects = 7; // rectangles a rectangle frame can hold
    static constexpr int kInfoFisheye = 4;
    static constexpr int kInfoRects = 8;

    // Render loop commands.
    enum Command {
        CMD_CREATE = 0,
        CMD_RESIZE = 1,
        CMD_DRAW_FRAME = 2,
        CMD_DRAW = 3,
        CMD_FISHEYE_INFO = 4,
        CMD_DISPLAY_RECTS = 5,
        CMD_RELEASE = 6,
    };

    // Gesture kinds of onVRMouseEventType.
    enum Gesture { GESTURE_DOWN = 0, GESTURE_UP = 1, GESTURE_MOVE = 2, GESTURE_FLING = 3, GESTURE_PINCH = 4 };

    COpenGLThread(int port, uintptr_t hwnd, QObject *parent = nullptr);
    // StopRender, then Reset.
    ~COpenGLThread() override;

    // Tries a context on an offscreen surface (made on the GUI thread); no
    // context, no GLEW or a shading language below 1.50 answers false. The
    // machine's answer is found once per process and then reused.
    bool isOpenGLSupported();
    // The shading-language rule: the first four characters of the version
    // text compare as text with "1.50" or greater.
    static bool IsShadingLanguageSupported(const char *version);

    // Keeps the window and starts the loop; 1.
    int StartRender(int reserved, uintptr_t hwnd);
    // Ends the loop (releasing the renderer with its context) and waits until
    // it has ended; 1.
    int StopRender(int reserved);
    // Empties the queue and forgets the fisheye information; 1.
    int Reset();

    // An information frame of the channel's player (kind 4 lens values, kind 8
    // display rectangles; `length` bytes at `data`); frames of other ports are
    // ignored.
    void OnInfoFrame(int port, int length, int kind, const unsigned char *data, int reserved);
    // A decoded frame: packed I420 data, its size, width and height; the two
    // last values are not used.
    void SetYUV420P(
        int port, intptr_t data, intptr_t size, intptr_t width, intptr_t height, intptr_t value5, intptr_t value6);

    int GetPort() const { return m_port; }
    // True while a renderer exists.
    bool HasRenderer();
    // The renderer's type (0 fisheye, 1 panoramic), or -1 without a renderer.
    int RendererType();
    // Pictures the host widget has painted, and the size of the last one
    // (the widget's in device pixels).
    int64_t PaintedPictures() const;
    QSize PaintedPictureSize() const;

Q_SIGNALS:
    // Fisheye type (0 none, 1 or 2 fisheye, 3 panoramic), camera mount and shape.
    void setVRFishType(int fishType, int mount, int shape);
    void sig_setVRMountAndShapeType(int mount, int shape);

public Q_SLOTS:
    // Connected directly: run on the host widget's thread.
    void onSetVRMountAndShapeType(int nMount, int nShape);
    // Gestures: 0 down, 1 up, 2 move, 3 fling (value: the gesture's duration
    // in ms), 4 pinch (value above 0 zooms in).
    void onVRMouseEventType(int kind, int x, int y, int value);

protected:
    void run() override;

private:
    using Clock = std::chrono::steady_clock;

    // Loop thread.
    int TakeCommand();
    bool PrepareSurface();
    void CreateRenderer();
    void *MakeRenderer(); // null on failure
    void ResizeRenderer();
    void ApplyFisheyeInfo();
    void ApplyDisplayRects();
    void Draw();
    void ReleaseGl();

    // Any thread.
    void Queue(int command);
    void ClearQueue();
    bool WaitForCommandsOr(int ms); // loop thread: false when stopped meanwhile

    const int m_port;
    std::atomic<uintptr_t> m_hWnd { 0 };
    std::atomic<bool> m_stop { true };

    // Guards the renderer handle against its release while the decode and
    // GUI threads call it. Faskel never calls back, so calls under it are safe.
    QMutex m_rendererMutex;
    void *m_renderer = nullptr;

    // Loop thread only (the surface is made and deleted on the GUI thread).
    QOffscreenSurface *m_surface = nullptr;
    QOpenGLContext *m_context = nullptr;
    QOpenGLFramebufferObject *m_fbo = nullptr;
    QSize m_windowSize;
    std::shared_ptr<CRenderPresenter> m_presenter;

    QMutex m_commandMutex;
    QWaitCondition m_commandReady;
    // Everything below is guarded by m_commandMutex.
    std::deque<int> m_commands;
    unsigned char m_fishInfo[kInfoFrameSize] = {};
    unsigned char m_rectFrame[kRectFrameSize] = {};
    bool m_setupWaiting = false; // the loop waits for the GUI thread's answer
    bool m_setupAnswered = false;
    QOffscreenSurface *m_setupSurface = nullptr;
    Clock::time_point m_animateUntil;
};
