// Collects what a live stream's data callback receives, for waiting on and
// checking afterwards. The callback may run on any thread.
#pragma once

#include "Ravok.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CLiveCollector
{
public:
    struct Block
    {
        int stream = 0;
        int type = 0;
        std::vector<uint8_t> bytes;
        std::chrono::steady_clock::time_point at;
        std::thread::id thread;
    };

    // Ravok_RealDataCallback; user is the collector.
    static int Callback(int streamHandle, int dataType, unsigned char *buffer, int size, intptr_t user);
    intptr_t User() { return reinterpret_cast<intptr_t>(this); }

    // Runs inside the callback after the block was kept (e.g. to stop the stream).
    void SetHook(std::function<void(int streamHandle)> hook);

    size_t Count();
    std::vector<Block> Blocks();
    // Waits until at least count blocks arrived.
    bool WaitForCount(size_t count, std::chrono::milliseconds timeout);
    // Count after a quiet while: for checking that nothing more comes.
    size_t CountAfter(std::chrono::milliseconds pause);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Block> m_blocks;
    std::function<void(int)> m_hook;
};
