/*
 * Converts between a header with its payload and the flat bytes sent on the wire, with integers in
 * little-endian order whatever the host's. Encode writes the fields in the same order in which
 * DecodeHeader reads them at fixed offsets, so a change to one needs the same change in the other.
 * DecodeDatagram adds the size checks that DecodeHeader leaves to its caller.
 */
#include "CWireFrame.h"

namespace {

void PutU16(std::vector<uint8_t> &out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t> &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

uint16_t GetU16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t GetU32(const uint8_t *p)
{
    // Widened before the shift: a byte of 0x80 or more shifted by 24 would not fit a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

std::vector<uint8_t> CWireFrame::Encode(const wire::WireHeader &header, const void *payload, size_t size)
{
    std::vector<uint8_t> out;
    out.reserve(wire::kHeaderSize + size);
    PutU32(out, wire::kMagic);
    PutU16(out, header.type);
    PutU16(out, header.flags);
    PutU32(out, header.seq);
    PutU32(out, header.stream);
    PutU32(out, header.wait);
    // The length comes from size; header.length and header.magic are ignored.
    PutU32(out, static_cast<uint32_t>(size));
    const auto *bytes = static_cast<const uint8_t *>(payload);
    if (size > 0) {
        out.insert(out.end(), bytes, bytes + size);
    }
    return out;
}

std::vector<uint8_t> CWireFrame::Encode(const wire::WireHeader &header, const std::vector<uint8_t> &payload)
{
    return Encode(header, payload.data(), payload.size());
}

bool CWireFrame::DecodeHeader(const uint8_t *data, wire::WireHeader &header)
{
    header.magic = GetU32(data);
    header.type = GetU16(data + 4);
    header.flags = GetU16(data + 6);
    header.seq = GetU32(data + 8);
    header.stream = GetU32(data + 12);
    header.wait = GetU32(data + 16);
    header.length = GetU32(data + 20);
    return header.magic == wire::kMagic && header.length <= wire::kMaxPayload;
}

bool CWireFrame::DecodeDatagram(
    const uint8_t *data, size_t size, wire::WireHeader &header, std::vector<uint8_t> &payload)
{
    // The order matters: the size check keeps DecodeHeader inside the data, and header.length
    // counts only once it has been read.
    if (size < wire::kHeaderSize || !DecodeHeader(data, header) || size != wire::kHeaderSize + header.length) {
        return false;
    }
    payload.assign(data + wire::kHeaderSize, data + size);
    return true;
}
