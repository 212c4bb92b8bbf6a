/*
 * Turns a decoded picture into a BMP held in memory, or into a BMP or JPEG on disk. Both routes
 * start from the 24-bit RGB image that CFrameScaler makes at the picture's own size; the BMP bytes
 * are laid out by hand, while the JPEG is left to Qt.
 */
#include "CPictureWriter.h"

#include "CFrameScaler.h"

#include <QImage>

#include <cstdio>
#include <cstring>

namespace playcore {

namespace {

// Low byte first, as BMP numbers are stored; the caller must have sized `out` beforehand.
void Put16(std::vector<uint8_t> &out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t> &out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

} // namespace

bool CPictureWriter::ToBmp(const AVFrame *picture, std::vector<uint8_t> &out)
{
    QImage rgb;
    if (!CFrameScaler::ToRgb24(picture, rgb))
        return false;
    const uint32_t width = uint32_t(rgb.width());
    const uint32_t height = uint32_t(rgb.height());
    // Rounds up to a multiple of 4: a width of 5 needs 15 bytes and gets 16.
    const uint32_t row = (width * 3 + 3) & ~3u;
    const uint32_t imageSize = row * height;
    const uint32_t headSize = 14 + 40;
    // Zero filling also supplies the row padding and the header fields not set below.
    out.assign(headSize + imageSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, headSize + imageSize);
    Put32(out, 10, headSize);
    Put32(out, 14, 40);
    Put32(out, 18, width);
    Put32(out, 22, height); // positive: bottom-up rows
    Put16(out, 26, 1);
    Put16(out, 28, 24);
    Put32(out, 30, 0); // no compression
    Put32(out, 34, imageSize);
    Put32(out, 38, 2835); // 72 dpi
    Put32(out, 42, 2835);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t *src = rgb.constScanLine(int(height - 1 - y));
        uint8_t *dst = out.data() + headSize + size_t(y) * row;
        for (uint32_t x = 0; x < width; ++x) {
            // Red and blue swap places, because BMP stores blue first.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return true;
}

bool CPictureWriter::Write(const AVFrame *picture, const std::string &path, PictureFormat format)
{
    if (format == PictureFormat::Jpeg) {
        QImage rgb;
        if (!CFrameScaler::ToRgb24(picture, rgb))
            return false;
        return rgb.save(QString::fromLocal8Bit(path.c_str()), "JPG", 90);
    }
    std::vector<uint8_t> bmp;
    if (!ToBmp(picture, bmp))
        return false;
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bmp.data(), 1, bmp.size(), file) == bmp.size();
    // Buffered bytes may fail to reach the disk until the close, so both results count, and a
    // partial file is removed.
    if (std::fclose(file) != 0 || !written) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

} // namespace playcore
