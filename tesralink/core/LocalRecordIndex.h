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
// (and the row and the tag of its start with it). The index keeps the whole
// path, however long. True when the recording is indexed. The hold of its
// start ends. A tag its start could not write is written.
bool Add(const Recording &recording, const Tesra_DeviceInfo &device);
// A recording that has started: its row is written now, open, so that a
// program killed while it records leaves it to be closed at the next start,
// the file is held (CFileHold) until Add, so that no other program takes or
// deletes it meanwhile, and its tag is written. Nothing for a recording whose
// file is gone already (it ended before this was told).
bool Open(const Recording &recording, const Tesra_DeviceInfo &device);
// Where a recording whose note allows two places lies: the place that holds
// its file, or once the file is gone (an AVI file that got no picture is
// removed at its end), the tag its start wrote there; `usual` when neither.
// Its start, growth and end are then filed under one path.
QString PlaceOf(const QString &usual, const QString &other);
// An open recording has grown: its row takes the end time and the size, and
// a tag its start could not write is written.
bool Grow(const Recording &recording, const Tesra_DeviceInfo &device);

} // namespace LocalRecordIndex
