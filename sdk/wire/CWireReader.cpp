/*
 * Walks a cursor over bytes it does not own, so the payload must outlive the reader. Each typed
 * read asks Need for room before touching the data and moves m_pos only afterwards. The first
 * failure clears m_ok for good, which lets a caller make several reads and test just the last
 * result or Ok.
 */
#include "CWireReader.h"

CWireReader::CWireReader(const uint8_t *data, size_t size)
    : m_data(data)
    , m_size(data ? size : 0)
{ }

CWireReader::CWireReader(const std::vector<uint8_t> &data)
    : CWireReader(data.data(), data.size())
{ }

bool CWireReader::Need(size_t count)
{
    // Written as a subtraction because m_pos never exceeds m_size, while m_pos + count could wrap
    // on a huge length prefix where size_t has 32 bits.
    if (!m_ok || m_size - m_pos < count) {
        m_ok = false;
        return false;
    }
    return true;
}

bool CWireReader::GetU8(uint8_t &value)
{
    value = 0;
    if (!Need(1)) {
        return false;
    }
    value = m_data[m_pos++];
    return true;
}

bool CWireReader::GetU32(uint32_t &value)
{
    value = 0;
    if (!Need(4)) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(m_data[m_pos + i]) << (8 * i);
    }
    m_pos += 4;
    return true;
}

bool CWireReader::GetI32(int32_t &value)
{
    uint32_t bits = 0;
    const bool ok = GetU32(bits);
    value = static_cast<int32_t>(bits);
    return ok;
}

bool CWireReader::GetI64(int64_t &value)
{
    uint32_t low = 0;
    uint32_t high = 0;
    value = 0;
    if (!GetU32(low) || !GetU32(high)) {
        return false;
    }
    // Low word first: 1 and then 2 give 0x200000001.
    value = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
    return true;
}

bool CWireReader::GetBytes(std::vector<uint8_t> &bytes)
{
    bytes.clear();
    uint32_t size = 0;
    if (!GetU32(size) || !Need(size)) {
        return false;
    }
    bytes.assign(m_data + m_pos, m_data + m_pos + size);
    m_pos += size;
    return true;
}

bool CWireReader::GetBytesInPlace(const uint8_t *&data, uint32_t &size)
{
    data = nullptr;
    size = 0;
    uint32_t length = 0;
    if (!GetU32(length) || !Need(length)) {
        return false;
    }
    data = m_data + m_pos;
    size = length;
    m_pos += length;
    return true;
}

bool CWireReader::GetText(std::string &text)
{
    text.clear();
    uint32_t size = 0;
    if (!GetU32(size) || !Need(size)) {
        return false;
    }
    text.assign(reinterpret_cast<const char *>(m_data + m_pos), size);
    m_pos += size;
    return true;
}

int32_t CWireReader::I32Or(int32_t fallback)
{
    // Checks the room itself, so a missing field does not fail the reader; 1 to 3 leftover bytes
    // also give the fallback and stay unread.
    if (!m_ok || Remaining() < 4) {
        return fallback;
    }
    int32_t value = 0;
    GetI32(value);
    return value;
}
