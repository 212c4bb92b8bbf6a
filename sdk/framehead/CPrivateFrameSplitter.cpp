/*
 * Turns pushed bytes into frames by moving a read position, m_offset, along one buffer. Next reads
 * a head there, jumps ahead when there is none, and hands out the frame once all its bytes have
 * arrived; otherwise it returns false and a later Push can complete it. Skipped bytes add to
 * m_gap, and while that is above zero a head must also pass Plausible. Compact drops taken bytes
 * at the start of Push and Next, so a caller must be done with the previous frame by then.
 */
#include "CPrivateFrameSplitter.h"

#include "CPrivateFrameHead.h"

#include <cstring>

using namespace privateframe;

namespace {

// Position of the first byte at or after `from` where a head (or the start of
// one) could begin; `size` when there is none.
size_t FindCandidate(const uint8_t *data, size_t size, size_t from)
{
    FrameHead ignored;
    while (from < size) {
        const void *zero = std::memchr(data + from, 0, size - from);
        if (!zero)
            return size;
        const size_t at = size_t(static_cast<const uint8_t *>(zero) - data);
        // ReadNeedMore counts as a candidate too, so a start code cut off at the end of the buffer
        // is kept: in 12 00 07 00 00, searching from 1 returns 3.
        if (CPrivateFrameHead::Read(data + at, size - at, ignored) != CPrivateFrameHead::ReadNotHead)
            return at;
        from = at + 1;
    }
    return size;
}

// Compares at most `size` bytes, so an empty payload would match; Plausible asks for 3 bytes
// first.
bool StartsAnnexB(const uint8_t *payload, size_t size)
{
    static const uint8_t four[4] = { 0, 0, 0, 1 };
    static const uint8_t three[3] = { 0, 0, 1 };
    return std::memcmp(payload, four, size < 4 ? size : 4) == 0
        || std::memcmp(payload, three, size < 3 ? size : 3) == 0;
}

} // namespace

bool CPrivateFrameSplitter::Push(const uint8_t *data, size_t size)
{
    if (!data && size > 0)
        return false;
    Compact();
    // Counts only bytes not yet taken; the vector may be longer by the taken part that Compact
    // left at its front.
    if (Buffered() + size > kMaxBuffered)
        return false;
    m_buffer.insert(m_buffer.end(), data, data + size);
    return true;
}

// m_skippedTotal keeps counting across a reset. With m_gap at 0, the next head is believed without
// the Plausible test.
void CPrivateFrameSplitter::Reset()
{
    m_buffer.clear();
    m_offset = 0;
    m_gap = 0;
}

void CPrivateFrameSplitter::Compact()
{
    if (m_offset == 0)
        return;
    if (m_offset >= m_buffer.size()) {
        m_buffer.clear();
        // Erasing moves the unread rest, so it waits until at least 64 KiB and half the buffer are
        // taken; no more bytes are then moved than freed.
        m_offset = 0;
    } else if (m_offset >= 65536 && m_offset * 2 >= m_buffer.size()) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_offset));
        m_offset = 0;
    }
}

void CPrivateFrameSplitter::Skip(size_t count)
{
    m_offset += count;
    m_gap += count;
    m_skippedTotal += count;
}

bool CPrivateFrameSplitter::Plausible(
    const FrameHead &head, const uint8_t *frame, size_t available, size_t headSize, bool &needMore) const
{
    needMore = false;
    switch (head.kind) {
    case KindKey:
        if (head.time.month < 1 || head.time.month > 12 || head.time.day < 1 || head.time.hour > 23
            || head.time.minute > 59 || head.time.second > 59)
            return false;
        if (head.encodeType != EncodeH264 && head.encodeType != EncodeH265 && head.encodeType != EncodeJpeg)
            return false;
        break;
    case KindVideo:
        break;
    case KindAudio:
        return head.audioCodec == kAudioCodecAlaw && head.audioRate == kAudioRate8000;
    case KindInfo:
        return (head.infoKind == kInfoFisheye || head.infoKind == kInfoRects) && frame[5] == 0;
    }

    // Video: the payload must begin as the codec's does.
    const size_t probe = head.length < 4 ? head.length : 4;
    // Undecided rather than implausible: `needMore` tells Next to wait instead of skipping this
    // head.
    if (available < headSize + probe) {
        needMore = true;
        return false;
    }
    const uint8_t *payload = frame + headSize;
    if (head.kind == KindKey && head.encodeType == EncodeJpeg)
        return probe >= 2 && payload[0] == 0xFF && payload[1] == 0xD8;
    return probe >= 3 && StartsAnnexB(payload, probe);
}

bool CPrivateFrameSplitter::Next(Frame &frame)
{
    Compact();
    for (;;) {
        const uint8_t *base = m_buffer.data() + m_offset;
        const size_t available = m_buffer.size() - m_offset;
        if (available == 0)
            return false;

        FrameHead head;
        const CPrivateFrameHead::ReadResult read = CPrivateFrameHead::Read(base, available, head);
        if (read == CPrivateFrameHead::ReadNeedMore)
            return false;
        if (read == CPrivateFrameHead::ReadNotHead) {
            // Starts at 1 because position 0 has just failed. Without a candidate this skips all
            // that is available, and the loop then ends on the empty buffer.
            Skip(FindCandidate(base, available, 1));
            continue;
        }

        const size_t headSize = CPrivateFrameHead::HeadSize(head.kind);
        if (m_gap > 0) {
            bool needMore = false;
            if (!Plausible(head, base, available, headSize, needMore)) {
                if (needMore)
                    return false;
                // Moves one byte, not the claimed frame length, because a real head may lie inside
                // the bytes this false one claims.
                Skip(1);
                continue;
            }
        }
        const size_t total = headSize + head.length;
        if (available < total)
            return false;

        frame.data = base;
        frame.size = total;
        frame.headSize = headSize;
        frame.head = head;
        // Has to be read before m_gap is cleared below.
        frame.gapBefore = m_gap > 0;
        m_offset += total;
        m_gap = 0;
        return true;
    }
}
