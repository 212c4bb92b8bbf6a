#include "CMapFile.h"

#include "core/XmlFile.h"
#include "platform/CWholeFile.h"
#include "platform/CXmlLoader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tinyxml.h>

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

// How many levels of elements node holds below itself.
int levelsBelow(const TiXmlNode *node)
{
    int deepest = 0;
    for (const TiXmlElement *e = node->FirstChildElement(); e; e = e->NextSiblingElement())
        deepest = std::max(deepest, 1 + levelsBelow(e));
    return deepest;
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
    // The document takes the file's name: removePicture finds "maps" by it.
    auto doc = std::make_unique<TiXmlDocument>();
    if (!CXmlLoader::LoadFile(doc.get(), m_filePath, CXmlLoader::Strict, &m_refusal)) {
        if (!QFileInfo::exists(m_filePath))
            m_refusal.clear();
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

    // A root of another name goes a level down, into the new MapInfo.
    const TiXmlElement *other = m_doc->FirstChildElement(kMapInfo) ? nullptr : m_doc->RootElement();
    if (other && !holdsBelow(other, levelsBelow(other) + 1))
        return TooDeep;
    TiXmlElement *maps = ensureStructure();
    TiXmlElement *parent = parentId.isEmpty() ? maps : findMap(parentId);
    if (!parent)
        return NotLoaded;
    // The new map, and the cameras it will hold below it.
    if (!holdsBelow(parent, 2))
        return TooDeep;
    if (!CWholeFile::Copy(picturePath, copyPath))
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

bool CMapFile::holdsBelow(const TiXmlElement *element, int levels)
{
    int depth = 0;
    for (const TiXmlNode *node = element; node && node->ToElement(); node = node->Parent())
        ++depth;
    return depth + levels <= CXmlLoader::kMaxDepth;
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
