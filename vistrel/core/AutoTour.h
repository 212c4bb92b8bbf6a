// The tour of live page 1 at start-up (Gui/AutoStartTour): opens the page on
// the main window and presses its tour button (the page's onTriggerFunction
// with 2). A placeholder page without that slot only opens.
#pragma once

class QWidget;

// True when the page took the tour request.
bool startAutoTour(QWidget *mainWindow);
