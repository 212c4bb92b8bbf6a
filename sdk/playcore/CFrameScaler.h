// Converts a decoded picture to the 32-bit RGB a window paints, cropping a
// display region and scaling to the window's size. Nothing is ever converted
// at the picture's own size and then scaled. A 4:2:0 picture is scaled in its
// own planes first (a byte and a half a pixel) and then converted by
// libswscale's vectorised converter, which works in whole blocks of 16 pixels
// and pairs of rows (scaling packed RGB has no vectorised path):
//   - at display quality and down to half the size, by our own bilinear
//     planes (CPlaneScaler) to a size of whole blocks, 16 rows at a time,
//     each strip converted straight into the window's picture or, where it
//     does not fit, through a strip copied in (a few times cheaper than
//     libswscale's scaling for the small windows of a live page);
//   - at high quality (bicubic) or further down, by libswscale's scaling of
//     the planes when the window's size is of whole blocks, else in one
//     libswscale pass straight to RGB.
// Other formats go in one pass. Brightness, contrast and saturation ride
// along in the conversion; a hue other than neutral turns the chroma planes
// first (a pass over a quarter of the picture). Contexts and scratch planes
// are kept and reused.
#pragma once

#include "CPlaneScaler.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace playcore {

// Colour values 0 to 128, 64 leaves the picture as it is.
struct ColorAdjust
{
    int brightness = 64;
    int contrast = 64;
    int saturation = 64;
    int hue = 64;

    bool IsNeutral() const { return brightness == 64 && contrast == 64 && saturation == 64 && hue == 64; }
    bool operator==(const ColorAdjust &o) const
    {
        return brightness == o.brightness && contrast == o.contrast && saturation == o.saturation && hue == o.hue;
    }
};

class CFrameScaler
{
public:
    CFrameScaler() = default;
    ~CFrameScaler();
    CFrameScaler(const CFrameScaler &) = delete;
    CFrameScaler &operator=(const CFrameScaler &) = delete;

    // Scales the part `crop` of `picture` (pixels; an empty rectangle means the
    // whole picture) into `target`, which must be a Format_RGB32 image of the
    // wanted size. False for a picture format libswscale cannot read.
    bool Scale(const AVFrame *picture, const QRect &crop, const ColorAdjust &color, bool highQuality, QImage &target);

    // The whole picture as 24-bit RGB at its own size (for pictures on disk).
    static bool ToRgb24(const AVFrame *picture, QImage &out);

private:
    bool TurnHue(const AVFrame *picture, int hue, const uint8_t *planes[4], int strides[4]);
    // Our bilinear planes of `source` at `target`, padded to whole blocks,
    // prepared with a strip of `m_planes`; false when the picture takes
    // another road.
    bool PrepareStrips(int format, const QSize &source, const QSize &target);
    // The prepared planes strip by strip, each converted into `target`.
    bool ScaleInStrips(const uint8_t *const planes[4], const int strides[4], QImage &target);
    // libswscale's planar scaling step; false when the picture goes in one pass.
    bool PrepareScaled(int format, const QSize &source, const QSize &target, bool highQuality);
    bool PrepareConvert(int format, const QSize &source, const QSize &target, bool highQuality);
    void ApplyColor(const ColorAdjust &color);

    // Source planes to the target size in the source's own format.
    SwsContext *m_scale = nullptr;
    int m_scaleFormat = -1;
    QSize m_scaleFrom;
    QSize m_scaleTo;
    bool m_scaleHighQuality = false;
    AVFrame *m_scaled = nullptr;

    // Our planar scaling, the strip of planes it fills and the strip they
    // are converted into when it does not fit the window's picture.
    CPlaneScaler m_luma;
    CPlaneScaler m_chroma;
    QSize m_stripsPadded;
    AVFrame *m_planes = nullptr;
    QImage m_rgb;

    // To 32-bit RGB (scaling too when there is no planar step).
    SwsContext *m_context = nullptr;
    int m_srcWidth = 0;
    int m_srcHeight = 0;
    int m_srcFormat = -1;
    QSize m_dstSize;
    bool m_highQuality = false;
    ColorAdjust m_color;
    std::vector<uint8_t> m_hueU;
    std::vector<uint8_t> m_hueV;
};

} // namespace playcore
