// The look of the frameless box dialogs: the painted title band in the
// skin's box-dialog colours and the rounded window shape.
#pragma once

#include <QRegion>
#include <QString>

class QPainter;
class QSize;

// Fills the title band (gradient from y 0 to gradientHeight, skin colours 29
// and 30), its separator line (colour 31 at opacity 0.6) and the title text
// (colour 33, bold, GUI/BoxDialogTitleTextFontSize), over a dialog of width.
void paintBoxDialogTitle(QPainter &painter, int width, qreal gradientHeight, const QString &title);
// A window mask of the size with corners cut round to the radius.
QRegion roundedWindowMask(const QSize &size, int radius);
