/*
 * Checks the message centre: its incoming queue, its store of pending requests, its window slots
 * and its callback. The centre is one shared instance, so the fixture drops it before and after
 * each test, and nothing one test leaves there reaches the next. Tests change state through the
 * centre or through a slot pointer it hands out, then read it back the same way. The last test
 * needs no centre and works on a window slot of its own.
 */
#include "core/CMessageCenter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct FreshCenter : ::testing::Test
{
    void SetUp() override { CMessageCenter::UnInstance(); }
    void TearDown() override { CMessageCenter::UnInstance(); }
    // Fetched anew on each call: a pointer kept across UnInstance would still show the released
    // centre, not its successor.
    std::shared_ptr<CMessageCenter> center() { return CMessageCenter::Instance(); }
};

using LogicField::kArg16;

// The centre carries any id; the tests number their messages freely.
constexpr int kAnyId = 77;

LogicMsg Message(int id, int value = 0)
{
    LogicMsg m;
    m.Id() = id;
    m.Kind() = LOGIC_MSG_NOTIFY;
    m.At(kArg16) = value;
    return m;
}

TEST_F(FreshCenter, EmptyIncomingLeavesTheBufferUntouched)
{
    // The 5 is a marker: a take that finds nothing must report -1 and write neither the id nor the
    // value.
    LogicMsg out = Message(kAnyId, 5);
    EXPECT_EQ(center()->TakeIncoming(&out), -1);
    EXPECT_EQ(out.Id(), kAnyId);
    EXPECT_EQ(out.At(kArg16), 5);
}

TEST_F(FreshCenter, IncomingIsTakenInPushOrderAcrossThreads)
{
    // Several threads push numbered messages; the dispatcher side must get
    // each thread's messages in the order that thread pushed them.
    const int perThread = 500;
    std::vector<std::thread> pushers;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the thread may still be reading
        // it.
        pushers.emplace_back([this, t] {
            for (int i = 0; i < perThread; ++i)
                center()->PushIncoming(Message(t + 1, i));
        });
    }
    // With all pushers joined the queue is complete, so the first failed take below means empty,
    // not merely ahead of the pushers.
    for (auto &p : pushers)
        p.join();
    // Indexed by message id, 1 to 4, so entry 0 is unused. Starting at -1 lets the first value, 0,
    // pass the strict comparison.
    int last[5] = { -1, -1, -1, -1, -1 };
    LogicMsg m;
    int taken = 0;
    while (center()->TakeIncoming(&m) == 0) {
        ASSERT_GT(m.At(kArg16), last[m.Id()]);
        last[m.Id()] = m.At(kArg16);
        ++taken;
    }
    // The rising check alone would pass if messages were lost; 4 * 500 = 2000 rules that out.
    EXPECT_EQ(taken, 4 * perThread);
}

TEST_F(FreshCenter, PendingRequestsGetRisingIdsAndAreTakenOnce)
{
    LogicMsg a = Message(MSG_LIVE_CAPTURE), b = Message(MSG_LOGIN_DEVICE);
    a.Kind() = b.Kind() = LOGIC_MSG_REQUEST;
    // The new request id is written back into the message passed in; a fresh centre counts from 1.
    center()->AddPendingRequest(&a);
    center()->AddPendingRequest(&b);
    EXPECT_EQ(a.RequestId(), 1);
    EXPECT_EQ(b.RequestId(), 2);

    LogicMsg out;
    // The second request is taken first, so the lookup must go by id and not by age.
    EXPECT_EQ(center()->TakePendingRequest(2, &out), 0);
    EXPECT_EQ(out.Id(), MSG_LOGIN_DEVICE);
    EXPECT_EQ(center()->TakePendingRequest(2, &out), -1);
    EXPECT_EQ(center()->PendingCount(), 1u);
}

TEST_F(FreshCenter, WindowSlotsExistFromTheStart)
{
    for (int wnd : { 0, 63, 64, 255 })
        ASSERT_NE(center()->GetWndInfo(wnd), nullptr) << wnd;
    EXPECT_EQ(center()->GetWndInfo(256), nullptr);
    EXPECT_EQ(center()->GetWndInfo(-1), nullptr);
    EXPECT_NE(center()->GetPlaybackWndInfo(0), nullptr);
    EXPECT_EQ(center()->GetPlaybackWndInfo(-1), nullptr);
    EXPECT_EQ(center()->GetPlaybackWndInfo(300), nullptr);
    EXPECT_NE(center()->GetExtraWndInfo(0), nullptr);
    EXPECT_NE(center()->GetExtraWndInfo(8), nullptr);
    EXPECT_EQ(center()->GetExtraWndInfo(9), nullptr);
    EXPECT_EQ(center()->GetExtraWndInfo(-1), nullptr);

    int count = 0;
    int previous = -1;
    // Strictly rising numbers rule out a slot met twice, so a count of 256 means as many different
    // slots.
    for (CPlayWndInfo *w = center()->FirstWnd(); w; w = center()->NextWnd()) {
        EXPECT_GT(w->GetWndNo(), previous);
        previous = w->GetWndNo();
        ++count;
    }
    EXPECT_EQ(count, 256);
}

TEST_F(FreshCenter, FindWndByChannelSeesOnlyLiveVideo)
{
    // Slot 3 matches in device, channel and state; only its playback kind keeps it from being
    // found.
    CPlayWndInfo *opening = center()->GetWndInfo(3);
    opening->SetDeviceID(7);
    opening->SetChannel(2);
    opening->SetPlayKind(CPlayWndInfo::KIND_PLAYBACK); // playback of the channel
    opening->SetPlayState(CPlayWndInfo::STATE_PLAYING);
    EXPECT_EQ(center()->FindWndByChannel(7, 2), nullptr);

    CPlayWndInfo *live = center()->GetWndInfo(9);
    live->SetDeviceID(7);
    live->SetChannel(2);
    live->SetPlayKind(CPlayWndInfo::KIND_LIVE);
    EXPECT_EQ(center()->FindWndByChannel(7, 2), nullptr); // still idle
    live->SetPlayState(CPlayWndInfo::STATE_PLAYING);
    // Slot 3 still holds the same device and channel under a lower number, yet slot 9 must be the
    // one returned.
    EXPECT_EQ(center()->FindWndByChannel(7, 2), live);
    EXPECT_EQ(center()->FindWndByChannel(7, 3), nullptr);
}

TEST_F(FreshCenter, ReleasedCentreComesBackEmpty)
{
    center()->SetLiveWnd(0x1234, 5);
    int calls = 0;
    // A lambda without captures converts to a plain function pointer, so the counter's address
    // travels in the user value.
    center()->SetCallback([](int, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                              intptr_t user) { ++*reinterpret_cast<int *>(user); },
        reinterpret_cast<intptr_t>(&calls));
    center()->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_CHANGED);
    EXPECT_EQ(calls, 1);

    CMessageCenter::UnInstance();
    EXPECT_EQ(center()->GetWndInfo(5)->GetHwnd(), 0u);
    center()->NotifyUser(TESRA_EVENT_DEVICE, TESRA_DEVICE_CHANGED);
    // The count stays at 1: the new centre has no callback, and notifying it must still work.
    EXPECT_EQ(calls, 1);
}

TEST(PlayWndInfo, ResetKeepsHandleAndNumber)
{
    CPlayWndInfo slot(12);
    slot.SetHwnd(0xABCD);
    slot.SetPlayState(CPlayWndInfo::STATE_PAUSED);
    slot.SetPlayKind(CPlayWndInfo::KIND_PLAYBACK);
    slot.SetSpeed(4096);
    slot.SetSound(true);
    slot.SetManualRecord(true);
    slot.SetDeviceID(3);
    slot.Reset();
    EXPECT_EQ(slot.GetHwnd(), 0xABCDu);
    EXPECT_EQ(slot.GetWndNo(), 12);
    EXPECT_EQ(slot.GetSpeed(), 1024);
    EXPECT_EQ(slot.GetPlayState(), 0);
    EXPECT_EQ(slot.GetPlayKind(), 0);
    EXPECT_FALSE(slot.GetSound());
    EXPECT_FALSE(slot.GetManualRecord());
    EXPECT_EQ(slot.GetDeviceID(), 0);
    // A reset stamps its time instead of clearing it.
    EXPECT_GT(slot.GetResetTime(), 0);
}

} // namespace
