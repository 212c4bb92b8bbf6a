// The pictures of the live view's control panels (PTZ, colour, tool bars,
// side bar): the skin images and the ones compiled into the program.
#pragma once

#include <functional>
#include <vector>

class QPainter;
class QString;

struct PanelArt
{
    const char *path;
    int width; // pixels at scale 1
    int height;
    int grid; // design units across the shorter side
    std::function<void(QPainter &)> draw;
};

// Images of every skin folder, paths relative to the folder.
const std::vector<PanelArt> &panelSkinArts();
// Images compiled in under :/resources/images, file names only.
const std::vector<PanelArt> &panelBuiltinArts();
// The PTZ pad pictures of a scale level (0 to 4) into <folder>/images.
bool writePanelLevelImages(const QString &folder, int level);
