// A sine tone as G.711 A-law audio frames (8000 samples a second, one byte a
// sample), with the phase carried from frame to frame so the tone is clean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CAlawTone
{
public:
    explicit CAlawTone(double frequency = 1000.0, double amplitude = 0.5);

    // Appends the next `samples` A-law bytes of the tone.
    void Next(size_t samples, std::vector<uint8_t> &out);

private:
    double m_step; // radians per sample
    double m_amplitude; // of full scale
    double m_phase = 0.0;
};
