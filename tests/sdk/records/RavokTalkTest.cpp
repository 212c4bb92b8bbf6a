// Talk with the device and with a channel: the device keeps the packets it
// receives with their heads, refuses a packet whose length disagrees with
// its head, and answers with a G.711 tone.
#include "CRecordsTestBase.h"
#include "platform/G711.h"

#include <thread>

using namespace std::chrono_literals;

namespace {

struct TalkAudio
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> packets;
    std::vector<int> handles;
    std::vector<char> kinds;

    static void Callback(int handle, char *data, int length, char kind, intptr_t user)
    {
        auto *self = reinterpret_cast<TalkAudio *>(user);
        // Told under the lock: a waiter that saw the packet may end this object's life.
        std::lock_guard<std::mutex> lock(self->mutex);
        self->packets.emplace_back(data, data + length);
        self->handles.push_back(handle);
        self->kinds.push_back(kind);
        self->changed.notify_all();
    }
    intptr_t User() { return reinterpret_cast<intptr_t>(this); }
    bool WaitFor(size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return packets.size() >= count; });
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return packets.size();
    }
};

// A talk packet: its head (start code, two format bytes, the payload length) and the payload.
std::vector<char> Packet(uint8_t code, uint8_t format, size_t payload, size_t announced)
{
    std::vector<char> packet(8 + payload, char(0x55));
    const uint8_t head[8] = { 0, 0, 1, code, format, 2, uint8_t(announced & 0xFF), uint8_t((announced >> 8) & 0xFF) };
    std::copy(head, head + 8, packet.begin());
    return packet;
}

class RavokTalkTest : public CRecordsTestBase
{
protected:
    QJsonObject Talk() { return m_sim.Control(QJsonObject { { "cmd", "talk" }, { "device", 0 } }); }
};

} // namespace

TEST_F(RavokTalkTest, PacketsKeepTheirHeadsAndAToneComesBack)
{
    TalkAudio device;
    TalkAudio channel;
    const int deviceTalk = Ravok_StartTalk(m_login, &TalkAudio::Callback, device.User());
    const int channelTalk = Ravok_StartChannelTalk(m_login, 1, &TalkAudio::Callback, channel.User());
    ASSERT_GT(deviceTalk, 0) << Ravok_GetLastError();
    ASSERT_GT(channelTalk, 0) << Ravok_GetLastError();
    // G.711 blocks of 320 bytes to the device, 16-bit blocks shifted by 0x80 to the channel.
    const std::vector<char> alaw = Packet(0xFA, 0x0E, 320, 320);
    const std::vector<char> pcm = Packet(0xF0, 0x07, 640, 640);
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(Ravok_SendTalkData(deviceTalk, alaw.data(), int(alaw.size())), 1);
    }
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(Ravok_SendTalkData(channelTalk, pcm.data(), int(pcm.size())), 1);
    }
    ASSERT_TRUE(WaitUntil([&] { return Talk().value("packets").toInt() == 30; }, 5s));
    const QJsonObject talk = Talk();
    EXPECT_EQ(talk.value("refused").toInt(), 0);
    const QJsonArray kept = talk.value("last").toArray();
    ASSERT_EQ(kept.size(), 30);
    for (int i = 0; i < kept.size(); ++i) {
        const QJsonObject packet = kept.at(i).toObject();
        if (packet.value("channel").toInt() == -1) {
            EXPECT_EQ(packet.value("head").toString(), QStringLiteral("000001fa0e024001"));
            EXPECT_EQ(packet.value("size").toInt(), 328);
        } else {
            EXPECT_EQ(packet.value("channel").toInt(), 1);
            EXPECT_EQ(packet.value("head").toString(), QStringLiteral("000001f007028002"));
            EXPECT_EQ(packet.value("size").toInt(), 648);
        }
    }

    // A second of the device's tone on both: 40 ms A-law packets with their heads.
    ASSERT_TRUE(device.WaitFor(25, 5s));
    ASSERT_TRUE(channel.WaitFor(25, 5s));
    std::vector<int16_t> samples;
    {
        std::lock_guard<std::mutex> lock(device.mutex);
        for (size_t i = 0; i < device.packets.size(); ++i) {
            const std::vector<uint8_t> &packet = device.packets[i];
            ASSERT_EQ(packet.size(), 328u);
            EXPECT_EQ(std::vector<uint8_t>(packet.begin(), packet.begin() + 8),
                (std::vector<uint8_t> { 0, 0, 1, 0xFA, 0x0E, 0x02, 0x40, 0x01 }));
            EXPECT_EQ(device.handles[i], deviceTalk);
            EXPECT_EQ(device.kinds[i], RAVOK_TALK_FROM_DEVICE);
            for (size_t j = 8; j < packet.size(); ++j) {
                samples.push_back(g711ALawDecode(packet[j]));
            }
        }
    }
    // A 1 kHz tone crosses zero 2000 times a second.
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
    }
    const double seconds = double(samples.size()) / 8000.0;
    EXPECT_NEAR(crossings / seconds, 2000.0, 100.0);

    EXPECT_EQ(Ravok_StopTalk(deviceTalk), 1);
    EXPECT_EQ(Ravok_StopTalk(deviceTalk), 0);
    const size_t atStop = device.Count();
    // A grace of several 40 ms packets: one that still came would show.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(device.Count(), atStop);
    EXPECT_EQ(Ravok_SendTalkData(deviceTalk, alaw.data(), int(alaw.size())), 0);
    EXPECT_EQ(Ravok_StopTalk(channelTalk), 1);
    EXPECT_TRUE(WaitUntil([&] { return m_sim.Received(0, "talkEnd").size() == 2; }, 3s));
}

TEST_F(RavokTalkTest, APacketWhoseLengthDisagreesWithItsHeadIsRefused)
{
    TalkAudio audio;
    const int talk = Ravok_StartTalk(m_login, &TalkAudio::Callback, audio.User());
    ASSERT_GT(talk, 0);
    const std::vector<char> good = Packet(0xFA, 0x0E, 320, 320);
    const std::vector<char> shorter = Packet(0xFA, 0x0E, 100, 400); // announces more than it holds
    const std::vector<char> longer = Packet(0xFA, 0x0E, 20, 10);
    const std::vector<char> notHead = Packet(0xEE, 0x0E, 10, 10);
    const char stub[5] = { 0, 0, 1, char(0xFA), 0x0E };
    EXPECT_EQ(Ravok_SendTalkData(talk, shorter.data(), int(shorter.size())), 1);
    EXPECT_EQ(Ravok_SendTalkData(talk, longer.data(), int(longer.size())), 1);
    EXPECT_EQ(Ravok_SendTalkData(talk, notHead.data(), int(notHead.size())), 1);
    EXPECT_EQ(Ravok_SendTalkData(talk, stub, int(sizeof(stub))), 1);
    EXPECT_EQ(Ravok_SendTalkData(talk, good.data(), int(good.size())), 1);
    ASSERT_TRUE(WaitUntil([&] { return Talk().value("packets").toInt() == 1; }, 5s));
    const QJsonObject state = Talk();
    EXPECT_EQ(state.value("refused").toInt(), 4);
    ASSERT_EQ(state.value("last").toArray().size(), 1);
    EXPECT_EQ(state.value("last").toArray().at(0).toObject().value("size").toInt(), 328);
    // The caller's own mistakes stop at the SDK.
    EXPECT_EQ(Ravok_SendTalkData(talk, good.data(), 0), 0);
    EXPECT_EQ(Ravok_SendTalkData(talk + 1, good.data(), int(good.size())), 0);
    EXPECT_EQ(Ravok_StartChannelTalk(m_login, 9, &TalkAudio::Callback, 0), 0);
    EXPECT_EQ(Ravok_GetLastError(), RAVOK_ERR_PARAM);
    EXPECT_EQ(Ravok_StartChannelTalk(m_login, -2, &TalkAudio::Callback, 0), 0);
    EXPECT_EQ(Ravok_StopTalk(talk), 1);
}
