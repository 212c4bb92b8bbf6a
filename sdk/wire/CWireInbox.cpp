#include "CWireInbox.h"

#include <algorithm>

namespace {

// A buffer that held a large frame gives its memory back once it is empty.
constexpr size_t kKeptCapacity = 256 * 1024;

} // namespace

CWireInbox::CWireInbox(uint32_t maxPayload)
    : m_maxPayload(std::min(maxPayload, wire::kMaxPayload))
{ }

void CWireInbox::SetMaxPayload(uint32_t maxPayload)
{
    m_maxPayload = std::min(maxPayload, wire::kMaxPayload);
}

void CWireInbox::Append(const void *data, size_t size)
{
    if (m_offset > 0) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_offset));
        m_offset = 0;
    }
    if (m_buffer.empty() && m_buffer.capacity() > kKeptCapacity) {
        std::vector<uint8_t>().swap(m_buffer);
    }
    const auto *bytes = static_cast<const uint8_t *>(data);
    if (size > 0) {
        m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    }
}

CWireFrame::ParseResult CWireInbox::Next(wire::WireHeader &header, std::vector<uint8_t> &payload)
{
    const size_t available = Pending();
    if (available < wire::kHeaderSize) {
        return CWireFrame::ParseNeedMore;
    }
    const uint8_t *front = m_buffer.data() + m_offset;
    if (!CWireFrame::DecodeHeader(front, header) || header.length > m_maxPayload) {
        return CWireFrame::ParseBad;
    }
    const size_t total = wire::kHeaderSize + header.length;
    if (available < total) {
        // The rest of a long frame comes in one buffer of its whole size: a
        // buffer grown by doubling copies (and faults in) the frame again at
        // every step.
        m_buffer.reserve(m_offset + total);
        return CWireFrame::ParseNeedMore;
    }
    payload.assign(front + wire::kHeaderSize, front + total);
    m_offset += total;
    return CWireFrame::ParseFrame;
}

void CWireInbox::Clear()
{
    std::vector<uint8_t>().swap(m_buffer);
    m_offset = 0;
}
