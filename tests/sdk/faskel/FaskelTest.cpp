// The fisheye renderer drawing into an offscreen OpenGL surface.
#include "Faskel.h"
#include "CTestHost.h"
#include "CXvfbDisplay.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A 320 x 240 picture: left half light (Y 200), right half dark (Y 60), grey chroma.
std::vector<unsigned char> SplitPicture()
{
    std::vector<unsigned char> yuv(kWidth * kHeight * 3 / 2, 128);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            yuv[size_t(y * kWidth + x)] = x < kWidth / 2 ? 200 : 60;
    }
    return yuv;
}

int Gray(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

class FaskelDrawing : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        QString why;
        if (!CXvfbDisplay::Ensure(why))
            s_why = why;
        EnsureTestApplication();
    }

    void SetUp() override
    {
        m_surface = std::make_unique<QOffscreenSurface>();
        m_surface->create();
        m_context = std::make_unique<QOpenGLContext>();
        if (!m_context->create() || !m_context->makeCurrent(m_surface.get()))
            GTEST_SKIP() << "no OpenGL context can be made on this machine"
                         << (s_why.isEmpty() ? "" : " (" + s_why.toStdString() + ")");
        m_fbo = std::make_unique<QOpenGLFramebufferObject>(kWidth, kHeight);
        ASSERT_TRUE(m_fbo->bind());
        ASSERT_EQ(FASKEL_OK, Faskel_Create(&m_handle));
        ASSERT_EQ(FASKEL_OK, Faskel_SetAttribute(m_handle, "PLATFORM", "Linux"));
        ASSERT_EQ(FASKEL_OK, Faskel_Prepare(m_handle));
        ASSERT_EQ(FASKEL_OK, Faskel_Init(m_handle, kWidth, kHeight));
        const std::vector<unsigned char> picture = SplitPicture();
        ASSERT_EQ(FASKEL_OK, Faskel_SetYUV420PTexture(m_handle, picture.data(), int(picture.size()), kWidth, kHeight));
    }

    void TearDown() override
    {
        if (m_handle) {
            EXPECT_EQ(FASKEL_OK, Faskel_Release(m_handle));
        }
        m_fbo.reset();
        if (m_context)
            m_context->doneCurrent();
    }

    QImage Draw()
    {
        EXPECT_EQ(FASKEL_OK, Faskel_Drawself(m_handle));
        EXPECT_EQ(GLenum(GL_NO_ERROR), m_context->functions()->glGetError());
        return m_fbo->toImage();
    }

    static QString s_why;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    FASKEL_HANDLE m_handle = nullptr;
};

QString FaskelDrawing::s_why;

} // namespace

// Every type, mount and shape draws a picture, with no OpenGL error, also
// while pictures and zoom gestures arrive from another thread.
TEST_F(FaskelDrawing, EveryShapeDrawsWithoutError)
{
    std::atomic<bool> stop { false };
    std::thread feeder([&]() {
        const std::vector<unsigned char> picture = SplitPicture();
        for (bool in = true; !stop; in = !in) {
            Faskel_SetYUV420PTexture(m_handle, picture.data(), int(picture.size()), kWidth, kHeight);
            Faskel_OnTouchPinchScale(m_handle, in ? 1.06f : 0.89f);
        }
    });
    ASSERT_EQ(FASKEL_OK, Faskel_SetFecParams(m_handle, 160, 120, 120, 120, 0));
    for (int mount : { FASKEL_MOUNT_CEILING, FASKEL_MOUNT_WALL, FASKEL_MOUNT_DESKTOP }) {
        ASSERT_EQ(FASKEL_OK, Faskel_SetCameraMount(m_handle, mount));
        for (int shape = FASKEL_SHAPE_ORIGINAL; shape <= FASKEL_SHAPE_QUAD; ++shape) {
            ASSERT_EQ(FASKEL_OK, Faskel_SetShape(m_handle, shape));
            const QImage image = Draw();
            int lit = 0;
            for (int y = 0; y < kHeight; y += 8) {
                for (int x = 0; x < kWidth; x += 8)
                    lit += Gray(image, x, y) > 30 ? 1 : 0;
            }
            EXPECT_GT(lit, 100) << "mount " << mount << " shape " << shape;
        }
    }
    ASSERT_EQ(FASKEL_OK, Faskel_SetType(m_handle, FASKEL_TYPE_PANORAMIC));
    Draw();
    stop = true;
    feeder.join();
    EXPECT_EQ(FASKEL_MOUNT_DESKTOP, Faskel_GetCameraMount(m_handle));
    EXPECT_EQ(FASKEL_SHAPE_QUAD, Faskel_GetShape(m_handle));
    EXPECT_EQ(FASKEL_TYPE_PANORAMIC, Faskel_GetType(m_handle));
}

// The lens picture as it is: light on the left, dark on the right. A pinch
// zooms into the middle; dragging right brings the light half in.
TEST_F(FaskelDrawing, OriginalShapeZoomsAndPans)
{
    QImage image = Draw();
    EXPECT_GT(Gray(image, 40, 120), 180);
    EXPECT_LT(Gray(image, 280, 120), 80);

    ASSERT_EQ(FASKEL_OK, Faskel_OnTouchPinchScale(m_handle, 2.0f));
    image = Draw();
    // Twice as large: the edge between the halves is still in the middle, the
    // window's quarter mark now shows what was at three eighths.
    EXPECT_GT(Gray(image, 150, 120), 180);
    EXPECT_LT(Gray(image, 170, 120), 80);

    ASSERT_EQ(FASKEL_OK, Faskel_OnTouchDown(m_handle, 100, 120));
    ASSERT_EQ(FASKEL_OK, Faskel_OnTouchMove(m_handle, 200, 120));
    ASSERT_EQ(FASKEL_OK, Faskel_OnTouchUp(m_handle, 200, 120));
    ASSERT_EQ(FASKEL_OK, Faskel_AutoAdjust(m_handle));
    image = Draw();
    EXPECT_GT(Gray(image, 250, 120), 180);

    // Zooming out stops at the whole picture.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(FASKEL_OK, Faskel_OnTouchPinchScale(m_handle, 0.89f));
    image = Draw();
    EXPECT_GT(Gray(image, 40, 120), 180);
    EXPECT_LT(Gray(image, 280, 120), 80);
}

// A corrected view follows the gestures: a drag turns it, a pinch zooms it,
// a fling keeps it turning for a while; outside the lens stays black.
TEST_F(FaskelDrawing, CorrectedViewFollowsGestures)
{
    ASSERT_EQ(FASKEL_OK, Faskel_SetFecParams(m_handle, 160, 120, 110, 110, 0));
    ASSERT_EQ(FASKEL_OK, Faskel_SetShape(m_handle, FASKEL_SHAPE_PTZ));
    const QImage start = Draw();
    ASSERT_EQ(FASKEL_OK, Faskel_OnTouchDown(m_handle, 160, 120));
    ASSERT_EQ(FASKEL_OK, Faskel_OnTouchMove(m_handle, 300, 120));
    ASSERT_EQ(FASKEL_OK, Faskel_OnTouchUp(m_handle, 300, 120));
    const QImage turned = Draw();
    EXPECT_NE(start, turned);
    ASSERT_EQ(FASKEL_OK, Faskel_OnTouchPinchScale(m_handle, 1.06f));
    const QImage zoomed = Draw();
    EXPECT_NE(turned, zoomed);
    ASSERT_EQ(FASKEL_OK, Faskel_OnTouchFling(m_handle, 2000.0f, 0.0f));
    // A fling moves the view by the time until the next draw: some has to pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const QImage flung = Draw();
    EXPECT_NE(zoomed, flung);

    // A tiny lens in the corner: the view looks past it.
    ASSERT_EQ(FASKEL_OK, Faskel_SetFecParams(m_handle, 20, 20, 10, 10, 0));
    ASSERT_EQ(FASKEL_OK, Faskel_SetShape(m_handle, FASKEL_SHAPE_ORIGINAL));
    const QImage corner = Draw();
    EXPECT_GT(Gray(corner, 300, 220), 0); // the original shape ignores the lens
    ASSERT_EQ(FASKEL_OK, Faskel_SetShape(m_handle, FASKEL_SHAPE_PANORAMA));
    const QImage panorama = Draw();
    EXPECT_GT(Gray(panorama, 160, 120), 100); // inside the small lens: the light half
}

// The panoramic type shows the display rectangles of the stream stacked:
// here the left half above the right half.
TEST_F(FaskelDrawing, PanoramicTypeStacksDisplayRects)
{
    ASSERT_EQ(FASKEL_OK, Faskel_SetType(m_handle, FASKEL_TYPE_PANORAMIC));
    ASSERT_EQ(FASKEL_OK, Faskel_DisplayRect(m_handle, 0, 0, 4096, 8192, 8192, 8192));
    ASSERT_EQ(FASKEL_OK, Faskel_DisplayRect(m_handle, 4096, 0, 8192, 8192, 8192, 8192));
    QImage image = Draw();
    EXPECT_GT(Gray(image, 160, 60), 180);
    EXPECT_LT(Gray(image, 160, 180), 80);

    // The next set replaces it; a set holds at most seven.
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(FASKEL_OK, Faskel_DisplayRect(m_handle, 4096, 0, 8192, 8192, 8192, 8192));
    EXPECT_EQ(FASKEL_ERR_PARAM, Faskel_DisplayRect(m_handle, 0, 0, 4096, 8192, 8192, 8192));
    image = Draw();
    EXPECT_LT(Gray(image, 160, 10), 80);
    EXPECT_LT(Gray(image, 160, 230), 80);
}

// Calls that do not fit, with or without OpenGL.
TEST(Faskel, RefusesCallsThatDoNotFit)
{
    EXPECT_EQ(FASKEL_ERR_PARAM, Faskel_Create(nullptr));
    int notAHandle = 0;
    EXPECT_EQ(FASKEL_ERR_PARAM, Faskel_SetShape(&notAHandle, 1));
    EXPECT_EQ(FASKEL_ERR_PARAM, Faskel_Drawself(nullptr));

    FASKEL_HANDLE handle = nullptr;
    ASSERT_EQ(FASKEL_OK, Faskel_Create(&handle));
    EXPECT_EQ(FASKEL_ERR_CONTEXT, Faskel_Prepare(handle)); // no context current here
    EXPECT_EQ(FASKEL_ERR_CONTEXT, Faskel_Drawself(handle));
    EXPECT_EQ(FASKEL_ERR_PARAM, Faskel_SetShape(handle, 5));
    EXPECT_EQ(FASKEL_ERR_PARAM, Faskel_SetType(handle, 2));
    EXPECT_EQ(FASKEL_ERR_PARAM, Faskel_SetCameraMount(handle, 4));
    EXPECT_EQ(FASKEL_ERR_PARAM, Faskel_Init(handle, 0, 100));
    EXPECT_EQ(FASKEL_ERR_PARAM, Faskel_SetFecParams(handle, 10, 10, 0, 10, 0));
    EXPECT_EQ(FASKEL_ERR_PARAM, Faskel_DisplayRect(handle, 10, 10, 5, 20, 8192, 8192));
    EXPECT_EQ(FASKEL_ERR_PARAM, Faskel_OnTouchPinchScale(handle, 0.0f));
    const std::vector<unsigned char> small(100);
    EXPECT_EQ(FASKEL_ERR_PARAM, Faskel_SetYUV420PTexture(handle, small.data(), int(small.size()), 320, 240));
    EXPECT_EQ(FASKEL_SHAPE_ORIGINAL, Faskel_GetShape(handle));
    EXPECT_EQ(FASKEL_OK, Faskel_Release(handle));
    EXPECT_EQ(FASKEL_ERR_PARAM, Faskel_Release(handle));
}
