// The media length an AVI file's own header gives: the video stream's frame
// count over its rate (its `strh`), else the main header's frame count and
// frame time (`avih`). A recording's row ends where its media does, which
// neither a clock set forward nor a stream that stalled changes.
#pragma once

class QString;

namespace AviLength {

// False when the file is no AVI or its header names no frames.
bool MediaSeconds(const QString &path, double *seconds);

} // namespace AviLength
