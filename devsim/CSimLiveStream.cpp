/*
 * Runs a paced encoder loop on its own thread: Run sleeps until the stream is watched, opens the
 * source once, then passes each due batch to the sink. SetWatched and the destructor change flags
 * under m_lock and wake the loop through m_changed. A failure ends the pacing, and the thread then
 * waits only for the destructor.
 */
#include "CSimLiveStream.h"

CSimLiveStream::CSimLiveStream(const SimStreamSourceConfig &config, Sink sink, FailureHandler onFailure)
    : m_source(std::make_shared<CSimStreamSource>(config))
    , m_sink(std::move(sink))
    , m_onFailure(std::move(onFailure))
{
    m_thread = std::thread([this] { Run(); });
}

CSimLiveStream::~CSimLiveStream()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void CSimLiveStream::SetWatched(bool watched)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_watched = watched;
    }
    m_changed.notify_all();
}

bool CSimLiveStream::Failed() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_failed;
}

void CSimLiveStream::Run()
{
    using Clock = CSimStreamSource::Clock;
    bool opened = false;
    bool running = false;
    std::vector<SimFrame> frames;
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || (m_watched && !m_failed); });
        if (m_quit) {
            return;
        }
        // The lock is released while encoding and during the sink call, so SetWatched and Failed
        // do not wait for a frame.
        lock.unlock();
        std::string error;
        if (!opened) {
            // x264 and x265 take a while to open; that happens here, never on
            // the thread that answers requests.
            opened = m_source->Open();
            if (!opened) {
                error = m_source->ErrorText();
            }
        }
        if (opened && !running) {
            running = true;
            m_source->RequestKeyFrame();
            m_source->Start(Clock::now());
        }
        if (opened) {
            frames.clear();
            m_source->NextFrames(Clock::now(), frames);
            if (!m_source->ErrorText().empty()) {
                error = m_source->ErrorText();
            } else if (!frames.empty()) {
                m_sink(std::move(frames));
            }
        }
        if (!error.empty()) {
            lock.lock();
            m_failed = true;
            // m_lock is not recursive, so it is released here to let the handler call Failed or
            // SetWatched.
            lock.unlock();
            m_onFailure(error);
            lock.lock();
            continue;
        }
        const Clock::time_point due = m_source->NextDue();
        lock.lock();
        // Sleeps until the next frame is due but wakes early on quit or pause. Clearing running
        // makes the next viewer's start request a key frame and restart the pace.
        m_changed.wait_until(lock, due, [this] { return m_quit || !m_watched; });
        if (!m_watched) {
            running = false;
        }
    }
}
