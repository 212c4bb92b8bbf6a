#include "CAlarmSettings.h"

#include <QMutexLocker>

#include <cstring>

namespace {

QMutex g_instanceMutex;
CAlarmSettings *g_instance = nullptr;

} // namespace

AlarmSettingsHolder::AlarmSettingsHolder(int deviceId, int channel)
{
    CAlarmSettings::InitAlarmSettings(&info);
    info.DevID = deviceId;
    info.Channel = channel;
}

CAlarmSettings *CAlarmSettings::Instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance)
        g_instance = new CAlarmSettings;
    return g_instance;
}

void CAlarmSettings::UnInstance()
{
    CAlarmSettings *old = nullptr;
    {
        QMutexLocker lock(&g_instanceMutex);
        old = g_instance;
        g_instance = nullptr;
    }
    delete old;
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

AlarmSettingsHolder *CAlarmSettings::Find(int deviceId, int channel) const
{
    auto it = m_holders.find({ deviceId, channel });
    return it == m_holders.end() ? nullptr : it->second.get();
}

AlarmSettingsHolder *CAlarmSettings::FindOrAdd(int deviceId, int channel, bool *added)
{
    auto &slot = m_holders[{ deviceId, channel }];
    if (added)
        *added = !slot;
    if (!slot)
        slot = std::make_unique<AlarmSettingsHolder>(deviceId, channel);
    return slot.get();
}

void CAlarmSettings::RemoveDevice(int deviceId)
{
    auto it = m_holders.lower_bound({ deviceId, INT32_MIN });
    while (it != m_holders.end() && it->first.first == deviceId) {
        m_oldHolders.push_back(std::move(it->second));
        it = m_holders.erase(it);
    }
}

void CAlarmSettings::Clear()
{
    for (auto &entry : m_holders)
        m_oldHolders.push_back(std::move(entry.second));
    m_holders.clear();
}
