// Real play end to end: the SDK stand-in starts live streams on the
// simulator, which encodes its test pattern; what arrives is split with
// Trobble and decoded with libavcodec.
#include "CDevsimFixture.h"
#include "CLiveCollector.h"
#include "CPeerRecorder.h"
#include "CStreamAnalysis.h"
#include "CWireInbox.h"
#include "CWireReader.h"
#include "CWireSocket.h"
#include "CWireWriter.h"
#include "Ravok.h"
#include "Trobble.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The simulator's user entry and the log-ins all take the password from here, so the two sides
// cannot drift apart.
constexpr const char *kLivePassword = "live-pw";

// Channel 0: H.264 with a 10 s key-frame interval (so only requests make key
// frames within a test); 1: H.265 without audio; 2: a small fisheye picture
// with a key frame every 5 frames; 3: the defaults.
QJsonObject SimConfig()
{
    // An entry holds only what differs from the defaults. Channel 3 has no entry at all, which is
    // what makes it the channel with default settings. The tests spell out the resulting sizes and
    // rates as numbers, so a change here must be followed there: 250 frames at 25 per second make
    // the 10 s interval, and channel 2 needs half a second for its five frames.
    const QJsonArray channels {
        QJsonObject { { "channel", 0 }, { "main", QJsonObject { { "keyFrameInterval", 250 } } } },
        QJsonObject { { "channel", 1 }, { "codec", "h265" }, { "audio", false } },
        QJsonObject { { "channel", 2 }, { "fisheye", true }, { "audio", false },
            { "main",
                QJsonObject { { "width", 320 }, { "height", 240 }, { "frameRate", 10 }, { "keyFrameInterval", 5 } } } },
    };
    // Four channels make 0 to 3 valid. RefusedStartsGiveTheirErrors relies on 4 being the first
    // number out of range.
    const QJsonObject device { { "users",
                                   QJsonArray { QJsonObject { { "name", "admin" }, { "password", kLivePassword } } } },
        { "analogChannels", 4 }, { "channels", channels } };
    return QJsonObject { { "devices", QJsonArray { device } } };
}

// Converting to a floating-point duration keeps the fraction, so 300 ms becomes 0.3; the limits in
// the tests are compared against such fractions.
double Seconds(std::chrono::steady_clock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

// Records the connection-state and disconnect callbacks.
struct Events
{
    struct State
    {
        int login;
        int state;
        int value;
    };
    // Guards both vectors, since the callbacks fill them while the test reads them. A test that
    // looks at them outside WaitFor has to take this lock itself.
    std::mutex mutex;
    std::vector<State> states;
    std::vector<int> disconnects;

    // Static, so that it can be passed as a plain function pointer; the object travels as the user
    // value that SetUp registers.
    static void OnState(int login, int state, int value, intptr_t user)
    {
        auto *self = reinterpret_cast<Events *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->states.push_back({ login, state, value });
    }
    static void OnDisconnect(int login, const char *, int, intptr_t user)
    {
        auto *self = reinterpret_cast<Events *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->disconnects.push_back(login);
    }
    // Polls every 20 ms until the predicate holds or the time is up. The predicate runs with the
    // mutex held, so it may read the vectors directly but must not lock the mutex again: that
    // would deadlock, as it is not recursive. The inner block releases the lock before the sleep,
    // which lets the callbacks add their events in between.
    template <typename Predicate> bool WaitFor(Predicate predicate, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (predicate()) {
                    return true;
                }
            }
            // Tested after the predicate, so even a timeout of zero evaluates the predicate once.
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
    }
};

} // namespace

class RavokRealPlayTest : public ::testing::Test
{
protected:
    // The simulator comes first because Login reads the address and port of its device. When an
    // ASSERT fails here, GoogleTest skips the test body but still runs TearDown.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(SimConfig(), &error)) << error;
        // Both callbacks get a pointer to m_events. As a fixture member it still exists when
        // TearDown calls Ravok_Cleanup, which a local of the test body would not.
        ASSERT_EQ(Ravok_Init(&Events::OnDisconnect, reinterpret_cast<intptr_t>(&m_events)), 1);
        Ravok_SetConnectStateCallBack(&Events::OnState, reinterpret_cast<intptr_t>(&m_events));
        Ravok_SetConnectTime(3000, 1);
    }

    // The SDK is shut down while the device is still there, so the end of the simulator does not
    // reach a logged-in client as a dropped connection. The fixture's members, which the callbacks
    // point to, are destroyed only after this.
    void TearDown() override
    {
        Ravok_Cleanup();
        m_sim.Stop();
    }

    // Gives the log-in handle, which is above 0 on success; callers assert that before using it.
    // The error code and device information are dropped. Each call makes a log-in of its own,
    // which the test with two viewers uses.
    int Login()
    {
        const CDevsimFixture::Device &device = m_sim.Devices().at(0);
        Ravok_DeviceInfo info;
        int error = 0;
        return Ravok_Login(
            device.address.c_str(), device.port, "admin", kLivePassword, &info, &error, RAVOK_CONNECT_TCP);
    }

    // Gives a stream handle above 0, or 0 when the start is refused; the reason is then in
    // Ravok_GetLastError.
    static int Play(int login, int channel, int stream)
    {
        Ravok_ClientInfo info { channel, stream, { 0, 0, 0 } };
        return Ravok_RealPlay(login, &info);
    }

    int Viewers() { return m_sim.LiveViewers(0); }

    // Waits up to 3 s for exactly this count. The number is the device's view, which may trail the
    // SDK call that ended a stream, so tests poll for 0 instead of comparing once.
    bool WaitForViewers(int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (Viewers() != count) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // Collectors outlive the streams: TearDown stops every stream first,
    // also when a test ends early.
    CLiveCollector &NewCollector() { return m_collectors.emplace_back(); }

    CDevsimFixture m_sim;
    Events m_events;
    // A deque, because emplace_back leaves references to its existing elements valid. Tests hold
    // references to two collectors, and the SDK holds their user pointers; a vector could move the
    // elements when it grows.
    std::deque<CLiveCollector> m_collectors;
};

TEST_F(RavokRealPlayTest, H264StreamStartsAtKeyFrameKeepsItsPaceAndDecodes)
{
    const int login = Login();
    ASSERT_GT(login, 0);
    // The order the adapter uses: start, ask for a key frame, then register.
    const int stream = Play(login, 0, RAVOK_STREAM_MAIN);
    ASSERT_GT(stream, 0) << Ravok_GetLastError();
    EXPECT_EQ(Ravok_MakeKeyFrame(login, 0, RAVOK_STREAM_MAIN), 1);
    CLiveCollector &collector = NewCollector();
    ASSERT_EQ(Ravok_SetRealDataCallBack(stream, &CLiveCollector::Callback, collector.User()), 1);

    ASSERT_TRUE(collector.WaitForCount(1, 5s));
    // The schedule counts from the arrival of the first block and not from the start call, so the
    // time spent on connecting does not shorten the measured span.
    const auto first = collector.Blocks().front().at;
    // Half-way a request must bring a key frame at once: the interval alone
    // would bring the next one after 10 s.
    std::this_thread::sleep_until(first + 2500ms);
    // Read before the request goes out, so that a key frame arriving while the call is still
    // running falls into the part searched below.
    const size_t beforeRequest = collector.Count();
    EXPECT_EQ(Ravok_MakeKeyFrame(login, 0, RAVOK_STREAM_MAIN), 1);
    std::this_thread::sleep_until(first + 5000ms);
    EXPECT_EQ(Ravok_StopRealPlay(stream), 1);
    // Taken right after the stop returned and compared again 300 ms later: the stop has to be
    // complete on return, with no block delivered afterwards.
    const size_t atStop = collector.Count();
    EXPECT_EQ(collector.CountAfter(300ms), atStop) << "data after the stop returned";

    const std::vector<CLiveCollector::Block> blocks = collector.Blocks();
    for (const CLiveCollector::Block &block : blocks) {
        // ASSERT ends the test at the first wrong block; EXPECT would repeat the failure for each
        // of the hundreds of blocks. The thread check shows that delivery does not run on the
        // thread that calls the SDK.
        ASSERT_EQ(block.stream, stream);
        ASSERT_EQ(block.type, RAVOK_DATA_FRAME);
        ASSERT_NE(block.thread, std::this_thread::get_id());
    }
    const CStreamAnalysis analysis(blocks);
    ASSERT_TRUE(analysis.AllSplit());
    const CStreamAnalysis::Frame &head = analysis.Frames().front();
    EXPECT_EQ(head.type, TROBBLE_FRAME_VIDEO);
    EXPECT_EQ(head.subType, TROBBLE_VIDEO_KEY);
    EXPECT_EQ(head.encodeType, TROBBLE_ENCODE_H264);
    EXPECT_EQ(head.width, 640);
    EXPECT_EQ(head.height, 360);
    EXPECT_EQ(head.frameRate, 25);
    // The device clock (UTC on a device without a time zone) is in the head.
    std::tm parts {};
    parts.tm_year = head.year - 1900;
    parts.tm_mon = head.month - 1;
    parts.tm_mday = head.day;
    parts.tm_hour = head.hour;
    parts.tm_min = head.minute;
    parts.tm_sec = head.second;
    EXPECT_NEAR(static_cast<double>(timegm(&parts)), static_cast<double>(std::time(nullptr)), 15.0);

    // The frame limits scale with the measured span, not with the nominal 5 s. For a span of 5.0
    // s, video must lie between 112 (0.9 * 25 * 5, cut to an integer) and 150 (25 * 6) frames.
    // Audio frames of 40 ms also make 25 a second and so share the lower limit.
    const double span = Seconds(blocks.back().at - blocks.front().at);
    EXPECT_GE(span, 4.5);
    const int video = analysis.Count(TROBBLE_FRAME_VIDEO);
    const int audio = analysis.Count(TROBBLE_FRAME_AUDIO);
    EXPECT_GE(video, static_cast<int>(0.9 * 25 * span)) << "over " << span << " s";
    EXPECT_LE(video, static_cast<int>(25 * (span + 1)));
    EXPECT_GE(audio, static_cast<int>(0.9 * 25 * span)) << "A-law frames of 40 ms";

    // Negative when no video frame follows that position; the assertion must come before the
    // conversion to size_t, which would turn a negative value into a huge index.
    const int requested = analysis.FirstVideoFrom(beforeRequest);
    ASSERT_GE(requested, 0);
    int waited = 0;
    size_t i = static_cast<size_t>(requested);
    // Walks from the first video frame after the request to the next key frame and counts the
    // other video frames on the way; audio is passed over. If the loop runs out, i equals the
    // number of frames, which the check after it reports as a missing key frame.
    for (; i < analysis.Frames().size(); ++i) {
        const CStreamAnalysis::Frame &frame = analysis.Frames()[i];
        if (frame.type == TROBBLE_FRAME_VIDEO && frame.subType == TROBBLE_VIDEO_KEY) {
            break;
        }
        waited += frame.type == TROBBLE_FRAME_VIDEO ? 1 : 0;
    }
    EXPECT_LT(i, analysis.Frames().size()) << "no key frame after the request";
    // 25 frames are one second of this stream, far less than the 10 s interval.
    EXPECT_LE(waited, 25) << "frames before the requested key frame";
    // Leaves room for the key frame at the start, one for the early request and one for the
    // request half-way. The interval of 250 frames adds none within 5 s, so a higher count means
    // key frames nobody asked for.
    EXPECT_LE(analysis.KeyFrames(), 3);

    EXPECT_EQ(analysis.DecodeErrors(), 0);
    EXPECT_GE(analysis.Decoded(), video - 2);
    ASSERT_EQ(analysis.PictureSizes().size(), 1u);
    EXPECT_EQ(analysis.PictureSizes()[0].width, 640);
    EXPECT_EQ(analysis.PictureSizes()[0].height, 360);
    EXPECT_TRUE(WaitForViewers(0));
}

// No key frame is requested here, so the stream has to open with one by itself. It plays the sub
// stream, hence the 15 frames per second and 320x180. A span of 2.0 s requires at least 27 video
// frames (0.9 * 15 * 2).
TEST_F(RavokRealPlayTest, H265ChannelReportsEncodeType5AndDecodes)
{
    const int login = Login();
    ASSERT_GT(login, 0);
    CLiveCollector &collector = NewCollector();
    const int stream = Play(login, 1, RAVOK_STREAM_SUB);
    ASSERT_GT(stream, 0) << Ravok_GetLastError();
    ASSERT_EQ(Ravok_SetRealDataCallBack(stream, &CLiveCollector::Callback, collector.User()), 1);
    ASSERT_TRUE(collector.WaitForCount(1, 5s));
    std::this_thread::sleep_until(collector.Blocks().front().at + 2000ms);
    EXPECT_EQ(Ravok_StopRealPlay(stream), 1);

    const std::vector<CLiveCollector::Block> blocks = collector.Blocks();
    const CStreamAnalysis analysis(blocks);
    ASSERT_TRUE(analysis.AllSplit());
    const CStreamAnalysis::Frame &head = analysis.Frames().front();
    EXPECT_EQ(head.subType, TROBBLE_VIDEO_KEY);
    EXPECT_EQ(head.encodeType, TROBBLE_ENCODE_H265);
    EXPECT_EQ(head.frameRate, 15);
    EXPECT_EQ(head.width, 320);
    for (const CStreamAnalysis::Frame &frame : analysis.Frames()) {
        ASSERT_EQ(frame.type, TROBBLE_FRAME_VIDEO) << "the channel has no audio";
        ASSERT_EQ(frame.encodeType, TROBBLE_ENCODE_H265);
    }
    const double span = Seconds(blocks.back().at - blocks.front().at);
    EXPECT_GE(span, 1.8);
    EXPECT_GE(analysis.Count(TROBBLE_FRAME_VIDEO), static_cast<int>(0.9 * 15 * span));
    EXPECT_EQ(analysis.DecodeErrors(), 0);
    EXPECT_GE(analysis.Decoded(), analysis.Count(TROBBLE_FRAME_VIDEO) - 2);
    ASSERT_EQ(analysis.PictureSizes().size(), 1u);
    EXPECT_EQ(analysis.PictureSizes()[0].width, 320);
    EXPECT_EQ(analysis.PictureSizes()[0].height, 180);
}

TEST_F(RavokRealPlayTest, FisheyeChannelSendsInformationFramesBeforeEveryKeyFrame)
{
    const int login = Login();
    ASSERT_GT(login, 0);
    CLiveCollector &collector = NewCollector();
    const int stream = Play(login, 2, RAVOK_STREAM_MAIN);
    ASSERT_GT(stream, 0);
    EXPECT_EQ(Ravok_MakeKeyFrame(login, 2, RAVOK_STREAM_MAIN), 1);
    ASSERT_EQ(Ravok_SetRealDataCallBack(stream, &CLiveCollector::Callback, collector.User()), 1);
    // Three key frames at one every five frames.
    ASSERT_TRUE(collector.WaitForCount(3 * 7, 8s));
    EXPECT_EQ(Ravok_StopRealPlay(stream), 1);
    // Exactly one request may have reached the device: the explicit one above. Starting the stream
    // and setting the callback must not send any of their own, and channel and stream must arrive
    // unchanged.
    const QJsonArray requests = m_sim.Received(0, "keyFrame");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0]["channel"].toInt(), 2);
    EXPECT_EQ(requests[0]["stream"].toInt(), RAVOK_STREAM_MAIN);

    const CStreamAnalysis analysis(collector.Blocks());
    ASSERT_TRUE(analysis.AllSplit());
    const std::vector<CStreamAnalysis::Frame> &frames = analysis.Frames();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0].type, TROBBLE_FRAME_OTHER);
    EXPECT_EQ(frames[0].subType, TROBBLE_INFO_FISHEYE);
    EXPECT_EQ(frames[1].subType, TROBBLE_INFO_RECTS);
    EXPECT_EQ(frames[2].subType, TROBBLE_VIDEO_KEY);
    // The wait for 21 blocks rests on groups of seven: two information frames, the key frame and
    // four further pictures. The third key frame is then the 17th block.
    EXPECT_GE(analysis.KeyFrames(), 3);
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].type == TROBBLE_FRAME_VIDEO && frames[i].subType == TROBBLE_VIDEO_KEY) {
            // Keeps i - 2 from wrapping round: i is unsigned, so a key frame at position 0 or 1
            // would index far outside the vector.
            ASSERT_GE(i, 2u);
            EXPECT_EQ(frames[i - 2].subType, TROBBLE_INFO_FISHEYE) << "before key frame at " << i;
            EXPECT_EQ(frames[i - 1].subType, TROBBLE_INFO_RECTS) << "before key frame at " << i;
        }
    }
    EXPECT_EQ(analysis.DecodeErrors(), 0);
    ASSERT_EQ(analysis.PictureSizes().size(), 1u);
    EXPECT_EQ(analysis.PictureSizes()[0].width, 320);
    EXPECT_EQ(analysis.PictureSizes()[0].height, 240);
}

TEST_F(RavokRealPlayTest, ViewersShareAStreamAndEachStopsAtOnce)
{
    const int first = Login();
    const int second = Login();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    CLiveCollector &one = NewCollector();
    CLiveCollector &two = NewCollector();
    const int a = Play(first, 3, RAVOK_STREAM_SUB);
    ASSERT_GT(a, 0);
    ASSERT_EQ(Ravok_SetRealDataCallBack(a, &CLiveCollector::Callback, one.User()), 1);
    // Ten blocks prove that the encoder is running before the second viewer joins.
    ASSERT_TRUE(one.WaitForCount(10, 5s));
    // The second viewer joins a running encoder and still starts at a key frame.
    const int b = Play(second, 3, RAVOK_STREAM_SUB);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    ASSERT_EQ(Ravok_SetRealDataCallBack(b, &CLiveCollector::Callback, two.User()), 1);
    ASSERT_TRUE(two.WaitForCount(10, 5s));
    EXPECT_EQ(Viewers(), 2);

    // Removing the callback ends delivery at once; the other viewer goes on.
    ASSERT_EQ(Ravok_SetRealDataCallBack(a, nullptr, 0), 1);
    // Both counts are read before the wait. CountAfter in the next check also supplies the 300 ms
    // in which the other collector has to grow, so the two checks must stay in this order.
    const size_t removed = one.Count();
    const size_t before = two.Count();
    EXPECT_EQ(one.CountAfter(300ms), removed);
    EXPECT_GT(two.Count(), before);

    ASSERT_EQ(Ravok_StopRealPlay(b), 1);
    const size_t stopped = two.Count();
    EXPECT_EQ(two.CountAfter(300ms), stopped);
    // The first stop freed the handle, so a second one fails with a parameter error. Stream a can
    // still be stopped afterwards: removing its callback ended the delivery, not the stream.
    EXPECT_EQ(Ravok_StopRealPlay(b), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);
    EXPECT_EQ(Ravok_StopRealPlay(a), 1);
    EXPECT_TRUE(WaitForViewers(0));

    const CStreamAnalysis joined(two.Blocks());
    ASSERT_FALSE(joined.Frames().empty());
    EXPECT_EQ(joined.Frames().front().subType, TROBBLE_VIDEO_KEY);
    EXPECT_EQ(joined.DecodeErrors(), 0);
    ASSERT_EQ(joined.PictureSizes().size(), 1u);
    EXPECT_EQ(joined.PictureSizes()[0].width, 320);
    EXPECT_EQ(joined.PictureSizes()[0].height, 180);
}

TEST_F(RavokRealPlayTest, FramesBeforeTheCallbackWaitForIt)
{
    const int login = Login();
    ASSERT_GT(login, 0);
    const int stream = Play(login, 3, RAVOK_STREAM_MAIN);
    ASSERT_GT(stream, 0);
    // About fifty frames of video and audio arrive meanwhile, at the stream's
    // own pace; without a callback nothing here sees them come.
    std::this_thread::sleep_for(1000ms);
    CLiveCollector &collector = NewCollector();
    ASSERT_EQ(Ravok_SetRealDataCallBack(stream, &CLiveCollector::Callback, collector.User()), 1);
    ASSERT_TRUE(collector.WaitForCount(30, 5s));
    EXPECT_EQ(Ravok_StopRealPlay(stream), 1);
    // The index 29 is valid because the wait for 30 blocks was asserted. About fifty frames were
    // already held, so the first 30 all come from that store and measure how fast it is handed
    // over.
    const std::vector<CLiveCollector::Block> blocks = collector.Blocks();
    // They come at once, not at the stream's pace (30 would take 600 ms).
    EXPECT_LT(Seconds(blocks[29].at - blocks[0].at), 0.3);
    const CStreamAnalysis analysis(blocks);
    ASSERT_TRUE(analysis.AllSplit());
    EXPECT_EQ(analysis.Frames().front().subType, TROBBLE_VIDEO_KEY);
    // Checked for every frame, those held before the callback was set as well as the live ones
    // after them.
    for (const CStreamAnalysis::Frame &frame : analysis.Frames()) {
        EXPECT_EQ(frame.continuous, 1);
    }
    EXPECT_EQ(analysis.DecodeErrors(), 0);
    EXPECT_GE(analysis.Decoded(), analysis.Count(TROBBLE_FRAME_VIDEO) - 2);
}

// The stop runs inside the stream's own callback. A stop from another thread waits for a running
// callback to return; here that would mean waiting for itself, so a hang in this test points to
// that wait.
TEST_F(RavokRealPlayTest, CallbackMayStopItsOwnStream)
{
    const int login = Login();
    ASSERT_GT(login, 0);
    CLiveCollector &collector = NewCollector();
    // Written on the callback's thread and read on the test's, hence atomic. The hook shares
    // ownership because its collector belongs to the fixture and outlives this body. The start
    // value -1 tells a hook that never got a result from a stop that returned 0 or 1.
    auto result = std::make_shared<std::atomic<int>>(-1);
    // Installed before the callback is registered, so the third block cannot slip by without it.
    // The comparison is for equality, so the stop is called once, at exactly three blocks.
    collector.SetHook([&collector, result](int stream) {
        if (collector.Count() == 3) {
            *result = Ravok_StopRealPlay(stream);
        }
    });
    const int stream = Play(login, 3, RAVOK_STREAM_MAIN);
    ASSERT_GT(stream, 0);
    ASSERT_EQ(Ravok_SetRealDataCallBack(stream, &CLiveCollector::Callback, collector.User()), 1);
    ASSERT_TRUE(collector.WaitForCount(3, 5s));
    // Besides showing that no fourth block comes, the 400 ms give the stop time to store its
    // result: the wait above can end as soon as the third block is counted, while the hook is
    // still at work.
    EXPECT_EQ(collector.CountAfter(400ms), 3u);
    EXPECT_EQ(result->load(), 1);
    EXPECT_TRUE(WaitForViewers(0));
}

TEST_F(RavokRealPlayTest, LogoutEndsTheLoginsStreams)
{
    const int login = Login();
    ASSERT_GT(login, 0);
    CLiveCollector &collector = NewCollector();
    const int stream = Play(login, 3, RAVOK_STREAM_SUB);
    ASSERT_GT(stream, 0);
    ASSERT_EQ(Ravok_SetRealDataCallBack(stream, &CLiveCollector::Callback, collector.User()), 1);
    ASSERT_TRUE(collector.WaitForCount(5, 5s));
    // The stream is deliberately left playing; the log-out has to end it and, like a stop, deliver
    // nothing after it returns.
    ASSERT_EQ(Ravok_Logout(login), 1);
    const size_t atLogout = collector.Count();
    EXPECT_EQ(collector.CountAfter(300ms), atLogout);
    EXPECT_EQ(Ravok_StopRealPlay(stream), 0) << "the log-out freed the handle";
    EXPECT_TRUE(WaitForViewers(0));
    // The callbacks may still be registered and running on other threads, so even this last look
    // takes the lock.
    std::lock_guard<std::mutex> lock(m_events.mutex);
    EXPECT_TRUE(m_events.states.empty()) << "a stopped stream is not a lost one";
}

// A stream stopped on one thread while its log-in is logged out on another:
// the stop, too, returns only once the stream's callback has returned.
TEST_F(RavokRealPlayTest, AStopDuringTheLogOutWaitsForTheStreamsCallback)
{
    const int login = Login();
    ASSERT_GT(login, 0);
    const int stream = Play(login, 3, RAVOK_STREAM_SUB);
    ASSERT_GT(stream, 0);
    // A local of the body, so it is gone before TearDown cleans up the SDK. The log-out and the
    // stop below must therefore have ended the stream before the test returns.
    CCallbackGate gate;
    // Captures nothing, because only such a lambda converts to the function pointer the SDK takes;
    // the gate comes in through the user value.
    const auto held = [](int, int, unsigned char *, int, intptr_t user) {
        reinterpret_cast<CCallbackGate *>(user)->Pass();
        return 1;
    };
    ASSERT_EQ(Ravok_SetRealDataCallBack(stream, held, reinterpret_cast<intptr_t>(&gate)), 1);
    // The log-out must succeed, but the result of the stop is ignored: depending on which thread
    // gets ahead, the handle may already be freed. What counts is when the calls return.
    EXPECT_TRUE(StopDuringLogOutWaitsForTheCallback(
        gate, [&] { EXPECT_EQ(Ravok_Logout(login), 1); }, [&] { Ravok_StopRealPlay(stream); }));
}

TEST_F(RavokRealPlayTest, DroppedDeviceReportsTheLostStreamAndTheLogin)
{
    const int login = Login();
    ASSERT_GT(login, 0);
    CLiveCollector &collector = NewCollector();
    const int stream = Play(login, 3, RAVOK_STREAM_MAIN);
    ASSERT_GT(stream, 0);
    ASSERT_EQ(Ravok_SetRealDataCallBack(stream, &CLiveCollector::Callback, collector.User()), 1);
    ASSERT_TRUE(collector.WaitForCount(5, 5s));
    ASSERT_TRUE(m_sim.Drop(0));
    // A lost stream is reported with its log-in and, as the value, its channel, here 3. The lambda
    // reads the states without locking because WaitFor already holds the mutex.
    EXPECT_TRUE(m_events.WaitFor(
        [&] {
            for (const Events::State &state : m_events.states) {
                if (state.login == login && state.state == RAVOK_STATE_STREAM_LOST && state.value == 3) {
                    return true;
                }
            }
            return false;
        },
        5s));
    EXPECT_TRUE(
        m_events.WaitFor([&] { return !m_events.disconnects.empty() && m_events.disconnects.front() == login; }, 5s));
    const size_t atLoss = collector.Count();
    EXPECT_EQ(collector.CountAfter(200ms), atLoss);
    // Unlike a log-out, a lost connection leaves the stream handle valid: it still has to be
    // stopped, and that succeeds.
    EXPECT_EQ(Ravok_StopRealPlay(stream), 1);
    std::lock_guard<std::mutex> lock(m_events.mutex);
    // Counts states of every kind, so neither a repeated report nor any additional state may have
    // come in, also not through the stop.
    EXPECT_EQ(m_events.states.size(), 1u) << "reported once";
}

TEST_F(RavokRealPlayTest, RefusedStartsGiveTheirErrors)
{
    // One valid log-in serves all cases, so each row has a single wrong value. The last row moves
    // off the handle by 100 to get one that was never given out.
    const int login = Login();
    ASSERT_GT(login, 0);
    struct Case
    {
        const char *what;
        int login;
        int channel;
        int stream;
        int error;
    } cases[] = {
        { "no such channel", login, 4, RAVOK_STREAM_MAIN, RAVOK_ERR_PARAM },
        { "negative channel", login, -1, RAVOK_STREAM_MAIN, RAVOK_ERR_PARAM },
        { "no such stream", login, 0, 2, RAVOK_ERR_PARAM },
        { "unknown log-in", login + 100, 0, RAVOK_STREAM_MAIN, RAVOK_ERR_PARAM },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Play(c.login, c.channel, c.stream), 0) << c.what;
        EXPECT_EQ(Ravok_GetLastError(), c.error) << c.what;
    }
    EXPECT_EQ(Ravok_RealPlay(login, nullptr), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);
    EXPECT_EQ(Ravok_MakeKeyFrame(login, 9, RAVOK_STREAM_MAIN), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);
    // The callback and the null user value are never used, since the unknown stream handle makes
    // the call fail.
    EXPECT_EQ(Ravok_SetRealDataCallBack(12345, &CLiveCollector::Callback, 0), 0);

    // A device that refuses: its error comes through.
    ASSERT_TRUE(m_sim.SetNextError(0, RAVOK_ERR_NO_RIGHT, "liveOpen"));
    EXPECT_EQ(Play(login, 0, RAVOK_STREAM_MAIN), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_NO_RIGHT);
    // A start the device refused must not leave a viewer behind.
    EXPECT_EQ(Viewers(), 0);
}

// Talks to the device over a plain socket, because the SDK offers no way to attach without a
// ticket. The hello goes first and announces a stream connection; its answer only has to arrive
// and is not examined.
TEST_F(RavokRealPlayTest, StreamConnectionWithoutATicketIsRefused)
{
    const CDevsimFixture::Device &device = m_sim.Devices().at(0);
    uint32_t address = 0;
    ASSERT_TRUE(CWireSocket::ParseIpv4(device.address, address));
    const int fd = CWireSocket::ConnectTcp(address, device.port, 3000);
    ASSERT_GE(fd, 0);
    CWireInbox inbox;
    wire::WireHeader header;
    std::vector<uint8_t> answer;
    // The two messages carry different sequence numbers, 1 and 2. The order of the Put calls is
    // the order of the fields on the wire.
    wire::WireHeader hello;
    hello.type = wire::MsgHello;
    hello.seq = 1;
    CWireWriter helloPayload;
    helloPayload.PutU32(wire::kProtocolVersion).PutU8(1).PutI32(wire::PurposeStream);
    ASSERT_TRUE(CWireSocket::SendFrame(fd, hello, helloPayload.Data(), 3000));
    ASSERT_TRUE(CWireSocket::ReadFrame(fd, inbox, header, answer, 3000));

    // A guessed stream id with a made-up proof.
    wire::WireHeader attach;
    attach.type = wire::MsgLiveAttach;
    attach.seq = 2;
    // Round brackets give 32 bytes of 0x42; braces would give a vector of just the two values.
    const std::vector<uint8_t> proof(32, 0x42);
    CWireWriter attachPayload;
    attachPayload.PutU32(1).PutBytes(proof.data(), proof.size());
    ASSERT_TRUE(CWireSocket::SendFrame(fd, attach, attachPayload.Data(), 3000));
    ASSERT_TRUE(CWireSocket::ReadFrame(fd, inbox, header, answer, 3000));
    CWireReader reader(answer);
    int32_t result = 0;
    ASSERT_TRUE(reader.GetI32(result));
    EXPECT_EQ(result, wire::ErrNoRight);
    // Then the device hangs up, and no stream data came.
    std::vector<uint8_t> rest;
    int n = 0;
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    // Does all its work in the condition. Reads of up to 200 ms go on until one returns a negative
    // value, which is the hang-up, or until 3 s have passed. n keeps the last result, so the check
    // below tells the two endings apart, and whatever data came would be in rest.
    while ((n = CWireSocket::ReadSome(fd, rest, 200)) >= 0 && std::chrono::steady_clock::now() < deadline) { }
    EXPECT_LT(n, 0);
    EXPECT_TRUE(rest.empty());
    CWireSocket::Close(fd);
    EXPECT_EQ(Viewers(), 0);
}

TEST(DevsimChannelSettingsTest, BadChannelSettingsKeepTheSimulatorFromStarting)
{
    // Each entry has one thing wrong with it: an unknown codec, channel 4 on a device with
    // channels 0 to 3, no channel number, an odd width, a frame rate of zero and a negative
    // key-frame interval.
    const QJsonObject bad[] = {
        QJsonObject { { "channel", 0 }, { "codec", "mpeg2" } },
        QJsonObject { { "channel", 4 } },
        QJsonObject { { "codec", "h264" } },
        QJsonObject { { "channel", 0 }, { "main", QJsonObject { { "width", 641 } } } },
        QJsonObject { { "channel", 0 }, { "sub", QJsonObject { { "frameRate", 0 } } } },
        QJsonObject { { "channel", 0 }, { "main", QJsonObject { { "keyFrameInterval", -5 } } } },
    };
    for (const QJsonObject &channel : bad) {
        // A new fixture for each case, so that nothing carries over from the one before.
        CDevsimFixture sim;
        const QJsonObject device { { "analogChannels", 4 }, { "channels", QJsonArray { channel } } };
        EXPECT_FALSE(sim.Start(QJsonObject { { "devices", QJsonArray { device } } }))
            << QJsonDocument(channel).toJson().toStdString();
    }
}

// Devices may offer a 1920x1080 main stream for every channel, from the
// command line or from the description's channel defaults.
TEST(DevsimChannelSettingsTest, MainStreamsOfFullHdDevicesAre1920x1080)
{
    struct Case
    {
        const char *name;
        QJsonObject device;
        std::vector<std::string> args;
    };
    const QJsonObject users { { "users",
        QJsonArray { QJsonObject { { "name", "admin" }, { "password", kLivePassword } } } } };
    // A copy: adding the defaults leaves users as it was for the command-line case, whose size
    // comes from the arguments alone.
    QJsonObject described = users;
    described.insert("channelDefaults",
        QJsonObject { { "audio", false }, { "main", QJsonObject { { "width", 1920 }, { "height", 1080 } } } });
    const Case cases[] = {
        { "command line", users, { "--main", "1920x1080" } },
        { "description", described, {} },
    };
    for (const Case &c : cases) {
        CDevsimFixture sim;
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { c.device } } }, &error, c.args)) << error;
        ASSERT_EQ(Ravok_Init(nullptr, 0), 1);
        const CDevsimFixture::Device &device = sim.Devices().at(0);
        Ravok_DeviceInfo info;
        int code = 0;
        const int login
            = Ravok_Login(device.address.c_str(), device.port, "admin", kLivePassword, &info, &code, RAVOK_CONNECT_TCP);
        ASSERT_GT(login, 0) << c.name;
        // Lives for one pass of the loop only, so the stream must be stopped and the SDK cleaned
        // up before the pass ends.
        CLiveCollector collector;
        // Channel 3 has no entry of its own in either case, so its size can only come from the
        // defaults under test.
        Ravok_ClientInfo request { 3, RAVOK_STREAM_MAIN, { 0, 0, 0 } };
        const int stream = Ravok_RealPlay(login, &request);
        ASSERT_GT(stream, 0) << c.name;
        ASSERT_EQ(Ravok_SetRealDataCallBack(stream, &CLiveCollector::Callback, collector.User()), 1);
        // A key frame and a few more; a sanitizer build encodes slowly.
        EXPECT_TRUE(collector.WaitForCount(3, 30s)) << c.name;
        Ravok_StopRealPlay(stream);
        Ravok_Cleanup();

        // Made after the clean-up, when no callback can add blocks any more. The size is then
        // checked twice: as stated in the frame's head and as found in the decoded picture, so a
        // head that merely claims 1920x1080 would not pass.
        const CStreamAnalysis analysis(collector.Blocks());
        ASSERT_FALSE(analysis.Frames().empty()) << c.name;
        EXPECT_EQ(analysis.Frames().front().width, 1920) << c.name;
        EXPECT_EQ(analysis.Frames().front().height, 1080) << c.name;
        ASSERT_EQ(analysis.PictureSizes().size(), 1u) << c.name;
        EXPECT_EQ(analysis.PictureSizes()[0].width, 1920) << c.name;
        EXPECT_EQ(analysis.PictureSizes()[0].height, 1080) << c.name;
    }
}
