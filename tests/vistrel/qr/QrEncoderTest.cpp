// The QR Code encoder: the choice of modes, version and mask, its refusals,
// the function patterns and format bits, and every symbol read back by zbar.
#include "core/qr/QrEncoder.h"
#include "QrTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

namespace {

// One row is one call of encode with its expected outcome. The rows are filled by position, so a
// new field or a changed order must be carried through the whole table. When ok is false, the
// version, modes and decoded text are not looked at; an expectedVersion of 0 leaves the version
// unchecked.
struct Case
{
    const char *what;
    std::string text;
    int level;
    int version;
    bool autoExtent;
    int mask;
    int length; // < 1: the text ends at its first zero byte
    bool shiftJis;
    bool ok;
    int expectedVersion;
    std::vector<int> modes; // segment modes, empty: not checked
    std::string decoded; // what a reader gets; empty: the text itself
};

std::string Repeat(char c, int n)
{
    return std::string(size_t(n), c);
}

const int N = QrEncoder::Numeric;
const int A = QrEncoder::Alphanumeric;
const int B = QrEncoder::Byte;
const int K = QrEncoder::Kanji;

// "あい日本" in Shift JIS, and "あいうえお" in UTF-8, whose bytes also pair up
// as Shift JIS characters (e3 81, 82 e3, 81 84, ...).
const std::string kShiftJis("\x82\xa0\x82\xa2\x93\xfa\x96\x7b");
// These are 15 bytes, an odd number: read as Shift JIS they give seven pairs and leave 8a alone,
// which is why the declared case expects a Kanji segment followed by a byte segment.
const std::string kUtf8("\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86\xe3\x81\x88\xe3\x81\x8a");

// Several rows sit right at a capacity limit. At level M, 20 alphanumerics take 4 + 9 + 110 = 123
// of the 128 bits in version 1, while 20 bytes take 4 + 8 + 160 = 172 and need version 2. At level
// L, version 40 holds 23648 bits: 2953 bytes take 4 + 16 + 23624 = 23644, and one byte more is too
// many.
std::vector<Case> Cases()
{
    // A change of mode has to pay for its header. The run of 20 digits costs 4 + 10 + 67 = 81 bits
    // as numeric against 160 as bytes, so it earns its own segment even with a second byte header
    // of 12 bits. The single digit in "ab1cd" would cost 18 bits plus that header, against 8
    // inside the byte segment.
    return {
        { "digits: one numeric segment", "0123456789", 1, 0, true, -1, 0, false, true, 1, { N }, "" },
        { "lower case is byte mode", "abc", 1, 0, true, -1, 0, false, true, 1, { B }, "" },
        { "upper case is alphanumeric", "ABC", 1, 0, true, -1, 0, false, true, 1, { A }, "" },
        { "20 upper-case letters fit version 1 at M", Repeat('Q', 20), 1, 0, true, -1, 0, false, true, 1, { A }, "" },
        { "20 lower-case letters need version 2", Repeat('q', 20), 1, 0, true, -1, 0, false, true, 2, { B }, "" },
        { "63 bytes at M: version 4 holds 64 codewords, 65 needed", Repeat('x', 63), 1, 0, true, -1, 0, false, true, 5,
            { B }, "" },
        { "asked version 10 is kept for a short text", "HELLO", 1, 10, true, -1, 0, false, true, 10, { A }, "" },
        { "asked version 27 uses the widest counts", "12345", 0, 27, true, -1, 0, false, true, 27, { N }, "" },
        { "asked version too small, no extension", Repeat('x', 20), 1, 1, false, -1, 0, false, false, 0, {}, "" },
        { "asked version too small, extended", Repeat('x', 20), 1, 1, true, -1, 0, false, true, 2, { B }, "" },
        { "a fixed mask is used", "MASK 3", 2, 0, true, 3, 0, false, true, 1, {}, "" },
        { "mixed text keeps its numeric run", "abc12345678901234567890xyz", 1, 0, true, -1, 0, false, true, 0,
            { B, N, B }, "" },
        { "short digit runs go into the byte segment", "ab1cd", 1, 0, true, -1, 0, false, true, 1, { B }, "" },
        { "UTF-8 is byte mode though its bytes look like Shift JIS", kUtf8, 1, 0, true, -1, 0, false, true, 0, { B },
            "" },
        { "declared Shift JIS is Kanji mode", kShiftJis, 1, 0, true, -1, 0, true, true, 1, { K }, "" },
        { "UTF-8 declared Shift JIS would pair its bytes", kUtf8, 1, 0, true, -1, 0, true, true, 0, { K, B }, "" },
        { "length 0 stops at the zero byte", std::string("ab\0cd", 5), 1, 0, true, -1, 0, false, true, 1, { B }, "ab" },
        { "a positive length takes zero bytes too", std::string("ab\0cd", 5), 1, 0, true, -1, 5, false, true, 1, { B },
            "" },
        { "2953 bytes fill version 40 at L", Repeat('z', 2953), 0, 0, true, -1, 0, false, true, 40, { B }, "" },
        { "2954 bytes fit no version", Repeat('z', 2954), 0, 0, true, -1, 0, false, false, 0, {}, "" },
        { "4296 alphanumerics fill version 40 at L", Repeat('Z', 4296), 0, 0, true, -1, 0, false, true, 40, { A }, "" },
        { "an empty text fails", "", 1, 0, true, -1, 0, false, false, 0, {}, "" },
        { "level H of a long text", Repeat('h', 300), 3, 0, true, -1, 0, false, true, 0, { B }, "" },
        { "version 7 carries version bits", Repeat('v', 100), 1, 7, true, -1, 0, false, true, 7, { B }, "" },
    };
}

// GoogleTest builds a new fixture for each test, but within a test the same encoder takes one text
// after another, so anything left over from the previous symbol would show up in the next.
class QrEncoderTest : public ::testing::Test
{
protected:
    // The object is large; one per test, on the heap, as its owners keep it.
    std::unique_ptr<QrEncoder> encoder = std::make_unique<QrEncoder>();
};

TEST_F(QrEncoderTest, EdgeCasesChooseModesAndVersionsAndDecode)
{
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.what);
        // The std::string data ends in a zero byte, so a length of 0 stops there at the latest.
        // The explicit size given to the "ab\0cd" strings keeps the bytes behind their inner zero.
        const bool ok = encoder->encode(c.level, c.version, c.autoExtent, c.mask, c.text.data(), c.length, c.shiftJis);
        // A wrong result here ends the whole test, not just this case, because the checks below
        // would read a symbol that does not match the row.
        ASSERT_EQ(ok, c.ok);
        if (!ok)
            continue;
        if (c.expectedVersion > 0) {
            EXPECT_EQ(encoder->m_version, c.expectedVersion);
        }
        // Version 1 is 21 modules wide and each version adds 4, so version 40 has 177.
        EXPECT_EQ(encoder->m_symbolSize, encoder->m_version * 4 + 17);
        // A mask of -1 leaves the choice to the encoder, and then no number is expected here.
        if (c.mask >= 0) {
            EXPECT_EQ(encoder->m_maskNo, c.mask);
        }
        if (!c.modes.empty()) {
            std::vector<int> modes;
            for (int i = 0; i < encoder->segmentCount(); ++i)
                modes.push_back(encoder->segmentMode(i));
            EXPECT_EQ(modes, c.modes);
        }
        EXPECT_EQ(DecodeSymbol(*encoder), c.decoded.empty() ? c.text : c.decoded);
    }
}

// The versions go 1, 4, 7 and so on up to 40, which makes 14 versions at each of four levels.
TEST_F(QrEncoderTest, EveryVersionAndLevelDecodes)
{
    for (int level = 0; level < 4; ++level) {
        for (int version = 1; version <= 40; version += 3) {
            SCOPED_TRACE(testing::Message() << "level " << level << " version " << version);
            std::string text;
            // The length grows with the version, from 8 characters to 323. The repeated pattern
            // mixes both cases, digits and signs, so no long run of digits or capitals forms.
            for (int i = 0; i < version * 8 + level; ++i)
                text += static_cast<char>("Qr-8 cOdE/%"[i % 11]);
            // Extension has to stay on. At level 3 and version 1 the text has 11 characters, which
            // need 12 + 88 = 100 bits as bytes, while that version holds 72. The version reached
            // is therefore not checked, only the text.
            ASSERT_TRUE(encoder->encode(level, version, true, -1, text.c_str()));
            EXPECT_EQ(DecodeSymbol(*encoder), text);
        }
    }
}

// Forces each of the eight masks in turn and records its penalty, then lets the encoder choose and
// compares. The other arguments stay the same, so the scores differ by the mask alone.
TEST_F(QrEncoderTest, AutomaticMaskIsTheFirstWithTheLowestPenalty)
{
    const char text[] = "AUTOMATIC MASK CHOICE 0123";
    int scores[8];
    for (int mask = 0; mask < 8; ++mask) {
        ASSERT_TRUE(encoder->encode(1, 0, true, mask, text));
        // The score belongs to the symbol encoded last, so it must be taken before the next
        // encode.
        scores[mask] = encoder->penaltyScore();
        EXPECT_EQ(DecodeSymbol(*encoder), text) << "mask " << mask;
    }
    int best = 0;
    for (int mask = 1; mask < 8; ++mask) {
        // The strict comparison keeps the lower mask number on a tie: with scores 400, 380, 380
        // the result is mask 1.
        if (scores[mask] < scores[best])
            best = mask;
    }
    ASSERT_TRUE(encoder->encode(1, 0, true, -1, text));
    EXPECT_EQ(encoder->m_maskNo, best);
    EXPECT_EQ(encoder->penaltyScore(), scores[best]);
}

TEST_F(QrEncoderTest, FunctionPatternsAndFormatBits)
{
    // The standard's two-bit codes for levels L, M, Q and H, indexed by the encoder's level 0 to
    // 3. They do not rise with the level, so the level number cannot be compared directly.
    const int levelBits[4] = { 1, 0, 3, 2 };
    for (int level = 0; level < 4; ++level) {
        for (int mask = 0; mask < 8; ++mask) {
            // Version 7 is the smallest that carries version bits. With extension off it cannot
            // grow, so the positions below hold for a size of 7 * 4 + 17 = 45.
            ASSERT_TRUE(encoder->encode(level, 7, false, mask, "FORMAT"));
            const int size = encoder->m_symbolSize;
            ASSERT_EQ(size, 45);
            // The matrix is indexed by column first, then row.
            auto dark = [&](int x, int y) { return encoder->m_modules[x][y] != 0; };
            // Finder patterns: dark ring, light ring, dark 3 x 3 core; light separator.
            const int corners[3][2] = { { 0, 0 }, { size - 7, 0 }, { 0, size - 7 } };
            for (const auto &corner : corners) {
                for (int dy = 0; dy < 7; ++dy) {
                    for (int dx = 0; dx < 7; ++dx) {
                        // The larger of the two distances from the centre gives the square ring: 3
                        // is the outer dark ring, 2 the light one, 1 and 0 the core. For dx = 1,
                        // dy = 3 it is 2, so the module is light.
                        const int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
                        EXPECT_EQ(dark(corner[0] + dx, corner[1] + dy), ring != 2);
                    }
                }
            }
            for (int i = 0; i < 8; ++i) {
                EXPECT_FALSE(dark(7, i));
                EXPECT_FALSE(dark(i, 7));
                EXPECT_FALSE(dark(size - 8, i));
            }
            // Timing patterns, and the dark module.
            for (int i = 8; i < size - 8; ++i) {
                // Even positions are dark. The alignment patterns centred at 22 lie across both
                // lines without disturbing this, being dark at 20, 22 and 24 there.
                EXPECT_EQ(dark(i, 6), i % 2 == 0);
                EXPECT_EQ(dark(6, i), i % 2 == 0);
            }
            EXPECT_TRUE(dark(8, size - 8));
            // Both copies of the format bits name the level and the mask.
            int first = 0;
            int second = 0;
            // The first copy bends around the top-left finder: bits 0 to 7 run down column 8 and
            // the rest go left along row 8. Row 6 and column 6 are stepped over because the timing
            // patterns run there.
            for (int i = 0; i <= 5; ++i)
                first |= dark(8, i) << i;
            first |= dark(8, 7) << 6 | dark(8, 8) << 7 | dark(7, 8) << 8;
            for (int i = 9; i < 15; ++i)
                first |= dark(14 - i, 8) << i;
            // The second copy is split: bits 0 to 7 run left from the right edge in row 8, and
            // bits 8 to 14 run down column 8 from row 38, just below the dark module at row 37.
            for (int i = 0; i < 8; ++i)
                second |= dark(size - 1 - i, 8) << i;
            for (int i = 8; i < 15; ++i)
                second |= dark(8, size - 15 + i) << i;
            EXPECT_EQ(first, second);
            // The format bits are stored XORed with 0x5412. Once that is undone, the low ten bits
            // are the error check and the upper five hold the level code and the mask: level 0
            // with mask 3 gives 1 << 3 | 3 = 11.
            EXPECT_EQ((first ^ 0x5412) >> 10, levelBits[level] << 3 | mask);
            // Version 7 in its BCH code (0x07C94), in the block above the
            // bottom-left finder.
            int version = 0;
            // The block is six columns wide and three rows high, filled column by column from its
            // top: bit 7 is at column 2, row 35.
            for (int i = 0; i < 18; ++i)
                version |= dark(i / 3, size - 11 + i % 3) << i;
            EXPECT_EQ(version, 0x07C94);
        }
    }
}

// Each call has one bad argument, the numbers being just past their upper limit, so the refusal
// can be put down to that argument.
TEST_F(QrEncoderTest, OutOfRangeArgumentsAreRefused)
{
    EXPECT_FALSE(encoder->encode(4, 0, true, -1, "A"));
    EXPECT_FALSE(encoder->encode(1, 41, true, -1, "A"));
    EXPECT_FALSE(encoder->encode(1, 0, true, 8, "A"));
    EXPECT_FALSE(encoder->encode(1, 0, true, -1, static_cast<const char *>(nullptr)));
}

} // namespace
