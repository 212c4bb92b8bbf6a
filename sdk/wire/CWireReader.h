// Reads a frame payload field by field with bounds checks. A read past the
// end, or a length prefix larger than what is left, makes the reader fail:
// that read and every later one return false and leave the output zeroed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CWireReader
{
public:
    CWireReader(const uint8_t *data, size_t size);
    explicit CWireReader(const std::vector<uint8_t> &data);

    bool GetU8(uint8_t &value);
    bool GetI32(int32_t &value);
    bool GetU32(uint32_t &value);
    bool GetI64(int64_t &value);
    bool GetBytes(std::vector<uint8_t> &bytes);
    // The same bytes in place: valid as long as the payload read from.
    bool GetBytesInPlace(const uint8_t *&data, uint32_t &size);
    bool GetText(std::string &text);

    // A convenience for optional trailing fields: the value, or the fallback
    // when the payload ended.
    int32_t I32Or(int32_t fallback);

    bool Ok() const { return m_ok; }
    size_t Remaining() const { return m_size - m_pos; }

private:
    bool Need(size_t count);

    const uint8_t *m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    bool m_ok = true;
};
