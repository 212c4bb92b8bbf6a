// Local recording inside the decode channel: AVI files made of whole frames,
// stream files byte for byte with the last block in its own file, the move
// to ".h265", the bare streams of the other vendors from a key picture on
// (where the start finder lets a file begin), roll-overs at key pictures,
// no file for a record without a picture, and the private frame heads the
// AVI writer reads back.
#include "CTestDecodeHost.h"
#include "CTestHost.h"
#include "CTestStreams.h"
#include "StreamFileDecode.h"
#include "TesraLink.h"
#include "media/CAviWriter.h"
#include "media/CDecodeSoftChannel.h"
#include "media/CRecordStartFinder.h"
#include "platform/CIniFile.h"
#include "util/CLibSettings.h"

#include "PrivateFrame.h"
#include "Trobble.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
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

// The H.265 NAL unit type of a unit with its start code.
int H265Type(const Bytes &nal)
{
    const size_t header = nal.at(2) == 1 ? 3 : 4;
    return (nal.at(header) >> 1) & 0x3F;
}

Bytes WithoutNals(const Bytes &unit, const std::function<bool(const Bytes &)> &drop)
{
    Bytes out;
    for (const Bytes &nal : NalUnits(unit)) {
        if (!drop(nal))
            out.insert(out.end(), nal.begin(), nal.end());
    }
    return out;
}

const std::vector<Bytes> &Units(CSimVideoEncoder::Codec codec, bool idr = true)
{
    static std::map<std::pair<int, bool>, std::vector<Bytes>> made;
    const auto key = std::make_pair(int(codec), idr);
    auto found = made.find(key);
    if (found == made.end()) {
        TestStreamConfig config;
        config.videoFrames = 40;
        config.codec = codec;
        config.idr = idr;
        config.audio = false;
        found = made.emplace(key, MakeTestStream(config).AnnexBUnits()).first;
    }
    return found->second;
}

// What a finder makes of units fed one a block, `stepMs` apart: the blocks
// a start was found in (and whether it was a makeshift one), and the blocks
// where the stream turned codec.
struct FinderRun
{
    std::vector<size_t> starts;
    std::vector<size_t> makeshift;
    std::vector<size_t> turned;
    std::vector<Bytes> sets; // the parameter sets put before each start
};

FinderRun RunFinder(const std::vector<Bytes> &units, int64_t stepMs)
{
    CRecordStartFinder finder;
    FinderRun run;
    for (size_t i = 0; i < units.size(); ++i) {
        const CRecordStartFinder::Start start
            = finder.Read(units[i].data(), int(units[i].size()), true, int64_t(i) * stepMs);
        if (finder.CodecChanged())
            run.turned.push_back(i);
        if (start.offset < 0)
            continue;
        EXPECT_EQ(start.offset, 0) << i;
        run.starts.push_back(i);
        run.sets.push_back(start.parameterSets);
        if (start.makeshift)
            run.makeshift.push_back(i);
    }
    return run;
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

// An AVI name on a channel without the frame splitter takes nothing raw: no
// picture reaches it, so no file is made.
TEST_F(RecordChannel, OtherVendorsTakeNothingIntoAnAviName)
{
    const std::vector<Bytes> units = Stream(CSimVideoEncoder::CodecH264).AnnexBUnits();
    CDecodeSoftChannel channel(641);
    ASSERT_TRUE(channel.open(0, 3, 1));
    ASSERT_TRUE(channel.StartRecord(0, Path("raw.avi").c_str()));
    FeedUnits(channel, units, 0, 20);
    EXPECT_TRUE(channel.StopRecord(0, nullptr));
    channel.CloseStream(0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("raw.avi"))));
}

namespace {

// A record slot of a channel started, stopped and rolled over by its slot.
bool StartSlot(CDecodeChannel &channel, int slot, const std::string &path)
{
    switch (slot) {
    case CDecodeChannel::kManualRecord:
        return channel.StartRecord(0, path.c_str());
    case CDecodeChannel::kMotionRecord:
        return channel.StartMotionRecord(0, path.c_str());
    case CDecodeChannel::kAlarmRecord:
        return channel.StartAlarmRecord(0, path.c_str());
    default:
        return channel.StartDataRecord(1, path.c_str(), 0);
    }
}

bool StopSlot(CDecodeChannel &channel, int slot)
{
    switch (slot) {
    case CDecodeChannel::kManualRecord:
        return channel.StopRecord(0, nullptr);
    case CDecodeChannel::kMotionRecord:
        return channel.StopMotionRecord(0, nullptr);
    case CDecodeChannel::kAlarmRecord:
        return channel.StopAlarmRecord(0, nullptr);
    default:
        return channel.StopDataRecord(1);
    }
}

// The frame index of each picture of a private-format stream, and its end.
std::vector<size_t> PictureFrames(const TestStream &stream)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < stream.frames.size(); ++i) {
        if (stream.frames[i].kind == privateframe::KindKey || stream.frames[i].kind == privateframe::KindVideo)
            at.push_back(i);
    }
    at.push_back(stream.frames.size());
    return at;
}

Bytes FrameBytes(const TestStream &stream, size_t from, size_t to)
{
    Bytes out;
    for (size_t i = from; i < to; ++i)
        out.insert(out.end(), stream.frames[i].bytes.begin(), stream.frames[i].bytes.end());
    return out;
}

} // namespace

// A stream of parameter sets alone, the same ones again and again or ever
// new ones, holds the finder within its bound.
TEST(RecordStartFinder, ParameterSetsAloneStayWithinABound)
{
    const std::vector<Bytes> &units = Units(CSimVideoEncoder::CodecH264);
    if (units.empty())
        GTEST_SKIP() << "no H.264 encoder";
    const Bytes sets = ParameterSetsOf(units[0]);
    CRecordStartFinder finder;
    for (int i = 0; i < 100000; ++i)
        finder.Read(sets.data(), int(sets.size()), false, i);
    EXPECT_EQ(finder.KeptBytes(), sets.size());
    // Two bytes of the SPS, after its header, differ in every block.
    Bytes changing = sets;
    for (int i = 0; i < 100000; ++i) {
        changing[8] = uint8_t(1 + i % 250);
        changing[9] = uint8_t(1 + i / 250 % 250);
        finder.Read(changing.data(), int(changing.size()), false, 100000 + i);
    }
    EXPECT_LE(finder.KeptBytes(), 2 * CRecordStartFinder::kMaxSetBytes);
}

// Where a waiting file of a bare stream begins: at a key picture with its
// parameter sets, whatever their order, and in a stream without IDR
// pictures at its recovery points; a stream that turned codec begins anew
// with the new codec's; a stream that never brings a proper start begins
// within a few seconds with what it has, while one of long groups of
// pictures is waited for.
TEST(RecordStartFinder, FilesBeginAtKeyPicturesOrWithinAFewSecondsWithWhatThereIs)
{
    const std::vector<Bytes> &h264 = Units(CSimVideoEncoder::CodecH264);
    const std::vector<Bytes> &h265 = Units(CSimVideoEncoder::CodecH265);
    const std::vector<Bytes> &noIdr = Units(CSimVideoEncoder::CodecH264, false);
    if (h264.empty() || h265.empty() || noIdr.empty())
        GTEST_SKIP() << "no H.264 or H.265 encoder";
    ASSERT_EQ(h264.size(), 40u);
    std::vector<Bytes> ppsFirst = h264;
    ppsFirst[0] = WithoutNals(h264[0], [](const Bytes &nal) { return NalType(nal) != 8; });
    const Bytes rest = WithoutNals(h264[0], [](const Bytes &nal) { return NalType(nal) == 8; });
    ppsFirst[0].insert(ppsFirst[0].end(), rest.begin(), rest.end());
    ASSERT_EQ(NalType(NalUnits(ppsFirst[0]).front()), 8);
    std::vector<Bytes> noVps;
    for (const Bytes &unit : h265)
        noVps.push_back(WithoutNals(unit, [](const Bytes &nal) { return H265Type(nal) == 32; }));
    std::vector<Bytes> turned(h264.begin(), h264.begin() + 15);
    turned.insert(turned.end(), h265.begin(), h265.end());
    // The parameter sets once, then pictures of which none is a key picture.
    std::vector<Bytes> pictures { ParameterSetsOf(h264[0]) };
    for (size_t i = 0; i < h264.size(); ++i) {
        if (i % 10 != 0)
            pictures.push_back(h264[i]);
    }

    const struct
    {
        const char *what;
        std::vector<Bytes> units;
        int64_t stepMs;
        size_t from; // where the file begins to wait
        size_t first; // where it begins
        bool makeshift;
    } cases[] = {
        { "a PPS before the first SPS", ppsFirst, 40, 0, 0, false },
        { "an H.264 stream without IDR pictures, joined after its first", { noIdr.begin() + 3, noIdr.end() }, 40, 0, 7,
            false },
        { "an H.265 stream without VPS", noVps, 500, 0, 10, true },
        { "a stream turned from H.264 to H.265", turned, 40, 11, 15, false },
        { "pictures that never start a file", pictures, 500, 0, 24, true },
        { "a stream of long groups of pictures", h264, 1000, 11, 20, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const FinderRun run = RunFinder(c.units, c.stepMs);
        size_t first = SIZE_MAX;
        for (size_t at : run.starts) {
            if (at >= c.from) {
                first = at;
                break;
            }
        }
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(std::count(run.makeshift.begin(), run.makeshift.end(), first) != 0, c.makeshift);
    }
    // The turn is told where it comes, and the new codec's start takes none
    // of the old one's sets.
    const FinderRun run = RunFinder(turned, 40);
    EXPECT_EQ(run.turned, std::vector<size_t> { 15 });
    const auto at = std::find(run.starts.begin(), run.starts.end(), size_t(15));
    ASSERT_NE(at, run.starts.end());
    EXPECT_TRUE(run.sets[size_t(at - run.starts.begin())].empty());
}

// A roll-over goes on into the next file at the stream's next key picture:
// the old file takes the pictures up to it, the new one begins with it. So
// the files of a recording hold every picture from its first key picture
// on, each decodes from its start, and nothing falls between two: for the
// maker's AVI and stream files (its frame splitter) and its player's own
// AVI, the other vendors' stream files (the second vendor's own one too)
// and the third vendor's player's own AVI.
TEST_F(RecordChannel, ARollOverGoesOnAtTheNextKeyPictureInEveryFamily)
{
    const TestStream &maker = Stream(CSimVideoEncoder::CodecH264);
    const std::vector<Bytes> units = maker.AnnexBUnits();
    const std::vector<size_t> at = PictureFrames(maker);
    ASSERT_EQ(units.size(), 40u);
    const int manual = CDecodeChannel::kManualRecord;
    const int motion = CDecodeChannel::kMotionRecord;
    const int alarm = CDecodeChannel::kAlarmRecord;
    const int data = CDecodeChannel::kDataRecord;
    const struct
    {
        const char *name;
        int family;
        int slot;
        const char *extension;
        int recordFormat;
    } cases[] = {
        { "maker-avi", 0, manual, "avi", 0 },
        { "maker-stream", 0, motion, "h264", 1 },
        { "maker-player", 0, data, "avi", 0 },
        { "vendor2-plan", 2, manual, "h264", 0 },
        { "vendor2-alarm", 2, alarm, "h264", 0 },
        { "vendor2-own", 2, data, "h264", 0 },
        { "vendor3-motion", 3, motion, "h264", 0 },
        { "vendor3-player", 3, data, "avi", 0 },
    };
    int port = 650;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            CIniFile(CLibSettings::AppConfigPath()).SetInt(QStringLiteral("Local/RecordFormat"), c.recordFormat));
        CDecodeSoftChannel channel(port++);
        ASSERT_TRUE(channel.open(0, c.family, 1));
        const auto feed = [&](size_t from, size_t to) {
            if (c.family == 0)
                Feed(channel, maker, at[from], at[to]);
            else
                FeedUnits(channel, units, from, to);
        };
        const auto path
            = [&](int n) { return Path((std::string(c.name) + std::to_string(n) + "." + c.extension).c_str()); };
        // The channel's own files can be watched as they switch.
        const bool own = c.slot != data || c.family == 2;
        // Joined and rolled over in the middle of groups of pictures (key
        // pictures at 0, 10, 20 and 30).
        feed(0, 3);
        ASSERT_TRUE(StartSlot(channel, c.slot, path(1)));
        feed(3, 14);
        ASSERT_TRUE(channel.RollRecord(c.slot, path(2).c_str()));
        feed(14, 20);
        if (own)
            EXPECT_EQ(channel.RecordFileOf(c.slot), path(1));
        feed(20, 25);
        if (own)
            EXPECT_EQ(channel.RecordFileOf(c.slot), path(2));
        ASSERT_TRUE(channel.RollRecord(c.slot, path(3).c_str()));
        feed(25, 40);
        EXPECT_TRUE(StopSlot(channel, c.slot));
        EXPECT_EQ(channel.RecordFileOf(c.slot), "");
        channel.CloseStream(0);

        if (c.family == 0 && c.recordFormat == 1) {
            // The maker's stream files, byte for byte from the roll-over's key frame.
            const Bytes first = ReadBytes(path(1));
            const Bytes before = FrameBytes(maker, 0, at[20]);
            ASSERT_LE(first.size(), before.size());
            EXPECT_TRUE(std::equal(first.rbegin(), first.rend(), before.rbegin()));
            EXPECT_EQ(ReadBytes(path(2)), FrameBytes(maker, at[20], at[30]));
            EXPECT_EQ(ReadBytes(path(3)), FrameBytes(maker, at[30], at[40]));
            continue;
        }
        if (c.family != 0 && own) {
            EXPECT_EQ(ReadBytes(path(1)), Join(units, 10, 20));
            EXPECT_EQ(ReadBytes(path(2)), Join(units, 20, 30));
            EXPECT_EQ(ReadBytes(path(3)), Join(units, 30, 40));
        }
        for (int n = 1; n <= 3; ++n) {
            const StreamFileDecode decoded = DecodeStreamFile(path(n));
            EXPECT_TRUE(decoded.Clean()) << n << ": " << decoded;
            // Vendor 3's player keeps the last picture until the next begins,
            // which never comes for the last file.
            EXPECT_EQ(decoded.packets, n == 3 && c.family == 3 && !own ? 9 : 10) << n;
        }
    }
}

// A record that never gets a picture (the stream brings none it could begin
// with) leaves no file, whatever the family and kind.
TEST_F(RecordChannel, ARecordThatNeverGetsAPictureLeavesNoFile)
{
    const TestStream &maker = Stream(CSimVideoEncoder::CodecH264);
    const std::vector<Bytes> units = maker.AnnexBUnits();
    const std::vector<size_t> at = PictureFrames(maker);
    int port = 670;
    for (const int family : { 0, 2, 3 }) {
        for (const int slot : { CDecodeChannel::kManualRecord, CDecodeChannel::kMotionRecord,
                 CDecodeChannel::kAlarmRecord, CDecodeChannel::kDataRecord }) {
            const bool avi = family == 0 || (family == 3 && slot == CDecodeChannel::kDataRecord);
            const std::string path = Path(
                ("none-" + std::to_string(family) + "-" + std::to_string(slot) + (avi ? ".avi" : ".h264")).c_str());
            SCOPED_TRACE(path);
            CDecodeSoftChannel channel(port++);
            ASSERT_TRUE(channel.open(0, family, 1));
            ASSERT_TRUE(StartSlot(channel, slot, path));
            // Pictures of the middle of a group only.
            if (family == 0)
                Feed(channel, maker, at[1], at[10]);
            else
                FeedUnits(channel, units, 1, 10);
            EXPECT_EQ(channel.RecordFileOf(slot), "");
            EXPECT_TRUE(StopSlot(channel, slot));
            channel.CloseStream(0);
            EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
        }
    }
}

// A bare stream that turns to H.265 (the camera's encoding changed): a
// running file goes on into one named after H.265 from its first key
// picture, and a file that waits for its first picture begins there, in the
// new codec's name.
TEST_F(RecordChannel, AStreamThatTurnsToH265GoesOnInAnH265File)
{
    const std::vector<Bytes> &h264 = Units(CSimVideoEncoder::CodecH264);
    const std::vector<Bytes> &h265 = Units(CSimVideoEncoder::CodecH265);
    if (h265.empty())
        GTEST_SKIP() << "no H.265 encoder";
    int port = 690;
    for (const int family : { 2, 3 }) {
        SCOPED_TRACE(family);
        const std::string name = "turn" + std::to_string(family);
        const auto path
            = [&](const char *which, const char *extension) { return Path((name + which + "." + extension).c_str()); };
        CDecodeSoftChannel channel(port++);
        ASSERT_TRUE(channel.open(0, family, 1));
        FeedUnits(channel, h264, 0, 3);
        ASSERT_TRUE(channel.StartRecord(0, path("running", "h264").c_str()));
        FeedUnits(channel, h264, 3, 15);
        ASSERT_TRUE(channel.StartMotionRecord(0, path("waiting", "h264").c_str()));
        FeedUnits(channel, h264, 15, 17);
        FeedUnits(channel, h265, 0, 20);
        EXPECT_EQ(channel.RecordFileOf(CDecodeChannel::kManualRecord), path("running", "h265"));
        EXPECT_EQ(channel.RecordFileOf(CDecodeChannel::kMotionRecord), path("waiting", "h265"));
        EXPECT_TRUE(channel.StopRecord(0, nullptr));
        EXPECT_TRUE(channel.StopMotionRecord(0, nullptr));
        channel.CloseStream(0);
        EXPECT_EQ(ReadBytes(path("running", "h264")), Join(h264, 10, 17));
        EXPECT_EQ(ReadBytes(path("running", "h265")), Join(h265, 0, 20));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path("waiting", "h264"))));
        EXPECT_EQ(ReadBytes(path("waiting", "h265")), Join(h265, 0, 20));
        for (const std::string &file : { path("running", "h264"), path("running", "h265"), path("waiting", "h265") }) {
            const StreamFileDecode decoded = DecodeStreamFile(file);
            EXPECT_TRUE(decoded.Clean()) << file << ": " << decoded;
        }
    }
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

// The players' own AVI recordings (the maker's and the third vendor's) where
// the camera turns its stream to H.265 mid-recording: the recording goes on
// in a new AVI file, named by the time as recordings are, from the new
// codec's first key picture, so each file decodes whole and the two hold
// every picture from the recording's first key picture on.
TEST_F(RecordChannel, APlayersOwnRecordingGoesOnInANewFileWhereTheStreamTurnsCodec)
{
    const TestStream &maker264 = Stream(CSimVideoEncoder::CodecH264);
    const TestStream &maker265 = Stream(CSimVideoEncoder::CodecH265);
    if (maker265.frames.empty())
        GTEST_SKIP() << "no H.265 encoder";
    const std::vector<Bytes> units264 = maker264.AnnexBUnits();
    const std::vector<Bytes> units265 = maker265.AnnexBUnits();
    const std::vector<size_t> at264 = PictureFrames(maker264);
    const std::vector<size_t> at265 = PictureFrames(maker265);
    int port = 700;
    for (const int family : { 0, 3 }) {
        SCOPED_TRACE(family);
        const QString folder = QString::fromStdString(Path(("own-" + std::to_string(family)).c_str()));
        ASSERT_TRUE(QDir().mkpath(folder));
        const std::string first = (folder + QStringLiteral("/20260102030405000.avi")).toStdString();
        CDecodeSoftChannel channel(port++);
        ASSERT_TRUE(channel.open(0, family, 1));
        const auto feed = [&](bool h265, size_t from, size_t to) {
            if (family == 0)
                Feed(channel, h265 ? maker265 : maker264, (h265 ? at265 : at264)[from], (h265 ? at265 : at264)[to]);
            else
                FeedUnits(channel, h265 ? units265 : units264, from, to);
        };
        // Joined in the middle of a group of pictures (key pictures at 0,
        // 10, 20 and 30), turned in the middle of another.
        feed(false, 0, 3);
        ASSERT_TRUE(channel.StartDataRecord(1, first.c_str(), 0));
        feed(false, 3, 17);
        feed(true, 0, 20);
        EXPECT_TRUE(channel.StopDataRecord(1));
        channel.CloseStream(0);

        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(files.size(), 2) << files.join(QLatin1Char(' ')).toStdString();
        const std::string second = (folder + QLatin1Char('/') + files[1]).toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{17}\\.avi$")).match(files[1]).hasMatch()) << second;
        const StreamFileDecode old = DecodeStreamFile(first);
        EXPECT_TRUE(old.Clean()) << old;
        EXPECT_EQ(old.packets, 7);
        const StreamFileDecode turned = DecodeStreamFile(second);
        EXPECT_TRUE(turned.Clean()) << turned;
        // Vendor 3's player keeps the last picture until the next begins,
        // which never comes for the last file.
        EXPECT_EQ(turned.packets, family == 3 ? 19 : 20);
    }
}

// The third vendor's player records its own AVI file of a stream without IDR
// pictures (one joined after its first): from the stream's next recovery
// point, which brings its parameter sets, without an error; its pictures
// are whole once the refresh that begins there has gone round.
TEST_F(RecordChannel, AThirdVendorPlayersRecordingBeginsAtARecoveryPointOfAStreamWithoutIdrPictures)
{
    const std::vector<Bytes> &noIdr = Units(CSimVideoEncoder::CodecH264, false);
    ASSERT_EQ(noIdr.size(), 40u);
    const std::string path = Path("recovery.avi");
    CDecodeSoftChannel channel(710);
    ASSERT_TRUE(channel.open(0, 3, 1));
    // Recovery points at 10, 20 and 30.
    FeedUnits(channel, noIdr, 3, 5);
    ASSERT_TRUE(channel.StartDataRecord(1, path.c_str(), 0));
    FeedUnits(channel, noIdr, 5, 40);
    EXPECT_TRUE(channel.StopDataRecord(1));
    channel.CloseStream(0);
    const StreamFileDecode decoded = DecodeStreamFile(path);
    EXPECT_TRUE(decoded.opened) << decoded;
    // The last unit stays in the player until the next begins.
    EXPECT_EQ(decoded.packets, 29) << decoded;
    EXPECT_GT(decoded.pictures, 0) << decoded;
    EXPECT_EQ(decoded.errors, 0) << decoded;
}
