// The pictures of the "Net Detect" dialog's navigation buttons (drop log,
// remote ping, traffic), each in a normal and a hover colour.
#pragma once

#include "ArtKit.h"

#include <vector>

// Images of every skin folder, paths relative to the folder.
const std::vector<art::Art> &netDetectSkinArts();
