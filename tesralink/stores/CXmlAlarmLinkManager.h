// The alarm-link store: per device channel and alarm kind what an alarm sets
// off, and one global setting per kind, kept in "alarmlink.xml" of the user's
// folder. It has no lock of its own: CDataCenter guards it.
//
// Alarm kinds and their element names: 0 "AlarmSensor", 1 "MotionDetecet",
// 2 "VideoShelter", 3 "VideoLost". Results: 0, -101 no path, -102 the file
// could not be loaded or saved, -201 no "AlarmLink" root, -401 a missing
// attribute (what was read before it stays).
#pragma once

#include "CXmlAlarmDevice.h"
#include "CXmlAlarmGlobalSet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class TiXmlDocument;

class CXmlAlarmLinkManager
{
public:
    CXmlAlarmLinkManager() = default;
    virtual ~CXmlAlarmLinkManager() = default;

    static const int kMissingAttribute = -401;

    int LoadFromFile(const char *path);
    int SaveToFile(const char *path);
    int ReadDocument(const TiXmlDocument &doc);
    int WriteDocument(TiXmlDocument *doc);

    bool HasAlarmLink(int devId, int channel, int channelType) const;
    // The store's own entry, or null.
    CXmlAlarmDevice *FindAlarmLink(int devId, int channel, int channelType) const;
    // A new empty entry under its key, replacing the one held there.
    CXmlAlarmDevice *AddAlarmLink(int devId, int channel, int channelType);
    // Takes ownership of the entry; null does nothing.
    void SetAlarmLink(CXmlAlarmDevice *entry);
    int RemoveAlarmLink(int devId, int channel, int channelType);
    void ClearAlarmLinks();
    int AlarmLinkCount() const { return static_cast<int>(m_entries.size()); }
    // Entries in key-text order ("DevID:Channel:ChannelType"); null at the end.
    CXmlAlarmDevice *GetFirstAlarmLink();
    CXmlAlarmDevice *GetNextAlarmLink();

    CXmlAlarmGlobalSet *AddGlobalSet(uint16_t kind);
    CXmlAlarmGlobalSet *FindGlobalSet(uint16_t kind) const;
    int RemoveGlobalSet(uint16_t kind);
    void ClearGlobalSets();
    int GlobalSetCount() const { return static_cast<int>(m_globalSets.size()); }

    int CopyFrom(const CXmlAlarmLinkManager *other);
    CXmlAlarmLinkManager *Clone() const;

    static std::string Key(int devId, int channel, int channelType);

private:
    CXmlAlarmLinkManager(const CXmlAlarmLinkManager &) = delete;
    CXmlAlarmLinkManager &operator=(const CXmlAlarmLinkManager &) = delete;

    std::map<std::string, std::unique_ptr<CXmlAlarmDevice>> m_entries;
    std::map<uint16_t, std::unique_ptr<CXmlAlarmGlobalSet>> m_globalSets;
    std::string m_cursor;
    bool m_cursorAtEnd = true;
};
