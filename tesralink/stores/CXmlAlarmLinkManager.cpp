/*
 * Holds the alarm-link entries and the global sets in two maps and converts them to and from an
 * XML document. LoadFromFile parses the file and hands it to ReadDocument; SaveToFile has
 * WriteDocument build the whole document and then saves it. Both directions go through the same
 * table of kinds, which keeps the element names in step. The entries are walked with a cursor that
 * remembers a key, not an iterator, so it survives changes to the map.
 */
#include "CXmlAlarmLinkManager.h"

#include "XmlHelpers.h"

#include <cstring>

namespace {

// Kinds in the order the file lists them, with their element names.
struct KindName
{
    uint16_t kind;
    const char *name;
};
// Reading and writing both loop over this table, so a kind that is not listed stays in memory
// only: a set added for kind 7 would not be saved. The names are matched exactly as spelled here,
// and changing one would make the elements of existing files go unread.
const KindName kKinds[] = { { 1, "MotionDetecet" }, { 3, "VideoLost" }, { 0, "AlarmSensor" }, { 2, "VideoShelter" } };

// Leaves the value alone when the attribute cannot be read, so the default of the field stands.
// The number is read as int and then narrowed: 70000 becomes 4464.
bool ReadShort(const TiXmlElement *e, const char *name, int16_t *value)
{
    int v = 0;
    if (!xmlIntAttribute(e, name, &v))
        return false;
    *value = static_cast<int16_t>(v);
    return true;
}

} // namespace

std::string CXmlAlarmLinkManager::Key(int devId, int channel, int channelType)
{
    // Channel and type are cut to 16 bits, as the entry stores them, so a key built from the
    // arguments equals one built from the entry's fields. Device 5, channel -1, type 0 gives
    // "5:65535:0".
    return std::to_string(devId) + ':' + std::to_string(static_cast<uint16_t>(channel)) + ':'
        + std::to_string(static_cast<uint16_t>(channelType));
}

int CXmlAlarmLinkManager::LoadFromFile(const char *path)
{
    if (!path)
        return XmlNoPath;
    TiXmlDocument doc;
    if (!xmlLoadFile(&doc, path))
        return XmlFileFailed;
    // Done only after the file has been parsed, so one that cannot be loaded leaves the entries in
    // place. A file that parses but lacks the root element does empty them.
    ClearAlarmLinks();
    return ReadDocument(doc);
}

int CXmlAlarmLinkManager::SaveToFile(const char *path)
{
    if (!path)
        return XmlNoPath;
    TiXmlDocument doc;
    WriteDocument(&doc);
    return xmlSaveFile(doc, path) ? XmlOk : XmlFileFailed;
}

int CXmlAlarmLinkManager::ReadDocument(const TiXmlDocument &doc)
{
    const TiXmlElement *root = doc.FirstChildElement("AlarmLink");
    if (!root)
        return XmlNoRoot;
    for (const TiXmlElement *dev = root->FirstChildElement("AlarmDevice"); dev;
         dev = dev->NextSiblingElement("AlarmDevice")) {
        int devId = 0;
        int channel = 0;
        int channelType = 0;
        if (!xmlIntAttribute(dev, "DevID", &devId) || !xmlIntAttribute(dev, "Channel", &channel)
            || !xmlIntAttribute(dev, "ChannelType", &channelType))
            return kMissingAttribute;
        // Replaces an entry with the same key, so of two equal AlarmDevice elements the later one
        // counts.
        CXmlAlarmDevice *entry = AddAlarmLink(devId, channel, channelType);
        for (const KindName &k : kKinds) {
            const TiXmlElement *kindElement = dev->FirstChildElement(k.name);
            if (!kindElement)
                continue;
            CXmlAlarmKindSet *set = entry->AddKindSet(k.kind);
            // Stops at the first attribute that fails, with the set already in the store. If
            // TimeAfter is missing, AlarmRecord and TimeBefore come from the file and TimeAfter
            // keeps its 60.
            if (!ReadShort(kindElement, "AlarmRecord", &set->AlarmRecord)
                || !ReadShort(kindElement, "TimeBefore", &set->TimeBefore)
                || !ReadShort(kindElement, "TimeAfter", &set->TimeAfter) || !ReadShort(kindElement, "Emap", &set->Emap)
                || !ReadShort(kindElement, "Capture", &set->Capture) || !ReadShort(kindElement, "Sound", &set->Sound))
                return kMissingAttribute;
            for (const TiXmlElement *p = kindElement->FirstChildElement("Policy"); p;
                 p = p->NextSiblingElement("Policy")) {
                CXmlAlarmPolicy policy;
                if (!xmlIntAttribute(p, "DevID", &policy.DevID) || !ReadShort(p, "Channel", &policy.Channel)
                    || !ReadShort(p, "window", &policy.window) || !xmlIntAttribute(p, "stayTime", &policy.stayTime)
                    || !ReadShort(p, "Prepoint", &policy.Prepoint) || !xmlIntAttribute(p, "Decoder", &policy.Decoder)
                    || !ReadShort(p, "DecoderChanner", &policy.DecoderChanner))
                    return kMissingAttribute;
                // Reached only with all attributes read, so a half-filled policy is not added.
                set->AddPolicy(policy);
            }
        }
    }
    const TiXmlElement *globals = root->FirstChildElement("AlarmSet");
    if (globals) {
        for (const KindName &k : kKinds) {
            const TiXmlElement *e = globals->FirstChildElement(k.name);
            if (!e)
                continue;
            CXmlAlarmGlobalSet *set = AddGlobalSet(k.kind);
            if (!ReadShort(e, "Enable", &set->Enable) || !ReadShort(e, "Sound", &set->Sound)
                || !ReadShort(e, "Capture", &set->Capture))
                return kMissingAttribute;
            // The path is optional; without it the new set keeps its empty one.
            if (const char *path = e->Attribute("SoundPath"))
                xmlCopyText(set->SoundPath, sizeof(set->SoundPath), path);
        }
    }
    return XmlOk;
}

int CXmlAlarmLinkManager::WriteDocument(TiXmlDocument *doc)
{
    // In TinyXML LinkEndChild passes ownership to the parent, so the elements created below are
    // not deleted here.
    auto *root = xmlStartDocument(doc, "AlarmLink");
    auto *globals = new TiXmlElement("AlarmSet");
    for (const KindName &k : kKinds) {
        const CXmlAlarmGlobalSet *set = FindGlobalSet(k.kind);
        if (!set)
            continue;
        auto *e = new TiXmlElement(k.name);
        xmlSetInt(e, "Enable", set->Enable);
        xmlSetInt(e, "Sound", set->Sound);
        xmlSetInt(e, "Capture", set->Capture);
        // One byte longer than the field and zeroed, so the text ends in a NUL even if all 256
        // bytes of SoundPath are in use.
        char path[sizeof(set->SoundPath) + 1] = {};
        std::memcpy(path, set->SoundPath, sizeof(set->SoundPath));
        e->SetAttribute("SoundPath", path);
        globals->LinkEndChild(e);
    }
    root->LinkEndChild(globals);
    // Follows the text order of the keys, not the numbers: "10:0:0" is written before "2:0:0".
    for (const auto &entry : m_entries) {
        const CXmlAlarmDevice &dev = *entry.second;
        auto *d = new TiXmlElement("AlarmDevice");
        xmlSetInt(d, "DevID", dev.DevID);
        xmlSetInt(d, "Channel", dev.Channel);
        xmlSetInt(d, "ChannelType", dev.ChannelType);
        for (const KindName &k : kKinds) {
            CXmlAlarmKindSet *set = dev.FindKindSet(k.kind);
            if (!set)
                continue;
            auto *e = new TiXmlElement(k.name);
            xmlSetInt(e, "AlarmRecord", set->AlarmRecord);
            xmlSetInt(e, "TimeBefore", set->TimeBefore);
            xmlSetInt(e, "TimeAfter", set->TimeAfter);
            xmlSetInt(e, "Emap", set->Emap);
            xmlSetInt(e, "Capture", set->Capture);
            xmlSetInt(e, "Sound", set->Sound);
            CXmlAlarmPolicy policy;
            // Uses the set's own cursor and leaves it at the end, so saving disturbs a walk over
            // the same policies.
            for (int r = set->GetFirstPolicy(&policy); r == 0; r = set->GetNextPolicy(&policy)) {
                auto *p = new TiXmlElement("Policy");
                xmlSetUnsigned(p, "DevID", policy.DevID);
                xmlSetInt(p, "Channel", policy.Channel);
                xmlSetInt(p, "window", policy.window);
                xmlSetInt(p, "Prepoint", policy.Prepoint);
                xmlSetInt(p, "stayTime", policy.stayTime);
                xmlSetUnsigned(p, "Decoder", policy.Decoder);
                xmlSetInt(p, "DecoderChanner", policy.DecoderChanner);
                e->LinkEndChild(p);
            }
            d->LinkEndChild(e);
        }
        root->LinkEndChild(d);
    }
    return XmlOk;
}

bool CXmlAlarmLinkManager::HasAlarmLink(int devId, int channel, int channelType) const
{
    return m_entries.count(Key(devId, channel, channelType)) != 0;
}

CXmlAlarmDevice *CXmlAlarmLinkManager::FindAlarmLink(int devId, int channel, int channelType) const
{
    auto it = m_entries.find(Key(devId, channel, channelType));
    return it == m_entries.end() ? nullptr : it->second.get();
}

CXmlAlarmDevice *CXmlAlarmLinkManager::AddAlarmLink(int devId, int channel, int channelType)
{
    auto &slot = m_entries[Key(devId, channel, channelType)];
    slot = std::make_unique<CXmlAlarmDevice>(devId, static_cast<uint16_t>(channel), static_cast<uint16_t>(channelType));
    return slot.get();
}

void CXmlAlarmLinkManager::SetAlarmLink(CXmlAlarmDevice *entry)
{
    if (!entry)
        return;
    // Filed under the fields the entry has now. They should not be changed while it is in the map,
    // because the key does not follow them.
    auto &slot = m_entries[Key(entry->DevID, entry->Channel, entry->ChannelType)];
    // Resetting a unique_ptr to the pointer it already holds would delete the entry and keep a
    // dangling pointer.
    if (slot.get() != entry)
        slot.reset(entry);
}

int CXmlAlarmLinkManager::RemoveAlarmLink(int devId, int channel, int channelType)
{
    return m_entries.erase(Key(devId, channel, channelType)) ? 0 : -1;
}

void CXmlAlarmLinkManager::ClearAlarmLinks()
{
    m_entries.clear();
    // GetNextAlarmLink now returns null until GetFirstAlarmLink starts a new walk, even if entries
    // are added in between.
    m_cursorAtEnd = true;
}

CXmlAlarmDevice *CXmlAlarmLinkManager::GetFirstAlarmLink()
{
    m_cursorAtEnd = m_entries.empty();
    if (m_cursorAtEnd)
        return nullptr;
    m_cursor = m_entries.begin()->first;
    return m_entries.begin()->second.get();
}

CXmlAlarmDevice *CXmlAlarmLinkManager::GetNextAlarmLink()
{
    if (m_cursorAtEnd)
        return nullptr;
    // Looks for the first key after the remembered one, which need not exist any more, so the
    // current entry may be removed during a walk. An entry added with a smaller key is not visited
    // in that walk.
    auto it = m_entries.upper_bound(m_cursor);
    if (it == m_entries.end()) {
        m_cursorAtEnd = true;
        return nullptr;
    }
    m_cursor = it->first;
    return it->second.get();
}

CXmlAlarmGlobalSet *CXmlAlarmLinkManager::AddGlobalSet(uint16_t kind)
{
    auto &slot = m_globalSets[kind];
    // Deletes the set held before, so pointers to it obtained earlier become invalid.
    slot = std::make_unique<CXmlAlarmGlobalSet>(kind);
    return slot.get();
}

CXmlAlarmGlobalSet *CXmlAlarmLinkManager::FindGlobalSet(uint16_t kind) const
{
    auto it = m_globalSets.find(kind);
    return it == m_globalSets.end() ? nullptr : it->second.get();
}

int CXmlAlarmLinkManager::RemoveGlobalSet(uint16_t kind)
{
    return m_globalSets.erase(kind) ? 0 : -1;
}

void CXmlAlarmLinkManager::ClearGlobalSets()
{
    m_globalSets.clear();
}

int CXmlAlarmLinkManager::CopyFrom(const CXmlAlarmLinkManager *other)
{
    if (!other)
        return -1;
    // Has to come before the clearing, which would otherwise empty the source as well.
    if (other == this)
        return 0;
    ClearAlarmLinks();
    ClearGlobalSets();
    for (const auto &entry : other->m_entries) {
        if (CXmlAlarmDevice *copy = entry.second->Clone())
            m_entries[entry.first].reset(copy);
    }
    for (const auto &entry : other->m_globalSets)
        m_globalSets[entry.first] = std::make_unique<CXmlAlarmGlobalSet>(*entry.second);
    return 0;
}

CXmlAlarmLinkManager *CXmlAlarmLinkManager::Clone() const
{
    // The caller owns the copy. Its cursor starts at the end, as the position is not copied.
    auto *copy = new CXmlAlarmLinkManager;
    copy->CopyFrom(this);
    return copy;
}
