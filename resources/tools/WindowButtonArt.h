// The title-bar buttons of the video window overlays, in the skin folder's
// "VideoWnd" sub-folder: each button's resting picture and the one shown
// while hovered or checked.
#pragma once

#include "ArtKit.h"

#include <vector>

// Paths relative to the skin folder.
const std::vector<art::Art> &windowButtonArts();
