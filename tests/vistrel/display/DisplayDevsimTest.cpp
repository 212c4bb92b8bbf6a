// The display widget with the real library and the simulator, wired to the
// facade as the live and playback pages wire it: a channel plays in a display
// window with the rate line drawn into the video, its sound toggles, a
// fisheye channel shows the VR button, the playback display's windows play
// recordings, and a display destroyed while its channel plays leaves the
// player harmless.
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "CXvfbDisplay.h"
#include "core/FacadeTestSupport.h"
#include "ui/video/CDisplayWidget.h"
#include "ui/video/CVideoFrame.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/CVideoWnd.h"
#include "ui/video/QSubWidget.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QToolButton>

#include <chrono>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

const char kDevicePassword[] = "display-pw";

QImage shotOf(CDisplayWidget &display, int position)
{
    return display.panel()->wndAt(position)->surface()->mainFrame()->grab().toImage();
}

// Pixels of the rate line's colour in the top 20 rows.
int greenInLine(const QImage &image)
{
    int green = 0;
    for (int y = 0; y < qMin(20, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            green += image.pixelColor(x, y) == QColor(0, 255, 0);
    return green;
}

class DisplayDevsimTest : public FacadeTest
{
protected:
    // The fisheye renderer needs OpenGL, which needs an X display.
    static void SetUpTestSuite()
    {
        s_noDisplay.clear();
        CXvfbDisplay::Ensure(s_noDisplay);
    }

    void SetUp() override
    {
        const QJsonObject recordings { { "until", "2024-03-05 12:00:00" }, { "daysBack", 1 }, { "fileSeconds", 60 },
            { "types", "R" } };
        const QJsonObject simulated {
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
            { "analogChannels", 2 },
            { "channelDefaults", QJsonObject { { "audio", true }, { "recordings", recordings } } },
            { "channels", QJsonArray { QJsonObject { { "channel", 1 }, { "fisheye", true }, { "fisheyeType", 1 } } } }
        };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { simulated } } }, &error)) << error;
        FacadeTest::SetUp();
        CMainIni::setShowBitRate(true);
        logInAdmin();
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QString::fromLatin1(kDevicePassword), QStringLiteral("Hall"), 0, 0, 2, 1);
        ASSERT_GT(device, 0);
        if (!online())
            facade->deviceLogin(device);
        ASSERT_TRUE(PumpEvents([&] { return online(); }, 15s)) << "the device did not log in";
    }
    void TearDown() override
    {
        FacadeTest::TearDown();
        sim.Stop();
    }

    bool online()
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return facade->getDeviceInfo(device, &info) > 0 && info.Status >= 1;
    }

    // A live page's display, connected to the facade as the page does.
    std::unique_ptr<CDisplayWidget> liveDisplay()
    {
        auto display = std::make_unique<CDisplayWidget>(nullptr, 0, 0, 4);
        QObject::connect(facade, &CGlobalLogic::showVideoRsp, display.get(), &CDisplayWidget::onOpenVideo);
        QObject::connect(facade, &CGlobalLogic::closeVideoRsp, display.get(), &CDisplayWidget::onCloseVideo);
        display->resize(800, 600);
        display->show();
        QCoreApplication::processEvents();
        return display;
    }

    static QString s_noDisplay;
    CDevsimFixture sim;
    int device = 0;
};

QString DisplayDevsimTest::s_noDisplay;

} // namespace

TEST_F(DisplayDevsimTest, LiveChannelPlaysWithItsRateLineAndStopClearsTheTitle)
{
    auto display = liveDisplay();
    CVideoWidget *wnd = display->panel()->wndAt(0);
    ASSERT_EQ(facade->startPreview(device, 0, 0, 1), 1);
    ASSERT_TRUE(PumpEvents([&] { return display->isWndOpened(0); }, 15s)) << "the window was not bound";
    EXPECT_EQ(wnd->titleLabel()->text(), QStringLiteral("Hall_CH01"));
    EXPECT_EQ(display->getWndChannelKey(0), device);

    // Frames arrive and the draw callback writes the line into them.
    QImage first;
    ASSERT_TRUE(PumpEvents(
        [&] {
            first = shotOf(*display, 0);
            return greenInLine(first) > 20;
        },
        15s))
        << "no picture with the rate line";
    QImage later;
    EXPECT_TRUE(PumpEvents(
        [&] {
            later = shotOf(*display, 0);
            return later != first;
        },
        5s))
        << "the picture does not move";

    // Sound follows the button.
    void *handle = display->panel()->getWndHandle(0);
    display->onVideoOpration(handle, BTN_AUDIO);
    EXPECT_TRUE(display->panel()->getWndFlag(handle));
    display->onVideoOpration(handle, BTN_AUDIO);
    EXPECT_FALSE(display->panel()->getWndFlag(handle));

    EXPECT_GE(facade->stopPreviewByWnd(0, 0), 0);
    ASSERT_TRUE(PumpEvents([&] { return !display->isWndOpened(0); }, 10s));
    EXPECT_TRUE(wnd->titleLabel()->text().isEmpty());
    EXPECT_EQ(display->getWndChannelKey(0), 0);
}

TEST_F(DisplayDevsimTest, FisheyeChannelShowsTheVrButton)
{
    if (!s_noDisplay.isEmpty())
        GTEST_SKIP() << "no X display for OpenGL: " << s_noDisplay.toStdString();
    auto display = liveDisplay();
    ASSERT_EQ(facade->startPreview(device, 1, 2, 1), 1);
    QSubWidget *surface = display->panel()->wndAt(2)->surface();
    EXPECT_TRUE(PumpEvents([&] { return surface->vrToolButton() && surface->vrToolButton()->isVisible(); }, 15s))
        << "no VR button";
    EXPECT_FALSE(display->panel()->wndAt(0)->surface()->vrToolButton());
    facade->stopPreviewByWnd(2, 0);
}

TEST_F(DisplayDevsimTest, PlaybackDisplayRegistersItsSixteenWindows)
{
    auto display = std::make_unique<CDisplayWidget>(nullptr, 2, 256, 16);
    display->resize(800, 600);
    display->show();
    QCoreApplication::processEvents();
    // The last of the 16 windows plays a recording of the device.
    const QImage before = shotOf(*display, 15);
    Tesra_TimeRecordInfo range {};
    range.DeviceID = device;
    range.Channel = 0;
    const QDateTime begin = QDateTime::fromString(QStringLiteral("2024-03-05 10:00:00"), Qt::ISODate);
    range.BeginTime = begin.toSecsSinceEpoch();
    range.EndTime = range.BeginTime + 10 * 60;
    ASSERT_GE(facade->playbackByTime(271, { range }, begin), 0);
    EXPECT_TRUE(PumpEvents([&] { return shotOf(*display, 15) != before; }, 20s)) << "window 271 shows nothing";

    // Destroyed while it plays, the window keeps its handle and its playback
    // still stops.
    display.reset();
    int kind = 0;
    EXPECT_NE(facade->getPlaybackStatus(271, &kind), 0);
    facade->stopPlayback(271);
    EXPECT_TRUE(PumpEvents([&] { return facade->getPlaybackStatus(271, &kind) == 0; }, 10s))
        << "the playback did not stop";
}

TEST_F(DisplayDevsimTest, DisplayDestroyedWhileItsChannelPlays)
{
    auto display = liveDisplay();
    ASSERT_EQ(facade->startPreview(device, 0, 1, 1), 1);
    ASSERT_TRUE(PumpEvents([&] { return greenInLine(shotOf(*display, 1)) > 20; }, 15s)) << "no picture";
    display.reset();
    // The player goes on drawing for a while with nothing to draw into.
    PumpEvents([] { return false; }, 500ms);
    EXPECT_TRUE(facade->isWindowPlaying(1));
    // The window kept its handle, so the library still stops its channel.
    EXPECT_GE(facade->stopPreviewByWnd(1, 0), 0);
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 0; }, 10s)) << "the stream was not closed";
}
