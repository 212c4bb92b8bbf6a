// Local recording inside the decode channel: AVI files made of whole frames,
// stream files byte for byte with the last block in its own file, the move
// to ".h265", the bare streams of the other vendors from a key picture on,
// and the private frame heads the AVI writer reads back.
#include "CTestDecodeHost.h"
#include "CTestHost.h"
#include "CTestStreams.h"
#include "StreamFileDecode.h"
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

// Each unit (one access unit of a bare stream) as one InputData call.
void FeedUnits(CDecodeChannel &channel, const std::vector<Bytes> &units, size_t from, size_t to)
{
    for (size_t i = from; i < to && i < units.size(); ++i)
        channel.InputData(0, units[i].data(), int(units[i].size()), 0, 0, 0, 0);
}

Bytes Join(const std::vector<Bytes> &units, size_t from, size_t to)
{
    Bytes joined;
    for (size_t i = from; i < to && i < units.size(); ++i)
        joined.insert(joined.end(), units[i].begin(), units[i].end());
    return joined;
}

// The H.264 NAL units of an access unit, each with the start code before it.
std::vector<Bytes> NalUnits(const Bytes &unit)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= unit.size(); ++i) {
        if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1) {
            starts.push_back(i > 0 && unit[i - 1] == 0 ? i - 1 : i);
            i += 2;
        }
    }
    std::vector<Bytes> nals;
    for (size_t n = 0; n < starts.size(); ++n) {
        const size_t end = n + 1 < starts.size() ? starts[n + 1] : unit.size();
        nals.emplace_back(unit.begin() + long(starts[n]), unit.begin() + long(end));
    }
    return nals;
}

int NalType(const Bytes &nal)
{
    const size_t header = nal.at(2) == 1 ? 3 : 4;
    return nal.at(header) & 0x1F;
}

Bytes WithoutParameterSets(const Bytes &unit)
{
    Bytes out;
    for (const Bytes &nal : NalUnits(unit)) {
        if (NalType(nal) != 7 && NalType(nal) != 8)
            out.insert(out.end(), nal.begin(), nal.end());
    }
    return out;
}

// The unit's SPS and PPS, each after a four-byte start code.
Bytes ParameterSetsOf(const Bytes &unit)
{
    Bytes out;
    for (const Bytes &nal : NalUnits(unit)) {
        if (NalType(nal) != 7 && NalType(nal) != 8)
            continue;
        const size_t header = nal.at(2) == 1 ? 3 : 4;
        out.insert(out.end(), { 0, 0, 0, 1 });
        out.insert(out.end(), nal.begin() + long(header), nal.end());
    }
    return out;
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

// The second and third vendors' channels record their bare stream byte for
// byte in every kind, each file from the access unit of a key picture on:
// joined in the middle of a group of pictures, and rolled over to a new file
// in the middle of one, every file decodes from its first picture. So in the
// main program, whose channels play what they record, and in the record
// program, whose channels are never opened.
TEST_F(RecordChannel, OtherVendorsRecordFromAKeyPictureInEveryKind)
{
    int port = 624;
    for (const auto codec : { CSimVideoEncoder::CodecH264, CSimVideoEncoder::CodecH265 }) {
        const TestStream &stream = Stream(codec);
        if (stream.frames.empty())
            continue; // no H.265 encoder here
        // Key pictures at 0, 10, 20 and 30.
        const std::vector<Bytes> units = stream.AnnexBUnits();
        ASSERT_EQ(units.size(), 40u);
        for (const int family : { 2, 3 }) {
            for (const bool recordProgram : { false, true }) {
                const std::string name = std::string(codec == CSimVideoEncoder::CodecH264 ? "h264" : "h265") + "-family"
                    + std::to_string(family) + (recordProgram ? "-record-program" : "");
                SCOPED_TRACE(name);
                const auto path = [&](const char *file) { return Path((name + "-" + file).c_str()); };
                CDecodeSoftChannel channel(port++);
                if (recordProgram) {
                    channel.OpenFrameSplitter();
                    channel.SetPlayerType(family);
                } else {
                    ASSERT_TRUE(channel.open(0, family, 1));
                }
                FeedUnits(channel, units, 0, 3);
                ASSERT_TRUE(channel.StartRecord(0, path("manual.h264").c_str()));
                ASSERT_TRUE(channel.StartMotionRecord(0, path("motion.h264").c_str()));
                ASSERT_TRUE(channel.StartAlarmRecord(0, path("alarm.h264").c_str()));
                // The second vendor's player records nothing itself: the channel
                // keeps its stream for it (a channel that plays).
                const bool dataRecord = family == 2 && !recordProgram;
                if (dataRecord)
                    ASSERT_TRUE(channel.StartDataRecord(1, path("data.h264").c_str(), 0));
                FeedUnits(channel, units, 3, 25);
                EXPECT_TRUE(channel.StopRecord(0, nullptr));
                ASSERT_TRUE(channel.StartRecord(0, path("rolled.h264").c_str()));
                FeedUnits(channel, units, 25, 40);
                EXPECT_TRUE(channel.StopRecord(0, nullptr));
                EXPECT_TRUE(channel.StopMotionRecord(0, nullptr));
                EXPECT_TRUE(channel.StopAlarmRecord(0, nullptr));
                if (dataRecord)
                    EXPECT_TRUE(channel.StopDataRecord(1));
                channel.CloseStream(0);
                channel.CloseFrameSplitter();

                EXPECT_EQ(ReadBytes(path("manual.h264")), Join(units, 10, 25));
                EXPECT_EQ(ReadBytes(path("rolled.h264")), Join(units, 30, 40));
                std::vector<std::string> files { "manual.h264", "rolled.h264", "motion.h264", "alarm.h264" };
                if (dataRecord)
                    files.push_back("data.h264");
                for (size_t i = 2; i < files.size(); ++i)
                    EXPECT_EQ(ReadBytes(path(files[i].c_str())), Join(units, 10, 40)) << files[i];
                for (const std::string &file : files) {
                    const StreamFileDecode decoded = DecodeStreamFile(path(file.c_str()));
                    EXPECT_TRUE(decoded.Clean()) << file << ": " << decoded;
                }
            }
        }
    }
}

// A key picture that comes without its parameter sets begins a file with
// the stream's latest ones before it; a new stream never takes the sets of
// the stream before it, and its file waits for a key picture that has sets.
TEST_F(RecordChannel, AKeyPictureWithoutItsParameterSetsBeginsWithTheStreamsLatest)
{
    const std::vector<Bytes> units = Stream(CSimVideoEncoder::CodecH264).AnnexBUnits();
    ASSERT_EQ(units.size(), 40u);
    // Only the stream's first key picture carries the sets.
    std::vector<Bytes> bare = units;
    for (size_t i = 1; i < bare.size(); ++i)
        bare[i] = WithoutParameterSets(bare[i]);
    ASSERT_LT(bare[10].size(), units[10].size());

    CDecodeSoftChannel channel(640);
    ASSERT_TRUE(channel.open(0, 2, 1));
    FeedUnits(channel, bare, 0, 3);
    const std::string first = Path("first.h264");
    ASSERT_TRUE(channel.StartRecord(0, first.c_str()));
    FeedUnits(channel, bare, 3, 15);
    EXPECT_TRUE(channel.StopRecord(0, nullptr));
    Bytes expected = ParameterSetsOf(units[0]);
    const Bytes rest = Join(bare, 10, 15);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(ReadBytes(first), expected);
    const StreamFileDecode decoded = DecodeStreamFile(first);
    EXPECT_TRUE(decoded.Clean()) << decoded;

    channel.CloseStream(0);
    ASSERT_TRUE(channel.open(0, 2, 1));
    const std::string second = Path("second.h264");
    ASSERT_TRUE(channel.StartRecord(0, second.c_str()));
    FeedUnits(channel, bare, 15, 30);
    FeedUnits(channel, units, 30, 35);
    EXPECT_TRUE(channel.StopRecord(0, nullptr));
    channel.CloseStream(0);
    EXPECT_EQ(ReadBytes(second), Join(units, 30, 35));
}

// An AVI name on a channel without the frame splitter takes nothing raw.
TEST_F(RecordChannel, OtherVendorsTakeNothingIntoAnAviName)
{
    const std::vector<Bytes> units = Stream(CSimVideoEncoder::CodecH264).AnnexBUnits();
    CDecodeSoftChannel channel(641);
    ASSERT_TRUE(channel.open(0, 3, 1));
    ASSERT_TRUE(channel.StartRecord(0, Path("raw.avi").c_str()));
    FeedUnits(channel, units, 0, 20);
    EXPECT_TRUE(channel.StopRecord(0, nullptr));
    channel.CloseStream(0);
    EXPECT_EQ(ReadBytes(Path("raw.avi")).size(), 2048u);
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
