// One recording of a file list, as the playback handle builds it from a
// Tesra_RecordInfo: 416 bytes, cleared to zero before it is filled. It travels
// unchanged to the playback module, the playback session and the adapters, and
// the local recording index stores and returns the same bytes, so the layout
// is fixed. The playback handle's name for it is PlaybackFileItem.
#pragma once

#include <cstddef>
#include <cstdint>

struct RecordFileEntry
{
    int32_t deviceId = 0; // 0
    uint8_t localFlag = 0; // 4: 1 for a file on the local disk, 0 for one on a device
    uint8_t pictureFlag = 0; // 5: non-zero: the entry is a picture
    uint8_t reserved6[2] = {};
    int32_t tempPicture = 0; // 8: non-zero: a picture download goes to a passing "Temp_*.jpg"
    int32_t playbackValue = 0; // 12: handed to the adapter's PlaybackByTime
    uint8_t recordType = 0; // 16
    uint8_t channel = 0; // 17: the adapters take the channel from here
    uint8_t wndNo = 0; // 18: window of a local recording (local index only)
    uint8_t reserved19 = 0;
    uint32_t beginTime = 0; // 20: seconds since 1970 (low half of the 64-bit time)
    uint32_t endTime = 0; // 24
    char fileName[108] = {}; // 28: NUL-terminated
    uint32_t fileSize = 0; // 136
    char deviceAddress[64] = {}; // 140: local index only
    uint8_t reserved204[192] = {};
    int32_t vendorType = 0; // 396: local index only
    uint8_t reserved400[16] = {};
};

using PlaybackFileItem = RecordFileEntry;

static_assert(sizeof(RecordFileEntry) == 416, "RecordFileEntry size");
static_assert(offsetof(RecordFileEntry, tempPicture) == 8, "RecordFileEntry::tempPicture");
static_assert(offsetof(RecordFileEntry, recordType) == 16, "RecordFileEntry::recordType");
static_assert(offsetof(RecordFileEntry, beginTime) == 20, "RecordFileEntry::beginTime");
static_assert(offsetof(RecordFileEntry, fileName) == 28, "RecordFileEntry::fileName");
static_assert(offsetof(RecordFileEntry, fileSize) == 136, "RecordFileEntry::fileSize");
static_assert(offsetof(RecordFileEntry, vendorType) == 396, "RecordFileEntry::vendorType");
