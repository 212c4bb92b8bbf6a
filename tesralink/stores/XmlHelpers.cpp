/*
 * Moves TinyXML documents between disk and memory, converts attribute texts to 32-bit numbers and
 * back, and fills fixed text fields. The functions keep no state between calls.
 */
#include "XmlHelpers.h"

#include "platform/CWholeFile.h"
#include "platform/CXmlLoader.h"
#include "util/LogCategories.h"
#include "util/TextHelpers.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdlib>
#include <cstring>

bool xmlLoadFile(TiXmlDocument *doc, const char *path)
{
    if (!path)
        return false;
    const QString file = QFile::decodeName(path);
    QString refusal;
    if (CXmlLoader::LoadFile(doc, file, CXmlLoader::TinyXmlWritten, &refusal))
        return true;
    if (QFileInfo::exists(file))
        qCWarning(lcStores) << "XML file" << file << "not loaded:" << refusal;
    return false;
}

TiXmlElement *xmlStartDocument(TiXmlDocument *doc, const char *rootName)
{
    doc->Clear();
    // The document owns the nodes linked into it, so the caller must not delete the returned root,
    // which lasts until the document is cleared or destroyed.
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto *root = new TiXmlElement(rootName);
    doc->LinkEndChild(root);
    return root;
}

bool xmlSaveFile(const TiXmlDocument &doc, const char *path)
{
    if (!path)
        return false;
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return CWholeFile::Save(QString::fromUtf8(path), QByteArray(printer.CStr(), static_cast<int>(printer.Size())));
}

int xmlToInt(const char *text)
{
    if (!text)
        return 0;
    // Parsed as 64 bits and cut to the low 32, so "4294967295", which xmlSetUnsigned writes for
    // -1, reads as -1 again. Parsing stops at the first character that is no digit: "12ab" gives
    // 12.
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int>(static_cast<uint32_t>(value));
}

bool xmlIntAttribute(const TiXmlElement *element, const char *name, int *value)
{
    const char *text = element->Attribute(name);
    // Only a missing attribute fails; one with non-numeric text succeeds with 0.
    if (!text)
        return false;
    *value = xmlToInt(text);
    return true;
}

void xmlSetInt(TiXmlElement *element, const char *name, int value)
{
    element->SetAttribute(name, QByteArray::number(value).constData());
}

void xmlSetUnsigned(TiXmlElement *element, const char *name, int value)
{
    element->SetAttribute(name, QByteArray::number(static_cast<uint32_t>(value)).constData());
}

bool xmlKeepPath(char *field, size_t size, const char *path)
{
    // The path must not be null here. The strict comparison leaves room for the terminating NUL: a
    // field of 256 bytes keeps a path of at most 255.
    const bool kept = std::strlen(path) < size;
    xmlCopyText(field, size, kept ? path : "");
    return kept;
}

void xmlCopyText(char *field, size_t size, const char *text)
{
    copyTextField(field, size, QByteArray(text ? text : ""));
}
