// One found recording (or picture) as an adapter's search delivers it to the
// result callback: 196 bytes, little-endian. Status results (end, failure,
// nothing found) use the same record with only the channel set.
#pragma once

#include <cstddef>
#include <cstdint>

struct RecordQueryItem
{
    // The device's date and time fields, local time.
    struct Time
    {
        int32_t year;
        int32_t month;
        int32_t day;
        int32_t weekDay; // not read
        int32_t hour;
        int32_t minute;
        int32_t second;
        int32_t daylight; // not read
    };

    int32_t channel; // 0
    int32_t fileSize; // 4
    int32_t recordType; // 8: client record type, from the tag in the file name
    char fileName[108]; // 12: NUL-terminated; a picture's local path for picture results
    Time beginTime; // 120
    Time endTime; // 152
    int32_t sdkValue; // 184: passed through as the device gave it
    int32_t stream; // 188: the condition's stream
    int32_t reserved; // 192: 0
};

static_assert(sizeof(RecordQueryItem::Time) == 32, "RecordQueryItem::Time size");
static_assert(sizeof(RecordQueryItem) == 196, "RecordQueryItem size");
static_assert(offsetof(RecordQueryItem, beginTime) == 120, "RecordQueryItem::beginTime");
static_assert(offsetof(RecordQueryItem, sdkValue) == 184, "RecordQueryItem::sdkValue");
