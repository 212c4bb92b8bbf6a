#include "CReaderThread.h"

CReaderThread::~CReaderThread()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_thread.joinable()) {
        m_thread.detach();
    }
}

void CReaderThread::Start(std::function<void()> run)
{
    // Held until the id is known: the thread may ask IsCurrent at once.
    std::lock_guard<std::mutex> lock(m_lock);
    m_thread = std::thread(std::move(run));
    m_id = m_thread.get_id();
}

void CReaderThread::Join()
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_id == std::thread::id() || m_id == std::this_thread::get_id()) {
        return; // never started, or from the thread's own function
    }
    if (m_thread.joinable()) {
        std::thread thread = std::move(m_thread);
        lock.unlock();
        thread.join();
        lock.lock();
        m_joined = true;
        m_ended.notify_all();
        return;
    }
    // Another caller is joining it: wait for the end with it.
    m_ended.wait(lock, [this] { return m_joined; });
}

bool CReaderThread::IsCurrent() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_id == std::this_thread::get_id();
}
