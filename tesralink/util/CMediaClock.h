// A recording's media length told by its video frames: from the time of its
// first key frame to that of its last, and the frames after the last key
// frame at their rate. Where the device's clock was set anew between two key
// frames (a step back, or one more than a minute longer than the frames
// between them), the frames tell that step. Key frames name whole seconds:
// where the frames at their rate agree with the key frames' span within that
// second, the frames tell the span to the frame. Only the frames the file holds
// count, and the times they carry: a rate the heads claim that is slower
// than the frames came (as their key frames' times show) does not stretch
// the frames after the last key frame.
#pragma once

#include "sdk/framehead/PrivateFrame.h"

#include <QtGlobal>

#include <cstdint>

class CMediaClock
{
public:
    // A key frame at `seconds` on its device's clock; `rate` frames a second
    // as its head gives it (0: as before).
    void Key(qint64 seconds, double rate);
    // A video frame that carries no time.
    void Frame();

    bool HasKey() const { return m_keySeen; }
    // False before a key frame or when no length can be told.
    bool Seconds(double *seconds) const;

    // The one rule for where a recording's row ends: `seconds` of media
    // after its `begin`, to the whole second above, within the row's times
    // (never before its begin, never past the last second a row holds).
    static uint32_t EndAfter(uint32_t begin, double seconds);

    // The seconds of a key frame's time on a clock of its own; false for a
    // time that names no day.
    static bool SecondsOf(const privateframe::FrameTime &time, qint64 *seconds);

private:
    bool m_keySeen = false;
    qint64 m_lastKey = 0;
    double m_rate = 0;
    // The span from the first key frame to the last one, step by step, and
    // the frames within it.
    double m_span = 0;
    qint64 m_framesInSpan = 0;
    // Video frames from the last key frame on.
    qint64 m_framesAfterKey = 0;
};
