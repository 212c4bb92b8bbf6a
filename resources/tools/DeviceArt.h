// The pictures of the device trees: group, recorder and camera in their
// connected, disconnected and playing states, channels, and view projects.
#pragma once

#include "ArtKit.h"

#include <vector>

// Images of every skin folder, paths relative to the folder.
const std::vector<art::Art> &deviceSkinArts();
