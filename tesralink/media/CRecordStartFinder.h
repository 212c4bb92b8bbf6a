// Where a record file of a bare H.264 or H.265 stream (Annex B, as the second
// and third vendors' devices send it) may begin: at the access unit of a key
// picture (IDR, or an H.265 random access picture), with the parameter sets a
// decoder needs before it. A file that began anywhere else would open with
// pictures that refer to parameter sets it does not hold.
//
// The finder keeps the stream's latest parameter sets, so a key unit that
// comes without them can still begin a file: they go before it.
//
// Traps:
// - Feed it every block of one stream in order, whole access units per block
//   (as those players get them); Reset when another stream begins.
// - Not thread-safe: its owner serialises Read and Reset.
#pragma once

#include <cstdint>
#include <vector>

class CRecordStartFinder
{
public:
    struct Start
    {
        // Where the block's first key access unit begins (its start code);
        // -1 when the block holds none that a file could begin with.
        int offset = -1;
        // Parameter sets (Annex B) the unit lacks, to be written before it.
        std::vector<uint8_t> parameterSets;
    };

    // Reads one block. With `findKey` the whole block is searched for a key
    // unit; without it only its leading parameter sets are taken in, up to
    // its first picture, and the result's offset is -1.
    Start Read(const uint8_t *data, int length, bool findKey);
    // Forgets the stream: its codec and parameter sets.
    void Reset();

private:
    enum class Codec { Unknown, H264, H265 };
    enum class Nal { Skip, Leading, ParameterSet, Picture, KeyPicture, Trailing };
    // The parameter set kinds a key unit needs: H.265's VPS, SPS and PPS
    // (H.264 has no VPS).
    enum { kVps = 0, kSps = 1, kPps = 2, kSetKinds = 3 };

    Nal Classify(const uint8_t *nal, int size, int *setKind);

    Codec m_codec = Codec::Unknown;
    // The latest parameter sets of each kind, each with a four-byte start
    // code; the units of one kind that came in one access unit.
    std::vector<uint8_t> m_sets[kSetKinds];
    // The picture count when each kind's sets were last taken: a set of a
    // kind seen after a later picture replaces the kind's sets.
    uint64_t m_setsPicture[kSetKinds] = { 0, 0, 0 };
    uint64_t m_pictures = 0;
};
