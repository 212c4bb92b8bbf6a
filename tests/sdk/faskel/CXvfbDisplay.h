// Gives a test program an X display for OpenGL when it has none: starts a
// private Xvfb (which ends with the program) and points DISPLAY at it. Qt's
// offscreen platform then makes its OpenGL contexts through it (Mesa's
// software renderer on a machine without a GPU). Call before the
// application object exists.
#pragma once

#include <QString>

class CXvfbDisplay
{
public:
    // True when DISPLAY is set (already, or now); `why` says why not.
    static bool Ensure(QString &why);
};
