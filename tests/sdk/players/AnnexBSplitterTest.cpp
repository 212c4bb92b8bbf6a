/*
 * Checks that a splitter fed Annex B video in arbitrary pieces returns the same access units the
 * encoder produced. A simulated stream from MakeTestStream supplies both the raw bytes and the
 * expected units; SplitInPieces pushes the bytes through CAnnexBSplitter and gathers what comes
 * out into a Cut, which the tests compare unit by unit. One test runs for both codecs, the other
 * puts foreign bytes in front of the stream.
 */
#include "CAnnexBSplitter.h"
#include "CTestStreams.h"

#include <gtest/gtest.h>

#include <random>

using namespace playcore;

namespace {

// The three vectors run in parallel: index i in each describes the same unit.
struct Cut
{
    std::vector<std::vector<uint8_t>> units;
    std::vector<bool> keys;
    std::vector<uint64_t> offsets;
};

// Feeds `bytes` in pieces of random sizes and flushes at the end.
Cut SplitInPieces(const std::vector<uint8_t> &bytes, unsigned seed, FrameCodec *codec = nullptr)
{
    CAnnexBSplitter splitter;
    Cut cut;
    // A fixed seed makes the piece sizes repeat from run to run, so a failure reported with its
    // seed can be reproduced.
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> piece(1, 5000);
    size_t at = 0;
    auto drain = [&]() {
        CAnnexBSplitter::Unit unit;
        while (splitter.Next(unit)) {
            // The bytes are copied, so the result does not depend on how long the splitter keeps
            // the memory behind unit.data.
            cut.units.emplace_back(unit.data, unit.data + unit.size);
            cut.keys.push_back(unit.key);
            cut.offsets.push_back(unit.offset);
        }
    };
    while (at < bytes.size()) {
        const size_t n = std::min(piece(random), bytes.size() - at);
        EXPECT_TRUE(splitter.Push(bytes.data() + at, n));
        at += n;
        drain();
    }
    // Annex B units carry no length, so the end of the last one shows only when the input is
    // declared over; the second drain collects it.
    splitter.Flush();
    drain();
    if (codec)
        *codec = splitter.Codec();
    return cut;
}

class AnnexBSplitting : public testing::TestWithParam<CSimVideoEncoder::Codec>
{
};

} // namespace

// Whatever the pieces, the splitter gives back exactly the encoder's access
// units, keyed where the encoder made key frames, with their offsets.
TEST_P(AnnexBSplitting, GivesBackTheEncodersUnits)
{
    TestStreamConfig config;
    config.codec = GetParam();
    config.videoFrames = 30;
    config.audio = false;
    const TestStream stream = MakeTestStream(config);
    if (stream.frames.empty())
        GTEST_SKIP() << CSimVideoEncoder::EncoderName(config.codec) << " is not available";
    const auto units = stream.AnnexBUnits();
    const std::vector<uint8_t> bytes = stream.AnnexBBytes();

    for (unsigned seed : { 1u, 2u, 3u }) {
        FrameCodec codec = FrameCodec::Unknown;
        const Cut cut = SplitInPieces(bytes, seed, &codec);
        EXPECT_EQ(GetParam() == CSimVideoEncoder::CodecH265 ? FrameCodec::H265 : FrameCodec::H264, codec);
        // Stops the test on a count mismatch, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(units.size(), cut.units.size()) << "seed " << seed;
        uint64_t offset = 0;
        for (size_t i = 0; i < units.size(); ++i) {
            EXPECT_EQ(units[i], cut.units[i]) << "unit " << i;
            // Expects keys at units 0, 10 and 20. The key interval is not set above, so this
            // depends on the default in TestStreamConfig.
            EXPECT_EQ(i % 10 == 0, bool(cut.keys[i])) << "unit " << i;
            EXPECT_EQ(offset, cut.offsets[i]);
            offset += units[i].size();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, AnnexBSplitting,
    testing::Values(CSimVideoEncoder::CodecH264, CSimVideoEncoder::CodecH265),
    [](const testing::TestParamInfo<CSimVideoEncoder::Codec> &info) {
        // The test name gets a readable suffix; googletest accepts only letters, digits and
        // underscores here.
        return std::string(info.param == CSimVideoEncoder::CodecH265 ? "H265" : "H264");
    });

// The vendor's 40-byte stream head and stray bytes before the first start
// code are skipped; the first unit begins at the first start code.
TEST(AnnexBSplitter, SkipsAHeadAndGarbageBeforeTheStream)
{
    TestStreamConfig config;
    config.videoFrames = 3;
    config.audio = false;
    const TestStream stream = MakeTestStream(config);
    ASSERT_FALSE(stream.frames.empty());
    std::vector<uint8_t> bytes = VendorStreamHead();
    // Three zeros followed by 0x77 come close to a start code without being one, so the splitter
    // must not begin a unit there.
    bytes.insert(bytes.end(), { 0x12, 0x00, 0x00, 0x00, 0x77 });
    const auto stream264 = stream.AnnexBBytes();
    bytes.insert(bytes.end(), stream264.begin(), stream264.end());

    const Cut cut = SplitInPieces(bytes, 7);
    const auto units = stream.AnnexBUnits();
    ASSERT_EQ(units.size(), cut.units.size());
    EXPECT_EQ(units[0], cut.units[0]);
    // 40 head bytes plus 5 stray ones: offsets count from the first byte pushed, skipped bytes
    // included.
    EXPECT_EQ(45u, cut.offsets[0]);
    EXPECT_TRUE(CAnnexBSplitter::LooksLikeAnnexB(bytes.data(), bytes.size()));
    EXPECT_FALSE(CAnnexBSplitter::LooksLikeAnnexB(stream.Bytes().data(), 8)); // a private head is not a NAL unit
}
