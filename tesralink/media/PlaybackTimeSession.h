// The playback handle's record of a time span: one remote playback of a
// channel's recordings from begin to end, or one download of them. Kept by
// the handle under its playback handle, read by the playback module and the
// playback session.
#pragma once

#include "TesraLink.h"

#include <cstdint>

struct PlaybackTimeSession
{
    int32_t playbackHandle = 0; // the record's key; the session keeps it as its request value
    int32_t spare = 0;
    int32_t playbackValue = 0; // the caller's time record field at offset 12, handed to PlaybackByTime
    uint32_t beginTime = 0; // seconds since 1970
    uint32_t endTime = 0;
    int32_t spare2 = 0;
    int32_t deviceId = 0;
    int32_t channel = 0;
    int32_t wndNo = -1; // stays -1 for a download
    uintptr_t hwnd = 0;
    Tesra_PlayPosCallback callback = nullptr;
    intptr_t user = 0;
};
