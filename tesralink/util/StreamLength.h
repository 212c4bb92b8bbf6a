// The media length of a stream file (.h264 / .h265 of private frames): from
// the time of its first key frame to that of its last, and the frames after
// the last key frame at the key frame's rate. Where the device's clock was
// set anew between two key frames (a step back, or one more than a minute
// longer than the frames between them), the frames tell that step. Only the
// frames' heads are read; their payloads are skipped. A recording's row ends
// where its media does, which neither a clock set forward (the device's or
// this machine's) nor a stream that stalled changes.
#pragma once

class QString;

namespace StreamLength {

// False when the file holds no key frame or no length can be told.
bool MediaSeconds(const QString &path, double *seconds);

} // namespace StreamLength
