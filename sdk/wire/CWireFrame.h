// Frame assembly and parsing (header layout in WireProtocol.h). Frames of a
// stream connection are taken off with CWireInbox.
#pragma once

#include "WireProtocol.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CWireFrame
{
public:
    enum ParseResult {
        ParseNeedMore, // not a whole frame yet
        ParseFrame, // a frame was taken off the front of the buffer
        ParseBad, // wrong magic or an oversized length: drop the connection
    };

    static std::vector<uint8_t> Encode(const wire::WireHeader &header, const void *payload, size_t size);
    static std::vector<uint8_t> Encode(const wire::WireHeader &header, const std::vector<uint8_t> &payload);

    // Reads a header from kHeaderSize bytes; false when the magic or the
    // length is wrong.
    static bool DecodeHeader(const uint8_t *data, wire::WireHeader &header);

    // Decodes one datagram that must hold exactly one frame.
    static bool DecodeDatagram(
        const uint8_t *data, size_t size, wire::WireHeader &header, std::vector<uint8_t> &payload);
};
