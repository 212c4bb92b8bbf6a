/*
 * Holds the alarm settings in memory as shared holders in a map ordered by device and channel. A
 * holder starts with the defaults of InitAlarmSettings and is handed out as a shared pointer, so
 * erasing it from the map does not destroy it for those who still use it.
 */
#include "CAlarmSettings.h"

#include "util/CSingletonHolder.h"

#include <cstring>

namespace {
CSingletonHolder<CAlarmSettings> g_holder;
}

AlarmSettingsHolder::AlarmSettingsHolder(int deviceId, int channel)
{
    CAlarmSettings::InitAlarmSettings(&info);
    // Set after InitAlarmSettings, which zeroes the whole record, ids included.
    info.DevID = deviceId;
    info.Channel = channel;
}

std::shared_ptr<CAlarmSettings> CAlarmSettings::Instance()
{
    return g_holder.Get([] { return new CAlarmSettings; });
}

void CAlarmSettings::UnInstance()
{
    g_holder.Release();
}

void CAlarmSettings::InitAlarmSettings(Tesra_AlarmSettingsInfo *info)
{
    std::memset(info, 0, sizeof(*info));
    for (int i = 0; i < TESRA_ALARM_TYPE_COUNT; ++i) {
        Tesra_AlarmTypeSetting &block = info->Setting[i];
        block.Type = i;
        block.Sound = 1;
        block.ShowTime = 20;
        block.RecordTime = 20;
        block.IgnoredSecond = 5;
        block._nEndTime = 86399;
    }
}

AlarmSettingsHolderPtr CAlarmSettings::Find(int deviceId, int channel) const
{
    auto it = m_holders.find({ deviceId, channel });
    return it == m_holders.end() ? AlarmSettingsHolderPtr() : it->second;
}

AlarmSettingsHolderPtr CAlarmSettings::FindOrAdd(int deviceId, int channel, bool *added)
{
    // The index operator makes an empty slot for a new key, and the reference lets it be filled in
    // place without a second lookup.
    auto &slot = m_holders[{ deviceId, channel }];
    if (added)
        *added = !slot;
    if (!slot)
        slot = std::make_shared<AlarmSettingsHolder>(deviceId, channel);
    return slot;
}

void CAlarmSettings::Remove(int deviceId, int channel)
{
    m_holders.erase({ deviceId, channel });
}

void CAlarmSettings::RemoveDevice(int deviceId)
{
    // Keys sort by device, then channel, so a device's channels stand together. With (4,2), (5,0),
    // (5,101), (6,0), removing device 5 starts at (5,0) and stops at (6,0).
    auto it = m_holders.lower_bound({ deviceId, INT32_MIN });
    while (it != m_holders.end() && it->first.first == deviceId)
        it = m_holders.erase(it);
}

void CAlarmSettings::Clear()
{
    m_holders.clear();
}
