// Loads XML that comes from outside the program (device answers and
// requests, discovery datagrams, files a user may be handed, the program's
// own files on disk) into a TinyXML document.
//
// TinyXML parses by recursion, one call per level of nesting, and each level
// costs as much as the levels above it: a deeply nested text ends the
// program with a stack overflow, and a few thousand levels already cost
// seconds. Its attributes are kept in a list that is searched for every new
// one, so the cost of one element grows with the square of its attributes.
// So every text is read once by expat first, which keeps no call per level
// and is linear in the text, and handed to TinyXML only when it is one
// well-formed document (namespaces not processed) without a document type
// declaration, nested at most kMaxDepth elements deep, with at most
// kMaxAttributes attributes on one element, and at most kMaxBytes long.
//
// What TinyXML would read otherwise than expat is settled before it parses:
// - Where TinyXML reads UTF-8, a sequence that is broken reads as U+FFFD, in
//   what is checked and in what TinyXML parses (TinyXML would step over as
//   many bytes as the sequence's first byte announces, a quote or a "<" with
//   them). Where it reads byte by byte (the encoding left to it, and the
//   text declaring another), the bytes stay as they are for TinyXML and
//   are letters to the check. The declared encoding is not judged.
// - The values of a leading XML declaration are not judged either: TinyXML
//   takes them as they stand. Its form is checked by the rules TinyXML
//   reads it by, so that it ends where TinyXML ends it, and expat reads on
//   after it.
// - Processing instructions mean nothing to our documents, and TinyXML
//   cannot hold one: it reads "<?xml-stylesheet ...?>" as a second XML
//   declaration and ends any other at its first ">", reading the rest as
//   text or markup. They are blanked (line breaks kept) before TinyXML
//   parses, so they are not in the document and not written back.
//
// Thread-safe: no state is shared between calls.
#pragma once

#include <QByteArray>
#include <QString>

#include <tinyxml.h>

class CXmlLoader
{
public:
    enum Form {
        // One well-formed document as it stands: answers, requests, datagrams
        // and the files a user edits by hand.
        Strict,
        // A file the program wrote with TinyXML, or one in the forms such
        // files have: references are not judged (TinyXML writes control
        // characters as references XML does not allow, and keeps a
        // reference to an entity it does not know as text), save that a
        // character reference must run from "&#" through its digits to its
        // ";" (TinyXML reads one on to the next ";" over markup) and name a
        // character (not none, 0, a surrogate, U+FFFE, U+FFFF or past
        // U+10FFFF, which TinyXML loses or mangles), blanks before
        // the declaration are skipped and further elements after the root
        // are read, as TinyXML does. Nesting, attributes, size and the
        // markup itself are checked as for Strict.
        TinyXmlWritten
    };

    // Far above what device answers and our files need (a dozen levels; the
    // e-map nests a level per sub-map).
    static constexpr int kMaxDepth = 128;
    static constexpr int kMaxAttributes = 256;
    static constexpr qsizetype kMaxBytes = 32 * 1024 * 1024;

    // Parses text into document, whose children are dropped first. False
    // when the text is refused or TinyXML fails on it: the document is then
    // empty and error (when given) says why, as "line L, column C: why"
    // (both counted from 1) where the text has a place for it.
    static bool Parse(TiXmlDocument *document, const QByteArray &text, Form form, QString *error = nullptr,
        TiXmlEncoding encoding = TIXML_ENCODING_UTF8);
    // Reads the file (CR LF and CR read as LF, as TinyXML's own LoadFile
    // does) and parses it; the document's name becomes the path, as there.
    // A file that cannot be read fails with the system's reason.
    static bool LoadFile(TiXmlDocument *document, const QString &path, Form form, QString *error = nullptr,
        TiXmlEncoding encoding = TIXML_ENCODING_UTF8);
};
