#include "GifWriter.h"

#include <QFile>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

const int kTransparent = 0;
const int kMinCodeSize = 8;

// Index 0 is transparent; 1..216 the colour cube.
int cubeIndex(QRgb pixel)
{
    if (qAlpha(pixel) < 128)
        return kTransparent;
    auto level = [](int v) { return (v * 5 + 127) / 255; };
    return 1 + level(qRed(pixel)) * 36 + level(qGreen(pixel)) * 6 + level(qBlue(pixel));
}

class BitWriter
{
public:
    void Put(uint32_t code, int bits)
    {
        m_acc |= code << m_count;
        m_count += bits;
        while (m_count >= 8) {
            m_bytes.push_back(static_cast<uint8_t>(m_acc & 0xFF));
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    std::vector<uint8_t> Finish()
    {
        if (m_count > 0)
            m_bytes.push_back(static_cast<uint8_t>(m_acc & 0xFF));
        m_acc = 0;
        m_count = 0;
        return m_bytes;
    }

private:
    uint32_t m_acc = 0;
    int m_count = 0;
    std::vector<uint8_t> m_bytes;
};

// Variable-length LZW as GIF decoders expect it: the code size grows when
// the next code reaches the current size's limit, a clear code restarts the
// table when it is full.
std::vector<uint8_t> lzw(const std::vector<uint8_t> &pixels)
{
    const uint32_t clearCode = 1u << kMinCodeSize;
    const uint32_t endCode = clearCode + 1;
    BitWriter out;
    int codeSize = kMinCodeSize + 1;
    uint32_t maxCode = endCode;
    std::unordered_map<uint32_t, uint32_t> table;
    out.Put(clearCode, codeSize);
    uint32_t current = pixels.empty() ? 0 : pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const uint32_t key = (current << 8) | pixels[i];
        const auto found = table.find(key);
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        out.Put(current, codeSize);
        table[key] = ++maxCode;
        if (maxCode >= (1u << codeSize))
            ++codeSize;
        if (maxCode == 4095) {
            out.Put(clearCode, codeSize);
            table.clear();
            codeSize = kMinCodeSize + 1;
            maxCode = endCode;
        }
        current = pixels[i];
    }
    out.Put(current, codeSize);
    out.Put(endCode, codeSize);
    return out.Finish();
}

void putWord(QByteArray &out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

} // namespace

bool GifWriter::Write(const QString &path, const QList<QImage> &frames, int delayCs)
{
    if (frames.isEmpty())
        return false;
    const int w = frames.first().width();
    const int h = frames.first().height();
    QByteArray out("GIF89a");
    putWord(out, w);
    putWord(out, h);
    out.append(static_cast<char>(0xF7)); // global table of 256 entries
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 256; ++i) {
        int r = 0, g = 0, b = 0;
        if (i >= 1 && i <= 216) {
            const int c = i - 1;
            r = c / 36 * 51;
            g = c / 6 % 6 * 51;
            b = c % 6 * 51;
        }
        out.append(static_cast<char>(r));
        out.append(static_cast<char>(g));
        out.append(static_cast<char>(b));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    putWord(out, 0); // loop for ever
    out.append('\0');

    for (const QImage &source : frames) {
        const QImage frame = source.convertToFormat(QImage::Format_ARGB32).scaled(w, h);
        out.append("\x21\xF9\x04", 3);
        out.append(static_cast<char>((2 << 2) | 1)); // restore to background, transparent index set
        putWord(out, delayCs);
        out.append(static_cast<char>(kTransparent));
        out.append('\0');
        out.append('\x2C');
        putWord(out, 0);
        putWord(out, 0);
        putWord(out, w);
        putWord(out, h);
        out.append('\0');
        out.append(static_cast<char>(kMinCodeSize));
        std::vector<uint8_t> pixels;
        pixels.reserve(static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
            for (int x = 0; x < w; ++x)
                pixels.push_back(static_cast<uint8_t>(cubeIndex(line[x])));
        }
        const std::vector<uint8_t> data = lzw(pixels);
        for (size_t pos = 0; pos < data.size(); pos += 255) {
            const size_t n = std::min<size_t>(255, data.size() - pos);
            out.append(static_cast<char>(n));
            out.append(reinterpret_cast<const char *>(data.data() + pos), static_cast<int>(n));
        }
        out.append('\0');
    }
    out.append('\x3B');

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(out) == out.size();
}
