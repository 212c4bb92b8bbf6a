#include "CAnnexBStreamParser.h"

namespace playcore {

bool CAnnexBStreamParser::Next(MediaFrame &frame)
{
    CAnnexBSplitter::Unit unit;
    while (m_splitter.Next(unit)) {
        if (unit.key)
            m_seenKey = true;
        if (!m_seenKey)
            continue;
        frame.kind = FrameKind::Video;
        frame.codec = m_splitter.Codec();
        frame.key = unit.key;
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
    m_seenKey = false;
}

} // namespace playcore
