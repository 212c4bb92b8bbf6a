/*
 * Converts between a FrameHead and its bytes: 00 00 01, a kind code, then little-endian fields
 * that depend on the kind. Write tests the values before it puts the first byte, and Read fills a
 * local head that it copies out only on success, so a refused call leaves the caller's output as
 * it was. The pack and unpack functions hold the bit layout of the key frame's two words and check
 * no ranges themselves. VideoPayload builds on Read to strip the head from a complete frame.
 * Nothing is kept between calls.
 */
#include "CPrivateFrameHead.h"

using namespace privateframe;

namespace {

// Stores the low 16 bits and drops the rest, which lets PutU32 pass its whole value for the lower
// half: 0x12345678 becomes 78 56 34 12.
void PutU16(uint8_t *out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(uint8_t *out, uint32_t value)
{
    PutU16(out, value);
    PutU16(out + 2, value >> 16);
}

uint32_t GetU16(const uint8_t *in)
{
    return uint32_t(in[0]) | (uint32_t(in[1]) << 8);
}

// GetU16 returns uint32_t, so the upper half is shifted as unsigned and a high bit cannot overflow
// a signed int.
uint32_t GetU32(const uint8_t *in)
{
    return GetU16(in) | (GetU16(in + 2) << 16);
}

void PutStartCode(uint8_t *out, uint32_t code)
{
    out[0] = 0;
    out[1] = 0;
    out[2] = 1;
    out[3] = static_cast<uint8_t>(code);
}

} // namespace

// From bit 0 up: second 6 bits, minute 6, hour 5, day 5, month 4, years since 2000 in the top 6.
// 2024-03-05 10:20:30 gives 0x60CAA51E.
uint32_t CPrivateFrameHead::PackTime(const FrameTime &time)
{
    // Unsigned arithmetic: out-of-range fields spill as the format's ORs do,
    // without undefined shifts of negative values.
    return uint32_t(time.second) | (uint32_t(time.minute) << 6) | (uint32_t(time.hour) << 12)
        | (uint32_t(time.day) << 17) | (uint32_t(time.month) << 22) | (uint32_t(time.year - 2000) << 26);
}

// The masks keep each field to its width but not to the calendar, so month 0 or hour 31 can come
// out. Six bits of year reach from 2000 to 2063.
FrameTime CPrivateFrameHead::UnpackTime(uint32_t word)
{
    FrameTime time;
    time.second = int(word & 0x3F);
    time.minute = int((word >> 6) & 0x3F);
    time.hour = int((word >> 12) & 0x1F);
    time.day = int((word >> 17) & 0x1F);
    time.month = int((word >> 22) & 0x0F);
    time.year = 2000 + int(word >> 26);
    return time;
}

// Sizes are stored in units of 8 pixels and a remainder is lost. Encode type 2, rate 25 and 1920 x
// 1080 give 240 and 135 units, so the word is 0x87F01902.
uint32_t CPrivateFrameHead::PackVideoWord(int encodeType, int frameRate, int width, int height)
{
    return uint32_t(encodeType) | (uint32_t(frameRate) << 8) | (uint32_t(width / 8) << 16)
        | (uint32_t(height / 8) << 24);
}

// Each size is a 10-bit count of 8-pixel units: its low 8 bits have a byte of their own, and its
// top two bits sit above the encode type, width in bits 4-5 and height in bits 6-7. 0xB4401912 has
// width bits 1 and 0x40, so 320 * 8 = 2560, and height 180 * 8 = 1440.
void CPrivateFrameHead::UnpackVideoWord(uint32_t word, FrameHead &head)
{
    const uint32_t low = word & 0xFF;
    head.encodeType = int(low & 0x0F);
    head.frameRate = int((word >> 8) & 0xFF);
    head.width = int((((low >> 4) & 3) << 8) | ((word >> 16) & 0xFF)) * 8;
    head.height = int((((low >> 6) & 3) << 8) | ((word >> 24) & 0xFF)) * 8;
}

size_t CPrivateFrameHead::HeadSize(FrameKind kind)
{
    switch (kind) {
    case KindKey:
        return kKeyHeadSize;
    case KindVideo:
        return kVideoHeadSize;
    case KindAudio:
        return kAudioHeadSize;
    case KindInfo:
        return kInfoHeadSize;
    }
    return 0;
}

bool CPrivateFrameHead::KindOfStartCode(const uint8_t *data, FrameKind &kind)
{
    if (data[0] != 0 || data[1] != 0 || data[2] != 1)
        return false;
    switch (data[3]) {
    case uint8_t(kKeyCode):
        kind = KindKey;
        return true;
    case uint8_t(kVideoCode):
        kind = KindVideo;
        return true;
    case uint8_t(kAudioCode):
        kind = KindAudio;
        return true;
    case uint8_t(kInfoCode):
        kind = KindInfo;
        return true;
    default:
        return false;
    }
}

size_t CPrivateFrameHead::Write(const FrameHead &head, uint8_t *out)
{
    if (!out)
        return 0;
    switch (head.kind) {
    case KindKey:
        // An encode type above 0x0F would run into the bits that UnpackVideoWord takes as the top
        // of the width and height.
        if (head.encodeType < 0 || head.encodeType > 0x0F || head.frameRate < 0 || head.width < 0 || head.height < 0
            || head.length > kMaxFrameLength)
            return 0;
        PutStartCode(out, kKeyCode);
        PutU32(out + 4, PackVideoWord(head.encodeType, head.frameRate, head.width, head.height));
        PutU32(out + 8, PackTime(head.time));
        PutU32(out + 12, head.length);
        return kKeyHeadSize;
    case KindVideo:
        if (head.length > kMaxFrameLength)
            return 0;
        PutStartCode(out, kVideoCode);
        PutU32(out + 4, head.length);
        return kVideoHeadSize;
    case KindAudio:
        // The length field has 16 bits; 65536 would be written as 0 and the reader would lose its
        // place in the stream.
        if (head.length > 0xFFFF)
            return 0;
        PutStartCode(out, kAudioCode);
        out[4] = head.audioCodec;
        out[5] = head.audioRate;
        PutU16(out + 6, head.length);
        return kAudioHeadSize;
    case KindInfo:
        if (head.length > kMaxInfoLength)
            return 0;
        PutStartCode(out, kInfoCode);
        out[4] = head.infoKind;
        // The splitter accepts an information head after a gap only when this byte is 0.
        out[5] = 0;
        PutU16(out + 6, head.length);
        return kInfoHeadSize;
    }
    return 0;
}

CPrivateFrameHead::ReadResult CPrivateFrameHead::Read(const uint8_t *data, size_t size, FrameHead &head)
{
    if (!data)
        return ReadNotHead;
    // A prefix of a start code may still become a head.
    static const uint8_t prefix[3] = { 0, 0, 1 };
    // Compares just the bytes present: 00 00 alone passes and ends in ReadNeedMore, 00 05 is
    // refused at once. An empty non-null input also needs more.
    for (size_t i = 0; i < size && i < 3; ++i) {
        if (data[i] != prefix[i])
            return ReadNotHead;
    }
    if (size < 4)
        return ReadNeedMore;
    FrameKind kind;
    if (!KindOfStartCode(data, kind))
        return ReadNotHead;
    const size_t headSize = HeadSize(kind);
    // The kind has to be known first, because the head sizes differ by kind.
    if (size < headSize)
        return ReadNeedMore;

    FrameHead read;
    read.kind = kind;
    switch (kind) {
    case KindKey:
        read.videoWord = GetU32(data + 4);
        read.timeWord = GetU32(data + 8);
        read.length = GetU32(data + 12);
        UnpackVideoWord(read.videoWord, read);
        read.time = UnpackTime(read.timeWord);
        // Refusing an oversized length here keeps a reader from waiting for a payload that the
        // format does not allow.
        if (read.length > kMaxFrameLength)
            return ReadNotHead;
        break;
    case KindVideo:
        read.length = GetU32(data + 4);
        if (read.length > kMaxFrameLength)
            return ReadNotHead;
        break;
    case KindAudio:
        read.audioCodec = data[4];
        read.audioRate = data[5];
        read.length = GetU16(data + 6);
        break;
    case KindInfo:
        read.infoKind = data[4];
        read.length = GetU16(data + 6);
        if (read.length > kMaxInfoLength)
            return ReadNotHead;
        break;
    }
    head = read;
    return ReadHead;
}

bool CPrivateFrameHead::VideoPayload(const uint8_t *frame, size_t size, const uint8_t *&payload, size_t &length)
{
    FrameHead head;
    // Read comes first because `head` means something only after ReadHead. The encode type is
    // tested for key frames alone, since other video heads do not carry one.
    if (Read(frame, size, head) != ReadHead || (head.kind != KindKey && head.kind != KindVideo)
        || (head.kind == KindKey && head.encodeType == EncodeJpeg) || HeadSize(head.kind) + head.length != size) {
        return false;
    }
    // Points into the caller's `frame`, so it lives no longer than that buffer. A frame with an
    // empty payload also succeeds, with length 0.
    payload = frame + HeadSize(head.kind);
    length = head.length;
    return true;
}
