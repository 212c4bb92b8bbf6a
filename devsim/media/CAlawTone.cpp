#include "CAlawTone.h"

#include "PrivateFrame.h"

#include <cmath>

namespace {

const double kPi = std::acos(-1.0);

} // namespace

CAlawTone::CAlawTone(double frequency, double amplitude)
    : m_step(2.0 * kPi * frequency / privateframe::kAudioSampleRate)
    , m_amplitude(amplitude)
{ }

void CAlawTone::Next(size_t samples, std::vector<uint8_t> &out)
{
    out.reserve(out.size() + samples);
    for (size_t i = 0; i < samples; ++i) {
        out.push_back(Encode(int16_t(std::lround(32767.0 * m_amplitude * std::sin(m_phase)))));
        m_phase += m_step;
        if (m_phase >= 2.0 * kPi)
            m_phase -= 2.0 * kPi;
    }
}

uint8_t CAlawTone::Encode(int16_t sample)
{
    // 13-bit magnitude, sign in the mask; segments double in size, each
    // quantised to 16 steps; even bits inverted (the 0x55 of the standard).
    int value = sample >> 3;
    uint8_t mask;
    if (value >= 0) {
        mask = 0xD5;
    } else {
        mask = 0x55;
        value = -value - 1;
    }
    int segment = 0;
    while (segment < 8 && value > (0x20 << segment) - 1)
        ++segment;
    if (segment >= 8)
        return uint8_t(0x7F ^ mask);
    uint8_t code = uint8_t(segment << 4);
    code |= uint8_t((segment < 2 ? value >> 1 : value >> segment) & 0x0F);
    return uint8_t(code ^ mask);
}
