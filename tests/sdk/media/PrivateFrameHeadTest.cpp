/*
 * Checks that the heads in front of media frames are written byte for byte as expected, are read
 * back, and are refused when a field cannot hold its value. The tests fill a FrameHead, send it
 * through CPrivateFrameHead::Write by way of Written, and compare the bytes or hand them to Read.
 * Write returns the number of bytes it produced, with 0 as its refusal, while Read tells a head
 * from one that needs more bytes and from bytes that are no head. The tests share no state and can
 * run in any order.
 */
#include "CPrivateFrameHead.h"

#include <gtest/gtest.h>

#include <vector>

using namespace privateframe;

namespace {

FrameHead KeyHead(int encode, int rate, int width, int height, const FrameTime &time, uint32_t length)
{
    FrameHead head;
    head.kind = KindKey;
    head.encodeType = encode;
    head.frameRate = rate;
    head.width = width;
    head.height = height;
    head.time = time;
    head.length = length;
    return head;
}

// Starts with room for the largest head and cuts it to the count that Write returns, so a refused
// head comes back as an empty vector.
std::vector<uint8_t> Written(const FrameHead &head)
{
    std::vector<uint8_t> bytes(kMaxHeadSize);
    bytes.resize(CPrivateFrameHead::Write(head, bytes.data()));
    return bytes;
}

void ExpectSameTime(const FrameTime &expected, const FrameTime &actual)
{
    EXPECT_EQ(expected.year, actual.year);
    EXPECT_EQ(expected.month, actual.month);
    EXPECT_EQ(expected.day, actual.day);
    EXPECT_EQ(expected.hour, actual.hour);
    EXPECT_EQ(expected.minute, actual.minute);
    EXPECT_EQ(expected.second, actual.second);
}

} // namespace

// The two heads whose bytes the format's own examples give.
TEST(PrivateFrameHead, WritesTheDocumentedBytes)
{
    const std::vector<uint8_t> key
        = Written(KeyHead(EncodeH264, 25, 1920, 1080, FrameTime { 2024, 3, 5, 14, 7, 9 }, 1000));
    // Byte 4 carries the encode type, 0x19 is 25 fps, 0xF0 is 1920 / 8 and 0x87 is 1080 / 8. The
    // next four bytes are the little-endian word 0x60CAE1C9, which holds from its low end 6 bits
    // of second (9), 6 of minute (7), 5 of hour (14), 5 of day (5), 4 of month (3) and 6 of years
    // since 2000 (24). The last four are the length, 0x3E8 = 1000.
    const std::vector<uint8_t> expectedKey
        = { 0x00, 0x00, 0x01, 0xFC, 0x02, 0x19, 0xF0, 0x87, 0xC9, 0xE1, 0xCA, 0x60, 0xE8, 0x03, 0x00, 0x00 };
    EXPECT_EQ(expectedKey, key);

    FrameHead audio;
    audio.kind = KindAudio;
    audio.length = 320;
    // The length takes only two bytes here, low byte first: 0x0140 = 320. Codec and rate are not
    // set above, so their bytes come without the caller's help.
    const std::vector<uint8_t> expectedAudio = { 0x00, 0x00, 0x01, 0xFA, 0x0E, 0x02, 0x40, 0x01 };
    EXPECT_EQ(expectedAudio, Written(audio));

    FrameHead video;
    video.kind = KindVideo;
    video.length = 0x12345;
    // A P-frame's length takes four bytes, low byte first, so 0x12345 becomes 45 23 01 00.
    const std::vector<uint8_t> expectedVideo = { 0x00, 0x00, 0x01, 0xFD, 0x45, 0x23, 0x01, 0x00 };
    EXPECT_EQ(expectedVideo, Written(video));

    FrameHead info;
    info.kind = KindInfo;
    info.infoKind = kInfoRects;
    info.length = 64;
    const std::vector<uint8_t> expectedInfo = { 0x00, 0x00, 0x01, 0xF9, 0x08, 0x00, 0x40, 0x00 };
    EXPECT_EQ(expectedInfo, Written(info));
}

TEST(PrivateFrameHead, KeyFramesRoundTrip)
{
    struct Case
    {
        const char *name;
        FrameHead head;
        int width; // as read back
        int height;
    };
    // Six bits of years from 2000 end at 2063, hence the date in the widest case. The year, month
    // and leap day cases sit where a wrongly packed date field would show.
    const Case cases[] = {
        { "h264 1080p", KeyHead(EncodeH264, 25, 1920, 1080, FrameTime { 2024, 3, 5, 14, 7, 9 }, 1000), 1920, 1080 },
        { "h265 360p", KeyHead(EncodeH265, 30, 640, 360, FrameTime { 2000, 1, 1, 0, 0, 0 }, 0), 640, 360 },
        { "widest exact", KeyHead(EncodeH265, 255, 2040, 2040, FrameTime { 2063, 12, 31, 23, 59, 59 }, 7), 2040, 2040 },
        { "year end", KeyHead(EncodeH264, 25, 704, 576, FrameTime { 2023, 12, 31, 23, 59, 59 }, 1), 704, 576 },
        { "year start", KeyHead(EncodeH264, 25, 704, 576, FrameTime { 2024, 1, 1, 0, 0, 0 }, 1), 704, 576 },
        { "leap day", KeyHead(EncodeH264, 12, 352, 288, FrameTime { 2028, 2, 29, 12, 30, 45 }, 65536), 352, 288 },
        { "jpeg picture", KeyHead(EncodeJpeg, 0, 1280, 720, FrameTime { 2030, 6, 15, 8, 0, 1 }, 4321), 1280, 720 },
        // Sizes that are no multiple of 8 come back truncated to one.
        { "odd size", KeyHead(EncodeH264, 25, 1283, 725, FrameTime { 2024, 3, 5, 14, 7, 9 }, 10), 1280, 720 },
        // width / 8 = 256 spills its bit 8 into bit 0 of the height byte:
        // the reader sees width 0 and height / 8 = 136 | 1.
        { "width 2048", KeyHead(EncodeH264, 25, 2048, 1088, FrameTime { 2024, 3, 5, 14, 7, 9 }, 10), 0, 1088 + 8 },
        // 2560 x 1440: width / 8 = 0x140, height / 8 = 0xB4: the height byte reads 0xB5.
        { "width 2560", KeyHead(EncodeH264, 25, 2560, 1440, FrameTime { 2024, 3, 5, 14, 7, 9 }, 10), 0x40 * 8,
            0xB5 * 8 },
        // 3840 x 2160: height / 8 = 0x10E loses its bit 8; width's 0x1E0 spills bit 0.
        { "width 3840", KeyHead(EncodeH265, 25, 3840, 2160, FrameTime { 2024, 3, 5, 14, 7, 9 }, 10), 0xE0 * 8,
            0x0F * 8 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Written(c.head);
        ASSERT_EQ(kKeyHeadSize, bytes.size());
        FrameHead read;
        ASSERT_EQ(CPrivateFrameHead::ReadHead, CPrivateFrameHead::Read(bytes.data(), bytes.size(), read));
        EXPECT_EQ(KindKey, read.kind);
        EXPECT_EQ(c.head.length, read.length);
        EXPECT_EQ(c.head.encodeType, read.encodeType);
        EXPECT_EQ(c.head.frameRate, read.frameRate);
        // Compared with the case's own width and height, not with the head's, because the size
        // bytes hold eighths of a pixel count and drop what does not fit.
        EXPECT_EQ(c.width, read.width);
        EXPECT_EQ(c.height, read.height);
        ExpectSameTime(c.head.time, read.time);
    }
}

TEST(PrivateFrameHead, OtherKindsRoundTrip)
{
    struct Case
    {
        FrameKind kind;
        uint32_t length;
        uint8_t infoKind;
    };
    // The lengths include the limits of their fields: 0 and kMaxFrameLength for video, and 0xFFFF
    // for audio, whose length has 16 bits.
    const Case cases[] = {
        { KindVideo, 0, 0 },
        { KindVideo, kMaxFrameLength, 0 },
        { KindAudio, 320, 0 },
        { KindAudio, 0xFFFF, 0 },
        { KindInfo, uint32_t(kFisheyeInfoSize), kInfoFisheye },
        { KindInfo, uint32_t(kRectInfoSize), kInfoRects },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " length " << c.length);
        FrameHead head;
        head.kind = c.kind;
        head.length = c.length;
        head.infoKind = c.infoKind;
        const std::vector<uint8_t> bytes = Written(head);
        ASSERT_EQ(CPrivateFrameHead::HeadSize(c.kind), bytes.size());
        FrameHead read;
        ASSERT_EQ(CPrivateFrameHead::ReadHead, CPrivateFrameHead::Read(bytes.data(), bytes.size(), read));
        EXPECT_EQ(c.kind, read.kind);
        EXPECT_EQ(c.length, read.length);
        if (c.kind == KindAudio) {
            EXPECT_EQ(kAudioCodecAlaw, read.audioCodec);
            EXPECT_EQ(kAudioRate8000, read.audioRate);
        }
        if (c.kind == KindInfo) {
            EXPECT_EQ(c.infoKind, read.infoKind);
        }
    }
}

// The size bits that a reader of the head's byte 4 expects there are honoured.
TEST(PrivateFrameHead, ReadsSizeHighBitsFromTheEncodeByte)
{
    // 3840 x 2160: width / 8 = 0x1E0 (high bits 1), height / 8 = 0x10E (high bits 1).
    const uint8_t bytes[16] = { 0x00, 0x00, 0x01, 0xFC, 0x52, 0x19, 0xE0, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0 };
    FrameHead read;
    ASSERT_EQ(CPrivateFrameHead::ReadHead, CPrivateFrameHead::Read(bytes, sizeof(bytes), read));
    EXPECT_EQ(EncodeH264, read.encodeType);
    EXPECT_EQ(3840, read.width);
    EXPECT_EQ(2160, read.height);
}

TEST(PrivateFrameHead, WriterRefusesWhatItsFieldsCannotCarry)
{
    uint8_t out[kMaxHeadSize];
    FrameHead audio;
    audio.kind = KindAudio;
    // One more than the 16-bit length field can carry; cut to 16 bits it would read as 0.
    audio.length = 0x10000;
    EXPECT_EQ(0u, CPrivateFrameHead::Write(audio, out));

    // The encode type has four bits, so 16 would spill into the bits above it. Negative rates and
    // sizes are refused too, not wrapped into a byte.
    EXPECT_EQ(0u, CPrivateFrameHead::Write(KeyHead(16, 25, 640, 360, FrameTime(), 1), out));
    EXPECT_EQ(0u, CPrivateFrameHead::Write(KeyHead(EncodeH264, -1, 640, 360, FrameTime(), 1), out));
    EXPECT_EQ(0u, CPrivateFrameHead::Write(KeyHead(EncodeH264, 25, -640, 360, FrameTime(), 1), out));

    FrameHead video;
    video.kind = KindVideo;
    video.length = kMaxFrameLength + 1;
    EXPECT_EQ(0u, CPrivateFrameHead::Write(video, out));
    EXPECT_EQ(0u, CPrivateFrameHead::Write(video, nullptr));
}

TEST(PrivateFrameHead, ReaderTellsPartialHeadsFromNonHeads)
{
    const std::vector<uint8_t> key = Written(KeyHead(EncodeH264, 25, 640, 360, FrameTime { 2024, 1, 1, 0, 0, 0 }, 5));
    FrameHead read;
    // Starts at size 0 and stops one byte short of the whole head: even an empty buffer counts as
    // a possible beginning, so a stream reader waits instead of skipping bytes.
    for (size_t size = 0; size < key.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(CPrivateFrameHead::ReadNeedMore, CPrivateFrameHead::Read(key.data(), size, read));
    }
    const uint8_t notHeads[][8] = {
        { 0x00, 0x00, 0x01, 0xFB, 0, 0, 0, 0 }, // unknown start code
        { 0x00, 0x00, 0x00, 0x01, 0x67, 0, 0, 0 }, // an H.264 start code
        { 0x01, 0x00, 0x01, 0xFD, 0, 0, 0, 0 },
        { 0x00, 0x00, 0x01, 0xFD, 0x01, 0x00, 0x80, 0x00 }, // a P-frame of 8 MiB + 1
        { 0x00, 0x00, 0x01, 0xF9, 0x04, 0x00, 0x01, 0x10 }, // an information frame of 4097 bytes
    };
    for (const auto &bytes : notHeads)
        EXPECT_EQ(CPrivateFrameHead::ReadNotHead, CPrivateFrameHead::Read(bytes, sizeof(bytes), read));
    // A null pointer is no head, whatever size comes with it, in contrast to a valid pointer with
    // too few bytes.
    EXPECT_EQ(CPrivateFrameHead::ReadNotHead, CPrivateFrameHead::Read(nullptr, 8, read));
}
