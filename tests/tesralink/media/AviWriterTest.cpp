// The AVI writer byte for byte: header, chunk offsets, index, padding, the
// side index at the table limit, and every file it writes opened by
// libavformat with the frame count the header declares.
#include "CTestHost.h"
#include "CTestStreams.h"
#include "media/CAviWriter.h"
#include "util/AviRepair.h"

#include "Trobble.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a little-endian value, the byte order of RIFF fields. b.at() throws past the end, so a
// file shorter than expected fails its test instead of yielding a stray number.
uint32_t U32(const Bytes &b, size_t at)
{
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16
        | uint32_t(b.at(at + 3)) << 24;
}

uint16_t U16(const Bytes &b, size_t at)
{
    // The bytes are promoted to int before the shift, so the high byte survives until the cast
    // narrows the result: 0x80, 0x07 gives 1920.
    return uint16_t(b.at(at) | b.at(at + 1) << 8);
}

// Takes four characters straight from the buffer without a range check, so the caller must know
// that at + 4 lies within the file.
std::string Id(const Bytes &b, size_t at)
{
    return std::string(reinterpret_cast<const char *>(b.data() + at), 4);
}

// Bytes 8 to 11 of a key frame's head. The first test looks for them again in the second half of
// the mark that replaces the head in the file.
const uint8_t kTime[4] = { 0xC9, 0xE1, 0xCA, 0x60 };

// Sizes travel in units of 8 pixels: the low eight bits go in bytes 6 and 7, the two bits above
// them in byte 4. For 3840 by 2160 that is 480 and 270, so bytes 6 and 7 are 0xE0 and 0x0E and
// byte 4 is 0x52. For 1920 by 1080, 240 and 135 fit in one byte and byte 4 stays 2.
Bytes KeyFrame(int payload, int fps = 25, int width = 1920, int height = 1080)
{
    Bytes f(16 + size_t(payload), 0x5A);
    const int w8 = width / 8;
    const int h8 = height / 8;
    const uint8_t head[16] = { 0, 0, 1, 0xFC, uint8_t(2 | ((w8 >> 8) & 3) << 4 | ((h8 >> 8) & 3) << 6), uint8_t(fps),
        uint8_t(w8), uint8_t(h8), kTime[0], kTime[1], kTime[2], kTime[3], uint8_t(payload), uint8_t(payload >> 8),
        uint8_t(payload >> 16), 0 };
    std::memcpy(f.data(), head, 16);
    return f;
}

// The 8-byte head carries the payload length in three bytes. The filler differs from the key
// frame's, so a test can tell whose payload it finds in a chunk.
Bytes PFrame(int payload)
{
    Bytes f(8 + size_t(payload), 0x33);
    const uint8_t head[8] = { 0, 0, 1, 0xFD, uint8_t(payload), uint8_t(payload >> 8), uint8_t(payload >> 16), 0 };
    std::memcpy(f.data(), head, 8);
    return f;
}

// One byte per sample. The payload counts up and wraps at 256, so 320 samples run through every
// A-law code.
Bytes AudioFrame(int samples)
{
    Bytes f(8 + size_t(samples));
    const uint8_t head[8] = { 0, 0, 1, 0xFA, 0x0E, 0x02, uint8_t(samples), uint8_t(samples >> 8) };
    std::memcpy(f.data(), head, 8);
    for (int i = 0; i < samples; ++i)
        f[8 + size_t(i)] = uint8_t(i);
    return f;
}

// Here `length` is the whole frame, head included, unlike the payload argument of the other
// builders. The head stores length - 8 in one byte, so it must lie between 8 and 263.
Bytes InfoFrame(int length)
{
    Bytes f(size_t(length), 0x44);
    const uint8_t head[8] = { 0, 0, 1, 0xF9, 4, 0, uint8_t(length - 8), 0 };
    std::memcpy(f.data(), head, 8);
    return f;
}

// The audio fields are filled in whatever the type. The data pointer and length stay zero, since
// Write() passes both as separate arguments.
TROBBLE_FRAME_INFO Info(int type, int subType = 0)
{
    TROBBLE_FRAME_INFO info {};
    info.nType = type;
    info.nSubType = subType;
    info.nAudioBits = 16;
    info.nAudioSampleRate = 8000;
    return info;
}

int Write(CAviWriter *writer, const Bytes &frame, int type, int subType = 0)
{
    const TROBBLE_FRAME_INFO info = Info(type, subType);
    return CAviWriter::WriteFrame(writer, frame.data(), int(frame.size()), &info);
}

Bytes ReadFile(const QString &path)
{
    QFile file(path);
    // An unreadable file comes back empty, which the size checks and U32() of the callers turn
    // into a test failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

// What libavformat makes of a file: video packets read and the frame total it takes from the header.
struct Probe
{
    bool opened = false;
    int videoPackets = 0;
    int audioPackets = 0;
    // Stays -1 when there is no video stream. The duration of an AVI video stream is counted in
    // frame periods, so it compares directly with a frame count.
    int64_t declaredFrames = -1;
    int streams = 0;
};

Probe Open(const QString &path)
{
    Probe probe;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return probe;
    probe.opened = true;
    probe.streams = int(format->nb_streams);
    int video = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            video = int(i);
            probe.declaredFrames = format->streams[i]->duration;
        }
    }
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        // Packets of a stream other than the video one count as audio. Without a video stream
        // `video` is -1 and matches no packet.
        if (packet->stream_index == video)
            ++probe.videoPackets;
        else
            ++probe.audioPackets;
        // av_read_frame() hands over a new reference each time, so the reused packet must drop the
        // old one or its data leaks.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return probe;
}

// No file of the process grows past `bytes` while it lives (a full disk as a
// writer meets it: the write fails); the limit and the signal go back after.
class CFileSizeLimit
{
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        // The default action of SIGXFSZ ends the process. With the signal ignored, a write past
        // the limit fails with an error that the writer can handle.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        // Just the soft limit is lowered. An unprivileged process could not raise the hard limit
        // again in the destructor.
        const struct rlimit limit = { bytes, m_saved.rlim_max };
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit goes back before the signal action, so no write can meet the low limit while the
    // signal is deadly again.
    ~CFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    bool Ok() const { return m_ok; }

private:
    struct rlimit m_saved = {};
    void (*m_signal)(int) = nullptr;
    bool m_ok = false;
};

// googletest builds a new fixture for each test, so file names cannot collide between tests, and
// QTemporaryDir deletes the files with the fixture.
class AviWriterTest : public ::testing::Test
{
protected:
    QString PathOf(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    CAviWriter *OpenWriter(const char *name) { return CAviWriter::Open(PathOf(name).toLocal8Bit().constData()); }

    // Every complete file opens in libavformat with the declared frame count.
    void ExpectPlayable(const QString &path, int declaredFrames, int videoChunks)
    {
        // A failed ASSERT leaves this helper but not the calling test. The two counts are separate
        // because a header may declare more frames than there are chunks, as it does after refused
        // frames.
        const Probe probe = Open(path);
        ASSERT_TRUE(probe.opened) << path.toStdString();
        EXPECT_EQ(probe.declaredFrames, declaredFrames);
        EXPECT_EQ(probe.videoPackets, videoChunks);
    }

    QTemporaryDir m_dir;
};

TEST_F(AviWriterTest, HundredKeyFramesLayOutHeaderChunksAndIndex)
{
    CAviWriter *writer = OpenWriter("key.avi");
    ASSERT_NE(writer, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Write(writer, KeyFrame(1000), TROBBLE_FRAME_VIDEO, 0), 0);
    ASSERT_EQ(CAviWriter::Close(writer), 0);

    const Bytes b = ReadFile(PathOf("key.avi"));
    // L is where the index starts: 2048 bytes of header, then 100 chunks of 8 bytes chunk head, 8
    // bytes mark and 1000 bytes payload, 103648 in all.
    const uint32_t L = 2048 + 100 * 1016;
    // 100 index entries of 16 bytes.
    const uint32_t I = 1600;
    // Behind the chunks come the 8-byte index head, the entries and 16 trailing zero bytes: 105272
    // bytes.
    ASSERT_EQ(b.size(), L + 8 + I + 16);
    EXPECT_EQ(Id(b, 0), "RIFF");
    // A RIFF size leaves out its own first 8 bytes, which cancels the 8 of the index head. The 16
    // trailing zeros are not counted, so they lie outside the RIFF chunk.
    EXPECT_EQ(U32(b, 4), L + I);
    EXPECT_EQ(Id(b, 8), "AVI ");
    EXPECT_EQ(Id(b, 12), "LIST");
    // Counted from offset 20, 192 bytes end at 212, where the filler chunk starts when there is no
    // audio stream.
    EXPECT_EQ(U32(b, 16), 192u);
    EXPECT_EQ(Id(b, 20), "hdrl");
    EXPECT_EQ(Id(b, 24), "avih");
    EXPECT_EQ(U32(b, 28), 56u);
    // Main header.
    EXPECT_EQ(U32(b, 32), 40000u);
    EXPECT_EQ(U32(b, 36), 50000u);
    EXPECT_EQ(U32(b, 40), 0u);
    EXPECT_EQ(U32(b, 44), 0x910u);
    EXPECT_EQ(U32(b, 48), 100u);
    EXPECT_EQ(U32(b, 52), 0u);
    EXPECT_EQ(U32(b, 56), 1u);
    EXPECT_EQ(U32(b, 60), 0x100000u);
    EXPECT_EQ(U32(b, 64), 1920u);
    EXPECT_EQ(U32(b, 68), 1080u);
    // Video stream header and format.
    EXPECT_EQ(Id(b, 88), "LIST");
    EXPECT_EQ(U32(b, 92), 116u);
    EXPECT_EQ(Id(b, 96), "strl");
    EXPECT_EQ(Id(b, 100), "strh");
    EXPECT_EQ(U32(b, 104), 56u);
    EXPECT_EQ(Id(b, 108), "vids");
    EXPECT_EQ(Id(b, 112), "H264");
    // Scale 1000 and rate 25000 give 25 frames per second, matching the 40000 microseconds per
    // frame in the main header.
    EXPECT_EQ(U32(b, 128), 1000u);
    EXPECT_EQ(U32(b, 132), 25000u);
    EXPECT_EQ(U32(b, 140), 100u);
    EXPECT_EQ(U32(b, 144), 0x100000u);
    EXPECT_EQ(U32(b, 148), 0xFFFFFFFFu);
    // Right and bottom edge of the stream's frame rectangle, stored as 16-bit values.
    EXPECT_EQ(U16(b, 160), 1920);
    EXPECT_EQ(U16(b, 162), 1080);
    EXPECT_EQ(Id(b, 164), "strf");
    EXPECT_EQ(U32(b, 168), 40u);
    EXPECT_EQ(U32(b, 172), 40u);
    EXPECT_EQ(U32(b, 176), 1920u);
    EXPECT_EQ(U32(b, 180), 1080u);
    EXPECT_EQ(U16(b, 184), 1);
    EXPECT_EQ(U16(b, 186), 24);
    EXPECT_EQ(Id(b, 188), "H264");
    EXPECT_EQ(U32(b, 192), 1920u * 1080u * 3u);
    // Filler, movi list, chunks.
    EXPECT_EQ(Id(b, 212), "JUNK");
    // The filler ends at 220 + 1816 = 2036, so the movi list head takes the last 12 bytes of the
    // 2048 and the first chunk starts right after them.
    EXPECT_EQ(U32(b, 216), 1816u);
    for (size_t at = 220; at < 2036; ++at)
        ASSERT_EQ(b[at], 0) << at;
    EXPECT_EQ(Id(b, 2036), "LIST");
    // The list size runs from the movi code at 2044 to the end of the last chunk: 101604 bytes.
    EXPECT_EQ(U32(b, 2040), L - 2044);
    EXPECT_EQ(Id(b, 2044), "movi");
    EXPECT_EQ(Id(b, 2048), "00dc");
    EXPECT_EQ(U32(b, 2052), 1008u);
    // In the file an 8-byte mark stands in place of the 16-byte head, so 1000 bytes of payload
    // make a chunk of 1008.
    const Bytes keyMark = { 0, 0, 0, 0xFD, kTime[0], kTime[1], kTime[2], kTime[3] };
    EXPECT_EQ(Bytes(b.begin() + 2056, b.begin() + 2064), keyMark);
    EXPECT_EQ(b[2064], 0x5A);
    // Index: offsets from the movi code, key flag, lengths with the 8 mark bytes.
    EXPECT_EQ(Id(b, L), "idx1");
    EXPECT_EQ(U32(b, L + 4), I);
    for (uint32_t i = 0; i < 100; ++i) {
        const size_t e = L + 8 + 16 * i;
        ASSERT_EQ(Id(b, e), "00dc");
        ASSERT_EQ(U32(b, e + 4), 0x10u);
        // Entry 1 holds 1020, and 2044 + 1020 = 3064 is the second chunk, 1016 bytes after the
        // first.
        ASSERT_EQ(U32(b, e + 8), 4 + 1016 * i);
        ASSERT_EQ(U32(b, e + 12), 1008u);
        // Follows the offset back into the file, so the index is checked against the real chunk
        // and not just against the formula.
        ASSERT_EQ(Id(b, 2044 + U32(b, e + 8)), "00dc");
    }
    for (size_t at = L + 8 + I; at < b.size(); ++at)
        ASSERT_EQ(b[at], 0);
    ExpectPlayable(PathOf("key.avi"), 100, 100);
    EXPECT_FALSE(QFile::exists(PathOf("key.avi.idx")));
}

TEST_F(AviWriterTest, FrameRatesGiveRateAndMicroseconds)
{
    struct Case
    {
        int fps;
        uint32_t rate;
        uint32_t microseconds;
    };
    // 30 is stored as 29.97 frames per second, while its microseconds still come from 1000000 /
    // 30. The other two rates are the plain number times 1000.
    for (const Case c : { Case { 30, 29970, 33333 }, Case { 25, 25000, 40000 }, Case { 12, 12000, 83333 } }) {
        const std::string name = "rate" + std::to_string(c.fps) + ".avi";
        CAviWriter *writer = OpenWriter(name.c_str());
        ASSERT_EQ(Write(writer, KeyFrame(100, c.fps), TROBBLE_FRAME_VIDEO, 0), 0);
        ASSERT_EQ(Write(writer, PFrame(100), TROBBLE_FRAME_VIDEO, 1), 0);
        ASSERT_EQ(CAviWriter::Close(writer), 0);
        const Bytes b = ReadFile(PathOf(name.c_str()));
        EXPECT_EQ(U32(b, 32), c.microseconds) << c.fps;
        EXPECT_EQ(U32(b, 128), 1000u);
        EXPECT_EQ(U32(b, 132), c.rate) << c.fps;
        ExpectPlayable(PathOf(name.c_str()), 2, 2);
    }
}

// 3840 / 8 = 480 and 2160 / 8 = 270 do not fit in a byte. A reader that dropped the two high bits
// would see 224 and 14, that is 1792 by 112.
TEST_F(AviWriterTest, WidthsOfTwoThousandAndMoreReadFromTheHighBits)
{
    CAviWriter *writer = OpenWriter("wide.avi");
    ASSERT_EQ(Write(writer, KeyFrame(100, 25, 3840, 2160), TROBBLE_FRAME_VIDEO, 0), 0);
    ASSERT_EQ(CAviWriter::Close(writer), 0);
    const Bytes b = ReadFile(PathOf("wide.avi"));
    EXPECT_EQ(U32(b, 64), 3840u);
    EXPECT_EQ(U32(b, 68), 2160u);
}

TEST_F(AviWriterTest, FramesBeforeTheFirstKeyFrameAreRefusedButCounted)
{
    CAviWriter *writer = OpenWriter("gop.avi");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Write(writer, PFrame(50), TROBBLE_FRAME_VIDEO, 1), -1);
    EXPECT_EQ(Write(writer, KeyFrame(100), TROBBLE_FRAME_VIDEO, 0), 0);
    EXPECT_EQ(Write(writer, PFrame(50), TROBBLE_FRAME_VIDEO, 1), 0);
    ASSERT_EQ(CAviWriter::Close(writer), 0);
    const Bytes b = ReadFile(PathOf("gop.avi"));
    // Three refused frames and two stored ones: the header counts 5 although the movi list holds 2
    // chunks.
    EXPECT_EQ(U32(b, 48), 5u); // total frames
    EXPECT_EQ(U32(b, 140), 5u); // stream length
    EXPECT_EQ(Id(b, 2048), "00dc");
    EXPECT_EQ(U32(b, 2052), 108u); // the key frame's chunk comes first
    // The key frame's chunk takes 8 + 8 + 100 = 116 bytes. The P-frame's takes 8 + 50 = 58,
    // because its head is dropped and no mark replaces it.
    const uint32_t L = 2048 + 116 + 58;
    EXPECT_EQ(U32(b, L + 8 + 4), 0x10u);
    EXPECT_EQ(U32(b, L + 8 + 16 + 4), 0u);
    EXPECT_EQ(U32(b, L + 8 + 16 + 8), 4u + 116u);
    ExpectPlayable(PathOf("gop.avi"), 5, 2);
}

TEST_F(AviWriterTest, AudioOnlyBeforeTheKeyFrameStillDeclaresTwoStreams)
{
    CAviWriter *writer = OpenWriter("early.avi");
    // The audio frame is refused, yet its arrival is enough for the header to describe an audio
    // stream.
    EXPECT_EQ(Write(writer, AudioFrame(320), TROBBLE_FRAME_AUDIO), -1);
    EXPECT_EQ(Write(writer, KeyFrame(100), TROBBLE_FRAME_VIDEO, 0), 0);
    ASSERT_EQ(CAviWriter::Close(writer), 0);
    const Bytes b = ReadFile(PathOf("early.avi"));
    // The audio stream list adds 8 + 92 = 100 bytes to the 192 of a file with video alone. The
    // filler shrinks by the same 100, from 1816 to 1716, so the movi list stays at 2036.
    EXPECT_EQ(U32(b, 16), 292u);
    EXPECT_EQ(U32(b, 56), 2u);
    EXPECT_EQ(Id(b, 312), "JUNK");
    EXPECT_EQ(U32(b, 316), 1716u);
    EXPECT_EQ(U32(b, 2040), 2048u + 116 - 2044);
    EXPECT_EQ(U32(b, 4), 2048u + 116 + 16);
    const Probe probe = Open(PathOf("early.avi"));
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.streams, 2);
    EXPECT_EQ(probe.audioPackets, 0);
}

TEST_F(AviWriterTest, AudioIsStoredAsPcmWithItsFormat)
{
    CAviWriter *writer = OpenWriter("audio.avi");
    ASSERT_EQ(Write(writer, KeyFrame(100), TROBBLE_FRAME_VIDEO, 0), 0);
    ASSERT_EQ(Write(writer, AudioFrame(320), TROBBLE_FRAME_AUDIO), 0);
    ASSERT_EQ(CAviWriter::Close(writer), 0);
    const Bytes b = ReadFile(PathOf("audio.avi"));
    EXPECT_EQ(Id(b, 212), "LIST");
    EXPECT_EQ(U32(b, 216), 92u);
    EXPECT_EQ(Id(b, 232), "auds");
    EXPECT_EQ(U32(b, 236), 1u);
    // Scale 2 and rate 16000 give 8000 samples per second of 2 bytes each, which agrees with the
    // sample size and the format block below.
    EXPECT_EQ(U32(b, 252), 2u);
    EXPECT_EQ(U32(b, 256), 16000u);
    EXPECT_EQ(U32(b, 264), 3791u);
    EXPECT_EQ(U32(b, 268), 960u);
    EXPECT_EQ(U32(b, 276), 2u);
    EXPECT_EQ(Id(b, 288), "strf");
    EXPECT_EQ(U32(b, 292), 16u);
    EXPECT_EQ(U16(b, 296), 1);
    EXPECT_EQ(U16(b, 298), 1);
    EXPECT_EQ(U32(b, 300), 8000u);
    EXPECT_EQ(U32(b, 304), 16000u);
    EXPECT_EQ(U16(b, 308), 2);
    EXPECT_EQ(U16(b, 310), 16);
    const size_t audio = 2048 + 116;
    EXPECT_EQ(Id(b, audio), "01wb");
    // 320 A-law bytes become 320 samples of 16 bits. An audio chunk carries no mark, so the
    // samples start right behind the chunk head.
    ASSERT_EQ(U32(b, audio + 4), 640u);
    Bytes alaw(320);
    for (int i = 0; i < 320; ++i)
        alaw[size_t(i)] = uint8_t(i);
    std::vector<int16_t> pcm(320);
    int length = 0;
    // The length comes back in bytes, not in samples. Comparing with this function shows that the
    // writer expands as it does; the next test pins the values themselves.
    EXPECT_EQ(alawToPcm16(alaw.data(), pcm.data(), 320, &length), 1);
    EXPECT_EQ(length, 640);
    for (int i = 0; i < 320; ++i)
        ASSERT_EQ(int16_t(U16(b, audio + 8 + 2 * size_t(i))), pcm[size_t(i)]);
    const uint32_t L = uint32_t(audio + 8 + 640);
    EXPECT_EQ(Id(b, L + 8 + 16), "01wb");
    EXPECT_EQ(U32(b, L + 8 + 16 + 8), 4u + 116u);
    const Probe probe = Open(PathOf("audio.avi"));
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.videoPackets, 1);
    EXPECT_EQ(probe.audioPackets, 1);
}

TEST_F(AviWriterTest, AlawExpansionSpansTheReferenceRange)
{
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[size_t(i)] = uint8_t(i);
    std::vector<int16_t> pcm(256);
    int length = 0;
    alawToPcm16(all.data(), pcm.data(), 256, &length);
    EXPECT_EQ(*std::min_element(pcm.begin(), pcm.end()), -32256);
    EXPECT_EQ(*std::max_element(pcm.begin(), pcm.end()), 32256);
    // The codes 0xD5 and 0x55 differ just in the top bit, which holds the sign. A-law has no code
    // for zero, so 8 and -8 are its smallest steps.
    EXPECT_EQ(pcm[0xD5], 8);
    EXPECT_EQ(pcm[0x55], -8);
}

TEST_F(AviWriterTest, OddDataLengthIsPaddedWithTheDigitZero)
{
    CAviWriter *writer = OpenWriter("odd.avi");
    ASSERT_EQ(Write(writer, KeyFrame(101), TROBBLE_FRAME_VIDEO, 0), 0);
    ASSERT_EQ(CAviWriter::Close(writer), 0);
    const Bytes b = ReadFile(PathOf("odd.avi"));
    // The chunk is 8 + 8 + 101 = 117 bytes long, so one pad byte brings the index to an even
    // offset. The movi and RIFF sizes both count the pad.
    const uint32_t L = 2048 + 117 + 1;
    EXPECT_EQ(b[L - 1], 0x30);
    EXPECT_EQ(U32(b, 2040), L - 2044);
    EXPECT_EQ(U32(b, 4), L + 16);
    EXPECT_EQ(Id(b, L), "idx1");
    ExpectPlayable(PathOf("odd.avi"), 1, 1);
}

TEST_F(AviWriterTest, InformationFramesTravelInTheNextPlainVideoChunk)
{
    CAviWriter *writer = OpenWriter("info.avi");
    // Taken before the first key frame too.
    EXPECT_EQ(Write(writer, InfoFrame(60), TROBBLE_FRAME_OTHER, 4), 0);
    EXPECT_EQ(Write(writer, KeyFrame(100), TROBBLE_FRAME_VIDEO, 0), 0);
    EXPECT_EQ(Write(writer, InfoFrame(60), TROBBLE_FRAME_OTHER, 4), 0);
    EXPECT_EQ(Write(writer, PFrame(40), TROBBLE_FRAME_VIDEO, 1), 0);
    // A third 60-byte frame would reach 128: all three are gone.
    EXPECT_EQ(Write(writer, InfoFrame(60), TROBBLE_FRAME_OTHER, 4), 0);
    EXPECT_EQ(Write(writer, InfoFrame(60), TROBBLE_FRAME_OTHER, 4), 0);
    EXPECT_EQ(Write(writer, InfoFrame(60), TROBBLE_FRAME_OTHER, 4), 0);
    EXPECT_EQ(Write(writer, PFrame(40), TROBBLE_FRAME_VIDEO, 1), 0);
    ASSERT_EQ(CAviWriter::Close(writer), 0);
    const Bytes b = ReadFile(PathOf("info.avi"));
    const size_t first = 2048 + 116; // the key frame's chunk holds none of them
    EXPECT_EQ(U32(b, 2052), 108u);
    EXPECT_EQ(Id(b, first), "00dc");
    // 60 + 60 + 40: the frame taken before the key frame waited past it and travels here with the
    // second one.
    EXPECT_EQ(U32(b, first + 4), 160u);
    // The bytes 0, 0, 1, 0xF9 read as a little-endian number, so information frames keep their
    // heads, unlike the P-frame behind them.
    EXPECT_EQ(U32(b, first + 8), 0xF9010000u);
    EXPECT_EQ(U32(b, first + 68), 0xF9010000u);
    EXPECT_EQ(U32(b, first + 128), 0x33333333u); // the P-frame payload, head dropped
    const size_t second = first + 8 + 160;
    // Just the P-frame payload: the overflow leaves nothing of the three information frames
    // waiting.
    EXPECT_EQ(U32(b, second + 4), 40u);
    ExpectPlayable(PathOf("info.avi"), 3, 3);
}

TEST_F(AviWriterTest, IndexSpillsToTheSideFileAtTheTableLimit)
{
    // One chunk count fills the table exactly and the other goes one past it. They also cover both
    // parities: the data ends at 512051, which needs a pad byte, and at 512068, which does not.
    for (const int chunks : { 30000, 30001 }) {
        const std::string name = "many" + std::to_string(chunks) + ".avi";
        CAviWriter *writer = OpenWriter(name.c_str());
        const Bytes key = KeyFrame(4);
        const Bytes p = PFrame(9);
        ASSERT_EQ(Write(writer, key, TROBBLE_FRAME_VIDEO, 0), 0);
        for (int i = 1; i < chunks; ++i)
            ASSERT_EQ(Write(writer, p, TROBBLE_FRAME_VIDEO, 1), 0);
        const QString side = PathOf(name.c_str()) + ".idx";
        // 30000 entries of 16 bytes. The size is the same for 30001 chunks, so the extra entry is
        // not in the side file before Close(), yet the finished index must hold it.
        EXPECT_EQ(QFile(side).size(), 480000) << chunks;
        ASSERT_EQ(CAviWriter::Close(writer), 0);
        EXPECT_FALSE(QFile::exists(side));
        const Bytes b = ReadFile(PathOf(name.c_str()));
        // The key frame's chunk is 8 + 8 + 4 = 20 bytes and a P-frame's is 8 + 9 = 17. Odd chunks
        // follow each other unpadded; the pad comes once, before the index.
        const uint32_t data = 2048 + 20 + uint32_t(chunks - 1) * 17;
        const uint32_t L = data + (data & 1);
        const uint32_t I = uint32_t(chunks) * 16;
        ASSERT_EQ(Id(b, L), "idx1");
        EXPECT_EQ(U32(b, L + 4), I);
        EXPECT_EQ(b.size(), L + 8 + I + 16);
        // The last entry points at the last chunk.
        const size_t last = L + 8 + I - 16;
        EXPECT_EQ(U32(b, last + 8), 4 + 20 + uint32_t(chunks - 2) * 17);
        EXPECT_EQ(U32(b, L + 8 + 4), 0x10u);
        ExpectPlayable(PathOf(name.c_str()), chunks, chunks);
    }
}

// A disk that fills up, while the frames are written or just before the
// index: the file is closed with its index (the last frames give up their
// room where it must), every entry pointing at its chunk, and the header
// counting the frames kept.
TEST_F(AviWriterTest, AFullDiskLeavesTheClosedFileItsIndex)
{
    const Bytes key = KeyFrame(40);
    const Bytes p = PFrame(40);
    // Where the data would end if everything fitted: a key chunk of 56 bytes and 100 P-frame
    // chunks of 48, at offset 6904.
    const rlim_t framesEnd = 2048 + 56 + 100 * 48;
    struct Case
    {
        const char *name;
        rlim_t limit;
    };
    const Case cases[] = {
        { "frames.avi", framesEnd - 1000 + 20 }, // a write of the frames fails
        { "index.avi", framesEnd }, // every frame fits, the index does not
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CAviWriter *writer = OpenWriter(c.name);
        ASSERT_NE(writer, nullptr);
        int written = 0;
        int closed = -1;
        {
            // Close() must run inside this scope so that writing the index meets the full disk
            // too. The limit is gone again before the file is read back.
            CFileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.Ok());
            bool failed = Write(writer, key, TROBBLE_FRAME_VIDEO, 0) != 0;
            // `written` also counts the attempt that fails, so it stays below 100 if one of the
            // first 99 P-frames fails.
            for (int i = 0; i < 100 && !failed; ++i, ++written)
                failed = Write(writer, p, TROBBLE_FRAME_VIDEO, 1) != 0;
            closed = CAviWriter::Close(writer);
        }
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(written < 100, c.limit < framesEnd);

        const Bytes b = ReadFile(PathOf(c.name));
        ASSERT_LE(b.size(), c.limit);
        ASSERT_EQ(Id(b, 2036), "LIST");
        ASSERT_EQ(Id(b, 2044), "movi");
        const size_t moviEnd = 2044 + U32(b, 2040);
        ASSERT_LE(moviEnd + 8, b.size());
        ASSERT_EQ(Id(b, moviEnd), "idx1");
        const uint32_t entries = U32(b, moviEnd + 4) / 16;
        // The file ends with its last index entry here, without the 16 zero bytes that follow the
        // index when there is room.
        EXPECT_EQ(b.size(), moviEnd + 8 + 16 * size_t(entries));
        size_t chunk = 2048;
        // Walks the chunks by their own lengths beside the index. The bound on `chunk` keeps a
        // wrong length from leading the reads past the movi list.
        for (uint32_t i = 0; i < entries && chunk + 8 <= moviEnd; ++i) {
            const size_t e = moviEnd + 8 + 16 * i;
            ASSERT_EQ(Id(b, e), "00dc") << i;
            ASSERT_EQ(U32(b, e + 8), chunk - 2044) << i;
            ASSERT_EQ(U32(b, e + 12), U32(b, chunk + 4)) << i;
            chunk += 8 + U32(b, chunk + 4);
        }
        // Ending exactly here means that no chunk is left without an entry. The chunk lengths are
        // even, so no pad byte gets in the way.
        EXPECT_EQ(chunk, moviEnd);
        // With N entries the file needs 2048 + 56 + 48 * (N - 1) + 8 + 16 * N bytes, so at most 60
        // fit under the first limit and 75 under the second. The bound of 50 catches a writer that
        // gives up far more than it must.
        EXPECT_GT(entries, 50u);
        EXPECT_EQ(U32(b, 48), entries);
        ExpectPlayable(PathOf(c.name), int(entries), int(entries));
        // What the recording index asks for the file's row.
        double seconds = 0;
        // The length is handed out once: the second call for the same path finds nothing.
        // KeyFrame() defaults to 25 frames per second, hence the division.
        EXPECT_TRUE(AviRepair::TakeMediaSeconds(PathOf(c.name), &seconds));
        EXPECT_DOUBLE_EQ(seconds, entries / 25.0);
        EXPECT_FALSE(AviRepair::TakeMediaSeconds(PathOf(c.name), &seconds));
    }
}

TEST_F(AviWriterTest, RefusalsAndAFileWithoutKeyFrame)
{
    EXPECT_EQ(CAviWriter::Close(nullptr), -1);
    CAviWriter *writer = OpenWriter("none.avi");
    ASSERT_NE(writer, nullptr);
    const Bytes p = PFrame(100);
    const TROBBLE_FRAME_INFO info = Info(TROBBLE_FRAME_VIDEO, 1);
    EXPECT_EQ(CAviWriter::WriteFrame(nullptr, p.data(), int(p.size()), &info), -1);
    EXPECT_EQ(CAviWriter::WriteFrame(writer, nullptr, 100, &info), -1);
    // The pointer is good and the head is whole, but a length of 16 is still refused.
    EXPECT_EQ(CAviWriter::WriteFrame(writer, p.data(), 16, &info), -1);
    EXPECT_EQ(Write(writer, p, TROBBLE_FRAME_VIDEO, 1), -1);
    EXPECT_EQ(CAviWriter::Close(writer), -1);
    // Without a key frame the 2048 bytes kept for the header stay zero, and Close() reports
    // failure.
    EXPECT_EQ(ReadFile(PathOf("none.avi")), Bytes(2048, 0));
    EXPECT_EQ(CAviWriter::Open(PathOf("no/such/folder.avi").toLocal8Bit().constData()), nullptr);
    EXPECT_EQ(CAviWriter::Open(std::string(1100, 'a').c_str()), nullptr);
}

// A real H.264 stream with audio through the frame splitter decodes whole.
TEST_F(AviWriterTest, SplitStreamMakesAPlayableFile)
{
    TestStreamConfig config;
    config.videoFrames = 30;
    const TestStream stream = MakeTestStream(config);
    if (stream.frames.empty())
        GTEST_SKIP() << "no H.264 encoder";
    CAviWriter *writer = OpenWriter("real.avi");
    TROBBLE_HANDLE splitter = Trobble_Create(nullptr);
    const Bytes all = stream.Bytes();
    ASSERT_EQ(Trobble_InputData(splitter, all.data(), int(all.size())), 1);
    // The results are not checked here; the frame counts below show whether a video frame was
    // lost.
    while (const TROBBLE_FRAME_INFO *frame = Trobble_GetNextFrame(splitter))
        CAviWriter::WriteFrame(writer, frame->pData, frame->nLength, frame);
    Trobble_Destroy(splitter);
    ASSERT_EQ(CAviWriter::Close(writer), 0);
    int frames = 0, width = 0, height = 0;
    bool hasAudio = false;
    ASSERT_TRUE(ProbeVideoFile(PathOf("real.avi").toStdString(), frames, width, height, &hasAudio));
    EXPECT_EQ(frames, stream.videoCount);
    EXPECT_EQ(width, 320);
    EXPECT_GT(height, 0);
    EXPECT_TRUE(hasAudio);
    ExpectPlayable(PathOf("real.avi"), stream.videoCount, stream.videoCount);
}

} // namespace
