/*
 * Tests which ping targets are accepted and whether an answer, a refusal and a timeout come back
 * in the expected time. Cases that need special network settings run in a namespace of their own,
 * set up through sysctl files and an interface ioctl. Elapsed time tells an early failure from one
 * that waited for a reply.
 */
#include "platform/CPing.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace {

// Call it inside InPrivateNetwork, where these settings belong to the new namespace and not to the
// machine. A short write counts as failure.
bool WriteSysctl(const char *name, const char *value)
{
    const std::string path = std::string("/proc/sys/net/ipv4/") + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = write(fd, value, std::strlen(value)) == static_cast<ssize_t>(std::strlen(value));
    close(fd);
    return ok;
}

bool LoopbackUp()
{
    // The socket sends nothing; the ioctl calls just need a descriptor to work on.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq ifr {};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    // The present flags are read first, so that setting IFF_UP keeps the others.
    bool ok = ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    close(fd);
    return ok;
}

// Runs body on a thread of its own in a fresh network namespace: only a
// loopback interface, no routes, its own ICMP settings. Processes the body
// starts inherit it. Nothing sent there can leave the machine.
bool InPrivateNetwork(const std::function<void()> &body)
{
    bool entered = false;
    std::thread t([&] {
        // unshare moves the calling thread alone, which is why body gets its own thread and the
        // rest of the test program keeps its network.
        if (unshare(CLONE_NEWNET) != 0)
            return;
        entered = true;
        body();
    });
    // After the join, entered can be read without a lock.
    t.join();
    return entered;
}

qint64 TimedPing(const QString &address, int timeoutMs, bool *answered)
{
    QElapsedTimer timer;
    timer.start();
    *answered = CPing::Ping(address, timeoutMs);
    return timer.elapsed();
}

} // namespace

TEST(Ping, TargetsMustBeAddressesOrHostNames)
{
    // Text starting with a dash or holding a space could reach the ping program as options, so it
    // must fail here. Dotted numbers that form no full address, such as 1.2.3, do not pass as host
    // names either.
    struct Case
    {
        const char *text;
        bool valid;
    } cases[] = {
        { "127.0.0.1", true },
        { "010.0.0.1", true },
        { "::1", true },
        { "fe80::1", true },
        { "localhost", true },
        { "cam-01.example", true },
        { "", false },
        { "-f", false },
        { "--help", false },
        { "-c 100 127.0.0.1", false },
        { "127.0.0.1 -f", false },
        { "127.0.0.1;reboot", false },
        { "$(reboot)", false },
        { "256.1.1.1", false },
        { "1.2.3", false },
        { "host_name", false },
        { "-host", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CPing::IsValidTarget(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(Ping, OptionLikeAddressesAreRefusedAtOnce)
{
    for (const char *text : { "-f", "--flood", "-c 1000 127.0.0.1", "-W1", "" }) {
        // Starts as true, so that false must come from the call. Finishing under 2500 ms shows the
        // 3000 ms wait was not used.
        bool answered = true;
        EXPECT_LT(TimedPing(QString::fromUtf8(text), 3000, &answered), 2500) << text;
        EXPECT_FALSE(answered) << text;
    }
}

TEST(Ping, LoopbackAnswers)
{
    bool answered = false;
    TimedPing("127.0.0.1", 1000, &answered);
    EXPECT_TRUE(answered);
}

TEST(Ping, BothWaysAnswerAndTimeOutInAPrivateNetwork)
{
    // Once with ICMP datagram sockets allowed, once with the ping program.
    for (const char *groupRange : { "0 2147483647", "1 0" }) {
        // Each range gets a fresh namespace with loopback down again. "1 0" is an empty range, so
        // no group may open ICMP datagram sockets. A failed ASSERT in here leaves the lambda, not
        // the test.
        const bool entered = InPrivateNetwork([groupRange] {
            ASSERT_TRUE(WriteSysctl("ping_group_range", groupRange));
            bool answered = true;

            // Loopback still down: no route at all, false long before the wait, nothing sent.
            EXPECT_LT(TimedPing("127.0.0.1", 3000, &answered), 2500) << groupRange;
            EXPECT_FALSE(answered) << groupRange;

            ASSERT_TRUE(LoopbackUp());
            TimedPing("127.0.0.1", 1000, &answered);
            EXPECT_TRUE(answered) << groupRange;

            // Echo requests go unanswered: false after about the wait.
            ASSERT_TRUE(WriteSysctl("icmp_echo_ignore_all", "1"));
            const qint64 elapsed = TimedPing("127.0.0.1", 300, &answered);
            EXPECT_FALSE(answered) << groupRange;
            // The 50 ms below the wait allow for timer rounding.
            EXPECT_GE(elapsed, 250) << groupRange;
        });
        if (!entered)
            GTEST_SKIP() << "no permission for a private network namespace";
    }
}
