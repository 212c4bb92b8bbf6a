// Frame assembly and parsing (header layout in WireProtocol.h).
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

    // Takes the first whole frame off the front of a receive buffer.
    static ParseResult Extract(std::vector<uint8_t> &buffer, wire::WireHeader &header, std::vector<uint8_t> &payload);

    // Decodes one datagram that must hold exactly one frame.
    static bool DecodeDatagram(
        const uint8_t *data, size_t size, wire::WireHeader &header, std::vector<uint8_t> &payload);
};
