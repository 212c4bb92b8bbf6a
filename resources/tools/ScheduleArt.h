// The pictures of the record-plan page: the schedule program's on and off
// switch and the schedule channel tile.
#pragma once

#include "ArtKit.h"

#include <vector>

// Images of every skin folder, paths relative to the folder.
const std::vector<art::Art> &scheduleSkinArts();
