#include "CRecordStartFinder.h"

#include <cstring>

namespace {

const uint8_t kStartCode[4] = { 0, 0, 0, 1 };

// The position of the next "00 00 01" at or after `from`; -1 when none.
int NextStartCode(const uint8_t *data, int length, int from)
{
    int at = from;
    while (at + 3 <= length) {
        const void *one = std::memchr(data + at + 2, 1, size_t(length - at - 2));
        if (!one)
            return -1;
        const int p = int(static_cast<const uint8_t *>(one) - data);
        if (data[p - 1] == 0 && data[p - 2] == 0)
            return p - 2;
        at = p - 1;
    }
    return -1;
}

} // namespace

void CRecordStartFinder::Reset()
{
    m_codec = Codec::Unknown;
    for (int kind = 0; kind < kSetKinds; ++kind) {
        m_sets[kind].clear();
        m_setsPicture[kind] = 0;
    }
    m_pictures = 0;
}

CRecordStartFinder::Nal CRecordStartFinder::Classify(const uint8_t *nal, int size, int *setKind)
{
    if (size < 1 || (nal[0] & 0x80) != 0)
        return Nal::Skip;
    const uint8_t first = nal[0];
    if (m_codec == Codec::Unknown) {
        // The stream tells its codec by its first parameter set: an H.265
        // VPS reads 40 01, an H.264 SPS x7 with a reference mark (both other
        // readings are values neither standard uses).
        if (size >= 2 && first == 0x40 && nal[1] == 0x01)
            m_codec = Codec::H265;
        else if ((first & 0x1F) == 7 && (first & 0x60) != 0)
            m_codec = Codec::H264;
        else
            return Nal::Skip;
    }
    if (m_codec == Codec::H264) {
        const int type = first & 0x1F;
        if (type == 5)
            return Nal::KeyPicture;
        if (type >= 1 && type <= 4)
            return Nal::Picture;
        if (type == 7 || type == 8) {
            *setKind = type == 7 ? kSps : kPps;
            return Nal::ParameterSet;
        }
        // End of sequence, end of stream and filler close a unit.
        if (type >= 10 && type <= 12)
            return Nal::Trailing;
        return Nal::Leading;
    }
    if (size < 2)
        return Nal::Skip;
    const int type = (first >> 1) & 0x3F;
    if (type >= 16 && type <= 21)
        return Nal::KeyPicture;
    if (type <= 31)
        return Nal::Picture;
    if (type >= 32 && type <= 34) {
        *setKind = type == 32 ? kVps : type == 33 ? kSps : kPps;
        return Nal::ParameterSet;
    }
    // End of sequence, end of stream, filler and suffix SEI close a unit.
    if (type == 36 || type == 37 || type == 38 || type == 40)
        return Nal::Trailing;
    return Nal::Leading;
}

CRecordStartFinder::Start CRecordStartFinder::Read(const uint8_t *data, int length, bool findKey)
{
    Start result;
    if (!data || length <= 0)
        return result;
    // Where the access unit being read began (its first unit before a
    // picture), and which parameter set kinds it carries.
    int unitStart = -1;
    bool carries[kSetKinds] = { false, false, false };
    int code = NextStartCode(data, length, 0);
    while (code >= 0) {
        const int nal = code + 3;
        const int next = NextStartCode(data, length, nal);
        int end = next < 0 ? length : next;
        // Trailing zero bytes (the first byte of a four-byte start code
        // among them) belong to no unit.
        while (end > nal && data[end - 1] == 0)
            --end;
        const int begin = code > 0 && data[code - 1] == 0 ? code - 1 : code;
        int setKind = -1;
        const Nal unit = Classify(data + nal, end - nal, &setKind);
        switch (unit) {
        case Nal::Leading:
        case Nal::ParameterSet:
            if (unitStart < 0) {
                unitStart = begin;
                carries[kVps] = carries[kSps] = carries[kPps] = false;
            }
            if (setKind >= 0) {
                carries[setKind] = true;
                std::vector<uint8_t> &sets = m_sets[setKind];
                // Sets of one kind that came after a later picture replace it.
                if (sets.empty() || m_setsPicture[setKind] != m_pictures) {
                    sets.clear();
                    m_setsPicture[setKind] = m_pictures;
                }
                sets.insert(sets.end(), kStartCode, kStartCode + sizeof(kStartCode));
                sets.insert(sets.end(), data + nal, data + end);
            }
            break;
        case Nal::Picture:
        case Nal::KeyPicture:
            if (unit == Nal::KeyPicture && findKey) {
                std::vector<uint8_t> before;
                bool complete = true;
                for (int set = m_codec == Codec::H265 ? kVps : kSps; set < kSetKinds; ++set) {
                    if (unitStart >= 0 && carries[set])
                        continue;
                    if (m_sets[set].empty())
                        complete = false;
                    else
                        before.insert(before.end(), m_sets[set].begin(), m_sets[set].end());
                }
                if (complete) {
                    result.offset = unitStart >= 0 ? unitStart : begin;
                    result.parameterSets = std::move(before);
                }
            }
            ++m_pictures;
            unitStart = -1;
            if (!findKey || result.offset >= 0)
                return result;
            break;
        case Nal::Trailing:
        case Nal::Skip:
            break;
        }
        code = next;
    }
    return result;
}
