// Writing the program's XML files (layouts, maps): TinyXML's standard print
// of the document, saved whole (CWholeFile), so neither a crash nor a full
// disk ever leaves half a file.
#pragma once

#include <QString>

class TiXmlDocument;

bool saveXmlDocument(const TiXmlDocument &document, const QString &path);
