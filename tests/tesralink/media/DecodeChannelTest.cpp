// The decode channel without a window: which player each family reaches,
// open on an open channel, the vendor-3 region rule, frame times, volume and
// picture sizes.
#include "CTestDecodeHost.h"
#include "CTestHost.h"
#include "CTestStreams.h"
#include "media/CDecodeSoftChannel.h"

#include "DhPlay.h"
#include "PlayCtrl.h"
#include "Plimsor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Which player holds an open stream on the port; closes it while looking.
enum Player { NoPlayer = 0, Maker = 1, Vendor2 = 2, Vendor3 = 3 };

int StreamOpenIn(int port)
{
    int found = NoPlayer;
    if (PLIMSOR_CloseStream(port))
        found = Maker;
    if (PlayM4_CloseStream(port))
        found = found ? -1 : Vendor2;
    if (DHPLAY_CloseStream(port))
        found = found ? -1 : Vendor3;
    return found;
}

const TestStream &Stream()
{
    static const TestStream stream = []() {
        TestStreamConfig config;
        config.videoFrames = 20;
        return MakeTestStream(config);
    }();
    return stream;
}

// The first whole frame of the private stream (a key frame).
std::vector<uint8_t> FirstKeyFrame()
{
    for (const SimFrame &frame : Stream().frames) {
        if (frame.kind == privateframe::KindKey)
            return frame.bytes;
    }
    return {};
}

bool Feed(CDecodeChannel &channel, const TestStream &stream)
{
    bool all = true;
    for (const SimFrame &frame : stream.frames)
        all = channel.InputData(0, frame.bytes.data(), int(frame.bytes.size()), 0, 0, 0, 0) && all;
    return all;
}

class DecodeChannel : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        m_host = CTestDecodeHost::Install(0);
        if (Stream().frames.empty())
            GTEST_SKIP() << "no H.264 encoder";
    }
    void TearDown() override { CTestDecodeHost::Uninstall(); }

    std::shared_ptr<CTestDecodeHost> m_host;
};

} // namespace

// Every family reaches its player, or none: open, input and the player that
// then holds the stream.
TEST_F(DecodeChannel, FamilyTableRoutesToThePlayers)
{
    struct Row
    {
        int family;
        bool opens;
        int player;
        bool input;
    };
    const Row rows[] = {
        { 0, true, Maker, true },
        { 1, true, Maker, true },
        { 2, true, Vendor2, true },
        { 3, true, Vendor3, true },
        { 4, false, NoPlayer, false },
        { 5, true, Maker, false },
        { 6, false, NoPlayer, false },
        { 7, true, NoPlayer, true },
        { 8, true, Maker, true },
        { 9, true, Maker, true },
        { 10, true, Maker, true },
        { 11, false, NoPlayer, false },
        { -1, false, NoPlayer, false },
    };
    const std::vector<uint8_t> key = FirstKeyFrame();
    const std::vector<uint8_t> annexB = Stream().AnnexBUnits().front();
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "family " << row.family);
        const int port = 600 + row.family + 1;
        CDecodeSoftChannel channel(port);
        EXPECT_EQ(row.opens, channel.open(0, row.family, 1));
        EXPECT_EQ(row.opens, channel.IsOpened());
        const std::vector<uint8_t> &data = row.player == Vendor2 || row.player == Vendor3 ? annexB : key;
        EXPECT_EQ(row.input, channel.InputData(0, data.data(), int(data.size()), 0, 0, 0, 0));
        EXPECT_EQ(row.player, StreamOpenIn(port));
    }
}

// Family 7 passes: open, start and input succeed with no player; the rest fails.
TEST_F(DecodeChannel, PassThroughFamilyDecodesNothing)
{
    CDecodeSoftChannel channel(620);
    ASSERT_TRUE(channel.open(0, 7, 1));
    EXPECT_TRUE(channel.StartPreview(0));
    EXPECT_TRUE(Feed(channel, Stream()));
    int width = 0;
    int height = 0;
    EXPECT_FALSE(channel.GetPictureSize(0, &width, &height));
    EXPECT_FALSE(channel.OpenSound(0));
    EXPECT_FALSE(channel.Stop(0, 0));
    EXPECT_TRUE(channel.CloseStream(0));
    EXPECT_EQ(NoPlayer, StreamOpenIn(620));
}

// open on an open channel reports success without opening again, but the
// family has changed already: later calls reach the new family's player.
TEST_F(DecodeChannel, OpenOnAnOpenChannelKeepsTheStreamButTakesTheFamily)
{
    const int port = 621;
    CDecodeSoftChannel channel(port);
    ASSERT_TRUE(channel.open(0, 0, 1));
    EXPECT_TRUE(channel.open(0, 2, 1));
    EXPECT_EQ(2, channel.GetPlayerType());
    EXPECT_EQ(0, PlayM4_CloseStream(port)); // vendor 2's player never opened
    // CloseStream goes to vendor 2's player now, which has nothing open.
    EXPECT_FALSE(channel.CloseStream(0));
    EXPECT_FALSE(channel.IsOpened());
    EXPECT_EQ(1, PLIMSOR_CloseStream(port)); // the maker's stream was left open
    // Closed, a second open opens again.
    EXPECT_TRUE(channel.open(0, 3, 1));
    EXPECT_EQ(Vendor3, StreamOpenIn(port));
}

// A channel that goes closes what the players hold for its port, in the
// player that opened it, also when its family changed since; the port is
// free for the next channel of that window.
TEST_F(DecodeChannel, AChannelThatGoesLeavesNoStreamOpen)
{
    const int port = 628;
    {
        CDecodeSoftChannel channel(port);
        ASSERT_TRUE(channel.open(0, 0, 1));
        channel.SetPlayerType(2);
    }
    EXPECT_EQ(NoPlayer, StreamOpenIn(port));
    {
        CDecodeSoftChannel channel(port);
        ASSERT_TRUE(channel.open(0, 3, 1));
        EXPECT_TRUE(channel.open(0, 0, 1)); // open already: the family changes, the stream stays
        EXPECT_FALSE(channel.CloseStream(0)); // the maker's player has nothing to close
    }
    EXPECT_EQ(NoPlayer, StreamOpenIn(port));
    {
        CDecodeSoftChannel channel(port);
        const std::string missing = "/nonexistent/record.h264";
        EXPECT_FALSE(channel.OpenFile(0, 0, missing.c_str()));
        ASSERT_TRUE(channel.open(0, 0, 1));
    }
    EXPECT_EQ(NoPlayer, StreamOpenIn(port));
}

// Vendor 3's region: points scaled to the picture; with the flag clear only
// the whole 8192 square counts (as the whole picture, flag on).
TEST(DecodeChannelRegion, DahuaRegionRule)
{
    struct Row
    {
        int x1, y1, x2, y2;
        bool enable;
        bool expectEnable;
        int rect[4];
    };
    const Row rows[] = {
        { 0, 0, 8192, 8192, false, true, { 0, 0, 1920, 1080 } },
        { 0, 0, 8192, 8192, true, true, { 0, 0, 1920, 1080 } },
        { 2048, 2048, 6144, 6144, true, true, { 480, 270, 1440, 810 } },
        { 2048, 2048, 6144, 6144, false, false, { 0, 0, 0, 0 } },
        { 0, 0, 8192, 8191, false, false, { 0, 0, 0, 0 } },
        { 0, 0, 0, 0, false, false, { 0, 0, 0, 0 } },
        // Integer multiplication first, then the division.
        { 1, 1, 8191, 8191, true, true, { 0, 0, 1919, 1079 } },
        // Points far outside the space do not overflow.
        { 0, 0, 2000000000, 2000000000, true, true, { 0, 0, 468750000, 263671875 } },
    };
    for (const Row &row : rows) {
        DisplayRegion region;
        region.topLeft = { row.x1, row.y1 };
        region.bottomRight = { row.x2, row.y2 };
        region.enable = row.enable ? 1 : 0;
        int rect[4] = { -1, -1, -1, -1 };
        EXPECT_EQ(row.expectEnable, CDecodeSoftChannel::DahuaRegion(region, 1920, 1080, rect))
            << row.x1 << "," << row.y1 << " " << row.x2 << "," << row.y2 << " flag " << row.enable;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(row.rect[i], rect[i]) << "value " << i << " of " << row.x1 << "," << row.y2;
    }
}

// The frame time as six int32: a buffer below 24 bytes fails but learns the
// size; before anything has been shown there is no time to give.
TEST_F(DecodeChannel, QueryInfoGivesTheFrameTimeInTwentyFourBytes)
{
    const int port = 622;
    CDecodeSoftChannel channel(port);
    ASSERT_TRUE(channel.open(0, 0, 1));
    ASSERT_TRUE(channel.StartPreview(0));
    char buffer[64] = {};
    int length = 0;
    EXPECT_FALSE(channel.QueryInfo(0, 1, buffer, 24, &length)) << "nothing shown yet";

    ASSERT_TRUE(Feed(channel, Stream()));
    ASSERT_TRUE(PumpUntil([&]() { return channel.GetPlayedTime(0) > 0; }, 5s));

    length = 0;
    EXPECT_FALSE(channel.QueryInfo(0, 1, buffer, 23, &length));
    EXPECT_EQ(24, length);
    length = 0;
    ASSERT_TRUE(channel.QueryInfo(0, 1, buffer, 24, &length));
    EXPECT_EQ(24, length);
    int32_t values[6];
    std::memcpy(values, buffer, sizeof(values));
    // The test stream's clock: 2024-03-05 14:07:09.
    const int32_t expected[6] = { 2024, 3, 5, 14, 7, 9 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], values[i]) << "value " << i;

    EXPECT_FALSE(channel.QueryInfo(0, 2, buffer, 64, &length)) << "kind 1 only";
    channel.SetPlayerType(2);
    EXPECT_FALSE(channel.QueryInfo(0, 1, buffer, 64, &length)) << "vendor 2 has none";
    channel.SetPlayerType(0);
    EXPECT_TRUE(channel.Stop(0, 0));
}

// The decoded size is known to the maker's devices and vendor 3, not to
// ONVIF devices although their player decodes; null outputs are refused.
TEST_F(DecodeChannel, PictureSizeForMakerDevicesButNotOnvif)
{
    for (int family : { 0, 1 }) {
        SCOPED_TRACE(testing::Message() << "family " << family);
        const int port = 623 + family;
        CDecodeSoftChannel channel(port);
        ASSERT_TRUE(channel.open(0, family, 1));
        ASSERT_TRUE(channel.StartPreview(0));
        ASSERT_TRUE(Feed(channel, Stream()));
        int w = 0;
        int h = 0;
        ASSERT_TRUE(PumpUntil([&]() { return PLIMSOR_GetPictureSize(port, &w, &h) == 1; }, 5s));
        int width = 0;
        int height = 0;
        EXPECT_EQ(family == 0, channel.GetPictureSize(0, &width, &height));
        if (family == 0) {
            EXPECT_EQ(320, width);
            EXPECT_EQ(180, height);
        }
        EXPECT_FALSE(channel.GetPictureSize(0, nullptr, &height));
        EXPECT_FALSE(channel.GetPictureSize(0, &width, nullptr));
        EXPECT_TRUE(channel.Stop(0, 0));
        EXPECT_TRUE(channel.CloseStream(0));
    }
}

// A host volume set is the volume read back, 0 included; the channel keeps
// the player's 16-bit value exactly and refuses values outside it.
TEST_F(DecodeChannel, VolumeSetIsVolumeRead)
{
    for (int level = 0; level <= 10; ++level)
        EXPECT_EQ(level, CDecodeChannel::VolumeFromPlayer(CDecodeChannel::VolumeToPlayer(level))) << level;
    EXPECT_EQ(0, CDecodeChannel::VolumeToPlayer(0));
    EXPECT_EQ(0xFFFF, CDecodeChannel::VolumeToPlayer(10));
    EXPECT_EQ(10, CDecodeChannel::VolumeFromPlayer(0xFFFF));

    CDecodeSoftChannel channel(625);
    ASSERT_TRUE(channel.open(0, 0, 1));
    for (int level : { 0, 1, 5, 9, 10 }) {
        ASSERT_TRUE(channel.SetVolume(0, CDecodeChannel::VolumeToPlayer(level)));
        EXPECT_EQ(level, CDecodeChannel::VolumeFromPlayer(channel.GetVolume(0)));
    }
    EXPECT_FALSE(channel.SetVolume(0, 0x10000));
    EXPECT_FALSE(channel.SetVolume(0, -1));
    channel.SetPlayerType(2);
    EXPECT_FALSE(channel.SetVolume(0, 100));
    EXPECT_EQ(0, channel.GetVolume(0));
}

// The first start of the process decides the OpenGL support value once;
// later channels reuse it.
TEST_F(DecodeChannel, FirstStartDecidesOpenGLSupportOnce)
{
    m_host->SetOpenGL(-1);
    CDecodeSoftChannel first(626);
    ASSERT_TRUE(first.open(0, 0, 1));
    ASSERT_TRUE(first.StartPreview(0));
    EXPECT_EQ(1, m_host->OpenGLWrites());
    const int decided = m_host->GetOpenGLSupport();
    EXPECT_TRUE(decided == 0 || decided == 1);
    CDecodeSoftChannel second(627);
    ASSERT_TRUE(second.open(0, 0, 1));
    ASSERT_TRUE(second.StartPreview(0));
    EXPECT_EQ(1, m_host->OpenGLWrites());
    first.Stop(0, 0);
    second.Stop(0, 0);
}
