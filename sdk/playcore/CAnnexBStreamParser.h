// Stream parser for bare H.264 / H.265 elementary streams: one video frame
// per access unit, keyed on IDR / IRAP pictures; nothing before the first key
// frame or H.264 recovery point. The stream carries no frame rate or time.
#pragma once

#include "CAnnexBSplitter.h"
#include "IStreamParser.h"

namespace playcore {

class CAnnexBStreamParser : public IStreamParser
{
public:
    bool Push(const uint8_t *data, size_t size) override { return m_splitter.Push(data, size); }
    bool Next(MediaFrame &frame) override;
    void Reset() override;
    size_t Buffered() const override { return m_splitter.Buffered(); }

private:
    CAnnexBSplitter m_splitter;
    bool m_seenKey = false;
};

} // namespace playcore
