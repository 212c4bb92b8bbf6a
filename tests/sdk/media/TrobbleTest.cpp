/*
 * Checks how the Trobble reader cuts a pushed byte stream back into frames and pictures, whatever
 * the size of the pushes. The builders write a head with CPrivateFrameHead, append a payload and
 * note the type and subtype the reader should report; Join strings such frames together with
 * whatever a test puts between them. The fixture's Split pushes the result piece by piece and
 * copies out what is ready after each push. The reader carries stream state from one frame to the
 * next, so tests that repeat a stream start again with Renew.
 */
#include "Trobble.h"
#include "CPrivateFrameHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace privateframe;

namespace {

struct Built
{
    std::vector<uint8_t> bytes;
    int type; // TROBBLE_FRAME_*
    int subType;
};

// Puts a start code and a NAL byte over the fill, as far as the size allows: size 0 gives an empty
// payload, and size 1 a single zero byte without any fill.
std::vector<uint8_t> Payload(size_t size, uint8_t nal, uint8_t fill)
{
    std::vector<uint8_t> payload(size, fill);
    const uint8_t start[5] = { 0, 0, 0, 1, nal };
    std::copy(start, start + std::min(size, sizeof(start)), payload.begin());
    return payload;
}

Built Frame(const FrameHead &head, const std::vector<uint8_t> &payload, int type, int subType)
{
    FrameHead sized = head;
    // The length always comes from the payload, so a value set by the caller is overwritten and
    // head and payload cannot disagree.
    sized.length = uint32_t(payload.size());
    Built built { std::vector<uint8_t>(kMaxHeadSize), type, subType };
    // The size of a head depends on its kind, so the buffer is cut to what Write produced before
    // the payload is added; spare bytes between the two would shift the payload.
    built.bytes.resize(CPrivateFrameHead::Write(sized, built.bytes.data()));
    built.bytes.insert(built.bytes.end(), payload.begin(), payload.end());
    return built;
}

Built Key(int encode, const FrameTime &time, size_t size, uint8_t fill)
{
    FrameHead head;
    head.kind = KindKey;
    head.encodeType = encode;
    head.frameRate = 25;
    head.width = 640;
    head.height = 360;
    head.time = time;
    // The same NAL byte is used when the head says H.265, so a test for that codec can only pass
    // if the reader takes the encode type from the head.
    return Frame(head, Payload(size, 0x67, fill), TROBBLE_FRAME_VIDEO, TROBBLE_VIDEO_KEY);
}

Built P(size_t size, uint8_t fill)
{
    FrameHead head;
    head.kind = KindVideo;
    return Frame(head, Payload(size, 0x41, fill), TROBBLE_FRAME_VIDEO, TROBBLE_VIDEO_P);
}

Built Audio(size_t size, uint8_t fill)
{
    FrameHead head;
    head.kind = KindAudio;
    return Frame(head, std::vector<uint8_t>(size, fill), TROBBLE_FRAME_AUDIO, 0);
}

Built Info(uint8_t kind, size_t size)
{
    FrameHead head;
    head.kind = KindInfo;
    head.infoKind = kind;
    // Two bytes are written without a check, so size must be at least 2.
    std::vector<uint8_t> payload(size, 0);
    payload[0] = kind;
    payload[1] = 3;
    return Frame(head, payload, TROBBLE_FRAME_OTHER, kind);
}

Built Picture(const FrameTime &time, size_t size, uint8_t fill)
{
    FrameHead head;
    head.kind = KindKey;
    head.encodeType = EncodeJpeg;
    head.width = 1280;
    head.height = 720;
    head.time = time;
    std::vector<uint8_t> jpeg(size, fill);
    // Places the JPEG start and end markers, which need a size of at least 4 to stay apart.
    jpeg[0] = 0xFF;
    jpeg[1] = 0xD8;
    jpeg[size - 2] = 0xFF;
    jpeg[size - 1] = 0xD9;
    return Frame(head, jpeg, TROBBLE_FRAME_VIDEO, TROBBLE_VIDEO_KEY);
}

// A copy of what the reader described, taken before the next call.
struct Taken
{
    std::vector<uint8_t> bytes;
    // Its pData is only as good as the reader's memory at the time of the call; compare against
    // bytes instead.
    TROBBLE_FRAME_INFO info;
};

class TrobbleReader : public testing::Test
{
protected:
    void SetUp() override
    {
        m_reader = Trobble_Create(nullptr);
        ASSERT_NE(nullptr, m_reader);
    }
    // Expects the handle to be live, so a test that destroys a reader of its own must leave
    // m_reader alone.
    void TearDown() override { EXPECT_EQ(1, Trobble_Destroy(m_reader)); }

    // A fresh reader: no stream state carried over.
    void Renew()
    {
        Trobble_Destroy(m_reader);
        m_reader = Trobble_Create(nullptr);
        ASSERT_NE(nullptr, m_reader);
    }

    // Pushes `stream` in pieces of the given sizes (repeated), taking every
    // frame after each push.
    std::vector<Taken> Split(const std::vector<uint8_t> &stream, const std::vector<size_t> &pieces)
    {
        std::vector<Taken> taken;
        size_t at = 0;
        for (size_t i = 0; at < stream.size(); ++i) {
            const size_t size = std::min(pieces[i % pieces.size()], stream.size() - at);
            // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
            // function that returns one.
            EXPECT_EQ(1, Trobble_InputData(m_reader, stream.data() + at, int(size)));
            at += size;
            while (const TROBBLE_FRAME_INFO *info = Trobble_GetNextFrame(m_reader))
                taken.push_back({ std::vector<uint8_t>(info->pData, info->pData + info->nLength), *info });
        }
        return taken;
    }

    TROBBLE_HANDLE m_reader = nullptr;
};

std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>> &parts)
{
    std::vector<uint8_t> joined;
    for (const auto &part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

} // namespace

TEST_F(TrobbleReader, SplitsFramesPushedInOddPieces)
{
    const FrameTime keyTime = FrameTime { 2023, 12, 31, 23, 59, 59 };
    // Includes a P-frame with one byte and one with none, which is a bare head and still counts as
    // a frame, and one of 90000 bytes that spans many pushes. The information frame stands before
    // the first key frame so that the empty stream state can be seen.
    const std::vector<Built> frames = { Info(TROBBLE_INFO_FISHEYE, 40), Key(EncodeH264, keyTime, 3000, 0x11),
        P(700, 0x22), Audio(320, 0xD5), Info(TROBBLE_INFO_RECTS, 64), P(1, 0x33), P(0, 0),
        Key(EncodeH264, FrameTime { 2024, 1, 1, 0, 0, 0 }, 5000, 0x44), P(90000, 0x55), Audio(320, 0x54) };
    std::vector<std::vector<uint8_t>> parts;
    for (const Built &frame : frames)
        parts.push_back(frame.bytes);
    const std::vector<uint8_t> stream = Join(parts);

    // The sizes run from single bytes, which break every head at each position, to the whole
    // stream in one push, where the reader must hand out ten frames in a row.
    const std::vector<std::vector<size_t>> piecings = { { 1 }, { 2, 3 }, { 7 }, { 13, 1, 4096 }, { stream.size() } };
    for (const auto &pieces : piecings) {
        SCOPED_TRACE(testing::Message() << "first piece " << pieces[0]);
        Renew();
        const std::vector<Taken> taken = Split(stream, pieces);
        ASSERT_EQ(frames.size(), taken.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            const TROBBLE_FRAME_INFO &info = taken[i].info;
            EXPECT_EQ(frames[i].bytes, taken[i].bytes);
            EXPECT_EQ(frames[i].type, info.nType);
            EXPECT_EQ(frames[i].subType, info.nSubType);
            EXPECT_EQ(1, info.nContinuous);
            EXPECT_EQ(info.nLength, info.nHeadLength + info.nPayloadLength);
        }
        // The stream state of the latest key frame travels with later frames;
        // nothing is known before the first.
        EXPECT_EQ(0, taken[0].info.nEncodeType);
        EXPECT_EQ(0, taken[0].info.nYear);
        EXPECT_EQ(0, taken[0].info.nWidth);
        // The first key frame and two P-frames that follow it. The audio frame between them is
        // left out because its encode type names the audio codec.
        for (size_t i : { 1, 2, 5 }) {
            EXPECT_EQ(TROBBLE_ENCODE_H264, taken[i].info.nEncodeType);
            EXPECT_EQ(25, taken[i].info.nFrameRate);
            EXPECT_EQ(640, taken[i].info.nWidth);
            EXPECT_EQ(360, taken[i].info.nHeight);
            EXPECT_EQ(2023, taken[i].info.nYear);
            EXPECT_EQ(59, taken[i].info.nSecond);
        }
        // This P-frame comes after the second key frame, so its date has moved on to 2024.
        EXPECT_EQ(2024, taken[8].info.nYear);
        EXPECT_EQ(1, taken[8].info.nMonth);
        EXPECT_EQ(1, taken[8].info.nDay);
        EXPECT_EQ(0, taken[8].info.nHour);
        EXPECT_EQ(TROBBLE_AUDIO_G711A, taken[3].info.nEncodeType);
        EXPECT_EQ(16, taken[3].info.nAudioBits);
        EXPECT_EQ(8000, taken[3].info.nAudioSampleRate);
        EXPECT_EQ(1, taken[3].info.nAudioChannels);
    }
}

// Garbage between frames is skipped; what follows a gap is marked, unless it
// is a key frame; start codes inside the garbage are not taken for frames.
TEST_F(TrobbleReader, SkipsGarbageBetweenFrames)
{
    // The fixed seed makes the garbage the same on each run. The calls in the braced list below
    // run from left to right, so moving or adding one changes the bytes of those after it.
    std::mt19937 random(7);
    auto garbage = [&random](size_t size) {
        std::vector<uint8_t> bytes(size);
        for (uint8_t &byte : bytes)
            byte = uint8_t(random());
        return bytes;
    };
    // Start codes of every kind followed by what no real frame has.
    const std::vector<uint8_t> fakeP = { 0x00, 0x00, 0x01, 0xFD, 0x10, 0x00, 0x00, 0x00, 0x09, 0x09, 0x09, 0x09 };
    const std::vector<uint8_t> fakeKey
        = { 0x00, 0x00, 0x01, 0xFC, 0x02, 0x19, 0x50, 0x2D, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x00, 0x00 };
    // The byte after the start code is 0x0F, where real audio heads have 0x0E.
    const std::vector<uint8_t> fakeAudio = { 0x00, 0x00, 0x01, 0xFA, 0x0F, 0x02, 0x04, 0x00 };
    const std::vector<uint8_t> fakeInfo = { 0x00, 0x00, 0x01, 0xF9, 0x05, 0x00, 0x04, 0x00 };
    // Directly followed by a fake head, so the reader sees 00 00 01 00 00 01. It must look again
    // from inside the failed match, not skip past it.
    const std::vector<uint8_t> partial = { 0x00, 0x00, 0x01 };

    const Built key1 = Key(EncodeH264, FrameTime { 2024, 5, 6, 7, 8, 9 }, 2000, 0x11);
    const Built p1 = P(500, 0x22);
    const Built audio = Audio(320, 0xD5);
    const Built p2 = P(400, 0x33);
    const Built info = Info(TROBBLE_INFO_FISHEYE, 40);
    const Built key2 = Key(EncodeH264, FrameTime { 2024, 5, 6, 7, 8, 11 }, 2500, 0x44);
    const Built p3 = P(300, 0x55);

    // (A fake head right after a whole frame cannot be told from a real one;
    // each fake here follows some garbage.)
    const std::vector<uint8_t> stream = Join({ garbage(37), key1.bytes, garbage(100), p1.bytes, garbage(20), fakeP,
        audio.bytes, partial, fakeAudio, p2.bytes, garbage(3), fakeInfo, garbage(5), info.bytes, garbage(1), fakeKey,
        garbage(64), key2.bytes, p3.bytes });
    const std::vector<const Built *> expected = { &key1, &p1, &audio, &p2, &info, &key2, &p3 };
    // p1, the first audio frame, p2 and the information frame each follow a gap and are marked 0.
    // key2 follows one too but is a key frame, and p3 follows key2 directly.
    const int continuous[] = { 1, 0, 0, 0, 0, 1, 1 };

    for (const auto &pieces : std::vector<std::vector<size_t>> { { 1 }, { 7, 2 }, { 333 }, { stream.size() } }) {
        SCOPED_TRACE(testing::Message() << "first piece " << pieces[0]);
        Renew();
        const std::vector<Taken> taken = Split(stream, pieces);
        ASSERT_EQ(expected.size(), taken.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(expected[i]->bytes, taken[i].bytes);
            EXPECT_EQ(continuous[i], taken[i].info.nContinuous);
        }
    }
}

TEST_F(TrobbleReader, H265StreamJoinedMidwayReportsItsEncodeTypeFromTheKeyFrame)
{
    const std::vector<uint8_t> stream = Join({ P(100, 1).bytes, Audio(320, 2).bytes,
        Key(EncodeH265, FrameTime { 2024, 2, 29, 23, 0, 0 }, 900, 3).bytes, P(100, 4).bytes });
    const std::vector<Taken> taken = Split(stream, { 5 });
    ASSERT_EQ(4u, taken.size());
    // The stream starts with a P-frame, so nothing has named the codec yet, and the payload is not
    // used to guess it.
    EXPECT_EQ(TROBBLE_ENCODE_UNKNOWN, taken[0].info.nEncodeType);
    EXPECT_EQ(TROBBLE_ENCODE_H265, taken[2].info.nEncodeType);
    EXPECT_EQ(TROBBLE_VIDEO_KEY, taken[2].info.nSubType);
    EXPECT_EQ(16, taken[2].info.nHeadLength);
    EXPECT_EQ(TROBBLE_ENCODE_H265, taken[3].info.nEncodeType);
    EXPECT_EQ(29, taken[3].info.nDay);
}

TEST_F(TrobbleReader, ReadsPicturesWithTheirTimes)
{
    const Built first = Picture(FrameTime { 2024, 12, 31, 23, 59, 58 }, 5000, 0x10);
    const Built second = Picture(FrameTime { 2025, 1, 1, 0, 0, 2 }, 700, 0x20);
    const std::vector<uint8_t> stream = Join({ first.bytes, P(50, 1).bytes, second.bytes });

    // The frame input is separate: stream bytes there do not reach the pictures.
    ASSERT_EQ(1, Trobble_InputData(m_reader, first.bytes.data(), int(first.bytes.size())));

    std::vector<TROBBLE_PICTURE_INFO> pictures;
    std::vector<std::vector<uint8_t>> jpegs;
    for (size_t at = 0; at < stream.size(); at += 999) {
        const size_t size = std::min<size_t>(999, stream.size() - at);
        ASSERT_EQ(1, Trobble_InputPicData(m_reader, stream.data() + at, int(size)));
        // The stream has 5016 + 58 + 716 = 5790 bytes. Five pushes bring 4995, so the sixth
        // completes both pictures at once and a single call per push would miss one. The P-frame
        // between them is passed over.
        while (const TROBBLE_PICTURE_INFO *picture = Trobble_GetNextPicture(m_reader)) {
            pictures.push_back(*picture);
            jpegs.emplace_back(picture->pData, picture->pData + picture->nLength);
        }
    }
    ASSERT_EQ(2u, pictures.size());
    // For pictures pData and nLength cover the JPEG alone, unlike frames, so the 16 bytes of the
    // key head are taken off before comparing.
    EXPECT_EQ(std::vector<uint8_t>(first.bytes.begin() + 16, first.bytes.end()), jpegs[0]);
    EXPECT_EQ(std::vector<uint8_t>(second.bytes.begin() + 16, second.bytes.end()), jpegs[1]);
    const int times[2][6] = { { 2024, 12, 31, 23, 59, 58 }, { 2025, 1, 1, 0, 0, 2 } };
    for (size_t i = 0; i < 2; ++i) {
        const TROBBLE_PICTURE_INFO &p = pictures[i];
        // Gathered into an array first, so that the six values can be compared in one go whatever
        // the layout of the struct.
        const int read[6] = { p.nYear, p.nMonth, p.nDay, p.nHour, p.nMinute, p.nSecond };
        EXPECT_EQ(0, std::memcmp(times[i], read, sizeof(read))) << i;
        EXPECT_EQ(1280, p.nWidth);
        EXPECT_EQ(720, p.nHeight);
    }

    const TROBBLE_FRAME_INFO *frame = Trobble_GetNextFrame(m_reader);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(TROBBLE_ENCODE_JPEG, frame->nEncodeType);
}

TEST_F(TrobbleReader, RefusesBadCallsAndOverfilling)
{
    const uint8_t byte = 0;
    EXPECT_EQ(0, Trobble_InputData(m_reader, nullptr, 1));
    EXPECT_EQ(0, Trobble_InputData(m_reader, &byte, -1));
    EXPECT_EQ(0, Trobble_InputPicData(m_reader, nullptr, 1));
    EXPECT_EQ(nullptr, Trobble_GetNextFrame(m_reader));
    EXPECT_EQ(nullptr, Trobble_GetNextPicture(m_reader));

    EXPECT_EQ(0, Trobble_InputData(nullptr, &byte, 1));
    EXPECT_EQ(nullptr, Trobble_GetNextFrame(nullptr));
    EXPECT_EQ(0, Trobble_Destroy(nullptr));

    // A destroyed reader is refused rather than used.
    TROBBLE_HANDLE other = Trobble_Create(nullptr);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(1, Trobble_Destroy(other));
    EXPECT_EQ(0, Trobble_Destroy(other));
    EXPECT_EQ(0, Trobble_InputData(other, &byte, 1));
    EXPECT_EQ(nullptr, Trobble_GetNextFrame(other));

    // A key frame that claims 8 MiB keeps the reader waiting; it holds at
    // most about twice that and then refuses more.
    const Built big = Key(EncodeH264, FrameTime { 2024, 1, 1, 0, 0, 0 }, kMaxFrameLength, 0x01);
    const std::vector<uint8_t> chunk(1 << 20, 0x01);
    // Only the first 1 MiB of the frame is pushed, so its head promises far more than has arrived.
    ASSERT_EQ(1, Trobble_InputData(m_reader, big.bytes.data(), 1 << 20));
    int accepted = 1;
    // Each accepted push adds 1 MiB, and no frame is taken out in between, so the held data can
    // only grow. The limit of 64 ends the loop even if the reader never refuses.
    while (accepted < 64 && Trobble_InputData(m_reader, chunk.data(), int(chunk.size())) == 1)
        ++accepted;
    // Room for at least 16 MiB, so a frame of the largest size fits with plenty behind it.
    EXPECT_GE(accepted, 16);
    EXPECT_LT(accepted, 64);
}
