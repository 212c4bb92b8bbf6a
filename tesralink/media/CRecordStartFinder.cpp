#include "CRecordStartFinder.h"

#include "platform/H264Sei.h"

#include <algorithm>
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

// The NAL unit whose start code is at `code`: where it begins (a four-byte
// start code included), its payload, and the next unit's start code (-1
// when none).
struct NalAt
{
    int begin = 0;
    int nal = 0;
    int end = 0;
    int next = -1;
};

NalAt NalUnitAt(const uint8_t *data, int length, int code)
{
    NalAt at;
    at.begin = code > 0 && data[code - 1] == 0 ? code - 1 : code;
    at.nal = code + 3;
    at.next = NextStartCode(data, length, at.nal);
    at.end = at.next < 0 ? length : at.next;
    // Trailing zero bytes (the first byte of a four-byte start code among
    // them) belong to no unit.
    while (at.end > at.nal && data[at.end - 1] == 0)
        --at.end;
    return at;
}

// Reads the leading values of a slice header (Exp-Golomb codes). Emulation
// prevention cannot occur in its first bytes, which are all it reads.
class BitReader
{
public:
    BitReader(const uint8_t *data, int size)
        : m_data(data)
        , m_size(size)
    { }
    // An unsigned Exp-Golomb value; false past the end or for one too long.
    bool Ue(uint32_t *value)
    {
        int zeros = 0;
        while (true) {
            int bit = 0;
            if (!Bit(&bit))
                return false;
            if (bit)
                break;
            if (++zeros > 31)
                return false;
        }
        uint32_t rest = 0;
        for (int i = 0; i < zeros; ++i) {
            int bit = 0;
            if (!Bit(&bit))
                return false;
            rest = rest << 1 | uint32_t(bit);
        }
        *value = (uint32_t(1) << zeros) - 1 + rest;
        return true;
    }

private:
    bool Bit(int *bit)
    {
        if (m_at >= m_size * 8)
            return false;
        *bit = (m_data[m_at / 8] >> (7 - m_at % 8)) & 1;
        ++m_at;
        return true;
    }
    const uint8_t *m_data;
    int m_size;
    int m_at = 0;
};

// An H.265 parameter set of the base layer: VPS, SPS or PPS header bytes.
bool LooksLikeH265Set(const uint8_t *nal, int size)
{
    return size >= 2 && (nal[0] == 0x40 || nal[0] == 0x42 || nal[0] == 0x44) && nal[1] == 0x01;
}

// An H.264 SPS or PPS (with its reference mark) that is no unit of an
// H.265 stream's base layer, which is all such streams carry.
bool LooksLikeH264Set(const uint8_t *nal, int size)
{
    const int type = nal[0] & 0x1F;
    if ((type != 7 && type != 8) || (nal[0] & 0x60) == 0)
        return false;
    const bool baseLayer = (nal[0] & 0x01) == 0 && (size < 2 || (nal[1] >> 3) == 0);
    return !baseLayer;
}

} // namespace

void CRecordStartFinder::ForgetSets()
{
    for (int kind = 0; kind < kSetKinds; ++kind) {
        m_sets[kind].clear();
        m_sets[kind].shrink_to_fit();
        m_setsPicture[kind] = 0;
    }
    m_pictures = 0;
}

void CRecordStartFinder::Reset()
{
    m_codec = Codec::Unknown;
    m_codecChanged = false;
    ForgetSets();
    m_lastStartMs = -1;
    m_keyIntervalMs = 0;
    m_hadStart = false;
}

CRecordStartFinder::Nal CRecordStartFinder::ClassifyIn(
    Codec codec, const uint8_t *nal, int size, int *setKind, bool *intra, bool *firstSlice) const
{
    const uint8_t first = nal[0];
    if (codec == Codec::H264) {
        const int type = first & 0x1F;
        if (type >= 1 && type <= 5) {
            BitReader header(nal + 1, std::min(size - 1, 16));
            uint32_t firstMb = 0;
            uint32_t sliceType = 0;
            const bool read = type != 2 && type != 3 && type != 4 && header.Ue(&firstMb) && header.Ue(&sliceType);
            // Partitions B and C carry no slice header of their own.
            *firstSlice = type != 3 && type != 4 && (!read || firstMb == 0);
            *intra = read && (sliceType % 5 == 2 || sliceType % 5 == 4);
            return type == 5 ? Nal::KeyPicture : Nal::Picture;
        }
        if (type == 7 || type == 8) {
            *setKind = type == 7 ? kSps : kPps;
            return Nal::ParameterSet;
        }
        if (type == 6)
            return h264SeiHasRecoveryPoint(nal, size_t(size)) ? Nal::RecoveryPoint : Nal::Leading;
        // End of sequence, end of stream and filler close a unit.
        if (type >= 10 && type <= 12)
            return Nal::Trailing;
        return Nal::Leading;
    }
    if (size < 2)
        return Nal::Skip;
    const int type = (first >> 1) & 0x3F;
    if (type <= 31) {
        *firstSlice = size < 3 || (nal[2] & 0x80) != 0;
        return type >= 16 && type <= 23 ? Nal::KeyPicture : Nal::Picture;
    }
    if (type >= 32 && type <= 34) {
        *setKind = type == 32 ? kVps : type == 33 ? kSps : kPps;
        return Nal::ParameterSet;
    }
    // End of sequence, end of stream, filler and suffix SEI close a unit.
    if (type == 36 || type == 37 || type == 38 || type == 40)
        return Nal::Trailing;
    return Nal::Leading;
}

CRecordStartFinder::Nal CRecordStartFinder::Classify(
    const uint8_t *nal, int size, int *setKind, bool *intra, bool *firstSlice, int64_t nowMs)
{
    if (size < 1 || (nal[0] & 0x80) != 0)
        return Nal::Skip;
    // The stream tells its codec by its parameter sets (H.265's header bytes
    // read 40 01, 42 01 or 44 01, values no H.264 stream of a camera uses);
    // a set of the other codec turns the stream, as a camera whose encoding
    // was changed sends it.
    Codec named = Codec::Unknown;
    if (LooksLikeH265Set(nal, size))
        named = Codec::H265;
    else if ((m_codec == Codec::Unknown && (nal[0] & 0x1F) >= 7 && (nal[0] & 0x1F) <= 8 && (nal[0] & 0x60) != 0)
        || (m_codec == Codec::H265 && LooksLikeH264Set(nal, size)))
        named = Codec::H264;
    if (named != Codec::Unknown && named != m_codec) {
        if (m_codec != Codec::Unknown) {
            m_codecChanged = true;
            ForgetSets();
            // A new stream: its own starts are waited for afresh.
            m_lastStartMs = nowMs;
            m_keyIntervalMs = 0;
            m_hadStart = false;
        }
        m_codec = named;
    }
    if (m_codec == Codec::Unknown)
        return Nal::Skip;
    return ClassifyIn(m_codec, nal, size, setKind, intra, firstSlice);
}

void CRecordStartFinder::KeepSet(int kind, const uint8_t *nal, int size)
{
    std::vector<uint8_t> &sets = m_sets[kind];
    // Sets of one kind that came after a later picture replace it.
    if (sets.empty() || m_setsPicture[kind] != m_pictures) {
        sets.clear();
        m_setsPicture[kind] = m_pictures;
    }
    // A set that comes again unchanged is kept once.
    int at = 0;
    while (at < int(sets.size())) {
        const int next = NextStartCode(sets.data(), int(sets.size()), at + 4);
        const int end = next < 0 ? int(sets.size()) : next - 1;
        if (end - (at + 4) == size && std::memcmp(sets.data() + at + 4, nal, size_t(size)) == 0)
            return;
        at = end;
    }
    // Past the bound the kind keeps only the latest.
    if (sets.size() + sizeof(kStartCode) + size_t(size) > kMaxSetBytes)
        sets.clear();
    if (sizeof(kStartCode) + size_t(size) > kMaxSetBytes)
        return;
    sets.insert(sets.end(), kStartCode, kStartCode + sizeof(kStartCode));
    sets.insert(sets.end(), nal, nal + size);
}

CRecordStartFinder::Start CRecordStartFinder::Read(const uint8_t *data, int length, bool wholeBlock, int64_t nowMs)
{
    Start result;
    m_codecChanged = false;
    if (!data || length <= 0)
        return result;
    if (m_lastStartMs < 0)
        m_lastStartMs = nowMs;
    // Where the access unit being read began (its first unit before a
    // picture), which parameter set kinds it carries, and whether it holds
    // a recovery point.
    int unitStart = -1;
    bool carries[kSetKinds] = { false, false, false };
    bool recovery = false;
    for (int code = NextStartCode(data, length, 0); code >= 0;) {
        const NalAt at = NalUnitAt(data, length, code);
        const int begin = at.begin;
        code = at.next;
        int setKind = -1;
        bool intra = false;
        bool firstSlice = false;
        const Nal unit = Classify(data + at.nal, at.end - at.nal, &setKind, &intra, &firstSlice, nowMs);
        switch (unit) {
        case Nal::Leading:
        case Nal::RecoveryPoint:
        case Nal::ParameterSet:
            if (unitStart < 0) {
                unitStart = begin;
                carries[kVps] = carries[kSps] = carries[kPps] = false;
                recovery = false;
            }
            recovery = recovery || unit == Nal::RecoveryPoint;
            if (setKind >= 0) {
                carries[setKind] = true;
                KeepSet(setKind, data + at.nal, at.end - at.nal);
            }
            break;
        case Nal::Picture:
        case Nal::KeyPicture: {
            if (!firstSlice && unitStart < 0)
                break; // another slice of the picture before
            // A recovery point is where a stream without IDR pictures may be
            // joined (its pictures refreshed a part at a time).
            const bool key = unit == Nal::KeyPicture || (m_codec == Codec::H264 && recovery);
            std::vector<uint8_t> before;
            bool complete = true;
            bool carriesSets = false;
            for (int set = m_codec == Codec::H265 ? kVps : kSps; set < kSetKinds; ++set) {
                if (unitStart >= 0 && carries[set]) {
                    carriesSets = true;
                    continue;
                }
                if (m_sets[set].empty())
                    complete = false;
                else
                    before.insert(before.end(), m_sets[set].begin(), m_sets[set].end());
            }
            // A stream long without a proper start (twice its last key
            // interval at least) begins files with what there is.
            const int64_t waited = nowMs - m_lastStartMs;
            const int64_t patience = std::max(kPatienceMs, 2 * m_keyIntervalMs);
            bool take = key && complete;
            if (take) {
                if (m_hadStart)
                    m_keyIntervalMs = nowMs - m_lastStartMs;
                m_hadStart = true;
                m_lastStartMs = nowMs;
            } else if (waited >= patience) {
                take = key || intra || carriesSets || waited >= 3 * patience;
                result.makeshift = take;
            }
            if (take) {
                result.offset = unitStart >= 0 ? unitStart : begin;
                result.parameterSets = std::move(before);
            }
            ++m_pictures;
            unitStart = -1;
            if (!wholeBlock || result.offset >= 0)
                return result;
            break;
        }
        case Nal::Trailing:
        case Nal::Skip:
            break;
        }
    }
    return result;
}

int CRecordStartFinder::UnitEnd(const uint8_t *data, int length, int offset) const
{
    if (!data || offset < 0 || offset >= length || m_codec == Codec::Unknown)
        return length;
    bool picture = false;
    for (int code = NextStartCode(data, length, offset); code >= 0;) {
        const NalAt at = NalUnitAt(data, length, code);
        code = at.next;
        int setKind = -1;
        bool intra = false;
        bool firstSlice = false;
        const Nal unit = at.end > at.nal && (data[at.nal] & 0x80) == 0
            ? ClassifyIn(m_codec, data + at.nal, at.end - at.nal, &setKind, &intra, &firstSlice)
            : Nal::Skip;
        if (picture && at.begin > offset) {
            // After the picture: its further slices and what closes it belong
            // to it; anything else opens the next unit.
            const bool sameUnit = ((unit == Nal::Picture || unit == Nal::KeyPicture) && !firstSlice)
                || unit == Nal::Trailing || unit == Nal::Skip;
            if (!sameUnit)
                return at.begin;
        }
        picture = picture || unit == Nal::Picture || unit == Nal::KeyPicture;
    }
    return length;
}
