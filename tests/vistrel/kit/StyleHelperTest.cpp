/*
 * Pins down the arithmetic and painting behind the kit's look, and the tool button built on it.
 * One requested colour is turned into a fill, and the light, dark and edge shades are derived from
 * that fill. The painting tests draw into transparent images and then read single pixels or count
 * opaque ones, so they need no reference pictures. The button tests compare size hints with font
 * metrics measured here, then follow the visibility of the action and the hover fade.
 */
#include "ui/StyleHelper.h"
#include "KitTestSupport.h"
#include "ui/FancyActionBar.h"
#include "ui/FancyToolButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>

namespace {

TEST(StyleHelper, ColourArithmetic)
{
    // The percentage is the share of the first colour and results are cut off, not rounded: red
    // 200 x 0.25 = 50, green 25 + 37.5 = 62, blue 12.5 + 191.25 = 203. Alpha comes from the first
    // colour.
    EXPECT_EQ(StyleHelper::blendColors(QColor(200, 100, 50, 128), QColor(0, 50, 255), 25), QColor(50, 62, 203, 128));
    EXPECT_EQ(StyleHelper::blendColors(QColor(10, 20, 30), QColor(99, 99, 99), 100), QColor(10, 20, 30));
    EXPECT_EQ(StyleHelper::blendColors(QColor(10, 20, 30), QColor(99, 99, 99), 0), QColor(99, 99, 99));

    // Fractions are dropped inside the range too, so 254.9 gives 254 and only 255 or more gives
    // 255.
    const struct
    {
        float value;
        int clamped;
    } clamps[] = { { 300.f, 255 }, { 255.f, 255 }, { 254.9f, 254 }, { 0.9f, 0 }, { -0.5f, 0 }, { -3.5f, 0 } };
    for (const auto &c : clamps)
        EXPECT_EQ(StyleHelper::clampToByte(c.value), c.clamped) << c.value;

    EXPECT_EQ(StyleHelper::panelLabelColor(true), QColor(Qt::black));
    EXPECT_EQ(StyleHelper::panelLabelColor(false), QColor(Qt::white));
}

// The requested value 150 becomes 150 / 3 + 64 = 114, and the other shades start from that 114,
// not from 150. Light is 132, dark is 79 and the edge is 57, half the fill.
TEST(StyleHelper, PanelColoursDeriveFromTheFill)
{
    EnsureTestApplication();
    const QColor requested = QColor::fromHsv(200, 200, 150);
    StyleHelper::setPanelFillColor(requested);
    EXPECT_EQ(StyleHelper::requestedPanelColor(), requested);
    const QColor fill = StyleHelper::panelFillColor();
    EXPECT_EQ(fill.hsvHue(), 200);
    EXPECT_EQ(fill.hsvSaturation(), 140);
    EXPECT_EQ(fill.value(), 150 / 3 + 64);
    EXPECT_EQ(StyleHelper::panelFillColor(true), fill.lighter(230));

    const QColor light = StyleHelper::panelLightColor();
    EXPECT_EQ(light.value(), static_cast<int>(114 * 1.16f));
    EXPECT_EQ(light.hsvSaturation(), 140);
    const QColor dark = StyleHelper::panelDarkColor();
    EXPECT_EQ(dark.value(), static_cast<int>(114 * 0.7f));
    EXPECT_EQ(dark.hsvSaturation(), static_cast<int>(140 * 1.1f));
    EXPECT_EQ(StyleHelper::panelEdgeColor().value(), 57);

    // A colour that derives the same fill repaints nothing (and changes nothing).
    StyleHelper::setPanelFillColor(QColor::fromHsv(200, 201, 151));
    EXPECT_EQ(StyleHelper::panelFillColor(), fill);
    EXPECT_EQ(StyleHelper::requestedPanelColor(), QColor::fromHsv(200, 201, 151));

    const QPalette palette = StyleHelper::buttonTextPalette(QPalette());
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Text), QColor(Qt::white).darker(200));
}

// Paints one arrow on a fully transparent image, so any opaque pixel comes from the arrow or its
// shadow.
QImage Arrow(QStyle::PrimitiveElement element, const QSize &size, bool enabled)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOption option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
    StyleHelper::paintArrowIndicator(element, &painter, &option);
    // The painter must let go of the image before it is returned and read.
    painter.end();
    return image;
}

// Counts pixels with an alpha above 100, which leaves out faint shadow and soft edges. The area
// must lie within the image, and its bottom and right are inclusive.
int OpaquePixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qAlpha(image.pixel(x, y)) > 100 ? 1 : 0;
    return count;
}

TEST(StyleHelper, ArrowIndicators)
{
    EnsureTestApplication();
    // The pixmap cache is shared by the whole process, so it is emptied to keep pictures from
    // earlier tests out of this one.
    QPixmapCache::clear();
    // A rectangle one pixel wide or high leaves no room for an arrow, and nothing may be drawn.
    EXPECT_EQ(OpaquePixels(Arrow(QStyle::PE_IndicatorArrowDown, QSize(1, 20), true), QRect(0, 0, 1, 20)), 0);
    EXPECT_EQ(OpaquePixels(Arrow(QStyle::PE_IndicatorArrowDown, QSize(20, 1), true), QRect(0, 0, 20, 1)), 0);

    // Each arrow is centred in its square and narrows the way it points.
    const struct
    {
        QStyle::PrimitiveElement element;
        bool vertical; // the tip is at the top or bottom
        bool tipAtStart; // the tip is at the top or left
    } cases[] = {
        { QStyle::PE_IndicatorArrowDown, true, false },
        { QStyle::PE_IndicatorArrowUp, true, true },
        { QStyle::PE_IndicatorArrowLeft, false, true },
        { QStyle::PE_IndicatorArrowRight, false, false },
    };
    for (const auto &c : cases) {
        const QImage image = Arrow(c.element, QSize(20, 20), true);
        // Grows to the smallest rectangle around all opaque pixels. Uniting with the initial null
        // rectangle simply gives the first pixel.
        QRect box;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (qAlpha(image.pixel(x, y)) > 100)
                    box |= QRect(x, y, 1, 1);
        ASSERT_FALSE(box.isEmpty()) << c.element;
        EXPECT_NEAR(box.center().x(), 10, 2) << c.element;
        EXPECT_NEAR(box.center().y(), 10, 2) << c.element;
        // The two opposite edges of that box along the pointing direction: top and bottom rows for
        // vertical arrows, left and right columns for the others. The edge at the tip must hold
        // fewer pixels, so a down arrow has more in its top row than in its bottom one.
        const QRect first
            = c.vertical ? QRect(box.left(), box.top(), box.width(), 1) : QRect(box.left(), box.top(), 1, box.height());
        const QRect last = c.vertical ? QRect(box.left(), box.bottom(), box.width(), 1)
                                      : QRect(box.right(), box.top(), 1, box.height());
        const int atFirst = OpaquePixels(image, first);
        const int atLast = OpaquePixels(image, last);
        if (c.tipAtStart)
            EXPECT_LT(atFirst, atLast) << c.element;
        else
            EXPECT_GT(atFirst, atLast) << c.element;
    }
    const QImage enabled = Arrow(QStyle::PE_IndicatorArrowDown, QSize(20, 20), true);
    const QColor top = enabled.pixelColor(9, 8);
    EXPECT_GT(top.red(), 200) << "white on a dark shadow";
    const QImage disabled = Arrow(QStyle::PE_IndicatorArrowDown, QSize(20, 20), false);
    // A disabled arrow takes the palette's mid colour exactly, where the enabled one is nearly
    // white at the same pixel.
    EXPECT_EQ(disabled.pixelColor(9, 8).rgb(), QPalette().mid().color().rgb());

    // Centred in a wider rectangle.
    const QImage wide = Arrow(QStyle::PE_IndicatorArrowDown, QSize(60, 20), true);
    EXPECT_EQ(OpaquePixels(wide, QRect(0, 0, 20, 20)), 0);
    EXPECT_GT(OpaquePixels(wide, QRect(20, 0, 20, 20)), 15);
}

TEST(StyleHelper, FramedImageAndColourising)
{
    EnsureTestApplication();
    QImage source(30, 30, QImage::Format_ARGB32);
    source.fill(Qt::blue);
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 10; ++j)
            source.setPixelColor(i, j, Qt::red); // the top band
    QImage target(100, 60, QImage::Format_ARGB32);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    // Margins of 10 cut the 30 x 30 source into nine parts. The red band is exactly the top row of
    // parts, so in the target red must stay within the first 10 rows, however far the rest is
    // stretched.
    StyleHelper::paintFramedImage(source, &painter, target.rect(), 10, 10, 10, 10);
    painter.end();
    EXPECT_EQ(target.pixelColor(50, 5), QColor(Qt::red)) << "the top edge is stretched across";
    EXPECT_EQ(target.pixelColor(50, 30), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(95, 55), QColor(Qt::blue));

    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor::fromHsl(0, 0, 100, 200));
    image.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    // Hue comes from the colour, while lightness and alpha stay with the pixel: the grey keeps 100
    // rather than taking 128. A fully transparent pixel stays transparent.
    StyleHelper::colorizeImage(image, QColor::fromHsl(120, 255, 128));
    const QColor coloured = image.pixelColor(0, 0);
    EXPECT_EQ(coloured.hslHue(), 120);
    EXPECT_NEAR(coloured.lightness(), 100, 1);
    EXPECT_EQ(coloured.alpha(), 200);
    EXPECT_EQ(image.pixelColor(1, 0).alpha(), 0);
}

TEST(FancyToolButton, SizeHints)
{
    CSkinTestHome home(true);
    FancyActionBar bar;
    QAction plain("Plain");
    plain.setIcon(QIcon(skinPath() + "/buttons/Monitor.png"));
    bar.appendAction(&plain);
    auto *button = qobject_cast<FancyToolButton *>(bar.actionsLayout()->itemAt(0)->widget());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->defaultAction(), &plain);
    // The icon counts only where it is larger than 64 x 38, which acts as the smallest base.
    const QSize base = button->iconSize().expandedTo(QSize(64, 38));
    EXPECT_EQ(button->sizeHint(), base);
    EXPECT_EQ(button->minimumSizeHint(), QSize(8, 8));

    // Rebuilds the font the hint is measured with, so the expected sizes hold on any machine.
    QFont bold = button->font();
    bold.setPointSize(StyleHelper::buttonTextPointSize());
    bold.setBold(true);
    const QFontMetrics metrics(bold);

    // Each property set on the action adds to the hint: 10 in height for a titled action, then a
    // text line plus 2 for the heading and the same again for the subtitle.
    plain.setProperty("titledAction", true);
    EXPECT_EQ(button->sizeHint(), base + QSize(0, 10));
    plain.setProperty("heading", "Live");
    EXPECT_EQ(button->sizeHint(), base + QSize(0, 10 + metrics.height() + 2));
    const QString subtitle = "A rather long subtitle line";
    plain.setProperty("subtitle", subtitle);
    EXPECT_EQ(button->sizeHint(),
        QSize(std::max(metrics.horizontalAdvance(subtitle), 70) + 20, base.height() + 10 + 2 * (metrics.height() + 2)));
    // A short subtitle is widened to 70, and 20 of padding makes 90.
    plain.setProperty("subtitle", "ab");
    EXPECT_EQ(button->sizeHint().width(), 90);

    // Visibility follows the action until pinned.
    bar.show();
    plain.setVisible(false);
    EXPECT_TRUE(button->isHidden());
    plain.setVisible(true);
    EXPECT_FALSE(button->isHidden());
    // Once pinned as hidden, the button stays hidden although its action is visible.
    button->pinVisibility(false);
    plain.setVisible(true);
    EXPECT_TRUE(button->isHidden());

    QAction second("Second");
    bar.insertActionAt(0, &second);
    EXPECT_EQ(qobject_cast<FancyToolButton *>(bar.actionsLayout()->itemAt(0)->widget())->defaultAction(), &second);
}

TEST(FancyToolButton, HoverFades)
{
    CSkinTestHome home(true);
    FancyToolButton button;
    button.show();
    QEvent enter(QEvent::Enter);
    EXPECT_FALSE(button.event(&enter)) << "enter is consumed";
    // The fade takes time, so the test waits for its end value instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&button]() { return button.fader() == 1.0f; }, 2000));
    QEvent leave(QEvent::Leave);
    button.event(&leave);
    EXPECT_TRUE(QTest::qWaitFor([&button]() { return button.fader() == 0.0f; }, 2000));
}

} // namespace
