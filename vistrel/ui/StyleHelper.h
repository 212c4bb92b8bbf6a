// Painting helpers for dark tool panels: colours derived from one panel fill
// colour, gradient bands cached as pixmaps, arrow indicators, icons with a
// drop shadow, nine-piece framed images and image colouring. Everything
// rendered is kept in the application's pixmap cache under a key of its
// inputs and reused.
//
// The panel colours are invalid until setPanelFillColor is first called.
// GUI thread only.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QStyle>

class QImage;
class QPainter;
class QRect;
class QStyleOption;

class StyleHelper
{
public:
    static int buttonTextPointSize() { return 10; }
    static int bandHeight() { return 24; }
    static bool cachesPixmaps() { return true; }

    // Each of red, green and blue: percent x first / 100 + second x
    // (100 - percent) / 100, each product divided on its own; first's alpha.
    static QColor blendColors(const QColor &first, const QColor &second, int percent);
    static int clampToByte(float value);

    static QColor requestedPanelColor();
    static QColor panelFillColor(bool light = false);
    static QColor panelLightColor(bool light = false);
    static QColor panelDarkColor(bool light = false);
    static QColor panelEdgeColor(bool light = false);
    static QColor panelLabelColor(bool light = false);
    static QPalette buttonTextPalette(const QPalette &palette);
    // Derives the fill colour (same hue, saturation x 0.7, value / 3 + 64);
    // repaints every top-level widget when it changes.
    static void setPanelFillColor(const QColor &color);

    static void paintVerticalBand(QPainter *painter, const QRect &spanRect, const QRect &clipRect, bool light = false);
    static void paintHorizontalBand(
        QPainter *painter, const QRect &spanRect, const QRect &clipRect, bool light = false);
    static void paintMenuBand(QPainter *painter, const QRect &spanRect, const QRect &clipRect);
    // The down, left, right and up arrow elements; nothing for a rectangle 1
    // pixel wide or high or less.
    static void paintArrowIndicator(QStyle::PrimitiveElement element, QPainter *painter, const QStyleOption *option);
    static void paintShadowedIcon(const QIcon &icon, const QRect &rect, QPainter *painter, QIcon::Mode mode,
        int radius = 3, const QColor &color = QColor(0, 0, 0, 130), const QPoint &offset = QPoint(1, -2));
    static void paintFramedImage(
        const QImage &image, QPainter *painter, const QRect &rect, int left, int top, int right, int bottom);
    // Every visible pixel takes the colour's hue and saturation and keeps its
    // own lightness and alpha.
    static void colorizeImage(QImage &image, const QColor &color);
};
