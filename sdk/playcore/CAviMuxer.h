// Writes an AVI file through libavformat: one H.264 or H.265 video stream
// (Annex B, as the streams carry it) and, when asked for, one G.711 A-law
// audio stream. The file starts at the first key frame (or H.264 recovery
// point of a stream without IDR pictures); the picture size is read from
// that frame's parameter sets. Used by the players' own recording
// and by the conversion of stream files.
#pragma once

#include "MediaFrame.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVPacket;
struct AVRational;

namespace playcore {

class CAviMuxer
{
public:
    CAviMuxer();
    ~CAviMuxer();
    CAviMuxer(const CAviMuxer &) = delete;
    CAviMuxer &operator=(const CAviMuxer &) = delete;

    // Creates the file; the AVI header follows with the first key frame.
    bool Open(const std::string &path, bool withAudio);
    // Video before the first key frame (or recovery point with its parameter
    // sets) is skipped (true); false on a write error.
    bool WriteVideo(const MediaFrame &frame);
    // Audio before the first key frame is skipped; other G.711 or PCM is turned into A-law.
    bool WriteAudio(const MediaFrame &frame);
    // Completes the file (index); false when it never got a key frame or a write failed.
    bool Close();
    bool IsOpen() const { return m_format != nullptr; }
    // A write to the file failed: nothing more is written, and Close leaves
    // the file without its trailer.
    bool Failed() const { return m_failed; }
    bool Started() const { return m_started; }

private:
    bool Start(const MediaFrame &key);
    bool WritePacket(
        int stream, const uint8_t *data, size_t size, int64_t pts, int64_t duration, bool key, AVRational timeBase);

    AVFormatContext *m_format = nullptr;
    AVPacket *m_packet = nullptr;
    std::string m_path;
    bool m_withAudio = false;
    bool m_started = false;
    bool m_failed = false;
    int m_frameRate = 25;
    int64_t m_videoCount = 0;
    int64_t m_audioSamples = 0;
    std::vector<uint8_t> m_alaw;
};

} // namespace playcore
