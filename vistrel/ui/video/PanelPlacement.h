// Placement and fading shared by the free-standing live-view panels and the
// docking bars.
#pragma once

class QPoint;
class QPropertyAnimation;
class QRect;
class QSize;
class QWidget;

// Where a window of the size sits centred on the screen area: the area's own
// origin included, never left of or above it.
QPoint centredOn(const QRect &area, const QSize &size);

// Centres a top-level window on the screen that holds it (the primary screen
// when it has none yet), the screen's own origin included, and keeps its
// top-left corner on that screen.
void centreOnOwnScreen(QWidget *window);

// Moves a widget to a point in screen coordinates: a window there, a child to
// the same place in its parent's coordinates.
void moveToGlobal(QWidget *widget, const QPoint &global);

// The one-second fade of a bar's "fader" property from its current value to 0.
QPropertyAnimation *createFaderAnimation(QWidget *bar);
