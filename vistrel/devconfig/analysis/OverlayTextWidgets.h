// What the two overlay text widgets share: their look (white background, a
// hidden label carrying the Song font at 15 points scaled) and the clamp of a
// dragged position to the drag area.
#pragma once

#include <QFont>

class QLabel;
class QWidget;

namespace overlay_text {

// The family the device's own overlay font is named by.
QString songFamily();
// The label font of the text widgets: the Song face at trunc(15 x scale) points.
QFont widgetFont();
// Sets up the widget's background and layout and returns its hidden label.
QLabel *setUpTextWidget(QWidget *widget);
// A coordinate dragged to p: the minimum when below it, then the maximum when
// above it (both tests on the unclamped p, so with max < min anything above
// max ends at max).
int clampDragged(int p, int minimum, int maximum);

} // namespace overlay_text
