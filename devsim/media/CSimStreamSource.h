// One simulated live stream (a channel's main or sub stream) as the device
// sends it: private-format frames (PrivateFrame.h) at the stream's pace.
//
//   - video: the moving test pattern with the device clock burnt in, encoded
//     as H.264 or H.265; a key frame every `keyFrameInterval` frames and at
//     once after RequestKeyFrame(); key-frame heads carry the encode type
//     (2 or 5), frame rate, size and the device clock;
//   - audio: a 1 kHz tone as G.711 A-law, 320 samples (40 ms) a frame;
//   - fisheye channels: before every key frame an information frame of kind 4
//     (40 bytes: byte 0 the kind, byte 1 the fisheye type, bytes 2-11 five
//     little-endian int16 lens values: centre x, centre y, radius x, radius y
//     in pixels of the picture, rotation 0) and one of kind 8 (64 bytes: byte 1
//     the rectangle count, from byte 4 rectangles of four uint16 in the
//     8192 x 8192 space; one rectangle covering the picture).
//
// Use: Open() once; then either call NextFrames(now) whenever convenient and
// send what it gives (NextDue() says when to call again), or EncodeNext() to
// make frames without pacing. A stream that falls more than half a second
// behind skips ahead instead of sending a burst.
//
// Threads: RequestKeyFrame() may be called from any thread; everything else
// from the one thread that drives the stream.
#pragma once

#include "CAlawTone.h"
#include "CSimVideoEncoder.h"
#include "CTestPatternPainter.h"
#include "PrivateFrame.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SimStreamSourceConfig
{
    int channel = 0; // shown in the picture, counted from 0
    int stream = 0; // 0 main, 1 sub
    CSimVideoEncoder::Codec codec = CSimVideoEncoder::CodecH264;
    int width = 640;
    int height = 360;
    int frameRate = 25;
    int bitRateKbps = 512;
    int keyFrameInterval = 50; // frames
    bool idr = true; // CSimVideoEncoder::Settings::idr
    bool audio = true;
    bool fisheye = false;
    int fisheyeType = 1; // 1 or 2 fisheye, 3 panoramic
    // The device's local wall clock; the system's local time when empty.
    std::function<privateframe::FrameTime()> clock;
};

struct SimFrame
{
    privateframe::FrameKind kind = privateframe::KindVideo;
    std::vector<uint8_t> bytes; // head and payload
    std::chrono::steady_clock::time_point due;
};

class CSimStreamSource
{
public:
    using Clock = std::chrono::steady_clock;

    explicit CSimStreamSource(const SimStreamSourceConfig &config);
    ~CSimStreamSource();

    // Opens the encoder; false with ErrorText() when the settings are refused
    // or the codec's encoder is missing.
    bool Open();
    const std::string &ErrorText() const { return m_error; }
    const SimStreamSourceConfig &Config() const { return m_config; }

    // Sets the pacing origin: the first video and audio frames are due at `now`.
    void Start(Clock::time_point now);
    // Appends every frame due at or before `now`, oldest first; returns how
    // many. Starts the pacing at `now` on first use.
    size_t NextFrames(Clock::time_point now, std::vector<SimFrame> &out);
    // When the next frame falls due (after Start).
    Clock::time_point NextDue() const;

    // The next video frame goes out as a key frame.
    void RequestKeyFrame() { m_keyRequested.store(true); }
    // The stream turns to the codec with its next video frame, a key frame.
    void RequestCodec(CSimVideoEncoder::Codec codec) { m_codecRequested.store(int(codec)); }

    // Makes the next video frame now (with information frames before a key
    // frame on a fisheye channel), ignoring the pace.
    bool EncodeNext(std::vector<SimFrame> &out);
    // Makes the next audio frame now.
    void AudioNext(std::vector<SimFrame> &out);

    int64_t VideoFrameCount() const { return m_videoIndex; }

    // The device clock now (config.clock or the local time).
    privateframe::FrameTime DeviceTime() const;

private:
    Clock::time_point VideoDue() const;
    Clock::time_point AudioDue() const;
    void AppendInfoFrames(std::vector<SimFrame> &out, Clock::time_point due) const;
    std::string Label() const;

    SimStreamSourceConfig m_config;
    CSimVideoEncoder m_encoder;
    std::unique_ptr<CTestPatternPainter> m_painter;
    CAlawTone m_tone;
    std::atomic<bool> m_keyRequested { false };
    std::atomic<int> m_codecRequested { -1 };
    bool m_started = false;
    Clock::time_point m_videoOrigin;
    Clock::time_point m_audioOrigin;
    int64_t m_videoIndex = 0; // frames made
    int64_t m_videoPaced = 0; // frames paced since the video origin
    int64_t m_audioPaced = 0;
    std::vector<CSimVideoEncoder::Packet> m_packets;
    std::string m_error;
};
