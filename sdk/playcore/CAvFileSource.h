// A container file read through libavformat (".avi" recordings and
// conversions): its first H.264 / H.265 video stream and a G.711 or 16-bit
// PCM audio stream.
#pragma once

#include "CFileSource.h"

struct AVFormatContext;
struct AVPacket;

namespace playcore {

class CAvFileSource : public CFileSource
{
public:
    ~CAvFileSource() override;
    bool Open(const std::string &path, PlayError &error);

    bool SeekToVideo(int64_t keyIndex) override;
    bool ReadNext(MediaFrame &frame) override;
    int64_t BytesRead() const override;

private:
    AVFormatContext *m_format = nullptr;
    AVPacket *m_packet = nullptr;
    int m_video = -1;
    int m_audio = -1;
    FrameCodec m_videoCodec = FrameCodec::Unknown;
    FrameCodec m_audioCodec = FrameCodec::Unknown;
    int m_sampleRate = 0;
    std::vector<int64_t> m_timestamps; // per video frame, in the stream's time base
    int64_t m_nextVideo = 0; // index of the next video packet read
    bool m_skipToKey = true; // drop video until the first key frame
};

} // namespace playcore
