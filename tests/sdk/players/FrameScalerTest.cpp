#include "CFrameScaler.h"
#include "CPlaneScaler.h"

#include <QImage>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace playcore;

namespace {

struct FrameFree
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

// A 320x180 4:2:0 picture: red on the left half, blue on the right.
FramePtr TwoColours()
{
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 320;
    frame->height = 180;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 320; ++x)
            frame->data[0][y * frame->linesize[0] + x] = x < 160 ? 81 : 41;
    }
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 160; ++x) {
            frame->data[1][y * frame->linesize[1] + x] = x < 80 ? 90 : 240;
            frame->data[2][y * frame->linesize[2] + x] = x < 80 ? 240 : 110;
        }
    }
    return frame;
}

bool IsRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

bool IsBlue(QRgb c)
{
    return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60;
}

double MeanLuma(const QImage &image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    }
    return sum / (image.width() * image.height());
}

} // namespace

// Shrinking, enlarging and keeping the size, to widths of whole 16-pixel
// blocks and even heights (scaled in the picture's planes, then converted)
// and to others (one pass): each window shows the same picture, both halves
// in their colours up to the middle and out to the last column.
TEST(FrameScaler, EveryTargetSizeShowsTheSamePicture)
{
    const FramePtr picture = TwoColours();
    ASSERT_TRUE(picture);
    const QSize sizes[]
        = { { 176, 112 }, { 180, 112 }, { 181, 113 }, { 206, 116 }, { 320, 180 }, { 640, 360 }, { 641, 361 } };
    CFrameScaler scaler;
    for (const QSize &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        QImage image(size, QImage::Format_RGB32);
        ASSERT_TRUE(scaler.Scale(picture.get(), QRect(), ColorAdjust(), false, image));
        const int w = size.width();
        const int edge = std::max(3, w / 40); // the colours meet over a few pixels when enlarged
        for (int y : { 0, size.height() / 2, size.height() - 1 }) {
            for (int x : { 0, w / 2 - edge })
                EXPECT_TRUE(IsRed(image.pixel(x, y))) << x << " " << std::hex << image.pixel(x, y);
            for (int x : { w / 2 + edge, w - 2, w - 1 })
                EXPECT_TRUE(IsBlue(image.pixel(x, y))) << x << " " << std::hex << image.pixel(x, y);
        }
    }
}

// A display region shown at its own size: every width gets its last columns
// (and, under the address checker, nothing is written past the picture).
TEST(FrameScaler, RegionAtItsOwnSizeFillsEveryColumn)
{
    const FramePtr picture = TwoColours();
    ASSERT_TRUE(picture);
    CFrameScaler scaler;
    for (int width : { 176, 180, 184, 190 }) {
        SCOPED_TRACE(width);
        QImage image(width, 180, QImage::Format_RGB32);
        image.fill(Qt::green);
        ASSERT_TRUE(scaler.Scale(picture.get(), QRect(320 - width, 0, width, 180), ColorAdjust(), false, image));
        for (int y : { 0, 179 })
            EXPECT_TRUE(IsBlue(image.pixel(width - 1, y))) << std::hex << image.pixel(width - 1, y);
    }
}

// Brightness rides along on both roads; a display region of the right half
// shows only blue; a full-range picture is read as full range.
TEST(FrameScaler, ColourRegionAndRangeOnBothRoads)
{
    const FramePtr picture = TwoColours();
    ASSERT_TRUE(picture);
    for (const QSize &size : { QSize(176, 112), QSize(181, 113) }) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        CFrameScaler scaler;
        QImage normal(size, QImage::Format_RGB32);
        QImage bright(size, QImage::Format_RGB32);
        ASSERT_TRUE(scaler.Scale(picture.get(), QRect(), ColorAdjust(), false, normal));
        ColorAdjust up;
        up.brightness = 128;
        ASSERT_TRUE(scaler.Scale(picture.get(), QRect(), up, false, bright));
        EXPECT_GT(MeanLuma(bright), MeanLuma(normal) + 40);

        QImage right(size, QImage::Format_RGB32);
        ASSERT_TRUE(scaler.Scale(picture.get(), QRect(160, 0, 160, 180), ColorAdjust(), false, right));
        for (int x : { 0, size.width() / 2, size.width() - 1 })
            EXPECT_TRUE(IsBlue(right.pixel(x, size.height() / 2))) << x;
    }

    // Full-range luma 0 stays black; read as limited range it would not.
    FramePtr dark(av_frame_alloc());
    dark->format = AV_PIX_FMT_YUVJ420P;
    dark->width = 320;
    dark->height = 180;
    ASSERT_GE(av_frame_get_buffer(dark.get(), 0), 0);
    for (int p = 0; p < 3; ++p) {
        const int rows = p ? 90 : 180;
        for (int y = 0; y < rows; ++y)
            std::memset(dark->data[p] + y * dark->linesize[p], p ? 128 : 16, size_t(p ? 160 : 320));
    }
    CFrameScaler scaler;
    QImage image(176, 112, QImage::Format_RGB32);
    ASSERT_TRUE(scaler.Scale(dark.get(), QRect(), ColorAdjust(), false, image));
    EXPECT_GT(qGray(image.pixel(88, 56)), 10); // 16 of 255 in full range is not black
}

namespace {

// A 4:2:0 picture of noise with some structure.
FramePtr NoisePicture(int width, int height)
{
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    uint32_t seed = 99;
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane ? (width + 1) / 2 : width;
        const int h = plane ? (height + 1) / 2 : height;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                frame->data[plane][y * frame->linesize[plane] + x] = uint8_t((seed >> 16) ^ (x + 2 * y));
            }
        }
    }
    return frame;
}

// The display-quality road done in one piece: every plane scaled whole to
// the padded size, converted whole, the window's part copied out.
QImage WholeReference(const AVFrame *picture, const QSize &dst)
{
    const QSize source(picture->width, picture->height);
    const QSize padded((dst.width() + 15) / 16 * 16, (dst.height() + 1) / 2 * 2);
    FramePtr planes(av_frame_alloc());
    planes->format = AV_PIX_FMT_YUV420P;
    planes->width = padded.width();
    planes->height = padded.height();
    EXPECT_EQ(av_frame_get_buffer(planes.get(), 0), 0);
    CPlaneScaler luma;
    CPlaneScaler chroma;
    EXPECT_TRUE(luma.Prepare(source, dst, padded));
    EXPECT_TRUE(chroma.Prepare(QSize((source.width() + 1) / 2, (source.height() + 1) / 2),
        QSize((dst.width() + 1) / 2, (dst.height() + 1) / 2), QSize(padded.width() / 2, padded.height() / 2)));
    luma.Scale(picture->data[0], picture->linesize[0], planes->data[0], planes->linesize[0]);
    chroma.Scale(picture->data[1], picture->linesize[1], planes->data[1], planes->linesize[1]);
    chroma.Scale(picture->data[2], picture->linesize[2], planes->data[2], planes->linesize[2]);
    QImage whole(padded, QImage::Format_RGB32);
    SwsContext *context = sws_getContext(padded.width(), padded.height(), AV_PIX_FMT_YUV420P, padded.width(),
        padded.height(), AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    uint8_t *out[4] = { whole.bits(), nullptr, nullptr, nullptr };
    int outStrides[4] = { int(whole.bytesPerLine()), 0, 0, 0 };
    sws_scale(context, planes->data, planes->linesize, 0, padded.height(), out, outStrides);
    sws_freeContext(context);
    return whole.copy(QRect(QPoint(0, 0), dst));
}

} // namespace

// Scaled and converted 16 rows at a time, a picture has the bytes of one done
// in one piece: halved, enlarged, at sizes of whole blocks and not, with the
// last strip short, and the scaler reused for another size.
TEST(FrameScaler, StripsGiveThePictureDoneWhole)
{
    const struct
    {
        QSize source, dst;
    } cases[] = {
        { { 1920, 1080 }, { 960, 540 } },
        { { 320, 180 }, { 360, 225 } },
        { { 320, 180 }, { 180, 101 } },
        { { 704, 576 }, { 480, 300 } },
        { { 320, 180 }, { 640, 360 } },
    };
    CFrameScaler scaler;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height() << " to " << c.dst.width()
                                        << "x" << c.dst.height());
        const FramePtr picture = NoisePicture(c.source.width(), c.source.height());
        ASSERT_TRUE(picture);
        QImage got(c.dst, QImage::Format_RGB32);
        got.fill(Qt::magenta);
        ASSERT_TRUE(scaler.Scale(picture.get(), QRect(), ColorAdjust(), false, got));
        const QImage want = WholeReference(picture.get(), c.dst);
        int differing = 0;
        for (int y = 0; y < c.dst.height(); ++y)
            differing += std::memcmp(got.constScanLine(y), want.constScanLine(y), size_t(c.dst.width()) * 4) != 0;
        EXPECT_EQ(differing, 0);
    }
}
