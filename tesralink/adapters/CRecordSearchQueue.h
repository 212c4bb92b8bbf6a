// The workers of the maker adapter's asynchronous record searches: up to a
// fixed number of threads, made as searches come, each taking the next
// waiting search in the order they were queued. A search that finds every
// worker busy waits for one instead of being lost.
//
// Stop ends the queue: searches still waiting are dropped (their drop
// function runs on the stopping thread), running ones are waited for, and
// nothing queued afterwards runs (it is dropped at once). Jobs must not call
// Stop themselves.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CRecordSearchQueue
{
public:
    struct Job
    {
        std::function<void()> run;
        std::function<void()> drop; // tells the searcher its search will not run
    };

    explicit CRecordSearchQueue(size_t maxWorkers);
    ~CRecordSearchQueue();
    CRecordSearchQueue(const CRecordSearchQueue &) = delete;
    CRecordSearchQueue &operator=(const CRecordSearchQueue &) = delete;

    void Post(Job job);
    void Stop();

    // Threads made so far (never more than the maximum).
    size_t WorkerCount() const;

private:
    void Work();

    const size_t m_maxWorkers;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_waiting;
    std::vector<std::thread> m_workers;
    size_t m_idle = 0;
    bool m_stopped = false;
};
