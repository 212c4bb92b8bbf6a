// The frames a port has done with, kept to be filled again instead of being
// allocated anew. A frame's buffer keeps the size of the largest payload it
// ever held, so the pool keeps only frames whose buffer is of an ordinary
// size and about the size of what they last held: kept at any size, every
// spare would in time grow to the stream's largest key frame and stay there
// for as long as the port lives. Used under its owner's lock.
#pragma once

#include "MediaFrame.h"

#include <memory>
#include <vector>

namespace playcore {

class FramePool
{
public:
    // At most this many spares, each of at most this many bytes of buffer
    // and at most twice what its last payload needed.
    static constexpr size_t kSpares = 32;
    static constexpr size_t kSpareBytes = 64 * 1024;

    std::unique_ptr<MediaFrame> Take()
    {
        if (m_spares.empty())
            return std::make_unique<MediaFrame>();
        std::unique_ptr<MediaFrame> frame = std::move(m_spares.back());
        m_spares.pop_back();
        return frame;
    }

    void Give(std::unique_ptr<MediaFrame> frame)
    {
        if (frame && m_spares.size() < kSpares && frame->Capacity() <= kSpareBytes
            && frame->Capacity() <= 2 * (frame->Size() + MediaFrame::kPadding))
            m_spares.push_back(std::move(frame));
    }

    void Clear()
    {
        m_spares.clear();
        m_spares.shrink_to_fit();
    }

    // The bytes of buffer the spares hold.
    size_t SpareBytes() const
    {
        size_t bytes = 0;
        for (const auto &frame : m_spares)
            bytes += frame->Capacity();
        return bytes;
    }
    size_t Spares() const { return m_spares.size(); }

private:
    std::vector<std::unique_ptr<MediaFrame>> m_spares;
};

} // namespace playcore
