// The analog/digital switch of the channel mode page's channel tiles: a small
// pill with the channel's present kind dimmed on one side and the kind a
// click turns it into on a round knob on the other (icons/toD.png,
// icons/toA.png).
#pragma once

#include "ArtKit.h"

#include <vector>

// Images of every skin folder, paths relative to the folder.
const std::vector<art::Art> &channelModeArts();
