// Pictures of a decoded frame at its own size: 24-bit BMP (in memory or as a
// file) and JPEG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVFrame;

namespace playcore {

enum class PictureFormat {
    Bmp,
    Jpeg,
};

class CPictureWriter
{
public:
    // The whole BMP file (14-byte file head, 40-byte information head, rows
    // bottom up, each padded to 4 bytes).
    static bool ToBmp(const AVFrame *picture, std::vector<uint8_t> &out);
    static bool Write(const AVFrame *picture, const std::string &path, PictureFormat format);
};

} // namespace playcore
