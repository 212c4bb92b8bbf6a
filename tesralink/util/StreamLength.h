// The media length of a stream file (.h264 / .h265 of private frames), as
// its frames and their key frames' times tell it (CMediaClock). Only the
// frames' heads are read; their payloads are skipped, and broken heads are
// stepped over in a time linear in the file. A recording's row ends where
// its media does, which neither a clock set forward (the device's or this
// machine's) nor a stream that stalled changes.
#pragma once

class QString;

namespace StreamLength {

// False when the file holds no key frame or no length can be told.
bool MediaSeconds(const QString &path, double *seconds);

} // namespace StreamLength
