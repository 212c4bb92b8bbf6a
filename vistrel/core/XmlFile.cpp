#include "XmlFile.h"

#include "platform/CWholeFile.h"

#include <QByteArray>

#include <tinyxml.h>

bool saveXmlDocument(const TiXmlDocument &document, const QString &path)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    return CWholeFile::Save(path, QByteArray(printer.CStr(), static_cast<int>(printer.Size())));
}
