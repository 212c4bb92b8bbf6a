// Where the rule dialogs of the video analysis page (config id 76) and their
// drawing labels find their fields: the perimeter rule record (tripwire or
// alert area), the object rule record and the video diagnosis rule record,
// all parts of the video analysis record, little-endian. Points are int16
// pairs in 1/8192 of the picture's width and height. Every byte not named
// here travels back as it came.
#pragma once

#include "devconfig/kit/RecordFields.h"

namespace analysis_layout {

// 1/8192 of the picture's width or height.
constexpr int kUnit = 8192;
constexpr int kMaxPoints = 8;

// Point i of a point list: int16 x, then int16 y.
constexpr int kPointSize = 4;
constexpr int pointX(int i)
{
    return kPointSize * i;
}
constexpr int pointY(int i)
{
    return kPointSize * i + 2;
}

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

// Video diagnosis rule record: the level and one int32 switch (1 on, 0
// off) per check.
constexpr int kDiagnosisSize = 40;
constexpr int kDiagnosisLevel = 0; // 5 the most sensitive, 3 the least
constexpr int kDiagnosisIntensity = 4;
constexpr int kDiagnosisSharpness = 8;
constexpr int kDiagnosisNoise = 12;
constexpr int kDiagnosisFreeze = 20;
constexpr int kDiagnosisLackSignal = 24;
constexpr int kDiagnosisSceneChange = 28;
constexpr int kDiagnosisHumanDisturbance = 32;
constexpr int kDiagnosisPtzControl = 36;

static_assert(kPeaArea + kAreaSize == kPeaLineChosen, "alert-area block ends at the tripwire switch");
static_assert(kPeaLine + kLineSize == kPeaSize, "tripwire block ends the record");
static_assert(kAreaPoints + kPointSize * kMaxPoints == kAreaSize, "eight area points end the block");
static_assert(goodsArea(kGoodsRules - 1) + kGoodsAreaSize == kGoodsSize, "three rules fill the record");
static_assert(kPeaInRecord + kPeaSize == kGoodsInRecord, "the object rule record follows the perimeter rule");
static_assert(kCornerPoints + kPointSize * kMaxPoints == kCornerBlockSize, "eight corners end the corner block");
static_assert(kDiagnosisPtzControl + 4 == kDiagnosisSize, "the PTZ check ends the diagnosis rule");

// The rule dialogs and their drawing labels read and write these records
// through the shared field helpers.
using RecordFields::readI16;
using RecordFields::readI32;
using RecordFields::writeI16;
using RecordFields::writeI32;

} // namespace analysis_layout
