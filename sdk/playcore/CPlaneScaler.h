// Bilinear scaling of one 8-bit picture plane, for the display of live
// pictures: each output sample blends the two nearest source rows, then the
// two nearest columns of that blend, with 6-bit weights. Shrinking below half
// the size would skip source samples; the caller takes another road then.
//
// The output may be wider and taller than the scaled picture (a converter that
// works in whole blocks wants whole blocks): those columns and rows repeat the
// last scaled ones. The tables are made once per geometry and reused.
//
// With SSSE3 the row blend goes 16 samples at a time and the column blend 8 at
// a time from one 16-byte load; the plain loops give the same bytes. Exactly
// half the size (a 1920x1080 picture in a 960x540 window) takes a shorter
// road to the same bytes: averages of each 2x2 block, 16 at a time.
#pragma once

#include <QSize>

#include <cstdint>
#include <vector>

namespace playcore {

class CPlaneScaler
{
public:
    CPlaneScaler();

    // `source` to `scaled`, written into a plane of `padded` (at least
    // `scaled`). False for a source narrower or lower than 2 samples, a
    // scaled size of less than half the source, or an empty size.
    bool Prepare(const QSize &source, const QSize &scaled, const QSize &padded);
    static bool Fits(const QSize &source, const QSize &scaled);

    // The prepared geometry: `padded` samples of each of `padded` rows.
    void Scale(const uint8_t *source, int sourceStride, uint8_t *target, int targetStride);
    // Output rows `first` to `first + count - 1` only, into the rows of
    // `target` from its first: a picture done in strips gives the bytes of
    // one done whole.
    void ScaleRows(const uint8_t *source, int sourceStride, uint8_t *target, int targetStride, int first, int count);

    // Off: the plain loops only (the vectorised ones are taken when the
    // processor has them).
    void SetVectorised(bool on) { m_vectorised = on && Ssse3(); }
    static bool Ssse3();

private:
    struct Taps
    {
        std::vector<int32_t> index; // the first of the two source samples
        std::vector<uint8_t> weight; // of the second, 0..64
    };
    static Taps MakeTaps(int source, int scaled, int padded);
    void BlendRows(const uint8_t *a, const uint8_t *b, int weight, uint8_t *out) const;
    void BlendColumns(const uint8_t *row, uint8_t *out) const;
    // Half the size: rows `a` and `b` into one output row, with its padding.
    void HalveRow(const uint8_t *a, const uint8_t *b, uint8_t *out) const;

    QSize m_source;
    QSize m_scaled;
    QSize m_padded;
    Taps m_columns;
    Taps m_rows;
    // Per block of 8 output columns: the first source column it reads, the
    // shuffle picking each output's two samples out of 16 bytes from there,
    // and the pairs of weights; `m_blockFits` is 0 where 16 bytes do not cover
    // the block (the plain loop does it then).
    std::vector<int32_t> m_blockBase;
    std::vector<uint8_t> m_blockShuffle;
    std::vector<uint8_t> m_blockWeights;
    std::vector<uint8_t> m_blockFits;
    // One blended source row and room for a 16-byte load past its end.
    std::vector<uint8_t> m_row;
    bool m_vectorised = false;
    bool m_halves = false; // exactly half the size both ways
};

} // namespace playcore
