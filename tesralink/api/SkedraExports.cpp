// The schedule program's recording slots and the recording week of each
// scheduled device channel, one day row at a time.
#include "TesraLink.h"
#include "core/CDataCenter.h"
#include "stores/CSkedraManager.h"

#include <cstring>

// The slot arrives by value, so the store works on this call's own copy: its address is valid only
// until the return, and changes to it do not reach the caller.
bool Tesra_Client_AddSkedraDevice(Tesra_SkedraDeviceInfo slot)
{
    return CSkedraManager::Instance()->addSkedraDevice(&slot) != 0;
}

int Tesra_Client_GetAllSkedraDevices(Tesra_SkedraDeviceInfo *slots, int count)
{
    if (!slots)
        return 0;
    return CSkedraManager::Instance()->getAllDevices(slots, count);
}

bool Tesra_Client_AddSkedraTime(const Tesra_SkedraTimeInfo *day)
{
    // WeekDay indexes week.Day below, so it has to be within 0 to 6 before anything is written.
    if (!day || day->WeekDay < 0 || day->WeekDay > 6)
        return false;
    SkedraWeekInfo week;
    std::memset(&week, 0, sizeof(week));
    week.DeviceID = day->DeviceID;
    week.Channel = day->Channel;
    week.Day[day->WeekDay].PeriodNum = day->PeriodNum;
    std::memcpy(week.Day[day->WeekDay].Period, day->Period, sizeof(day->Period));
    return CSkedraManager::Instance()->addSkedraTime(&week, day->WeekDay) != 0;
}

bool Tesra_Client_RemoveSkedraTime(int deviceId, int channel)
{
    SkedraWeekInfo week;
    std::memset(&week, 0, sizeof(week));
    week.DeviceID = deviceId;
    week.Channel = channel;
    return CSkedraManager::Instance()->removeSkedraTime(&week) != 0;
}

// Rows are placed by weekday, not packed: days[d] is filled only when bit d of found is set and d
// is below the capacity in *count. If found is 34 (days 1 and 5) and the capacity is 7, days[1]
// and days[5] are filled, the other rows stay untouched and *count becomes 2. With a capacity of 4
// only days[1] is filled, yet *count is still 2.
int Tesra_Client_GetSkedraTimeByIDandChannel(const Tesra_SkedraTimeInfo *key, Tesra_SkedraTimeInfo *days, int *count)
{
    if (!key || !days || !count)
        return TESRA_CLIENT_ERROR_INVALID_PARAM;
    SkedraWeekInfo week;
    std::memset(&week, 0, sizeof(week));
    int found = 0;
    const int result = CDataCenter::Instance()->GetScheduleTimes(
        &week, key->DeviceID, key->Channel, CSkedraManager::DatabaseMode, &found);
    int written = 0;
    for (int d = 0; d < 7; ++d) {
        if (!(found & (1 << d)))
            continue;
        ++written;
        if (d >= *count)
            continue;
        Tesra_SkedraTimeInfo &row = days[d];
        row.DeviceID = key->DeviceID;
        row.Channel = key->Channel;
        row.WeekDay = d;
        row.PeriodNum = week.Day[d].PeriodNum;
        std::memcpy(row.Period, week.Day[d].Period, sizeof(row.Period));
    }
    *count = written;
    return result;
}
