// Polls for a state another thread reaches when the library raises no event
// for it.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

inline bool Eventually(
    const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
