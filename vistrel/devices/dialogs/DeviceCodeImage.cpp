/*
 * Unpacks hexadecimal words into module bits and paints them as overlapping squares, giving up
 * with a null image on unusable input.
 */
#include "DeviceCodeImage.h"

#include <QPainter>

#include <vector>

namespace DeviceCodeImage {

int neededDigits(int modules)
{
    // For 21 modules: 441 bits, 14 words, 2 + 112 = 114 digits.
    const int bits = modules * modules;
    return 2 + (bits + 31) / 32 * 8;
}

QImage draw(int modules, const QByteArray &codeText)
{
    if (modules < 1 || modules > kMaxModules || codeText.size() < neededDigits(modules))
        return QImage();
    const int words = (modules * modules + 31) / 32;
    std::vector<quint32> bits(static_cast<size_t>(words), 0);
    for (int w = 0; w < words; ++w) {
        bool ok = false;
        bits[static_cast<size_t>(w)] = codeText.mid(2 + w * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return QImage();
    }
    const int side = 3 * modules + 6;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            const int k = y * modules + x;
            const bool set = (bits[static_cast<size_t>(k / 32)] >> (k % 32)) & 1u;
            // Squares are 4 wide at a pitch of 3, so each later one overwrites the shared edge;
            // the painting order decides its colour.
            painter.fillRect(3 + 3 * x, 3 + 3 * y, 4, 4, set ? Qt::black : Qt::white);
        }
    }
    return image;
}

} // namespace DeviceCodeImage
