#include "platform/G711.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

TEST(G711, Encoders)
{
    const std::vector<int16_t> samples = { 0, -1, 1, 1000, -1000, 32767, -32768, -32767, 4, 3 };
    std::vector<uint8_t> alaw(samples.size()), mulaw(samples.size());
    int count = 0;
    EXPECT_EQ(encodeG711(samples.data(), alaw.data(), static_cast<int>(samples.size() * 2), &count), 1);
    EXPECT_EQ(count, static_cast<int>(samples.size()));
    EXPECT_EQ(encodeG711Alt(samples.data(), mulaw.data(), static_cast<int>(samples.size() * 2), &count), 1);

    // ITU-T G.711 codes of these samples.
    const std::vector<uint8_t> expectA = { 0xD5, 0x55, 0xD5, 0xFA, 0x7A, 0xAA, 0x2A, 0x2A, 0xD5, 0xD5 };
    const std::vector<uint8_t> expectMu = { 0xFF, 0x7F, 0xFF, 0xCE, 0x4E, 0x80, 0x00, 0x00, 0xFE, 0xFF };
    EXPECT_EQ(alaw, expectA);
    EXPECT_EQ(mulaw, expectMu);

    // An odd length drops the last byte.
    uint8_t out[4] = { 0x11, 0x11, 0x11, 0x11 };
    EXPECT_EQ(encodeG711(samples.data(), out, 5, &count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out[2], 0x11);
    EXPECT_EQ(encodeG711Alt(samples.data(), out, 3, &count), 1);
    EXPECT_EQ(count, 1);
}

// Every code decodes to a value that encodes back to the same code (the
// decoder gives the middle of the step, so the round trip is exact), and a
// linear sample comes back within its step size.
TEST(G711, DecodersInvertTheEncoders)
{
    for (int code = 0; code < 256; ++code) {
        const uint8_t c = static_cast<uint8_t>(code);
        EXPECT_EQ(g711ALawEncode(g711ALawDecode(c)), c) << "A-law " << code;
        // mu-law has two codes of zero (0x7F and 0xFF); -0 encodes as +0.
        if (c != 0x7F) {
            EXPECT_EQ(g711MuLawEncode(g711MuLawDecode(c)), c) << "mu-law " << code;
        }
    }
    for (int x = -32768; x <= 32767; x += 97) {
        const int16_t s = static_cast<int16_t>(x);
        const int step = std::abs(x) < 256 ? 16 : std::abs(x) / 16 + 16;
        EXPECT_LE(std::abs(g711ALawDecode(g711ALawEncode(s)) - x), step) << x;
        EXPECT_LE(std::abs(g711MuLawDecode(g711MuLawEncode(s)) - x), step) << x;
    }
}
