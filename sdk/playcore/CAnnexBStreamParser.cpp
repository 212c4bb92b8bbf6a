/*
 * Turns the splitter's access units into video frames, swallowing them until one arrives at which
 * decoding can begin.
 */
#include "CAnnexBStreamParser.h"

namespace playcore {

bool CAnnexBStreamParser::Next(MediaFrame &frame)
{
    CAnnexBSplitter::Unit unit;
    while (m_splitter.Next(unit)) {
        // A recovery point joins a stream without IDR pictures.
        if (unit.key || unit.recovery)
            m_seenKey = true;
        // Skipped units are consumed, so false means that the splitter has no complete unit left.
        if (!m_seenKey)
            continue;
        frame.kind = FrameKind::Video;
        frame.codec = unit.codec;
        frame.key = unit.key;
        frame.recoveryPoint = unit.recovery;
        frame.frameRate = 0;
        frame.sampleRate = 0;
        frame.infoKind = 0;
        frame.wallTime = -1;
        frame.width = 0;
        frame.height = 0;
        frame.Assign(unit.data, unit.size);
        return true;
    }
    return false;
}

void CAnnexBStreamParser::Reset()
{
    m_splitter.Reset();
    // The next stream must show its own joining point again.
    m_seenKey = false;
}

} // namespace playcore
