// Where a record file of a bare H.264 or H.265 stream (Annex B, as the second
// and third vendors' devices send it) may begin: at the access unit of a key
// picture (IDR, an H.265 random access picture, or the recovery point of an
// H.264 stream without IDR pictures), with the parameter sets a decoder needs
// before it. A file that began anywhere else would open with pictures that
// refer to parameter sets it does not hold.
//
// The finder keeps the stream's latest parameter sets, so a key unit that
// comes without them can still begin a file: they go before it. Sets that
// come again unchanged are kept once, and each kind of set is held within a
// bound, so a stream of sets alone does not grow it.
//
// A stream that has gone a while (kPatienceMs, or twice the time between its
// last two key pictures when that is longer) without such a start (no key
// picture at all, or key pictures that lack a set, as an H.265 stream without
// its VPS) still begins files: with what there is, at the next key or intra
// picture, or one whose unit carries parameter sets, and after three times
// the while at any picture (the result says so: makeshift). A stream that turns
// to the other codec (a camera's encoding changed) is a new stream: the sets
// of the old one go, and the next start is the new codec's.
//
// Traps:
// - Feed it every block of one stream in order, whole access units per block
//   (as those players get them); Reset when another stream begins.
// - Not thread-safe: its owner serialises Read and Reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CRecordStartFinder
{
public:
    // How long a stream may bring no proper start before a waiting file
    // begins with what there is.
    static constexpr int64_t kPatienceMs = 4000;
    // The most bytes of one kind of parameter set kept.
    static constexpr size_t kMaxSetBytes = 64 * 1024;

    enum class Codec { Unknown, H264, H265 };

    struct Start
    {
        // Where the block's first access unit that a file could begin with
        // begins (its start code); -1 when the block holds none.
        int offset = -1;
        // Parameter sets (Annex B) the unit lacks, to be written before it.
        std::vector<uint8_t> parameterSets;
        // Not a key picture with all its sets: the stream brought none for a
        // while, and this is the best it has.
        bool makeshift = false;
    };

    // Reads one block that arrived at `nowMs` (any steady clock in ms). With
    // `wholeBlock` every unit of the block is looked at; without it only the
    // block's head up to its first picture (enough where each block is one
    // access unit).
    Start Read(const uint8_t *data, int length, bool wholeBlock, int64_t nowMs);
    // Where the access unit that begins at `offset` of the block ends: the
    // start code of the next unit, or the block's length.
    int UnitEnd(const uint8_t *data, int length, int offset) const;
    // Whether the last Read found the stream turned to another codec.
    bool CodecChanged() const { return m_codecChanged; }
    Codec StreamCodec() const { return m_codec; }
    // The bytes of parameter sets it holds.
    size_t KeptBytes() const { return m_sets[kVps].size() + m_sets[kSps].size() + m_sets[kPps].size(); }
    // Forgets the stream: its codec and parameter sets.
    void Reset();

private:
    enum class Nal { Skip, Leading, RecoveryPoint, ParameterSet, Picture, KeyPicture, Trailing };
    // The parameter set kinds a key unit needs: H.265's VPS, SPS and PPS
    // (H.264 has no VPS).
    enum { kVps = 0, kSps = 1, kPps = 2, kSetKinds = 3 };

    // What the unit is; `setKind` for a parameter set, `intra` for an H.264
    // picture whose slice is an intra one, `firstSlice` for a picture's first
    // slice. A unit of the other codec's parameter sets turns the stream.
    Nal Classify(const uint8_t *nal, int size, int *setKind, bool *intra, bool *firstSlice, int64_t nowMs);
    Nal ClassifyIn(Codec codec, const uint8_t *nal, int size, int *setKind, bool *intra, bool *firstSlice) const;
    void KeepSet(int kind, const uint8_t *nal, int size);
    void ForgetSets();

    Codec m_codec = Codec::Unknown;
    bool m_codecChanged = false;
    // The latest parameter sets of each kind, each with a four-byte start
    // code, each one once: those of one kind that came between two pictures.
    std::vector<uint8_t> m_sets[kSetKinds];
    // The picture count when each kind's sets were last taken: a set of a
    // kind seen after a later picture replaces the kind's sets.
    uint64_t m_setsPicture[kSetKinds] = { 0, 0, 0 };
    uint64_t m_pictures = 0;
    // When the stream last had a proper start (or began, or turned); -1
    // before its first block. The time between its last two proper starts
    // (0 while not known): a stream of long groups of pictures is waited
    // for that much longer.
    int64_t m_lastStartMs = -1;
    int64_t m_keyIntervalMs = 0;
    bool m_hadStart = false;
};
