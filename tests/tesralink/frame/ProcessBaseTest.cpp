/*
 * Checks how modules pass messages: a CProcessBase takes messages from its queue, hands them to
 * its handlers and sends answers and posts to its parent. Recorder keeps what its handlers
 * receive, serving both as the module under test and as the parent at the receiving end. Most
 * tests call ProcessOne themselves, so each step runs on the test's thread and its result can be
 * read at once; the stop test runs a real thread. The CLogicMdl tests check which module an id
 * belongs to, then route messages through a router whose threads are stopped.
 */
#include "adapters/SocketFactory.h"
#include "modules/CLogicMdl.h"
#include "modules/CProcessBase.h"
#include "util/CMyThread.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

// Records what reaches it; with the router flag every message is a route.
class Recorder : public CProcessBase
{
public:
    // The defaults make a parentless router, which collects everything in routed; a module whose
    // request and answer handlers are tested passes false.
    explicit Recorder(CProcessBase *parent = nullptr, bool router = true)
        : CProcessBase(parent, router)
    { }
    ~Recorder() override
    {
        // The handler must be done before this object's members go.
        block = false;
        // This wait has no time limit, so block is cleared first: a handler still in its loop
        // would hold it here for good.
        wait();
    }
    // These vectors have no lock: the tests read them after running ProcessOne on their own
    // thread. The flags below are atomic because the stop test shares them with a running module.
    std::vector<LogicQueueMsg> routed, answers;
    int requestResult = 0;
    std::atomic<bool> block { false };
    std::atomic<bool> inHandler { false };

protected:
    int OnRoute(const LogicQueueMsg &m) override
    {
        routed.push_back(m);
        return 1;
    }
    int OnRequest(const LogicQueueMsg &) override
    {
        inHandler = true;
        while (block)
            CMyThread::sleepMs(5);
        return requestResult;
    }
    int OnAnswer(const LogicQueueMsg &answer, const LogicQueueMsg &) override
    {
        answers.push_back(answer);
        return 0;
    }
};

// Ids, payload, source and destination all get recognisable values, so a test can see which of
// them an answer carries over, swaps or replaces.
LogicQueueMsg Request(int id)
{
    LogicQueueMsg q;
    q.msg.Id() = id;
    q.msg.Kind() = LOGIC_MSG_REQUEST;
    q.msg.RequestId() = 41;
    q.msg.At(LogicField::kArg16) = 3;
    q.msg.KeepId() = 99;
    std::strcpy(q.msg.Payload(), "payload stays");
    q.source = MODULE_DISPATCHER;
    q.dest = MODULE_MONITOR;
    return q;
}

TEST(ProcessBase, HandlerResultBecomesAnAutomaticAnswer)
{
    struct Case
    {
        int result;
        bool answered;
    } cases[] = { { -1, true }, { 1, true }, { 0, false } };
    for (const Case &c : cases) {
        // A new pair for each case keeps the counts apart. The parent is declared first, so it
        // outlives the module that points to it.
        Recorder parent;
        Recorder module(&parent, false);
        module.requestResult = c.result;
        CProcessBase::PushMessage(&module, Request(MSG_LIVE_CAPTURE));
        EXPECT_EQ(module.ProcessOne(), 0);
        // For result 0 nothing was sent: this call finds an empty queue and routed stays empty.
        parent.ProcessOne();
        ASSERT_EQ(parent.routed.size(), c.answered ? 1u : 0u) << c.result;
        if (!c.answered)
            continue;
        const LogicQueueMsg &a = parent.routed[0];
        EXPECT_EQ(a.msg.Kind(), LOGIC_MSG_ANSWER);
        EXPECT_EQ(a.msg.Result(), c.result);
        EXPECT_EQ(a.msg.RequestId(), 41);
        EXPECT_EQ(a.msg.KeepId(), 99);
        EXPECT_STREQ(a.msg.Payload(), "payload stays");
        // The answer goes back the way the request came, so source and destination change places.
        EXPECT_EQ(a.source, MODULE_MONITOR);
        EXPECT_EQ(a.dest, MODULE_DISPATCHER);
    }
}

TEST(ProcessBase, RouterNeverAnswersByItself)
{
    Recorder parent;
    Recorder router(&parent, true);
    CProcessBase::PushMessage(&router, Request(MSG_LIVE_CAPTURE));
    router.ProcessOne();
    // OnRoute returned 1, the value that makes a plain module answer, yet nothing may reach the
    // parent.
    EXPECT_EQ(router.routed.size(), 1u);
    EXPECT_EQ(parent.QueuedCount(), 0u);
}

TEST(ProcessBase, AnAnswerIsMatchedOnceToItsKeptRequest)
{
    Recorder target;
    Recorder module(&target, false);
    LogicQueueMsg request = Request(MSG_LOGIN_DEVICE);
    EXPECT_EQ(module.PostMessage(request), 0);
    ASSERT_EQ(target.QueuedCount(), 1u);
    target.ProcessOne();
    // Posting keeps the request under a new id, 1, which replaces the 41 set by Request.
    const int id = target.routed[0].msg.RequestId();
    EXPECT_EQ(id, 1);
    EXPECT_EQ(module.KeptRequestCount(), 1u);

    LogicQueueMsg answer;
    // The answer is made from the message as the target received it, with id 1; the local request
    // still carries 41, under which nothing is kept.
    CProcessBase::MakeAnswer(target.routed[0], &answer, 1);
    CProcessBase::PushMessage(&module, answer);
    // The first copy takes the kept request out; the second finds none and must not reach
    // OnAnswer.
    CProcessBase::PushMessage(&module, answer);
    module.ProcessOne();
    module.ProcessOne();
    EXPECT_EQ(module.answers.size(), 1u);
    EXPECT_EQ(module.KeptRequestCount(), 0u);
}

TEST(ProcessBase, PostWithoutTargetOrParentIsRefused)
{
    Recorder orphan(nullptr, false);
    EXPECT_EQ(orphan.PostMessage(Request(MSG_LIVE_CAPTURE)), -1);
    // A refused post must leave nothing behind, since no answer would ever come to remove it.
    EXPECT_EQ(orphan.KeptRequestCount(), 0u);
}

TEST(ProcessBase, SecondKeptMapHandsOutRisingIds)
{
    Recorder module(nullptr, false);
    const int a = module.KeepRequest2(Request(1));
    const int b = module.KeepRequest2(Request(2));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    LogicQueueMsg out;
    EXPECT_EQ(module.TakeRequest2(b, &out), 0);
    EXPECT_EQ(out.msg.Id(), 2);
    EXPECT_EQ(module.TakeRequest2(b, &out), -1);
}

TEST(ProcessBase, StopGivesUpOnABlockedHandlerAfterItsTimeOut)
{
    Recorder parent;
    Recorder module(&parent, false);
    // Set before the thread starts, so the handler cannot return before the stop is tried.
    module.block = true;
    CProcessBase::PushMessage(&module, Request(MSG_LIVE_CAPTURE));
    module.StartThread(QThread::InheritPriority);
    // Without this wait the thread might be stopped before it took the message, and the time-out
    // would never be reached.
    while (!module.inHandler)
        CMyThread::sleepMs(1);
    QElapsedTimer timer;
    timer.start();
    module.StopThread(200);
    // Ten milliseconds below the 200 asked for, as room for coarse timers.
    EXPECT_GE(timer.elapsed(), 190);
    // Giving up means returning while the thread still runs; it is not killed.
    EXPECT_TRUE(module.isRunning());
    module.block = false; // the destructor waits for the handler to return
}

TEST(MyThread, RunWithoutCallbackEndsAtOnce)
{
    CMyThread thread;
    thread.start();
    // The limit turns a thread that never ends into a failure instead of a hang.
    EXPECT_TRUE(thread.wait(2000));
}

TEST(LogicMdl, DestinationsFollowTheIdRanges)
{
    // The rows pin the ends of each module's range: the monitor has 152 and 199, for example,
    // while 150 and 200 stay with the router. Ids outside the modules' ranges, such as 101 and
    // 701, go to the router too.
    const std::pair<int, int> table[] = {
        { 150, MODULE_ROUTER },
        { 152, MODULE_MONITOR },
        { 199, MODULE_MONITOR },
        { 200, MODULE_ROUTER },
        { 202, MODULE_LOGIN },
        { 249, MODULE_LOGIN },
        { 250, MODULE_ROUTER },
        { 252, MODULE_CONFIGURE },
        { 349, MODULE_CONFIGURE },
        { 350, MODULE_ROUTER },
        { 352, MODULE_DEVCTRL },
        { 399, MODULE_DEVCTRL },
        { 400, MODULE_ROUTER },
        { 402, MODULE_PLAYBACK },
        { 499, MODULE_PLAYBACK },
        { 500, MODULE_ROUTER },
        { 101, MODULE_ROUTER },
        { 120, MODULE_ROUTER },
        { 701, MODULE_ROUTER },
    };
    for (auto [id, dest] : table)
        EXPECT_EQ(CLogicMdl::DestinationOf(id), dest) << id;
}

// A router whose threads are stopped: the test routes on its own thread.
struct StoppedRouter
{
    // The login module registers with the maker's adapter, which a router
    // of its own creates: it goes after the router.
    struct AdapterRelease
    {
        ~AdapterRelease() { releaseSocketInterface(0, 0); }
    } adapterRelease;
    // Members are destroyed in reverse order, so the router, declared after adapterRelease, is
    // gone before the adapter is released.
    CLogicMdl router;
    StoppedRouter()
    {
        // With its own thread stopped, the router's queue is emptied by Drain alone.
        router.StopThread(-1);
        router.StopAllThread(); // modules keep what they are given
    }
    // Routes everything queued to the router.
    void Drain()
    {
        // ProcessOne returns 0 as long as it handled a message, so the loop ends with the queue
        // empty.
        while (router.ProcessOne() == 0) { }
    }
};

TEST(LogicMdl, RequestsReachTheModuleOfTheirRange)
{
    StoppedRouter stopped;
    CLogicMdl &router = stopped.router;
    // 300 is an id of the configuration range that no message uses.
    const std::pair<int, int> posts[] = { { MSG_LIVE_CAPTURE, MODULE_MONITOR }, { MSG_LOGIN_DEVICE, MODULE_LOGIN },
        { 300, MODULE_CONFIGURE }, { MSG_CTRL_OPEN_TALK, MODULE_DEVCTRL }, { MSG_PB_RECORD_SEARCH, MODULE_PLAYBACK } };
    for (auto [id, dest] : posts) {
        LogicMsg m;
        m.Id() = id;
        m.Kind() = LOGIC_MSG_REQUEST;
        // No destination is set; the router has to find the module from the id.
        router.Post(m);
    }
    stopped.Drain();
    // Five posts and exactly one in each of five queues: none was lost, doubled or sent to a wrong
    // module.
    for (auto [id, dest] : posts)
        EXPECT_EQ(router.Module(dest)->QueuedCount(), 1u) << id;
}

TEST(LogicMdl, DeviceOfflineNoticeFansOutToMonitorAndDeviceControl)
{
    StoppedRouter stopped;
    CLogicMdl &router = stopped.router;
    LogicMsg m;
    m.Id() = MSG_ROUTER_DEVICE_OFFLINE;
    m.Kind() = LOGIC_MSG_NOTIFY;
    m.DeviceId() = 7;
    m.At(LogicField::kArg16) = 55; // not copied
    router.Post(m);
    stopped.Drain();

    struct Expect
    {
        int module;
        int id;
    } expects[] = { { MODULE_MONITOR, MSG_LIVE_DEVICE_LOST }, { MODULE_DEVCTRL, MSG_CTRL_DEVICE_OFFLINE } };
    // One notice becomes two new messages, each with its module's own id; the device id is carried
    // over, while the 55 is not.
    for (const Expect &e : expects) {
        CProcessBase *module = router.Module(e.module);
        ASSERT_EQ(module->QueuedCount(), 1u);
        LogicQueueMsg q;
        ASSERT_EQ(module->TakeQueued(&q), 0);
        EXPECT_EQ(q.msg.Id(), e.id);
        EXPECT_EQ(q.msg.Kind(), LOGIC_MSG_NOTIFY);
        EXPECT_EQ(q.msg.DeviceId(), 7);
        EXPECT_EQ(q.msg.At(LogicField::kArg16), 0);
        EXPECT_EQ(q.dest, e.module);
    }
    EXPECT_EQ(router.Module(MODULE_LOGIN)->QueuedCount(), 0u);
}

TEST(LogicMdl, MessagesForTheDispatcherLeaveThroughTheOutgoingCallback)
{
    // Static because the callback, a lambda without captures, can reach no local variable; it is
    // cleared so that a repeated run starts empty.
    static std::vector<LogicQueueMsg> received;
    received.clear();
    StoppedRouter stopped;
    CLogicMdl &router = stopped.router;
    router.SetOutCallback(
        [](const LogicQueueMsg *m, intptr_t user) {
            // Only messages that come with the value given at registration are kept, so a wrong
            // user value leaves the list empty.
            if (user == 42)
                received.push_back(*m);
            return 0;
        },
        42);
    LogicQueueMsg note;
    note.msg.Id() = MSG_NOTE_PTZ_RESULT;
    note.msg.Kind() = LOGIC_MSG_NOTIFY;
    note.msg.DeviceId() = 9;
    std::strcpy(note.msg.Payload(), "unchanged");
    note.source = MODULE_CONFIGURE;
    note.dest = MODULE_DISPATCHER;
    // The module posts to its parent, the router, whose queue Drain then empties into the callback
    // on this thread.
    router.Module(MODULE_CONFIGURE)->PostMessage(note);
    stopped.Drain();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].msg.DeviceId(), 9);
    EXPECT_STREQ(received[0].msg.Payload(), "unchanged");
}

} // namespace
