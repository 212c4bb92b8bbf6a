// Playback by file and by time: frames that Trobble splits and libavcodec
// decodes, at the pace of their times, with pause, seek and speed.
#include "CLiveCollector.h"
#include "CRecordsTestBase.h"
#include "CStreamAnalysis.h"
#include "CTestHost.h" // kKeepsPace
#include "Trobble.h"

#include <QDateTime>

#include <cstring>
#include <set>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Both callbacks of Ravok_PlayBackByName share one user value.
struct Playback
{
    // Each recorder expects its own user value, so the static callbacks below first recover this
    // object from the shared value and then pass on the member's own.
    CLiveCollector frames;
    CPositionRecorder positions;

    static int OnData(int handle, int type, unsigned char *buffer, int size, intptr_t user)
    {
        auto *self = reinterpret_cast<Playback *>(user);
        return CLiveCollector::Callback(handle, type, buffer, size, self->frames.User());
    }
    static void OnPosition(int handle, unsigned int total, unsigned int done, intptr_t user)
    {
        auto *self = reinterpret_cast<Playback *>(user);
        CPositionRecorder::Callback(handle, total, done, self->positions.User());
    }
    intptr_t User() { return reinterpret_cast<intptr_t>(this); }
};

qint64 Seconds(int year, int month, int day, int hour, int minute, int second)
{
    // Both sides of every comparison go through UTC, so differences are plain seconds, whatever
    // the time zone of the machine.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch();
}

qint64 Seconds(const Ravok_Time &time)
{
    return Seconds(time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second);
}

qint64 Seconds(const CStreamAnalysis::Frame &frame)
{
    return Seconds(frame.year, frame.month, frame.day, frame.hour, frame.minute, frame.second);
}

// Video frames of a collection, with the block each came in.
std::vector<CStreamAnalysis::Frame> Video(const CStreamAnalysis &analysis)
{
    // Frames are copied, so the result outlives the analysis. Callers rely on this when they pass
    // a temporary one.
    std::vector<CStreamAnalysis::Frame> video;
    for (const CStreamAnalysis::Frame &frame : analysis.Frames()) {
        if (frame.type == TROBBLE_FRAME_VIDEO) {
            video.push_back(frame);
        }
    }
    return video;
}

class RavokPlaybackTest : public CRecordsTestBase
{
protected:
    Ravok_FileEntry FindOne(int channel, const char *begin, const char *end)
    {
        const std::vector<Ravok_FileEntry> files = FindAll(m_login, Condition(channel, begin, end));
        // Only an EXPECT is possible in a function that returns a value. The test goes on after a
        // failure, so an empty result gives a zeroed entry instead of reading the front of an
        // empty vector.
        EXPECT_FALSE(files.empty());
        return files.empty() ? Ravok_FileEntry {} : files.front();
    }
};

} // namespace

TEST_F(RavokPlaybackTest, AFilePlaysAtThePaceOfItsFramesAndDecodes)
{
    const Ravok_FileEntry entry = FindOne(1, "2024-03-05 10:00:00", "2024-03-05 10:00:04");
    Playback playback;
    const auto started = std::chrono::steady_clock::now();
    const int handle = Ravok_PlayBackByName(m_login, &entry, &Playback::OnPosition, &Playback::OnData, playback.User());
    ASSERT_GT(handle, 0) << Ravok_GetLastError();
    ASSERT_TRUE(playback.positions.WaitForEnd(10s));
    // Taken from the recorded call, not from the clock after the wait, so a late wake-up of this
    // thread adds nothing to the measured time.
    const auto ended = playback.positions.Calls().back().at;
    // A playback that has reached its end keeps its handle until it is stopped. The first stop
    // therefore succeeds and the second finds nothing.
    EXPECT_EQ(Ravok_StopPlayBack(handle), 1);
    EXPECT_EQ(Ravok_StopPlayBack(handle), 0);

    // Four seconds of frames take about four seconds.
    EXPECT_GE(ended - started, 3400ms);
    // A slow machine can only lengthen the playback. The lower bound holds anywhere, the upper one
    // just where the host keeps pace.
    if (kKeepsPace) {
        EXPECT_LE(ended - started, 7000ms);
    }
    const std::vector<CLiveCollector::Block> blocks = playback.frames.Blocks();
    const CStreamAnalysis analysis(blocks);
    EXPECT_TRUE(analysis.AllSplit());
    const std::vector<CStreamAnalysis::Frame> video = Video(analysis);
    // Ten video frames a second for four seconds, with one key frame and 25 audio frames in each
    // second: 40, 4 and 100.
    ASSERT_EQ(video.size(), 40u);
    EXPECT_EQ(analysis.KeyFrames(), 4);
    EXPECT_EQ(analysis.Count(TROBBLE_FRAME_AUDIO), 100);
    // One picture fewer than the frames sent is tolerated, but no decoding error.
    EXPECT_GE(analysis.Decoded(), 39);
    EXPECT_EQ(analysis.DecodeErrors(), 0);
    ASSERT_FALSE(analysis.PictureSizes().empty());
    EXPECT_EQ(analysis.PictureSizes().front().width, 320);
    EXPECT_EQ(analysis.PictureSizes().front().height, 240);
    const qint64 begin = Seconds(entry.Begin);
    const qint64 end = Seconds(entry.End);
    // The begin is inclusive and the end exclusive: a frame stamped 10:00:04 would belong to the
    // next file.
    for (const CStreamAnalysis::Frame &frame : video) {
        EXPECT_EQ(frame.encodeType, TROBBLE_ENCODE_H264);
        EXPECT_GE(Seconds(frame), begin);
        EXPECT_LT(Seconds(frame), end);
    }
    // Frame i arrives about i tenths of a second after the first.
    const auto first = blocks.at(video.front().block).at;
    // Every fifth frame is sampled: frame 5 is due at 500 ms, frame 35 at 3500 ms, each give or
    // take 300 ms. Offsets count from the first video frame, so the start-up time does not matter.
    for (size_t i = 0; i < video.size(); i += 5) {
        const auto offset = std::chrono::duration_cast<std::chrono::milliseconds>(blocks.at(video[i].block).at - first);
        EXPECT_NEAR(double(offset.count()), double(i * 100), 300.0) << "frame " << i;
    }
    const std::vector<CPositionRecorder::Call> positions = playback.positions.Calls();
    ASSERT_GE(positions.size(), 3u);
    unsigned int last = 0;
    // Stops one short of the end: the last call carries the end marker in done, which is no
    // progress value and would break the rising order.
    for (size_t i = 0; i + 1 < positions.size(); ++i) {
        // Progress is in milliseconds of recording, so a file of four seconds has a total of 4000,
        // and done must reach it before the end marker.
        EXPECT_EQ(positions[i].total, 4000u);
        EXPECT_GE(positions[i].done, last);
        last = positions[i].done;
        EXPECT_EQ(positions[i].handle, handle);
    }
    EXPECT_EQ(last, 4000u);
    EXPECT_EQ(positions.back().done, RAVOK_POS_END);
    const QJsonArray journal = WaitForJournal("playback", 1, 3s);
    ASSERT_EQ(journal.size(), 1);
    EXPECT_TRUE(journal.at(0).toObject().value("complete").toBool());
}

TEST_F(RavokPlaybackTest, FastThreeRunsAheadOfWallTime)
{
    // The H.265 channel, eight times as fast as its frames' times.
    const Ravok_FileEntry entry = FindOne(2, "2024-03-05 10:00:00", "2024-03-05 10:00:04");
    Playback playback;
    const int handle = Ravok_PlayBackByName(m_login, &entry, &Playback::OnPosition, &Playback::OnData, playback.User());
    ASSERT_GT(handle, 0) << Ravok_GetLastError();
    // The speed is a power of two: 3 gives 8 times, so four seconds of recording take about half a
    // second. The limit of two seconds below leaves room and still lies well under normal pace.
    EXPECT_EQ(Ravok_PlayBackControl(handle, RAVOK_PLAY_FAST, 3, 0), 1);
    ASSERT_TRUE(playback.positions.WaitForEnd(10s));
    // From the first frame: the file is encoded on its first use, before it is sent.
    ASSERT_FALSE(playback.frames.Blocks().empty());
    if (kKeepsPace) {
        EXPECT_LT(playback.positions.Calls().back().at - playback.frames.Blocks().front().at, 2000ms);
    }
    const CStreamAnalysis analysis(playback.frames.Blocks());
    // Fast playback must not thin out the frames: all 40 arrive, only sooner.
    EXPECT_EQ(Video(analysis).size(), 40u);
    EXPECT_EQ(analysis.Count(TROBBLE_FRAME_AUDIO), 0);
    EXPECT_GE(analysis.Decoded(), 39);
    EXPECT_EQ(analysis.DecodeErrors(), 0);
    EXPECT_EQ(Video(analysis).front().encodeType, TROBBLE_ENCODE_H265);
    // Speeds outside 0-3 are refused; downloads take no speed.
    EXPECT_EQ(Ravok_PlayBackControl(handle, RAVOK_PLAY_SLOW, 4, 0), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);
    EXPECT_EQ(Ravok_StopPlayBack(handle), 1);
    EXPECT_EQ(Ravok_PlayBackControl(handle, RAVOK_PLAY_FAST, 1, 0), 0);
}

TEST_F(RavokPlaybackTest, PauseStopsAndResumeGoesOn)
{
    const Ravok_FileEntry entry = FindOne(1, "2024-03-05 10:00:00", "2024-03-05 10:00:04");
    Playback playback;
    const int handle = Ravok_PlayBackByName(m_login, &entry, &Playback::OnPosition, &Playback::OnData, playback.User());
    ASSERT_GT(handle, 0);
    // Blocks must already be flowing, or the silence after the pause would prove nothing.
    ASSERT_TRUE(playback.frames.WaitForCount(20, 5s));
    EXPECT_EQ(Ravok_PlayBackControl(handle, RAVOK_PLAY_PAUSE, 0, 0), 1);
    // The first 300 ms let blocks already on their way arrive. The count they leave must then
    // stand still for another 700 ms.
    const size_t paused = playback.frames.CountAfter(300ms);
    EXPECT_EQ(playback.frames.CountAfter(700ms), paused) << "frames while paused";
    // Rules out that the silence came from the end of the file instead of the pause.
    EXPECT_FALSE(playback.positions.Ended());
    EXPECT_EQ(Ravok_PlayBackControl(handle, RAVOK_PLAY_RESUME, 0, 0), 1);
    ASSERT_TRUE(playback.positions.WaitForEnd(8s));
    // The full 40 frames show that the pause neither lost nor repeated one.
    EXPECT_EQ(Video(CStreamAnalysis(playback.frames.Blocks())).size(), 40u);
}

TEST_F(RavokPlaybackTest, SeekJumpsToTheKeyFrameAtOrBeforeTheTime)
{
    const Ravok_FileEntry entry = FindOne(1, "2024-03-05 10:00:00", "2024-03-05 10:00:04");
    Playback playback;
    const auto started = std::chrono::steady_clock::now();
    const int handle = Ravok_PlayBackByName(m_login, &entry, &Playback::OnPosition, &Playback::OnData, playback.User());
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(playback.frames.WaitForCount(3, 5s));
    // The position is in seconds from the start of the file, so 3 means 10:00:03.
    EXPECT_EQ(Ravok_PlayBackControl(handle, RAVOK_PLAY_SEEK, 3, 0), 1);
    ASSERT_TRUE(playback.positions.WaitForEnd(8s));
    // One second of recording was left after the seek.
    if (kKeepsPace) {
        EXPECT_LT(playback.positions.Calls().back().at - started, 2500ms);
    }
    const std::vector<CStreamAnalysis::Frame> video = Video(CStreamAnalysis(playback.frames.Blocks()));
    // Without the jump there would be 40 frames. The lower bound of 10 also keeps the index below
    // from wrapping around.
    ASSERT_LT(video.size(), 25u);
    ASSERT_GE(video.size(), 10u);
    // The last second: its key frame and nine more.
    const CStreamAnalysis::Frame &jump = video[video.size() - 10];
    EXPECT_EQ(jump.subType, TROBBLE_VIDEO_KEY);
    EXPECT_EQ(Seconds(jump), Seconds(entry.Begin) + 3);
    // Seeking past the end is refused.
    EXPECT_EQ(Ravok_PlayBackControl(handle, RAVOK_PLAY_SEEK, 5, 0), 0);
    EXPECT_EQ(Ravok_StopPlayBack(handle), 1);
}

TEST_F(RavokPlaybackTest, ATimeSpanPlaysAcrossFiles)
{
    // The span starts in the middle of the file that ends at 10:00:04 and runs two seconds beyond
    // it.
    Ravok_FindCondition condition = Condition(1, "2024-03-05 10:00:02", "2024-03-05 10:00:06");
    Playback playback;
    // Data comes before position here, the reverse of playback by name, and each callback has a
    // user value of its own. Both get the same one because both cast it to Playback.
    const int handle = Ravok_PlayBackByTime(
        m_login, &condition, &Playback::OnData, playback.User(), &Playback::OnPosition, playback.User());
    ASSERT_GT(handle, 0) << Ravok_GetLastError();
    EXPECT_EQ(Ravok_PlayBackControl(handle, RAVOK_PLAY_FAST, 2, 0), 1);
    ASSERT_TRUE(playback.positions.WaitForEnd(10s));
    const CStreamAnalysis analysis(playback.frames.Blocks());
    EXPECT_TRUE(analysis.AllSplit());
    EXPECT_EQ(analysis.DecodeErrors(), 0);
    const std::vector<CStreamAnalysis::Frame> video = Video(analysis);
    EXPECT_EQ(video.size(), 40u);
    // Whole seconds with a key frame, so two in the same second would count once. The four
    // expected values include 10:00:04, where the next file takes over.
    std::set<qint64> keys;
    for (const CStreamAnalysis::Frame &frame : video) {
        if (frame.subType == TROBBLE_VIDEO_KEY) {
            keys.insert(Seconds(frame));
        }
    }
    const qint64 begin = Seconds(2024, 3, 5, 10, 0, 2);
    EXPECT_EQ(keys, (std::set<qint64> { begin, begin + 1, begin + 2, begin + 3 }));
    const std::vector<CPositionRecorder::Call> positions = playback.positions.Calls();
    // The total is the length of the span asked for, not that of either file.
    EXPECT_EQ(positions.front().total, 4000u);
    EXPECT_EQ(positions.back().done, RAVOK_POS_END);
    EXPECT_EQ(Ravok_StopPlayBack(handle), 1);

    // A span without recordings, and a file the device does not have.
    condition = Condition(1, "2024-03-06 10:00:00", "2024-03-06 11:00:00");
    // A user value of 0 is possible only because a refused playback makes no callback: both
    // callbacks would go through the pointer.
    EXPECT_EQ(Ravok_PlayBackByTime(m_login, &condition, &Playback::OnData, 0, &Playback::OnPosition, 0), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_NOT_FOUND);
    Ravok_FileEntry invented = FindOne(1, "2024-03-05 10:00:00", "2024-03-05 10:00:04");
    // Replaces one character near the end of the name and keeps its length, so the rest of the
    // entry still describes an existing file.
    invented.FileName[strlen(invented.FileName) - 6] = 'X';
    EXPECT_EQ(Ravok_PlayBackByName(m_login, &invented, &Playback::OnPosition, &Playback::OnData, 0), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_NOT_FOUND);
}

TEST_F(RavokPlaybackTest, NoCallbackAfterStopOrLogout)
{
    const Ravok_FileEntry entry = FindOne(1, "2024-03-05 10:00:00", "2024-03-05 10:00:04");
    Playback stopped;
    const int first = Ravok_PlayBackByName(m_login, &entry, &Playback::OnPosition, &Playback::OnData, stopped.User());
    ASSERT_GT(first, 0);
    // A stop from inside the data callback.
    stopped.frames.SetHook([](int handle) { Ravok_StopPlayBack(handle); });
    ASSERT_TRUE(stopped.frames.WaitForCount(1, 5s));
    // The block whose callback made the stop is the last one: exactly one, not one and a few
    // stragglers.
    EXPECT_EQ(stopped.frames.CountAfter(500ms), 1u);

    Playback loggedOut;
    const int second
        = Ravok_PlayBackByName(m_login, &entry, &Playback::OnPosition, &Playback::OnData, loggedOut.User());
    ASSERT_GT(second, 0);
    ASSERT_TRUE(loggedOut.frames.WaitForCount(5, 5s));
    EXPECT_EQ(Ravok_Logout(m_login), 1);
    // Counted after the log-out has returned. From then on no block may come, though the playback
    // itself was never stopped.
    const size_t atLogout = loggedOut.frames.Count();
    EXPECT_EQ(loggedOut.frames.CountAfter(500ms), atLogout);
    // The log-out has already taken the playback with it, so its handle is unknown by now.
    EXPECT_EQ(Ravok_StopPlayBack(second), 0);
    // Both playbacks must have reached the device, one ended by a stop and one by the log-out.
    // This is polled, as the device's side may lag behind the SDK calls.
    EXPECT_TRUE(WaitUntil([&] { return m_sim.Received(0, "playback").size() == 2; }, 3s));
}
