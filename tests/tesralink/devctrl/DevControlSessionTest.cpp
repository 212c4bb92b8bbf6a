// The device-control session against an adapter of the test's own: reboot,
// log and clock need a logged-in device; talk sends captured blocks as
// packets while the device's audio arrives on another thread, and only the
// open talk's audio is taken.
#include "CFakeAdapter.h"
#include "CTestSessionHost.h"
#include "LoginTestSupport.h"
#include "adapters/SocketFactory.h"
#include "media/CDecodeChannelManager.h"
#include "media/CDevControlSession.h"

#include "Plimsor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;

namespace {

class CTalkAdapter : public CFakeAdapter
{
public:
    int StartTalk(int loginHandle, const void *, TalkDataCallback callback, void *user) override
    {
        deviceTalks += 1;
        lastLogin = loginHandle;
        talkCallback = callback;
        talkUser = user;
        return refuse ? 0 : 5;
    }
    int StartChannelTalk(int, int channel, const void *, TalkDataCallback callback, void *user) override
    {
        talkChannel = channel;
        talkCallback = callback;
        talkUser = user;
        return 6;
    }
    int StopTalk(int handle, int) override
    {
        stopped = handle;
        return 1;
    }
    int SendTalkData(int handle, const char *data, int length) override
    {
        if (handle == 5 && length == 328 && static_cast<uint8_t>(data[3]) == 0xFA)
            packets += 1;
        else
            wrongPackets += 1;
        return 1;
    }
    int RebootDevice(int) override { return result; }
    int ClearDevLog(int) override { return result; }
    bool SyncTime(int) override { return result > 0; }

    std::atomic<int> packets { 0 };
    std::atomic<int> wrongPackets { 0 };
    int deviceTalks = 0;
    int talkChannel = -9;
    int lastLogin = 0;
    int stopped = 0;
    bool refuse = false;
    int result = 1;
    TalkDataCallback talkCallback = nullptr;
    void *talkUser = nullptr;
};

int Silence(char *buffer, int size, intptr_t)
{
    std::memset(buffer, 0, static_cast<size_t>(size));
    return size & ~1;
}

Tesra_DeviceInfo MakeDevice(int id, int login, int deviceType)
{
    Tesra_DeviceInfo device {};
    device.DeviceID = id;
    device.LoginHandle = login;
    device.DeviceType = deviceType;
    return device;
}

class DevControlSession : public testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_shared<CTestSessionHost>();
        m_host->devices[1] = MakeDevice(1, 50, 2);
        m_host->devices[2] = MakeDevice(2, 0, 2);
        m_host->devices[3] = MakeDevice(3, 51, 3);
        ISessionHost::Install(m_host);
        m_adapter = std::make_shared<CTalkAdapter>();
        replaceSocketInterface(0, m_adapter);
        ASSERT_EQ(1, PLIMSOR_SetAudioCaptureSource(&Silence, 0));
    }
    void TearDown() override
    {
        PLIMSOR_SetAudioCaptureSource(nullptr, 0);
        replaceSocketInterface(0, nullptr);
        ISessionHost::Install(nullptr);
        CDecodeChannelManager::UnInstance();
    }

    std::shared_ptr<CTestSessionHost> m_host;
    std::shared_ptr<CTalkAdapter> m_adapter;
};

} // namespace

TEST_F(DevControlSession, DeviceCommandsNeedALoggedInDevice)
{
    struct Case
    {
        int device;
        int adapterResult;
        bool expected;
    } cases[] = {
        { 1, 1, true }, { 1, -11, false }, // a refusal is no success
        { 2, 1, false }, // not logged in
        { 9, 1, false }, // unknown
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << c.device << " adapter " << c.adapterResult);
        m_adapter->result = c.adapterResult;
        CDevControlSession session(QString::number(c.device), c.device);
        EXPECT_EQ(session.RebootDevice(), c.expected);
        EXPECT_EQ(session.ClearDevLog(), c.expected);
        EXPECT_EQ(session.SyncTime(), c.expected);
    }
    // No adapter for the device's vendor type.
    m_host->devices[4] = MakeDevice(4, 52, 2);
    m_host->devices[4].Vendor = 7;
    CDevControlSession session(QStringLiteral("4"), 4);
    EXPECT_FALSE(session.RebootDevice());
}

TEST_F(DevControlSession, TalkSendsPacketsAndTakesOnlyItsOwnAudio)
{
    CDevControlSession session(QStringLiteral("1"), 1);
    ASSERT_TRUE(session.StartTalk(-1));
    EXPECT_TRUE(session.IsTalking());
    EXPECT_EQ(m_adapter->lastLogin, 50);
    ASSERT_NE(m_adapter->talkCallback, nullptr);

    // The device talks back on a thread of its own while blocks are captured.
    std::thread device([&] {
        const char audio[168] = {};
        for (int i = 0; i < 20; ++i) {
            m_adapter->talkCallback(5, audio, sizeof(audio), 0, m_adapter->talkUser);
            m_adapter->talkCallback(8, audio, sizeof(audio), 0, m_adapter->talkUser);
            // Spread over the capture, so that both run at once.
            std::this_thread::sleep_for(5ms);
        }
    });
    Eventually([&] { return m_adapter->packets >= 3; });
    device.join();
    EXPECT_GE(m_adapter->packets.load(), 3);
    EXPECT_EQ(m_adapter->wrongPackets.load(), 0);
    // Only the open talk's audio reached the talk player.
    PLIMSOR_STATISTICS played {};
    ASSERT_EQ(PLIMSOR_GetStatistics(CDecodeChannelManager::kTalkPort, &played), 1);
    EXPECT_EQ(played.nInputBytes, 20 * 168);

    EXPECT_TRUE(session.StopTalk());
    EXPECT_EQ(m_adapter->stopped, 5);
    EXPECT_FALSE(session.IsTalking());
    const int sent = m_adapter->packets;
    // More than two capture blocks: a packet sent after the stop would be here.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(m_adapter->packets.load(), sent);
    EXPECT_TRUE(session.StopTalk());
}

TEST_F(DevControlSession, TalkOpensByDeviceOrChannelAndUndoesARefusal)
{
    {
        // Device type 3: a channel opens channel talk, -1 device talk.
        CDevControlSession session(QStringLiteral("3"), 3);
        ASSERT_TRUE(session.StartTalk(2));
        EXPECT_EQ(m_adapter->talkChannel, 2);
        EXPECT_TRUE(session.StopTalk());
        const int before = m_adapter->deviceTalks;
        ASSERT_TRUE(session.StartTalk(-1));
        EXPECT_EQ(m_adapter->deviceTalks, before + 1);
    }
    // The session's end closed the talk.
    EXPECT_EQ(m_adapter->stopped, 5);

    m_adapter->refuse = true;
    CDevControlSession session(QStringLiteral("1"), 1);
    EXPECT_FALSE(session.StartTalk(-1));
    EXPECT_FALSE(session.IsTalking());
    // Capture was undone: another talk can capture again.
    m_adapter->refuse = false;
    EXPECT_TRUE(session.StartTalk(-1));
    EXPECT_TRUE(session.StopTalk());

    CDevControlSession away(QStringLiteral("2"), 2);
    EXPECT_FALSE(away.StartTalk(-1));
    CDevControlSession unknown(QStringLiteral("9"), 9);
    EXPECT_FALSE(unknown.StartTalk(-1));
}
