// The digest texts: the 8-character text of an MD5 digest, the hexadecimal
// forms and the digits-only code, checked against the digest of "abc"
// (900150983cd24fb0d6963f7d28e17f72).
#include "devconfig/kit/TextDigest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(TextDigestTest, TheDigestOfTheInputBytes)
{
    unsigned char d[16];
    md5Digest(d, "abc", 3);
    const unsigned char expected[16]
        = { 0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72 };
    EXPECT_EQ(std::memcmp(d, expected, 16), 0);
    // The bytes exactly as passed: an embedded NUL counts.
    unsigned char withNul[16];
    // Length 5 takes in the NUL and the "d" after it. Code that stopped at the first NUL would
    // hash "abc" again and give the same 16 bytes as d.
    md5Digest(withNul, "abc\0d", 5);
    EXPECT_NE(std::memcmp(d, withNul, 16), 0);
}

TEST(TextDigestTest, EightCharactersAndNoTerminator)
{
    char out[10];
    std::memset(out, '#', sizeof out);
    digest8Text(out, "abc");
    // The expected text fits the digest's byte pairs summed modulo 62 over 0-9, A-Z, a-z: 0x90 +
    // 0x01 = 145, 145 % 62 = 21, which is "L".
    EXPECT_EQ(std::string(out, 8), "LkM7s2Ht");
    EXPECT_EQ(out[8], '#');
    EXPECT_EQ(out[9], '#');
}

TEST(TextDigestTest, HexadecimalForms)
{
    struct Case
    {
        int type;
        const char *text;
    };
    // Types 0 and 1 give the middle 16 of the 32 digits, bytes 4 to 11 of the digest; types 2 and
    // 3 give them all. Odd types are upper case.
    for (const Case c : { Case { 0, "3cd24fb0d6963f7d" }, Case { 1, "3CD24FB0D6963F7D" },
             Case { 2, "900150983cd24fb0d6963f7d28e17f72" }, Case { 3, "900150983CD24FB0D6963F7D28E17F72" } }) {
        SCOPED_TRACE(c.type);
        char out[40];
        std::memset(out, '#', sizeof out);
        md5HexString(out, "abc", c.type);
        const size_t n = std::strlen(c.text);
        EXPECT_EQ(std::string(out, n), c.text);
        EXPECT_EQ(out[n], '\0');
        EXPECT_EQ(out[n + 1], '#');
    }
    // An unknown type must leave the buffer untouched, without even a terminator.
    for (int type : { 4, -1 }) {
        char out[40];
        std::memset(out, '#', sizeof out);
        md5HexString(out, "abc", type);
        EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, '#')) << type;
    }
}

TEST(TextDigestTest, NumericCodeFollowsTheChainOfDigestTexts)
{
    char out[16];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(numericCodeFromDigest(out, 12, "abc"), out);
    // The first digits, 7 and 2, are those in "LkM7s2Ht"; the other ten need further texts.
    EXPECT_EQ(std::string(out, 12), "725930270153");
    EXPECT_EQ(out[12], '#');

    // Two digits come from the first digest text alone.
    std::memset(out, '#', sizeof out);
    numericCodeFromDigest(out, 2, "abc");
    EXPECT_EQ(std::string(out, 3), "72#");

    std::memset(out, '#', sizeof out);
    numericCodeFromDigest(out, 0, "abc");
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(numericCodeFromDigest(nullptr, 4, "abc"), nullptr);
    EXPECT_EQ(numericCodeFromDigest(out, 4, nullptr), nullptr);
    EXPECT_EQ(out[0], '#');
}
