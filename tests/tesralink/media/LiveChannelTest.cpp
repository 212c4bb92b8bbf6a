// Decode channels of the pool fed with live streams of the simulator, as a
// live session feeds them: pictures are painted into the host's widget, and a
// fisheye stream's information frames start the render thread, which Stop
// ends.
#include "CDevsimFixture.h"
#include "CFisheyeTestWidget.h"
#include "CTestDecodeHost.h"
#include "CTestHost.h"
#include "CTestStreams.h"
#include "media/CDecodeChannelManager.h"
#include "media/CDecodeSoftChannel.h"
#include "media/COpenGLThread.h"

#include "Ravok.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr const char *kPassword = "media-pw";

// Channel 0: H.264 640 x 360 with sound; 1: a panoramic fisheye camera.
QJsonObject SimConfig()
{
    const QJsonArray channels {
        QJsonObject { { "channel", 0 }, { "main", QJsonObject { { "keyFrameInterval", 10 } } } },
        QJsonObject { { "channel", 1 }, { "fisheye", true }, { "fisheyeType", 3 }, { "audio", false },
            { "main",
                QJsonObject { { "width", 320 }, { "height", 240 }, { "frameRate", 10 }, { "keyFrameInterval", 5 } } } },
    };
    const QJsonObject device { { "users",
                                   QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
        { "analogChannels", 2 }, { "channels", channels } };
    return QJsonObject { { "devices", QJsonArray { device } } };
}

// What a live session does with the adapter's stream: every frame into the channel.
struct StreamToChannel
{
    std::shared_ptr<CDecodeChannel> channel;
    std::atomic<int> frames { 0 };

    static int OnData(int stream, int dataType, unsigned char *buffer, int size, intptr_t user)
    {
        auto *self = reinterpret_cast<StreamToChannel *>(user);
        self->channel->InputData(stream, buffer, size, dataType, 0, 0, 0);
        ++self->frames;
        return 0;
    }
};

class LiveChannel : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_why = CFisheyeTestWidget::PrepareApplication(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(SimConfig(), &error)) << error;
        ASSERT_EQ(1, Ravok_Init(nullptr, 0));
        const CDevsimFixture::Device &device = m_sim.Devices().at(0);
        Ravok_DeviceInfo info;
        int loginError = 0;
        m_login = Ravok_Login(
            device.address.c_str(), device.port, "admin", kPassword, &info, &loginError, RAVOK_CONNECT_TCP);
        ASSERT_GT(m_login, 0) << loginError;
        m_pool = CDecodeChannelManager::Instance();
        ASSERT_TRUE(m_pool->init(CDecodeChannelManager::kMaxChannels));
    }

    void TearDown() override
    {
        StopStream();
        Ravok_Cleanup();
        m_sim.Stop();
        m_pool.reset();
        CDecodeChannelManager::UnInstance();
        CTestDecodeHost::Uninstall();
    }

    // Opens the channel live on the window, starts it and feeds it the channel's main stream.
    void Play(const std::shared_ptr<CDecodeChannel> &channel, QWidget *window, int deviceChannel)
    {
        m_feed.channel = channel;
        m_feed.frames = 0;
        channel->SetWindow(WindowHandle(window));
        ASSERT_TRUE(channel->open(0, 0, 1));
        ASSERT_TRUE(channel->StartPreview(0));
        Ravok_ClientInfo client { deviceChannel, RAVOK_STREAM_MAIN, { 0, 0, 0 } };
        m_stream = Ravok_RealPlay(m_login, &client);
        ASSERT_GT(m_stream, 0);
        ASSERT_EQ(
            1, Ravok_SetRealDataCallBack(m_stream, &StreamToChannel::OnData, reinterpret_cast<intptr_t>(&m_feed)));
    }

    // What a session does at its end.
    void StopStream()
    {
        if (m_stream > 0)
            Ravok_StopRealPlay(m_stream);
        m_stream = 0;
        if (m_feed.channel) {
            DisplayRegion none;
            m_feed.channel->SetDisplayRegion(none);
            m_feed.channel->Stop(0, 0);
            m_feed.channel->CloseStream(0);
            m_feed.channel->CloseFrameSplitter();
        }
        m_feed.channel.reset();
    }

    static QString s_why;
    CDevsimFixture m_sim;
    int m_login = 0;
    int m_stream = 0;
    StreamToChannel m_feed;
    std::shared_ptr<CDecodeChannelManager> m_pool;
};

QString LiveChannel::s_why;

} // namespace

// A live stream of the simulator plays in a live window: the widget shows
// the pictures, and the host draws over each of them with the stream's size
// and rates.
TEST_F(LiveChannel, LiveStreamIsPaintedIntoTheWidget)
{
    const std::shared_ptr<CTestDecodeHost> host = CTestDecodeHost::Install(0);
    CFisheyeTestWidget window;
    window.resize(320, 240);
    window.show();
    const int wnd = 3;
    const std::shared_ptr<CDecodeChannel> channel = m_pool->getChannel(wnd);
    ASSERT_TRUE(channel);
    Play(channel, &window, 0);

    // The rates a draw carries are measured over a second of draws: on a busy
    // machine the first forty draws can come in a burst within that second,
    // and still carry no rates.
    ASSERT_TRUE(PumpUntil(
        [&]() { return host->DrawCount(wnd) >= 40 && (!kKeepsPace || host->LastDraw(wnd).frameRate > 0); }, 15s))
        << host->DrawCount(wnd) << " draws of " << m_feed.frames.load() << " frames";
    EXPECT_GT(window.PaintedShare(), 0.9);
    const CTestDecodeHost::Draw draw = host->LastDraw(wnd);
    EXPECT_EQ(640, draw.width);
    EXPECT_EQ(360, draw.height);
    if (kKeepsPace) {
        EXPECT_GE(draw.frameRate, 10);
        EXPECT_GT(draw.bitRate, 0);
    }
    int width = 0;
    int height = 0;
    EXPECT_TRUE(channel->GetPictureSize(0, &width, &height));
    EXPECT_EQ(640, width);
    EXPECT_GT(channel->GetPlayedTime(0), 0);
}

// The fisheye camera's information frame starts the render thread, which
// switches its renderer to the panoramic type and paints its pictures; Stop
// ends the thread, tells the widget, and the player paints the next stream
// of the same window again.
TEST_F(LiveChannel, FisheyeStreamRendersUntilStopped)
{
    const std::shared_ptr<CTestDecodeHost> host = CTestDecodeHost::Install(-1);
    CFisheyeTestWidget window;
    window.resize(320, 240);
    window.show();
    const int wnd = 4;
    const std::shared_ptr<CDecodeChannel> base = m_pool->getChannel(wnd);
    ASSERT_TRUE(base);
    auto *channel = static_cast<CDecodeSoftChannel *>(base.get());
    Play(base, &window, 1);
    // The first start decided the machine's support.
    if (host->GetOpenGLSupport() != 1)
        GTEST_SKIP() << "no OpenGL rendering on this machine"
                     << (s_why.isEmpty() ? "" : " (" + s_why.toStdString() + ")");

    std::shared_ptr<COpenGLThread> thread;
    ASSERT_TRUE(PumpUntil(
        [&]() {
            thread = channel->RenderThread();
            return thread && thread->HasRenderer();
        },
        15s));
    ASSERT_TRUE(PumpUntil([&]() { return thread->RendererType() == 1; }, 5s));
    ASSERT_TRUE(PumpUntil([&]() { return window.Saw(3); }, 5s));
    ASSERT_TRUE(PumpUntil([&]() { return thread->PaintedPictures() >= 5; }, 10s));
    EXPECT_GT(window.PaintedShare(), 0.5);
    const int drawsWhileRendering = host->DrawCount(wnd);

    StopStream();
    EXPECT_TRUE(thread->isFinished());
    EXPECT_FALSE(channel->RenderThread());
    ASSERT_TRUE(PumpUntil([&]() { return window.Types().back().type == 0; }, 5s));
    thread.reset();

    // The plain channel on the same window: the player draws again.
    const std::shared_ptr<CTestDecodeHost> draws = CTestDecodeHost::Install(1);
    Play(base, &window, 0);
    ASSERT_TRUE(PumpUntil([&]() { return draws->DrawCount(wnd) >= 10; }, 15s))
        << "the player paints again after the render thread (" << drawsWhileRendering << " draws before)";
}
