// The 1-bit dot matrices of the overlay texts that a display record carries
// beside the texts, so a device without the glyphs can draw them: rows top to
// bottom, width / 8 bytes a row without gaps, the leftmost pixel in bit 7, 1
// for a text pixel. The texts are drawn unantialiased in the Song face at 16
// pixels on a 1540-pixel-wide white 1-bit image, 24 rows a line.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QStringList>

namespace overlay_matrix {

constexpr int kImageWidth = 1540;
constexpr int kLineHeight = 24;
// The widest matrix the image holds in whole bytes.
constexpr int kMaxWidth = kImageWidth / 8 * 8;

struct Matrix
{
    int width = 0;
    int height = 0;
    QByteArray bits; // width * height / 8 bytes
};

// The lines drawn from rows 0, 24, 48, ...: the image the matrix is read from.
QImage drawLines(const QStringList &lines, int *width);
// One line 24 rows high (the title); four lines 96 rows high (the OSD text).
Matrix render(const QStringList &lines);
// Width, height and bits into the area at areaOffset of the record (width at
// 0, height at 4, bits from 8); never more than room bytes of bits.
void store(char *record, int areaOffset, int room, const Matrix &matrix);

} // namespace overlay_matrix
