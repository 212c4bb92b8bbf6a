/*
 * Reads parsed SOAP answers by local element name and prepares text for fixed records and for
 * outgoing XML. Local strips the prefix for each name comparison, so "tt:Width" and "Width" match
 * alike. PathText walks down one Child step per path part and PathInt builds on it, while Find
 * searches the whole subtree. Lookups accept a null element and hand back null, an empty string or
 * the fallback, so calls can be chained without checks between them.
 */
#include "CPelvaneXml.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pelvanexml {

namespace {

// The result points into name itself or at a literal, so it lives no longer than the element or
// attribute that owns the name.
const char *Local(const char *name)
{
    const char *colon = name ? strchr(name, ':') : nullptr;
    return colon ? colon + 1 : (name ? name : "");
}

} // namespace

std::string LocalName(const TiXmlElement *element)
{
    return element ? Local(element->Value()) : std::string();
}

const TiXmlElement *Child(const TiXmlElement *parent, const char *localName)
{
    if (!parent) {
        return nullptr;
    }
    for (const TiXmlElement *child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (strcmp(Local(child->Value()), localName) == 0) {
            return child;
        }
    }
    return nullptr;
}

const TiXmlElement *Find(const TiXmlElement *parent, const char *localName)
{
    if (!parent) {
        return nullptr;
    }
    for (const TiXmlElement *child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (strcmp(Local(child->Value()), localName) == 0) {
            return child;
        }
        // A child's whole subtree is searched before its next sibling, so a deep match in an
        // earlier branch wins over a shallow one in a later branch.
        if (const TiXmlElement *found = Find(child, localName)) {
            return found;
        }
    }
    return nullptr;
}

std::string Text(const TiXmlElement *element, const std::string &fallback)
{
    const char *text = element ? element->GetText() : nullptr;
    return text ? std::string(text) : fallback;
}

std::string PathText(const TiXmlElement *parent, const std::string &path, const std::string &fallback)
{
    const TiXmlElement *at = parent;
    size_t start = 0;
    // For "Resolution/Width" the parts are [0,10) and [11,16); start then becomes 17, past the
    // size of 16, which ends the loop. A missing part makes at null and ends it early.
    while (at && start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        at = Child(at, path.substr(start, end - start).c_str());
        start = end + 1;
    }
    return at ? Text(at, fallback) : fallback;
}

int PathInt(const TiXmlElement *parent, const std::string &path, int fallback)
{
    const std::string text = PathText(parent, path);
    // Without this check strtol would stop at once on the terminator of an empty text and yield 0
    // instead of the fallback.
    if (text.empty()) {
        return fallback;
    }
    char *end = nullptr;
    const long value = strtol(text.c_str(), &end, 10);
    // The number must reach the end of the text: "25" gives 25, "25.0" stops at the dot and gives
    // the fallback.
    return end && *end == '\0' ? static_cast<int>(value) : fallback;
}

std::string Attribute(const TiXmlElement *element, const char *localName)
{
    if (!element) {
        return std::string();
    }
    for (const TiXmlAttribute *attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        if (strcmp(Local(attribute->Name()), localName) == 0) {
            return attribute->Value();
        }
    }
    return std::string();
}

void CopyField(char *field, size_t size, const std::string &text)
{
    memset(field, 0, size);
    // One byte stays zero as the terminator, so size must be at least 1.
    size_t length = std::min(text.size(), size - 1);
    // A continuation byte at the cut means a sequence would be split, so the cut moves back to its
    // lead byte. With size 5 and "abc" plus a two-byte letter, length goes from 4 to 3 and "abc"
    // is kept.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    memcpy(field, text.data(), length);
}

std::string Escape(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersands of the entities written to out are not escaped
    // again.
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace pelvanexml
