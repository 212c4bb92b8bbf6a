// Signals to end reach the program's routine from its event loop, one call
// per signal, and get their default action back when the owner goes.
#include "CTestHost.h"
#include "platform/CQuitOnSignal.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QThread>

#include <csignal>
#include <memory>

TEST(QuitOnSignalTest, EachSignalReachesTheRoutineFromTheEventLoopUntilTheOwnerGoes)
{
    EnsureTestApplication();
    auto owner = std::make_unique<QObject>();
    QList<int> received;
    bool onThisThread = true;
    ASSERT_TRUE(CQuitOnSignal::install(owner.get(), { SIGTERM, SIGHUP }, [&](int signal) {
        received.append(signal);
        onThisThread = onThisThread && QThread::currentThread() == owner->thread();
    }));
    ASSERT_EQ(::raise(SIGHUP), 0);
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(received.isEmpty()) << "not from the handler itself";
    EXPECT_TRUE(PumpEvents([&] { return received.size() == 3; }));
    EXPECT_EQ(received, QList<int>({ SIGHUP, SIGTERM, SIGTERM }));
    EXPECT_TRUE(onThisThread);

    owner.reset();
    for (const int signal : { SIGTERM, SIGHUP }) {
        struct sigaction action = {};
        ASSERT_EQ(::sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << signal;
    }
}
