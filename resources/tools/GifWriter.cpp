/*
 * Encodes a list of images as one looping GIF, built completely in memory before the file is
 * opened. Write first brings the frames to one size and pixel format, then Palette counts their
 * colours to choose the global table. Each frame is then mapped to palette indices, compressed by
 * lzw through a BitWriter, and cut into the length-prefixed blocks the format asks for. The
 * palette must be built from the same converted frames that are later indexed, as only then do up
 * to 255 colours come out exactly.
 */
#include "GifWriter.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

const int kTransparent = 0;
const int kMinCodeSize = 8;

// Index 0 is transparent; the others hold the frames' most frequent colours
// (all of them when there are at most 255).
class Palette
{
public:
    // Frames must be in a 32-bit ARGB format, because the scan lines are read as QRgb. Pixels that
    // will turn transparent are not counted, so they take no table entry.
    explicit Palette(const QList<QImage> &frames)
    {
        std::unordered_map<QRgb, int> counts;
        for (const QImage &frame : frames) {
            for (int y = 0; y < frame.height(); ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
                for (int x = 0; x < frame.width(); ++x) {
                    if (qAlpha(line[x]) >= 128)
                        ++counts[line[x] & 0xFFFFFF];
                }
            }
        }
        std::vector<std::pair<int, QRgb>> byCount;
        for (const auto &entry : counts)
            byCount.emplace_back(entry.second, entry.first);
        // Equal counts are ordered by colour value, so the result does not depend on the hash
        // map's order.
        std::sort(byCount.begin(), byCount.end(),
            [](const auto &a, const auto &b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
        m_colors.push_back(0);
        for (size_t i = 0; i < byCount.size() && m_colors.size() < 256; ++i)
            m_colors.push_back(byCount[i].second);
        // Padded to the full 256 entries, because the file header announces a table of that size.
        m_colors.resize(256, 0);
    }

    QRgb Color(int index) const { return m_colors[static_cast<size_t>(index)]; }

    // Finds the nearest palette entry by squared RGB distance and remembers it, so the full search
    // runs once per distinct colour.
    int Index(QRgb pixel)
    {
        if (qAlpha(pixel) < 128)
            return kTransparent;
        const QRgb rgb = pixel & 0xFFFFFF;
        const auto cached = m_lookup.find(rgb);
        if (cached != m_lookup.end())
            return cached->second;
        int best = 1;
        int bestDistance = INT_MAX;
        // Starts at 1 so that an opaque black pixel never lands on the transparent entry, which is
        // stored as black too.
        for (int i = 1; i < 256; ++i) {
            const QRgb c = m_colors[static_cast<size_t>(i)];
            const int dr = qRed(c) - qRed(rgb), dg = qGreen(c) - qGreen(rgb), db = qBlue(c) - qBlue(rgb);
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        m_lookup[rgb] = best;
        return best;
    }

private:
    std::vector<QRgb> m_colors;
    std::unordered_map<QRgb, int> m_lookup;
};

class BitWriter
{
public:
    // Packs codes from the lowest bit up. Fewer than 8 bits stay behind after each call, so a
    // 12-bit code always fits the accumulator. Putting 256 in 9 bits emits byte 0 and keeps a
    // single 1 bit; putting 5 in 9 bits next emits 0x0B.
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
        // The last partial byte is filled up with zero bits.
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
    // The last code given out; the first table entry becomes 258.
    uint32_t maxCode = endCode;
    std::unordered_map<uint32_t, uint32_t> table;
    out.Put(clearCode, codeSize);
    // Code of the longest known run so far. Pixels 5, 5, 5 come out as 256, 5, 258, 257: the
    // second 5 creates entry 258 for the pair, which the rest then uses.
    uint32_t current = pixels.empty() ? 0 : pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        // Prefix code and next pixel in one key; codes stay below 4096, so 20 bits suffice and
        // keys cannot collide.
        const uint32_t key = (current << 8) | pixels[i];
        const auto found = table.find(key);
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        out.Put(current, codeSize);
        table[key] = ++maxCode;
        // The decoder adds each entry one code later than this table, so growing only when 512 has
        // been given out matches its switch to 10 bits.
        if (maxCode >= (1u << codeSize))
            ++codeSize;
        if (maxCode == 4095) {
            // The clear code still goes out at the old 12-bit width; only then does the size drop
            // back to 9.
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

// Little-endian, low 16 bits only; larger values are cut off.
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
    QList<QImage> images;
    // Frames of another size are stretched to the first one's, without keeping their proportions.
    for (const QImage &source : frames)
        images.append(source.convertToFormat(QImage::Format_ARGB32).scaled(w, h));
    Palette palette(images);
    QByteArray out("GIF89a");
    putWord(out, w);
    putWord(out, h);
    out.append(static_cast<char>(0xF7)); // global table of 256 entries
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 256; ++i) {
        const QRgb c = palette.Color(i);
        out.append(static_cast<char>(qRed(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qBlue(c)));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    putWord(out, 0); // loop for ever
    out.append('\0');

    for (const QImage &frame : images) {
        out.append("\x21\xF9\x04", 3);
        // Clearing each frame before the next keeps old pixels from showing through the
        // transparent ones.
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
                pixels.push_back(static_cast<uint8_t>(palette.Index(line[x])));
        }
        const std::vector<uint8_t> data = lzw(pixels);
        // A block's length must fit one byte, so 600 bytes become blocks of 255, 255 and 90; the
        // zero length after the loop ends the image data.
        for (size_t pos = 0; pos < data.size(); pos += 255) {
            const size_t n = std::min<size_t>(255, data.size() - pos);
            out.append(static_cast<char>(n));
            out.append(reinterpret_cast<const char *>(data.data() + pos), static_cast<int>(n));
        }
        out.append('\0');
    }
    out.append('\x3B');

    QFile file(path);
    // An empty frame list has returned before this point, so it leaves an existing file untouched.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(out) == out.size();
}
