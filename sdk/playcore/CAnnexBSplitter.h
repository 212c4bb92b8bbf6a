// Cuts a bare H.264 or H.265 elementary stream (Annex B: NAL units behind
// 00 00 01 or 00 00 00 01 start codes) into access units, one picture each,
// as the vendor players' stream inputs and raw ".h264" files carry them.
//
// The codec is recognised from the first NAL unit header; a parameter set of
// the other codec later turns the stream to it (each unit names its codec). An access unit is
// complete when the next one begins (an access unit delimiter, parameter sets
// or SEI after a picture's slices, or the first slice of the next picture),
// so the last picture of a stream waits until Flush(). Bytes before the first
// start code (a container head, garbage) are skipped.
//
// Not thread-safe. A unit's bytes stay valid until the next Push, Next, Flush or Reset.
#pragma once

#include "MediaFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace playcore {

class CAnnexBSplitter
{
public:
    struct Unit
    {
        const uint8_t *data = nullptr; // start code first
        size_t size = 0;
        bool key = false; // holds an IDR / IRAP picture
        // H.264: holds a recovery point (and no IDR picture), where a stream
        // without IDR pictures may be joined.
        bool recovery = false;
        FrameCodec codec = FrameCodec::Unknown;
        uint64_t offset = 0; // stream offset of its first byte
    };

    // Most bytes held at once; a push beyond it is refused.
    static constexpr size_t kMaxBuffered = 16u * 1024u * 1024u;

    bool Push(const uint8_t *data, size_t size);
    // The next complete access unit.
    bool Next(Unit &unit);
    // Ends the stream: the access unit still open becomes complete.
    void Flush() { m_flushing = true; }
    void Reset();

    FrameCodec Codec() const { return m_codec; }
    size_t Buffered() const { return m_buffer.size() - m_begin; }

    // Codec of a stream whose first NAL unit header is `header` (two bytes).
    static FrameCodec DetectCodec(const uint8_t *header);
    // Whether the bytes begin, after at most `limit` bytes, with a start code
    // and a NAL unit header of a known codec.
    static bool LooksLikeAnnexB(const uint8_t *data, size_t size, size_t limit = 64);

private:
    enum NalClass {
        NalOther,
        NalStartsUnit, // AUD, parameter sets, SEI: opens a new unit after slices
        NalFirstSlice, // the first slice of a picture
        NalSlice, // another slice of the same picture
    };

    NalClass Classify(const uint8_t *nal, size_t available, bool &key, bool &recovery) const;
    // The codec a NAL unit header (two bytes) of a parameter set turns the
    // stream to; Unknown when it does not.
    FrameCodec TurnedCodec(const uint8_t *header) const;
    // The open unit, up to `end`, into `unit`; the next one begins there.
    void TakeUnit(Unit &unit, size_t end);
    size_t FindStartCode(size_t from) const;
    void Compact();

    std::vector<uint8_t> m_buffer;
    size_t m_begin = 0; // first byte of the open unit
    size_t m_scan = 0; // where the search for the next start code resumes
    uint64_t m_offsetBase = 0; // stream offset of m_buffer[0]
    bool m_unitHasSlice = false;
    bool m_unitKey = false;
    bool m_unitRecovery = false;
    bool m_started = false; // the first start code was found
    bool m_flushing = false;
    FrameCodec m_codec = FrameCodec::Unknown;
    std::vector<uint8_t> m_out;
};

} // namespace playcore
