// Replacing a callback waits for the SDK threads still inside the old one.
#include "adapters/CAdapterCallbacks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Runs CAdapterCallbacks through plain function callbacks whose user pointer leads to a Gate,
// directly or through a small context. One test parks a callback on its own thread while a second
// thread clears the slot, and the other has a callback replace itself while it runs. The mutex
// guards both flags and the condition variable serves both directions: callback entered, then test
// lets it go. The call counter is atomic because one callback raises it without the lock.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool release = false;
    std::atomic<int> calls { 0 };
};

void Blocking(void *user)
{
    auto *gate = static_cast<Gate *>(user);
    std::unique_lock<std::mutex> lock(gate->mutex);
    gate->entered = true;
    gate->changed.notify_all();
    // Waiting gives up the mutex, so the test can take it to set the flag; the predicate keeps a
    // spurious wakeup from ending the call early.
    gate->changed.wait(lock, [&] { return gate->release; });
    ++gate->calls;
}

void Counting(void *user)
{
    ++static_cast<Gate *>(user)->calls;
}

using Callback = void (*)(void *);

bool Call(CAdapterCallbacks &callbacks, int type)
{
    // The cast must name the exact function type that was stored as void *, or the call is
    // undefined.
    return callbacks.Invoke(type, [](void *callback, void *user) { reinterpret_cast<Callback>(callback)(user); });
}

} // namespace

TEST(AdapterCallbacks, ClearingWaitsForARunningCall)
{
    CAdapterCallbacks callbacks;
    Gate gate;
    ASSERT_TRUE(callbacks.Set(CAdapterCallbacks::Message, reinterpret_cast<void *>(&Blocking), &gate));
    std::thread sdk([&] { EXPECT_TRUE(Call(callbacks, CAdapterCallbacks::Message)); });
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        // Without this wait the clearing could run before the callback is entered, leaving no
        // running call to wait for.
        gate.changed.wait(lock, [&] { return gate.entered; });
    }
    std::atomic<bool> cleared { false };
    std::thread module([&] {
        callbacks.Set(CAdapterCallbacks::Message, nullptr, nullptr);
        cleared = true;
    });
    // Grace for a clearing that does not wait to come back.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(cleared); // the SDK thread is still inside the callback
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.release = true;
    }
    gate.changed.notify_all();
    module.join();
    sdk.join();
    EXPECT_TRUE(cleared);
    EXPECT_EQ(gate.calls, 1);
    EXPECT_FALSE(Call(callbacks, CAdapterCallbacks::Message));
    EXPECT_FALSE(callbacks.IsSet(CAdapterCallbacks::Message));
}

TEST(AdapterCallbacks, ReplacingFromInsideACallbackDoesNotWaitForItself)
{
    CAdapterCallbacks callbacks;
    Gate gate;
    struct Context
    {
        CAdapterCallbacks *callbacks;
        Gate *gate;
    } context { &callbacks, &gate };
    const Callback replaceSelf = [](void *user) {
        auto *c = static_cast<Context *>(user);
        c->callbacks->Set(CAdapterCallbacks::Disconnect, reinterpret_cast<void *>(&Counting), c->gate);
    };
    callbacks.Set(CAdapterCallbacks::Disconnect, reinterpret_cast<void *>(replaceSelf), &context);
    EXPECT_TRUE(Call(callbacks, CAdapterCallbacks::Disconnect));
    // The first call ran replaceSelf, which counts nothing; this one reaches Counting, so the
    // total is 1.
    EXPECT_TRUE(Call(callbacks, CAdapterCallbacks::Disconnect));
    EXPECT_EQ(gate.calls, 1);
    // Other types are not touched, and unknown types are refused.
    EXPECT_FALSE(callbacks.IsSet(CAdapterCallbacks::Message));
    EXPECT_FALSE(callbacks.Set(CAdapterCallbacks::Count, reinterpret_cast<void *>(&Counting), &gate));
    EXPECT_FALSE(callbacks.Set(-1, reinterpret_cast<void *>(&Counting), &gate));
}
