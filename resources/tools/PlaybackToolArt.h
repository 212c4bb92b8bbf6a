// The pictures of the playback tool panel (its seven round tool buttons, with
// the speed faces of Slow and Fast) and the record rows' operation icons.
#pragma once

#include "ArtKit.h"

#include <vector>

// Images of every skin folder, paths relative to the folder.
const std::vector<art::Art> &playbackToolArts();
