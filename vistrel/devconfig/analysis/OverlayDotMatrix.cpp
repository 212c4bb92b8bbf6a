/*
 * Draws text lines into a 1-bit image, packs the pixels into a byte matrix and copies it into a
 * record. render gets the image and the widest line's width from drawLines, then walks the pixels
 * row by row; store writes the result where its caller points. The three share no state beyond the
 * Matrix passed between them.
 */
#include "OverlayDotMatrix.h"

#include "OverlayTextWidgets.h"
#include "core/VistrelLog.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace overlay_matrix {

namespace {

QFont matrixFont()
{
    QFont font(overlay_text::songFamily());
    font.setPixelSize(16);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// A text's width rounded up to whole bytes, within the image.
int byteWidth(const QFontMetrics &metrics, const QString &text)
{
    // An advance of 13 gives (13 + 7) / 8 * 8 = 16. The cap, 1536, is itself a multiple of 8, so
    // rows still end on a byte boundary.
    return std::min((metrics.horizontalAdvance(text) + 7) / 8 * 8, kMaxWidth);
}

} // namespace

QImage drawLines(const QStringList &lines, int *width)
{
    // An empty list still gets 24 rows, since a QImage of zero height is null and cannot be
    // painted on.
    QImage image(kImageWidth, kLineHeight * int(std::max<qsizetype>(lines.size(), 1)), QImage::Format_MonoLSB);
    image.setColorCount(2);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    QPainter painter(&image);
    painter.setFont(matrixFont());
    painter.setPen(Qt::black);
    const QFontMetrics metrics = painter.fontMetrics();
    int widest = 0;
    for (int j = 0; j < lines.size(); ++j) {
        const int w = byteWidth(metrics, lines.at(j));
        widest = std::max(widest, w);
        painter.drawText(QRect(0, kLineHeight * j, w, kLineHeight), Qt::AlignLeft | Qt::AlignTop, lines.at(j));
    }
    painter.end();
    if (width)
        *width = widest;
    return image;
}

Matrix render(const QStringList &lines)
{
    Matrix matrix;
    const QImage image = drawLines(lines, &matrix.width);
    matrix.height = image.height();
    matrix.bits = QByteArray(matrix.width * matrix.height / 8, '\0');
    char *bits = matrix.bits.data();
    int k = 0;
    int b = 0;
    const bool trace = lcVistrelDevConfig().isDebugEnabled();
    // A pixel is ink when all three components of its colour are below 200;
    // on the 1-bit image that is a property of its colour index.
    bool inkIndex[2];
    for (int i = 0; i < 2; ++i) {
        const QRgb colour = image.color(i);
        inkIndex[i] = qRed(colour) < 200 && qGreen(colour) < 200 && qBlue(colour) < 200;
    }
    for (int y = 0; y < matrix.height; ++y) {
        QByteArray row;
        if (trace)
            row = QByteArray(8, ' ');
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < matrix.width; ++x) {
            // Format_MonoLSB keeps the leftmost pixel in bit 0, the matrix in bit 7: x = 10 reads
            // bit 2 of line[1] and sets bit 5 of its output byte.
            const bool ink = inkIndex[(line[x >> 3] >> (x & 7)) & 1];
            if (ink)
                bits[k] = char(uint8_t(bits[k]) | (1u << (7 - b)));
            if (trace)
                row.append(ink ? '#' : ' ');
            // b and k run on across rows; the width is a multiple of 8, so a new row starts with b
            // at 0.
            if (++b == 8) {
                b = 0;
                ++k;
            }
        }
        if (trace)
            qCDebug(lcVistrelDevConfig).noquote() << row;
    }
    return matrix;
}

void store(char *record, int areaOffset, int room, const Matrix &matrix)
{
    if (!record)
        return;
    const int32_t width = matrix.width;
    const int32_t height = matrix.height;
    std::memcpy(record + areaOffset, &width, 4);
    std::memcpy(record + areaOffset + 4, &height, 4);
    // Four lines at full width need 1536 * 96 / 8 = 18432 bytes. Bytes of the area beyond n keep
    // their earlier contents.
    const int n = std::min(int(matrix.bits.size()), room);
    if (n > 0)
        std::memcpy(record + areaOffset + 8, matrix.bits.constData(), size_t(n));
}

} // namespace overlay_matrix
