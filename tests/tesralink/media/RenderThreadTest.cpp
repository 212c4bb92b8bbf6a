// The fisheye render thread: the support rule, starting and ending on
// information frames, the renderer's type, pictures painted into the host
// widget, gestures, and that the thread always ends when it is stopped.
#include "CFisheyeTestWidget.h"
#include "CTestHost.h"
#include "CTestStreams.h"
#include "media/COpenGLThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// An information frame of kind 4: byte 1 the fisheye type, then five lens values.
std::vector<unsigned char> FisheyeInfo(int type)
{
    std::vector<unsigned char> info(COpenGLThread::kInfoFrameSize, 0);
    info[0] = 4;
    info[1] = uint8_t(type);
    const int16_t lens[5] = { 160, 120, 110, 110, 0 };
    for (int i = 0; i < 5; ++i) {
        info[size_t(2 + i * 2)] = uint8_t(lens[i] & 0xFF);
        info[size_t(3 + i * 2)] = uint8_t((lens[i] >> 8) & 0xFF);
    }
    return info;
}

// A 320 x 240 I420 picture: light left half, dark right half.
std::vector<unsigned char> Picture()
{
    std::vector<unsigned char> yuv(320 * 240 * 3 / 2, 128);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x)
            yuv[size_t(y * 320 + x)] = x < 160 ? 200 : 60;
    }
    return yuv;
}

class RenderThread : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_why = CFisheyeTestWidget::PrepareApplication(); }

    void RequireOpenGL()
    {
        COpenGLThread probe(0, 0);
        if (!probe.isOpenGLSupported())
            GTEST_SKIP() << "no OpenGL context with a 1.50 shading language on this machine"
                         << (s_why.isEmpty() ? "" : " (" + s_why.toStdString() + ")");
    }

    // A thread for a shown window, wired to it as a decode channel wires it.
    std::unique_ptr<COpenGLThread> MakeThread(int port)
    {
        m_window = std::make_unique<CFisheyeTestWidget>();
        m_window->resize(320, 240);
        m_window->show();
        auto thread = std::make_unique<COpenGLThread>(port, WindowHandle(m_window.get()));
        QObject::connect(
            thread.get(), &COpenGLThread::setVRFishType, m_window.get(), &CFisheyeTestWidget::sig_setVRFishType);
        QObject::connect(m_window.get(), &CFisheyeTestWidget::sig_setVRMountAndShapeType, thread.get(),
            &COpenGLThread::onSetVRMountAndShapeType, Qt::DirectConnection);
        QObject::connect(m_window.get(), &CFisheyeTestWidget::sig_vrMouseEventType, thread.get(),
            &COpenGLThread::onVRMouseEventType, Qt::DirectConnection);
        thread->Reset();
        return thread;
    }

    static void Show(COpenGLThread &thread, int port, const std::vector<unsigned char> &picture)
    {
        thread.SetYUV420P(port, reinterpret_cast<intptr_t>(picture.data()), intptr_t(picture.size()), 320, 240, 0, 3);
    }

    static QString s_why;
    std::unique_ptr<CFisheyeTestWidget> m_window;
};

QString RenderThread::s_why;

} // namespace

// The first four characters of the shading-language version compare as
// text with "1.50".
TEST(RenderThreadSupport, ShadingLanguageRule)
{
    EXPECT_FALSE(COpenGLThread::IsShadingLanguageSupported("1.20"));
    EXPECT_FALSE(COpenGLThread::IsShadingLanguageSupported("1.40 NVIDIA"));
    EXPECT_TRUE(COpenGLThread::IsShadingLanguageSupported("1.50"));
    EXPECT_TRUE(COpenGLThread::IsShadingLanguageSupported("3.30"));
    EXPECT_TRUE(COpenGLThread::IsShadingLanguageSupported("4.60 - Build 31.0.101"));
    EXPECT_FALSE(COpenGLThread::IsShadingLanguageSupported(""));
    EXPECT_FALSE(COpenGLThread::IsShadingLanguageSupported("1"));
    EXPECT_FALSE(COpenGLThread::IsShadingLanguageSupported(nullptr));
}

// A started thread ends when it is stopped, also when it never made a
// renderer, and also while it waits for the GUI thread to set it up.
TEST_F(RenderThread, StoppedThreadAlwaysEnds)
{
    COpenGLThread idle(700, 0);
    idle.StartRender(0, 0);
    ASSERT_TRUE(idle.isRunning());
    idle.StopRender(0);
    EXPECT_TRUE(idle.isFinished());

    // The fisheye frame starts it; the GUI thread is busy (no events run
    // here), so the loop is still waiting for its surface when it is stopped.
    std::unique_ptr<COpenGLThread> waiting = MakeThread(701);
    const std::vector<unsigned char> info = FisheyeInfo(1);
    waiting->OnInfoFrame(701, int(info.size()), COpenGLThread::kInfoFisheye, info.data(), 0);
    ASSERT_TRUE(waiting->isRunning());
    waiting->StopRender(0);
    EXPECT_TRUE(waiting->isFinished());
    EXPECT_FALSE(waiting->HasRenderer());
    // The late answer of the GUI thread finds nobody waiting.
    PumpFor(50ms);
    EXPECT_FALSE(waiting->HasRenderer());

    // Deleting a running thread ends it first.
    auto running = std::make_unique<COpenGLThread>(702, 0);
    running->StartRender(0, 0);
    running.reset();
}

// A panoramic information frame on an idle thread starts it: the renderer is
// made, switched to the panoramic type and told the lens; the widget learns
// the type and paints the rendered pictures; a frame without a fisheye type
// ends it again.
TEST_F(RenderThread, InformationFrameStartsRendererOfItsType)
{
    RequireOpenGL();
    const int port = 703;
    std::unique_ptr<COpenGLThread> thread = MakeThread(port);
    EXPECT_FALSE(thread->isRunning());

    // Rectangles of an idle thread are kept for later; frames of other ports are ignored.
    std::vector<unsigned char> rects(COpenGLThread::kRectFrameSize, 0);
    rects[1] = 1;
    rects[8] = 0x00;
    rects[9] = 0x20; // right 8192
    rects[10] = 0x00;
    rects[11] = 0x20; // bottom 8192
    thread->OnInfoFrame(port, int(rects.size()), COpenGLThread::kInfoRects, rects.data(), 0);
    const std::vector<unsigned char> panoramic = FisheyeInfo(3);
    thread->OnInfoFrame(port + 1, int(panoramic.size()), COpenGLThread::kInfoFisheye, panoramic.data(), 0);
    EXPECT_FALSE(thread->isRunning());

    thread->OnInfoFrame(port, int(panoramic.size()), COpenGLThread::kInfoFisheye, panoramic.data(), 0);
    EXPECT_TRUE(thread->isRunning());
    ASSERT_TRUE(PumpUntil([&]() { return thread->HasRenderer(); }, 10s));
    ASSERT_TRUE(PumpUntil([&]() { return thread->RendererType() == 1; }, 5s));
    ASSERT_TRUE(PumpUntil([&]() { return m_window->Saw(3); }, 5s));

    const std::vector<unsigned char> picture = Picture();
    Show(*thread, port, picture);
    ASSERT_TRUE(PumpUntil([&]() { return thread->PaintedPictures() > 0; }, 5s));
    EXPECT_GT(m_window->PaintedShare(), 0.5);

    // A fisheye lens type switches the renderer back.
    const std::vector<unsigned char> lens = FisheyeInfo(1);
    thread->OnInfoFrame(port, int(lens.size()), COpenGLThread::kInfoFisheye, lens.data(), 0);
    ASSERT_TRUE(PumpUntil([&]() { return thread->RendererType() == 0; }, 5s));

    // Gestures redraw a still picture.
    const int64_t painted = thread->PaintedPictures();
    Q_EMIT m_window->sig_vrMouseEventType(COpenGLThread::GESTURE_PINCH, 160, 120, 5);
    Q_EMIT m_window->sig_vrMouseEventType(COpenGLThread::GESTURE_FLING, 160, 120, 0); // no speed: ignored
    Q_EMIT m_window->sig_setVRMountAndShapeType(1, 3);
    ASSERT_TRUE(PumpUntil([&]() { return thread->PaintedPictures() > painted + 2; }, 5s));

    // A new window size re-initialises the renderer at that size.
    EXPECT_EQ(QSize(320, 240), thread->PaintedPictureSize());
    m_window->resize(480, 360);
    ASSERT_TRUE(PumpUntil(
        [&]() {
            Show(*thread, port, picture);
            return thread->PaintedPictureSize() == QSize(480, 360);
        },
        5s));

    const std::vector<unsigned char> none = FisheyeInfo(0);
    thread->OnInfoFrame(port, int(none.size()), COpenGLThread::kInfoFisheye, none.data(), 0);
    EXPECT_TRUE(thread->isFinished());
    EXPECT_FALSE(thread->HasRenderer());
    EXPECT_EQ(-1, thread->RendererType());
    PumpFor(50ms);
}

// Frames shorter than their kind are read as far as they go.
TEST_F(RenderThread, ShortInformationFramesAreSafe)
{
    std::unique_ptr<COpenGLThread> thread = MakeThread(704);
    const unsigned char shortInfo[2] = { 4, 0 };
    thread->OnInfoFrame(704, 2, COpenGLThread::kInfoFisheye, shortInfo, 0);
    thread->OnInfoFrame(704, 2, COpenGLThread::kInfoRects, shortInfo, 0);
    thread->OnInfoFrame(704, 0, COpenGLThread::kInfoFisheye, shortInfo, 0);
    EXPECT_FALSE(thread->isRunning());
}
