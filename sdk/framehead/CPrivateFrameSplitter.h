// Cuts a byte stream of private frames (PrivateFrame.h) into whole frames.
//
// Bytes may arrive in pieces of any size. Bytes that do not form a frame
// (garbage, a stream joined in the middle of a frame) are skipped until the
// next head; the frame after skipped bytes is marked `gapBefore`. After such
// a gap a head must also look plausible before it is believed (a sane time,
// a known encode type, codec or information kind, a video payload that starts
// with an Annex B start code), so a start code that happens to occur inside
// garbage is not taken for a frame.
//
// Not thread-safe: one thread at a time. A frame's `data` points into the
// splitter's buffer and stays valid until the next call of Push, Next or Reset.
#pragma once

#include "PrivateFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CPrivateFrameSplitter
{
public:
    struct Frame
    {
        const uint8_t *data = nullptr; // the whole frame, head first
        size_t size = 0; // head and payload
        size_t headSize = 0;
        privateframe::FrameHead head;
        bool gapBefore = false; // bytes were skipped right before this frame
    };

    // Most bytes held at once; a push beyond it is refused (nothing is taken).
    static constexpr size_t kMaxBuffered = 2 * privateframe::kMaxFrameLength + 65536;

    bool Push(const uint8_t *data, size_t size);
    bool Next(Frame &frame);
    void Reset();

    size_t Buffered() const { return m_buffer.size() - m_offset; }
    uint64_t SkippedBytes() const { return m_skippedTotal; }

private:
    void Compact();
    void Skip(size_t count);
    bool Plausible(const privateframe::FrameHead &head, const uint8_t *frame, size_t available, size_t headSize,
        bool &needMore) const;

    std::vector<uint8_t> m_buffer;
    size_t m_offset = 0; // first byte not yet taken
    size_t m_gap = 0; // bytes skipped since the last frame
    uint64_t m_skippedTotal = 0;
};
