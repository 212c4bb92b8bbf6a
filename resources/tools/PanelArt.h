// The pictures of the live view's control panels (PTZ, colour, tool bars,
// side bar): the skin images and the ones compiled into the program.
#pragma once

#include "ArtKit.h"

#include <vector>

class QString;

// Images of every skin folder, paths relative to the folder.
const std::vector<art::Art> &panelSkinArts();
// Images compiled in under :/resources/images, file names only.
const std::vector<art::Art> &panelBuiltinArts();
// The PTZ pad pictures of a scale level (0 to 4) into <folder>/images.
bool writePanelLevelImages(const QString &folder, int level);
