// The fisheye render thread of one decode channel: owns an OpenGL context on
// the host window and draws the decoded YUV frames through the fisheye
// renderer (Faskel), applying the lens values and display rectangles of the
// stream's information frames and the operator's gestures from the host widget.
// The same class answers whether this machine's OpenGL is good enough
// (shading language 1.50 or later); the library asks once per process with a
// temporary object that is never started.
//
// A channel creates its thread on the first decoded frame and resets it at
// once; the thread stays idle until an information frame with a fisheye type
// starts it, and a later frame without one stops it again.
//
// Traps: only the render loop draws; everything else queues a command.
// SetYUV420P runs on the player's decode thread, the two slots directly on the
// host widget's thread. setVRFishType is emitted on the render thread. The
// window handle is the host QWidget's address: never ask it for a native window.
#pragma once

#include <QMutex>
#include <QRect>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <deque>

class QOpenGLContext;
class QSurface;

class COpenGLThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int kInfoFrameSize = 40; // information frame of kind 4
    static constexpr int kRectFrameSize = 64; // rectangle frame of kind 8
    static constexpr int kMaxRects = 7; // rectangles a rectangle frame can hold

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

    COpenGLThread(int port, uintptr_t hwnd, QObject *parent = nullptr);
    // Stops the loop and releases the renderer and the context.
    ~COpenGLThread() override;

    // Tries a temporary context on the window; no context, no GLEW or a
    // shading language below 1.50 answers false.
    bool isOpenGLSupported();
    // Keeps the window and starts the loop; 1.
    int StartRender(int reserved, uintptr_t hwnd);
    // Queues the release and waits at most 100 ms for the loop; 1.
    int StopRender(int reserved);
    // Empties the queue, forgets the fisheye information and drops the context; 1.
    int Reset();

    // An information frame of the channel's player (kind 4 lens values, kind 8
    // display rectangles); frames of other ports are ignored.
    void OnInfoFrame(int port, int value, int kind, const unsigned char *data, int value2);
    // A decoded frame's textures; the renderer uses the first four values.
    void SetYUV420P(int port, intptr_t texture1, intptr_t texture2, intptr_t texture3, intptr_t texture4,
        intptr_t value5, intptr_t value6);

Q_SIGNALS:
    // Fisheye type (0 none, 1 or 2 fisheye, 3 panoramic), camera mount and shape.
    void setVRFishType(int fishType, int mount, int shape);
    void sig_setVRMountAndShapeType(int mount, int shape);

public Q_SLOTS:
    // Connected directly: runs on the host widget's thread.
    void onSetVRMountAndShapeType(int nMount, int nShape);
    // Gestures: 0 down, 1 up, 2 move, 3 fling (value: duration), 4 pinch (value > 0 zooms in).
    void onVRMouseEventType(int kind, int x, int y, int value);

protected:
    void run() override;

private:
    int m_port = 0;
    std::atomic<bool> m_stop { true };
    void *m_renderer = nullptr;
    uintptr_t m_hWnd = 0;
    QSurface *m_surface = nullptr;
    QOpenGLContext *m_context = nullptr;
    QRect m_windowRect;
    QMutex m_commandMutex;
    std::deque<int> m_commands;
    unsigned char m_fishInfo[kInfoFrameSize] = {};
    unsigned char m_rectFrame[kRectFrameSize] = {};
};
