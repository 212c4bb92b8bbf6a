/*
 * Paints the title band and cuts the window shape for box dialogs, with sizes and texts from the
 * arguments and the look from CMainIni and the skin.
 */
#include "BoxDialogPainting.h"

#include "CSkinManager.h"
#include "core/CMainIni.h"

#include <QBitmap>
#include <QLinearGradient>
#include <QPainter>

void paintBoxDialogTitle(QPainter &painter, int width, qreal gradientHeight, const QString &title)
{
    const int band = CMainIni::getBoxDialogTitleHeight();
    // The blend may be taller than the band: with a gradientHeight of 65 and a band of 30, only
    // about its first half shows.
    QLinearGradient gradient(0, 0, 0, gradientHeight);
    gradient.setColorAt(0, skinColor(SkinBoxDialogTitleBackBegin));
    gradient.setColorAt(1, skinColor(SkinBoxDialogTitleBackEnd));
    painter.fillRect(1, 1, width - 2, band, gradient);
    painter.setOpacity(0.6);
    painter.fillRect(1, band, width - 2, 3, skinColor(SkinBoxDialogTitlePartBack));
    painter.setOpacity(1);
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSize(CMainIni::getBoxDialogTitleTextFontSize());
    painter.setFont(font);
    painter.setPen(skinColor(SkinBoxDialogTitleText));
    painter.drawText(QRect(1, 1, width - 2, band), Qt::AlignCenter, title);
}

QRegion roundedWindowMask(const QSize &size, int radius)
{
    QBitmap mask(size);
    // A new bitmap's bits are undefined, so they are set to color0, which stays outside the
    // region.
    mask.clear();
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::color1);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(QRect(QPoint(0, 0), size), radius, radius);
    painter.end();
    return QRegion(mask);
}
