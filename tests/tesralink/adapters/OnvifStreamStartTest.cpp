// A live stream whose first frames arrive before the SDK's start call has
// returned the stream handle: this program defines the SDK's start and stop
// itself (its definitions win over the shared library's), delivering from
// inside the start as the real stream thread may do on a busy machine.
#include "adapters/ISocketInterFace.h"
#include "adapters/SocketFactory.h"

#include "Pelvane.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct FakeStart
{
    int handle = 0; // what the start returns
    int delivers = 0; // frames it hands over before returning
    int deliverAs = 0; // the handle those frames carry
    Pelvane_DataCallBack callback = nullptr;
    intptr_t user = 0;

    void Deliver(int streamHandle) const
    {
        Pelvane_FrameInfo info {};
        const unsigned char frame[4] = { 0, 0, 1, 0x65 };
        callback(streamHandle, &info, frame, sizeof(frame), user);
    }
};
FakeStart g_start;

struct Frames
{
    std::vector<int> handles;

    static int Callback(int streamHandle, int, const unsigned char *, int, void *user)
    {
        static_cast<Frames *>(user)->handles.push_back(streamHandle);
        return 1;
    }
};

} // namespace

extern "C" int Pelvane_RealPlay(int, Pelvane_ClientInfo, Pelvane_DataCallBack callback, intptr_t user)
{
    g_start.callback = callback;
    g_start.user = user;
    for (int i = 0; i < g_start.delivers; ++i)
        g_start.Deliver(g_start.deliverAs);
    return g_start.handle;
}

extern "C" int Pelvane_StopRealPlay(int)
{
    return 1;
}

TEST(OnvifStreamStart, FramesBeforeTheHandleIsKnownReachTheSession)
{
    std::shared_ptr<ISocketInterFace> adapter = getSocketInterface(0, 1);
    ASSERT_NE(adapter, nullptr);

    // The opening key frame and the next one arrive inside the start.
    Frames frames;
    g_start = FakeStart { 7, 2, 7 };
    ASSERT_EQ(adapter->ConnectChanel(1, 0, 0, 0, nullptr, &Frames::Callback, &frames), 7);
    EXPECT_EQ(frames.handles, (std::vector<int> { 7, 7 }));
    const FakeStart seven = g_start;
    seven.Deliver(7);
    EXPECT_EQ(frames.handles.size(), 3u);

    // Another stream started meanwhile reaches its own caller only: each
    // start's frames carry their own route.
    Frames other;
    g_start = FakeStart { 8, 1, 8 };
    ASSERT_EQ(adapter->ConnectChanel(1, 1, 0, 0, nullptr, &Frames::Callback, &other), 8);
    g_start.Deliver(8);
    seven.Deliver(7);
    EXPECT_EQ(other.handles, (std::vector<int> { 8, 8 }));
    EXPECT_EQ(frames.handles, (std::vector<int> { 7, 7, 7, 7 }));
    EXPECT_EQ(adapter->DisconnectChanel(7, 1, 0, 0), 1);
    EXPECT_EQ(adapter->DisconnectChanel(8, 1, 1, 0), 1);

    // A start that delivered and then failed leaves no entry behind.
    Frames failed;
    g_start = FakeStart { -5, 1, 9 };
    EXPECT_EQ(adapter->ConnectChanel(1, 0, 0, 0, nullptr, &Frames::Callback, &failed), -5);
    EXPECT_EQ(adapter->FindStreamCallback(9, nullptr, nullptr), -1);

    adapter.reset();
    releaseSocketInterface(0, 1);
}
