// What an alarm of one kind sets off for one channel: recording with times
// before and after, a picture, a sound, the e-map, and its linkage policies
// in file order.
#pragma once

#include "CXmlAlarmPolicy.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CXmlAlarmKindSet
{
public:
    explicit CXmlAlarmKindSet(uint16_t kindCode = 0)
        : kind(kindCode)
    { }
    virtual ~CXmlAlarmKindSet() = default;

    // 0, or -1 when there is no policy of the device and channel.
    int FindPolicy(int devId, int channel, CXmlAlarmPolicy *out) const;
    bool HasPolicy(int devId, int channel) const;
    void AddPolicy(const CXmlAlarmPolicy &policy);
    int UpdatePolicy(int devId, int channel, const CXmlAlarmPolicy &policy);
    int RemovePolicy(int devId, int channel);
    void ClearPolicies();
    // First sets the cursor to the start, next moves it on; 0, or -1 at the end.
    int GetFirstPolicy(CXmlAlarmPolicy *out);
    int GetNextPolicy(CXmlAlarmPolicy *out);
    bool IsEmpty() const { return m_policies.empty(); }
    int PolicyCount() const { return static_cast<int>(m_policies.size()); }
    // -1 for null.
    int CopyFrom(const CXmlAlarmKindSet *other);
    CXmlAlarmKindSet *Clone() const;

    uint16_t kind;
    int16_t Emap = 0;
    int16_t Capture = 0;
    int16_t Sound = 0;
    int16_t AlarmRecord = 0;
    int16_t TimeBefore = 10;
    int16_t TimeAfter = 60;

private:
    int IndexOf(int devId, int channel) const;

    std::vector<CXmlAlarmPolicy> m_policies;
    size_t m_cursor = 0;
};
