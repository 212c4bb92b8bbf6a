// Closes an AVI recording whose writer never finished it (the program was
// killed, or the disk filled up): the chunks of the `movi` list are walked
// from the start, a last chunk that did not reach the disk whole is cut off,
// the `idx1` index is built again from the chunks found, and the sizes and
// frame counts of the header are set to what the file holds.
//
// It needs the header: a file whose RIFF, `hdrl` or `movi` heads are not
// there (nothing but the writer's reserve reached the disk) cannot be closed.
// An index already at the end of the chunks is written again the same way.
// Where the disk has no room for the index past the chunks (it is full, or
// the file at its size limit), the last frames are cut so that the index
// fits within the space the file already holds: every closed file keeps its
// index, and so stays seekable.
//
// The media length of each file closed here is kept until the recording
// index asks for it (TakeMediaSeconds): the row of a recording that a failed
// write ended then ends where its media does, not when the stop came.
#pragma once

#include <cstdint>

class QString;

namespace AviRepair {

struct Result
{
    int64_t fileBytes = 0; // the length of the closed file
    uint32_t videoFrames = 0;
    double seconds = 0; // media time of the video frames
};

// True when the file was closed playable; the side index "<path>.idx" of
// the library's own writer is removed either way.
bool Close(const QString &path, Result *result = nullptr);

// The media seconds of the last file Close made playable at the path, once:
// false when there is none (the file was never closed here, or already taken).
bool TakeMediaSeconds(const QString &path, double *seconds);

} // namespace AviRepair
