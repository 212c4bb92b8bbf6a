/*
 * Appends fields to one growing byte vector, little-endian whatever the host's byte order; each
 * Put returns the writer so that calls can be chained in field order.
 */
#include "CWireWriter.h"

CWireWriter &CWireWriter::PutU8(uint8_t value)
{
    m_data.push_back(value);
    return *this;
}

CWireWriter &CWireWriter::PutU32(uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: 0x31525754 is stored as 54 57 52 31.
        m_data.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    return *this;
}

CWireWriter &CWireWriter::PutI32(int32_t value)
{
    return PutU32(static_cast<uint32_t>(value));
}

CWireWriter &CWireWriter::PutI64(int64_t value)
{
    const uint64_t bits = static_cast<uint64_t>(value);
    // Low half first, which keeps all eight bytes little-endian.
    PutU32(static_cast<uint32_t>(bits));
    return PutU32(static_cast<uint32_t>(bits >> 32));
}

CWireWriter &CWireWriter::PutBytes(const void *data, size_t size)
{
    PutU32(static_cast<uint32_t>(size));
    const auto *bytes = static_cast<const uint8_t *>(data);
    // An empty field is just its zero length, and data may then be null.
    if (size > 0) {
        m_data.insert(m_data.end(), bytes, bytes + size);
    }
    return *this;
}

CWireWriter &CWireWriter::PutText(const std::string &text)
{
    return PutBytes(text.data(), text.size());
}
