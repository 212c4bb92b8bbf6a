/*
 * Runs queued searches on threads that are made on demand and then kept until Stop. Post hands a
 * job to an idle worker or starts a new one below the limit, Work loops over waiting, taking and
 * running, and Stop wakes the waiting workers, drops what is still queued and joins. One mutex
 * guards the queue, the idle count and the stop flag; jobs run and are dropped with it released.
 */
#include "CRecordSearchQueue.h"

#include <utility>

CRecordSearchQueue::CRecordSearchQueue(size_t maxWorkers)
    : m_maxWorkers(maxWorkers == 0 ? 1 : maxWorkers)
{ }

CRecordSearchQueue::~CRecordSearchQueue()
{
    Stop();
}

void CRecordSearchQueue::Post(Job job)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stopped) {
        lock.unlock();
        if (job.drop)
            job.drop();
        return;
    }
    m_waiting.push_back(std::move(job));
    // A new worker only when none is idle for it.
    if (m_idle < m_waiting.size() && m_workers.size() < m_maxWorkers)
        m_workers.emplace_back(&CRecordSearchQueue::Work, this);
    m_wake.notify_one();
}

void CRecordSearchQueue::Stop()
{
    std::deque<Job> dropped;
    // The threads are taken out under the lock but joined without it: a worker needs the mutex to
    // finish, so joining with it held would deadlock.
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        dropped.swap(m_waiting);
        workers.swap(m_workers);
        m_wake.notify_all();
    }
    for (Job &job : dropped)
        if (job.drop)
            job.drop();
    for (std::thread &worker : workers) {
        // A last holder that lets go inside a search cannot wait for itself.
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else
            worker.join();
    }
}

size_t CRecordSearchQueue::WorkerCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_workers.size();
}

void CRecordSearchQueue::Work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stopped || !m_waiting.empty(); });
        --m_idle;
        if (m_stopped)
            return;
        Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        lock.unlock();
        job.run();
        job = Job();
        lock.lock();
    }
}
