/*
 * Paints an encoded symbol at five pixels per module on white, or returns a null image for a size
 * out of range.
 */
#include "QrSymbolImage.h"

#include "core/qr/QrEncoder.h"

QImage qrSymbolImage(const QrEncoder &encoder)
{
    const int modules = encoder.m_symbolSize;
    if (modules < 21 || modules > QrEncoder::MaxSize)
        return QImage();
    // For 21 modules: 116 pixels, with 5 white before the symbol and 6 after.
    const int width = 5 * modules + 11;
    QImage image(width, width, QImage::Format_RGB888);
    image.fill(Qt::white);
    for (int row = 5; row < 5 * modules + 5; ++row) {
        uchar *line = image.scanLine(row);
        for (int column = 5; column < 5 * modules + 5; ++column) {
            // Indexed column first; pixels 5 to 9 map to module 0.
            if (encoder.m_modules[column / 5 - 1][row / 5 - 1]) {
                uchar *pixel = line + 3 * column;
                pixel[0] = pixel[1] = pixel[2] = 0;
            }
        }
    }
    return image;
}
