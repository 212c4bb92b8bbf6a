// The playback handle's record of a file list: one remote or local playback
// of files in turn, or one file download. Kept by the handle under its
// playback handle, read by the playback module and the playback session.
#pragma once

#include "TesraLink.h"
#include "stores/RecordFileEntry.h"

#include <QList>

#include <cstdint>

struct PlaybackFileSession
{
    int32_t playbackHandle = 0; // the record's key; the session keeps it as its request value
    int32_t deviceId = 0; // of the first file
    int32_t channel = 0; // of the first file
    int32_t wndNo = -1;
    uintptr_t hwnd = 0; // the host window registered in the window's slot
    int32_t spare = 0;
    int64_t startTime = 0; // seconds since 1970 to start the first file at; 0 or below: its beginning
    int32_t currentIndex = 0; // the file playing
    int32_t playerKind = 0; // vendor type of the files (local playback)
    QList<RecordFileEntry> files;
    uint8_t spareFlag = 0;
    uint8_t downloadFlag = 0;
    Tesra_PlayPosCallback callback = nullptr;
    intptr_t user = 0;
};
