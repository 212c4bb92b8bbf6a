/*
 * Keeps the policies of one alarm kind in a vector and finds them by a linear search on device and
 * channel. Policies are copied in and out, so callers hold no pointers into the vector.
 */
#include "CXmlAlarmKindSet.h"

int CXmlAlarmKindSet::IndexOf(int devId, int channel) const
{
    for (size_t i = 0; i < m_policies.size(); ++i) {
        // The argument is cut to 16 bits like the stored field: 65537 matches channel 1.
        if (m_policies[i].DevID == devId && m_policies[i].Channel == static_cast<int16_t>(channel))
            return static_cast<int>(i);
    }
    return -1;
}

int CXmlAlarmKindSet::FindPolicy(int devId, int channel, CXmlAlarmPolicy *out) const
{
    const int i = IndexOf(devId, channel);
    if (i < 0)
        return -1;
    if (out)
        *out = m_policies[static_cast<size_t>(i)];
    return 0;
}

bool CXmlAlarmKindSet::HasPolicy(int devId, int channel) const
{
    return IndexOf(devId, channel) >= 0;
}

void CXmlAlarmKindSet::AddPolicy(const CXmlAlarmPolicy &policy)
{
    // Duplicates are not looked for; find, update and remove act on the first match.
    m_policies.push_back(policy);
}

int CXmlAlarmKindSet::UpdatePolicy(int devId, int channel, const CXmlAlarmPolicy &policy)
{
    const int i = IndexOf(devId, channel);
    if (i < 0)
        return -1;
    m_policies[static_cast<size_t>(i)] = policy;
    return 0;
}

int CXmlAlarmKindSet::RemovePolicy(int devId, int channel)
{
    const int i = IndexOf(devId, channel);
    if (i < 0)
        return -1;
    m_policies.erase(m_policies.begin() + i);
    return 0;
}

void CXmlAlarmKindSet::ClearPolicies()
{
    m_policies.clear();
    m_cursor = 0;
}

int CXmlAlarmKindSet::GetFirstPolicy(CXmlAlarmPolicy *out)
{
    m_cursor = 0;
    if (m_policies.empty())
        return -1;
    if (out)
        *out = m_policies.front();
    return 0;
}

int CXmlAlarmKindSet::GetNextPolicy(CXmlAlarmPolicy *out)
{
    // With two policies the cursor goes from 0 to 1, then to 2, where further calls keep returning
    // -1. Adding on the left avoids size() - 1, which would wrap around for an empty list.
    if (m_cursor + 1 >= m_policies.size()) {
        m_cursor = m_policies.size();
        return -1;
    }
    ++m_cursor;
    if (out)
        *out = m_policies[m_cursor];
    return 0;
}

int CXmlAlarmKindSet::CopyFrom(const CXmlAlarmKindSet *other)
{
    if (!other)
        return -1;
    if (other == this)
        return 0;
    kind = other->kind;
    Emap = other->Emap;
    Capture = other->Capture;
    Sound = other->Sound;
    AlarmRecord = other->AlarmRecord;
    TimeBefore = other->TimeBefore;
    TimeAfter = other->TimeAfter;
    m_policies = other->m_policies;
    // The position belongs to a walk, so it is not copied.
    m_cursor = 0;
    return 0;
}

CXmlAlarmKindSet *CXmlAlarmKindSet::Clone() const
{
    auto *copy = new CXmlAlarmKindSet(kind);
    copy->CopyFrom(this);
    return copy;
}
