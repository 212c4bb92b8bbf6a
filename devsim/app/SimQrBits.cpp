/*
 * Builds a QR-like picture from a text and packs its modules into hexadecimal words. Answer takes
 * the side length from Modules, then walks the square row by row and picks finder, timing or
 * text-derived modules. The same text gives the same picture, since the generator is seeded from
 * its UTF-8 bytes alone.
 */
#include "SimQrBits.h"

#include <QByteArray>

#include <algorithm>
#include <cstdlib>

#include <vector>

namespace simqr {

namespace {

bool FinderModule(int x, int y, int n)
{
    // Works on the larger of the two distances from the centre (3, 3): 0 and 1 are the dark core,
    // 2 the light ring, 3 the dark border.
    const auto ring = [](int dx, int dy) {
        const int d = std::max(std::abs(dx - 3), std::abs(dy - 3));
        return d != 2 && d <= 3;
    };
    if (x < 7 && y < 7)
        return ring(x, y);
    if (x >= n - 7 && y < 7)
        return ring(x - (n - 7), y);
    if (x < 7 && y >= n - 7)
        return ring(x, y - (n - 7));
    return false;
}

bool InFinderZone(int x, int y, int n)
{
    return (x < 8 && y < 8) || (x >= n - 8 && y < 8) || (x < 8 && y >= n - 8);
}

} // namespace

int Modules(const QString &text)
{
    // Counts UTF-8 bytes, not characters: 20 bytes give version 2 and 25 modules, and from 624
    // bytes on it stays at 40 and 177.
    const int version = std::min(40, 1 + static_cast<int>(text.toUtf8().size()) / 16);
    return 17 + 4 * version;
}

QJsonObject Answer(const QString &text)
{
    if (text.isEmpty())
        return QJsonObject { { "size", 0 }, { "code", QString() } };
    const int n = Modules(text);
    std::vector<quint32> words(static_cast<size_t>((n * n + 31) / 32), 0);
    // Data modules from the text through a small LCG, so each text has its own picture.
    quint32 state = 2166136261u;
    for (const char c : text.toUtf8())
        state = (state ^ static_cast<quint8>(c)) * 16777619u;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            bool dark = false;
            if (InFinderZone(x, y, n)) {
                dark = FinderModule(x, y, n);
            } else if (x == 6 || y == 6) {
                dark = ((x + y) % 2) == 0;
            } else {
                state = state * 1664525u + 1013904223u;
                // A high bit is used because the low bits of such a generator repeat quickly; the
                // lowest one just alternates.
                dark = (state >> 28) & 1u;
            }
            if (dark) {
                const int k = y * n + x;
                words[static_cast<size_t>(k / 32)] |= 1u << (k % 32);
            }
        }
    }
    QByteArray code = "0x";
    for (const quint32 word : words)
        code += QByteArray::number(word, 16).rightJustified(8, '0').toUpper();
    return QJsonObject { { "size", n }, { "code", QString::fromLatin1(code) } };
}

} // namespace simqr
