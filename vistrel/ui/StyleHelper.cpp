/*
 * Derives dark panel shades from one stored fill colour, and paints gradient bands, arrows, icons
 * and stretched frames. setPanelFillColor writes the shared state that panel() holds; the shade
 * methods read it again at each call, so a new colour shows at the next paint. The band painters
 * build a text key from sizes and the current fill and hand a lambda to paintCached, which runs it
 * when the pixmap cache has no entry for that key. paintArrowIndicator caches its pixmap in the
 * same way, while paintFramedImage and colorizeImage work directly on the image they are given.
 */
#include "StyleHelper.h"

#include "CSkinManager.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPolygon>
#include <QStyleOption>
#include <QWidget>

namespace {

// Keeps the colour as it was asked for beside the fill worked out from it. Both start invalid, and
// the light, dark and edge shades hand an invalid fill straight back.
struct PanelColors
{
    QColor requested;
    QColor fill;
};

// The static inside the function is created at the first call, so it is ready whatever order other
// static objects are built in.
PanelColors &panel()
{
    static PanelColors colors;
    return colors;
}

// A cached band: painted once per key into a pixmap of the clip's size.
template <typename Paint> void paintCached(QPainter *painter, const QString &key, const QRect &clipRect, Paint paint)
{
    QPixmap pixmap;
    // A hit skips the paint call altogether, so a change in something the key leaves out does not
    // reach a pixmap that is already cached.
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(clipRect.size());
        // A new pixmap has undefined content, so it is cleared before anything translucent is
        // painted on it.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // The callback paints in the pixmap's own coordinates, from (0, 0); the clip's position
        // comes back in when the pixmap is drawn below.
        paint(&p, QRect(0, 0, clipRect.width(), clipRect.height()));
        // Painting ends before the pixmap is shared with the cache.
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    painter->drawPixmap(clipRect.topLeft(), pixmap);
}

} // namespace

// Expects percent from 0 to 100, where 100 gives the first colour. Both halves are truncated, so
// blending 101 with 101 at 50 gives 50 + 50 = 100.
QColor StyleHelper::blendColors(const QColor &first, const QColor &second, int percent)
{
    const int rest = 100 - percent;
    QColor result = first;
    result.setRed(percent * first.red() / 100 + second.red() * rest / 100);
    result.setGreen(percent * first.green() / 100 + second.green() * rest / 100);
    result.setBlue(percent * first.blue() / 100 + second.blue() * rest / 100);
    return result;
}

int StyleHelper::clampToByte(float value)
{
    // Tested before the cast, since converting a float that does not fit an int is undefined.
    // Fractions are cut, not rounded: 172.84 gives 172.
    if (value > 255)
        return 255;
    const int truncated = static_cast<int>(value);
    return truncated < 0 ? 0 : truncated;
}

// Gives back the last colour passed to setPanelFillColor, even an invalid one that left the fill
// as it was.
QColor StyleHelper::requestedPanelColor()
{
    return panel().requested;
}

QColor StyleHelper::panelFillColor(bool light)
{
    const QColor fill = panel().fill;
    // lighter(230) multiplies the HSV value by 2.3 and takes what goes beyond the maximum off the
    // saturation.
    return light ? fill.lighter(230) : fill;
}

QColor StyleHelper::panelLightColor(bool light)
{
    QColor color = panelFillColor(light);
    if (!color.isValid())
        return color;
    // setHsv refuses parts above 255, hence the clamp: a light fill already at value 255 would
    // come to 270 with the factor 1.06.
    color.setHsv(color.hue(), clampToByte(static_cast<float>(color.saturation())),
        clampToByte(color.value() * (light ? 1.06f : 1.16f)));
    color.setAlpha(255);
    return color;
}

QColor StyleHelper::panelDarkColor(bool light)
{
    QColor color = panelFillColor(light);
    if (!color.isValid())
        return color;
    // The saturation rises by a tenth and needs the clamp too: 240 would become 264.
    color.setHsv(color.hue(), clampToByte(color.saturation() * 1.1f), clampToByte(color.value() * 0.7f));
    color.setAlpha(255);
    return color;
}

QColor StyleHelper::panelEdgeColor(bool light)
{
    QColor color = panelFillColor(light);
    if (!color.isValid())
        return color;
    // Halving cannot leave the valid range, so no clamp is needed here.
    color.setHsv(color.hue(), color.saturation(), color.value() / 2);
    color.setAlpha(255);
    return color;
}

QColor StyleHelper::panelLabelColor(bool light)
{
    return light ? QColor(Qt::black) : QColor(Qt::white);
}

// Works on a copy and sets just the active and inactive text roles; the disabled colours stay
// those of the given palette. For the inactive group darker(200) halves the white label's
// brightness.
QPalette StyleHelper::buttonTextPalette(const QPalette &palette)
{
    QPalette result = palette;
    const QColor label = panelLabelColor(false);
    result.setColor(QPalette::Active, QPalette::Text, label);
    result.setColor(QPalette::Active, QPalette::WindowText, label);
    result.setColor(QPalette::Inactive, QPalette::Text, label.darker(200));
    result.setColor(QPalette::Inactive, QPalette::WindowText, label.darker(200));
    return result;
}

void StyleHelper::setPanelFillColor(const QColor &color)
{
    PanelColors &colors = panel();
    colors.requested = color;
    if (!color.isValid())
        return;
    QColor candidate;
    // A third of the value plus 64 keeps the fill between 64 and 149, whatever brightness was
    // asked for. A colour with saturation 101 and value 240 becomes saturation 70 and value 144.
    candidate.setHsv(color.hue(), static_cast<int>(color.saturation() * 0.7f), color.value() / 3 + 64, 255);
    // The same fill again causes no repaint, although the requested colour has been stored above.
    if (!candidate.isValid() || candidate == colors.fill)
        return;
    colors.fill = candidate;
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->update();
}

void StyleHelper::paintVerticalBand(QPainter *painter, const QRect &spanRect, const QRect &clipRect, bool light)
{
    // The fill's RGB value is in the key, so after a colour change, or for the light variant of a
    // fill, the band is painted anew instead of taken from an older entry.
    const QString key = QString::asprintf("mh_vertical %d %d %d %d %d", spanRect.width(), spanRect.height(),
        clipRect.width(), clipRect.height(), panelFillColor(light).rgb());
    paintCached(painter, key, clipRect, [&](QPainter *p, const QRect &clip) {
        // The gradient starts at the right, so the lighter shade lies there and the darker one at
        // the left.
        QLinearGradient gradient(spanRect.topRight(), spanRect.topLeft());
        gradient.setColorAt(0, panelLightColor(light).lighter(117));
        gradient.setColorAt(1, panelDarkColor(light).darker(109));
        p->fillRect(clip, gradient);
        p->setPen(QColor(255, 255, 255, 80));
        // A translucent white line one pixel in from the right edge and a dark line on the left
        // edge give the band its raised border.
        p->drawLine(clip.topRight() - QPoint(1, 0), clip.bottomRight() - QPoint(1, 0));
        p->setPen(QColor(0, 0, 0, 90));
        p->drawLine(clip.topLeft(), clip.bottomLeft());
    });
}

void StyleHelper::paintHorizontalBand(QPainter *painter, const QRect &spanRect, const QRect &clipRect, bool light)
{
    // The span's x belongs in this key because the sheen below starts at the span's left edge.
    const QString key = QString::asprintf("mh_horizontal %d %d %d %d %d %d", spanRect.width(), spanRect.height(),
        clipRect.width(), clipRect.height(), panelFillColor(light).rgb(), spanRect.x());
    paintCached(painter, key, clipRect, [&](QPainter *p, const QRect &clip) {
        QLinearGradient gradient(clip.topLeft(), clip.bottomLeft());
        // The light band has fixed greys and returns before the sheen, so the panel shades play no
        // part in its look.
        if (light) {
            gradient.setColorAt(0, QColor(240, 240, 240));
            gradient.setColorAt(1, QColor(207, 207, 207));
            p->fillRect(clip, gradient);
            return;
        }
        gradient.setColorAt(0, panelLightColor().lighter(120));
        // A band of the standard height gets a sharp step from the light shade to the plain fill:
        // two stops 0.001 apart, at 40 percent of 24, so about 10 pixels down. Other heights get
        // one smooth run.
        if (clip.height() == bandHeight()) {
            gradient.setColorAt(0.4, panelLightColor());
            gradient.setColorAt(0.401, panelFillColor());
        }
        gradient.setColorAt(1, panelDarkColor());
        p->fillRect(clip, gradient);

        // A second, translucent layer runs across the width, dark at both ends and brightest at 70
        // percent, and lets the gradient beneath show through.
        QLinearGradient sheen(spanRect.topLeft(), spanRect.topRight());
        sheen.setColorAt(0, QColor(0, 0, 0, 30));
        QColor middle = panelLightColor().lighter(130);
        middle.setAlpha(100);
        sheen.setColorAt(0.7, middle);
        sheen.setColorAt(1, QColor(0, 0, 0, 40));
        p->fillRect(clip, sheen);
    });
}

void StyleHelper::paintMenuBand(QPainter *painter, const QRect &spanRect, const QRect &clipRect)
{
    const QString key = QString::asprintf("mh_menu %d %d %d %d %d", spanRect.width(), spanRect.height(),
        clipRect.width(), clipRect.height(), panelFillColor(false).rgb());
    paintCached(painter, key, clipRect, [&](QPainter *p, const QRect &clip) {
        // A quarter of the panel fill and three quarters of a light grey: a red of 64 becomes 16 +
        // 183 = 199.
        const QColor base = blendColors(panelFillColor(false), QColor(244, 244, 244), 25);
        QLinearGradient gradient(spanRect.topLeft(), spanRect.bottomLeft());
        gradient.setColorAt(0, base.lighter(112));
        gradient.setColorAt(1, base);
        p->fillRect(clip, gradient);
    });
}

void StyleHelper::paintArrowIndicator(QStyle::PrimitiveElement element, QPainter *painter, const QStyleOption *option)
{
    if (!painter || !option)
        return;
    const QRect r = option->rect;
    if (r.width() <= 1 || r.height() <= 1)
        return;
    // The arrow is drawn in a square of the shorter side and centred in the rectangle at the end,
    // so rectangles of different shape can share one pixmap.
    const int size = std::min(r.width(), r.height());
    // State and palette are part of the key because the pressed shift and the disabled colours
    // depend on them.
    const QString key = QString::asprintf("arrow-%s-%d-%d-%d-%lld", "$qt_ia", static_cast<int>(option->state),
        static_cast<int>(element), size, static_cast<long long>(option->palette.cacheKey()));
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // q is the margin at the arrow's tips and s the side rounded down to even, so s / 2 is
        // exact. Size 21 gives q = 4 and s = 20, and the down arrow becomes (4, 10), (10, 16),
        // (16, 10).
        const int q = size / 5;
        const int s = (size / 2) * 2;
        QImage image(s, s, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Half a pixel moves whole-number points onto pixel centres, which keeps antialiased edges
        // crisp.
        p.translate(0.5, 0.5);
        QPolygon arrow;
        switch (element) {
        case QStyle::PE_IndicatorArrowDown:
            arrow << QPoint(q, s / 2) << QPoint(s / 2, s - q) << QPoint(s - q, s / 2);
            break;
        case QStyle::PE_IndicatorArrowLeft:
            arrow << QPoint(q, s / 2) << QPoint(s / 2, q) << QPoint(s / 2, s - q);
            break;
        case QStyle::PE_IndicatorArrowRight:
            arrow << QPoint(s - q, s / 2) << QPoint(s / 2, q) << QPoint(s / 2, s - q);
            break;
        case QStyle::PE_IndicatorArrowUp:
            arrow << QPoint(q, s / 2) << QPoint(s / 2, q) << QPoint(s - q, s / 2);
            break;
        // Another element leaves the polygon empty, so a fully transparent pixmap is cached and
        // drawn.
        default:
            break;
        }
        int shiftX = 0;
        int shiftY = 0;
        if (option->state & QStyle::State_Sunken) {
            const QStyle *style = QApplication::style();
            shiftX = style->pixelMetric(QStyle::PM_ButtonShiftHorizontal);
            shiftY = style->pixelMetric(QStyle::PM_ButtonShiftVertical);
        }
        // Moves the middle of the arrow's bounds to one pixel above and left of the image's
        // middle. The down arrow of size 21 has its centre at (10, 13) and so moves by (-1, -4),
        // plus the pressed shift.
        const QPoint centre = arrow.boundingRect().center();
        p.translate(s / 2 - centre.x() - 1 + shiftX, s / 2 - centre.y() - 1 + shiftY);
        if (!(option->state & QStyle::State_Enabled)) {
            p.setPen(option->palette.mid().color());
            p.setBrush(option->palette.mid());
            p.drawPolygon(arrow);
        } else {
            // The shadow goes first, one pixel lower; the painter is then moved back so the white
            // arrow covers all but its lower rim.
            p.translate(0, 1);
            p.setPen(QColor(0, 0, 0, 100));
            p.setBrush(QColor(0, 0, 0, 100));
            p.drawPolygon(arrow);
            p.translate(0, -1);
            p.setPen(QColor(255, 255, 255, 210));
            p.setBrush(QColor(255, 255, 255, 210));
            p.drawPolygon(arrow);
        }
        p.end();
        pixmap = QPixmap::fromImage(image);
        QPixmapCache::insert(key, pixmap);
    }
    painter->drawPixmap(r.x() + (r.width() - size) / 2, r.y() + (r.height() - size) / 2, pixmap);
}

void StyleHelper::paintShadowedIcon(const QIcon &icon, const QRect &rect, QPainter *painter, QIcon::Mode mode,
    int radius, const QColor &color, const QPoint &offset)
{
    if (!painter || icon.isNull() || rect.isEmpty())
        return;
    const QPixmap pixmap = shadowedIconPixmap(icon, rect.size(), mode, radius, color, offset);
    QRect target = pixmap.rect();
    target.moveCenter(rect.center());
    // The pixmap is centred on the rectangle and then moved against the offset: the default (1,
    // -2) puts it 1 pixel left and 2 pixels down.
    painter->drawPixmap(target.topLeft() - offset, pixmap);
}

// Corners keep their size, edges stretch along one direction and the middle along both. The
// rectangle and the image both need more room than the borders take together. With borders of 10,
// the middle 10 columns of an image 30 wide fill 80 pixels of a target 100 wide.
void StyleHelper::paintFramedImage(
    const QImage &image, QPainter *painter, const QRect &rect, int left, int top, int right, int bottom)
{
    const QSize size = image.size();
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    const int sw = size.width();
    const int sh = size.height();
    const int innerW = sw - left - right;
    const int innerH = sh - top - bottom;

    if (top > 0) {
        painter->drawImage(QRect(x + left, y, w - right - left, top), image, QRect(left, 0, innerW, top));
        // A corner needs both of its borders, so the corner tests sit inside the test for the top
        // or bottom border.
        if (left > 0)
            painter->drawImage(QRect(x, y, left, top), image, QRect(0, 0, left, top));
        if (right > 0)
            painter->drawImage(QRect(x + w - right, y, right, top), image, QRect(sw - right, 0, right, top));
    }
    if (left > 0)
        painter->drawImage(QRect(x, y + top, left, h - top - bottom), image, QRect(0, top, left, innerH));
    painter->drawImage(
        QRect(x + left, y + top, w - right - left, h - bottom - top), image, QRect(left, top, innerW, innerH));
    if (right > 0) {
        painter->drawImage(
            QRect(x + w - right, y + top, right, h - top - bottom), image, QRect(sw - right, top, right, innerH));
    }
    if (bottom > 0) {
        painter->drawImage(
            QRect(x + left, y + h - bottom, w - right - left, bottom), image, QRect(left, sh - bottom, innerW, bottom));
        if (left > 0)
            painter->drawImage(QRect(x, y + h - bottom, left, bottom), image, QRect(0, sh - bottom, left, bottom));
        if (right > 0) {
            painter->drawImage(QRect(x + w - right, y + h - bottom, right, bottom), image,
                QRect(sw - right, sh - bottom, right, bottom));
        }
    }
}

void StyleHelper::colorizeImage(QImage &image, const QColor &color)
{
    // The loop below reads a scan line as QRgb values, which needs four bytes a pixel and colours
    // not premultiplied by alpha. An image in another format is replaced by its converted copy.
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    // A grey colour has hue -1 and saturation 0, which turns the image into shades of grey.
    const int hue = color.hslHue();
    const int saturation = color.hslSaturation();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            const QColor own = QColor::fromRgb(pixel);
            line[x] = QColor::fromHsl(hue, saturation, own.lightness(), alpha).rgba();
        }
    }
}
