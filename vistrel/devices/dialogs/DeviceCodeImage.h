// The picture of a QR code a device hands over as its module count and a
// text of hexadecimal words of module bits (the text's first two characters
// are skipped; each 8 digits are one 32-bit word, most significant byte
// first; module (x, y) is bit y * n + x, counted from the least significant
// bit of word k / 32). Each module is a 4 x 4 square at (3 + 3x, 3 + 3y), so
// the picture is 3n + 6 pixels square with a white margin.
#pragma once

#include <QByteArray>
#include <QImage>

namespace DeviceCodeImage {

// The largest module count a QR code symbol has.
constexpr int kMaxModules = 177;

// Hex digits a code of n modules needs: 2 skipped + whole words of bits.
int neededDigits(int modules);

// The picture, or a null image when the count is outside 1 to kMaxModules or
// the text is too short or holds a non-hexadecimal digit in the part read.
QImage draw(int modules, const QByteArray &codeText);

} // namespace DeviceCodeImage
