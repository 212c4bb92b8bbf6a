// Live sessions against the device simulator through the maker's adapter:
// the events of a window's first connection in order, a refused stream, and
// manual recordings of H.264 and H.265 channels.
#include "CDevsimFixture.h"
#include "CTestDecodeHost.h"
#include "CTestHost.h"
#include "CTestSessionHost.h"
#include "CTestStreams.h"
#include "adapters/ISocketInterFace.h"
#include "adapters/SocketFactory.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"
#include "media/CRealPlaySession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstring>

using namespace std::chrono_literals;

namespace {

constexpr const char *kPassword = "session-pw";

// Channel 0: H.264 640 x 360; channel 1: H.265 320 x 240.
QJsonObject SimConfig()
{
    const QJsonArray channels {
        QJsonObject { { "channel", 0 }, { "main", QJsonObject { { "keyFrameInterval", 10 } } } },
        QJsonObject { { "channel", 1 }, { "codec", "h265" }, { "audio", false },
            { "main",
                QJsonObject { { "width", 320 }, { "height", 240 }, { "frameRate", 10 }, { "keyFrameInterval", 5 } } } },
    };
    const QJsonObject device { { "users",
                                   QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
        { "analogChannels", 2 }, { "channels", channels } };
    return QJsonObject { { "devices", QJsonArray { device } } };
}

class LiveSession : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        std::string error;
        ASSERT_TRUE(m_sim.Start(SimConfig(), &error)) << error;
        m_decodeHost = CTestDecodeHost::Install(0);
        m_pool = CDecodeChannelManager::Instance();
        ASSERT_TRUE(m_pool->init(CDecodeChannelManager::kMaxChannels));
        m_adapter = getSocketInterface(0, 0);
        ASSERT_TRUE(m_adapter);

        const CDevsimFixture::Device &sim = m_sim.Devices().at(0);
        Tesra_DeviceInfo device {};
        device.DeviceID = 1;
        device.DeviceType = 2;
        std::strncpy(device.Name, "Hall", sizeof(device.Name) - 1);
        std::strncpy(device.Address, sim.address.c_str(), sizeof(device.Address) - 1);
        std::strncpy(device.UserName, "admin", sizeof(device.UserName) - 1);
        std::strncpy(device.Password, kPassword, sizeof(device.Password) - 1);
        device.Port = sim.port;
        Tesra_DeviceInfo target = device;
        device.LoginHandle = m_adapter->ConnectDevice(device, &target);
        ASSERT_GT(device.LoginHandle, 0);
        m_host = std::make_shared<CTestSessionHost>();
        m_host->devices[1] = device;
        ISessionHost::Install(m_host);
    }
    void TearDown() override
    {
        ISessionHost::Install(nullptr);
        if (m_adapter && m_host) {
            const Tesra_DeviceInfo &device = m_host->devices[1];
            for (int handle : { device.LoginHandle, device.LoginHandle2, device.LoginHandle3 })
                if (handle > 0)
                    m_adapter->DisconnectDevice(handle);
        }
        m_adapter.reset();
        releaseSocketInterface(0, 0);
        m_pool.reset();
        CDecodeChannelManager::UnInstance();
        CTestDecodeHost::Uninstall();
    }

    // Index in the recorded events of the first (type, subType), or -1.
    int IndexOf(int type, int subType) const
    {
        const std::vector<TestEvent> events = m_host->events.Events();
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].type == type && events[i].subType == subType)
                return int(i);
        return -1;
    }

    CDevsimFixture m_sim;
    std::shared_ptr<CTestDecodeHost> m_decodeHost;
    std::shared_ptr<CDecodeChannelManager> m_pool;
    std::shared_ptr<ISocketInterFace> m_adapter;
    std::shared_ptr<CTestSessionHost> m_host;
};

// The connection is reported first, then the first picture size; a window
// of the upper range opens its own log-in for the stream.
TEST_F(LiveSession, FirstEventsOfAWindowInOrder)
{
    CRealPlaySession session(1, 0, 330);
    ASSERT_TRUE(session.ConnectChannel(0, 330));
    TestEvent size;
    ASSERT_TRUE(PumpUntil(
        [&]() { return m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_RESOLUTION, 0ms, &size); }, 10s));
    EXPECT_EQ(330, size.v[0]);
    EXPECT_EQ(640, size.v[1]);
    EXPECT_EQ(360, size.v[2]);
    const int connected = IndexOf(3, 27);
    ASSERT_GE(connected, 0);
    EXPECT_LT(connected, IndexOf(3, 7));
    TestEvent event;
    ASSERT_TRUE(m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_PROPORTION, 0ms, &event));
    EXPECT_EQ(1, event.v[0]);
    EXPECT_EQ(330, event.v[2]);
    EXPECT_GT(m_host->devices[1].LoginHandle2, 0);
    EXPECT_NE(m_host->devices[1].LoginHandle, m_host->devices[1].LoginHandle2);
    EXPECT_EQ(0, session.DisconnectChannel(0, 0, 0));
}

// A channel the device does not have is refused: a failure event, no
// connection event, the decode channel closed.
TEST_F(LiveSession, RefusedStreamRaisesAFailure)
{
    CRealPlaySession session(1, 9, 4);
    EXPECT_FALSE(session.ConnectChannel(0, 4));
    EXPECT_TRUE(IndexOf(3, 28) >= 0 || IndexOf(3, 29) >= 0);
    EXPECT_EQ(-1, IndexOf(3, 27));
    EXPECT_FALSE(m_pool->getChannel(4)->IsOpened());
}

// Manual recordings: the H.264 channel into a playable AVI of about the
// recorded length, the H.265 channel into ".h265", both in the device's
// channel folder.
TEST_F(LiveSession, ManualRecordingsByEncoding)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    struct Row
    {
        int channel;
        const char *suffix;
    } rows[] = { { 0, ".avi" }, { 1, ".h265" } };
    for (const Row &row : rows) {
        CRealPlaySession session(1, row.channel, 10 + row.channel);
        ASSERT_TRUE(session.ConnectChannel(0, 10 + row.channel));
        ASSERT_TRUE(
            PumpUntil([&]() { return m_host->events.WaitFor(TESRA_EVENT_WINDOW, TESRA_WINDOW_RESOLUTION, 0ms); }, 10s));
        ASSERT_TRUE(session.StartRecord(0, root.path()));
        PumpFor(2s);
        ASSERT_TRUE(session.StopRecord());
        const QString name = session.GetRecordState(CRealPlaySession::RECORD_MANUAL).fileName;
        EXPECT_TRUE(name.endsWith(row.suffix)) << name.toStdString();
        const QString file = QStringLiteral("%1/Ch%2_Hall/%3").arg(root.path()).arg(row.channel + 1).arg(name);
        EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
        if (row.channel == 0) {
            int frames = 0, width = 0, height = 0;
            ASSERT_TRUE(ProbeVideoFile(file.toStdString(), frames, width, height));
            EXPECT_EQ(640, width);
            // About two seconds at the simulator's 25 frames a second.
            EXPECT_GE(frames, 30);
            EXPECT_LE(frames, 70);
        }
        EXPECT_EQ(0, session.DisconnectChannel(0, 0, 0));
        m_host->events.Clear();
    }
}

} // namespace
