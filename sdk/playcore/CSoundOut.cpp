/*
 * Plays 8000 Hz mono sound from several rings, each through its own audio sink. Push stores
 * samples on the caller's thread and posts Drain, which moves them to the sink on m_thread and
 * posts itself again while some are left. The ring's mutex guards what both sides share. The sinks
 * are touched only in jobs for m_thread and so need no lock.
 */
#include "CSoundOut.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace playcore {

CSoundOut &CSoundOut::Instance()
{
    // Ends with the library; Shutdown() stops the thread before that.
    static CSoundOut instance;
    return instance;
}

void CSoundOut::Push(const std::shared_ptr<SoundRing> &ring, const int16_t *samples, size_t count)
{
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(ring->mutex);
        if (ring->failed || ring->closed)
            return;
        ring->samples.insert(ring->samples.end(), samples, samples + count);
        // The oldest samples go first, so sound that arrives faster than it plays cannot lag
        // further and further behind.
        if (ring->samples.size() > SoundRing::kMaxSamples)
            ring->samples.erase(ring->samples.begin(),
                ring->samples.begin() + std::ptrdiff_t(ring->samples.size() - SoundRing::kMaxSamples));
        // One pending drain per ring is enough, as it also takes samples added before it runs.
        post = !ring->drainPosted;
        ring->drainPosted = true;
    }
    // Posted with the mutex released, because Drain locks it too.
    if (post && !m_thread.Post([this, ring]() { Drain(ring); })) {
        std::lock_guard<std::mutex> lock(ring->mutex);
        ring->failed = true; // no application, no audio
        ring->samples.clear();
    }
}

void CSoundOut::Drain(const std::shared_ptr<SoundRing> &ring)
{
    {
        std::lock_guard<std::mutex> lock(ring->mutex);
        // A delayed drain can fire after Close has removed the sink; without this check it would
        // open a new one for a closed ring.
        if (ring->closed) {
            ring->drainPosted = false;
            return;
        }
    }
    auto it = m_sinks.find(ring.get());
    if (it == m_sinks.end()) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format;
        format.setSampleRate(8000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        Sink sink;
        if (!device.isNull() && device.isFormatSupported(format)) {
            sink.sink = new QAudioSink(device, format, m_thread.Context());
            sink.sink->setBufferSize(8000 * 2 / 4); // 250 ms
            sink.io = sink.sink->start();
        }
        if (!sink.io) {
            delete sink.sink;
            std::lock_guard<std::mutex> lock(ring->mutex);
            // From here on Push discards this ring's samples at once instead of trying the device
            // again.
            ring->failed = true;
            ring->samples.clear();
            ring->drainPosted = false;
            return;
        }
        it = m_sinks.emplace(ring.get(), sink).first;
    }

    std::vector<int16_t> chunk;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(ring->mutex);
        // The sink counts bytes and the ring 16-bit samples: 1000 free bytes take 500 samples. A
        // negative count is raised to 0 before the cast, which would otherwise make it huge.
        const size_t room = size_t(std::max<qsizetype>(0, it->second.sink->bytesFree())) / 2;
        const size_t take = std::min(room, ring->samples.size());
        chunk.assign(ring->samples.begin(), ring->samples.begin() + std::ptrdiff_t(take));
        ring->samples.erase(ring->samples.begin(), ring->samples.begin() + std::ptrdiff_t(take));
        more = !ring->samples.empty();
        // Stays true while samples are left, since the timer below already holds the next drain
        // and Push must not start a second.
        ring->drainPosted = more;
    }
    // Written outside the lock, so a slow device does not hold up Push.
    if (!chunk.empty())
        it->second.io->write(reinterpret_cast<const char *>(chunk.data()), qint64(chunk.size() * 2));
    // In 20 ms the device plays about 160 samples, far less than the 250 ms buffer holds, so the
    // sink is refilled before it runs dry.
    if (more)
        QTimer::singleShot(20, m_thread.Context(), [this, ring]() { Drain(ring); });
}

void CSoundOut::Close(const std::shared_ptr<SoundRing> &ring)
{
    {
        std::lock_guard<std::mutex> lock(ring->mutex);
        ring->samples.clear();
        ring->closed = true;
    }
    // The ring stays alive in the job until its sink is gone.
    m_thread.Post([this, ring]() {
        // The key is the ring's bare address. If the ring were freed before this, a new one at the
        // same address could pick up the old sink.
        auto it = m_sinks.find(ring.get());
        if (it == m_sinks.end())
            return;
        it->second.sink->stop();
        delete it->second.sink;
        m_sinks.erase(it);
    });
}

// Gives back sinks that have run out of data. The rings stay open, and the next Push leads Drain
// to make a new sink.
void CSoundOut::ReleaseIdle()
{
    m_thread.Post([this]() {
        for (auto it = m_sinks.begin(); it != m_sinks.end();) {
            if (it->second.sink->state() == QAudio::IdleState) {
                it->second.sink->stop();
                delete it->second.sink;
                it = m_sinks.erase(it);
            } else {
                ++it;
            }
        }
    });
}

void CSoundOut::Shutdown()
{
    // Covers the sinks no Close has removed, such as those of rings still open.
    m_thread.Stop([this]() {
        for (auto &entry : m_sinks) {
            entry.second.sink->stop();
            delete entry.second.sink;
        }
        m_sinks.clear();
    });
}

} // namespace playcore
