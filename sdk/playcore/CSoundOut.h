// The sound output of one player library: one audio-device thread and one
// QAudioSink (8000 Hz, mono, 16-bit) per sounding port, fed from each port's
// ring of samples. With no audio device (a server, CI) every port's sound is
// dropped quietly; nothing ever blocks the caller.
#pragma once

#include "CEventThread.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

class QAudioSink;
class QIODevice;

namespace playcore {

// Samples of one port on their way to its sink.
struct SoundRing
{
    static constexpr size_t kMaxSamples = 8000; // one second; older samples are dropped

    std::mutex mutex;
    std::deque<int16_t> samples;
    bool drainPosted = false;
    bool failed = false; // no device: drop everything
    bool closed = false;
};

class CSoundOut
{
public:
    static CSoundOut &Instance();

    // Appends samples and makes sure the audio thread will write them.
    void Push(const std::shared_ptr<SoundRing> &ring, const int16_t *samples, size_t count);
    // Closes the ring's sink.
    void Close(const std::shared_ptr<SoundRing> &ring);
    // Closes the sinks that have nothing left to play (they open again with
    // the next samples), so an idle device is free for others.
    void ReleaseIdle();
    void Shutdown();

private:
    CSoundOut() = default;
    void Drain(const std::shared_ptr<SoundRing> &ring); // on the audio thread

    struct Sink
    {
        QAudioSink *sink = nullptr;
        QIODevice *io = nullptr;
    };

    CEventThread m_thread;
    std::map<SoundRing *, Sink> m_sinks; // audio thread only
};

} // namespace playcore
