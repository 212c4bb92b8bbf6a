#include "CMapFile.h"

#include "core/XmlFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <tinyxml.h>

#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace {

const char kMapInfo[] = "MapInfo";
const char kMaps[] = "Maps";
const char kNextMap[] = "NextMap";
const char kMap[] = "Map";

// Map ids are plain decimal numbers from 1 up. The last one leaves room for
// the NextMap written after it.
constexpr qint64 kLastId = std::numeric_limits<qint64>::max() - 1;

// The value of a plain decimal id text: ASCII digits only, no sign or space,
// from 1 up to what a qint64 holds; 0 for anything else.
qint64 idValue(const char *text)
{
    if (!text || !*text)
        return 0;
    qint64 value = 0;
    for (const char *c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return 0;
        const int digit = *c - '0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

// Walks every Map element below node, at any depth.
template <typename Visit> void forEachMap(const TiXmlNode *node, Visit visit)
{
    for (const TiXmlElement *e = node->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Value(), kMap) == 0)
            visit(e);
        forEachMap(e, visit);
    }
}

// A map has this id already: the same text, or the same number written
// another way ("007" and "7").
bool idTaken(const TiXmlElement *root, qint64 id)
{
    const QByteArray text = QByteArray::number(id);
    bool taken = false;
    forEachMap(root, [&](const TiXmlElement *map) {
        const char *other = map->Attribute("id");
        if (other && (text == other || idValue(other) == id))
            taken = true;
    });
    return taken;
}

// The id for a new map when NextMap gives none: one above the highest plain
// decimal id at any depth; when that is past the last id (only a hand-edited
// file gets there), the lowest one no map holds.
qint64 freshId(const TiXmlElement *root)
{
    qint64 highest = 0;
    forEachMap(
        root, [&highest](const TiXmlElement *map) { highest = std::max(highest, idValue(map->Attribute("id"))); });
    if (highest < kLastId)
        return highest + 1;
    qint64 id = 1;
    while (idTaken(root, id))
        ++id;
    return id;
}

// The id NextMap offers when it is a plain decimal in range that no map
// holds; otherwise a fresh one.
qint64 nextId(const TiXmlElement *root, const TiXmlElement *next)
{
    const qint64 offered = idValue(next->Attribute("id"));
    if (offered >= 1 && offered <= kLastId && !idTaken(root, offered))
        return offered;
    return freshId(root);
}

// "line L, column C: why" at an offset of the text (both counted from 1).
QString placeText(const QString &text, qsizetype offset, const QString &why)
{
    const QStringView before = QStringView(text).left(offset);
    const qsizetype line = before.count(QLatin1Char('\n')) + 1;
    const qsizetype column = offset - (before.lastIndexOf(QLatin1Char('\n')) + 1) + 1;
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(why);
}

bool isXmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Checks the form of a leading XML declaration and blanks it (line breaks
// kept, so places stay where they were); the rest is left to the reader.
// Its values are not judged: TinyXML reads the file as UTF-8 whatever they
// say, and a broken byte in them reads as U+FFFD. An error is returned as a
// place text; empty when the form is sound or there is no declaration.
QString blankDeclaration(QString &text)
{
    const qsizetype start = text.startsWith(QChar(0xfeff)) ? 1 : 0;
    if (start)
        text[0] = QLatin1Char(' ');
    if (!QStringView(text).mid(start).startsWith(QLatin1String("<?xml")) || text.size() < start + 6
        || !isXmlSpace(text.at(start + 5)))
        return QString();
    static const QString kNames[]
        = { QStringLiteral("version"), QStringLiteral("encoding"), QStringLiteral("standalone") };
    qsizetype at = start + 5;
    bool seen[3] = { false, false, false };
    for (;;) {
        const qsizetype spaceFrom = at;
        while (at < text.size() && isXmlSpace(text.at(at)))
            ++at;
        if (QStringView(text).mid(at).startsWith(QLatin1String("?>"))) {
            at += 2;
            break;
        }
        const qsizetype nameFrom = at;
        while (at < text.size() && text.at(at).isLetter())
            ++at;
        const QString name = text.mid(nameFrom, at - nameFrom);
        int which = -1;
        for (int i = 0; i < 3; ++i) {
            if (name == kNames[i])
                which = i;
        }
        if (which < 0 || seen[which] || spaceFrom == nameFrom)
            return placeText(text, nameFrom, QStringLiteral("the XML declaration is not well-formed"));
        seen[which] = true;
        while (at < text.size() && isXmlSpace(text.at(at)))
            ++at;
        if (at >= text.size() || text.at(at) != QLatin1Char('='))
            return placeText(text, at, QStringLiteral("the XML declaration is not well-formed"));
        ++at;
        while (at < text.size() && isXmlSpace(text.at(at)))
            ++at;
        const QChar quote = at < text.size() ? text.at(at) : QChar();
        if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
            return placeText(text, at, QStringLiteral("the XML declaration is not well-formed"));
        const qsizetype close = text.indexOf(quote, at + 1);
        // A value runs to its own quote and never over markup: a quote that
        // does not match would take the document with it.
        const qsizetype markup = text.indexOf(QLatin1Char('<'), at + 1);
        if (close < 0 || (markup >= 0 && markup < close))
            return placeText(text, at, QStringLiteral("a value of the XML declaration is not closed"));
        at = close + 1;
    }
    if (!seen[0])
        return placeText(text, start, QStringLiteral("the XML declaration has no version"));
    for (qsizetype i = start; i < at; ++i) {
        if (text.at(i) != QLatin1Char('\n'))
            text[i] = QLatin1Char(' ');
    }
    return QString();
}

// Why the text is not one whole XML document (an error at any place, text
// after the root element, a document type declaration, which TinyXML cannot
// read), as a place text; empty when it is one.
QString wholeDocumentError(QString text)
{
    const QString declaration = blankDeclaration(text);
    if (!declaration.isEmpty())
        return declaration;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::DTD)
            reader.raiseError(QStringLiteral("a document type declaration is not read"));
    }
    if (!reader.hasError())
        return QString();
    return QStringLiteral("line %1, column %2: %3")
        .arg(reader.lineNumber())
        .arg(reader.columnNumber())
        .arg(reader.errorString());
}

// Whether XML 1.0 can carry the text: TinyXML writes any control character
// as a reference, which a reader of the whole document refuses.
bool xmlCarries(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xfffe || c == 0xffff)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

CMapFile::CMapFile(const QString &userFolder)
    : m_filePath(userFolder + QStringLiteral("/map.xml"))
    , m_pictureFolder(userFolder + QStringLiteral("/maps/"))
{ }

CMapFile::~CMapFile() = default;

bool CMapFile::load()
{
    m_doc.reset();
    m_refusal.clear();
    if (!QFileInfo::exists(m_filePath)) {
        // The skeleton; without the user's folder it is not written and the
        // parse below fails in turn.
        TiXmlDocument skeleton;
        skeleton.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
        auto *root = new TiXmlElement(kMapInfo);
        skeleton.LinkEndChild(root);
        root->LinkEndChild(new TiXmlElement(kMaps));
        auto *next = new TiXmlElement(kNextMap);
        next->SetAttribute("id", "1");
        root->LinkEndChild(next);
        saveXmlDocument(skeleton, m_filePath);
    }
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.exists())
            m_refusal = file.errorString();
        return false;
    }
    QByteArray text = file.readAll();
    file.close();
    // TinyXML steps over a character by the length its first byte announces,
    // so a broken UTF-8 sequence can swallow a quote or a "<" and with them
    // every map after it (a save then writes the loss). Such a file is read
    // with each broken sequence as U+FFFD; the next save writes it valid.
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString decoded = utf8(text);
    if (utf8.hasError())
        text = decoded.toUtf8();
    // What TinyXML's own file reading does before it parses.
    text.replace("\r\n", "\n").replace('\r', '\n');
    // TinyXML stops quietly where a broken declaration swallows the rest or
    // a NUL ends its text: the whole text must be one document first.
    m_refusal = wholeDocumentError(QString::fromUtf8(text));
    if (!m_refusal.isEmpty())
        return false;
    // The document's name is its file: removePicture finds "maps" by it.
    auto doc = std::make_unique<TiXmlDocument>(QFile::encodeName(m_filePath).constData());
    doc->Parse(text.constData(), nullptr, TIXML_ENCODING_UTF8);
    if (doc->Error()) {
        m_refusal = QStringLiteral("line %1, column %2: %3")
                        .arg(doc->ErrorRow())
                        .arg(doc->ErrorCol())
                        .arg(QString::fromUtf8(doc->ErrorDesc()));
        return false;
    }
    m_doc = std::move(doc);
    return true;
}

TiXmlElement *CMapFile::mapsElement() const
{
    if (!m_doc)
        return nullptr;
    TiXmlElement *root = m_doc->FirstChildElement(kMapInfo);
    return root ? root->FirstChildElement(kMaps) : nullptr;
}

bool CMapFile::save() const
{
    return m_doc && saveXmlDocument(*m_doc, m_filePath);
}

TiXmlElement *CMapFile::ensureStructure()
{
    TiXmlElement *root = m_doc->FirstChildElement(kMapInfo);
    if (!root) {
        // A document has one root: another one is kept inside the new
        // MapInfo, or the saved file would not load again.
        auto *fresh = new TiXmlElement(kMapInfo);
        if (TiXmlElement *other = m_doc->RootElement()) {
            fresh->InsertEndChild(*other);
            m_doc->RemoveChild(other);
        }
        root = static_cast<TiXmlElement *>(m_doc->LinkEndChild(fresh));
    }
    TiXmlElement *maps = root->FirstChildElement(kMaps);
    TiXmlElement *next = root->FirstChildElement(kNextMap);
    if (!maps) {
        TiXmlElement fresh(kMaps);
        maps = static_cast<TiXmlElement *>(next ? root->InsertBeforeChild(next, fresh) : root->InsertEndChild(fresh));
    }
    if (!next)
        next = static_cast<TiXmlElement *>(root->LinkEndChild(new TiXmlElement(kNextMap)));
    if (!next->Attribute("id") || !*next->Attribute("id"))
        next->SetAttribute("id", QByteArray::number(freshId(root)).constData());
    return maps;
}

TiXmlElement *CMapFile::findMap(const QString &id) const
{
    TiXmlElement *maps = mapsElement();
    if (!maps)
        return nullptr;
    const QByteArray key = id.toLocal8Bit();
    const TiXmlElement *found = nullptr;
    forEachMap(maps, [&](const TiXmlElement *map) {
        const char *other = map->Attribute("id");
        if (!found && other && key == other)
            found = map;
    });
    return const_cast<TiXmlElement *>(found);
}

QString CMapFile::copyPathFor(const QString &picturePath, const QString &name) const
{
    // No "." at all: the whole source path stands as the extension, so the
    // copy fails and the operator sees the file-name message.
    const qsizetype dot = picturePath.lastIndexOf(QLatin1Char('.'));
    return m_pictureFolder + name + picturePath.mid(dot < 0 ? 0 : dot);
}

CMapFile::AddResult CMapFile::addMap(
    const QString &parentId, const QString &picturePath, const QString &name, const QPoint &pos, TiXmlElement **created)
{
    if (created)
        *created = nullptr;
    if (!m_doc)
        return NotLoaded;
    const QByteArray name8 = name.toLocal8Bit();
    if (const TiXmlElement *maps = mapsElement()) {
        for (const TiXmlElement *map = maps->FirstChildElement(kMap); map; map = map->NextSiblingElement(kMap)) {
            const char *other = map->Attribute("name");
            if (other && name8 == other)
                return NameExists;
        }
    }
    const QString copyPath = copyPathFor(picturePath, name);
    if (QFileInfo::exists(copyPath))
        return FileExists;
    // The copy must land in the picture folder itself: a name or extension
    // with a separator would put it elsewhere.
    const QString copyName = copyPath.mid(m_pictureFolder.size());
    if (name.isEmpty() || copyName.contains(QLatin1Char('/')) || copyName.contains(QLatin1Char('\\'))
        || !xmlCarries(copyPath))
        return CopyFailed;

    TiXmlElement *maps = ensureStructure();
    TiXmlElement *parent = parentId.isEmpty() ? maps : findMap(parentId);
    if (!parent)
        return NotLoaded;
    if (!QFile::copy(picturePath, copyPath))
        return CopyFailed;

    TiXmlElement *root = m_doc->FirstChildElement(kMapInfo);
    TiXmlElement *next = root->FirstChildElement(kNextMap);
    // A hand-edited NextMap that names a map already there would give two
    // maps one id, and the scenes are keyed by it; one that is no plain
    // decimal would give an id the tree cannot find again.
    const qint64 idNumber = nextId(root, next);
    const QByteArray id = QByteArray::number(idNumber);

    auto *map = new TiXmlElement(kMap);
    map->SetAttribute("id", id.constData());
    map->SetAttribute("pos", QByteArray::number(pos.x()).append(':').append(QByteArray::number(pos.y())).constData());
    map->SetAttribute("name", name8.constData());
    map->SetAttribute("image", copyPath.toLocal8Bit().constData());
    parent->LinkEndChild(map);
    next->SetAttribute("id", QByteArray::number(idNumber + 1).constData());
    save();
    if (created)
        *created = map;
    return Added;
}

QPoint CMapFile::parsePos(const char *text)
{
    if (!text)
        return QPoint(0, 0);
    const QByteArray all(text);
    const qsizetype colon = all.indexOf(':');
    const QByteArray xs = colon < 0 ? all : all.left(colon);
    const QByteArray ys = colon < 0 ? all : all.mid(colon + 1);
    auto half = [](const QByteArray &part) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        return ok && value <= uint(INT_MAX) ? int(value) : 0;
    };
    return QPoint(half(xs), half(ys));
}

QString CMapFile::textAttribute(const TiXmlElement *element, const char *name)
{
    const char *value = element ? element->Attribute(name) : nullptr;
    return value ? QString::fromLocal8Bit(value) : QString();
}

bool CMapFile::removePicture(const TiXmlElement *element)
{
    const QString image = textAttribute(element, "image");
    const TiXmlDocument *doc = element ? element->GetDocument() : nullptr;
    if (image.isEmpty() || !doc || !doc->Value() || !*doc->Value())
        return false;
    const QString folder
        = QFileInfo(QFileInfo(QFile::decodeName(doc->Value())).absolutePath() + QStringLiteral("/maps"))
              .canonicalFilePath();
    const QString picture = QFileInfo(image).canonicalFilePath();
    if (folder.isEmpty() || picture.isEmpty())
        return false;
    const QFileInfo real(picture);
    if (!real.isFile() || real.absolutePath() != folder)
        return false;
    return QFile::remove(picture);
}
