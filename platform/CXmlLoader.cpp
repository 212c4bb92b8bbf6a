#include "CXmlLoader.h"

#include <QByteArrayView>
#include <QFile>
#include <QList>

#include <expat.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace {

// One reading of a text by expat.
struct Reading
{
    XML_Parser parser = nullptr;
    int depth = 0;
    // Why a handler stopped the reading, and where the event it was given
    // starts; empty when expat's own error stands.
    QString stop;
    qulonglong stopLine = 0;
    qulonglong stopColumn = 0;
    // The processing instructions, as byte ranges of the text read.
    QList<std::pair<qsizetype, qsizetype>> instructions;
};

void stopReading(Reading *reading, const QString &why)
{
    reading->stop = why;
    reading->stopLine = XML_GetCurrentLineNumber(reading->parser);
    reading->stopColumn = XML_GetCurrentColumnNumber(reading->parser);
    XML_StopParser(reading->parser, XML_FALSE);
}

void XMLCALL onStart(void *user, const XML_Char *, const XML_Char **)
{
    auto *reading = static_cast<Reading *>(user);
    if (++reading->depth > CXmlLoader::kMaxDepth) {
        stopReading(reading, QStringLiteral("elements are nested deeper than %1").arg(CXmlLoader::kMaxDepth));
    } else if (XML_GetSpecifiedAttributeCount(reading->parser) / 2 > CXmlLoader::kMaxAttributes) {
        stopReading(reading, QStringLiteral("an element has more than %1 attributes").arg(CXmlLoader::kMaxAttributes));
    }
}

void XMLCALL onEnd(void *user, const XML_Char *)
{
    --static_cast<Reading *>(user)->depth;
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

// The length of the blanks and byte order marks TinyXML skips before the
// first markup.
qsizetype leadingBlanks(const QByteArray &text)
{
    qsizetype at = 0;
    for (;;) {
        if (at < text.size() && isBlank(text.at(at))) {
            ++at;
        } else if (QByteArrayView(text).sliced(at).startsWith("\xef\xbb\xbf")) {
            at += 3;
        } else {
            return at;
        }
    }
}

// Reads text with expat: empty when it is taken, else why not. The ranges of
// its processing instructions go to instructions, offset by skip.
QString check(const QByteArray &text, CXmlLoader::Form form, QList<std::pair<qsizetype, qsizetype>> *instructions)
{
    QByteArray seen = text;
    qsizetype skip = 0;
    if (form == CXmlLoader::TinyXmlWritten) {
        // A reference never changes where markup starts or ends (expat
        // refuses "<" in an attribute value, and TinyXML reads only digits
        // after "&#"), so the check reads past every one.
        skip = leadingBlanks(seen);
        seen = seen.mid(skip).replace('&', '_');
    }
    // The declared encoding is not judged: both readers take UTF-8.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> parser(
        XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!parser)
        return QStringLiteral("no memory to read the document");
    Reading reading;
    reading.parser = parser.get();
    XML_SetUserData(parser.get(), &reading);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);
    XML_SetProcessingInstructionHandler(parser.get(), onInstruction);
    if (XML_Parse(parser.get(), seen.constData(), static_cast<int>(seen.size()), XML_TRUE) == XML_STATUS_OK) {
        for (const auto &range : std::as_const(reading.instructions))
            instructions->append({ range.first + skip, range.second });
        return QString();
    }
    const bool stopped = !reading.stop.isEmpty();
    const QString why = stopped ? reading.stop : QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser.get())));
    qulonglong line = stopped ? reading.stopLine : XML_GetCurrentLineNumber(parser.get());
    qulonglong column = (stopped ? reading.stopColumn : XML_GetCurrentColumnNumber(parser.get())) + 1;
    // Places in the text as it was given.
    const QByteArrayView skipped = QByteArrayView(text).first(skip);
    if (line == 1)
        column += static_cast<qulonglong>(skipped.size() - (skipped.lastIndexOf('\n') + 1));
    line += static_cast<qulonglong>(skipped.count('\n'));
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(why);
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
    if (!QByteArrayView(parsed).isValidUtf8())
        parsed = QString::fromUtf8(parsed).toUtf8();
    QList<std::pair<qsizetype, qsizetype>> instructions;
    const QString why = check(parsed, form, &instructions);
    if (!why.isEmpty())
        return refuse(document, error, why);
    for (const auto &range : std::as_const(instructions)) {
        for (qsizetype at = range.first; at < range.first + range.second; ++at) {
            if (parsed.at(at) != '\n' && parsed.at(at) != '\r')
                parsed[at] = ' ';
        }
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
