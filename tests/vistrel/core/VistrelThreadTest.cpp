/*
 * Runs CVistrelThread with no callback, with one that returns at once and with one that loops
 * until told to stop, passing a Host as user pointer to carry results back to the test.
 */
#include "core/CVistrelThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Host
{
    std::atomic<int> runs { 0 };
    std::atomic<bool> stop { false };
    // Not atomic: the worker writes it, and the test reads it only after wait() has succeeded.
    std::thread::id thread;

    static int once(void *user)
    {
        auto *host = static_cast<Host *>(user);
        host->thread = std::this_thread::get_id();
        ++host->runs;
        return -42; // the result has no effect
    }

    static int loop(void *user)
    {
        auto *host = static_cast<Host *>(user);
        while (!host->stop)
            CVistrelThread::msleep(1);
        // Counted only after the loop is left, so runs == 1 shows that stop ended it.
        ++host->runs;
        return 0;
    }
};

} // namespace

TEST(VistrelThread, WithoutFunctionEndsAtOnce)
{
    CVistrelThread thread;
    thread.start();
    EXPECT_TRUE(thread.wait(5000));
    EXPECT_TRUE(thread.isFinished());
}

TEST(VistrelThread, RunsTheStoredFunctionOnceOnItsOwnThread)
{
    Host host;
    CVistrelThread thread;
    thread.setCallback(&Host::once, &host);
    thread.start();
    ASSERT_TRUE(thread.wait(5000));
    EXPECT_EQ(host.runs, 1);
    EXPECT_NE(host.thread, std::this_thread::get_id());
}

TEST(VistrelThread, HostStopsItsLoopAndWaits)
{
    Host host;
    auto *thread = new CVistrelThread;
    thread->setCallback(&Host::loop, &host);
    thread->start();
    // stop is still false, so the 20 ms run out and wait() reports false.
    EXPECT_FALSE(thread->wait(20));
    host.stop = true;
    ASSERT_TRUE(thread->wait(5000));
    delete thread;
    EXPECT_EQ(host.runs, 1);
}
