// The toolkit's audio input path: the sink hands blocks to its callback, and
// capture opens only where the default input takes 8000 Hz mono 16-bit.
#include "CTestHost.h"
#include "CTestStreams.h"
#include "media/CAudioCollection.h"
#include "util/QMyIODevice.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMediaDevices>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct Sink
{
    std::atomic<int> calls { 0 };
    std::atomic<int> bytes { 0 };
    static void Callback(const char *, int length, intptr_t user)
    {
        auto *self = reinterpret_cast<Sink *>(user);
        ++self->calls;
        self->bytes += length;
    }
};

bool InputTakesTalkFormat()
{
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    return !input.isNull() && input.isFormatSupported(format);
}

} // namespace

TEST(AudioSink, WrittenBlocksReachTheCallbackOnceSet)
{
    QMyIODevice device;
    ASSERT_TRUE(device.open(QIODevice::ReadWrite | QIODevice::Truncate));
    const char block[640] = {};
    Sink sink;
    EXPECT_EQ(640, device.write(block, sizeof(block))) << "taken also without a callback";
    device.SetCallback(&Sink::Callback, 0);
    EXPECT_EQ(640, device.write(block, sizeof(block))) << "no user value: not handed on";
    EXPECT_EQ(0, sink.calls.load());
    device.SetCallback(&Sink::Callback, reinterpret_cast<intptr_t>(&sink));
    EXPECT_EQ(640, device.write(block, sizeof(block)));
    EXPECT_EQ(1, sink.calls.load());
    EXPECT_EQ(640, sink.bytes.load());
    char out[16];
    EXPECT_EQ(0, device.read(out, sizeof(out)));
    device.close();
}

// Open and close run on the object's thread, from there directly and from
// other threads through the blocking connections; a second open while
// capture runs is refused.
TEST(AudioCollection, OpensWhereTheInputTakesTheFormat)
{
    EnsureTestApplication();
    CAudioCollection collection;
    Sink sink;
    const bool expected = InputTakesTalkFormat();
    std::atomic<bool> opened { false };
    std::atomic<bool> done { false };
    std::thread other([&]() {
        opened = collection.OpenAudioRecord(
            reinterpret_cast<void *>(&Sink::Callback), 16, 8000, 640, 0, reinterpret_cast<intptr_t>(&sink));
        done = true;
    });
    // The open runs here, on the object's thread, while events are pumped.
    const bool returned = PumpUntil([&]() { return done.load(); }, 5s);
    other.join();
    ASSERT_TRUE(returned);
    EXPECT_EQ(expected, opened);
    EXPECT_EQ(expected, collection.IsRunning());
    if (expected) {
        EXPECT_FALSE(collection.OpenAudioRecord(reinterpret_cast<void *>(&Sink::Callback), 16, 8000, 640, 0, 1));
    }
    EXPECT_EQ(expected, collection.CloseAudioRecord());
    EXPECT_FALSE(collection.CloseAudioRecord());
    EXPECT_FALSE(collection.IsRunning());
}
