// The tool buttons of the humanoid rule dialog: the three forbidden
// directions of a cordon line, the polygons of 3 to 8 points and the three
// directions of an alert area. Drawn opaque, as bitmaps.
#pragma once

#include "ArtKit.h"

#include <vector>

const std::vector<art::Art> &ruleSkinArts();
