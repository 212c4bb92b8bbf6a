/*
 * Converts 16-bit PCM samples to and from A-law and mu-law codes. Encoding looks up the code of
 * the sample's magnitude in a table filled on first use, then clears the top bit for a negative
 * sample. Decoding computes the value directly, and the block encoders run the sample encoders
 * over a buffer.
 */
#include "G711.h"

#include <array>
#include <cstddef>

namespace {

// A-law code of a positive 13-bit magnitude, sign bit set.
uint8_t ALawPositive(int magnitude13)
{
    int segment = 0;
    int limit = 0x1F;
    // Finds the first limit that holds the magnitude: 124 passes 31 and 63 and stops at 127, so
    // the segment is 2, the low bits are 15, and 0x2F becomes 0xFA after the XOR.
    while (segment < 8 && magnitude13 > limit) {
        ++segment;
        limit = (limit << 1) | 1;
    }
    uint8_t code = 0;
    if (segment >= 8)
        code = 0x7F;
    else if (segment < 2)
        code = static_cast<uint8_t>((segment << 4) | ((magnitude13 >> 1) & 0x0F));
    else
        code = static_cast<uint8_t>((segment << 4) | ((magnitude13 >> segment) & 0x0F));
    return static_cast<uint8_t>(code ^ 0xD5);
}

// mu-law code of a positive 16-bit sample.
uint8_t MuLawPositive(int sample)
{
    const int kBias = 0x84;
    // With the bias added, the clipped value is at most 32767, so bit 14 is the highest the search
    // below has to test.
    const int kClip = 32635;
    int magnitude = sample > kClip ? kClip : sample;
    magnitude += kBias;
    int exponent = 7;
    for (int mask = 0x4000; exponent > 0 && !(magnitude & mask); mask >>= 1)
        --exponent;
    const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
    return static_cast<uint8_t>(~((exponent << 4) | mantissa));
}

// Entry k: A-law code of the sample 16 * k.
const std::array<uint8_t, 2048> &ALawTable()
{
    static const std::array<uint8_t, 2048> table = [] {
        std::array<uint8_t, 2048> t {};
        for (int k = 0; k < 2048; ++k)
            t[static_cast<size_t>(k)] = ALawPositive((16 * k) >> 3);
        return t;
    }();
    return table;
}

// Entry k: mu-law code of the sample 8 * k + 4.
const std::array<uint8_t, 4096> &MuLawTable()
{
    static const std::array<uint8_t, 4096> table = [] {
        std::array<uint8_t, 4096> t {};
        for (int k = 0; k < 4096; ++k)
            t[static_cast<size_t>(k)] = MuLawPositive(8 * k + 4);
        return t;
    }();
    return table;
}

// -32768 becomes 32767, because 32768 >> 4 is 2048, one past the end of the A-law table.
int Magnitude(int16_t x)
{
    return x == -32768 ? 32767 : (x < 0 ? -x : x);
}

} // namespace

uint8_t g711ALawEncode(int16_t sample)
{
    const uint8_t code = ALawTable()[static_cast<size_t>(Magnitude(sample) >> 4)];
    return sample >= 0 ? code : static_cast<uint8_t>(code & 0x7F);
}

uint8_t g711MuLawEncode(int16_t sample)
{
    // The bias of 132 puts the code boundaries at magnitudes 8k + 4, so one entry serves eight
    // magnitudes; 0 to 3 lie below the first entry and take the code of zero.
    const int m = Magnitude(sample);
    const uint8_t mask = sample >= 0 ? 0xFF : 0x7F;
    return m < 4 ? mask : static_cast<uint8_t>(MuLawTable()[static_cast<size_t>((m - 4) >> 3)] & mask);
}

int16_t g711ALawDecode(uint8_t code)
{
    const int value = code ^ 0x55;
    const int segment = (value >> 4) & 0x07;
    // 0xFA gives segment 2 and low bits 15: (248 + 256) << 1 = 1008, the middle of 992 to 1023.
    int magnitude = ((value & 0x0F) << 4) + 8;
    if (segment > 0)
        magnitude = (magnitude + 0x100) << (segment - 1);
    return static_cast<int16_t>((value & 0x80) ? magnitude : -magnitude);
}

int16_t g711MuLawDecode(uint8_t code)
{
    const int value = ~code & 0xFF;
    const int exponent = (value >> 4) & 0x07;
    const int magnitude = ((((value & 0x0F) << 3) + 0x84) << exponent) - 0x84;
    return static_cast<int16_t>((value & 0x80) ? -magnitude : magnitude);
}

int encodeG711(const int16_t *samples, uint8_t *out, int length, int *count)
{
    // A zero or negative length writes no codes, yet count becomes 0.
    const int n = length > 0 ? length / 2 : 0;
    for (int i = 0; i < n; ++i)
        out[i] = g711ALawEncode(samples[i]);
    if (count)
        *count = n;
    return 1;
}

int encodeG711Alt(const int16_t *samples, uint8_t *out, int length, int *count)
{
    const int n = length > 0 ? length / 2 : 0;
    for (int i = 0; i < n; ++i)
        out[i] = g711MuLawEncode(samples[i]);
    if (count)
        *count = n;
    return 1;
}
