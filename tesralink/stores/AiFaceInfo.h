// One face-detection result as the face store takes it: 167 32-bit words that
// map one to one, in order, onto the value columns of a day's face table.
#pragma once

#include <cstdint>

struct Tesra_AIFaceInfo_CV_Face
{
    int32_t rectLeft; // 0
    int32_t rectTop;
    int32_t rectRight;
    int32_t rectBottom;
    float rectScore; // 4
    int32_t pointsCount; // 5
    int32_t yaw;
    int32_t pitch;
    int32_t roll;
    int32_t eyeDist;
    int32_t faceId; // 10
    int32_t glasses;
    int32_t male;
    int32_t smiling;
    int32_t hat;
    int32_t age; // 15
    int32_t glassesCount;
    int32_t maleCount; // 17
    float points[12]; // 18: X then Y of each of the 6 points
    float wholePoints[136]; // 30: X then Y of each of the 68 points
    float score; // 166
};

static_assert(sizeof(Tesra_AIFaceInfo_CV_Face) == 167 * 4, "Tesra_AIFaceInfo_CV_Face size");
