/*
 * Draws fisheye pictures on a thread of its own, driven by a command queue. An information frame
 * with a fisheye type starts the loop, which gets a surface from the GUI thread, builds context
 * and renderer, and then applies queued commands in order. Frames and gestures reach the renderer
 * directly from other threads under m_rendererMutex, then queue a draw; information frames are
 * stored under m_commandMutex and applied by the loop. Each drawn picture is read back into an
 * image for the presenter. When the loop ends it frees its OpenGL objects itself, before
 * StopRender returns.
 */
#include "COpenGLThread.h"

#include "CGuiThread.h"
#include "CRenderPresenter.h"
#include "GlHelpers.h"

#include "Faskel.h"
#include "Plimsor.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QImage>
#include <QMutexLocker>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

// How long the GUI thread may take to answer the support probe.
constexpr int kProbeWaitMs = 5000;
// Redraws after a gesture, so a fling or a zoom moves on a still picture.
constexpr int kAnimationTickMs = 40;
constexpr std::chrono::seconds kAnimationSpan(3);
// Settling time before the renderer takes a new window size.
constexpr int kResizeSettleMs = 20;

QMutex g_probeMutex;
// -1 means not known yet, 0 no, 1 yes. A probe that timed out leaves -1, so the next call tries
// again.
int g_probeAnswer = -1; // the machine's answer once known

// Runs on the GUI thread: a context on an offscreen surface, GLEW and the
// shading-language version. A context current on the GUI thread is put back.
bool ProbeOnGuiThread()
{
    QOpenGLContext *previous = QOpenGLContext::currentContext();
    QSurface *previousSurface = previous ? previous->surface() : nullptr;
    bool supported = false;
    {
        // The inner block destroys the probe's context, then its surface, before the previous
        // context is made current again.
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        if (surface.isValid() && context.create() && context.makeCurrent(&surface)) {
            if (GlewInitCurrent())
                supported = COpenGLThread::IsShadingLanguageSupported(GlShadingLanguageVersion().constData());
            context.doneCurrent();
        }
    }
    if (previous && previousSurface)
        previous->makeCurrent(previousSurface);
    return supported;
}

// Copies at most `size` bytes of a frame and clears the rest.
void CopyFrame(unsigned char *to, size_t size, const unsigned char *from, int length)
{
    // A negative length counts as 0. With 12 bytes for a 40-byte buffer, 12 are copied and the
    // other 28 cleared, so no bytes of an earlier, longer frame remain.
    const size_t n = std::min(size, size_t(std::max(length, 0)));
    std::memcpy(to, from, n);
    std::memset(to + n, 0, size - n);
}

int16_t ReadInt16(const unsigned char *p)
{
    // Low byte first, whatever the machine's byte order: FE FF gives 0xFFFE, which is -2 as a
    // signed value.
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

uint16_t ReadUInt16(const unsigned char *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

void SetPlayerRenders(int port, bool render)
{
    const int value = render ? 1 : 0;
    PLIMSOR_SetPlayerParam(port, PLIMSOR_PARAM_RENDER, &value);
}

} // namespace

COpenGLThread::COpenGLThread(int port, uintptr_t hwnd, QObject *parent)
    : QThread(parent)
    , m_port(port)
    , m_hWnd(hwnd)
    , m_presenter(std::make_shared<CRenderPresenter>())
{
    // The handler only queues a draw; Draw then notices the changed size and queues the resize. It
    // captures this, so the destructor has to clear it.
    m_presenter->SetResizeHandler([this]() { Queue(CMD_DRAW); });
}

COpenGLThread::~COpenGLThread()
{
    // StopRender comes first: Reset releases a leftover renderer only when the loop has ended.
    StopRender(0);
    Reset();
    m_presenter->SetResizeHandler(nullptr);
    m_presenter->Unbind();
}

// ---------------------------------------------------------------- support

bool COpenGLThread::IsShadingLanguageSupported(const char *version)
{
    // A text comparison: "1.40" fails, "1.50" and "4.60" pass, and a null version fails.
    return version && std::strncmp(version, "1.50", 4) >= 0;
}

bool COpenGLThread::isOpenGLSupported()
{
    {
        // The lock is dropped before the wait below. If it were held, a GUI thread asking the same
        // question would block on it and could not run the probe.
        QMutexLocker lock(&g_probeMutex);
        if (g_probeAnswer >= 0)
            return g_probeAnswer > 0;
    }
    // Shared with the posted probe, which may write its answer after this function has given up.
    auto supported = std::make_shared<std::atomic<bool>>(false);
    if (!CGuiThread::RunAndWait([supported]() { *supported = ProbeOnGuiThread(); }, kProbeWaitMs)) {
        qCDebug(lcMedia) << "COpenGLThread::isOpenGLSupported: no answer from the GUI thread";
        return false;
    }
    QMutexLocker lock(&g_probeMutex);
    g_probeAnswer = supported->load() ? 1 : 0;
    return g_probeAnswer > 0;
}

// ---------------------------------------------------------------- control

int COpenGLThread::StartRender(int, uintptr_t hwnd)
{
    if (hwnd)
        m_hWnd = hwnd;
    // Cleared before start, because the loop tests it first and would end at once.
    m_stop = false;
    start(QThread::InheritPriority);
    return 1;
}

int COpenGLThread::StopRender(int)
{
    if (isRunning()) {
        // Set before queuing, so a loop woken by the command already sees it. Queue takes
        // m_commandMutex, so the wake-up cannot fall between the loop's test of m_stop and its
        // wait.
        m_stop = true;
        Queue(CMD_RELEASE);
        wait();
    }
    // The loop may leave on m_stop without taking CMD_RELEASE; left in the queue, it would end the
    // next loop.
    ClearQueue();
    return 1;
}

int COpenGLThread::Reset()
{
    qCDebug(lcMedia) << "COpenGLThread::Reset before";
    {
        QMutexLocker lock(&m_commandMutex);
        m_commands.clear();
        std::memset(m_fishInfo, 0, sizeof(m_fishInfo));
    }
    if (!isRunning()) {
        // The loop releases its renderer with the context; one left over has
        // lost its context already, so only the renderer itself goes.
        QMutexLocker lock(&m_rendererMutex);
        if (m_renderer) {
            Faskel_Release(m_renderer);
            m_renderer = nullptr;
        }
    }
    qCDebug(lcMedia) << "COpenGLThread::Reset after";
    return 1;
}

void COpenGLThread::Queue(int command)
{
    QMutexLocker lock(&m_commandMutex);
    const auto pending
        = [this](int c) { return std::find(m_commands.begin(), m_commands.end(), c) != m_commands.end(); };
    // One pending draw draws the latest state; repeated frames of one kind
    // are applied from the latest copy.
    const bool isDraw = command == CMD_DRAW_FRAME || command == CMD_DRAW;
    // Both draw commands end in the same Draw call, so either one pending makes another needless.
    // This keeps a fast stream from filling the queue when drawing is slow.
    if (isDraw && (pending(CMD_DRAW_FRAME) || pending(CMD_DRAW)))
        return;
    if ((command == CMD_FISHEYE_INFO || command == CMD_DISPLAY_RECTS || command == CMD_RESIZE) && pending(command))
        return;
    m_commands.push_back(command);
    m_commandReady.wakeAll();
}

void COpenGLThread::ClearQueue()
{
    QMutexLocker lock(&m_commandMutex);
    m_commands.clear();
}

// ---------------------------------------------------------------- frames

void COpenGLThread::OnInfoFrame(int port, int length, int kind, const unsigned char *data, int)
{
    if (port != m_port || !data || length <= 0)
        return;
    if (kind == kInfoRects) {
        {
            QMutexLocker lock(&m_commandMutex);
            CopyFrame(m_rectFrame, sizeof(m_rectFrame), data, length);
        }
        if (isRunning())
            Queue(CMD_DISPLAY_RECTS);
        return;
    }
    if (kind != kInfoFisheye)
        return;
    unsigned char info[kInfoFrameSize];
    CopyFrame(info, sizeof(info), data, length);
    {
        QMutexLocker lock(&m_commandMutex);
        std::memcpy(m_fishInfo, info, sizeof(info));
    }
    // The type byte is signed: 0xFF reads as -1, which neither starts nor stops the loop.
    const int fishType = int8_t(info[1]);
    if (fishType > 0 && !isRunning()) {
        // The render thread draws from now on; the player only decodes.
        SetPlayerRenders(m_port, false);
        // The loop is not running here, so this only empties the queue of commands left from
        // before, such as a CMD_FISHEYE_INFO queued while it was stopped.
        StopRender(0);
        StartRender(0, m_hWnd);
        // Creation must come first, because the loop skips the other commands while there is no
        // renderer.
        Queue(CMD_CREATE);
        Queue(CMD_RESIZE);
    } else if (fishType == 0 && isRunning()) {
        // The loop has ended and its renderer is gone before the player is told to paint again, so
        // the two don't draw at the same time.
        StopRender(0);
        Reset();
        SetPlayerRenders(m_port, true);
    }
    {
        // Reset in the branch above has zeroed the stored frame, so it is written again before the
        // loop is told to read it.
        QMutexLocker lock(&m_commandMutex);
        std::memcpy(m_fishInfo, info, sizeof(info));
    }
    Queue(CMD_FISHEYE_INFO);
}

void COpenGLThread::SetYUV420P(
    int port, intptr_t data, intptr_t size, intptr_t width, intptr_t height, intptr_t, intptr_t)
{
    if (port < 0)
        return;
    {
        // Held through the upload, so the loop cannot release the renderer in the middle of it.
        // Frames that arrive before a renderer exists are dropped.
        QMutexLocker lock(&m_rendererMutex);
        if (!m_renderer)
            return;
        Faskel_SetYUV420PTexture(
            m_renderer, reinterpret_cast<const unsigned char *>(data), int(size), int(width), int(height));
    }
    Queue(CMD_DRAW_FRAME);
}

bool COpenGLThread::HasRenderer()
{
    QMutexLocker lock(&m_rendererMutex);
    return m_renderer != nullptr;
}

int COpenGLThread::RendererType()
{
    QMutexLocker lock(&m_rendererMutex);
    return m_renderer ? Faskel_GetType(m_renderer) : -1;
}

int64_t COpenGLThread::PaintedPictures() const
{
    return m_presenter->Painted();
}

QSize COpenGLThread::PaintedPictureSize() const
{
    return m_presenter->PaintedSize();
}

// ---------------------------------------------------------------- gestures

void COpenGLThread::onSetVRMountAndShapeType(int nMount, int nShape)
{
    {
        QMutexLocker lock(&m_rendererMutex);
        if (!m_renderer)
            return;
        // A mount of 4 or more leaves the camera mount as it is; the shape is still set.
        if (nMount < 4)
            Faskel_SetCameraMount(m_renderer, nMount);
        Faskel_SetShape(m_renderer, nShape);
    }
    Queue(CMD_DRAW);
}

void COpenGLThread::onVRMouseEventType(int kind, int x, int y, int value)
{
    const float fx = float(x);
    const float fy = float(y);
    // The fling below divides by value, so zero or negative durations are turned away here.
    if (kind == GESTURE_FLING && value <= 0)
        return;
    {
        QMutexLocker lock(&m_rendererMutex);
        if (void *r = m_renderer) {
            switch (kind) {
            case GESTURE_DOWN:
                Faskel_OnTouchDown(r, fx, fy);
                break;
            case GESTURE_UP:
                Faskel_OnTouchUp(r, fx, fy);
                Faskel_AutoAdjust(r);
                break;
            case GESTURE_MOVE:
                Faskel_OnTouchMove(r, fx, fy);
                break;
            case GESTURE_FLING:
                Faskel_OnTouchUp(r, fx, fy);
                // Distance over milliseconds becomes a speed per second: 300 in 150 ms gives 300 *
                // 1000 / 150 = 2000.
                Faskel_OnTouchFling(r, fx * 1000 / float(value), fy * 1000 / float(value));
                break;
            case GESTURE_PINCH:
                Faskel_OnTouchDown(r, fx, fy);
                // One fixed step per event: 1.06 for a value above 0, 0.89 for 0 or below.
                Faskel_OnTouchPinchScale(r, value > 0 ? 1.06f : 0.89f);
                break;
            default:
                break;
            }
        }
    }
    {
        // Set before the draw is queued, so the loop finds the new end time when it next runs out
        // of commands. Each gesture starts the span afresh.
        QMutexLocker lock(&m_commandMutex);
        m_animateUntil = Clock::now() + kAnimationSpan;
    }
    Queue(CMD_DRAW);
}

// ---------------------------------------------------------------- loop

void COpenGLThread::run()
{
    // The loop reads m_renderer without the lock because only this thread changes it while
    // running. Other threads need the lock to read it.
    while (!m_stop) {
        const int command = TakeCommand();
        if (command < 0)
            break;
        switch (command) {
        case CMD_CREATE:
            if (!m_renderer)
                CreateRenderer();
            break;
        case CMD_RESIZE:
            if (m_renderer)
                ResizeRenderer();
            break;
        case CMD_FISHEYE_INFO:
            if (m_renderer)
                ApplyFisheyeInfo();
            break;
        case CMD_DISPLAY_RECTS:
            if (m_renderer)
                ApplyDisplayRects();
            break;
        case CMD_RELEASE:
            m_stop = true;
            break;
        default:
            if (m_renderer)
                Draw();
            break;
        }
    }
    // Reached on every way out of the loop, and on this thread, where the context was made
    // current.
    ReleaseGl();
}

int COpenGLThread::TakeCommand()
{
    QMutexLocker lock(&m_commandMutex);
    for (;;) {
        // A stop wins over commands still queued; they are not carried out.
        if (m_stop)
            return -1;
        if (!m_commands.empty()) {
            const int command = m_commands.front();
            m_commands.pop_front();
            return command;
        }
        // With an empty queue after a gesture, a wait that runs out after 40 ms yields a draw, at
        // most about 75 over the 3 seconds. A wake-up goes round again to look at the queue. After
        // the span, or without a renderer, the wait has no time limit.
        if (m_renderer && Clock::now() < m_animateUntil) {
            if (!m_commandReady.wait(&m_commandMutex, QDeadlineTimer(kAnimationTickMs)))
                return CMD_DRAW;
        } else {
            m_commandReady.wait(&m_commandMutex);
        }
    }
}

bool COpenGLThread::WaitForCommandsOr(int ms)
{
    QMutexLocker lock(&m_commandMutex);
    QDeadlineTimer deadline(ms);
    // Arriving commands wake this wait but don't end it; they stay queued, and the fixed deadline
    // keeps the total at `ms`. Only a stop cuts it short.
    while (!m_stop) {
        if (!m_commandReady.wait(&m_commandMutex, deadline))
            break;
    }
    return !m_stop;
}

bool COpenGLThread::PrepareSurface()
{
    {
        // Clears the last exchange before posting, so an old answer cannot be taken for the new
        // one.
        QMutexLocker lock(&m_commandMutex);
        m_setupWaiting = true;
        m_setupAnswered = false;
        m_setupSurface = nullptr;
    }
    // Becomes null when the object is destroyed, so a call that runs late does nothing. The
    // presenter is held by its own shared pointer, so it outlives this object if need be.
    const QPointer<COpenGLThread> self(this);
    const std::shared_ptr<CRenderPresenter> presenter = m_presenter;
    const uintptr_t hwnd = m_hWnd;
    const bool posted = CGuiThread::Post([self, presenter, hwnd]() {
        if (!self)
            return;
        {
            // Spares making a surface for a loop that has already given up.
            QMutexLocker lock(&self->m_commandMutex);
            if (!self->m_setupWaiting)
                return;
        }
        QOffscreenSurface *surface = nullptr;
        if (QWidget *widget = CGuiThread::FindWidget(hwnd)) {
            surface = new QOffscreenSurface(widget->screen());
            surface->create();
            if (surface->isValid()) {
                presenter->BindOnGuiThread(widget);
            } else {
                delete surface;
                surface = nullptr;
            }
        }
        // This check under the lock settles who owns the surface: while the loop still waits, it
        // passes to the loop, otherwise it is deleted here. A null surface is an answer too and
        // ends the wait with a failure.
        QMutexLocker lock(&self->m_commandMutex);
        if (!self->m_setupWaiting) {
            // The loop stopped meanwhile.
            lock.unlock();
            presenter->Unbind();
            delete surface;
            return;
        }
        self->m_setupAnswered = true;
        self->m_setupSurface = surface;
        self->m_commandReady.wakeAll();
    });
    QMutexLocker lock(&m_commandMutex);
    // If posting failed there will be no answer, so the wait is skipped. A stop also ends it,
    // which matters when the GUI thread is itself waiting in StopRender.
    while (posted && !m_setupAnswered && !m_stop)
        m_commandReady.wait(&m_commandMutex);
    // Done under the same lock as the check in the posted call. A surface delivered just before a
    // stop is still taken here, and ReleaseGl frees it.
    m_setupWaiting = false;
    m_surface = m_setupSurface;
    m_setupSurface = nullptr;
    return m_surface != nullptr;
}

void COpenGLThread::CreateRenderer()
{
    qCDebug(lcMedia) << "COpenGLThread::run FaskelType_Create before";
    void *renderer = MakeRenderer();
    if (!renderer) {
        // Nothing will draw here: the player paints again.
        SetPlayerRenders(m_port, true);
        return;
    }
    // The renderer was built without the lock, so the decode and GUI threads were not held up.
    // They see the handle only now, when it is fully set up.
    QMutexLocker lock(&m_rendererMutex);
    m_renderer = renderer;
    lock.unlock();
    qCDebug(lcMedia) << "CDisplayView::StartDrawOpenGL FaskelType_Create after";
}

void *COpenGLThread::MakeRenderer()
{
    // Surface and context are kept when a later step fails, so another CMD_CREATE reuses them;
    // ReleaseGl frees them at the end.
    if (!m_surface && !PrepareSurface()) {
        qCDebug(lcMedia) << "COpenGLThread: window" << Qt::hex << m_hWnd.load() << "has no widget to render into";
        return nullptr;
    }
    if (!m_context) {
        qCDebug(lcMedia) << "DisplayView EnbleOpenGL  CreateContext before";
        m_context = new QOpenGLContext;
        m_context->setFormat(m_surface->format());
        if (!m_context->create()) {
            qCDebug(lcMedia) << "DisplayView EnbleOpenGL  CreateContext failed";
            delete m_context;
            m_context = nullptr;
            return nullptr;
        }
    }
    qCDebug(lcMedia) << "DisplayView EnbleOpenGL  MakeCurrent before";
    if (!m_context->makeCurrent(m_surface)) {
        qCDebug(lcMedia) << "DisplayView EnbleOpenGL  MakeCurrent failed";
        return nullptr;
    }
    qCDebug(lcMedia) << "DisplayView EnbleOpenGL  MakeCurrent after";
    // GLEW loads its functions from the current context, so this has to follow makeCurrent and
    // come before the renderer's own OpenGL work.
    if (!GlewInitCurrent()) {
        qCDebug(lcMedia) << "glewInit error!";
        return nullptr;
    }
    GlApplyRenderState();
    void *renderer = nullptr;
    Faskel_Create(&renderer);
    Faskel_SetAttribute(renderer, "VENDOR", "Tesra");
    Faskel_SetAttribute(renderer, "PLATFORM", "Linux");
    if (Faskel_Prepare(renderer) != FASKEL_OK) {
        qCDebug(lcMedia) << "COpenGLThread: the fisheye renderer cannot prepare in this context";
        Faskel_Release(renderer);
        return nullptr;
    }
    // With an empty target there is no framebuffer, and Draw skips its picture until a resize
    // supplies one.
    m_windowSize = m_presenter->TargetSize();
    if (!m_windowSize.isEmpty())
        m_fbo = new QOpenGLFramebufferObject(m_windowSize, QOpenGLFramebufferObject::CombinedDepthStencil);
    Faskel_Init(renderer, m_windowSize.width(), m_windowSize.height());
    return renderer;
}

void COpenGLThread::ResizeRenderer()
{
    if (!WaitForCommandsOr(kResizeSettleMs))
        return;
    qCDebug(lcMedia) << "COpenGLThread FaskelType_Create before";
    // Read after the settling time, so several changes within those 20 ms lead to one framebuffer
    // of the latest size.
    const QSize size = m_presenter->TargetSize();
    if (!m_fbo || m_fbo->size() != size) {
        delete m_fbo;
        m_fbo = nullptr;
        if (!size.isEmpty())
            m_fbo = new QOpenGLFramebufferObject(size, QOpenGLFramebufferObject::CombinedDepthStencil);
    }
    Faskel_Init(m_renderer, size.width(), size.height());
    qCDebug(lcMedia) << "COpenGLThread FaskelType_Create after";
}

void COpenGLThread::ApplyFisheyeInfo()
{
    unsigned char info[kInfoFrameSize];
    {
        // Works on a copy, so the player's thread can store the next frame while this one is being
        // applied.
        QMutexLocker lock(&m_commandMutex);
        std::memcpy(info, m_fishInfo, sizeof(info));
    }
    const int fishType = int8_t(info[1]);
    const int type = Faskel_GetType(m_renderer);
    // The type is set only when it differs. Types other than 1, 2 and 3 leave the renderer's type
    // alone but are still reported by the signal.
    if ((fishType == 1 || fishType == 2) && type != FASKEL_TYPE_FISHEYE)
        Faskel_SetType(m_renderer, FASKEL_TYPE_FISHEYE);
    else if (fishType == 3 && type != FASKEL_TYPE_PANORAMIC)
        Faskel_SetType(m_renderer, FASKEL_TYPE_PANORAMIC);
    const int mount = Faskel_GetCameraMount(m_renderer);
    const int shape = Faskel_GetShape(m_renderer);
    // Emitted with neither mutex held: a receiver connected directly may call back into the slots,
    // which lock both.
    Q_EMIT setVRFishType(fishType, mount, shape);
    Faskel_SetFecParams(m_renderer, ReadInt16(info + 2), ReadInt16(info + 4), ReadInt16(info + 6), ReadInt16(info + 8),
        ReadInt16(info + 10));
}

void COpenGLThread::ApplyDisplayRects()
{
    unsigned char frame[kRectFrameSize];
    {
        QMutexLocker lock(&m_commandMutex);
        std::memcpy(frame, m_rectFrame, sizeof(frame));
    }
    // The count byte is signed and limited to 0 to 7: 9 becomes 7, and 200 reads as -56 and
    // becomes 0. Seven rectangles of 8 bytes after the 4-byte head end at byte 60, inside the
    // 64-byte frame.
    const int count = std::clamp(int(int8_t(frame[1])), 0, kMaxRects);
    for (int i = 0; i < count; ++i) {
        const unsigned char *r = frame + 4 + i * 8;
        Faskel_DisplayRect(
            m_renderer, ReadUInt16(r), ReadUInt16(r + 2), ReadUInt16(r + 4), ReadUInt16(r + 6), 8192, 8192);
    }
}

void COpenGLThread::Draw()
{
    const QSize size = m_presenter->TargetSize();
    // The new size is noted at once, so later draws don't ask for the same resize again. This
    // picture still uses the old framebuffer, since the resize runs as a later command.
    if (size != m_windowSize) {
        m_windowSize = size;
        Queue(CMD_RESIZE);
    }
    if (!m_fbo || !m_fbo->bind())
        return;
    Faskel_Drawself(m_renderer);
    QOpenGLFunctions *gl = m_context->functions();
    gl->glFlush();
    // The image takes the framebuffer's size, not the target's, so the read below fits while a
    // resize is pending. Without an image the picture is dropped, but the framebuffer is still
    // released.
    if (QImage *image = m_presenter->Acquire(m_fbo->size())) {
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl->glReadPixels(0, 0, image->width(), image->height(), GL_RGBA, GL_UNSIGNED_BYTE, image->bits());
        m_presenter->Present(image);
    }
    m_fbo->release();
}

void COpenGLThread::ReleaseGl()
{
    // The context is made current first, because deleting the renderer and framebuffer frees
    // OpenGL objects in it. The context goes after them, and the surface last, since the context
    // was current on it.
    const bool current = m_context && m_surface && m_context->makeCurrent(m_surface);
    {
        // With the context current the renderer's textures and shaders go too.
        QMutexLocker lock(&m_rendererMutex);
        if (m_renderer) {
            Faskel_Release(m_renderer);
            m_renderer = nullptr;
        }
    }
    delete m_fbo;
    m_fbo = nullptr;
    if (current)
        m_context->doneCurrent();
    delete m_context;
    m_context = nullptr;
    if (m_surface) {
        // The surface was made on the GUI thread, so its deletion is left to that thread's event
        // loop.
        m_surface->deleteLater();
        m_surface = nullptr;
    }
    m_presenter->Unbind();
    m_windowSize = QSize();
    {
        QMutexLocker lock(&m_commandMutex);
        // Ends a running animation, so a restarted loop does not redraw for an old gesture.
        m_animateUntil = Clock::time_point();
    }
}
