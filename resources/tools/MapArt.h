// The e-map's pictures: the map symbols of the skin and the overview's
// toggle compiled into the program.
#pragma once

#include "ArtKit.h"

#include <vector>

// Images of every skin folder, paths relative to the folder.
const std::vector<art::Art> &mapSkinArts();
// Images compiled in under :/images, file names only.
const std::vector<art::Art> &mapBuiltinArts();
