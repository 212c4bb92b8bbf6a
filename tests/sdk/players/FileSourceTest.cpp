#include "CAviMuxer.h"
#include "CFileSource.h"
#include "CPrivateStreamParser.h"
#include "CTestHost.h"
#include "CTestStreams.h"

#include <gtest/gtest.h>

using namespace playcore;

namespace {

struct ReadBack
{
    std::vector<int64_t> videoIndices;
    std::vector<bool> keys;
    int audio = 0;
    int info = 0;
    std::vector<int64_t> wallTimes;
};

ReadBack ReadAll(CFileSource &source)
{
    ReadBack back;
    MediaFrame frame;
    while (source.ReadNext(frame)) {
        if (frame.kind == FrameKind::Video) {
            back.videoIndices.push_back(frame.index);
            back.keys.push_back(frame.key);
            back.wallTimes.push_back(frame.wallTime);
        } else if (frame.kind == FrameKind::Audio) {
            ++back.audio;
        } else {
            ++back.info;
        }
    }
    return back;
}

class FileSources : public testing::Test
{
protected:
    void SetUp() override
    {
        TestStreamConfig config;
        config.videoFrames = 30;
        m_stream = MakeTestStream(config);
        ASSERT_FALSE(m_stream.frames.empty());
    }
    std::string Path(const char *name) const { return m_home.FilePath(name).toStdString(); }

    CTempHome m_home;
    TestStream m_stream;
};

} // namespace

// A recording of private frames: every picture indexed from the first key
// frame, keys every 10 pictures, audio alongside, seeks land on key frames.
TEST_F(FileSources, PrivateRecordingIsIndexedAndSeekable)
{
    // The recording starts in the middle of a frame, as a file cut from a stream does.
    std::vector<uint8_t> bytes = m_stream.Bytes();
    const std::vector<uint8_t> tail(bytes.begin() + 100, bytes.end());
    ASSERT_TRUE(WriteBytes(Path("a.h264"), tail));

    PlayError error = ErrNone;
    auto source = CFileSource::Open(Path("a.h264"), error);
    ASSERT_TRUE(source) << error;
    // The first key frame was cut, so the index starts at the second.
    EXPECT_EQ(20, source->VideoCount());
    EXPECT_EQ(25, source->FrameRate());
    EXPECT_EQ(10, source->KeyAtOrBefore(15));
    EXPECT_EQ(19, source->KeyAtOrBefore(100) + 9);

    const ReadBack all = ReadAll(*source);
    ASSERT_EQ(20u, all.videoIndices.size());
    for (size_t i = 0; i < all.videoIndices.size(); ++i) {
        EXPECT_EQ(int64_t(i), all.videoIndices[i]);
        EXPECT_EQ(i % 10 == 0, bool(all.keys[i]));
    }
    EXPECT_GE(all.audio, 19);
    privateframe::FrameTime time;
    time.year = 2024;
    time.month = 3;
    time.day = 5;
    time.hour = 14;
    time.minute = 7;
    time.second = 9;
    EXPECT_EQ(CPrivateStreamParser::WallTime(time), all.wallTimes[5]);

    ASSERT_TRUE(source->SeekToVideo(10));
    MediaFrame frame;
    do {
        ASSERT_TRUE(source->ReadNext(frame));
    } while (frame.kind != FrameKind::Video);
    EXPECT_EQ(10, frame.index);
    EXPECT_TRUE(frame.key);
}

// A vendor player's recording: the 40-byte head, then the bare stream.
TEST_F(FileSources, BareStreamWithVendorHead)
{
    std::vector<uint8_t> bytes = VendorStreamHead();
    const auto stream = m_stream.AnnexBBytes();
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    ASSERT_TRUE(WriteBytes(Path("b.h264"), bytes));
    PlayError error = ErrNone;
    auto source = CFileSource::Open(Path("b.h264"), error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(30, source->VideoCount());
    const ReadBack all = ReadAll(*source);
    EXPECT_EQ(30u, all.videoIndices.size());
    EXPECT_EQ(0, all.audio);
}

// The AVI writer's file reads back through libavformat with every picture
// from the first key frame and the sound; the players open it as a file.
TEST_F(FileSources, AviWrittenFromAStreamReadsBack)
{
    CAviMuxer muxer;
    ASSERT_TRUE(muxer.Open(Path("c.avi"), true));
    // Joined at the third picture: the P-frames before the next key frame are left out.
    CPrivateStreamParser parser;
    const std::vector<uint8_t> bytes = m_stream.Bytes();
    ASSERT_TRUE(parser.Push(bytes.data(), bytes.size()));
    MediaFrame frame;
    int video = 0;
    while (parser.Next(frame)) {
        if (frame.kind == FrameKind::Video)
            ++video;
        if (video < 3)
            continue;
        if (frame.kind == FrameKind::Video) {
            ASSERT_TRUE(muxer.WriteVideo(frame));
        } else if (frame.kind == FrameKind::Audio) {
            ASSERT_TRUE(muxer.WriteAudio(frame));
        }
    }
    ASSERT_TRUE(muxer.Close());

    int frames = 0;
    int width = 0;
    int height = 0;
    bool audio = false;
    ASSERT_TRUE(ProbeVideoFile(Path("c.avi"), frames, width, height, &audio));
    EXPECT_EQ(20, frames); // from the key frame at picture 10
    EXPECT_EQ(320, width);
    EXPECT_EQ(180, height);
    EXPECT_TRUE(audio);

    PlayError error = ErrNone;
    auto source = CFileSource::Open(Path("c.avi"), error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(20, source->VideoCount());
    EXPECT_EQ(25, source->FrameRate());
    ASSERT_TRUE(source->SeekToVideo(10));
    do {
        ASSERT_TRUE(source->ReadNext(frame));
    } while (frame.kind != FrameKind::Video);
    EXPECT_EQ(10, frame.index);
    EXPECT_TRUE(frame.key);
}

TEST_F(FileSources, RefusesMissingAndUnknownFiles)
{
    PlayError error = ErrNone;
    EXPECT_FALSE(CFileSource::Open(Path("missing.h264"), error));
    EXPECT_EQ(ErrOpenFile, error);
    ASSERT_TRUE(WriteBytes(Path("text.h264"), std::vector<uint8_t>(5000, 'x')));
    EXPECT_FALSE(CFileSource::Open(Path("text.h264"), error));
    EXPECT_EQ(ErrFileFormat, error);
    ASSERT_TRUE(WriteBytes(Path("empty.avi"), {}));
    EXPECT_FALSE(CFileSource::Open(Path("empty.avi"), error));
    EXPECT_EQ(ErrFileFormat, error);
}
