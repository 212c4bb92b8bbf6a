/*
 * Turns a decoded picture into the pixels of a QImage through libswscale, with crop, hue and
 * colour settings. Scale takes one of three ways: strips that are scaled and converted in turn, a
 * planar scale followed by a conversion at the same size, or a single pass that does both.
 * Contexts and buffers are kept in members and rebuilt when sizes, format or quality change, so an
 * object serves one call at a time. On every way PrepareConvert comes before ApplyColor, which
 * works on the context it leaves in m_context.
 */
#include "CFrameScaler.h"

#include <QImage>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace playcore {

namespace {

// The pixels libswscale's vectorised YUV to RGB converter writes at a time.
constexpr int kConvertBlock = 16;
// Display-quality pictures are scaled and converted this many rows at a time:
// the scaled rows are converted while they are in the cache, and only a strip
// of them is held.
constexpr int kStripRows = 16;

int Clamp(int v, int lo, int hi)
{
    return std::max(lo, std::min(hi, v));
}

} // namespace

// The libswscale and libavutil calls accept null, so an object that has not scaled anything needs
// no special case.
CFrameScaler::~CFrameScaler()
{
    sws_freeContext(m_scale);
    av_frame_free(&m_scaled);
    av_frame_free(&m_planes);
    sws_freeContext(m_context);
}

// Sets up the first of two steps: the format stays the same and only the plane sizes change,
// leaving the colours to the context of PrepareConvert. False for formats other than 8-bit 4:2:0
// sends Scale to the single pass.
bool CFrameScaler::PrepareScaled(int format, const QSize &source, const QSize &target, bool highQuality)
{
    if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P)
        return false;
    if (m_scale && m_scaleFormat == format && m_scaleFrom == source && m_scaleTo == target
        && m_scaleHighQuality == highQuality)
        return true;
    sws_freeContext(m_scale);
    m_scale = sws_getContext(source.width(), source.height(), AVPixelFormat(format), target.width(), target.height(),
        AVPixelFormat(format), highQuality ? SWS_BICUBIC : SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaled)
        m_scaled = av_frame_alloc();
    if (m_scaled) {
        // Unref drops the old buffer and resets the fields, so format and size are set after it
        // and before av_frame_get_buffer, which reads them.
        av_frame_unref(m_scaled);
        m_scaled->format = format;
        m_scaled->width = target.width();
        m_scaled->height = target.height();
    }
    if (!m_scale || !m_scaled || av_frame_get_buffer(m_scaled, 0) < 0) {
        sws_freeContext(m_scale);
        m_scale = nullptr;
        // With no context and no valid format remembered, the next call tries again instead of
        // taking the cached setup.
        m_scaleFormat = -1;
        return false;
    }
    m_scaleFormat = format;
    m_scaleFrom = source;
    m_scaleTo = target;
    m_scaleHighQuality = highQuality;
    return true;
}

// Sets up scaling to a padded size: the width rounded up to whole blocks of 16, the height to an
// even number. A target of 1001 x 563 is padded to 1008 x 564, with chroma planes of 501 x 282
// padded to 504 x 282. ScaleInStrips later drops the extra columns and rows.
bool CFrameScaler::PrepareStrips(int format, const QSize &source, const QSize &target)
{
    if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P)
        return false;
    const QSize padded(
        (target.width() + kConvertBlock - 1) / kConvertBlock * kConvertBlock, (target.height() + 1) / 2 * 2);
    const QSize chromaSource((source.width() + 1) / 2, (source.height() + 1) / 2);
    const QSize chromaTarget((target.width() + 1) / 2, (target.height() + 1) / 2);
    const QSize chromaPadded(padded.width() / 2, padded.height() / 2);
    if (!m_luma.Prepare(source, target, padded) || !m_chroma.Prepare(chromaSource, chromaTarget, chromaPadded))
        return false;
    // The frame holds one strip, so a new target height alone does not reallocate it; a new padded
    // width or format does.
    if (!m_planes || m_planes->width != padded.width() || m_planes->height != kStripRows
        || m_planes->format != format) {
        if (!m_planes)
            m_planes = av_frame_alloc();
        if (!m_planes)
            return false;
        av_frame_unref(m_planes);
        m_planes->format = format;
        m_planes->width = padded.width();
        m_planes->height = kStripRows;
        if (av_frame_get_buffer(m_planes, 0) < 0) {
            av_frame_free(&m_planes);
            return false;
        }
    }
    m_stripsPadded = padded;
    return true;
}

// Needs PrepareStrips and a PrepareConvert for the strip size first. The strips start at multiples
// of 16 and the padded height is even, so the halved chroma rows come out whole: a padded height
// of 564 gives 35 strips of 16 rows and a last one of 4, with 2 chroma rows.
bool CFrameScaler::ScaleInStrips(const uint8_t *const planes[4], const int strides[4], QImage &target)
{
    const QSize padded = m_stripsPadded;
    const QSize dst = target.size();
    for (int top = 0; top < padded.height(); top += kStripRows) {
        const int rows = std::min(kStripRows, padded.height() - top);
        m_luma.ScaleRows(planes[0], strides[0], m_planes->data[0], m_planes->linesize[0], top, rows);
        m_chroma.ScaleRows(planes[1], strides[1], m_planes->data[1], m_planes->linesize[1], top / 2, rows / 2);
        m_chroma.ScaleRows(planes[2], strides[2], m_planes->data[2], m_planes->linesize[2], top / 2, rows / 2);
        // Straight into the window's picture where the strip lies within
        // it, else through a strip of our own.
        const bool direct = padded.width() == dst.width() && top + rows <= dst.height();
        // For a 1280 x 719 target the padded height is 720: strips up to row 703 go straight into
        // it, while the last would end at 720 and takes this way, with 15 of its 16 rows copied.
        if (!direct && m_rgb.size() != QSize(padded.width(), kStripRows))
            m_rgb = QImage(padded.width(), kStripRows, QImage::Format_RGB32);
        if (!direct && m_rgb.isNull())
            return false;
        QImage &out = direct ? target : m_rgb;
        uint8_t *outPlanes[4] = { direct ? target.scanLine(top) : m_rgb.bits(), nullptr, nullptr, nullptr };
        int outStrides[4] = { int(out.bytesPerLine()), 0, 0, 0 };
        // Each strip converts as a picture of its own, from its first row.
        if (sws_scale(m_context, m_planes->data, m_planes->linesize, 0, rows, outPlanes, outStrides) <= 0)
            return false;
        if (!direct) {
            // Four bytes a pixel, so the target must be a 32-bit image; the padding columns are
            // left behind.
            const size_t rowBytes = size_t(dst.width()) * 4;
            for (int y = top; y < std::min(top + rows, dst.height()); ++y)
                std::memcpy(target.scanLine(y), m_rgb.constScanLine(y - top), rowBytes);
        }
    }
    return true;
}

// Keeps one context for both the strips and whole pictures, so switching between those sizes
// rebuilds it.
bool CFrameScaler::PrepareConvert(int format, const QSize &source, const QSize &target, bool highQuality)
{
    if (m_context && m_srcWidth == source.width() && m_srcHeight == source.height() && m_srcFormat == format
        && m_dstSize == target && m_highQuality == highQuality)
        return true;
    sws_freeContext(m_context);
    int flags = highQuality ? SWS_BICUBIC : SWS_FAST_BILINEAR;
    // At the same size libswscale takes its vectorised converter, which
    // writes whole blocks of 16 pixels: past the end of the picture's last
    // row, and leaving the last columns unwritten, for other widths. The
    // accurate path writes exactly the row.
    if (source == target && target.width() % kConvertBlock != 0)
        flags |= SWS_ACCURATE_RND;
    m_context = sws_getContext(source.width(), source.height(), AVPixelFormat(format), target.width(), target.height(),
        AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
    if (!m_context) {
        m_srcFormat = -1;
        return false;
    }
    m_srcWidth = source.width();
    m_srcHeight = source.height();
    m_srcFormat = format;
    m_dstSize = target;
    m_highQuality = highQuality;
    // A new context has libswscale's own colour settings, so the remembered adjustment goes back
    // to the default as well; keeping the old one would make ApplyColor skip its work.
    m_color = ColorAdjust();
    return true;
}

void CFrameScaler::ApplyColor(const ColorAdjust &color)
{
    if (m_color == color)
        return;
    int *invTable = nullptr;
    int *table = nullptr;
    int srcRange = 0;
    int dstRange = 0;
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    if (sws_getColorspaceDetails(
            m_context, &invTable, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation)
        >= 0) {
        // 64 is neutral; the ends give about +-96 levels, half or twice the
        // contrast, no colour or twice the colour.
        brightness = (Clamp(color.brightness, 0, 128) - 64) * 384;
        // Fixed point with 65536 as 1.0: a setting of 0 gives 32768, 64 gives 65536 and 128 gives
        // 131072.
        contrast = int(std::lround(65536.0 * std::pow(2.0, (Clamp(color.contrast, 0, 128) - 64) / 64.0)));
        saturation = Clamp(color.saturation, 0, 128) * 1024;
        sws_setColorspaceDetails(m_context, invTable, srcRange, table, dstRange, brightness, contrast, saturation);
    }
    // Remembered even when the context offers no colour details, so the attempt is not repeated
    // for every picture.
    m_color = color;
}

// Rotates the chroma values around their centre of 128 into buffers of its own, leaving the
// picture untouched. On success planes and strides point at m_hueU and m_hueV, valid until the
// next call; on false they are unchanged and Scale goes on without the hue.
bool CFrameScaler::TurnHue(const AVFrame *picture, int hue, const uint8_t *planes[4], int strides[4])
{
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(picture->format));
    if (!desc || !(desc->flags & AV_PIX_FMT_FLAG_PLANAR) || desc->nb_components < 3 || desc->comp[1].depth != 8)
        return false;
    const int cw = AV_CEIL_RSHIFT(picture->width, desc->log2_chroma_w);
    const int ch = AV_CEIL_RSHIFT(picture->height, desc->log2_chroma_h);
    m_hueU.resize(size_t(cw) * size_t(ch));
    m_hueV.resize(size_t(cw) * size_t(ch));
    const double angle = (hue - 64) / 64.0 * M_PI;
    // Sine and cosine are scaled by 1024, which the shift by 10 takes out again. A hue of 96 is a
    // quarter turn, c = 0 and s = 1024, so u = 138, v = 128 becomes u = 128, v = 138.
    const int c = int(std::lround(std::cos(angle) * 1024));
    const int s = int(std::lround(std::sin(angle) * 1024));
    for (int y = 0; y < ch; ++y) {
        const uint8_t *u = picture->data[1] + y * picture->linesize[1];
        const uint8_t *v = picture->data[2] + y * picture->linesize[2];
        uint8_t *ou = m_hueU.data() + size_t(y) * size_t(cw);
        uint8_t *ov = m_hueV.data() + size_t(y) * size_t(cw);
        for (int x = 0; x < cw; ++x) {
            const int du = u[x] - 128;
            const int dv = v[x] - 128;
            ou[x] = uint8_t(Clamp(128 + ((du * c - dv * s) >> 10), 0, 255));
            ov[x] = uint8_t(Clamp(128 + ((du * s + dv * c) >> 10), 0, 255));
        }
    }
    planes[1] = m_hueU.data();
    planes[2] = m_hueV.data();
    strides[1] = cw;
    strides[2] = cw;
    return true;
}

// The size of target decides the output size; the image is filled, not replaced. After a false its
// pixels may be partly written, since strips go in one by one.
bool CFrameScaler::Scale(
    const AVFrame *picture, const QRect &crop, const ColorAdjust &color, bool highQuality, QImage &target)
{
    if (!picture || picture->width <= 0 || picture->height <= 0 || target.isNull())
        return false;
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(picture->format));
    if (!desc)
        return false;

    // The crop, on even pixels so the chroma planes start on a whole sample.
    QRect area(0, 0, picture->width, picture->height);
    if (!crop.isEmpty())
        area = crop.intersected(area);
    if (area.isEmpty())
        area = QRect(0, 0, picture->width, picture->height);
    const int stepX = 1 << desc->log2_chroma_w;
    const int stepY = 1 << desc->log2_chroma_h;
    // Moving the left edge keeps the right one, so the area grows: with 4:2:0, columns 5 to 104
    // become 4 to 104.
    area.setLeft(area.left() / stepX * stepX);
    area.setTop(area.top() / stepY * stepY);
    if (area.width() < 2 || area.height() < 2)
        area = QRect(0, 0, picture->width, picture->height);

    const uint8_t *planes[4] = { picture->data[0], picture->data[1], picture->data[2], picture->data[3] };
    int strides[4] = { picture->linesize[0], picture->linesize[1], picture->linesize[2], picture->linesize[3] };
    // Done before the crop offsets are added: TurnHue delivers planes of the whole picture and
    // would overwrite pointers already moved.
    if (color.hue != 64)
        TurnHue(picture, color.hue, planes, strides);
    // Moves each plane to the first sample of the crop. For 4:2:0 and a crop at column 100, row
    // 50, luma moves 50 rows and 100 bytes, chroma 25 rows and 50 bytes. The component's step
    // makes packed formats move by whole pixels.
    for (int i = 0; i < 4 && planes[i]; ++i) {
        int plane = -1;
        int step = 1;
        int shiftX = 0;
        int shiftY = 0;
        for (int c = 0; c < desc->nb_components; ++c) {
            if (desc->comp[c].plane == i) {
                plane = i;
                step = desc->comp[c].step;
                shiftX = (c == 1 || c == 2) ? desc->log2_chroma_w : 0;
                shiftY = (c == 1 || c == 2) ? desc->log2_chroma_h : 0;
                break;
            }
        }
        // A plane without a component, such as a palette, must stay where it is.
        if (plane < 0)
            continue;
        planes[i] += (area.top() >> shiftY) * strides[i] + (area.left() >> shiftX) * step;
    }

    const QSize dst = target.size();
    const uint8_t *const *input = planes;
    const int *inputStrides = strides;
    QSize inputSize = area.size();
    const bool wholeBlocks = dst.width() % kConvertBlock == 0 && dst.height() % 2 == 0;
    // Display quality: our own bilinear planes at a size of whole blocks,
    // strip by strip, each converted and put into the window's picture (the
    // columns and rows past it left out).
    if (!highQuality && !(inputSize == dst && wholeBlocks) && PrepareStrips(picture->format, inputSize, dst)) {
        const QSize strip(m_stripsPadded.width(), kStripRows);
        if (!PrepareConvert(picture->format, strip, strip, false))
            return false;
        ApplyColor(color);
        return ScaleInStrips(planes, strides, target);
    }
    // The vectorised converter works in blocks of 16 pixels and whole chroma
    // rows: other sizes go in the single pass.
    if (inputSize != dst && wholeBlocks && PrepareScaled(picture->format, inputSize, dst, highQuality)) {
        if (sws_scale(m_scale, planes, strides, 0, area.height(), m_scaled->data, m_scaled->linesize) <= 0)
            return false;
        input = m_scaled->data;
        inputStrides = m_scaled->linesize;
        inputSize = dst;
    }
    // After the planar scale inputSize equals dst and this context merely converts; otherwise it
    // scales and converts in one pass.
    if (!PrepareConvert(picture->format, inputSize, dst, highQuality))
        return false;
    ApplyColor(color);
    uint8_t *dstPlanes[4] = { target.bits(), nullptr, nullptr, nullptr };
    int dstStrides[4] = { int(target.bytesPerLine()), 0, 0, 0 };
    return sws_scale(m_context, input, inputStrides, 0, inputSize.height(), dstPlanes, dstStrides) > 0;
}

// Converts the whole picture at its own size with a context made for this call, so the cached
// state of Scale is not disturbed. The content of out counts only when the result is true.
bool CFrameScaler::ToRgb24(const AVFrame *picture, QImage &out)
{
    if (!picture || picture->width <= 0 || picture->height <= 0)
        return false;
    out = QImage(picture->width, picture->height, QImage::Format_RGB888);
    if (out.isNull())
        return false;
    SwsContext *context = sws_getContext(picture->width, picture->height, AVPixelFormat(picture->format),
        picture->width, picture->height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!context)
        return false;
    uint8_t *dstPlanes[4] = { out.bits(), nullptr, nullptr, nullptr };
    // QImage pads rows to 4 bytes, so the stride is not simply three times the width: 101 pixels
    // take 303 bytes in a row of 304.
    int dstStrides[4] = { int(out.bytesPerLine()), 0, 0, 0 };
    const int rows = sws_scale(context, picture->data, picture->linesize, 0, picture->height, dstPlanes, dstStrides);
    sws_freeContext(context);
    return rows > 0;
}

} // namespace playcore
