/*
 * Holds a list of distinct drive paths and converts it to and from Drive elements, as UTF-8 in the
 * file and QString in memory. Callers and the load both add through AddPath, so equal paths are
 * kept once. GetFirstPath sets the cursor that GetNextPath moves on.
 */
#include "CXmlDrivesInfo.h"

#include "XmlHelpers.h"

#include <tinyxml.h>

int CXmlDrivesInfo::LoadFromFile(const char *path)
{
    if (!path)
        return XmlNoPath;
    TiXmlDocument doc;
    if (!xmlLoadFile(&doc, path))
        return XmlFileFailed;
    // Cleared only once the file has loaded; a file with another root still empties the list.
    m_paths.clear();
    m_cursor = 0;
    const TiXmlElement *root = doc.FirstChildElement("DrivesInfo");
    if (!root)
        return XmlNoRoot;
    for (const TiXmlElement *d = root->FirstChildElement("Drive"); d; d = d->NextSiblingElement("Drive")) {
        const char *filePath = d->Attribute("FilePath");
        if (!filePath)
            return XmlNoAttribute;
        AddPath(QString::fromUtf8(filePath));
    }
    return XmlOk;
}

int CXmlDrivesInfo::SaveToFile(const char *path) const
{
    if (!path)
        return XmlNoPath;
    TiXmlDocument doc;
    auto *root = xmlStartDocument(&doc, "DrivesInfo");
    for (const QString &drive : m_paths) {
        auto *d = new TiXmlElement("Drive");
        d->SetAttribute("FilePath", drive.toUtf8().constData());
        root->LinkEndChild(d);
    }
    return xmlSaveFile(doc, path) ? XmlOk : XmlFileFailed;
}

bool CXmlDrivesInfo::AddPath(const QString &path)
{
    // The comparison heeds letter case, so paths that differ only in case both stay.
    if (m_paths.contains(path))
        return false;
    m_paths.append(path);
    return true;
}

bool CXmlDrivesInfo::HasPath(const QString &path) const
{
    return m_paths.contains(path);
}

int CXmlDrivesInfo::RemovePath(const QString &path)
{
    const int i = m_paths.indexOf(path);
    if (i < 0)
        return -1;
    m_paths.removeAt(i);
    return 0;
}

int CXmlDrivesInfo::GetFirstPath(QString *out)
{
    m_cursor = 0;
    if (m_paths.isEmpty())
        return -1;
    if (out)
        *out = m_paths.first();
    return 0;
}

int CXmlDrivesInfo::GetNextPath(QString *out)
{
    // With two paths the cursor goes from 0 to 1; the next call finds 2 >= 2, parks it at 2 and
    // leaves the output untouched.
    if (m_cursor + 1 >= m_paths.size()) {
        m_cursor = m_paths.size();
        return -1;
    }
    ++m_cursor;
    if (out)
        *out = m_paths.at(m_cursor);
    return 0;
}
