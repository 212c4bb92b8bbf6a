#include "CPeerRecorder.h"

void CPeerRecorder::Add(Entry entry)
{
    // Told under the lock: a waiter that saw the entry may end the recorder's life.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back(std::move(entry));
    m_changed.notify_all();
}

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
