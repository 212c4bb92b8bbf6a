/*
 * Keeps the backup settings with a list of disks and a list of channels, and moves them between
 * memory and an XML file. LoadFromFile remembers its path, and SaveToFile writes back to that path
 * or returns XmlNoPath when none is kept. The lists own their objects and hand out plain pointers,
 * each list with a cursor of its own for the first/next calls.
 */
#include "CXmlBackUpManager.h"

#include "XmlHelpers.h"

#include <tinyxml.h>

int CXmlBackUpManager::LoadFromFile(const char *path)
{
    if (!path)
        return XmlNoPath;
    // Emptied before the file is opened, so a failed load leaves no disks or channels, while the
    // settings keep their former values.
    m_channels.clear();
    m_disks.clear();
    m_channelCursor = m_diskCursor = 0;
    // Kept before loading, so a later save can write to this path even if the file could not be
    // read.
    m_hasPath = xmlKeepPath(m_path, sizeof(m_path), path);
    TiXmlDocument doc;
    if (!xmlLoadFile(&doc, path))
        return XmlFileFailed;
    return Read(doc);
}

int CXmlBackUpManager::Read(const TiXmlDocument &doc)
{
    const TiXmlElement *root = doc.FirstChildElement("BackupManager");
    if (!root)
        return XmlNoRoot;
    if (const TiXmlElement *main = root->FirstChildElement("Maininfo")) {
        // Attribute returns null for a missing attribute and that goes straight to xmlToInt; a
        // missing number does not end the read with an error.
        PacketTime = xmlToInt(main->Attribute("PacketTime"));
        Reservetime = xmlToInt(main->Attribute("Reservetime"));
        Linkpackettime = xmlToInt(main->Attribute("Linkpackettime"));
        // Any value other than 0 is stored as 1, so 5 is saved again as 1.
        Cover = xmlToInt(main->Attribute("Cover")) != 0 ? 1 : 0;
        if (const char *name = main->Attribute("Name"))
            SetName(name);
        for (const TiXmlElement *d = main->FirstChildElement("Disk"); d; d = d->NextSiblingElement("Disk"))
            AddDisk(xmlToInt(d->Attribute("Diskid")));
    }
    if (const TiXmlElement *channels = root->FirstChildElement("ChannelS")) {
        for (const TiXmlElement *c = channels->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel")) {
            const char *name = c->Attribute("Name");
            // The name is the one attribute a channel must have. Channels read before this one
            // stay in the list.
            if (!name)
                return XmlNoAttribute;
            AddChannel(xmlToInt(c->Attribute("DevID")), xmlToInt(c->Attribute("ChannelNo")), name,
                xmlToInt(c->Attribute("channeltype")));
        }
    }
    return XmlOk;
}

int CXmlBackUpManager::SaveToFile()
{
    if (!m_hasPath)
        return XmlNoPath;
    TiXmlDocument doc;
    auto *root = xmlStartDocument(&doc, "BackupManager");
    auto *main = new TiXmlElement("Maininfo");
    main->SetAttribute("Name", m_name);
    xmlSetInt(main, "PacketTime", PacketTime);
    xmlSetInt(main, "Cover", Cover);
    xmlSetInt(main, "Reservetime", Reservetime);
    xmlSetInt(main, "Linkpackettime", Linkpackettime);
    for (const auto &disk : m_disks) {
        auto *d = new TiXmlElement("Disk");
        xmlSetInt(d, "Diskid", disk->Diskid);
        main->LinkEndChild(d);
    }
    root->LinkEndChild(main);
    // The element is left out when there are no channels, which Read accepts.
    if (!m_channels.empty()) {
        auto *channels = new TiXmlElement("ChannelS");
        for (const auto &channel : m_channels) {
            auto *c = new TiXmlElement("Channel");
            xmlSetInt(c, "DevID", channel->DevID);
            xmlSetInt(c, "ChannelNo", channel->ChannelNo);
            c->SetAttribute("Name", channel->Name);
            xmlSetInt(c, "channeltype", channel->channeltype);
            channels->LinkEndChild(c);
        }
        root->LinkEndChild(channels);
    }
    return xmlSaveFile(doc, m_path) ? XmlOk : XmlFileFailed;
}

CXmlBackupChannel *CXmlBackUpManager::AddChannel(int devId, int channelNo, const char *name, int channelType)
{
    // Duplicates are not checked here; HasChannel is there for callers that care. The returned
    // pointer stays valid while the list grows, since only the unique_ptr moves.
    m_channels.push_back(std::make_unique<CXmlBackupChannel>(devId, channelNo, name, channelType));
    return m_channels.back().get();
}

bool CXmlBackUpManager::HasChannel(int devId, int channelNo) const
{
    for (const auto &channel : m_channels) {
        if (channel->DevID == devId && channel->ChannelNo == channelNo)
            return true;
    }
    return false;
}

CXmlBackupChannel *CXmlBackUpManager::GetFirstChannel()
{
    m_channelCursor = 0;
    return m_channels.empty() ? nullptr : m_channels.front().get();
}

CXmlBackupChannel *CXmlBackUpManager::GetNextChannel()
{
    // With three channels the calls after the first return indexes 1 and 2, then null; the cursor
    // then rests at 3, so further calls return null too.
    if (m_channelCursor + 1 >= m_channels.size()) {
        m_channelCursor = m_channels.size();
        return nullptr;
    }
    return m_channels[++m_channelCursor].get();
}

CXmlBackupDisk *CXmlBackUpManager::AddDisk(int diskId)
{
    m_disks.push_back(std::make_unique<CXmlBackupDisk>(diskId));
    return m_disks.back().get();
}

bool CXmlBackUpManager::HasDisk(int diskId) const
{
    for (const auto &disk : m_disks) {
        if (disk->Diskid == diskId)
            return true;
    }
    return false;
}

void CXmlBackUpManager::RemoveDisk(int diskId)
{
    for (auto it = m_disks.begin(); it != m_disks.end(); ++it) {
        if ((*it)->Diskid == diskId) {
            // Erasing invalidates the iterator, so the loop must end here; only the first match is
            // removed.
            m_disks.erase(it);
            return;
        }
    }
}

CXmlBackupDisk *CXmlBackUpManager::GetFirstDisk()
{
    m_diskCursor = 0;
    return m_disks.empty() ? nullptr : m_disks.front().get();
}

CXmlBackupDisk *CXmlBackUpManager::GetNextDisk()
{
    // Steps like GetNextChannel but on its own cursor, so a walk over the disks can run inside one
    // over the channels.
    if (m_diskCursor + 1 >= m_disks.size()) {
        m_diskCursor = m_disks.size();
        return nullptr;
    }
    return m_disks[++m_diskCursor].get();
}

void CXmlBackUpManager::SetName(const char *name)
{
    // Cleared first: a shorter name leaves nothing of a longer one behind.
    xmlCopyText(m_name, sizeof(m_name), name);
}
