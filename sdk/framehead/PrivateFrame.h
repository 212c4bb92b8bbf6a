// The maker's private frame format: every frame of a device stream, a
// recording file or a picture download carries one of these heads, followed
// by `length` payload bytes. All values little-endian.
//
// Key frame (16 bytes):
//   0  00 00 01 FC
//   4  u32 video word = encode | (frame rate << 8) | ((width / 8) << 16) | ((height / 8) << 24)
//   8  u32 time word  = second | (minute << 6) | (hour << 12) | (day << 17) | (month << 22)
//                       | ((year - 2000) << 26)
//   12 u32 payload length
// Other video frame (8 bytes): 00 00 01 FD, u32 payload length.
// Audio frame (8 bytes):       00 00 01 FA, u8 codec 0x0E (G.711 A-law), u8 rate code 0x02
//                              (8000 Hz), u16 payload length. The payload is A-law, one byte a sample.
// Information frame (8 bytes): 00 00 01 F9, u8 information kind (4 fisheye, 8 display
//                              rectangles), u8 0, u16 payload length.
//
// The video word. Its low byte is the encode type (the reader takes its low
// nibble): 2 H.264, 5 H.265, 3 a JPEG
// picture (picture downloads carry each picture as a key frame of that type,
// frame rate 0). The fields are ORed together exactly as written above, with
// truncating divisions, in 32 bits:
//   - width / 8 above 255 (a width of 2048 or more) spills its high bits into
//     the height byte; height / 8 above 255 loses its high bits off the top;
//     a frame rate above 255 spills into the width byte. A reader cannot undo
//     a spill: it reads width = (width / 8 mod 256) * 8 and the height byte
//     with the spilled bits ORed in. Widths and heights below 2048 and frame
//     rates below 256 come back exactly (as multiples of 8).
//   - The AVI writer reads bits 4-5 of byte 4 as bits 8-9 of width / 8 and
//     bits 6-7 as bits 8-9 of height / 8. Our writer never sets them (encode
//     types fit the low nibble), and the reader adds them in the same way, so
//     heads that carry sizes up to 8191 there are read whole.
//
// The time word: year 2000 to 2063 and the usual ranges of the other fields
// round-trip; values outside spill into the neighbouring fields as the ORs
// above make them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace privateframe {

constexpr uint32_t kInfoCode = 0x000001F9;
constexpr uint32_t kAudioCode = 0x000001FA;
constexpr uint32_t kKeyCode = 0x000001FC;
constexpr uint32_t kVideoCode = 0x000001FD;

constexpr size_t kKeyHeadSize = 16;
constexpr size_t kVideoHeadSize = 8;
constexpr size_t kAudioHeadSize = 8;
constexpr size_t kInfoHeadSize = 8;
constexpr size_t kMaxHeadSize = 16;

// Frame kinds, numbered as the private-head writers of the client library take them.
enum FrameKind {
    KindKey = 0,
    KindVideo = 1,
    KindAudio = 2,
    KindInfo = 3,
};

// Encode types in the low nibble of the video word.
enum EncodeType {
    EncodeH264 = 2,
    EncodeJpeg = 3,
    EncodeH265 = 5,
};

constexpr uint8_t kAudioCodecAlaw = 0x0E;
constexpr uint8_t kAudioRate8000 = 0x02;
constexpr int kAudioSampleRate = 8000;

// Information kinds and their payload sizes (the fisheye render thread reads
// exactly these).
constexpr uint8_t kInfoFisheye = 4;
constexpr uint8_t kInfoRects = 8;
constexpr size_t kFisheyeInfoSize = 40;
constexpr size_t kRectInfoSize = 64;

// Longest payload a reader accepts; anything longer is taken for garbage.
constexpr uint32_t kMaxFrameLength = 8u * 1024u * 1024u;
constexpr uint32_t kMaxInfoLength = 4096;

struct FrameTime
{
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // The fields of a broken-down time (gmtime_r or localtime_r).
    static FrameTime FromTm(const std::tm &parts)
    {
        FrameTime time;
        time.year = parts.tm_year + 1900;
        time.month = parts.tm_mon + 1;
        time.day = parts.tm_mday;
        time.hour = parts.tm_hour;
        time.minute = parts.tm_min;
        time.second = parts.tm_sec;
        return time;
    }
};

// One head, written or read. Which fields count depends on the kind.
struct FrameHead
{
    FrameKind kind = KindVideo;
    uint32_t length = 0; // payload bytes after the head

    // Key frames.
    int encodeType = EncodeH264;
    int frameRate = 0;
    int width = 0;
    int height = 0;
    FrameTime time;
    uint32_t videoWord = 0; // as read; 0 when written from the fields above
    uint32_t timeWord = 0; // as read

    // Audio frames.
    uint8_t audioCodec = kAudioCodecAlaw;
    uint8_t audioRate = kAudioRate8000;

    // Information frames.
    uint8_t infoKind = kInfoFisheye;
};

} // namespace privateframe
