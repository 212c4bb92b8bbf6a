// One H.264 or H.265 encoder of the simulator (libavcodec with libx264 or
// libx265), tuned for speed: ultrafast, zero latency, one thread, no B-frames,
// key frames only at the interval or on request. Output is Annex B with the
// parameter sets repeated before every key frame, so a client that joins at
// any key frame can decode. Key frames are IDR pictures, or with `idr` off
// (H.264) recovery points after the first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class CSimVideoEncoder
{
public:
    enum Codec {
        CodecH264,
        CodecH265,
    };

    struct Settings
    {
        Codec codec = CodecH264;
        int width = 640;
        int height = 360;
        int frameRate = 25;
        int bitRateKbps = 512;
        int keyFrameInterval = 50; // frames
        // False (H.264): no IDR picture after the first; the pictures are
        // refreshed a column at a time, each key frame is a recovery point
        // (parameter sets, a recovery point SEI and a P picture), and key
        // frames come at the interval only, never on request.
        bool idr = true;
    };

    struct Packet
    {
        std::vector<uint8_t> data;
        bool key = false;
    };

    CSimVideoEncoder() = default;
    ~CSimVideoEncoder();
    CSimVideoEncoder(const CSimVideoEncoder &) = delete;
    CSimVideoEncoder &operator=(const CSimVideoEncoder &) = delete;

    // Whether this machine's libavcodec offers the codec's encoder.
    static bool IsAvailable(Codec codec);
    static const char *EncoderName(Codec codec);

    // False with ErrorText() for bad settings or an encoder that will not open.
    bool Open(const Settings &settings);
    void Close();
    bool IsOpen() const { return m_context != nullptr; }
    const Settings &CurrentSettings() const { return m_settings; }
    const std::string &ErrorText() const { return m_error; }

    // The picture to paint the next frame into (YUV 4:2:0, planar); null when closed.
    AVFrame *Picture();

    // Encodes the painted picture, as a key frame when asked, and appends the
    // packets that came out (normally exactly one).
    bool Encode(bool forceKey, std::vector<Packet> &out);

private:
    bool Fail(const std::string &text);

    Settings m_settings;
    AVCodecContext *m_context = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    int64_t m_pts = 0;
    std::string m_error;
};
