#include "CMapFile.h"

#include "core/XmlFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tinyxml.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

const char kMapInfo[] = "MapInfo";
const char kMaps[] = "Maps";
const char kNextMap[] = "NextMap";
const char kMap[] = "Map";

// The leading integer value of an id text (0 when it has none).
long long leadingValue(const char *text)
{
    return text ? std::strtoll(text, nullptr, 10) : 0;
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

long long highestMapId(const TiXmlElement *root)
{
    long long highest = 0;
    forEachMap(
        root, [&highest](const TiXmlElement *map) { highest = std::max(highest, leadingValue(map->Attribute("id"))); });
    return highest;
}

bool idTaken(const TiXmlElement *root, const QByteArray &id)
{
    bool taken = false;
    forEachMap(root, [&](const TiXmlElement *map) {
        const char *other = map->Attribute("id");
        if (other && id == other)
            taken = true;
    });
    return taken;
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
    auto doc = std::make_unique<TiXmlDocument>();
    if (!doc->LoadFile(QFile::encodeName(m_filePath).constData(), TIXML_ENCODING_UTF8))
        return false;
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
    if (!root)
        root = static_cast<TiXmlElement *>(m_doc->LinkEndChild(new TiXmlElement(kMapInfo)));
    TiXmlElement *maps = root->FirstChildElement(kMaps);
    TiXmlElement *next = root->FirstChildElement(kNextMap);
    if (!maps) {
        TiXmlElement fresh(kMaps);
        maps = static_cast<TiXmlElement *>(next ? root->InsertBeforeChild(next, fresh) : root->InsertEndChild(fresh));
    }
    if (!next)
        next = static_cast<TiXmlElement *>(root->LinkEndChild(new TiXmlElement(kNextMap)));
    if (!next->Attribute("id") || !*next->Attribute("id"))
        next->SetAttribute("id", QByteArray::number(highestMapId(root) + 1).constData());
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
    if (name.isEmpty() || copyName.contains(QLatin1Char('/')) || copyName.contains(QLatin1Char('\\')))
        return CopyFailed;

    TiXmlElement *maps = ensureStructure();
    TiXmlElement *parent = parentId.isEmpty() ? maps : findMap(parentId);
    if (!parent)
        return NotLoaded;
    if (!QFile::copy(picturePath, copyPath))
        return CopyFailed;

    TiXmlElement *root = m_doc->FirstChildElement(kMapInfo);
    TiXmlElement *next = root->FirstChildElement(kNextMap);
    QByteArray id = QByteArray(next->Attribute("id")).left(63);
    // A hand-edited NextMap that names a map already there would give two
    // maps one id, and the scenes are keyed by it.
    if (id.isEmpty() || idTaken(root, id))
        id = QByteArray::number(highestMapId(root) + 1);

    auto *map = new TiXmlElement(kMap);
    map->SetAttribute("id", id.constData());
    map->SetAttribute("pos", QByteArray::number(pos.x()).append(':').append(QByteArray::number(pos.y())).constData());
    map->SetAttribute("name", name8.constData());
    map->SetAttribute("image", copyPath.toLocal8Bit().constData());
    parent->LinkEndChild(map);
    next->SetAttribute("id", QByteArray::number(leadingValue(id.constData()) + 1).constData());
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
