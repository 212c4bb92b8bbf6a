// Small builders the blur-check and face detection forms share: captions,
// switch combos and tool buttons sized by the interface scale.
#pragma once

#include "ui/ScaledPixels.h"

#include <QString>

class QComboBox;
class QGridLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace SmartFormKit {

// scaledPixels under the name the smart forms call it by.
inline int scaled(int pixels)
{
    return scaledPixels(pixels);
}
QLabel *caption(QWidget *page, const char *name, const QString &text);
QComboBox *combo(QWidget *page, const char *name, int width);
QToolButton *toolButton(QWidget *page, const char *name, const QString &text);
// Switch rows: captions and combos, three pairs a row, from `row` on;
// returns the next free row.
int addSwitches(QWidget *page, QGridLayout *grid, int row, const char *const (*switches)[3], int count);
// The Apply, OK and Cancel tool buttons in one row, hidden.
int addHiddenButtons(QWidget *page, QGridLayout *grid, int row, int columns);

} // namespace SmartFormKit
