// The display region (digital zoom) a session hands to its decode channel.
// Points are in a normalised 8192 x 8192 space over the picture; (0, 0) to
// (8192, 8192) is the whole picture. The record carries nine values: the
// channel reads the two points and the enable flag, the rest only travels
// with it. It holds a window handle, so it is 40 bytes here (36 where
// pointers are 32-bit) and is never stored.
#pragma once

#include <cstdint>

struct DisplayRegion
{
    static constexpr int32_t kScale = 8192;

    // One corner, 8 bytes, as the region messages carry it.
    struct Point
    {
        int32_t x = 0;
        int32_t y = 0;
    };

    uintptr_t hwnd = 0; // the window the region is shown in
    Point topLeft;
    Point bottomRight;
    int32_t value1 = 0; // the export's a and b, carried unchanged
    int32_t value2 = 0;
    uint8_t enable = 0; // 0 shows the whole picture again
    uint8_t reserved[3] = {};
    int32_t streamHandle = 0; // the session's stream handle, carried unchanged

    // The record of a region export's values for one window and stream.
    static DisplayRegion Of(uintptr_t hwnd, int x1, int y1, int x2, int y2, int a, int b, bool enable, int stream)
    {
        DisplayRegion region;
        region.hwnd = hwnd;
        region.topLeft = { x1, y1 };
        region.bottomRight = { x2, y2 };
        region.value1 = a;
        region.value2 = b;
        region.enable = enable ? 1 : 0;
        region.streamHandle = stream;
        return region;
    }
};

static_assert(sizeof(DisplayRegion::Point) == 8, "DisplayRegion::Point size");
