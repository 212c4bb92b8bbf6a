// The schedule week of one device channel as the schedule pages edit it: the
// library stores it as seven day rows (Tesra_SkedraTimeInfo, WeekDay = the
// day's index), the facade reads and writes it whole.
#pragma once

#include "tesralink/TesraLink.h"

#include <cstddef>
#include <cstdint>

// One day: the number of periods in use, then six periods. Record types are
// a bit mask (4 normal, 2 smart alert, 1 alarm; 0 an empty period), times
// seconds since midnight.
struct SkedraDayTime
{
    int32_t PeriodNum;
    Tesra_SkedraPeriod Period[6];
};

// Sunday first.
struct SkedraWeekTime
{
    int32_t DeviceID;
    int32_t Channel;
    SkedraDayTime Day[7];
};

static_assert(sizeof(SkedraDayTime) == 76, "SkedraDayTime size");
static_assert(sizeof(SkedraWeekTime) == 540, "SkedraWeekTime size");
static_assert(offsetof(SkedraWeekTime, Day) == 8, "SkedraWeekTime::Day");
