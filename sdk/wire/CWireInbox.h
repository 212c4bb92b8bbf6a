// The bytes received on one stream connection and the frames in them (layout
// in WireProtocol.h). Frames are taken off at an offset and the consumed front
// is dropped once per Append, so draining n frames costs time in proportion to
// n however many the buffer holds.
#pragma once

#include "CWireFrame.h"
#include "WireProtocol.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CWireInbox
{
public:
    explicit CWireInbox(uint32_t maxPayload = wire::kMaxPayload);

    // Frames that announce a longer payload are refused from their header
    // (ParseBad); never more than wire::kMaxPayload.
    void SetMaxPayload(uint32_t maxPayload);
    uint32_t MaxPayload() const { return m_maxPayload; }

    void Append(const void *data, size_t size);
    // Takes the next whole frame off the front.
    CWireFrame::ParseResult Next(wire::WireHeader &header, std::vector<uint8_t> &payload);

    // Bytes received but not taken as frames yet: after Next said
    // ParseNeedMore, the start of an incomplete frame.
    size_t Pending() const { return m_buffer.size() - m_offset; }
    void Clear();

private:
    std::vector<uint8_t> m_buffer;
    size_t m_offset = 0;
    uint32_t m_maxPayload;
};
