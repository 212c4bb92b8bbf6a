// Small helpers over TinyXML for SOAP answers: elements are found by their
// local name, whatever prefix the device bound to their namespace.
#pragma once

#include <cstddef>
#include <string>

class TiXmlElement;

namespace pelvanexml {

// The name without its prefix ("tt:Name" -> "Name").
std::string LocalName(const TiXmlElement *element);
// The first child element with this local name, or null.
const TiXmlElement *Child(const TiXmlElement *parent, const char *localName);
// The first element with this local name anywhere below parent (depth first), or null.
const TiXmlElement *Find(const TiXmlElement *parent, const char *localName);
// The element's text, or fallback when it has none.
std::string Text(const TiXmlElement *element, const std::string &fallback = std::string());
// The text of a child path such as "Resolution/Width"; fallback when missing.
std::string PathText(const TiXmlElement *parent, const std::string &path, const std::string &fallback = std::string());
int PathInt(const TiXmlElement *parent, const std::string &path, int fallback);
// An attribute by its local name.
std::string Attribute(const TiXmlElement *element, const char *localName);
// Copies text into a fixed record field, zero-filled and terminated, cut
// at a whole UTF-8 sequence.
void CopyField(char *field, size_t size, const std::string &text);
// Escapes text for element content and attribute values.
std::string Escape(const std::string &text);

} // namespace pelvanexml
