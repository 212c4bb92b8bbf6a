// What a map scene asks of the view that owns it: building the scene of a
// sub-map met while the scene loads its symbols, so loading a map loads its
// whole subtree of maps. The map view implements it; a scene whose parent
// object does not, loads its own symbols only.
#pragma once

class TiXmlElement;

class IMapSceneHost
{
public:
    virtual ~IMapSceneHost() = default;
    // Builds or reloads the scene of a Map element; bNew appends the element
    // to Maps, bset shows the scene. 0, or -1 for an element without "id".
    virtual int setMapScene(TiXmlElement *nodeInfo, bool bNew = true, bool bset = true) = 0;
};
