// Microphone capture for talk through the maker's player: 16-bit blocks of
// 640 bytes at 8000 samples a second, from a fake source in tests.
#include "CTestHost.h"
#include "CTestStreams.h"
#include "Plimsor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct Blocks
{
    std::atomic<int> count { 0 };
    std::atomic<int> wrongLength { 0 };
    std::atomic<int> wrongContent { 0 };
    std::atomic<bool> stopFromCallback { false };

    static void Callback(const char *data, int length, intptr_t user)
    {
        auto *self = reinterpret_cast<Blocks *>(user);
        if (length != 640)
            ++self->wrongLength;
        for (int i = 0; i + 1 < length; i += 2) {
            int16_t sample = 0;
            std::memcpy(&sample, data + i, 2);
            if (sample != 1000)
                ++self->wrongContent;
        }
        ++self->count;
        if (self->stopFromCallback)
            PLIMSOR_StopAudioCapture();
    }
};

// A source that always has a block of a steady tone ready.
int Source(char *buffer, int size, intptr_t)
{
    for (int i = 0; i + 1 < size; i += 2) {
        const int16_t sample = 1000;
        std::memcpy(buffer + i, &sample, 2);
    }
    return size;
}

bool WaitCount(const std::atomic<int> &count, int wanted, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (count < wanted) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class PlimsorCapture : public testing::Test
{
protected:
    void SetUp() override { EnsureTestApplication(); }
    void TearDown() override
    {
        PLIMSOR_StopAudioCapture();
        PLIMSOR_SetAudioCaptureSource(nullptr, 0);
    }
};

} // namespace

// Blocks of 640 bytes arrive at the pace of 8000 samples a second, one
// capture at a time; after the stop no more come.
TEST_F(PlimsorCapture, FakeSourceDeliversTalkBlocks)
{
    ASSERT_EQ(1, PLIMSOR_SetAudioCaptureSource(&Source, 0));
    Blocks blocks;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(1, PLIMSOR_StartAudioCapture(&Blocks::Callback, 16, 8000, 640, reinterpret_cast<intptr_t>(&blocks)));
    EXPECT_EQ(0, PLIMSOR_StartAudioCapture(&Blocks::Callback, 16, 8000, 640, 0));
    EXPECT_EQ(PLIMSOR_ERR_BUSY, PLIMSOR_GetLastError(0));
    ASSERT_TRUE(WaitCount(blocks.count, 10, 2s));
    // Ten blocks of 40 ms: about 400 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms);
    ASSERT_EQ(1, PLIMSOR_StopAudioCapture());
    const int after = blocks.count;
    // A grace of several 40 ms blocks: one that still came would show.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(after, blocks.count.load());
    EXPECT_EQ(0, blocks.wrongLength.load());
    EXPECT_EQ(0, blocks.wrongContent.load());
    EXPECT_EQ(0, PLIMSOR_StopAudioCapture());

    // Stopped from inside its own callback, it ends without waiting for itself.
    Blocks again;
    again.stopFromCallback = true;
    ASSERT_EQ(1, PLIMSOR_StartAudioCapture(&Blocks::Callback, 16, 8000, 640, reinterpret_cast<intptr_t>(&again)));
    ASSERT_TRUE(WaitCount(again.count, 1, 2s));
    // A grace in which a second block would come.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(1, again.count.load());
    ASSERT_EQ(1, PLIMSOR_StartAudioCapture(&Blocks::Callback, 16, 8000, 640, reinterpret_cast<intptr_t>(&blocks)));
}

TEST_F(PlimsorCapture, RefusesFormatsItCannotCapture)
{
    ASSERT_EQ(1, PLIMSOR_SetAudioCaptureSource(&Source, 0));
    EXPECT_EQ(0, PLIMSOR_StartAudioCapture(nullptr, 16, 8000, 640, 0));
    EXPECT_EQ(0, PLIMSOR_StartAudioCapture(&Blocks::Callback, 8, 8000, 640, 0));
    EXPECT_EQ(0, PLIMSOR_StartAudioCapture(&Blocks::Callback, 16, 8000, 641, 0));
    EXPECT_EQ(0, PLIMSOR_StartAudioCapture(&Blocks::Callback, 16, 100, 640, 0));
    EXPECT_EQ(PLIMSOR_ERR_PARA, PLIMSOR_GetLastError(0));
}

// Without a fake source the microphone is used; where there is none (a
// server, CI) the start fails at once instead of waiting.
TEST_F(PlimsorCapture, MicrophoneMissingFailsQuickly)
{
    Blocks blocks;
    const auto start = std::chrono::steady_clock::now();
    const int started
        = PLIMSOR_StartAudioCapture(&Blocks::Callback, 16, 8000, 640, reinterpret_cast<intptr_t>(&blocks));
    // Under the thread sanitizer the sound system's own start takes longer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kKeepsPace ? 2s : 10s);
    if (started) {
        PLIMSOR_StopAudioCapture();
        GTEST_SKIP() << "this machine has a microphone";
    }
    EXPECT_EQ(PLIMSOR_ERR_OPEN_FILE, PLIMSOR_GetLastError(0));
}
