#include "DeviceInfoRecord.h"

#include "CDeviceStatusTable.h"

void initDeviceInfo(Tesra_DeviceInfo *record)
{
    if (!record)
        return;
    const uint8_t released = record->Released;
    Tesra_InitDeviceInfo(record);
    record->Released = released;
}

void resetDeviceInfoRef(Tesra_DeviceInfo *record)
{
    if (!record)
        return;
    __atomic_store_n(&record->Released, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&record->RefCount, 1, __ATOMIC_RELEASE);
}

void refDeviceInfo(Tesra_DeviceInfo *record)
{
    if (record)
        __atomic_add_fetch(&record->RefCount, 1, __ATOMIC_ACQ_REL);
}

void derefDeviceInfo(Tesra_DeviceInfo *record)
{
    if (!record)
        return;
    const int32_t left = __atomic_sub_fetch(&record->RefCount, 1, __ATOMIC_ACQ_REL);
    if (left > 0 || !__atomic_load_n(&record->Released, __ATOMIC_ACQUIRE))
        return;
    // Whoever takes the handle frees the block; a second caller finds 0.
    const int32_t handle = __atomic_exchange_n(&record->StatusBlock, 0, __ATOMIC_ACQ_REL);
    if (handle)
        CDeviceStatusTable::Free(handle);
}

void releaseDeviceInfo(Tesra_DeviceInfo *record)
{
    if (!record)
        return;
    __atomic_store_n(&record->Released, 1, __ATOMIC_RELEASE);
    derefDeviceInfo(record);
}
