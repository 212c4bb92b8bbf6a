/*
 * Has zbar read a symbol from a grey picture, so the encoder is judged by an independent reader.
 * DecodeSymbol draws the module matrix and hands the pixels to DecodeGrey, which also serves
 * callers that bring their own picture. No state is kept between calls. An unreadable picture
 * gives an empty string, the same as a symbol without data would.
 */
#include "QrTestSupport.h"

#include <zbar.h>

#include <vector>

std::string DecodeGrey(const unsigned char *pixels, int width, int height)
{
    zbar::ImageScanner scanner;
    // Everything is switched off first, then QR Code alone is switched on; the reverse order would
    // disable it again.
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // Bytes as they are, not converted to a text encoding.
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    zbar::Image image(static_cast<unsigned>(width), static_cast<unsigned>(height), "Y800", pixels,
        static_cast<unsigned long>(width) * static_cast<unsigned long>(height));
    if (scanner.scan(image) <= 0)
        return std::string();
    for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol) {
        if (symbol->get_type() == zbar::ZBAR_QRCODE)
            return symbol->get_data();
    }
    return std::string();
}

std::string DecodeSymbol(const QrEncoder &encoder)
{
    const int scale = 4;
    const int quiet = 4;
    const int size = encoder.m_symbolSize;
    const int width = (size + 2 * quiet) * scale;
    // The picture starts out light, so only dark modules are painted and the quiet zone needs no
    // drawing. For 21 modules the side is (21 + 8) * 4 = 116 pixels.
    std::vector<unsigned char> pixels(size_t(width) * size_t(width), 255);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!encoder.m_modules[x][y])
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                for (int dx = 0; dx < scale; ++dx)
                    pixels[size_t((y + quiet) * scale + dy) * size_t(width) + size_t((x + quiet) * scale + dx)] = 0;
            }
        }
    }
    return DecodeGrey(pixels.data(), width, width);
}
