// The media length of an AVI file: the video frames it holds (its chunks,
// counted whatever the header claims) at the video stream's rate (its
// `strh`, else the main header's frame time, within what a camera sends:
// AviReader); where the library's writer
// marked its key frames with their times, as those times and the frames
// tell it (CMediaClock). The chunks' heads are read, their payloads skipped.
// A recording's row ends where its media does, which neither a clock set
// forward nor a stream that stalled changes.
#pragma once

class QString;

namespace AviLength {

// False when the file is no AVI or holds no video frame.
bool MediaSeconds(const QString &path, double *seconds);

} // namespace AviLength
