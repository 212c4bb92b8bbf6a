#include "CPlaneScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace playcore;

namespace {

struct Plane
{
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> bytes;

    Plane(int w, int h, int s)
        : width(w)
        , height(h)
        , stride(s)
        , bytes(size_t(s) * size_t(h), 0xEE)
    { }
    uint8_t *row(int y) { return bytes.data() + size_t(y) * size_t(stride); }
    uint8_t at(int x, int y) const { return bytes[size_t(y) * size_t(stride) + size_t(x)]; }
};

// Noise with some structure, so a sample taken from the wrong place shows.
Plane Noise(int w, int h)
{
    Plane p(w, h, w); // no room past the rows: reading past one would show under the address checker
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            p.row(y)[x] = uint8_t((seed >> 16) ^ (x * 3 + y));
        }
    }
    return p;
}

Plane ScaleWith(CPlaneScaler &scaler, const Plane &source, QSize scaled, QSize padded)
{
    EXPECT_TRUE(scaler.Prepare(QSize(source.width, source.height), scaled, padded));
    Plane out(padded.width(), padded.height(), padded.width() + 7);
    scaler.Scale(source.bytes.data(), source.stride, out.bytes.data(), out.stride);
    return out;
}

} // namespace

// The vectorised loops give the bytes of the plain ones, shrinking to half,
// keeping the size, enlarging, at odd sizes and with padding; the padding
// repeats the last scaled column and row.
TEST(PlaneScaler, VectorisedAndPlainAgreeAndPaddingRepeatsTheEdge)
{
    const struct
    {
        QSize source, scaled, padded;
    } cases[] = {
        { { 320, 180 }, { 181, 94 }, { 192, 94 } },
        { { 320, 180 }, { 160, 90 }, { 160, 90 } },
        { { 160, 90 }, { 91, 47 }, { 96, 48 } },
        { { 321, 181 }, { 208, 112 }, { 208, 112 } },
        { { 320, 180 }, { 320, 180 }, { 320, 180 } },
        { { 181, 113 }, { 640, 361 }, { 640, 362 } },
        { { 2, 2 }, { 1, 1 }, { 16, 2 } },
        { { 37, 5 }, { 19, 3 }, { 32, 4 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height() << " to " << c.scaled.width()
                                        << "x" << c.scaled.height());
        const Plane source = Noise(c.source.width(), c.source.height());
        CPlaneScaler plain;
        plain.SetVectorised(false);
        const Plane expected = ScaleWith(plain, source, c.scaled, c.padded);
        CPlaneScaler fast;
        const Plane got = ScaleWith(fast, source, c.scaled, c.padded);
        int differing = 0;
        for (int y = 0; y < c.padded.height(); ++y) {
            for (int x = 0; x < c.padded.width(); ++x)
                differing += got.at(x, y) != expected.at(x, y);
        }
        EXPECT_EQ(differing, 0);
        const int lastX = c.scaled.width() - 1;
        const int lastY = c.scaled.height() - 1;
        for (int y = 0; y < c.padded.height(); ++y) {
            for (int x = 0; x < c.padded.width(); ++x) {
                if (x > lastX || y > lastY) {
                    ASSERT_EQ(got.at(x, y), got.at(std::min(x, lastX), std::min(y, lastY))) << x << "," << y;
                }
            }
        }
    }
}

// Exactly half the size: each sample is the rounded average of its source
// rows, then of the two columns of that blend (what the bilinear weights of
// one half give), vectorised or not, with the padding repeating the edge.
TEST(PlaneScaler, HalfTheSizeAveragesEachBlockOfFour)
{
    const struct
    {
        QSize source, padded;
    } cases[] = {
        { { 1920, 1080 }, { 960, 540 } },
        { { 960, 540 }, { 480, 270 } },
        { { 322, 182 }, { 176, 92 } },
        { { 2, 2 }, { 16, 2 } },
        { { 66, 10 }, { 33, 5 } },
    };
    for (const auto &c : cases) {
        const QSize scaled(c.source.width() / 2, c.source.height() / 2);
        SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height());
        const Plane source = Noise(c.source.width(), c.source.height());
        for (const bool vectorised : { false, true }) {
            CPlaneScaler scaler;
            scaler.SetVectorised(vectorised);
            const Plane got = ScaleWith(scaler, source, scaled, c.padded);
            int differing = 0;
            for (int y = 0; y < c.padded.height(); ++y) {
                for (int x = 0; x < c.padded.width(); ++x) {
                    const int sx = 2 * std::min(x, scaled.width() - 1);
                    const int sy = 2 * std::min(y, scaled.height() - 1);
                    const int left = (source.at(sx, sy) + source.at(sx, sy + 1) + 1) / 2;
                    const int right = (source.at(sx + 1, sy) + source.at(sx + 1, sy + 1) + 1) / 2;
                    differing += got.at(x, y) != (left + right + 1) / 2;
                }
            }
            EXPECT_EQ(differing, 0) << "vectorised " << vectorised;
        }
    }
}

// A ramp stays the ramp: every sample is the bilinear value at its centre
// on the source, within one level.
TEST(PlaneScaler, SamplesLieOnTheSourceRampAtTheirCentres)
{
    for (const QSize scaled : { QSize(181, 94), QSize(250, 170), QSize(400, 300) }) {
        SCOPED_TRACE(testing::Message() << scaled.width() << "x" << scaled.height());
        Plane source(320, 180, 320);
        for (int y = 0; y < 180; ++y) {
            for (int x = 0; x < 320; ++x)
                source.row(y)[x] = uint8_t((x * 200) / 319 / 2 + (y * 100) / 179);
        }
        CPlaneScaler scaler;
        const Plane out = ScaleWith(scaler, source, scaled, scaled);
        for (int y = 0; y < scaled.height(); y += 7) {
            for (int x = 0; x < scaled.width(); x += 5) {
                const double sx = std::clamp((x + 0.5) * 320 / scaled.width() - 0.5, 0.0, 319.0);
                const double sy = std::clamp((y + 0.5) * 180 / scaled.height() - 0.5, 0.0, 179.0);
                const int x0 = std::min(int(sx), 318);
                const int y0 = std::min(int(sy), 178);
                const double fx = sx - x0;
                const double fy = sy - y0;
                const double top = source.at(x0, y0) * (1 - fx) + source.at(x0 + 1, y0) * fx;
                const double bottom = source.at(x0, y0 + 1) * (1 - fx) + source.at(x0 + 1, y0 + 1) * fx;
                const double want = top * (1 - fy) + bottom * fy;
                ASSERT_NEAR(out.at(x, y), want, 1.5) << x << "," << y;
            }
        }
    }
}

// Below half the size samples would be skipped: another road takes it.
TEST(PlaneScaler, RefusesWhatItCannotScaleWell)
{
    CPlaneScaler scaler;
    EXPECT_FALSE(scaler.Prepare({ 320, 180 }, { 159, 90 }, { 160, 90 }));
    EXPECT_FALSE(scaler.Prepare({ 320, 180 }, { 160, 89 }, { 160, 90 }));
    EXPECT_FALSE(scaler.Prepare({ 1, 180 }, { 1, 180 }, { 16, 180 }));
    EXPECT_FALSE(scaler.Prepare({ 320, 180 }, { 200, 100 }, { 192, 100 })) << "padding narrower than the picture";
    EXPECT_FALSE(scaler.Prepare({ 320, 180 }, { 0, 100 }, { 16, 100 }));
    EXPECT_TRUE(scaler.Prepare({ 320, 180 }, { 160, 90 }, { 160, 90 }));
}
