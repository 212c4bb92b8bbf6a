/*
 * Copies each stream callback into a list under one mutex, which the counting and waiting methods
 * share, so test threads can inspect blocks while the stream runs.
 */
#include "CLiveCollector.h"

int CLiveCollector::Callback(int streamHandle, int dataType, unsigned char *buffer, int size, intptr_t user)
{
    auto *self = reinterpret_cast<CLiveCollector *>(user);
    Block block;
    block.stream = streamHandle;
    block.type = dataType;
    // A negative size is taken as zero and keeps an empty block.
    block.bytes.assign(buffer, buffer + (size > 0 ? size : 0));
    block.at = std::chrono::steady_clock::now();
    block.thread = std::this_thread::get_id();
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_blocks.push_back(std::move(block));
        // Copied here and run after the lock is released, so the hook can itself call Count or
        // SetHook without deadlocking.
        hook = self->m_hook;
        // Under the lock: the waiter may let go of the collector once it returns.
        self->m_changed.notify_all();
    }
    if (hook) {
        hook(streamHandle);
    }
    return 1;
}

void CLiveCollector::SetHook(std::function<void(int streamHandle)> hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hook = std::move(hook);
}

size_t CLiveCollector::Count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocks.size();
}

std::vector<CLiveCollector::Block> CLiveCollector::Blocks()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocks;
}

bool CLiveCollector::WaitForCount(size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns at once when enough blocks are already there; on a time-out the result is the
    // condition's last state.
    return m_changed.wait_for(lock, timeout, [&] { return m_blocks.size() >= count; });
}

size_t CLiveCollector::CountAfter(std::chrono::milliseconds pause)
{
    std::this_thread::sleep_for(pause);
    return Count();
}
