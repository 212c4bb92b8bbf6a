// Converts a recorded stream file (the maker's private frames, or any file
// the players open) into an AVI file on a thread of its own, reporting
// progress as bytes of the source done out of its size. Every conversion runs
// on its own thread; Shutdown cancels and joins them all.
#pragma once

#include "PlayCore.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace playcore {

// (done, total, user): done equals total exactly once, when the file is
// complete; a conversion that fails ends with done -1.
typedef void (*ConvertCallback)(int64_t done, int64_t total, void *user);

class CFileConverter
{
public:
    static CFileConverter &Instance();

    // Opens the source and creates the target before it returns; the rest runs on its own thread.
    PlayError Start(const std::string &source, const std::string &target, ConvertCallback callback, void *user);
    void Shutdown();

private:
    struct Job;
    CFileConverter() = default;
    static void Run(Job *job);
    void ReapFinished(); // under m_mutex

    std::mutex m_mutex;
    std::list<std::unique_ptr<Job>> m_jobs;
    std::atomic<bool> m_cancel { false };
};

} // namespace playcore
