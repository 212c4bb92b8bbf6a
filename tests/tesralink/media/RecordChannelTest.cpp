// Local recording inside the decode channel: AVI files made of whole frames,
// stream files byte for byte with the last block in its own file, the move
// to ".h265", and the private frame heads the AVI writer reads back.
#include "CTestDecodeHost.h"
#include "CTestHost.h"
#include "CTestStreams.h"
#include "TesraLink.h"
#include "media/CAviWriter.h"
#include "media/CDecodeSoftChannel.h"

#include "Trobble.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t AviU32(const Bytes &b, size_t at)
{
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16
        | uint32_t(b.at(at + 3)) << 24;
}

const TestStream &Stream(CSimVideoEncoder::Codec codec)
{
    static TestStream streams[2];
    static bool made[2] = { false, false };
    const int at = codec == CSimVideoEncoder::CodecH264 ? 0 : 1;
    if (!made[at]) {
        TestStreamConfig config;
        config.videoFrames = 40;
        config.codec = codec;
        streams[at] = MakeTestStream(config);
        made[at] = true;
    }
    return streams[at];
}

// The frames from `from` on, each as one InputData call; the bytes fed.
Bytes Feed(CDecodeChannel &channel, const TestStream &stream, size_t from = 0, size_t to = SIZE_MAX)
{
    Bytes fed;
    for (size_t i = from; i < stream.frames.size() && i < to; ++i) {
        const Bytes &frame = stream.frames[i].bytes;
        channel.InputData(0, frame.data(), int(frame.size()), 0, 0, 0, 0);
        fed.insert(fed.end(), frame.begin(), frame.end());
    }
    return fed;
}

class RecordChannel : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        m_host = CTestDecodeHost::Install(0);
        if (Stream(CSimVideoEncoder::CodecH264).frames.empty())
            GTEST_SKIP() << "no H.264 encoder";
    }
    void TearDown() override { CTestDecodeHost::Uninstall(); }
    std::string Path(const char *name) const { return m_home.FilePath(QString::fromLatin1(name)).toStdString(); }

    CTempHome m_home;
    std::shared_ptr<CTestDecodeHost> m_host;
};

// Chunk ids of the movi list: only "00dc" and "01wb" may appear.
bool OnlyAviChunks(const Bytes &b)
{
    const uint32_t end = 2044 + AviU32(b, 2040);
    size_t at = 2048;
    while (at + 8 <= end) {
        const std::string id(reinterpret_cast<const char *>(&b[at]), 4);
        if (id != "00dc" && id != "01wb")
            return false;
        at += 8 + AviU32(b, at + 4);
    }
    return at == end || at + 1 == end;
}

} // namespace

TEST_F(RecordChannel, AviRecordHoldsWholeFramesFromTheFirstKeyFrame)
{
    const TestStream &stream = Stream(CSimVideoEncoder::CodecH264);
    CDecodeSoftChannel channel(620);
    ASSERT_TRUE(channel.open(0, 0, 0));
    // Join the stream in the middle of a group of pictures.
    Feed(channel, stream, 0, 3);
    const std::string path = Path("rec/a.avi");
    ASSERT_TRUE(channel.StartRecord(0, path.c_str()));
    EXPECT_TRUE(channel.IsRecording());
    EXPECT_STREQ(channel.GetRecordPath(), path.c_str());
    Feed(channel, stream, 3);
    int h265 = -1;
    EXPECT_TRUE(channel.StopRecord(0, &h265));
    EXPECT_EQ(h265, 0);
    EXPECT_FALSE(channel.IsRecording());
    channel.CloseStream(0);

    const Bytes b = ReadBytes(path);
    ASSERT_GT(b.size(), 2048u);
    EXPECT_TRUE(OnlyAviChunks(b));
    int frames = 0, width = 0, height = 0;
    ASSERT_TRUE(ProbeVideoFile(path, frames, width, height));
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, stream.videoCount);
    EXPECT_GE(AviU32(b, 48), uint32_t(frames)); // P-frames the writer refused still count
}

TEST_F(RecordChannel, StreamFileGetsEveryByteAndItsLastBlockOnStop)
{
    const TestStream &stream = Stream(CSimVideoEncoder::CodecH264);
    CDecodeSoftChannel channel(621);
    ASSERT_TRUE(channel.open(0, 0, 0));
    Feed(channel, stream, 0, 1); // the stream's encode type is known from here
    const std::string first = Path("first.h264");
    ASSERT_TRUE(channel.StartRecord(0, first.c_str()));
    const Bytes fed1 = Feed(channel, stream, 1, 20);
    EXPECT_TRUE(channel.StopRecord(0, nullptr));
    const std::string second = Path("second.h264");
    ASSERT_TRUE(channel.StartRecord(0, second.c_str()));
    const Bytes fed2 = Feed(channel, stream, 20);
    EXPECT_TRUE(channel.StopRecord(0, nullptr));
    channel.CloseStream(0);
    EXPECT_EQ(ReadBytes(first), fed1);
    EXPECT_EQ(ReadBytes(second), fed2);
}

TEST_F(RecordChannel, StartOnARunningRecordEndsIt)
{
    CDecodeSoftChannel channel(622);
    ASSERT_TRUE(channel.open(0, 0, 0));
    const std::string path = Path("x/run.h264");
    EXPECT_TRUE(channel.StartRecord(0, path.c_str()));
    EXPECT_FALSE(channel.StartRecord(0, path.c_str()));
    EXPECT_FALSE(channel.IsRecording());
    EXPECT_STREQ(channel.GetRecordPath(), "");
    EXPECT_TRUE(channel.StartRecord(0, path.c_str()));
    EXPECT_TRUE(channel.StopRecord(0, nullptr));
    EXPECT_FALSE(channel.StopRecord(0, nullptr));
    // A folder two levels down is not made by the channel.
    EXPECT_FALSE(channel.StartMotionRecord(0, Path("y/z/m.h264").c_str()));
    EXPECT_FALSE(channel.IsMotionRecording());
}

TEST_F(RecordChannel, H265StreamMovesRecordsToH265Names)
{
    const TestStream &stream = Stream(CSimVideoEncoder::CodecH265);
    if (stream.frames.empty())
        GTEST_SKIP() << "no H.265 encoder";
    CDecodeSoftChannel channel(623);
    ASSERT_TRUE(channel.open(0, 0, 0));
    const std::string manual = Path("m.h264");
    const std::string alarm = Path("a.avi");
    ASSERT_TRUE(channel.StartRecord(0, manual.c_str()));
    ASSERT_TRUE(channel.StartAlarmRecord(0, alarm.c_str()));
    const Bytes fed = Feed(channel, stream);
    EXPECT_STREQ(channel.GetRecordPath(), Path("m.h265").c_str());
    int h265 = 0;
    EXPECT_TRUE(channel.StopRecord(0, &h265));
    EXPECT_EQ(h265, 1);
    EXPECT_TRUE(channel.StopAlarmRecord(0, &h265));
    channel.CloseStream(0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(manual)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(alarm)));
    const Bytes h265Manual = ReadBytes(Path("m.h265"));
    const Bytes h265Alarm = ReadBytes(Path("a.h265"));
    ASSERT_FALSE(h265Manual.empty());
    // Everything from the first piece the splitter saw as H.265 on.
    EXPECT_TRUE(std::equal(h265Manual.rbegin(), h265Manual.rend(), fed.rbegin()));
    EXPECT_EQ(h265Manual, h265Alarm);
}

TEST_F(RecordChannel, OtherVendorsRecordByteForByteInEveryKind)
{
    const Bytes block(5000, 0x42);
    CDecodeSoftChannel channel(624);
    ASSERT_TRUE(channel.open(0, 3, 1));
    ASSERT_TRUE(channel.StartRecord(0, Path("m.h264").c_str()));
    ASSERT_TRUE(channel.StartMotionRecord(0, Path("mo.h264").c_str()));
    ASSERT_TRUE(channel.StartAlarmRecord(0, Path("al.h264").c_str()));
    // An AVI name on a channel without the splitter takes nothing raw.
    CDecodeSoftChannel other(625);
    ASSERT_TRUE(other.open(0, 3, 1));
    ASSERT_TRUE(other.StartRecord(0, Path("raw.avi").c_str()));
    for (int i = 0; i < 3; ++i) {
        channel.InputData(0, block.data(), int(block.size()), 0, 0, 0, 0);
        other.InputData(0, block.data(), int(block.size()), 0, 0, 0, 0);
    }
    EXPECT_TRUE(channel.StopRecord(0, nullptr));
    EXPECT_TRUE(channel.StopMotionRecord(0, nullptr));
    EXPECT_TRUE(channel.StopAlarmRecord(0, nullptr));
    EXPECT_TRUE(other.StopRecord(0, nullptr));
    EXPECT_EQ(ReadBytes(Path("m.h264")).size(), 15000u);
    EXPECT_EQ(ReadBytes(Path("mo.h264")).size(), 15000u);
    EXPECT_EQ(ReadBytes(Path("al.h264")).size(), 15000u);
    EXPECT_EQ(ReadBytes(Path("raw.avi")).size(), 2048u);
    channel.CloseStream(0);
    other.CloseStream(0);
}

TEST(PrivateHead, KeyAndAudioHeadsAsTheFormatLaysThemOut)
{
    Bytes data(1000, 0x77);
    PrivateFrameInfo frame {};
    frame.Data = data.data();
    frame.Year = 2024;
    frame.Month = 3;
    frame.Day = 5;
    frame.Hour = 14;
    frame.Minute = 7;
    frame.Second = 9;
    frame.FrameRate = 25;
    frame.Width = 1920;
    frame.Height = 1080;
    Bytes out(16 + 1000);
    EXPECT_EQ(AddPrivateHead1(&frame, out.data(), 0, 1000), 1);
    const Bytes head = { 0, 0, 1, 0xFC, 0x02, 0x19, 0xF0, 0x87, 0xC9, 0xE1, 0xCA, 0x60, 0xE8, 0x03, 0, 0 };
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), head);
    EXPECT_EQ(Bytes(out.begin() + 16, out.end()), data);

    EXPECT_EQ(AddPrivateHead1(&frame, out.data(), 2, 320), 1);
    const Bytes audio = { 0, 0, 1, 0xFA, 0x0E, 0x02, 0x40, 0x01 };
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), audio);
    EXPECT_EQ(AddPrivateHead1(&frame, nullptr, 0, 10), -2);
    EXPECT_EQ(AddPrivateHead(&frame, 0, 10, nullptr), -2);

    char *text = nullptr;
    size_t size = 0;
    std::FILE *memory = open_memstream(&text, &size);
    EXPECT_EQ(AddPrivateHead(&frame, 1, 1000, memory), 1);
    std::fclose(memory);
    ASSERT_EQ(size, 1008u);
    const Bytes video = { 0, 0, 1, 0xFD, 0xE8, 0x03, 0, 0 };
    EXPECT_EQ(Bytes(text, text + 8), video);
    std::free(text);
}

// What AddPrivateHead writes, the AVI writer reads as the same size.
TEST(PrivateHead, AviWriterReadsBackEveryWidth)
{
    QTemporaryDir dir;
    for (const int width : { 320, 1920, 2048, 2560, 3840, 4096, 7680, 8184 }) {
        const int height = width * 9 / 16 / 8 * 8;
        Bytes payload(100, 0x11);
        PrivateFrameInfo frame {};
        frame.Data = payload.data();
        frame.Year = 2024;
        frame.Month = 1;
        frame.Day = 1;
        frame.FrameRate = 25;
        frame.Width = uint16_t(width);
        frame.Height = uint16_t(height);
        Bytes key(16 + payload.size());
        ASSERT_EQ(AddPrivateHead1(&frame, key.data(), 0, int(payload.size())), 1);
        const std::string path = dir.filePath(QStringLiteral("w%1.avi").arg(width)).toStdString();
        CAviWriter *writer = CAviWriter::Open(path.c_str());
        TROBBLE_FRAME_INFO info {};
        info.nType = TROBBLE_FRAME_VIDEO;
        info.nSubType = TROBBLE_VIDEO_KEY;
        ASSERT_EQ(CAviWriter::WriteFrame(writer, key.data(), int(key.size()), &info), 0);
        ASSERT_EQ(CAviWriter::Close(writer), 0);
        const Bytes b = ReadBytes(path);
        EXPECT_EQ(AviU32(b, 64), uint32_t(width)) << width;
        EXPECT_EQ(AviU32(b, 68), uint32_t(height)) << width;
        EXPECT_EQ(AviU32(b, 132), 25000u) << width;
    }
}
