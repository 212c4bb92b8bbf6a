// The global setting of one alarm kind in the alarm-link store.
#pragma once

#include <cstdint>

class CXmlAlarmGlobalSet
{
public:
    explicit CXmlAlarmGlobalSet(uint16_t kindCode = 0)
        : kind(kindCode)
    { }
    virtual ~CXmlAlarmGlobalSet() = default;

    uint16_t kind;
    int16_t Enable = 0;
    int16_t Sound = 0;
    char SoundPath[256] = {}; // NUL-terminated, at most 255 bytes
    int16_t Capture = 0;
};
