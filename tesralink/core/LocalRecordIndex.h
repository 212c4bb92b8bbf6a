// Enters local recordings into the storage index, as the live-view and
// playback handles do when their modules report a recording's start, its
// growth and its end.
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

// A finished recording. Nothing for a missing file; a small one is deleted
// (and the row of its start with it). The index keeps the whole path, however
// long. True when the recording is indexed. The hold of its start ends.
bool Add(const Recording &recording, const Tesra_DeviceInfo &device);
// A recording that has started: its row is written now, open, so that a
// program killed while it records leaves it to be closed at the next start,
// and the file is held (CFileHold) until Add, so that no other program takes
// or deletes it meanwhile.
bool Open(const Recording &recording, const Tesra_DeviceInfo &device);
// An open recording has grown: its row takes the end time and the size.
bool Grow(const Recording &recording);

} // namespace LocalRecordIndex
