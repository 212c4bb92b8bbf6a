// Closes an AVI recording whose writer never finished it (the program was
// killed, or the disk filled up): the chunks of the `movi` list are walked
// from the start, a last chunk that did not reach the disk whole is cut off,
// the `idx1` index is built again from the chunks found, and the sizes and
// frame counts of the header are set to what the file holds.
//
// It needs the header: a file whose RIFF, `hdrl` or `movi` heads are not
// there (nothing but the writer's reserve reached the disk) cannot be closed.
// An index already at the end of the chunks is written again the same way.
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

} // namespace AviRepair
