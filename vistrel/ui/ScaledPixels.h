// A size given in pixels for the interface scale 1, at the current scale
// (CMainIni::getScale), truncated to whole pixels as every widget sizes itself.
#pragma once

#include "core/CMainIni.h"

inline int scaledPixels(int pixels)
{
    return static_cast<int>(static_cast<float>(pixels) * CMainIni::getScale());
}
