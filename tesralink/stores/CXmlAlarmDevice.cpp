/*
 * Owns the kind sets of one alarm-link entry, at most one per kind code. Pointers from FindKindSet
 * and AddKindSet stay the device's property and end when that set is replaced, removed or cleared.
 */
#include "CXmlAlarmDevice.h"

CXmlAlarmDevice::CXmlAlarmDevice(int devId, uint16_t channel, uint16_t channelType)
    : DevID(devId)
    , Channel(channel)
    , ChannelType(channelType)
{ }

bool CXmlAlarmDevice::HasKindSet(uint16_t kind) const
{
    return m_kindSets.count(kind) != 0;
}

CXmlAlarmKindSet *CXmlAlarmDevice::FindKindSet(uint16_t kind) const
{
    auto it = m_kindSets.find(kind);
    return it == m_kindSets.end() ? nullptr : it->second.get();
}

CXmlAlarmKindSet *CXmlAlarmDevice::AddKindSet(uint16_t kind)
{
    auto &slot = m_kindSets[kind];
    slot = std::make_unique<CXmlAlarmKindSet>(kind);
    return slot.get();
}

int CXmlAlarmDevice::RemoveKindSet(uint16_t kind)
{
    return m_kindSets.erase(kind) ? 0 : -1;
}

void CXmlAlarmDevice::ClearKindSets()
{
    m_kindSets.clear();
}

CXmlAlarmDevice *CXmlAlarmDevice::Clone() const
{
    auto *copy = new CXmlAlarmDevice(DevID, Channel, ChannelType);
    // Clones each set, so the copy shares nothing with this device.
    for (const auto &entry : m_kindSets)
        copy->m_kindSets[entry.first].reset(entry.second->Clone());
    return copy;
}
