// One libavcodec video decoder (H.264 or H.265) for a port's play thread.
// Packets carry the video frame's index as their time stamp, and the decoded
// pictures give it back, so a caller knows which frame came out even when
// frame threads delay the output by a few frames.
#pragma once

#include "MediaFrame.h"

#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace playcore {

class CVideoDecoder
{
public:
    CVideoDecoder();
    ~CVideoDecoder();
    CVideoDecoder(const CVideoDecoder &) = delete;
    CVideoDecoder &operator=(const CVideoDecoder &) = delete;

    // threads: 1 decodes on the caller's thread with no delay; more use frame
    // threads (each adds a frame of delay).
    bool Open(FrameCodec codec, int threads, bool lowDelay, const std::vector<uint8_t> &extradata);
    void Close();
    bool IsOpen() const { return m_context != nullptr; }
    bool Matches(FrameCodec codec, int threads) const { return IsOpen() && codec == m_codec && threads == m_threads; }
    FrameCodec Codec() const { return m_codec; }

    // Sends one frame's payload (padded, see MediaFrame); false when the
    // decoder refused it (a damaged frame: the next key frame recovers).
    bool Send(const MediaFrame &frame);
    // Asks for the pictures still held back (end of a file).
    bool SendEnd();
    // The next decoded picture into `picture`, with its frame index in pts.
    bool Receive(AVFrame *picture);
    // Forgets reference pictures and pictures held back (after a seek).
    void Flush();
    // Frame rate the stream's parameter sets give, 0 when none.
    int StreamFrameRate() const;

private:
    AVCodecContext *m_context = nullptr;
    AVPacket *m_packet = nullptr;
    FrameCodec m_codec = FrameCodec::Unknown;
    int m_threads = 0;
};

} // namespace playcore
