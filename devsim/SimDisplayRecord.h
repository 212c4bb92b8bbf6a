// The factory display record of a simulated device (command 1012): what it
// answers until the client stores one. Every channel has a name, a title in
// the top-left corner, the date and time at the top right, one privacy mask
// and one OSD line at the bottom left; the device offers two resolutions,
// the first current. The record's channel counts are the device's.
#pragma once

#include "setvane_records.h"

#include <QByteArray>

#include <cstdio>
#include <cstring>

namespace simrecords {

struct Display
{
    static constexpr int kChannelBlocks = 24;
    static constexpr int kChannelBlockSize = 360;
    static constexpr int kNames = 23064;
    static constexpr int kOsdBlocks = 27536;
    static constexpr int kOsdBlockSize = 796;

    static void Put(QByteArray &r, int offset, int32_t value) { std::memcpy(r.data() + offset, &value, 4); }
    static void Text(QByteArray &r, int offset, int size, const char *text)
    {
        std::strncpy(r.data() + offset, text, size_t(size - 1));
    }
    // An area entry: left, top, right, bottom at 8..20, enable at 25.
    static void Area(QByteArray &r, int offset, int left, int top, int right, int bottom)
    {
        Put(r, offset + 8, left);
        Put(r, offset + 12, top);
        Put(r, offset + 16, right);
        Put(r, offset + 20, bottom);
        r[offset + 25] = 1;
    }

    static QByteArray Build(int analog, int digital)
    {
        QByteArray r(SETVANE_DISPLAY_CONFIG_SIZE, '\0');
        r[1] = 1; // OSD lines offered
        Put(r, 8, analog);
        Put(r, 12, digital);
        Put(r, 27160, 200); // transparency
        r[27167] = 1; // record status
        Put(r, 27180, 2);
        Text(r, 27184, 10, "1920*1080");
        Text(r, 27194, 10, "1280*720");
        Put(r, 27504, 1080);
        Put(r, 27508, 1920);
        char text[64];
        for (int c = 0; c < 64; ++c) {
            const int block = kChannelBlocks + kChannelBlockSize * c;
            Area(r, block, 1024, 4096, 2048, 6144); // mask 0
            Area(r, block + 224, 256, 256, 0, 0); // title
            Area(r, block + 252, 5120, 256, 0, 0); // date and time
            std::snprintf(text, sizeof text, "CAM %d", c + 1);
            Text(r, block + 280, 80, text);
            std::snprintf(text, sizeof text, "Channel%02d", c + 1);
            Text(r, kNames + 64 * c, 64, text);
            const int osd = kOsdBlocks + kOsdBlockSize * c;
            Put(r, osd + 8, 256);
            Put(r, osd + 12, 6400);
            r[osd + 24] = 1;
            r[osd + 25] = 1;
            std::snprintf(text, sizeof text, "Gate %d", c + 1);
            Text(r, osd + 28, 64, text);
        }
        return r;
    }
};

} // namespace simrecords
