// Placement shared by the free-standing live-view panels.
#pragma once

class QWidget;

// Centres a top-level window on the screen that holds it (the primary screen
// when it has none yet), the screen's own origin included, and keeps its
// top-left corner on that screen.
void centreOnOwnScreen(QWidget *window);
