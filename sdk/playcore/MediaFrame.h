// One frame of a stream or file as the play thread takes it: the payload
// without any container head, plus what the heads told about it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace playcore {

enum class FrameKind {
    Video,
    Audio,
    Info,
};

enum class FrameCodec {
    Unknown,
    H264,
    H265,
    Alaw, // G.711 A-law, one byte a sample
    Ulaw, // G.711 mu-law
    Pcm16, // 16-bit little-endian samples
};

struct MediaFrame
{
    // Zero bytes kept after the payload: the decoders read ahead that far.
    static constexpr size_t kPadding = 64;

    FrameKind kind = FrameKind::Video;
    FrameCodec codec = FrameCodec::Unknown;
    bool key = false; // video: decoding can start here
    // Video, H.264: a recovery point (no IDR picture), where a stream without
    // IDR pictures may be joined; its pictures are whole some frames later.
    bool recoveryPoint = false;
    int frameRate = 0; // video: frames per second; 0 unknown
    int sampleRate = 0; // audio
    int infoKind = 0; // information frames: 4 fisheye, 8 display rectangles
    int64_t wallTime = -1; // seconds since 1970 of the stream's latest key frame; -1 unknown
    int width = 0; // video key frames: the picture size the stream's head gives; 0 unknown
    int height = 0;
    int64_t index = -1; // video: frame number in its file, or running count in a stream

    const uint8_t *Data() const { return m_bytes.data(); }
    size_t Size() const { return m_size; }
    // Copies `size` bytes in and pads them.
    void Assign(const uint8_t *data, size_t size)
    {
        Resize(size);
        if (size)
            std::memcpy(m_bytes.data(), data, size);
    }
    // Room for `size` bytes, padded; the caller fills MutableData().
    uint8_t *Resize(size_t size)
    {
        if (m_bytes.size() < size + kPadding)
            m_bytes.resize(size + kPadding);
        std::memset(m_bytes.data() + size, 0, kPadding);
        m_size = size;
        return m_bytes.data();
    }
    uint8_t *MutableData() { return m_bytes.data(); }
    // The bytes the buffer holds, payload, padding and room alike.
    size_t Capacity() const { return m_bytes.capacity(); }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_size = 0;
};

} // namespace playcore
