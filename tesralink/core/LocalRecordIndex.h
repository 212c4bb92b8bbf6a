// Enters a finished local recording into the storage index, as the live-view
// and playback handles do when their modules report a recording's end.
#pragma once

#include <QString>

#include <cstdint>

struct Tesra_DeviceInfo;

namespace LocalRecordIndex {

// Recordings of this many bytes or fewer are deleted instead of indexed.
constexpr qint64 kSmallestRecording = 3000;

struct Recording
{
    QString path;
    int recordType = 0;
    int channel = 0;
    int wnd = 0;
    uint32_t beginTime = 0;
    uint32_t endTime = 0;
};

// Nothing for a missing file; a small one is deleted. The index keeps the
// whole path or nothing (a cut path would name another file): a path that
// does not fit its field is logged and left out. True when a row was added.
bool Add(const Recording &recording, const Tesra_DeviceInfo &device);

} // namespace LocalRecordIndex
