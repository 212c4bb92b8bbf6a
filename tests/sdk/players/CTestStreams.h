// Streams and files for the player tests, made by the simulator's encoders:
// private-format frames (video, A-law audio, fisheye information frames) and
// the bare Annex B stream of the same pictures.
#pragma once

#include "CSimStreamSource.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TestStreamConfig
{
    int videoFrames = 25;
    CSimVideoEncoder::Codec codec = CSimVideoEncoder::CodecH264;
    int width = 320;
    int height = 180;
    int frameRate = 25;
    int keyFrameInterval = 10;
    bool idr = true; // CSimVideoEncoder::Settings::idr
    bool audio = true;
    bool fisheye = false;
};

struct TestStream
{
    std::vector<SimFrame> frames; // in stream order
    int videoCount = 0;

    // The whole private-format stream.
    std::vector<uint8_t> Bytes() const;
    // The video payloads (Annex B access units), one per picture.
    std::vector<std::vector<uint8_t>> AnnexBUnits() const;
    // The Annex B units as one stream.
    std::vector<uint8_t> AnnexBBytes() const;
};

// Empty `frames` when the codec's encoder is missing (the caller skips).
TestStream MakeTestStream(const TestStreamConfig &config);
bool WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes);
std::vector<uint8_t> ReadBytes(const std::string &path);

// The 40-byte stream head vendor 2's devices send first.
std::vector<uint8_t> VendorStreamHead();

// Runs the event loop until `done` holds or the time is up; whether it held.
bool PumpUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout);
void PumpFor(std::chrono::milliseconds time);

// Frames, width and height (and its frame rate) of the first video stream of
// a file libavformat reads; false when it cannot.
bool ProbeVideoFile(const std::string &path, int &frames, int &width, int &height, bool *hasAudio = nullptr,
    double *frameRate = nullptr);
