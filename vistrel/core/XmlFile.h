// Writing the program's XML files (layouts, maps): TinyXML's standard print
// of the document, put in place in one rename, so a crash never leaves half
// a file.
#pragma once

#include <QString>

class TiXmlDocument;

bool saveXmlDocument(const TiXmlDocument &document, const QString &path);
