/*
 * Lets a test thread follow what SDK callbacks do on other threads. The recorder keeps entries in
 * order of arrival under one mutex and wakes waiters at each new one. The gate blocks the first
 * callback that enters it until a test lets it go. The last function uses the gate to check that
 * stopping a stream waits for its running callback.
 */
#include "CPeerRecorder.h"

#include <atomic>
#include <thread>

void CPeerRecorder::Add(Entry entry)
{
    // Told under the lock: a waiter that saw the entry may end the recorder's life.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back(std::move(entry));
    m_changed.notify_all();
}

// Returns copies, so the caller can go through them while callbacks add more. An empty kind
// selects all entries.
std::vector<CPeerRecorder::Entry> CPeerRecorder::Entries(const std::string &kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Entry> result;
    for (const Entry &entry : m_entries) {
        if (kind.empty() || entry.kind == kind) {
            result.push_back(entry);
        }
    }
    return result;
}

size_t CPeerRecorder::Count(const std::string &kind)
{
    return Entries(kind).size();
}

// `done` runs with the mutex held, so it must not call back into the recorder. It is tried before
// the first wait, so entries that came earlier count. Here an empty kind does not mean all.
bool CPeerRecorder::WaitFor(const std::string &kind, const std::function<bool(const std::vector<Entry> &)> &done,
    std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        std::vector<Entry> matching;
        for (const Entry &entry : m_entries) {
            if (entry.kind == kind) {
                matching.push_back(entry);
            }
        }
        return done(matching);
    });
}

bool CPeerRecorder::WaitForCount(const std::string &kind, size_t count, std::chrono::milliseconds timeout)
{
    return WaitFor(
        kind, [count](const std::vector<Entry> &entries) { return entries.size() >= count; }, timeout);
}

void CCallbackGate::Pass()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_held is never reset, so later calls go straight through.
    if (m_held) {
        return;
    }
    m_held = true;
    m_inside = true;
    m_changed.notify_all();
    // Waiting gives up the mutex, so WaitHeld, Inside and Release can get in. A Release that came
    // earlier ends the wait at once.
    m_changed.wait(lock, [this] { return m_released; });
    m_inside = false;
}

bool CCallbackGate::WaitHeld(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_held; });
}

void CCallbackGate::Release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
}

bool CCallbackGate::Inside()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inside;
}

bool StopDuringLogOutWaitsForTheCallback(
    CCallbackGate &gate, const std::function<void()> &logout, const std::function<void()> &stop)
{
    if (!gate.WaitHeld(std::chrono::seconds(10))) {
        return false;
    }
    std::thread loggingOut(logout);
    // The log-out is under way: it has taken the log-in and waits for the
    // callback. The stop comes on from either side of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Atomic because it is read while the other thread may write it; insideAtStop is read only
    // after the join.
    std::atomic<bool> stopped { false };
    bool insideAtStop = false;
    std::thread stopping([&] {
        stop();
        insideAtStop = gate.Inside();
        stopped = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const bool stoppedWhileHeld = stopped;
    // Must come before the joins: both threads may be waiting for the held callback.
    gate.Release();
    stopping.join();
    loggingOut.join();
    return !stoppedWhileHeld && !insideAtStop;
}
