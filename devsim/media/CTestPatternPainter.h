// Paints the simulator's moving test pattern into YUV 4:2:0 planes: colour
// bars, a band of moving stripes, a band of noise that changes every frame (so
// that an encoder spends about the bit rate it is given, as it would on a
// camera's picture), a box that bounces across the picture, and the device
// clock and a label burnt in with a built-in 5x7 digit font. A fisheye channel
// shows the picture inside a circle on black, as such lenses do.
//
// The painter keeps pre-computed rows and noise for one picture size;
// painting a frame is row copies, so it costs far less than encoding it.
#pragma once

#include "PrivateFrame.h"

#include <cstdint>
#include <string>
#include <vector>

class CTestPatternPainter
{
public:
    struct Planes
    {
        uint8_t *y = nullptr;
        uint8_t *u = nullptr;
        uint8_t *v = nullptr;
        int yStride = 0;
        int uStride = 0;
        int vStride = 0;
    };

    // Width and height must be even.
    CTestPatternPainter(int width, int height, bool fisheye);

    // The label may hold digits, "-", ":", " " and the letters C, H, M, S;
    // other characters show as blanks.
    void Paint(
        const Planes &planes, int64_t frameIndex, const privateframe::FrameTime &clock, const std::string &label) const;

    // Formats a clock the way it is burnt in: "2024-03-05 14:07:09".
    static std::string ClockText(const privateframe::FrameTime &clock);

private:
    void DrawText(const Planes &planes, int x, int y, int scale, const std::string &text) const;
    void ApplyFisheyeMask(const Planes &planes) const;

    int m_width;
    int m_height;
    bool m_fisheye;
    int m_stripePeriod;
    std::vector<uint8_t> m_barsY; // one row of the bars, luma
    std::vector<uint8_t> m_barsU;
    std::vector<uint8_t> m_barsV;
    std::vector<uint8_t> m_stripes; // one row of stripes, twice the width so any offset can be copied
    std::vector<uint8_t> m_noise; // luma noise; each frame copies the band from another place in it
    std::vector<int> m_circleLeft; // per luma row: first column inside the lens circle (width: none)
    std::vector<int> m_circleRight; // per luma row: one past the last column inside
};
