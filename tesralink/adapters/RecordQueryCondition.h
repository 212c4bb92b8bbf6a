// The record search request that the playback module hands to an adapter by
// value (FindFile, GetNetPicture): 300 bytes, zero-filled, little-endian.
// The request id comes back as the first argument of every result callback;
// the playback module puts the device id there.
#pragma once

#include <cstddef>
#include <cstdint>

struct RecordQueryCondition
{
    uint8_t pictureFlag = 0; // 0: non-zero searches pictures instead of recordings
    uint8_t reserved1[7] = {};
    int32_t loginHandle = 0; // 8
    int32_t requestId = 0; // 12
    int32_t channel = 0; // 16
    uint32_t beginTime = 0; // 20: seconds since 1970
    uint32_t endTime = 0; // 24
    int32_t recordType = 0; // 28: 16 asks for a picture download
    int32_t pageCapacity = 0; // 32: entries per device query
    int32_t reserved36 = 0;
    int32_t stream = 0; // 40: 0 main, 1 sub; copied into every result
    uint8_t reserved44[256] = {};
};

static_assert(sizeof(RecordQueryCondition) == 300, "RecordQueryCondition size");
static_assert(offsetof(RecordQueryCondition, loginHandle) == 8, "RecordQueryCondition::loginHandle");
static_assert(offsetof(RecordQueryCondition, requestId) == 12, "RecordQueryCondition::requestId");
static_assert(offsetof(RecordQueryCondition, pageCapacity) == 32, "RecordQueryCondition::pageCapacity");
static_assert(offsetof(RecordQueryCondition, stream) == 40, "RecordQueryCondition::stream");
