// The host's draw callback: installed when play starts, for the window's
// group of 64, called once a picture for live windows only, with the frame
// and bit rates of the last second.
#include "CFisheyeTestWidget.h"
#include "CPlayerFixture.h"
#include "CTestDecodeHost.h"
#include "media/CDecodeSoftChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

TEST(DecodeChannelDraw, HostDrawCallbackForLiveWindowsOfRegisteredGroups)
{
    EnsureTestApplication();
    TestStreamConfig config;
    config.videoFrames = 50;
    const TestStream stream = MakeTestStream(config);
    if (stream.frames.empty())
        GTEST_SKIP() << "no H.264 encoder";
    const std::shared_ptr<CTestDecodeHost> host = CTestDecodeHost::Install(0);
    host->SetGroups({ 0, 2 }); // groups 1 and 3 have no callback

    // Window 5 (group 0), 70 (group 1, none registered), 130 (group 2), and
    // 256 and 300: playback windows, never drawn over.
    const int ports[] = { 5, 70, 130, 256, 300 };
    std::vector<std::unique_ptr<CFisheyeTestWidget>> windows;
    std::vector<std::shared_ptr<CDecodeSoftChannel>> channels;
    std::vector<std::unique_ptr<CStreamFeeder>> feeders;
    for (int port : ports) {
        windows.push_back(std::make_unique<CFisheyeTestWidget>());
        windows.back()->resize(320, 240);
        windows.back()->show();
        auto channel = std::make_shared<CDecodeSoftChannel>(port);
        ASSERT_TRUE(channel->SetWindow(WindowHandle(windows.back().get())));
        ASSERT_TRUE(channel->open(0, 0, 1));
        ASSERT_TRUE(channel->StartPreview(0));
        channels.push_back(channel);
    }
    for (const auto &channel : channels) {
        feeders.push_back(std::make_unique<CStreamFeeder>(PerPicture(stream), 25, 4096,
            [channel](const uint8_t *data, int length) { return channel->InputData(0, data, length, 0, 0, 0, 0); }));
    }
    ASSERT_TRUE(PumpUntil(
        [&]() {
            for (const auto &feeder : feeders) {
                if (!feeder->Done())
                    return false;
            }
            return true;
        },
        10s));
    PumpFor(300ms);

    const int least = kKeepsPace ? 25 : 1;
    EXPECT_GE(host->DrawCount(5), least);
    EXPECT_GE(host->DrawCount(130), least);
    EXPECT_EQ(0, host->DrawCount(70));
    EXPECT_EQ(0, host->DrawCount(256));
    EXPECT_EQ(0, host->DrawCount(300));

    const CTestDecodeHost::Draw draw = host->LastDraw(5);
    EXPECT_EQ(WindowHandle(windows[0].get()), draw.hwnd);
    EXPECT_EQ(100, draw.user);
    EXPECT_EQ(102, host->LastDraw(130).user);
    EXPECT_TRUE(draw.painter);
    // The stream's own size once it is known.
    EXPECT_EQ(320, draw.width);
    EXPECT_EQ(180, draw.height);
    // Two seconds at 25 pictures a second (a loaded machine feeds in bursts).
    if (kKeepsPace) {
        EXPECT_GE(draw.frameRate, 10);
        EXPECT_LE(draw.frameRate, 50);
        EXPECT_GT(draw.bitRate, 0);
    }
    EXPECT_EQ(draw.frameRate, channels[0]->FrameRate());

    for (const auto &channel : channels) {
        EXPECT_TRUE(channel->Stop(0, 0));
        EXPECT_TRUE(channel->CloseStream(0));
        EXPECT_EQ(0, channel->FrameRate()) << "statistics restart with Stop";
    }
    channels.clear();
    CTestDecodeHost::Uninstall();
}
