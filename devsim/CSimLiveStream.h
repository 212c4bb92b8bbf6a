// One live stream of a simulated channel (its main or sub stream) while it
// has viewers: a thread of its own opens the encoder on first need, paces the
// frames of the CSimStreamSource and hands each batch to the sink. The
// encoder stays open when the last viewer leaves (the stream merely pauses),
// so viewers that come and go do not reopen it.
//
// Threads: the sink and the failure callback run on the stream's thread;
// everything else may be called from any thread. The destructor ends the
// thread and returns only after the last sink call has returned.
#pragma once

#include "CSimStreamSource.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CSimLiveStream
{
public:
    using Sink = std::function<void(std::vector<SimFrame> &&frames)>;
    using FailureHandler = std::function<void(const std::string &error)>;

    CSimLiveStream(const SimStreamSourceConfig &config, Sink sink, FailureHandler onFailure);
    ~CSimLiveStream();
    CSimLiveStream(const CSimLiveStream &) = delete;
    CSimLiveStream &operator=(const CSimLiveStream &) = delete;

    std::shared_ptr<CSimStreamSource> Source() const { return m_source; }

    // Starts or pauses the pace. A stream that starts (again) begins with a
    // key frame.
    void SetWatched(bool watched);
    // The next video frame is a key frame.
    void RequestKeyFrame() { m_source->RequestKeyFrame(); }
    // The encoder would not open or failed; the stream stays paused for good.
    bool Failed() const;

private:
    void Run();

    std::shared_ptr<CSimStreamSource> m_source;
    Sink m_sink;
    FailureHandler m_onFailure;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_watched = false;
    bool m_quit = false;
    bool m_failed = false;
    std::thread m_thread;
};
