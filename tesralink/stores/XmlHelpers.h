// What the XML stores share: the result codes, loading, saving (declaration
// "1.0"/"UTF-8"; the file is replaced in one rename, so a crash never leaves
// half a file) and decimal attribute texts.
#pragma once

#include <QString>

#include <cstddef>
#include <tinyxml.h>

enum XmlResult {
    XmlOk = 0,
    XmlNoPath = -101, // a null path, or none remembered
    XmlFileFailed = -102, // the file could not be loaded, parsed or saved
    XmlNoRoot = -201, // the root element is missing
    XmlNoAttribute = -202 // a required attribute is missing (the stores that use it)
};

// Parses the file into doc (bounded, see CXmlLoader); false when it cannot
// be read or parsed, with a warning when it is there.
bool xmlLoadFile(TiXmlDocument *doc, const char *path);
// Makes doc a new document of the declaration and an empty root element,
// which it returns.
TiXmlElement *xmlStartDocument(TiXmlDocument *doc, const char *rootName);
bool xmlSaveFile(const TiXmlDocument &doc, const char *path);

// A decimal attribute text as a 32-bit value: non-numeric text reads as 0, a
// value written unsigned comes back as the signed value it was.
int xmlToInt(const char *text);
// The attribute as a number; false (and *value untouched) when it is missing.
bool xmlIntAttribute(const TiXmlElement *element, const char *name, int *value);
void xmlSetInt(TiXmlElement *element, const char *name, int value);
void xmlSetUnsigned(TiXmlElement *element, const char *name, int value);

// Remembers the path of a load for the later save: kept whole or not at all,
// since a path cut to the field would name another file. False when it is
// too long (the field is then cleared).
bool xmlKeepPath(char *field, size_t size, const char *path);

// Copies a UTF-8 text into a fixed field, cut before a character that would
// not fit; null reads as the empty text.
void xmlCopyText(char *field, size_t size, const char *text);
