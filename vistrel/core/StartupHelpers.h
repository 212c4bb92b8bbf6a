// Small pure helpers of the program entry, kept apart so they can be tested
// without starting the program.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// The program file's name between the last "/" and the last ".exe"
// (case-sensitive); a name without ".exe" stays whole.
QString applicationNameFromPath(const QString &filePath);

// The main window's geometry on a screen's available area: a stored size
// with a zero side becomes 80 % of the area, then at least the minimum; the
// window is centred by the area's size (its origin is not added).
QRect mainWindowGeometry(const QSize &stored, const QSize &minimum, const QSize &available);
