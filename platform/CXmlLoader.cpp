#include "CXmlLoader.h"

#include <QByteArrayView>
#include <QFile>
#include <QList>

#include <expat.h>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

namespace {

// One reading of a text by expat.
struct Reading
{
    XML_Parser parser = nullptr;
    // Levels of elements the reading adds above the text's own (the element
    // that holds a file's top-level elements, see check()).
    int base = 0;
    int depth = 0;
    bool sawElement = false;
    // Why a handler stopped the reading, and the byte where the event it
    // was given starts; empty when expat's own error stands.
    QString stop;
    qsizetype stopAt = 0;
    // The processing instructions, as byte ranges of the text read.
    QList<std::pair<qsizetype, qsizetype>> instructions;
};

void stopReading(Reading *reading, const QString &why)
{
    reading->stop = why;
    reading->stopAt = static_cast<qsizetype>(XML_GetCurrentByteIndex(reading->parser));
    XML_StopParser(reading->parser, XML_FALSE);
}

// TinyXML takes a name only when it starts with a letter or "_" (any byte
// past ASCII is a letter to it): "<:a>" is to it a node it does not know,
// read up to its first ">", and an attribute so named fails it.
bool startsAsTinyXmlName(const XML_Char *name)
{
    return name[0] != ':';
}

void XMLCALL onStart(void *user, const XML_Char *name, const XML_Char **attributes)
{
    auto *reading = static_cast<Reading *>(user);
    if (++reading->depth > reading->base)
        reading->sawElement = true;
    bool named = startsAsTinyXmlName(name);
    for (const XML_Char **attribute = attributes; named && *attribute; attribute += 2)
        named = startsAsTinyXmlName(*attribute);
    if (!named) {
        stopReading(reading, QStringLiteral("a name starts with \":\""));
    } else if (reading->depth - reading->base > CXmlLoader::kMaxDepth) {
        stopReading(reading, QStringLiteral("elements are nested deeper than %1").arg(CXmlLoader::kMaxDepth));
    } else if (XML_GetSpecifiedAttributeCount(reading->parser) / 2 > CXmlLoader::kMaxAttributes) {
        stopReading(reading, QStringLiteral("an element has more than %1 attributes").arg(CXmlLoader::kMaxAttributes));
    }
}

void XMLCALL onEnd(void *user, const XML_Char *)
{
    --static_cast<Reading *>(user)->depth;
}

// Text between a file's top-level elements, which TinyXML stops at quietly.
void XMLCALL onText(void *user, const XML_Char *text, int length)
{
    auto *reading = static_cast<Reading *>(user);
    if (reading->depth != reading->base)
        return;
    for (int i = 0; i < length; ++i) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') {
            stopReading(reading, QStringLiteral("text outside the root element"));
            return;
        }
    }
}

void XMLCALL onDoctype(void *user, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    stopReading(static_cast<Reading *>(user), QStringLiteral("a document type declaration is not read"));
}

void XMLCALL onInstruction(void *user, const XML_Char *, const XML_Char *)
{
    auto *reading = static_cast<Reading *>(user);
    reading->instructions.append({ static_cast<qsizetype>(XML_GetCurrentByteIndex(reading->parser)),
        static_cast<qsizetype>(XML_GetCurrentByteCount(reading->parser)) });
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the blanks from `from` on end, and the byte order marks among them
// when boms: TinyXML skips those only where it reads UTF-8.
qsizetype leadingBlanks(const QByteArray &text, qsizetype from = 0, bool boms = true)
{
    qsizetype at = from;
    for (;;) {
        if (at < text.size() && isBlank(text.at(at))) {
            ++at;
        } else if (boms && QByteArrayView(text).sliced(at).startsWith("\xef\xbb\xbf")) {
            at += 3;
        } else {
            return at;
        }
    }
}

// "line L, column C: why" at a byte offset of the text, both counted from 1
// and the column in characters.
QString placeText(const QByteArray &text, qsizetype offset, const QString &why)
{
    const QByteArrayView before = QByteArrayView(text).first(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    qsizetype column = 1;
    for (const char c : before.sliced(lineStart)) {
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)
            ++column;
    }
    return QStringLiteral("line %1, column %2: %3").arg(before.count('\n') + 1).arg(column).arg(why);
}

// Where the markup starts, and the XML declaration there, when there is one.
struct Declaration
{
    qsizetype from = 0; // the first byte TinyXML reads markup at
    qsizetype end = 0; // after the declaration; from when there is none
    QByteArray encoding; // its encoding value
};

// Finds the declaration; false when it is broken (why then says where).
//
// TinyXML takes the declaration's values as they stand and expat judges
// them (a version of other characters, a broken byte read as U+FFFD), so
// expat reads past the declaration. Its form is checked here, by the rules
// TinyXML reads it by: each value runs to its own quote and never over
// markup, since a quote that does not match would take the document with
// it, and the declaration ends where TinyXML ends it. A value is refused
// where TinyXML reads it otherwise than it stands or writes it back in a
// form that does not load: a reference (TinyXML replaces it, drops the "&"
// of one it does not know, and a broken character reference ends its whole
// reading there without an error), a NUL (it ends the text for TinyXML), a
// double quote (TinyXML writes every value between double quotes) and an
// empty version (TinyXML writes no version then).
bool readDeclaration(const QByteArray &text, CXmlLoader::Form form, Declaration *declaration, QString *why)
{
    const qsizetype from = form == CXmlLoader::TinyXmlWritten ? leadingBlanks(text)
        : text.startsWith("\xef\xbb\xbf")                     ? 3
                                                              : 0;
    *declaration = Declaration { from, from, QByteArray() };
    const QByteArrayView rest = QByteArrayView(text).sliced(from);
    if (!rest.startsWith("<?xml") || rest.size() < 6 || !isBlank(rest.at(5)))
        return true;
    static const QByteArrayView kNames[] = { "version", "encoding", "standalone" };
    qsizetype at = from + 5;
    bool seen[3] = { false, false, false };
    const auto broken = [&](qsizetype place, const char *what) {
        *why = placeText(text, place, QString::fromLatin1(what));
        return false;
    };
    for (;;) {
        const qsizetype spaceFrom = at;
        while (at < text.size() && isBlank(text.at(at)))
            ++at;
        if (QByteArrayView(text).sliced(at).startsWith("?>")) {
            declaration->end = at + 2;
            return seen[0] || broken(from, "the XML declaration has no version");
        }
        const qsizetype nameFrom = at;
        while (at < text.size() && ((text.at(at) | 0x20) >= 'a' && (text.at(at) | 0x20) <= 'z'))
            ++at;
        const QByteArrayView name = QByteArrayView(text).sliced(nameFrom, at - nameFrom);
        int which = -1;
        for (int i = 0; i < 3; ++i) {
            if (name == kNames[i])
                which = i;
        }
        if (which < 0 || seen[which] || spaceFrom == nameFrom)
            return broken(nameFrom, "the XML declaration is not well-formed");
        seen[which] = true;
        while (at < text.size() && isBlank(text.at(at)))
            ++at;
        if (at >= text.size() || text.at(at) != '=')
            return broken(at, "the XML declaration is not well-formed");
        ++at;
        while (at < text.size() && isBlank(text.at(at)))
            ++at;
        const char quote = at < text.size() ? text.at(at) : '\0';
        if (quote != '"' && quote != '\'')
            return broken(at, "the XML declaration is not well-formed");
        const qsizetype close = text.indexOf(quote, at + 1);
        const qsizetype markup = text.indexOf('<', at + 1);
        if (close < 0 || (markup >= 0 && markup < close))
            return broken(at, "a value of the XML declaration is not closed");
        const QByteArrayView value = QByteArrayView(text).sliced(at + 1, close - at - 1);
        if (const qsizetype ampersand = value.indexOf('&'); ampersand >= 0)
            return broken(at + 1 + ampersand, "a reference in the XML declaration is not read");
        if (const qsizetype nul = value.indexOf('\0'); nul >= 0)
            return broken(at + 1 + nul, "a NUL in the XML declaration");
        if (const qsizetype quoted = value.indexOf('"'); quoted >= 0)
            return broken(at + 1 + quoted, "a double quote in a value of the XML declaration");
        if (which == 0 && value.isEmpty())
            return broken(at, "the XML declaration's version is empty");
        if (which == 1)
            declaration->encoding = text.mid(at + 1, close - at - 1);
        at = close + 1;
    }
}

// Whether TinyXML will step over a character by the length its first byte
// announces (it reads UTF-8), rather than byte by byte: told so, or, left
// to find out, on a byte order mark or a declaration of UTF-8 or none.
bool readsUtf8(const QByteArray &text, const Declaration &declaration, TiXmlEncoding encoding)
{
    if (encoding != TIXML_ENCODING_UNKNOWN)
        return encoding == TIXML_ENCODING_UTF8;
    if (text.startsWith("\xef\xbb\xbf"))
        return true;
    // TinyXML compares only the start of the name, in any case.
    const QByteArray named = declaration.encoding.toLower();
    return declaration.end > declaration.from
        && (named.isEmpty() || named.startsWith("utf-8") || named.startsWith("utf8"));
}

// Reads seen (text, as expat may read it) with expat: empty when it is
// taken, else why not, at its place in text. The ranges of its processing
// instructions go to instructions.
QString check(const QByteArray &text, QByteArray seen, CXmlLoader::Form form, const Declaration &declaration, bool utf8,
    QList<std::pair<qsizetype, qsizetype>> *instructions)
{
    for (qsizetype at = declaration.from; at < declaration.end; ++at) {
        if (seen.at(at) != '\n' && seen.at(at) != '\r')
            seen[at] = ' ';
    }
    const bool written = form == CXmlLoader::TinyXmlWritten;
    // Where the text read starts in seen, and how much the reading puts
    // before it.
    qsizetype start = 0;
    qsizetype added = 0;
    if (written) {
        // A reference never changes where markup starts or ends (expat
        // refuses "<" in an attribute value, and TinyXML reads only digits
        // after "&#"), so the check reads past every one. It reads a
        // character that is no part of a name or markup in its place: where
        // "&" starts or is part of a name, TinyXML reads no element there
        // ("<&a>" is to it a node it does not know) or fails.
        seen.replace('&', '#');
        // Past the declaration, TinyXML skips byte order marks only where
        // it reads UTF-8; elsewhere it stops at one quietly.
        start = leadingBlanks(seen, declaration.end, utf8);
        if (QByteArrayView(seen).sliced(start).startsWith("<!DOCTYPE"))
            return placeText(text, start, QStringLiteral("a document type declaration is not read"));
        // TinyXML reads every element at the top, not only the first. One
        // element around them all lets one reading take them, in a time
        // linear in the text.
        static const QByteArray kOpen = "<_>";
        static const QByteArray kClose = "</_>";
        seen = kOpen + seen.sliced(start) + kClose;
        added = kOpen.size();
    }
    // The declared encoding is not judged: both readers take UTF-8.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> parser(
        XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!parser)
        return QStringLiteral("no memory to read the document");
    Reading reading;
    reading.parser = parser.get();
    reading.base = written ? 1 : 0;
    XML_SetUserData(parser.get(), &reading);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);
    XML_SetProcessingInstructionHandler(parser.get(), onInstruction);
    if (written)
        XML_SetCharacterDataHandler(parser.get(), onText);
    const bool taken
        = XML_Parse(parser.get(), seen.constData(), static_cast<int>(seen.size()), XML_TRUE) == XML_STATUS_OK;
    // A byte of what was read, as a byte of text.
    const qsizetype end = text.size();
    const auto inText = [&](qsizetype index) { return std::clamp(index - added + start, start, end); };
    for (const auto &range : std::as_const(reading.instructions))
        instructions->append({ inText(range.first), range.second });
    if (taken && reading.sawElement)
        return QString();
    const QString noElement = QString::fromUtf8(XML_ErrorString(XML_ERROR_NO_ELEMENTS));
    if (taken)
        return placeText(text, end, noElement);
    if (!reading.stop.isEmpty())
        return placeText(text, inText(reading.stopAt), reading.stop);
    const XML_Error code = XML_GetErrorCode(parser.get());
    const qsizetype index = static_cast<qsizetype>(XML_GetCurrentByteIndex(parser.get()));
    // Without a place (an error at the end), the end.
    if (index < 0)
        return placeText(text, end, QString::fromUtf8(XML_ErrorString(code)));
    if (written) {
        // In the end that was added: an element of the text is not closed.
        if (index - added + start >= end)
            return placeText(text, end, noElement);
        if (code == XML_ERROR_MISPLACED_XML_PI)
            return placeText(text, inText(index), QStringLiteral("an XML declaration after the root element"));
    }
    return placeText(text, inText(index), QString::fromUtf8(XML_ErrorString(code)));
}

// Where the text has a character reference TinyXML reads otherwise than it
// stands, else empty (from `from` on). TinyXML reads "&#" (or "&#x") up to
// the first ";" after it wherever that is, over markup and quotes, and takes
// the digits just before that ";" for the character: "<a>&#</a><b>#;</b>"
// is to it one reference of value 0, the element b is lost, and what it
// writes back does not load; with other characters before the ";" it stops
// reading. So a reference must run from "&#" straight through its digits to
// its ";" and name a character. The written form's check reads "&" as "#" and never sees this;
// comments and CDATA sections hold no references.
QString brokenReference(const QByteArray &text, qsizetype from)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isHexDigit
        = [isDigit](char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    const QByteArrayView view(text);
    for (qsizetype at = from; at < text.size(); ++at) {
        if (view.sliced(at).startsWith("<!--")) {
            const qsizetype end = text.indexOf("-->", at + 4);
            at = end < 0 ? text.size() : end + 2;
            continue;
        }
        if (view.sliced(at).startsWith("<![CDATA[")) {
            const qsizetype end = text.indexOf("]]>", at + 9);
            at = end < 0 ? text.size() : end + 2;
            continue;
        }
        if (text.at(at) != '&' || at + 2 >= text.size() || text.at(at + 1) != '#')
            continue;
        const bool hex = text.at(at + 2) == 'x';
        qsizetype end = at + (hex ? 3 : 2);
        while (end < text.size() && (hex ? isHexDigit(text.at(end)) : isDigit(text.at(end))))
            ++end;
        if (end >= text.size() || text.at(end) != ';')
            return placeText(text, at, QStringLiteral("a character reference does not end after its digits"));
        // One without digits, 0, a surrogate, U+FFFE, U+FFFF or past U+10FFFF names no character: TinyXML
        // drops the rest of its text for the first two and writes U+FFFD for the others at the next save.
        const qsizetype digits = at + (hex ? 3 : 2);
        uint value = 0;
        for (qsizetype i = digits; i < end && value <= 0x10FFFF; ++i) {
            const char c = text.at(i);
            const uint digit = isDigit(c) ? uint(c - '0') : uint((c | 0x20) - 'a' + 10);
            value = value * (hex ? 16 : 10) + digit;
        }
        if (end == digits || value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF
            || value > 0x10FFFF)
            return placeText(text, at, QStringLiteral("a character reference names no character"));
        at = end;
    }
    return QString();
}

bool refuse(TiXmlDocument *document, QString *error, const QString &why)
{
    document->Clear();
    if (error)
        *error = why;
    return false;
}

} // namespace

bool CXmlLoader::Parse(
    TiXmlDocument *document, const QByteArray &text, Form form, QString *error, TiXmlEncoding encoding)
{
    document->Clear();
    if (error)
        error->clear();
    if (text.size() > kMaxBytes)
        return refuse(document, error, QStringLiteral("the document is longer than %1 bytes").arg(kMaxBytes));
    QByteArray parsed = text;
    Declaration declaration;
    QString why;
    if (!readDeclaration(parsed, form, &declaration, &why))
        return refuse(document, error, why);
    QByteArray seen = parsed;
    if (!QByteArrayView(parsed).isValidUtf8()) {
        if (readsUtf8(parsed, declaration, encoding)) {
            parsed = QString::fromUtf8(parsed).toUtf8();
            if (!readDeclaration(parsed, form, &declaration, &why))
                return refuse(document, error, why);
            seen = parsed;
        } else {
            // Read byte by byte (a file of another code page): expat reads
            // each byte that is not ASCII as a letter, which TinyXML takes
            // it for.
            for (char &c : seen) {
                if (static_cast<unsigned char>(c) >= 0x80)
                    c = 'x';
            }
        }
    }
    QList<std::pair<qsizetype, qsizetype>> instructions;
    why = check(parsed, seen, form, declaration, readsUtf8(parsed, declaration, encoding), &instructions);
    if (!why.isEmpty())
        return refuse(document, error, why);
    for (const auto &range : std::as_const(instructions)) {
        for (qsizetype at = range.first; at < range.first + range.second; ++at) {
            if (parsed.at(at) != '\n' && parsed.at(at) != '\r')
                parsed[at] = ' ';
        }
    }
    // Expat has judged the references of a strict text itself.
    if (form == TinyXmlWritten) {
        why = brokenReference(parsed, declaration.end);
        if (!why.isEmpty())
            return refuse(document, error, why);
    }
    document->Parse(parsed.constData(), nullptr, encoding);
    if (document->Error()) {
        const QString tinyXml = QStringLiteral("line %1, column %2: %3")
                                    .arg(document->ErrorRow())
                                    .arg(document->ErrorCol())
                                    .arg(QString::fromUtf8(document->ErrorDesc()));
        return refuse(document, error, tinyXml);
    }
    return true;
}

bool CXmlLoader::LoadFile(
    TiXmlDocument *document, const QString &path, Form form, QString *error, TiXmlEncoding encoding)
{
    document->Clear();
    document->SetValue(QFile::encodeName(path).constData());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(document, error, file.errorString());
    // One byte more than taken tells a file that is too long, also one
    // that has no size (a pipe).
    QByteArray text = file.read(kMaxBytes + 1);
    if (text.size() > kMaxBytes)
        return refuse(document, error, QStringLiteral("the file is longer than %1 bytes").arg(kMaxBytes));
    text.replace("\r\n", "\n").replace('\r', '\n');
    return Parse(document, text, form, error, encoding);
}
