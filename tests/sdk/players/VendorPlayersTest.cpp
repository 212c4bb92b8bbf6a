// Vendor 2's (PlayCtrl) and vendor 3's (dhplay) players on bare H.264 streams
// and files.
#include "CPlayerFixture.h"
#include "DhPlay.h"
#include "PlayCtrl.h"

#include <QImage>

#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

namespace {

int64_t DhShown(int port)
{
    DHPLAY_STATISTICS stats {};
    DHPLAY_GetStatistics(port, &stats);
    return stats.nShownFrames;
}

class VendorPlayers : public CPlayerFixture
{
protected:
    void SetUp() override
    {
        CPlayerFixture::SetUp();
        TestStreamConfig config;
        config.videoFrames = 30;
        config.audio = false;
        m_stream = MakeTestStream(config);
        ASSERT_FALSE(m_stream.frames.empty());
    }

    TestStream m_stream;
};

} // namespace

// Vendor 2's live stream: the 40-byte head, then one access unit per call.
// Every picture is painted in the window; the picture of the frame shown
// comes as a BMP in the caller's buffer; the played time follows the pictures.
TEST_F(VendorPlayers, PlayCtrlPlaysTheLiveStream)
{
    const int port = 7;
    const std::vector<uint8_t> head = VendorStreamHead();
    ASSERT_EQ(1, PlayM4_OpenStream(port, head.data(), unsigned(head.size()), 4096000));
    ASSERT_EQ(1, PlayM4_SetStreamOpenMode(port, PLAYM4_STREAM_REALTIME));
    ASSERT_EQ(1, PlayM4_Play(port, Hwnd()));
    std::vector<std::vector<uint8_t>> chunks { head };
    for (const auto &unit : m_stream.AnnexBUnits())
        chunks.push_back(unit);
    const QImage before = m_window->grab().toImage();
    CStreamFeeder feeder(chunks, 25, 1 << 20,
        [&](const uint8_t *data, int length) { return PlayM4_InputData(port, data, unsigned(length)) == 1; });
    ASSERT_TRUE(PumpUntil([&]() { return feeder.Done(); }, 5s));
    // Each picture is complete when the next one begins: 29 of 30.
    ASSERT_TRUE(PumpUntil([&]() { return PlayM4_GetPlayedTimeEx(port) == 28 * 40; }, 3s))
        << PlayM4_GetPlayedTimeEx(port);
    EXPECT_EQ(0, feeder.Refused());
    EXPECT_NE(before, m_window->grab().toImage());

    unsigned size = 0;
    std::vector<unsigned char> small(100);
    EXPECT_EQ(0, PlayM4_GetBMP(port, small.data(), unsigned(small.size()), &size));
    EXPECT_EQ(PLAYM4_ERR_PARA, PlayM4_GetLastError(port));
    const unsigned row = (320 * 3 + 3) & ~3u;
    EXPECT_EQ(54 + row * 180, size);
    std::vector<unsigned char> bmp(size);
    ASSERT_EQ(1, PlayM4_GetBMP(port, bmp.data(), size, &size));
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(bmp.data(), int(size), "BMP"));
    EXPECT_EQ(QSize(320, 180), picture.size());

    EXPECT_EQ(1, PlayM4_Stop(port));
    EXPECT_EQ(1, PlayM4_CloseStream(port));
    EXPECT_EQ(0, PlayM4_InputData(port, head.data(), unsigned(head.size())));
    EXPECT_EQ(unsigned(PLAYM4_ERR_ORDER), PlayM4_GetLastError(port));
}

// Vendor 2's recording (head and bare stream) plays as a file with positions.
TEST_F(VendorPlayers, PlayCtrlPlaysARecording)
{
    std::vector<uint8_t> bytes = VendorStreamHead();
    const auto stream = m_stream.AnnexBBytes();
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    ASSERT_TRUE(WriteBytes(Path("hk.h264"), bytes));
    const int port = 8;
    ASSERT_EQ(1, PlayM4_OpenFile(port, Path("hk.h264").c_str()));
    ASSERT_EQ(1, PlayM4_SetPlayPos(port, 0.5f));
    ASSERT_EQ(1, PlayM4_Play(port, Hwnd()));
    ASSERT_TRUE(PumpUntil([&]() { return PlayM4_GetPlayPos(port) >= 0.9f; }, 3s));
    EXPECT_GE(PlayM4_GetPlayedTimeEx(port), 26u * 40);
    EXPECT_EQ(1, PlayM4_Stop(port));
    EXPECT_EQ(1, PlayM4_CloseFile(port));
}

// Vendor 3's live stream, with the open mode set before the stream is opened
// and the 80 MiB buffer of its channels; regions are in pixels; its bare
// stream carries no time, a recording of the maker's frames does.
TEST_F(VendorPlayers, DhPlayPlaysStreamsAndFiles)
{
    const int port = 9;
    ASSERT_EQ(1, DHPLAY_SetStreamOpenMode(port, DHPLAY_STREAM_REALTIME));
    ASSERT_EQ(1, DHPLAY_OpenStream(port, nullptr, 0, 0x5000000));
    ASSERT_EQ(1, DHPLAY_Play(port, Hwnd()));
    const DHPLAY_RECT half = { 0, 0, 160, 90 };
    EXPECT_EQ(0, DHPLAY_SetDisplayRegion(port, 0, &half, Hwnd(), 1)); // no picture yet: pixels of what?
    EXPECT_EQ(DHPLAY_ERR_NO_PICTURE, DHPLAY_GetLastError(port));
    const auto stream = m_stream.AnnexBBytes();
    ASSERT_EQ(1, DHPLAY_InputData(port, stream.data(), int(stream.size())));
    ASSERT_TRUE(PumpUntil([&]() { return DhShown(port) == 29; }, 3s));
    DHPLAY_STATISTICS stats {};
    ASSERT_EQ(1, DHPLAY_GetStatistics(port, &stats));
    EXPECT_GT(stats.nPaintedFrames, 0);
    EXPECT_EQ(320, stats.nPaintedWidth);
    EXPECT_EQ(1, DHPLAY_SetDisplayRegion(port, 0, &half, Hwnd(), 1));

    char buffer[24] = {};
    int length = 0;
    EXPECT_EQ(0, DHPLAY_QueryInfo(port, DHPLAY_QUERY_FRAME_TIME, buffer, 23, &length));
    EXPECT_EQ(24, length);
    EXPECT_EQ(0, DHPLAY_QueryInfo(port, DHPLAY_QUERY_FRAME_TIME, buffer, 24, &length));
    EXPECT_EQ(DHPLAY_ERR_SUPPORT, DHPLAY_GetLastError(port));
    ASSERT_EQ(1, DHPLAY_Stop(port));
    ASSERT_EQ(1, DHPLAY_CloseStream(port));

    TestStreamConfig config;
    config.videoFrames = 10;
    const TestStream own = MakeTestStream(config);
    ASSERT_TRUE(WriteBytes(Path("own.h264"), own.Bytes()));
    ASSERT_EQ(1, DHPLAY_OpenFile(port, Path("own.h264").c_str()));
    ASSERT_EQ(1, DHPLAY_Play(port, Hwnd()));
    ASSERT_TRUE(PumpUntil([&]() { return DhShown(port) >= 2; }, 3s));
    ASSERT_EQ(1, DHPLAY_QueryInfo(port, DHPLAY_QUERY_FRAME_TIME, buffer, 24, &length));
    int32_t fields[6];
    std::memcpy(fields, buffer, sizeof fields);
    EXPECT_EQ(2024, fields[0]);
    EXPECT_EQ(3, fields[1]);
    EXPECT_EQ(5, fields[2]);
    EXPECT_EQ(14, fields[3]);
    EXPECT_EQ(7, fields[4]);
    EXPECT_EQ(9, fields[5]);
    EXPECT_EQ(1, DHPLAY_Pause(port, 1));
    EXPECT_EQ(1, DHPLAY_OneByOne(port));
    EXPECT_EQ(1, DHPLAY_CloseFile(port));
}

// A bare stream names its frame rate only in its parameter sets: the
// player's AVI recording keeps that rate, so its length is the time it took.
TEST_F(VendorPlayers, DhPlayRecordsABareStreamAtItsOwnRate)
{
    for (const auto codec : { CSimVideoEncoder::CodecH264, CSimVideoEncoder::CodecH265 }) {
        SCOPED_TRACE(int(codec));
        TestStreamConfig config;
        config.codec = codec;
        config.videoFrames = 30;
        config.frameRate = 15;
        config.audio = false;
        const TestStream stream = MakeTestStream(config);
        if (stream.frames.empty())
            continue; // no encoder of that codec here
        const int port = 10;
        ASSERT_EQ(1, DHPLAY_SetStreamOpenMode(port, DHPLAY_STREAM_REALTIME));
        ASSERT_EQ(1, DHPLAY_OpenStream(port, nullptr, 0, 0x5000000));
        ASSERT_EQ(1, DHPLAY_Play(port, Hwnd()));
        const std::string path = Path(codec == CSimVideoEncoder::CodecH264 ? "bare264.avi" : "bare265.avi");
        ASSERT_EQ(1, DHPLAY_StartDataRecord(port, path.c_str(), 0));
        const auto bytes = stream.AnnexBBytes();
        ASSERT_EQ(1, DHPLAY_InputData(port, bytes.data(), int(bytes.size())));
        ASSERT_TRUE(PumpUntil([&]() { return DhShown(port) >= 29; }, 3s));
        ASSERT_EQ(1, DHPLAY_StopDataRecord(port));
        ASSERT_EQ(1, DHPLAY_Stop(port));
        ASSERT_EQ(1, DHPLAY_CloseStream(port));

        int frames = 0;
        int width = 0;
        int height = 0;
        double rate = 0;
        ASSERT_TRUE(ProbeVideoFile(path, frames, width, height, nullptr, &rate));
        EXPECT_GE(frames, 29); // the last unit waits for the next one's start
        EXPECT_NEAR(15.0, rate, 0.01);
    }
}
