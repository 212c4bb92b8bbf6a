// Where the rule dialogs of the video analysis page (config id 76) and their
// drawing labels find their fields: the perimeter rule record (tripwire or
// alert area) and the object rule record, both parts of the video analysis
// record, little-endian. Points are int16 pairs in 1/8192 of the picture's
// width and height. Every byte not named here travels back as it came.
#pragma once

#include <cstdint>
#include <cstring>

namespace analysis_layout {

// 1/8192 of the picture's width or height.
constexpr int kUnit = 8192;
constexpr int kMaxPoints = 8;

// Offsets of the two rule records inside the video analysis record.
constexpr int kPeaInRecord = 3268;
constexpr int kGoodsInRecord = 3536;

// Perimeter rule record.
constexpr int kPeaSize = 268;
constexpr int kPeaAreaChosen = 12; // int32, alert area mode 1 or 0
constexpr int kPeaArea = 16; // alert-area block
constexpr int kPeaLineChosen = 84; // int32, tripwire mode 1 or 0
constexpr int kPeaLine = 88; // tripwire block

// Alert-area block.
constexpr int kAreaSize = 68;
constexpr int kAreaDirection = 12; // int32: 0 both, 1 right, 2 left
constexpr int kAreaCount = 32; // int32
constexpr int kAreaPoints = 36; // 8 x (int16 x, int16 y)

// Tripwire block.
constexpr int kLineSize = 180;
constexpr int kLineWords = 12; // eight int32 words 20 bytes apart
constexpr int kLineWordStep = 20;
constexpr int kLineDirection = 16; // int32: 1 both ways, else by point order
constexpr int kLinePoints = 24; // (x1, y1), (x2, y2) as int16

// Object rule record: a 12-byte header, then three rules of a switch and an
// object rule area each.
constexpr int kGoodsSize = 2244;
constexpr int kGoodsRules = 3;
constexpr int kGoodsRuleFirst = 12;
constexpr int kGoodsRuleStep = 744;
constexpr int kGoodsAreaInRule = 4;
constexpr int kGoodsAreaSize = 740;
// The corner block inside an object rule area: a word carried through, the
// count and eight corners.
constexpr int kCornerBlock = 28;
constexpr int kCornerBlockSize = 40;
constexpr int kCornerCount = 4;
constexpr int kCornerPoints = 8;

constexpr int goodsSwitch(int rule)
{
    return kGoodsRuleFirst + kGoodsRuleStep * rule;
}
constexpr int goodsArea(int rule)
{
    return goodsSwitch(rule) + kGoodsAreaInRule;
}

static_assert(kPeaArea + kAreaSize == kPeaLineChosen, "alert-area block ends at the tripwire switch");
static_assert(kPeaLine + kLineSize == kPeaSize, "tripwire block ends the record");
static_assert(kAreaPoints + 4 * kMaxPoints == kAreaSize, "eight area points end the block");
static_assert(goodsArea(kGoodsRules - 1) + kGoodsAreaSize == kGoodsSize, "three rules fill the record");
static_assert(kPeaInRecord + kPeaSize == kGoodsInRecord, "the object rule record follows the perimeter rule");

inline int32_t readI32(const char *data, int at)
{
    int32_t v;
    std::memcpy(&v, data + at, sizeof v);
    return v;
}

inline void writeI32(char *data, int at, int32_t v)
{
    std::memcpy(data + at, &v, sizeof v);
}

inline int16_t readI16(const char *data, int at)
{
    int16_t v;
    std::memcpy(&v, data + at, sizeof v);
    return v;
}

inline void writeI16(char *data, int at, int16_t v)
{
    std::memcpy(data + at, &v, sizeof v);
}

} // namespace analysis_layout
