// Builds a frame payload field by field (see WireProtocol.h for the encoding).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CWireWriter
{
public:
    CWireWriter &PutU8(uint8_t value);
    CWireWriter &PutI32(int32_t value);
    CWireWriter &PutU32(uint32_t value);
    CWireWriter &PutI64(int64_t value);
    // Length-prefixed bytes.
    CWireWriter &PutBytes(const void *data, size_t size);
    CWireWriter &PutText(const std::string &text);

    const std::vector<uint8_t> &Data() const { return m_data; }
    std::vector<uint8_t> Take() { return std::move(m_data); }

private:
    std::vector<uint8_t> m_data;
};
