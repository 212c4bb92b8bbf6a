// The recording week of one device channel as the schedule store keeps it:
// 540 bytes, device and channel, then the seven days from Sunday (0) to
// Saturday (6), each a period count and six periods. Times are seconds of the
// day; a period records when bit 2 of its type is set.
#pragma once

#include "TesraLink.h"

#include <cstddef>
#include <cstdint>

struct SkedraDayInfo
{
    int32_t PeriodNum;
    Tesra_SkedraPeriod Period[6];
};

struct SkedraWeekInfo
{
    int32_t DeviceID;
    int32_t Channel;
    SkedraDayInfo Day[7];
};

static_assert(sizeof(SkedraDayInfo) == 76, "SkedraDayInfo size");
static_assert(sizeof(SkedraWeekInfo) == 540, "SkedraWeekInfo size");
static_assert(offsetof(SkedraWeekInfo, Day) == 8, "SkedraWeekInfo::Day");
