/*
 * Builds each picture in layers over caller-supplied planes: background bands first, then the box,
 * then the two text lines, and last the fisheye mask, each overwriting what lies below. The
 * constructor computes the rows, the noise and the circle edges for one size; Paint only reads
 * them, so a picture depends on nothing but its arguments and the size. Band limits are rounded
 * down to even rows, because one chroma sample covers two rows and two columns of luma.
 */
#include "CTestPatternPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct Yuv
{
    uint8_t y, u, v;
};

// The usual bar colours, BT.601 limited range.
const Yuv kBars[8] = {
    { 235, 128, 128 }, // white
    { 210, 16, 146 }, // yellow
    { 170, 166, 16 }, // cyan
    { 145, 54, 34 }, // green
    { 106, 202, 222 }, // magenta
    { 81, 90, 240 }, // red
    { 41, 240, 110 }, // blue
    { 16, 128, 128 }, // black
};

const uint8_t kBlack = 16;
const uint8_t kWhite = 235;
const uint8_t kNeutral = 128;
// Grain of a mid grey: at the default rates an encoder codes it at a middling
// quantiser, as it would a camera's picture.
const int kNoiseMid = 125;
// Noise values run from 125 - 16 = 109 to 125 + 16 = 141.
const int kNoiseDepth = 16;

// 5x7 glyphs, one byte per row, bit 4 the leftmost column.
struct Glyph
{
    char c;
    uint8_t rows[7];
};

const Glyph kGlyphs[] = {
    { '0', { 0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E } },
    { '1', { 0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E } },
    { '2', { 0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F } },
    { '3', { 0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E } },
    { '4', { 0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02 } },
    { '5', { 0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E } },
    { '6', { 0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E } },
    { '7', { 0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08 } },
    { '8', { 0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E } },
    { '9', { 0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C } },
    { '-', { 0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00 } },
    { ':', { 0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00 } },
    { 'C', { 0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E } },
    { 'H', { 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11 } },
    { 'M', { 0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11 } },
    { 'S', { 0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E } },
};

// Returns null for a character without a glyph, the space included; DrawText then leaves that cell
// black.
const uint8_t *GlyphRows(char c)
{
    for (const Glyph &glyph : kGlyphs) {
        if (glyph.c == c)
            return glyph.rows;
    }
    return nullptr;
}

// A triangle wave: 0 up to span and back, one step per frame times speed.
int Bounce(int64_t frameIndex, int speed, int span)
{
    if (span <= 0)
        return 0;
    // With span 580 and speed 4 the period is 1160: frame 145 is at the far end (580), and frame
    // 200 gives 800, which folds back to 1160 - 800 = 360.
    const int64_t period = 2 * int64_t(span);
    const int64_t at = (frameIndex * speed) % period;
    return int(at <= span ? at : period - at);
}

// The first row of the noise band: below the bars and the stripes.
int NoiseTop(int height)
{
    // Dividing and multiplying by 2 makes the result even. For height 360 the bars end at row 240,
    // the stripes take 60 rows, and the noise starts at row 300. Paint repeats the barsEnd
    // formula, so the two must change together.
    const int barsEnd = height * 2 / 3 / 2 * 2;
    return std::min(height, barsEnd + std::max(2, height / 6 / 2 * 2));
}

// Where the noise band of a frame starts in the noise: far from the last
// frame's, so that no motion search finds it again.
size_t NoiseOffset(int64_t frameIndex, size_t span)
{
    // Multiplying and shifting scatter neighbouring indices, with unsigned arithmetic wrapping by
    // design. The same index gives the same offset again, so pictures are repeatable.
    uint64_t x = uint64_t(frameIndex) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return span > 0 ? size_t(x % span) : 0;
}

// Does no clipping: the caller must keep the rectangle inside the plane. For chroma, position and
// size are given in chroma samples, half the luma ones.
void FillRect(uint8_t *plane, int stride, int x, int y, int w, int h, uint8_t value)
{
    for (int row = y; row < y + h; ++row)
        std::memset(plane + std::ptrdiff_t(row) * stride + x, value, size_t(w));
}

} // namespace

CTestPatternPainter::CTestPatternPainter(int width, int height, bool fisheye)
    : m_width(width)
    , m_height(height)
    , m_fisheye(fisheye)
    , m_stripePeriod(32)
{
    m_barsY.resize(size_t(width));
    m_barsU.resize(size_t(width / 2));
    m_barsV.resize(size_t(width / 2));
    for (int x = 0; x < width; ++x)
        m_barsY[size_t(x)] = kBars[x * 8 / width].y;
    // Chroma rows have half as many samples, hence 16 instead of 8: at width 640 the second bar
    // starts at luma column 80 and chroma column 40.
    for (int x = 0; x < width / 2; ++x) {
        m_barsU[size_t(x)] = kBars[x * 16 / width].u;
        m_barsV[size_t(x)] = kBars[x * 16 / width].v;
    }

    // One period longer than the row, so a copy may start at any offset below m_stripePeriod
    // without running past the end.
    m_stripes.resize(size_t(width) + size_t(m_stripePeriod));
    const double pi = std::acos(-1.0);
    for (size_t x = 0; x < m_stripes.size(); ++x) {
        const double phase = 2.0 * pi * double(x % size_t(m_stripePeriod)) / m_stripePeriod;
        // The sine swings between 16 and 235, the limited-range black and white.
        m_stripes[x] = uint8_t(125.5 + 109.5 * std::sin(phase));
    }

    // Twice the band's size, so any offset below the band's size can be copied.
    const size_t band = size_t(width) * size_t(height - NoiseTop(height));
    m_noise.resize(2 * band + size_t(width));
    // Any start value but zero will do: shifts and XORs would keep a zero state at zero for good.
    // A fixed one gives equal noise to painters of equal size.
    uint32_t state = 0x9E3779B9u;
    for (uint8_t &value : m_noise) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        value = uint8_t(kNoiseMid - kNoiseDepth + int((state >> 8) % uint32_t(2 * kNoiseDepth + 1)));
    }

    if (fisheye) {
        // Rows the circle does not reach keep `width` on both sides, which makes ApplyFisheyeMask
        // blacken them whole.
        m_circleLeft.assign(size_t(height), width);
        m_circleRight.assign(size_t(height), width);
        const double radius = std::min(width, height) / 2.0;
        const double cx = width / 2.0;
        const double cy = height / 2.0;
        for (int row = 0; row < height; ++row) {
            // Measured from the middle of the row. At 640 x 360 the radius is 180: row 0 has dy
            // -179.5 and half about 13.4, so columns 307 to 332 stay visible.
            const double dy = row + 0.5 - cy;
            if (std::fabs(dy) >= radius)
                continue;
            const double half = std::sqrt(radius * radius - dy * dy);
            m_circleLeft[size_t(row)] = std::max(0, int(std::lround(cx - half)));
            m_circleRight[size_t(row)] = std::min(width, int(std::lround(cx + half)));
        }
    }
}

std::string CTestPatternPainter::ClockText(const privateframe::FrameTime &clock)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", clock.year, clock.month, clock.day, clock.hour,
        clock.minute, clock.second);
    return text;
}

// The planes must be writable and have the constructor's size, and frameIndex must not be
// negative, since it becomes an offset into the stored rows.
void CTestPatternPainter::Paint(
    const Planes &planes, int64_t frameIndex, const privateframe::FrameTime &clock, const std::string &label) const
{
    const int barsEnd = m_height * 2 / 3 / 2 * 2;
    const int stripesEnd = NoiseTop(m_height);
    const size_t band = size_t(m_width) * size_t(m_height - stripesEnd);
    // The span is what remains after one band, so the copy ends inside m_noise. At 640 x 360 the
    // band is 38400 bytes of 77440, and offsets stay below 39040.
    const uint8_t *noise = m_noise.data() + NoiseOffset(frameIndex, m_noise.size() - band);

    for (int row = 0; row < m_height; ++row) {
        uint8_t *y = planes.y + std::ptrdiff_t(row) * planes.yStride;
        if (row < barsEnd)
            std::memcpy(y, m_barsY.data(), size_t(m_width));
        else if (row < stripesEnd)
            std::memcpy(y, m_stripes.data() + (frameIndex * 2) % m_stripePeriod, size_t(m_width));
        else
            std::memcpy(y, noise + size_t(row - stripesEnd) * size_t(m_width), size_t(m_width));
    }
    for (int row = 0; row < m_height / 2; ++row) {
        uint8_t *u = planes.u + std::ptrdiff_t(row) * planes.uStride;
        uint8_t *v = planes.v + std::ptrdiff_t(row) * planes.vStride;
        // barsEnd is even, so the colour stops on the same picture row as the luma bars.
        if (row * 2 < barsEnd) {
            std::memcpy(u, m_barsU.data(), size_t(m_width / 2));
            std::memcpy(v, m_barsV.data(), size_t(m_width / 2));
        } else {
            std::memset(u, kNeutral, size_t(m_width / 2));
            std::memset(v, kNeutral, size_t(m_width / 2));
        }
    }

    // The bouncing box, kept on even coordinates so its chroma lines up.
    const int box = std::max(2, m_height / 6 / 2 * 2);
    // Rounding to even after the bounce lets the halved chroma position below hit the same pixels.
    const int boxX = Bounce(frameIndex, 4, m_width - box) / 2 * 2;
    const int boxY = Bounce(frameIndex, 3, m_height - box) / 2 * 2;
    FillRect(planes.y, planes.yStride, boxX, boxY, box, box, kBars[5].y);
    FillRect(planes.u, planes.uStride, boxX / 2, boxY / 2, box / 2, box / 2, kBars[5].u);
    FillRect(planes.v, planes.vStride, boxX / 2, boxY / 2, box / 2, box / 2, kBars[5].v);

    // One font dot is `scale` pixels square: 1 below height 360, 2 at 360, 6 at 1080.
    const int scale = std::max(1, m_height / 180);
    const int margin = 4 * scale;
    // On a fisheye picture the corner is masked, so the text moves near the centre. Ten cells to
    // the left is about half of the 19-character clock: x is 200 at width 640 and scale 2.
    const int x = m_fisheye ? m_width / 2 - 10 * 6 * scale : margin;
    const int y = m_fisheye ? m_height / 2 - 8 * scale : margin;
    DrawText(planes, std::max(0, x), std::max(0, y), scale, ClockText(clock));
    DrawText(planes, std::max(0, x), std::max(0, y) + 9 * scale, scale, label);

    // Has to come last, so that bars and box are cut off at the circle as well.
    if (m_fisheye)
        ApplyFisheyeMask(planes);
}

void CTestPatternPainter::DrawText(const Planes &planes, int x, int y, int scale, const std::string &text) const
{
    // A cell is five glyph columns and a gap; the box adds one dot on the left and one above and
    // below the seven rows. At scale 2 the clock takes 19 * 12 + 2 = 230 by 18 pixels.
    const int cell = 6 * scale;
    int width = int(text.size()) * cell + scale;
    int height = 9 * scale;
    // Clip the text box to the picture, on even coordinates for the chroma.
    x = x / 2 * 2;
    y = y / 2 * 2;
    width = std::min(width, m_width - x) / 2 * 2;
    height = std::min(height, m_height - y) / 2 * 2;
    if (width <= 0 || height <= 0)
        return;
    FillRect(planes.y, planes.yStride, x, y, width, height, kBlack);
    FillRect(planes.u, planes.uStride, x / 2, y / 2, width / 2, height / 2, kNeutral);
    FillRect(planes.v, planes.vStride, x / 2, y / 2, width / 2, height / 2, kNeutral);

    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t *rows = GlyphRows(text[i]);
        if (!rows)
            continue;
        const int left = x + scale + int(i) * cell;
        for (int gy = 0; gy < 7; ++gy) {
            for (int gx = 0; gx < 5; ++gx) {
                if (!(rows[gy] & (0x10 >> gx)))
                    continue;
                const int px = left + gx * scale;
                const int py = y + scale + gy * scale;
                // A dot that would cross the clipped box is dropped whole, which keeps FillRect
                // inside the planes.
                if (px + scale > x + width || py + scale > y + height)
                    continue;
                FillRect(planes.y, planes.yStride, px, py, scale, scale, kWhite);
            }
        }
    }
}

void CTestPatternPainter::ApplyFisheyeMask(const Planes &planes) const
{
    for (int row = 0; row < m_height; ++row) {
        uint8_t *y = planes.y + std::ptrdiff_t(row) * planes.yStride;
        const int left = m_circleLeft[size_t(row)];
        const int right = std::max(left, m_circleRight[size_t(row)]);
        std::memset(y, kBlack, size_t(std::min(left, m_width)));
        if (right < m_width)
            std::memset(y + right, kBlack, size_t(m_width - right));
        // Two luma rows share a chroma row, so the even row of each pair decides its edges.
        if (row % 2)
            continue;
        // The left edge rounds down and the right edge up, so a chroma sample that straddles the
        // circle keeps its colour: 307 and 333 become 153 and 167.
        const int cleft = std::min(left, m_width) / 2;
        const int cright = (right + 1) / 2;
        uint8_t *u = planes.u + std::ptrdiff_t(row / 2) * planes.uStride;
        uint8_t *v = planes.v + std::ptrdiff_t(row / 2) * planes.vStride;
        std::memset(u, kNeutral, size_t(cleft));
        std::memset(v, kNeutral, size_t(cleft));
        if (cright < m_width / 2) {
            std::memset(u + cright, kNeutral, size_t(m_width / 2 - cright));
            std::memset(v + cright, kNeutral, size_t(m_width / 2 - cright));
        }
    }
}
