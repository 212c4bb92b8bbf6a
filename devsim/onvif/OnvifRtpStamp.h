// The times of the frames a simulated ONVIF session sends, and who may touch
// a buffer's times when.
//
// The feeder (a thread of its own per session) stamps each new buffer with
// its frame's own time and pushes it into the session's appsrc; from then on
// the buffer is the pipeline's and the feeder never touches it again. The
// stamp probe on the appsrc's source pad, on the appsrc's streaming thread,
// moves those times onto the pipeline's running time as the buffer leaves.
//
// GLib passes the buffers between those threads through the appsrc's queue
// and recycles their memory in its slice allocator, both out of
// ThreadSanitizer's sight. So each side hands a buffer over after its last
// access to it and takes it over before its first, and the probe hands over
// every buffer it has read, also one it lets go of: a buffer another holder
// shares is copied, the copy goes on, and the original's memory may come
// back to the feeder as its next buffer once that holder drops it.
#pragma once

#include "platform/SanitizerHandOver.h"

#include <gst/gst.h>

// The feeder's side: a buffer it has just made gets its frame's own time
// (from the stream's first frame) and is ready to be pushed.
inline void StampOwnTime(GstBuffer *buffer, GstClockTime own, GstClockTime duration)
{
    TakeOver(buffer); // its memory may be an earlier buffer's
    GST_BUFFER_PTS(buffer) = own;
    GST_BUFFER_DTS(buffer) = own;
    GST_BUFFER_DURATION(buffer) = duration;
    HandOver(buffer);
}

// The probe's side: where the frames' own times start on the running time.
// A live source sends only while playing, once its base time is set; the
// first frame to leave ties its own time to the running time then, and every
// frame after keeps its own distance from it, so the RTP times step by the
// frames' spacing whatever the moment of sending. Only the streaming thread
// that runs the probe uses it.
class COnvifRtpStamp
{
public:
    // Gives the buffer to send on in place of `buffer` (a copy when it was
    // shared). `runningTime` is asked once, at the first frame with a time,
    // for the running time now; GST_CLOCK_TIME_NONE leaves that frame as it
    // is and asks again at the next.
    template <typename RunningTime> GstBuffer *Leaving(GstBuffer *buffer, RunningTime runningTime)
    {
        TakeOver(buffer);
        const GstClockTime own = GST_BUFFER_PTS(buffer);
        if (!GST_CLOCK_TIME_IS_VALID(own) || (!m_set && !TieTo(own, runningTime()))) {
            HandOver(buffer);
            return buffer;
        }
        // Read and done with: when it is shared, make_writable lets it go.
        HandOver(buffer);
        buffer = gst_buffer_make_writable(buffer);
        TakeOver(buffer); // a copy may sit where a freed buffer was
        GST_BUFFER_PTS(buffer) = m_base + own;
        GST_BUFFER_DTS(buffer) = m_base + own;
        HandOver(buffer);
        return buffer;
    }

private:
    bool TieTo(GstClockTime own, GstClockTime now)
    {
        if (!GST_CLOCK_TIME_IS_VALID(now)) {
            return false;
        }
        m_base = now > own ? now - own : 0;
        m_set = true;
        return true;
    }

    bool m_set = false;
    GstClockTime m_base = 0;
};
