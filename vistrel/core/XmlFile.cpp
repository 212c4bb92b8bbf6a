#include "XmlFile.h"

#include <QByteArray>
#include <QSaveFile>

#include <tinyxml.h>

bool saveXmlDocument(const TiXmlDocument &document, const QString &path)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    const QByteArray text(printer.CStr(), static_cast<int>(printer.Size()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
