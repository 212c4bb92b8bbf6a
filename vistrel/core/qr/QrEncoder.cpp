#include "QrEncoder.h"

#include <cstring>

namespace {

// Error correction codewords per block and number of blocks, by level
// (L, M, Q, H) and version (index 0 unused), as ISO/IEC 18004 tabulates them.
// The block division follows from these and the version's codeword count:
// the shorter blocks come first, the longer ones hold one more data codeword.
const signed char kEccPerBlock[4][41] = {
    { -1, 7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28, 28, 28, 30, 30, 26, 28, 30, 30,
        30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30 },
    { -1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26, 26, 28, 28, 28, 28, 28, 28,
        28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28 },
    { -1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30, 28, 30, 30, 30, 30, 28, 30,
        30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30 },
    { -1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28, 30, 24, 30, 30, 30, 30, 30,
        30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30 },
};
const signed char kBlockCount[4][41] = {
    { -1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8, 8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18,
        19, 19, 20, 21, 22, 24, 25 },
    { -1, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16, 17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31,
        33, 35, 37, 38, 40, 43, 45, 47, 49 },
    { -1, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20, 23, 23, 25, 27, 29, 34, 34, 35, 38, 40,
        43, 45, 48, 51, 53, 56, 59, 62, 65, 68 },
    { -1, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25, 25, 34, 30, 32, 35, 37, 40, 42, 45, 48,
        51, 54, 57, 60, 63, 66, 70, 74, 77, 81 },
};

// Character count indicator widths by mode and version group.
const int kCountBits[4][3] = { { 10, 12, 14 }, { 9, 11, 13 }, { 8, 16, 16 }, { 8, 10, 12 } };
const int kModeIndicator[4] = { 0x1, 0x2, 0x4, 0x8 };
const int kGroupFirst[3] = { 1, 10, 27 };
const int kGroupLast[3] = { 9, 26, 40 };
const int kMaxStreamBits = QrEncoder::MaxDataCodewords * 8;

// GF(256) over x^8 + x^4 + x^3 + x^2 + 1.
struct GaloisTables
{
    unsigned char exp[512];
    unsigned char log[256];
    GaloisTables()
    {
        int value = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = static_cast<unsigned char>(value);
            log[value] = static_cast<unsigned char>(i);
            value <<= 1;
            if (value & 0x100)
                value ^= 0x11D;
        }
        for (int i = 255; i < 512; ++i)
            exp[i] = exp[i - 255];
        log[0] = 0;
    }
};

const GaloisTables &galois()
{
    static const GaloisTables tables;
    return tables;
}

int totalCodewords(int version)
{
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int alignments = version / 7 + 2;
        modules -= (25 * alignments - 10) * alignments - 55;
        if (version >= 7)
            modules -= 36;
    }
    return modules / 8;
}

int dataCodewords(int level, int version)
{
    return totalCodewords(version) - kEccPerBlock[level][version] * kBlockCount[level][version];
}

// Centre coordinates of the alignment patterns, 6 included; returns their count.
int alignmentCentres(int version, int *centres)
{
    if (version == 1)
        return 0;
    const int count = version / 7 + 2;
    const int size = version * 4 + 17;
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    centres[0] = 6;
    for (int i = count - 1, position = size - 7; i >= 1; --i, position -= step)
        centres[i] = position;
    return count;
}

int alphanumericValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    switch (c) {
    case ' ':
        return 36;
    case '$':
        return 37;
    case '%':
        return 38;
    case '*':
        return 39;
    case '+':
        return 40;
    case '-':
        return 41;
    case '.':
        return 42;
    case '/':
        return 43;
    case ':':
        return 44;
    default:
        return -1;
    }
}

bool isShiftJisPair(unsigned char first, unsigned char second)
{
    if (!((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xEB)) || second < 0x40)
        return false;
    if (first == 0x9F && second > 0xFC)
        return false;
    if (first == 0xEB && second >= 0xC0)
        return false;
    return true;
}

} // namespace

bool QrEncoder::encode(
    int level, int version, bool autoExtent, int maskNo, const unsigned char *text, int length, bool shiftJis)
{
    m_level = level;
    m_maskNo = maskNo;
    // Out-of-range arguments would index past the tables.
    if (!text || level < 0 || level > 3 || version < 0 || version > MaxVersion || maskNo < -1 || maskNo > 7)
        return false;
    if (length < 1)
        length = static_cast<int>(std::strlen(reinterpret_cast<const char *>(text)));
    if (length < 1 || length > MaxTextLength)
        return false;

    int group = version <= 9 ? 0 : version <= 26 ? 1 : 2;
    int found = 0;
    for (; group < 3 && found == 0; ++group) {
        classify(text, length, shiftJis);
        mergeNumericAlphanumeric(group);
        mergeBytes(group);
        buildStream(text, group);
        if (m_dataBits < 0)
            continue;
        const int needed = (m_dataBits + 7) / 8;
        for (int v = kGroupFirst[group]; v <= kGroupLast[group]; ++v) {
            if (dataCodewords(level, v) >= needed) {
                found = v;
                break;
            }
        }
    }
    if (found == 0)
        return false;
    if (version == 0 || version < found) {
        if (version != 0 && !autoExtent)
            return false;
        m_version = found;
    } else {
        m_version = version;
    }

    padCodewords(dataCodewords(level, m_version));
    interleave();
    m_symbolSize = m_version * 4 + 17;
    std::memset(m_modules, 0, sizeof(m_modules));
    placeFunctionPatterns();
    placeCodewords();

    if (maskNo < 0) {
        int best = 0;
        int bestScore = -1;
        for (int mask = 0; mask < 8; ++mask) {
            applyMask(mask);
            placeFormat(mask);
            const int score = penaltyScore();
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                best = mask;
            }
        }
        m_maskNo = best;
    }
    applyMask(m_maskNo);
    placeFormat(m_maskNo);

    for (int x = 0; x < m_symbolSize; ++x) {
        for (int y = 0; y < m_symbolSize; ++y)
            m_modules[x][y] = isDark(x, y) ? 1 : 0;
    }
    return true;
}

void QrEncoder::classify(const unsigned char *text, int length, bool shiftJis)
{
    m_segmentCount = 0;
    for (int i = 0; i < length;) {
        int mode = Byte;
        int used = 1;
        if (shiftJis && i + 1 < length && isShiftJisPair(text[i], text[i + 1])) {
            mode = Kanji;
            used = 2;
        } else if (text[i] >= '0' && text[i] <= '9') {
            mode = Numeric;
        } else if (alphanumericValue(text[i]) >= 0) {
            mode = Alphanumeric;
        }
        if (m_segmentCount > 0 && m_segmentModes[m_segmentCount - 1] == mode) {
            m_segmentLengths[m_segmentCount - 1] += used;
        } else {
            m_segmentModes[m_segmentCount] = static_cast<unsigned char>(mode);
            m_segmentLengths[m_segmentCount] = used;
            ++m_segmentCount;
        }
        i += used;
    }
}

int QrEncoder::segmentCost(int mode, int length, int group) const
{
    int bits = 4 + kCountBits[mode][group];
    switch (mode) {
    case Numeric:
        bits += 10 * (length / 3) + (length % 3 == 1 ? 4 : length % 3 == 2 ? 7 : 0);
        break;
    case Alphanumeric:
        bits += 11 * (length / 2) + 6 * (length % 2);
        break;
    case Byte:
        bits += 8 * length;
        break;
    default:
        bits += 13 * (length / 2);
        break;
    }
    return bits;
}

void QrEncoder::removeSegment(int index)
{
    for (int j = index; j < m_segmentCount - 1; ++j) {
        m_segmentModes[j] = m_segmentModes[j + 1];
        m_segmentLengths[j] = m_segmentLengths[j + 1];
    }
    --m_segmentCount;
}

void QrEncoder::mergeNumericAlphanumeric(int group)
{
    unsigned char *mode = m_segmentModes;
    int *n = m_segmentLengths;
    int i = 0;
    while (i < m_segmentCount - 1) {
        const bool pair = (mode[i] == Numeric && mode[i + 1] == Alphanumeric)
            || (mode[i] == Alphanumeric && mode[i + 1] == Numeric);
        if (!pair) {
            ++i;
            continue;
        }
        const int merged = segmentCost(Alphanumeric, n[i] + n[i + 1], group);
        if (merged >= segmentCost(mode[i], n[i], group) + segmentCost(mode[i + 1], n[i + 1], group)) {
            ++i;
            continue;
        }
        int previous = 0;
        if (i >= 1 && mode[i - 1] == Byte) {
            previous = segmentCost(Byte, n[i - 1] + n[i], group) + segmentCost(mode[i + 1], n[i + 1], group);
            if (previous > segmentCost(Byte, n[i - 1], group) + merged)
                previous = 0;
        }
        int next = 0;
        if (i + 2 < m_segmentCount && mode[i + 2] == Byte) {
            next = segmentCost(mode[i], n[i], group) + segmentCost(Byte, n[i + 1] + n[i + 2], group);
            if (next > segmentCost(Byte, n[i + 2], group) + merged)
                next = 0;
        }
        if (previous != 0 && (next == 0 || previous < next)) {
            n[i - 1] += n[i];
            removeSegment(i);
        } else if (next != 0) {
            mode[i + 1] = Byte;
            n[i + 1] += n[i + 2];
            removeSegment(i + 2);
        } else {
            if (i + 2 < m_segmentCount && mode[i + 2] == Alphanumeric) {
                n[i + 1] += n[i + 2];
                removeSegment(i + 2);
            }
            mode[i] = Alphanumeric;
            n[i] += n[i + 1];
            removeSegment(i + 1);
            if (i >= 1 && mode[i - 1] == Alphanumeric) {
                n[i - 1] += n[i];
                removeSegment(i);
            }
        }
    }
}

void QrEncoder::mergeBytes(int group)
{
    unsigned char *mode = m_segmentModes;
    int *n = m_segmentLengths;
    const int header = kCountBits[Byte][group] + 4;
    int i = 0;
    while (i < m_segmentCount - 1) {
        const int separate = segmentCost(mode[i], n[i], group) + segmentCost(mode[i + 1], n[i + 1], group);
        int joined = segmentCost(Byte, n[i] + n[i + 1], group);
        if (i >= 1 && mode[i - 1] == Byte)
            joined -= header;
        if (i + 2 < m_segmentCount && mode[i + 2] == Byte)
            joined -= header;
        if (joined >= separate) {
            ++i;
            continue;
        }
        if (i >= 1 && mode[i - 1] == Byte) {
            n[i - 1] += n[i];
            removeSegment(i);
            --i;
        }
        if (i + 2 < m_segmentCount && mode[i + 2] == Byte) {
            n[i + 1] += n[i + 2];
            removeSegment(i + 2);
        }
        mode[i] = Byte;
        n[i] += n[i + 1];
        removeSegment(i + 1);
        if (i > 0)
            --i;
    }
}

void QrEncoder::putBits(int value, int bits)
{
    if (m_dataBits < 0)
        return;
    if (m_dataBits + bits > kMaxStreamBits) {
        m_dataBits = -1;
        return;
    }
    for (int b = bits - 1; b >= 0; --b) {
        const int index = m_dataBits >> 3;
        if ((m_dataBits & 7) == 0)
            m_dataCodewords[index] = 0;
        if ((value >> b) & 1)
            m_dataCodewords[index] |= static_cast<unsigned char>(0x80 >> (m_dataBits & 7));
        ++m_dataBits;
    }
}

void QrEncoder::buildStream(const unsigned char *text, int group)
{
    m_dataBits = 0;
    int position = 0;
    for (int s = 0; s < m_segmentCount && m_dataBits >= 0; ++s) {
        const int mode = m_segmentModes[s];
        const int n = m_segmentLengths[s];
        const unsigned char *p = text + position;
        position += n;
        putBits(kModeIndicator[mode], 4);
        putBits(mode == Kanji ? n / 2 : n, kCountBits[mode][group]);
        switch (mode) {
        case Numeric:
            for (int i = 0; i < n; i += 3) {
                const int digits = n - i < 3 ? n - i : 3;
                int value = 0;
                for (int d = 0; d < digits; ++d)
                    value = value * 10 + (p[i + d] - '0');
                putBits(value, digits == 3 ? 10 : digits == 2 ? 7 : 4);
            }
            break;
        case Alphanumeric:
            for (int i = 0; i < n; i += 2) {
                if (n - i >= 2)
                    putBits(45 * alphanumericValue(p[i]) + alphanumericValue(p[i + 1]), 11);
                else
                    putBits(alphanumericValue(p[i]), 6);
            }
            break;
        case Byte:
            for (int i = 0; i < n; ++i)
                putBits(p[i], 8);
            break;
        default:
            for (int i = 0; i + 1 < n; i += 2) {
                int value = (p[i] << 8) | p[i + 1];
                value -= value <= 0x9FFC ? 0x8140 : 0xC140;
                putBits((value >> 8) * 0xC0 + (value & 0xFF), 13);
            }
            break;
        }
    }
}

void QrEncoder::padCodewords(int capacity)
{
    int terminator = capacity * 8 - m_dataBits;
    if (terminator > 4)
        terminator = 4;
    if (terminator > 0)
        putBits(0, terminator);
    if (m_dataBits & 7)
        putBits(0, 8 - (m_dataBits & 7));
    for (int i = m_dataBits / 8, k = 0; i < capacity; ++i, ++k)
        m_dataCodewords[i] = k % 2 == 0 ? 0xEC : 0x11;
}

void QrEncoder::interleave()
{
    const GaloisTables &gf = galois();
    const int blocks = kBlockCount[m_level][m_version];
    const int ecc = kEccPerBlock[m_level][m_version];
    m_totalCodewords = totalCodewords(m_version);
    const int shortBlocks = blocks - m_totalCodewords % blocks;
    const int shortData = m_totalCodewords / blocks - ecc;

    // Generator polynomial of degree ecc, coefficients highest first, as
    // values: product of (x - a^i), i = 0 .. ecc - 1.
    std::memset(m_generator, 0, sizeof(m_generator));
    m_generator[0] = 1;
    for (int i = 0; i < ecc; ++i) {
        for (int j = i + 1; j >= 1; --j) {
            const unsigned char g = m_generator[j - 1];
            m_generator[j] ^= g ? gf.exp[gf.log[g] + i] : 0;
        }
    }

    int dataOffset = 0;
    for (int b = 0; b < blocks; ++b) {
        const int dataLength = shortData + (b < shortBlocks ? 0 : 1);
        const unsigned char *data = m_dataCodewords + dataOffset;
        // Remainder of data(x) * x^ecc divided by the generator.
        std::memset(m_blockWork, 0, sizeof(m_blockWork));
        for (int i = 0; i < dataLength; ++i) {
            const unsigned char factor = data[i] ^ m_blockWork[0];
            std::memmove(m_blockWork, m_blockWork + 1, static_cast<size_t>(ecc - 1));
            m_blockWork[ecc - 1] = 0;
            if (factor) {
                for (int j = 0; j < ecc; ++j) {
                    const unsigned char g = m_generator[j + 1];
                    if (g)
                        m_blockWork[j] ^= gf.exp[gf.log[g] + gf.log[factor]];
                }
            }
        }
        // Data column by column over the blocks, then the check codewords.
        for (int k = 0; k < dataLength; ++k) {
            int index;
            if (k < shortData)
                index = k * blocks + b;
            else
                index = shortData * blocks + (b - shortBlocks);
            m_finalCodewords[index] = data[k];
        }
        const int dataTotal = shortData * blocks + (blocks - shortBlocks);
        for (int k = 0; k < ecc; ++k)
            m_finalCodewords[dataTotal + k * blocks + b] = m_blockWork[k];
        dataOffset += dataLength;
    }
}

void QrEncoder::setFunction(int x, int y, bool dark)
{
    m_modules[x][y] = static_cast<unsigned char>(0x20 | (dark ? 0x10 : 0));
}

bool QrEncoder::isDark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_symbolSize || y >= m_symbolSize)
        return false;
    return (m_modules[x][y] & 0x11) != 0;
}

void QrEncoder::placeFinder(int cx, int cy)
{
    // The 7 x 7 pattern with its light separator, clipped at the edges.
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const int x = cx + dx;
            const int y = cy + dy;
            if (x < 0 || y < 0 || x >= m_symbolSize || y >= m_symbolSize)
                continue;
            const int ring = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
            setFunction(x, y, ring != 2 && ring != 4);
        }
    }
}

void QrEncoder::placeAlignment(int cx, int cy)
{
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const int ring = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy) ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
            setFunction(cx + dx, cy + dy, ring != 1);
        }
    }
}

void QrEncoder::placeFunctionPatterns()
{
    const int size = m_symbolSize;
    placeFinder(3, 3);
    placeFinder(size - 4, 3);
    placeFinder(3, size - 4);

    // Format areas (written per mask later) and the dark module.
    for (int i = 0; i <= 8; ++i) {
        if (!(m_modules[8][i] & 0x20))
            setFunction(8, i, false);
        if (!(m_modules[i][8] & 0x20))
            setFunction(i, 8, false);
    }
    for (int i = 0; i < 8; ++i) {
        setFunction(size - 1 - i, 8, false);
        setFunction(8, size - 1 - i, false);
    }
    setFunction(8, size - 8, true);

    if (m_version >= 7) {
        int remainder = m_version;
        for (int i = 0; i < 12; ++i)
            remainder = (remainder << 1) ^ ((remainder >> 11) * 0x1F25);
        const long bits = static_cast<long>(m_version) << 12 | remainder;
        for (int i = 0; i < 18; ++i) {
            const bool dark = ((bits >> i) & 1) != 0;
            const int a = size - 11 + i % 3;
            const int b = i / 3;
            setFunction(a, b, dark);
            setFunction(b, a, dark);
        }
    }

    int centres[7];
    const int count = alignmentCentres(m_version, centres);
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            if (!(m_modules[centres[i]][centres[j]] & 0x20))
                placeAlignment(centres[i], centres[j]);
        }
    }

    for (int i = 8; i < size - 8; ++i) {
        setFunction(6, i, i % 2 == 0);
        setFunction(i, 6, i % 2 == 0);
    }
}

void QrEncoder::placeCodewords()
{
    const int size = m_symbolSize;
    const int totalBits = m_totalCodewords * 8;
    int bit = 0;
    for (int right = size - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int vert = 0; vert < size; ++vert) {
            const int y = upward ? size - 1 - vert : vert;
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                if (m_modules[x][y] & 0x20)
                    continue;
                if (bit < totalBits && ((m_finalCodewords[bit >> 3] >> (7 - (bit & 7))) & 1))
                    m_modules[x][y] = 0x02;
                else
                    m_modules[x][y] = 0;
                ++bit;
            }
        }
    }
}

void QrEncoder::applyMask(int mask)
{
    for (int x = 0; x < m_symbolSize; ++x) {
        for (int y = 0; y < m_symbolSize; ++y) {
            unsigned char &module = m_modules[x][y];
            if (module & 0x20)
                continue;
            const int i = y;
            const int j = x;
            bool flip = false;
            switch (mask) {
            case 0:
                flip = (i + j) % 2 == 0;
                break;
            case 1:
                flip = i % 2 == 0;
                break;
            case 2:
                flip = j % 3 == 0;
                break;
            case 3:
                flip = (i + j) % 3 == 0;
                break;
            case 4:
                flip = (i / 2 + j / 3) % 2 == 0;
                break;
            case 5:
                flip = (i * j) % 2 + (i * j) % 3 == 0;
                break;
            case 6:
                flip = ((i * j) % 2 + (i * j) % 3) % 2 == 0;
                break;
            default:
                flip = ((i * j) % 3 + (i + j) % 2) % 2 == 0;
                break;
            }
            const bool dataBit = (module & 0x02) != 0;
            module = static_cast<unsigned char>((module & 0x02) | ((dataBit != flip) ? 0x01 : 0));
        }
    }
}

void QrEncoder::placeFormat(int mask)
{
    static const int levelBits[4] = { 1, 0, 3, 2 };
    const int data = levelBits[m_level & 3] << 3 | mask;
    int remainder = data;
    for (int i = 0; i < 10; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
    const int bits = ((data << 10) | remainder) ^ 0x5412;
    const int size = m_symbolSize;
    for (int i = 0; i <= 5; ++i)
        setFunction(8, i, (bits >> i) & 1);
    setFunction(8, 7, (bits >> 6) & 1);
    setFunction(8, 8, (bits >> 7) & 1);
    setFunction(7, 8, (bits >> 8) & 1);
    for (int i = 9; i < 15; ++i)
        setFunction(14 - i, 8, (bits >> i) & 1);
    for (int i = 0; i < 8; ++i)
        setFunction(size - 1 - i, 8, (bits >> i) & 1);
    for (int i = 8; i < 15; ++i)
        setFunction(8, size - 15 + i, (bits >> i) & 1);
    setFunction(8, size - 8, true);
}

int QrEncoder::penaltyScore() const
{
    const int size = m_symbolSize;
    int score = 0;
    // Rows (line 0) and columns (line 1).
    for (int line = 0; line < 2; ++line) {
        for (int a = 0; a < size; ++a) {
            auto dark = [&](int b) { return line == 0 ? isDark(b, a) : isDark(a, b); };
            int run = 1;
            for (int b = 1; b <= size; ++b) {
                if (b < size && dark(b) == dark(b - 1)) {
                    ++run;
                    continue;
                }
                if (run >= 5)
                    score += run - 2;
                run = 1;
            }
            for (int p = 0; p + 6 < size; ++p) {
                if (!(dark(p) && !dark(p + 1) && dark(p + 2) && dark(p + 3) && dark(p + 4) && !dark(p + 5)
                        && dark(p + 6)))
                    continue;
                if (dark(p - 1) || dark(p + 7))
                    continue;
                const bool before = !dark(p - 2) && !dark(p - 3) && !dark(p - 4);
                const bool after = !dark(p + 8) && !dark(p + 9) && !dark(p + 10);
                if (before || after)
                    score += 40;
            }
        }
    }
    int light = 0;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            const bool d = isDark(x, y);
            if (!d)
                ++light;
            if (x + 1 < size && y + 1 < size && d == isDark(x + 1, y) && d == isDark(x, y + 1)
                && d == isDark(x + 1, y + 1))
                score += 3;
        }
    }
    const int q = (100 * light) / (size * size);
    const int off = q > 50 ? q - 50 : 50 - q;
    score += 10 * (off / 5);
    return score;
}
