// JPEG pictures of the simulator's test pattern (libavcodec's MJPEG
// encoder), with a time and a label burnt in: the pictures a device takes at
// alarm times. One encoder serves one thread.
#pragma once

#include "PrivateFrame.h"

#include <cstdint>
#include <string>
#include <vector>

class CSimPictureEncoder
{
public:
    // The JPEG bytes of one picture; false with ErrorText() when the size is
    // refused or the encoder is missing.
    bool Encode(int width, int height, bool fisheye, const privateframe::FrameTime &time, const std::string &label,
        std::vector<uint8_t> &jpeg);
    const std::string &ErrorText() const { return m_error; }

    // Whether this machine's libavcodec has the MJPEG encoder.
    static bool IsAvailable();

private:
    std::string m_error;
};
