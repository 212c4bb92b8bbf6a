/*
 * Resets a device record to its defaults but carries Released across the reset; null is ignored.
 */
#include "DeviceInfoRecord.h"

void initDeviceInfo(Tesra_DeviceInfo *record)
{
    if (!record)
        return;
    const uint8_t released = record->Released;
    Tesra_InitDeviceInfo(record);
    record->Released = released;
}
