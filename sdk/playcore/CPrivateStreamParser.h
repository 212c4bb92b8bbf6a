// Stream parser for the maker's private frames: video payloads keep their
// Annex B bytes, audio frames their G.711 bytes, information frames their
// payload. P-frames take codec, frame rate and time from the latest key frame;
// video before the first key frame is dropped.
#pragma once

#include "CPrivateFrameSplitter.h"
#include "IStreamParser.h"

namespace playcore {

class CPrivateStreamParser : public IStreamParser
{
public:
    bool Push(const uint8_t *data, size_t size) override;
    bool Next(MediaFrame &frame) override;
    void Reset() override;
    size_t Buffered() const override { return m_splitter.Buffered(); }

    // Fills `frame` from one whole private frame; false for frames a player
    // does not play (pictures, unknown codecs, video before any key frame).
    // `state` carries the latest key frame's values between calls.
    struct KeyState
    {
        FrameCodec codec = FrameCodec::Unknown;
        int frameRate = 0;
        int64_t wallTime = -1;
    };
    static bool ToMediaFrame(const CPrivateFrameSplitter::Frame &in, KeyState &state, MediaFrame &frame);
    // Seconds since 1970 of a head time taken as local time; -1 when invalid.
    static int64_t WallTime(const privateframe::FrameTime &time);

private:
    CPrivateFrameSplitter m_splitter;
    KeyState m_state;
};

} // namespace playcore
