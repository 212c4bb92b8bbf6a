// Finding elements of SOAP requests by their local name, whatever prefix the
// sender bound to their namespace.
#pragma once

#include <tinyxml.h>

#include <cstring>

namespace onvifxml {

inline const char *Local(const char *name)
{
    const char *colon = name ? strchr(name, ':') : nullptr;
    return colon ? colon + 1 : (name ? name : "");
}

inline const TiXmlElement *Child(const TiXmlElement *parent, const char *name)
{
    for (const TiXmlElement *e = parent ? parent->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        if (strcmp(Local(e->Value()), name) == 0) {
            return e;
        }
    }
    return nullptr;
}

} // namespace onvifxml
