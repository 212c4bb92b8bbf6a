/*
 * Scales one 8-bit plane with tables that Prepare builds once for a geometry: for each output
 * column and row, a first source sample and the weight of the one after it. ScaleRows then blends
 * two source rows into the scratch row m_row and blends that row's columns into the output; an
 * exact halving goes through HalveRow instead. Prepare must succeed before scaling does anything.
 * The vectorised steps handle whole blocks, and plain loops finish what is left. Because m_row is
 * shared by the calls, one object serves one thread at a time.
 */
#include "CPlaneScaler.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define PLAYCORE_X86 1
#include <immintrin.h>
#endif

namespace playcore {

namespace {

// Two weights add up to 64, so a weighted sum is at most 255 * 64 + 32 = 16352 and fits a signed
// 16-bit lane.
constexpr int kOne = 64; // weights are sixty-fourths
constexpr int kHalf = kOne / 2;
constexpr int kBlock = 8; // output columns of one vectorised step
constexpr int kLoad = 16; // bytes one vectorised load reads

// Rounds to nearest, halves upwards: 10 and 20 at weight 16 give (480 + 320 + 32) >> 6 = 13.
inline uint8_t Blend(int a, int b, int weight)
{
    return uint8_t((a * (kOne - weight) + b * weight + kHalf) >> 6);
}

#ifdef PLAYCORE_X86
// Interleaves the two rows so that each 16-bit lane holds a sample of `a` and the one of `b` below
// it, then multiplies and adds the pair in one instruction. Returns how many samples were done, a
// multiple of 16; the caller blends the rest.
__attribute__((target("ssse3"))) int BlendRowsSsse3(const uint8_t *a, const uint8_t *b, int weight, uint8_t *out, int n)
{
    // The low byte weighs `a` and the high byte weighs `b`, matching the order in which the
    // unpacking places them.
    const __m128i weights = _mm_set1_epi16(int16_t((weight << 8) | (kOne - weight)));
    const __m128i half = _mm_set1_epi16(kHalf);
    int i = 0;
    for (; i + kLoad <= n; i += kLoad) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
        const __m128i lo
            = _mm_srli_epi16(_mm_add_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(va, vb), weights), half), 6);
        const __m128i hi
            = _mm_srli_epi16(_mm_add_epi16(_mm_maddubs_epi16(_mm_unpackhi_epi8(va, vb), weights), half), 6);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(lo, hi));
    }
    return i;
}

// Half the size: each output sample is the average of its two source rows,
// then of that row's two columns, rounded up at each step as the blends
// are. 16 output samples from 32 of each row; returns the samples done.
__attribute__((target("ssse3"))) int HalveRowSsse3(const uint8_t *a, const uint8_t *b, uint8_t *out, int n)
{
    const __m128i low = _mm_set1_epi16(0x00FF);
    int i = 0;
    for (; i + kLoad <= n; i += kLoad) {
        const __m128i r0 = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + 2 * i)),
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 2 * i)));
        const __m128i r1 = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + 2 * i + kLoad)),
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 2 * i + kLoad)));
        // Masking takes the even columns and shifting takes the odd ones, so each 16-bit average
        // joins two neighbouring columns.
        const __m128i v0 = _mm_avg_epu16(_mm_and_si128(r0, low), _mm_srli_epi16(r0, 8));
        const __m128i v1 = _mm_avg_epu16(_mm_and_si128(r1, low), _mm_srli_epi16(r1, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(v0, v1));
    }
    return i;
}

// Makes 8 output samples from 16 bytes at `row`: the shuffle puts each output's two source samples
// side by side, and the weights lie in the same pair order. All 16 bytes are read even if the
// block needs fewer, so they must be readable.
__attribute__((target("ssse3"))) void BlendBlockSsse3(
    const uint8_t *row, const uint8_t *shuffle, const uint8_t *weights, uint8_t *out)
{
    const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row));
    const __m128i pairs = _mm_shuffle_epi8(samples, _mm_loadu_si128(reinterpret_cast<const __m128i *>(shuffle)));
    const __m128i sums = _mm_maddubs_epi16(pairs, _mm_loadu_si128(reinterpret_cast<const __m128i *>(weights)));
    const __m128i values = _mm_srli_epi16(_mm_add_epi16(sums, _mm_set1_epi16(kHalf)), 6);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(values, values));
}
#endif

} // namespace

CPlaneScaler::CPlaneScaler()
    : m_vectorised(Ssse3())
{ }

bool CPlaneScaler::Ssse3()
{
#ifdef PLAYCORE_X86
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
#else
    return false;
#endif
}

// Each output blends a sample with the next one, hence at least 2 source samples each way. A
// source width of 1920 fits a scaled width of 960 but not 959.
bool CPlaneScaler::Fits(const QSize &source, const QSize &scaled)
{
    return source.width() >= 2 && source.height() >= 2 && scaled.width() > 0 && scaled.height() > 0
        && scaled.width() * 2 >= source.width() && scaled.height() * 2 >= source.height();
}

// Enlarging 2 samples to 4 shows both ends: output 0 lands at 16 - 32 = -16 and is raised to 0,
// while output 3 lands at 112 - 32 = 80, past the last pair, and becomes index 0 with weight 64,
// which is the last sample alone.
CPlaneScaler::Taps CPlaneScaler::MakeTaps(int source, int scaled, int padded)
{
    Taps taps;
    taps.index.resize(size_t(padded));
    taps.weight.resize(size_t(padded));
    for (int x = 0; x < padded; ++x) {
        // Positions in the padding reuse the last scaled sample's entry, which is what repeats it.
        const int at = std::min(x, scaled - 1);
        // The centre of output sample `at` on the source, in sixty-fourths.
        int64_t p = (int64_t(2 * at + 1) * source * kOne) / (int64_t(2) * scaled) - kHalf;
        p = std::max<int64_t>(p, 0);
        int index = int(p / kOne);
        int weight = int(p % kOne);
        // Keeps index + 1 inside the source while still giving the last sample in full.
        if (index >= source - 1) {
            index = source - 2;
            weight = kOne;
        }
        taps.index[size_t(x)] = index;
        taps.weight[size_t(x)] = uint8_t(weight);
    }
    return taps;
}

// A refused geometry leaves the earlier tables in place, so the caller must heed the result before
// scaling.
bool CPlaneScaler::Prepare(const QSize &source, const QSize &scaled, const QSize &padded)
{
    if (!Fits(source, scaled) || padded.width() < scaled.width() || padded.height() < scaled.height())
        return false;
    if (m_source == source && m_scaled == scaled && m_padded == padded)
        return true;
    m_columns = MakeTaps(source.width(), scaled.width(), padded.width());
    m_rows = MakeTaps(source.height(), scaled.height(), padded.height());
    const int blocks = (padded.width() + kBlock - 1) / kBlock;
    m_blockBase.assign(size_t(blocks), 0);
    m_blockShuffle.assign(size_t(blocks) * kLoad, 0);
    m_blockWeights.assign(size_t(blocks) * kLoad, 0);
    m_blockFits.assign(size_t(blocks), 0);
    for (int k = 0; k < blocks; ++k) {
        const int first = k * kBlock;
        if (first + kBlock > padded.width())
            continue; // a part block: the plain loop
        const int base = m_columns.index[size_t(first)];
        bool fits = true;
        for (int j = 0; j < kBlock && fits; ++j) {
            const int left = m_columns.index[size_t(first + j)] - base;
            const int weight = m_columns.weight[size_t(first + j)];
            // The second sample of a pair must lie within the 16 bytes loaded. At half the size
            // the columns start at 0, 2 and so on to 14, and 14 + 1 = 15 just fits. After a misfit
            // the loop ends and the unfinished entries stay unused.
            fits = left + 1 < kLoad;
            m_blockShuffle[size_t(k * kLoad + 2 * j)] = uint8_t(left);
            m_blockShuffle[size_t(k * kLoad + 2 * j + 1)] = uint8_t(left + 1);
            m_blockWeights[size_t(k * kLoad + 2 * j)] = uint8_t(kOne - weight);
            m_blockWeights[size_t(k * kLoad + 2 * j + 1)] = uint8_t(weight);
        }
        m_blockBase[size_t(k)] = base;
        m_blockFits[size_t(k)] = fits ? 1 : 0;
    }
    // A block may start as late as source width - 2 and still load 16 bytes, so the row needs this
    // tail.
    m_row.assign(size_t(source.width()) + kLoad, 0);
    // Exactly half the size puts every output sample midway between two
    // source rows and two source columns: plain averages give its bytes.
    m_halves = source.width() == 2 * scaled.width() && source.height() == 2 * scaled.height();
    m_source = source;
    m_scaled = scaled;
    m_padded = padded;
    return true;
}

void CPlaneScaler::BlendRows(const uint8_t *a, const uint8_t *b, int weight, uint8_t *out) const
{
    const int n = m_source.width();
    // Weight 0 means the upper row unchanged, so a copy gives the same bytes as blending.
    if (weight == 0) {
        std::memcpy(out, a, size_t(n));
        return;
    }
    int i = 0;
#ifdef PLAYCORE_X86
    if (m_vectorised)
        i = BlendRowsSsse3(a, b, weight, out, n);
#endif
    for (; i < n; ++i)
        out[i] = Blend(a[i], b[i], weight);
}

// Takes `row` as BlendRows left it, at source width, and fills the padded output width. Blocks
// marked as not fitting, and a part block at the end, use the plain loop.
void CPlaneScaler::BlendColumns(const uint8_t *row, uint8_t *out) const
{
    const int n = m_padded.width();
    const int32_t *index = m_columns.index.data();
    const uint8_t *weight = m_columns.weight.data();
    for (int k = 0, first = 0; first < n; ++k, first += kBlock) {
#ifdef PLAYCORE_X86
        if (m_vectorised && m_blockFits[size_t(k)]) {
            BlendBlockSsse3(row + m_blockBase[size_t(k)], &m_blockShuffle[size_t(k) * kLoad],
                &m_blockWeights[size_t(k) * kLoad], out + first);
            continue;
        }
#endif
        const int last = std::min(first + kBlock, n);
        for (int x = first; x < last; ++x)
            out[x] = Blend(row[index[x]], row[index[x] + 1], weight[x]);
    }
}

void CPlaneScaler::HalveRow(const uint8_t *a, const uint8_t *b, uint8_t *out) const
{
    const int n = m_scaled.width();
    int i = 0;
#ifdef PLAYCORE_X86
    if (m_vectorised)
        i = HalveRowSsse3(a, b, out, n);
#endif
    for (; i < n; ++i) {
        // Rows are averaged before columns, with rounding at each step. A single 1 among three 0s
        // gives 1 and then 1, just as two blends at weight 32 do; one average of all four would
        // give 0.
        const int left = (a[2 * i] + b[2 * i] + 1) >> 1;
        const int right = (a[2 * i + 1] + b[2 * i + 1] + 1) >> 1;
        out[i] = uint8_t((left + right + 1) >> 1);
    }
    for (; i < m_padded.width(); ++i)
        out[i] = out[n - 1];
}

void CPlaneScaler::Scale(const uint8_t *source, int sourceStride, uint8_t *target, int targetStride)
{
    ScaleRows(source, sourceStride, target, targetStride, 0, m_padded.height());
}

// Rows are numbered over the padded output, while `target` points at where row `first` goes.
// Called before Prepare has succeeded, or with a range outside the padded height, it writes
// nothing.
void CPlaneScaler::ScaleRows(
    const uint8_t *source, int sourceStride, uint8_t *target, int targetStride, int first, int count)
{
    if (m_rows.index.empty() || first < 0 || count <= 0 || first + count > m_padded.height())
        return;
    if (m_halves) {
        for (int i = 0; i < count; ++i) {
            // The padding rows repeat the last scaled one.
            const int y = std::min(first + i, m_scaled.height() - 1);
            const uint8_t *a = source + ptrdiff_t(2 * y) * sourceStride;
            HalveRow(a, a + sourceStride, target + ptrdiff_t(i) * targetStride);
        }
        return;
    }
    uint8_t *row = m_row.data();
    int blended = -1; // the source row `row` holds, with weight 0
    for (int i = 0; i < count; ++i) {
        const int y = first + i;
        const int index = m_rows.index[size_t(y)];
        const int weight = m_rows.weight[size_t(y)];
        uint8_t *out = target + ptrdiff_t(i) * targetStride;
        // The test on `i` matters for strips: the first row of a call has no output row above it
        // in `target`, so it is computed even when it repeats the last row of the strip before.
        if (i > 0 && index == m_rows.index[size_t(y - 1)] && weight == m_rows.weight[size_t(y - 1)]) {
            // A repeated row (enlarging, or the padding): the row above again.
            std::memcpy(out, out - targetStride, size_t(m_padded.width()));
            continue;
        }
        if (weight != 0 || blended != index) {
            const uint8_t *a = source + ptrdiff_t(index) * sourceStride;
            BlendRows(a, a + sourceStride, weight, row);
            blended = weight == 0 ? index : -1;
        }
        BlendColumns(row, out);
    }
}

} // namespace playcore
