// The simulator's ONVIF sessions stamp their frames as they leave the appsrc:
// the frames keep their own spacing from the first one's running time, a
// buffer another holder shares is copied rather than changed, and the
// buffers' way between the feeding and the streaming thread is one
// ThreadSanitizer can follow (under it, this program fails otherwise).
#include "onvif/OnvifRtpStamp.h"

#include <gtest/gtest.h>

#include <gst/gst.h>

#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr GstClockTime kNone = GST_CLOCK_TIME_NONE;
constexpr GstClockTime kMs = GST_MSECOND;

GstBuffer *Frame(GstClockTime own)
{
    GstBuffer *buffer = gst_buffer_new();
    StampOwnTime(buffer, own, 40 * kMs);
    return buffer;
}

class OnvifRtpStamp : public testing::Test
{
protected:
    static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
};

TEST_F(OnvifRtpStamp, FramesKeepTheirOwnSpacingFromTheFirstOnesRunningTime)
{
    struct Case
    {
        std::string name;
        std::vector<GstClockTime> own;
        std::deque<GstClockTime> running; // the running time's answers, in turn
        std::vector<GstClockTime> sent;
    };
    const std::vector<Case> cases {
        { "tied at the first frame", { 0, 40 * kMs, 80 * kMs }, { 5000 * kMs },
            { 5000 * kMs, 5040 * kMs, 5080 * kMs } },
        { "a first frame past the running time starts at zero", { 200 * kMs, 240 * kMs }, { 100 * kMs },
            { 200 * kMs, 240 * kMs } },
        { "no running time yet: unstamped, tied at the next frame", { 0, 40 * kMs, 80 * kMs }, { kNone, 3000 * kMs },
            { 0, 3000 * kMs, 3040 * kMs } },
        { "a frame without a time goes as it is", { 0, kNone, 80 * kMs }, { 1000 * kMs },
            { 1000 * kMs, kNone, 1080 * kMs } },
    };
    for (const Case &c : cases) {
        COnvifRtpStamp stamp;
        std::deque<GstClockTime> running = c.running;
        for (size_t i = 0; i < c.own.size(); ++i) {
            GstBuffer *sent = stamp.Leaving(Frame(c.own[i]), [&] {
                if (running.empty()) {
                    ADD_FAILURE() << c.name << ": the running time is asked once it is tied";
                    return kNone;
                }
                const GstClockTime now = running.front();
                running.pop_front();
                return now;
            });
            EXPECT_EQ(c.sent[i], GST_BUFFER_PTS(sent)) << c.name << ", frame " << i;
            EXPECT_EQ(c.sent[i], GST_BUFFER_DTS(sent)) << c.name << ", frame " << i;
            EXPECT_EQ(40 * kMs, GST_BUFFER_DURATION(sent)) << c.name << ", frame " << i;
            gst_buffer_unref(sent);
        }
        EXPECT_TRUE(running.empty()) << c.name;
    }
}

TEST_F(OnvifRtpStamp, ASharedBufferIsCopiedAndItsHolderKeepsItsTimes)
{
    COnvifRtpStamp stamp;
    GstBuffer *buffer = Frame(40 * kMs);
    GstBuffer *holder = gst_buffer_ref(buffer);
    GstBuffer *sent = stamp.Leaving(buffer, [] { return 1000 * kMs; });
    ASSERT_NE(holder, sent);
    EXPECT_EQ(40 * kMs, GST_BUFFER_PTS(holder));
    EXPECT_EQ(1000 * kMs, GST_BUFFER_PTS(sent));
    gst_buffer_unref(sent);
    gst_buffer_unref(holder);
}

// The way a session's buffers go: made and stamped on the feeding thread,
// queued in GLib (whose locks the sanitizer does not see, like the appsrc's
// queue, and bounded like it), stamped again on the streaming thread while
// another holder shares them, and let go there, so that their memory comes
// back to the feeding thread for its next buffers.
TEST_F(OnvifRtpStamp, BuffersGoBetweenTheFeedingAndTheStreamingThreadInTheSanitizersSight)
{
    constexpr int kFrames = 3000;
    constexpr int kQueued = 4;
    GAsyncQueue *frames = g_async_queue_new();
    GAsyncQueue *room = g_async_queue_new(); // one entry per frame the streaming thread is done with
    std::thread feeder([frames, room] {
        for (int i = 0; i < kFrames; ++i) {
            if (i >= kQueued) {
                g_async_queue_pop(room);
            }
            g_async_queue_push(frames, Frame(static_cast<GstClockTime>(i) * 40 * kMs));
        }
    });
    COnvifRtpStamp stamp;
    int wrong = 0;
    for (int i = 0; i < kFrames; ++i) {
        GstBuffer *buffer = static_cast<GstBuffer *>(g_async_queue_pop(frames));
        GstBuffer *holder = gst_buffer_ref(buffer);
        GstBuffer *sent = stamp.Leaving(buffer, [] { return 1000 * kMs; });
        wrong += GST_BUFFER_PTS(sent) == 1000 * kMs + static_cast<GstClockTime>(i) * 40 * kMs ? 0 : 1;
        HandOver(sent); // read here where GStreamer's payloader reads it, out of the sanitizer's sight
        gst_buffer_unref(sent);
        gst_buffer_unref(holder);
        g_async_queue_push(room, GINT_TO_POINTER(1));
    }
    feeder.join();
    EXPECT_EQ(0, wrong);
    g_async_queue_unref(frames);
    g_async_queue_unref(room);
}

} // namespace
