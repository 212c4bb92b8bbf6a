// Little-endian fields inside a device record held as bytes. The pages edit
// their records in place and send them whole, so each of these reads or
// writes one field at a byte offset and never touches a byte outside it.
// Flags are one byte: on for any non-zero value, written 0 or 1.
#pragma once

#include <cstdint>
#include <cstring>

namespace RecordFields {

namespace detail {

template <typename T> T read(const char *record, int offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

template <typename T> void write(char *record, int offset, T value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

} // namespace detail

inline int16_t readI16(const char *record, int offset)
{
    return detail::read<int16_t>(record, offset);
}
inline void writeI16(char *record, int offset, int16_t value)
{
    detail::write(record, offset, value);
}
inline uint16_t readU16(const char *record, int offset)
{
    return detail::read<uint16_t>(record, offset);
}
inline void writeU16(char *record, int offset, uint16_t value)
{
    detail::write(record, offset, value);
}
inline int32_t readI32(const char *record, int offset)
{
    return detail::read<int32_t>(record, offset);
}
inline void writeI32(char *record, int offset, int32_t value)
{
    detail::write(record, offset, value);
}
inline uint32_t readU32(const char *record, int offset)
{
    return detail::read<uint32_t>(record, offset);
}
inline void writeU32(char *record, int offset, uint32_t value)
{
    detail::write(record, offset, value);
}

inline bool readFlag(const char *record, int offset)
{
    return record[offset] != 0;
}
inline void writeFlag(char *record, int offset, bool on)
{
    record[offset] = on ? 1 : 0;
}

} // namespace RecordFields
