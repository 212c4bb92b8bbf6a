#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The reader thread of a connection, which any number of threads may end at
// once (a stream stop and its log-in's log-out, say). Join returns only once
// the thread has ended, for every caller; on the thread itself it returns at
// once and the thread ends when its function returns.
class CReaderThread
{
public:
    CReaderThread() = default;
    // Still joinable only when its owner went with the thread's own function.
    ~CReaderThread();
    CReaderThread(const CReaderThread &) = delete;
    CReaderThread &operator=(const CReaderThread &) = delete;

    void Start(std::function<void()> run);
    void Join();
    bool IsCurrent() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_ended;
    std::thread m_thread;
    std::thread::id m_id;
    bool m_joined = false;
};
