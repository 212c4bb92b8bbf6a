// One channel's entry of the alarm-link store ("AlarmDevice"): the device,
// channel and channel type, and one kind set per alarm kind it has.
#pragma once

#include "CXmlAlarmKindSet.h"

#include <cstdint>
#include <map>
#include <memory>

class CXmlAlarmDevice
{
public:
    CXmlAlarmDevice(int devId, uint16_t channel, uint16_t channelType);
    virtual ~CXmlAlarmDevice() = default;

    bool HasKindSet(uint16_t kind) const;
    CXmlAlarmKindSet *FindKindSet(uint16_t kind) const;
    // A new kind set with the values at creation, replacing the one held.
    CXmlAlarmKindSet *AddKindSet(uint16_t kind);
    // -1 when there is none.
    int RemoveKindSet(uint16_t kind);
    void ClearKindSets();
    int KindSetCount() const { return static_cast<int>(m_kindSets.size()); }
    CXmlAlarmDevice *Clone() const;

    int DevID;
    uint16_t Channel;
    uint16_t ChannelType;

private:
    std::map<uint16_t, std::unique_ptr<CXmlAlarmKindSet>> m_kindSets;
};
