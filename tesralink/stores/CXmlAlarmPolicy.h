// One linkage policy of an alarm kind: show a channel in a window at a preset
// for a stay time, and drive a decoder output. Identified inside its list by
// DevID and Channel.
#pragma once

#include <cstdint>

struct CXmlAlarmPolicy
{
    int32_t DevID = 0;
    int16_t Channel = 0;
    int16_t Prepoint = 0;
    int16_t window = 0;
    int stayTime = 0;
    int32_t Decoder = 0;
    int16_t DecoderChanner = 0;
};
