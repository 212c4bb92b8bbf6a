// Records built field by field and compared byte by byte: shared by the
// configuration pages' tests against the recording stand-in and against the
// simulator.
#pragma once

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// A record built field by field (little-endian 32-bit integers, NUL-padded
// texts) over a zeroed or given base.
class RecordBuilder
{
public:
    explicit RecordBuilder(int length)
        : m_bytes(length, '\0')
    { }
    explicit RecordBuilder(QByteArray base)
        : m_bytes(std::move(base))
    { }
    RecordBuilder &i32(int offset, int32_t value)
    {
        std::memcpy(m_bytes.data() + offset, &value, 4);
        return *this;
    }
    RecordBuilder &byte(int offset, uint8_t value)
    {
        m_bytes[offset] = char(value);
        return *this;
    }
    RecordBuilder &text(int offset, const char *value, int size)
    {
        std::memset(m_bytes.data() + offset, 0, size_t(size));
        std::strncpy(m_bytes.data() + offset, value, size_t(size));
        return *this;
    }
    // Bytes as they stand, with no terminator added.
    RecordBuilder &raw(int offset, const QByteArray &value)
    {
        std::memcpy(m_bytes.data() + offset, value.constData(), size_t(value.size()));
        return *this;
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The offsets at which two records differ (a save must change only the
// fields its page edits).
inline std::vector<int> changedOffsets(const QByteArray &before, const QByteArray &after)
{
    std::vector<int> offsets;
    const int n = int(std::max(before.size(), after.size()));
    for (int i = 0; i < n; ++i) {
        if (i >= before.size() || i >= after.size() || before[i] != after[i])
            offsets.push_back(i);
    }
    return offsets;
}
