// The pool of decode channels: its numbers and refusals, the talk player,
// microphone capture and file conversion through the maker's player, and what
// becomes of a channel that leaves the pool.
#include "CTestDecodeHost.h"
#include "CTestHost.h"
#include "CTestStreams.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"

#include "Plimsor.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

class DecodePool : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        m_host = CTestDecodeHost::Install(0);
        m_pool = CDecodeChannelManager::Instance();
        ASSERT_TRUE(m_pool->init(CDecodeChannelManager::kMaxChannels));
    }
    void TearDown() override
    {
        m_pool.reset();
        CDecodeChannelManager::UnInstance();
        CTestDecodeHost::Uninstall();
    }

    std::shared_ptr<CTestDecodeHost> m_host;
    std::shared_ptr<CDecodeChannelManager> m_pool;
};

struct Captured
{
    std::atomic<int> blocks { 0 };
    std::atomic<int> wrongLength { 0 };
    static void Callback(const char *, int length, intptr_t user)
    {
        auto *self = reinterpret_cast<Captured *>(user);
        if (length != 640)
            ++self->wrongLength;
        ++self->blocks;
    }
};

int Silence(char *buffer, int size, intptr_t)
{
    std::memset(buffer, 0, size_t(size));
    return size;
}

struct Progress
{
    std::atomic<int64_t> done { 0 };
    std::atomic<int64_t> total { 0 };
    std::atomic<bool> finished { false };
    static void Callback(int64_t done, int64_t total, void *user)
    {
        auto *self = static_cast<Progress *>(user);
        self->done = done;
        self->total = total;
        if (done == total || done < 0)
            self->finished = true;
    }
};

} // namespace

// 490 is the special channel, 0 to 447 the windows; every other number and
// a count above 448 are refused. One number, one channel.
TEST_F(DecodePool, SpecialNumbersAndRefusals)
{
    EXPECT_FALSE(m_pool->init(449));
    EXPECT_FALSE(m_pool->init(-1));
    EXPECT_EQ(CDecodeChannelManager::kMaxChannels, m_pool->GetChannelCount());

    const std::shared_ptr<CDecodeChannel> special = m_pool->getChannel(490);
    ASSERT_TRUE(special);
    EXPECT_EQ(490, special->GetPort());
    EXPECT_EQ(special, m_pool->getChannel(490));
    // A second init keeps the special channel.
    EXPECT_TRUE(m_pool->init(448));
    EXPECT_EQ(special, m_pool->getChannel(490));

    for (int refused : { -1, 448, 489, 491, 499, 1000 })
        EXPECT_FALSE(m_pool->getChannel(refused)) << refused;
    for (int window : { 0, 63, 255, 256, 447 }) {
        const std::shared_ptr<CDecodeChannel> channel = m_pool->getChannel(window);
        ASSERT_TRUE(channel) << window;
        EXPECT_EQ(window, channel->GetPort());
        EXPECT_EQ(channel, m_pool->getChannel(window));
    }

    // A smaller count hides the numbers above it.
    EXPECT_TRUE(m_pool->init(64));
    EXPECT_TRUE(m_pool->getChannel(63));
    EXPECT_FALSE(m_pool->getChannel(64));
    EXPECT_TRUE(m_pool->getChannel(490));
    EXPECT_TRUE(m_pool->init(448));

    // Release takes a channel out; the next use makes a new one.
    const std::shared_ptr<CDecodeChannel> before = m_pool->getChannel(5);
    m_pool->release(5);
    m_pool->release(-1);
    m_pool->release(448);
    const std::shared_ptr<CDecodeChannel> after = m_pool->getChannel(5);
    ASSERT_TRUE(after);
    EXPECT_NE(before, after);
    EXPECT_EQ(5, before->GetPort()); // still usable by whoever holds it

    EXPECT_EQ(0, m_pool->FirstFreeFlag());
    m_pool->SetFreeFlag(0, false);
    EXPECT_EQ(1, m_pool->FirstFreeFlag());
    for (int i = 0; i < CDecodeChannelManager::kFreeFlags; ++i)
        m_pool->SetFreeFlag(i, false);
    EXPECT_EQ(-1, m_pool->FirstFreeFlag());
}

// The talk player plays a device's audio for the maker's vendor types (10
// included) and leaves the player alone for the others.
TEST_F(DecodePool, TalkPlayerForTheMakersTypesOnly)
{
    const int port = CDecodeChannelManager::kTalkPort;
    for (int vendor : { 2, 3, 4, 7 }) {
        EXPECT_FALSE(m_pool->openTalkPlayer(port, vendor)) << vendor;
        EXPECT_EQ(0, PLIMSOR_CloseStream(port)) << "no stream opened for vendor " << vendor;
        EXPECT_FALSE(m_pool->closeTalkPlayer(port, vendor)) << vendor;
    }

    TestStreamConfig config;
    config.videoFrames = 5;
    const TestStream stream = MakeTestStream(config);
    if (stream.frames.empty())
        GTEST_SKIP() << "no H.264 encoder";
    std::vector<uint8_t> audio;
    for (const SimFrame &frame : stream.frames) {
        if (frame.kind == privateframe::KindAudio) {
            audio = frame.bytes;
            break;
        }
    }
    ASSERT_FALSE(audio.empty());
    const char *data = reinterpret_cast<const char *>(audio.data());

    for (int vendor : { 0, 1, 8, 9, 10 }) {
        SCOPED_TRACE(testing::Message() << "vendor " << vendor);
        ASSERT_TRUE(m_pool->openTalkPlayer(port, vendor));
        EXPECT_TRUE(m_pool->inputTalkData(port, vendor, data, int(audio.size())));
        EXPECT_FALSE(m_pool->inputTalkData(port, 2, data, int(audio.size())));
        // The plain audio input is the player's input, whatever the vendor.
        EXPECT_EQ(1, m_pool->inputAudioData(port, data, int(audio.size())));
        EXPECT_TRUE(m_pool->closeTalkPlayer(port, vendor));
        EXPECT_FALSE(m_pool->closeTalkPlayer(port, vendor)) << "nothing left to close";
        EXPECT_EQ(0, m_pool->inputAudioData(port, data, int(audio.size()))) << "no stream on the port";
    }
}

// Microphone capture runs through the maker's player for vendor types 0 and
// 8 to 10 and is refused for the others.
TEST_F(DecodePool, AudioCaptureForTheMakersDevices)
{
    Captured captured;
    const intptr_t user = reinterpret_cast<intptr_t>(&captured);
    for (int vendor : { 1, 2, 3 }) {
        EXPECT_FALSE(m_pool->startAudioCapture(&Captured::Callback, 16, 8000, 640, 0, user, vendor)) << vendor;
        EXPECT_FALSE(m_pool->stopAudioCapture(vendor)) << vendor;
    }
    ASSERT_EQ(1, PLIMSOR_SetAudioCaptureSource(&Silence, 0));
    for (int vendor : { 0, 8, 9, 10 }) {
        SCOPED_TRACE(testing::Message() << "vendor " << vendor);
        const int before = captured.blocks;
        ASSERT_TRUE(m_pool->startAudioCapture(&Captured::Callback, 16, 8000, 640, 0, user, vendor));
        ASSERT_TRUE(PumpUntil([&]() { return captured.blocks >= before + 2; }, 3s));
        EXPECT_TRUE(m_pool->stopAudioCapture(vendor));
    }
    PLIMSOR_SetAudioCaptureSource(nullptr, 0);
    EXPECT_EQ(0, captured.wrongLength.load());
}

// A recorded stream file becomes an AVI file; progress ends with done equal
// to total.
TEST_F(DecodePool, ConvertsARecordingToAvi)
{
    TestStreamConfig config;
    config.videoFrames = 25;
    const TestStream stream = MakeTestStream(config);
    if (stream.frames.empty())
        GTEST_SKIP() << "no H.264 encoder";
    CTempHome home;
    const std::string source = home.FilePath("record.h264").toStdString();
    const std::string target = home.FilePath("record.avi").toStdString();
    ASSERT_TRUE(WriteBytes(source, stream.Bytes()));
    Progress progress;
    ASSERT_TRUE(m_pool->convertH264ToAvi(source.c_str(), target.c_str(), 2, &Progress::Callback, &progress));
    ASSERT_TRUE(PumpUntil([&]() { return progress.finished.load(); }, 10s));
    EXPECT_EQ(progress.total.load(), progress.done.load());
    int frames = 0;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(ProbeVideoFile(target, frames, width, height));
    EXPECT_EQ(25, frames);
    EXPECT_FALSE(m_pool->convertH264ToAvi(
        home.FilePath("missing.h264").toUtf8().constData(), target.c_str(), 2, &Progress::Callback, &progress));
}

// A channel that leaves the pool while its stream plays stops its player and
// closes the stream: no callback of the port reaches it afterwards.
TEST_F(DecodePool, ReleasedChannelStopsItsPlayer)
{
    TestStreamConfig config;
    config.videoFrames = 50;
    const TestStream stream = MakeTestStream(config);
    if (stream.frames.empty())
        GTEST_SKIP() << "no H.264 encoder";
    const int index = 7;
    {
        const std::shared_ptr<CDecodeChannel> channel = m_pool->getChannel(index);
        ASSERT_TRUE(channel);
        ASSERT_TRUE(channel->open(0, 0, 0)); // paced, so frames stay queued
        ASSERT_TRUE(channel->StartPreview(0));
        const std::vector<uint8_t> bytes = stream.Bytes();
        ASSERT_TRUE(channel->InputData(0, bytes.data(), int(bytes.size()), 0, 0, 0, 0));
        ASSERT_TRUE(PumpUntil([&]() { return PLIMSOR_GetPlayedTimeEx(index) > 0; }, 5s));
    }
    m_pool->release(index);
    EXPECT_EQ(0, PLIMSOR_CloseStream(index)) << "the channel closed its stream";
    PumpFor(300ms);
}
