// What the callbacks of a vendor SDK stand-in delivered, for waiting on and
// checking afterwards. Callbacks may run on any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CPeerRecorder
{
public:
    struct Entry
    {
        std::string kind; // "data", "position", "disconnect", "alarm", "lost", ...
        int handle = 0;
        int64_t a = 0;
        int64_t b = 0;
        std::vector<uint8_t> bytes;
    };

    void Add(Entry entry);
    std::vector<Entry> Entries(const std::string &kind = std::string());
    size_t Count(const std::string &kind);
    // Waits until the entries of a kind satisfy `done`; false after the time-out.
    bool WaitFor(const std::string &kind, const std::function<bool(const std::vector<Entry> &)> &done,
        std::chrono::milliseconds timeout);
    bool WaitForCount(const std::string &kind, size_t count, std::chrono::milliseconds timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

// Holds a stream's first callback inside until it is let go, to see what
// waits for a running callback.
class CCallbackGate
{
public:
    // In the callback. The first call holds there until Release.
    void Pass();
    bool WaitHeld(std::chrono::milliseconds timeout);
    void Release();
    bool Inside();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
    bool m_inside = false;
};

// With the stream's callback held inside: the log-out on one thread and a
// stop of the stream on another once the log-out is under way (a lost
// device's windows closing while its log-in ends). True when the stop
// returned only once the callback had.
bool StopDuringLogOutWaitsForTheCallback(
    CCallbackGate &gate, const std::function<void()> &logout, const std::function<void()> &stop);
