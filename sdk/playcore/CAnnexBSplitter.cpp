#include "CAnnexBSplitter.h"

#include "platform/H264Sei.h"

#include <cstring>

namespace playcore {

namespace {

int H264Type(const uint8_t *header)
{
    return header[0] & 0x1F;
}

int H265Type(const uint8_t *header)
{
    return (header[0] >> 1) & 0x3F;
}

} // namespace

FrameCodec CAnnexBSplitter::TurnedCodec(const uint8_t *header) const
{
    // An H.265 parameter set reads 40 01, 42 01 or 44 01, which no H.264
    // stream of a camera carries; an H.264 SPS or PPS (with its reference
    // mark) is no unit of an H.265 stream's base layer.
    if (m_codec == FrameCodec::H264)
        return (header[0] == 0x40 || header[0] == 0x42 || header[0] == 0x44) && header[1] == 0x01 ? FrameCodec::H265
                                                                                                  : FrameCodec::Unknown;
    if (m_codec == FrameCodec::H265) {
        const int type = H264Type(header);
        const bool set = (type == 7 || type == 8) && (header[0] & 0x60) != 0;
        const bool baseLayer = (header[0] & 0x01) == 0 && (header[1] >> 3) == 0;
        return set && !baseLayer ? FrameCodec::H264 : FrameCodec::Unknown;
    }
    return FrameCodec::Unknown;
}

FrameCodec CAnnexBSplitter::DetectCodec(const uint8_t *header)
{
    if (header[0] & 0x80)
        return FrameCodec::Unknown; // forbidden bit
    // H.265 headers are two bytes with layer 0 and temporal id 1 in practice;
    // an H.264 header followed by 0x01 would be a slice of macroblock 0 with an
    // odd value that no encoder writes after an SPS, PPS or AUD.
    const int t265 = H265Type(header);
    if ((header[0] & 0x01) == 0 && header[1] == 0x01 && (t265 <= 21 || (t265 >= 32 && t265 <= 40)))
        return FrameCodec::H265;
    const int t264 = H264Type(header);
    if (t264 >= 1 && t264 <= 12)
        return FrameCodec::H264;
    return FrameCodec::Unknown;
}

bool CAnnexBSplitter::LooksLikeAnnexB(const uint8_t *data, size_t size, size_t limit)
{
    for (size_t i = 0; i + 5 <= size && i <= limit; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            return DetectCodec(data + i + 3) != FrameCodec::Unknown;
    }
    return false;
}

bool CAnnexBSplitter::Push(const uint8_t *data, size_t size)
{
    if (!data && size > 0)
        return false;
    Compact();
    if (Buffered() + size > kMaxBuffered)
        return false;
    m_buffer.insert(m_buffer.end(), data, data + size);
    return true;
}

void CAnnexBSplitter::Reset()
{
    m_buffer.clear();
    m_begin = 0;
    m_scan = 0;
    m_offsetBase = 0;
    m_unitHasSlice = false;
    m_unitKey = false;
    m_unitRecovery = false;
    m_started = false;
    m_flushing = false;
    m_codec = FrameCodec::Unknown;
}

void CAnnexBSplitter::Compact()
{
    if (m_begin >= 65536 && m_begin * 2 >= m_buffer.size()) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_begin));
        m_offsetBase += m_begin;
        m_scan -= m_begin;
        m_begin = 0;
    }
}

size_t CAnnexBSplitter::FindStartCode(size_t from) const
{
    const uint8_t *base = m_buffer.data();
    const size_t size = m_buffer.size();
    size_t i = from + 2;
    while (i < size) {
        const void *one = std::memchr(base + i, 1, size - i);
        if (!one)
            return size;
        i = size_t(static_cast<const uint8_t *>(one) - base);
        if (base[i - 1] == 0 && base[i - 2] == 0)
            return i - 2;
        ++i;
    }
    return size;
}

CAnnexBSplitter::NalClass CAnnexBSplitter::Classify(
    const uint8_t *nal, size_t available, bool &key, bool &recovery) const
{
    key = false;
    recovery = false;
    if (m_codec == FrameCodec::H264) {
        const int type = H264Type(nal);
        if (type >= 1 && type <= 5) {
            key = type == 5;
            // first_mb_in_slice is ue(v); it is 0 exactly when its first bit is 1.
            return (available < 2 || (nal[1] & 0x80)) ? NalFirstSlice : NalSlice;
        }
        if (type == 6)
            recovery = h264SeiHasRecoveryPoint(nal, available);
        if (type == 6 || type == 7 || type == 8 || type == 9 || (type >= 14 && type <= 18))
            return NalStartsUnit;
        return NalOther;
    }
    const int type = H265Type(nal);
    if (type <= 31) {
        if (type > 21)
            return NalOther; // reserved VCL types
        key = type >= 16;
        // first_slice_segment_in_pic_flag is the first bit after the two-byte header.
        return (available < 3 || (nal[2] & 0x80)) ? NalFirstSlice : NalSlice;
    }
    if ((type >= 32 && type <= 35) || type == 39 || (type >= 41 && type <= 44) || (type >= 48 && type <= 55))
        return NalStartsUnit;
    return NalOther;
}

bool CAnnexBSplitter::Next(Unit &unit)
{
    Compact();
    const size_t size = m_buffer.size();

    if (!m_started) {
        for (;;) {
            const size_t at = FindStartCode(m_scan);
            if (at + 5 > size) {
                // Keep what could be the beginning of a start code and its header.
                const size_t keep = size - m_begin < 4 ? size - m_begin : 4;
                m_begin = size - keep;
                m_scan = m_begin;
                Compact();
                m_flushing = false;
                return false;
            }
            const FrameCodec codec = DetectCodec(m_buffer.data() + at + 3);
            if (codec == FrameCodec::Unknown) {
                m_scan = at + 1;
                m_begin = m_scan;
                continue;
            }
            m_codec = codec;
            m_started = true;
            // A zero byte right before 00 00 01 is part of a four-byte start code.
            m_begin = (at > m_begin && m_buffer[at - 1] == 0) ? at - 1 : at;
            bool key = false;
            bool recovery = false;
            const NalClass first = Classify(m_buffer.data() + at + 3, size - at - 3, key, recovery);
            m_unitHasSlice = first == NalFirstSlice || first == NalSlice;
            m_unitKey = key;
            m_unitRecovery = recovery;
            m_scan = at + 3;
            break;
        }
    }

    for (;;) {
        size_t at = FindStartCode(m_scan);
        const size_t need = m_codec == FrameCodec::H265 ? 6 : 5; // start code, header, one slice byte
        if (at >= size || at + need > size) {
            if (m_flushing && m_unitHasSlice) {
                TakeUnit(unit, size);
                m_scan = size;
                m_flushing = false;
                m_started = false;
                return true;
            }
            m_flushing = false;
            return false;
        }
        // A zero byte right before 00 00 01 belongs to the next start code.
        const size_t nalStart = (at > m_scan && m_buffer[at - 1] == 0) ? at - 1 : at;
        m_scan = at + 3;
        // A parameter set of the other codec turns the stream (a camera whose
        // encoding changed): the unit before it is the old codec's last, what
        // came after that picture without one goes.
        const FrameCodec turned = TurnedCodec(m_buffer.data() + at + 3);
        if (turned != FrameCodec::Unknown) {
            const bool complete = m_unitHasSlice;
            if (complete)
                TakeUnit(unit, nalStart);
            m_begin = nalStart;
            m_codec = turned;
            m_unitHasSlice = false;
            m_unitKey = false;
            m_unitRecovery = false;
            if (complete)
                return true;
            continue;
        }
        bool key = false;
        bool recovery = false;
        const NalClass cls = Classify(m_buffer.data() + at + 3, size - at - 3, key, recovery);
        if (m_unitHasSlice && (cls == NalStartsUnit || cls == NalFirstSlice)) {
            TakeUnit(unit, nalStart);
            m_unitHasSlice = cls == NalFirstSlice;
            m_unitKey = key;
            m_unitRecovery = recovery;
            return true;
        }
        if (cls == NalFirstSlice || cls == NalSlice)
            m_unitHasSlice = true;
        m_unitKey = m_unitKey || key;
        m_unitRecovery = m_unitRecovery || recovery;
    }
}

void CAnnexBSplitter::TakeUnit(Unit &unit, size_t end)
{
    unit.data = m_buffer.data() + m_begin;
    unit.size = end - m_begin;
    unit.key = m_unitKey;
    unit.recovery = m_unitRecovery && !m_unitKey;
    unit.codec = m_codec;
    unit.offset = m_offsetBase + m_begin;
    m_begin = end;
    m_unitHasSlice = false;
    m_unitKey = false;
    m_unitRecovery = false;
}

} // namespace playcore
