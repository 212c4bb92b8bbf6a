// What a receiver makes of a live stream: the blocks split into frames by
// Trobble, and the video decoded with libavcodec (H.264 or H.265, as the key
// frames' heads say).
#pragma once

#include "CLiveCollector.h"

#include <cstddef>
#include <vector>

class CStreamAnalysis
{
public:
    struct Frame
    {
        size_t block = 0; // index of the block it came in
        int type = 0; // TROBBLE_FRAME_*
        int subType = 0;
        int encodeType = 0;
        int continuous = 0;
        int width = 0; // of the latest key-frame head
        int height = 0;
        int frameRate = 0;
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    };

    explicit CStreamAnalysis(const std::vector<CLiveCollector::Block> &blocks);

    const std::vector<Frame> &Frames() const { return m_frames; }
    // Bytes Trobble kept without making a frame of them.
    bool AllSplit() const { return m_allSplit; }
    int Count(int type) const;
    int KeyFrames() const;
    // The first video frame in or after a block index; -1 when none.
    int FirstVideoFrom(size_t block) const;

    int Decoded() const { return m_decoded; }
    int DecodeErrors() const { return m_decodeErrors; }
    // Sizes of the decoded pictures; one entry when all were alike.
    struct Size
    {
        int width;
        int height;
    };
    const std::vector<Size> &PictureSizes() const { return m_sizes; }

private:
    std::vector<Frame> m_frames;
    bool m_allSplit = true;
    int m_decoded = 0;
    int m_decodeErrors = 0;
    std::vector<Size> m_sizes;
};
