/*
 * Generates a sine wave and encodes it sample by sample as A-law bytes.
 */
#include "CAlawTone.h"

#include "PrivateFrame.h"
#include "platform/G711.h"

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
        out.push_back(g711ALawEncode(int16_t(std::lround(32767.0 * m_amplitude * std::sin(m_phase)))));
        m_phase += m_step;
        // One subtraction is enough while the frequency stays below the sample rate, since m_step
        // is then under a full turn.
        if (m_phase >= 2.0 * kPi)
            m_phase -= 2.0 * kPi;
    }
}
