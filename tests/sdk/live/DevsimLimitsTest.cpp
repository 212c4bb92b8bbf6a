// The simulator under hostile and heavy load: whatever a peer sends, logged in
// or not, its memory stays bounded (measured as its resident size through
// /proc), and a normal client still logs in and plays afterwards.
#include "CDevsimFixture.h"
#include "CLiveCollector.h"
#include "CWireAuth.h"
#include "CWireFrame.h"
#include "CWireInbox.h"
#include "CWireReader.h"
#include "CWireSocket.h"
#include "CWireWriter.h"
#include "Ravok.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr const char *kPassword = "limits-pw";
constexpr long kMiB = 1024;
// Long enough for a sanitizer build on a busy machine; a device that never
// answers fails the test all the same.
constexpr int kAnswerWaitMs = 30000;

// Under a sanitizer freed memory waits in its quarantine and every block has
// its shadow, so the simulator's resident size says nothing about what it keeps.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSizesTell = false;
#else
constexpr bool kSizesTell = true;
#endif

struct Limits
{
    int maxConnections = 10;
    int loginTimeoutMs = 10000;
    int frameTimeoutMs = 10000;
    int logEntries = 0; // entries the device log starts with
};

QJsonObject SimConfig(const Limits &limits)
{
    QJsonArray log;
    for (int i = 0; i < limits.logEntries; ++i) {
        log.append(QJsonObject { { "type", "LogIn" }, { "text", "admin,Network" }, { "time", "2024-01-01 08:00:00" } });
    }
    const QJsonObject device {
        { "log", log },
        { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } },
        { "analogChannels", 1 },
        { "channels", QJsonArray { QJsonObject { { "channel", 0 }, { "audio", false } } } },
        { "lan", QJsonObject { { "maxConnections", limits.maxConnections } } },
        { "limits",
            QJsonObject { { "loginTimeoutMs", limits.loginTimeoutMs }, { "frameTimeoutMs", limits.frameTimeoutMs } } },
    };
    return QJsonObject { { "devices", QJsonArray { device } } };
}

// One connection speaking the device protocol by hand.
class RawLink
{
public:
    ~RawLink() { CWireSocket::Close(m_fd); }

    // receiveBuffer: a small one makes the peer's answers pile up at the device.
    bool Connect(const CDevsimFixture::Device &device, int receiveBuffer = 0)
    {
        uint32_t address = 0;
        if (!CWireSocket::ParseIpv4(device.address, address)) {
            return false;
        }
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) {
            setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        }
        sockaddr_in target {};
        target.sin_family = AF_INET;
        target.sin_port = htons(device.port);
        target.sin_addr.s_addr = htonl(address);
        return m_fd >= 0 && connect(m_fd, reinterpret_cast<sockaddr *>(&target), sizeof(target)) == 0;
    }

    bool Send(uint16_t type, const std::vector<uint8_t> &payload, int waitMs = 3000)
    {
        wire::WireHeader header;
        header.type = type;
        header.seq = ++m_seq;
        return CWireSocket::SendFrame(m_fd, header, payload, waitMs);
    }

    // Reads the next frame's payload.
    bool Receive(std::vector<uint8_t> &payload)
    {
        wire::WireHeader header;
        return CWireSocket::ReadFrame(m_fd, m_inbox, header, payload, kAnswerWaitMs);
    }

    // Sends a request and reads its answer's payload.
    bool Request(uint16_t type, const std::vector<uint8_t> &payload, std::vector<uint8_t> &answer)
    {
        wire::WireHeader header;
        return Send(type, payload) && CWireSocket::ReadFrame(m_fd, m_inbox, header, answer, kAnswerWaitMs)
            && header.seq == m_seq;
    }

    bool Hello()
    {
        CWireWriter hello;
        hello.PutU32(wire::kProtocolVersion).PutU8(1).PutI32(wire::PurposeLogin);
        std::vector<uint8_t> answer;
        int32_t result = 0;
        if (!Request(wire::MsgHello, hello.Data(), answer)) {
            return false;
        }
        CWireReader reader(answer);
        return reader.GetI32(result) && reader.GetBytes(m_nonce) && result > 0;
    }

    bool Login()
    {
        if (!Hello()) {
            return false;
        }
        CWireWriter login;
        const std::vector<uint8_t> proof = CWireAuth::LoginProof(kPassword, m_nonce, "admin");
        login.PutText("admin").PutBytes(proof.data(), proof.size());
        std::vector<uint8_t> answer;
        int32_t result = 0;
        return Request(wire::MsgLogin, login.Data(), answer) && CWireReader(answer).GetI32(result) && result > 0;
    }

    // Whether the device closed the connection within the wait (what arrives
    // meanwhile is read and dropped).
    bool ClosedWithin(std::chrono::milliseconds wait)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        std::vector<uint8_t> drop;
        while (std::chrono::steady_clock::now() < deadline) {
            drop.clear();
            if (CWireSocket::ReadSome(m_fd, drop, 50) < 0) {
                return true;
            }
        }
        return false;
    }

    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
    uint32_t m_seq = 0;
    CWireInbox m_inbox;
    std::vector<uint8_t> m_nonce;
};

// Polls until done holds; whether it did in time.
bool WaitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::vector<uint8_t> JsonSet(const std::string &name, const std::string &text)
{
    CWireWriter out;
    out.PutText(name).PutI32(1040).PutI32(-1).PutText(text);
    return out.Take();
}

class DevsimLimitsTest : public ::testing::Test
{
protected:
    void Start(const Limits &limits = Limits())
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(SimConfig(limits), &error)) << error;
        ASSERT_EQ(Ravok_Init(nullptr, 0), 1);
        Ravok_SetConnectTime(3000, 1);
        m_device = m_sim.Devices().at(0);
        // Its size is taken once it has answered a first request: from then
        // on an idle simulator holds still.
        ASSERT_TRUE(m_sim.Control(QJsonObject { { "cmd", "list" } }).value("ok").toBool());
        m_before = m_sim.ResidentKiB();
        ASSERT_GT(m_before, 0);
    }

    void TearDown() override
    {
        Ravok_Cleanup();
        m_sim.Stop();
    }

    long GrowthKiB() const { return m_sim.ResidentKiB() - m_before; }
    // The growth is below the bound, where sizes tell.
    ::testing::AssertionResult GrewLessThan(long growthKiB, long boundKiB) const
    {
        if (!kSizesTell || growthKiB < boundKiB) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "grew " << growthKiB << " KiB, bound " << boundKiB << " KiB";
    }

    // A client of the SDK logs in and receives its live sub stream.
    ::testing::AssertionResult LogsInAndPlays()
    {
        Ravok_DeviceInfo info;
        int error = 0;
        const int login = Ravok_Login(
            m_device.address.c_str(), m_device.port, "admin", kPassword, &info, &error, RAVOK_CONNECT_TCP);
        if (login <= 0) {
            return ::testing::AssertionFailure() << "log-in failed: " << login;
        }
        Ravok_ClientInfo request { 0, RAVOK_STREAM_SUB, { 0, 0, 0 } };
        const int stream = Ravok_RealPlay(login, &request);
        CLiveCollector collector;
        const bool played = stream > 0
            && Ravok_SetRealDataCallBack(stream, &CLiveCollector::Callback, collector.User()) == 1
            && collector.WaitForCount(10, 10s);
        if (stream > 0) {
            Ravok_StopRealPlay(stream);
        }
        Ravok_Logout(login);
        if (!played) {
            return ::testing::AssertionFailure() << "no live stream: " << stream << ", " << collector.Count();
        }
        return ::testing::AssertionSuccess();
    }

    bool WaitForNoLinks()
    {
        return WaitUntil(
            [&] {
                const QJsonArray devices = m_sim.Control(QJsonObject { { "cmd", "list" } }).value("devices").toArray();
                return !devices.isEmpty() && devices[0].toObject().value("links").toInt(-1) == 0;
            },
            10s);
    }

    CDevsimFixture m_sim;
    CDevsimFixture::Device m_device;
    long m_before = 0;
};

} // namespace

TEST_F(DevsimLimitsTest, HugeFieldsFromALoggedInPeerLeaveTheSimulatorSmall)
{
    Start();
    RawLink peer;
    ASSERT_TRUE(peer.Connect(m_device));
    ASSERT_TRUE(peer.Login());
    const std::string longName(4 * 1024 * 1024, 'N');
    const std::string longValue = "\"" + std::string(2 * 1024 * 1024, 'v') + "\"";
    const std::vector<uint8_t> longRecord(4 * 1024 * 1024, 0xAB);
    std::vector<uint8_t> answer;
    for (int i = 0; i < 8; ++i) {
        // Named configurations with long names, long values, and long numbered records.
        ASSERT_TRUE(peer.Request(wire::MsgJsonSet, JsonSet(longName + std::to_string(i), "1"), answer));
        ASSERT_TRUE(peer.Request(wire::MsgJsonSet, JsonSet("Long." + std::to_string(i), longValue), answer));
        CWireWriter record;
        record.PutI32(1000 + i).PutI32(-1).PutBytes(longRecord.data(), longRecord.size());
        ASSERT_TRUE(peer.Request(wire::MsgSetConfig, record.Data(), answer));
    }
    EXPECT_TRUE(GrewLessThan(GrowthKiB(), 96 * kMiB));
    // What the journal shows of them is short.
    const QJsonArray journal = m_sim.Received(0);
    EXPECT_LT(QJsonDocument(journal).toJson().size(), 1024 * 1024);
    EXPECT_TRUE(LogsInAndPlays());
}

TEST_F(DevsimLimitsTest, PeersNotLoggedInCannotPinMemoryOrConnections)
{
    Limits limits;
    limits.maxConnections = 4;
    limits.loginTimeoutMs = 1500;
    Start(limits);
    // Sixty connections that announce 16 MiB frames and send half of each.
    {
        std::vector<std::unique_ptr<RawLink>> peers;
        const std::vector<uint8_t> half(8 * 1024 * 1024, 0x11);
        for (int i = 0; i < 60; ++i) {
            auto peer = std::make_unique<RawLink>();
            if (!peer->Connect(m_device)) {
                continue;
            }
            // A head announcing the protocol's largest payload, 16 MiB.
            wire::WireHeader header;
            header.type = wire::MsgJsonSet;
            std::vector<uint8_t> head = CWireFrame::Encode(header, nullptr, 0);
            head[23] = 1;
            if (CWireSocket::SendAll(peer->Fd(), head.data(), head.size(), 1000)) {
                CWireSocket::SendAll(peer->Fd(), half.data(), half.size(), 1000);
            }
            peers.push_back(std::move(peer));
        }
        EXPECT_TRUE(GrewLessThan(GrowthKiB(), 64 * kMiB));
    }
    ASSERT_TRUE(WaitForNoLinks());

    // Idle connections take the device's places until the log-in time-out.
    std::vector<std::unique_ptr<RawLink>> idle;
    for (int i = 0; i < limits.maxConnections; ++i) {
        idle.push_back(std::make_unique<RawLink>());
        ASSERT_TRUE(idle.back()->Connect(m_device));
    }
    RawLink oneTooMany;
    ASSERT_TRUE(oneTooMany.Connect(m_device));
    EXPECT_TRUE(oneTooMany.ClosedWithin(1s));
    for (auto &peer : idle) {
        EXPECT_TRUE(peer->ClosedWithin(5s));
    }
    EXPECT_TRUE(LogsInAndPlays());
}

TEST_F(DevsimLimitsTest, FramesTooLongOrTooSlowCloseTheirConnection)
{
    Limits limits;
    limits.frameTimeoutMs = 800;
    Start(limits);

    // Before log-in, a frame announcing more than a small request is refused at its head.
    RawLink stranger;
    ASSERT_TRUE(stranger.Connect(m_device));
    ASSERT_TRUE(stranger.Hello());
    std::vector<uint8_t> large(64 * 1024 + 1, 0x20);
    ASSERT_TRUE(stranger.Send(wire::MsgNoLoginJsonSet, large));
    EXPECT_TRUE(stranger.ClosedWithin(2s));

    // Logged in, a frame may be long, but it must come whole in time.
    RawLink slow;
    ASSERT_TRUE(slow.Connect(m_device));
    ASSERT_TRUE(slow.Login());
    wire::WireHeader header;
    header.type = wire::MsgSetConfig;
    std::vector<uint8_t> frame = CWireFrame::Encode(header, std::vector<uint8_t>(1024 * 1024, 0x33));
    frame.resize(wire::kHeaderSize + 1000);
    ASSERT_TRUE(CWireSocket::SendAll(slow.Fd(), frame.data(), frame.size(), 1000));
    EXPECT_TRUE(slow.ClosedWithin(5s));
    EXPECT_TRUE(LogsInAndPlays());
}

TEST_F(DevsimLimitsTest, AClientThatReadsNoAnswersIsClosedWhileOthersAreServed)
{
    Start();
    RawLink flooder;
    ASSERT_TRUE(flooder.Connect(m_device, 16 * 1024));
    ASSERT_TRUE(flooder.Login());
    std::vector<uint8_t> batch;
    for (uint32_t i = 0; i < 4096; ++i) {
        wire::WireHeader header;
        header.type = wire::MsgKeepAlive;
        header.seq = 1000 + i;
        const std::vector<uint8_t> frame = CWireFrame::Encode(header, nullptr, 0);
        batch.insert(batch.end(), frame.begin(), frame.end());
    }
    // Keep-alives without end, never reading an answer, on a thread of their own.
    std::atomic<bool> stop { false };
    std::atomic<size_t> sent { 0 };
    std::atomic<bool> refused { false };
    std::thread flood([&] {
        while (!stop && sent < 256u * 1024 * 1024) {
            if (!CWireSocket::SendAll(flooder.Fd(), batch.data(), batch.size(), 5000)) {
                refused = true;
                return;
            }
            sent += batch.size();
        }
    });
    // Served while the flood is under way.
    EXPECT_TRUE(WaitUntil([&] { return sent >= 4 * batch.size() || refused; }, 15s));
    EXPECT_TRUE(LogsInAndPlays());
    // The flood ends when the device closes the connection, long before the 256 MiB.
    WaitUntil([&] { return refused || sent >= 256u * 1024 * 1024; }, 20s);
    stop = true;
    flood.join();
    EXPECT_TRUE(refused) << sent << " bytes sent";
    EXPECT_TRUE(GrewLessThan(GrowthKiB(), 64 * kMiB));
}

TEST_F(DevsimLimitsTest, DropAndRestoreCyclesWithLogInsLeaveTheSimulatorFlat)
{
    // The device log starts full; the journal fills in the first round.
    Limits limits;
    limits.logEntries = 4096;
    Start(limits);
    auto cycles = [&](int count) {
        for (int i = 0; i < count; ++i) {
            RawLink client;
            if (!m_sim.Drop(0) || !m_sim.Restore(0) || !client.Connect(m_device) || !client.Login()) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(cycles(1500));
    // From then on, devices that go and come back with clients logging in again grow nothing.
    const long full = m_sim.ResidentKiB();
    ASSERT_TRUE(cycles(1500));
    EXPECT_TRUE(GrewLessThan(m_sim.ResidentKiB() - full, 128));
    EXPECT_TRUE(LogsInAndPlays());
}
