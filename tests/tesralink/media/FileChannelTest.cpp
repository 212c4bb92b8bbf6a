// A recorded file played through a decode channel of the maker's family:
// opening, play in the window, pause and resume, position, a picture,
// colour and sound, and the end of the file reported with the channel's port.
#include "CPlayerFixture.h"
#include "CTestDecodeHost.h"
#include "media/CDecodeSoftChannel.h"

#include "Plimsor.h"

#include <QImage>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace {

class FileChannel : public CPlayerFixture
{
protected:
    void SetUp() override
    {
        CPlayerFixture::SetUp();
        m_host = CTestDecodeHost::Install(0);
        TestStreamConfig config;
        config.videoFrames = 50;
        const TestStream stream = MakeTestStream(config);
        if (stream.frames.empty())
            GTEST_SKIP() << "no H.264 encoder";
        m_file = Path("rec.h264");
        ASSERT_TRUE(WriteBytes(m_file, stream.Bytes()));
    }
    void TearDown() override
    {
        CTestDecodeHost::Uninstall();
        CPlayerFixture::TearDown();
    }

    std::shared_ptr<CTestDecodeHost> m_host;
    std::string m_file;
};

} // namespace

TEST_F(FileChannel, ARecordingPlaysWithItsControlsAndReportsItsEnd)
{
    const int port = 260; // a playback window
    CDecodeSoftChannel channel(port);
    ASSERT_TRUE(channel.SetWindow(Hwnd()));
    // Paths are limited to 255 characters.
    EXPECT_FALSE(channel.OpenFile(0, 0, (m_file + std::string(256, 'x')).c_str()));
    EXPECT_FALSE(channel.OpenFile(0, 4, m_file.c_str())) << "no player for family 4";
    ASSERT_TRUE(channel.OpenFile(0, 0, m_file.c_str()));
    EXPECT_TRUE(channel.IsOpened());
    FileEndCounter end;
    ASSERT_TRUE(channel.SetFileEndCallBack(0, &FileEndCounter::Callback, &end));
    ASSERT_TRUE(channel.StartPreview(0));
    ASSERT_TRUE(PumpUntil([&]() { return channel.GetPlayPos(0) >= 0.2f; }, 5s));

    // Paused, the position holds; a picture and the colour of the frame shown.
    ASSERT_TRUE(channel.Pause(0, true));
    PumpFor(100ms);
    const float held = channel.GetPlayPos(0);
    PumpFor(300ms);
    EXPECT_FLOAT_EQ(held, channel.GetPlayPos(0));
    ASSERT_TRUE(channel.CapturePicture(0, Path("shot.bmp").c_str()));
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(Path("shot.bmp"))));
    EXPECT_EQ(QSize(320, 180), picture.size());
    ASSERT_TRUE(channel.SetColor(0, 70, 60, 50, 40));
    int color[4] = { 64, 64, 64, 64 };
    ASSERT_TRUE(channel.GetColor(0, &color[0], &color[1], &color[2], &color[3]));
    EXPECT_EQ(70, color[0]);
    EXPECT_EQ(60, color[1]);
    EXPECT_EQ(50, color[2]);
    EXPECT_EQ(40, color[3]);
    EXPECT_TRUE(channel.OpenSound(0));
    EXPECT_TRUE(channel.CloseSound(0));

    // Resumed, it plays on in the same window; a jump near the end reaches
    // the end, which is reported once with the channel's port.
    ASSERT_TRUE(channel.Pause(0, false));
    ASSERT_TRUE(PumpUntil([&]() { return channel.GetPlayPos(0) > held + 0.05f; }, 5s));
    ASSERT_TRUE(channel.SetPlayPos(0, 0.9f));
    ASSERT_TRUE(PumpUntil([&]() { return end.calls > 0; }, 5s));
    PumpFor(100ms);
    EXPECT_EQ(1, end.calls.load());
    EXPECT_EQ(port, end.port.load());
    EXPECT_GT(channel.GetPlayedTime(0), 0);
    EXPECT_EQ(0, m_host->DrawCount(port)) << "no host draws over playback windows";

    EXPECT_TRUE(channel.Stop(0, 0));
    EXPECT_TRUE(channel.CloseFile(0));
    EXPECT_FALSE(channel.IsOpened());
    EXPECT_EQ(0, PLIMSOR_CloseFile(port)) << "nothing left open";
}
