// Vendor 2's SDK stand-in against the simulator's "hikvision" personality:
// log-in and its errors, a live stream its player decodes, key frames,
// reboot; and what the device answers beyond the SDK's calls (the LAN probe,
// PTZ), spoken on its wire directly.
#include "HCRavok.h"
#include "CDevsimFixture.h"
#include "CPeerRecorder.h"
#include "CWireDiscovery.h"
#include "CWireReader.h"
#include "CWireSession.h"
#include "CWireSocket.h"
#include "CWireWriter.h"
#include "PeerProtocol.h"
#include "PlayCtrl.h"
#include "Ravok.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The device's configuration, the default log-in, the hand-made wire session and the maker's
// log-in share this one value, so a refusal in those places has another cause than a mistyped
// password.
constexpr const char *kHcPassword = "hk-pw";

// The order of the two devices matters: Hik() and the Received(0, ...) calls take the first one.
// The second names no vendor and is there to be left out of this vendor's probe.
QJsonObject HcSimConfig()
{
    // The locked user has a working password, which the log-in test sends, so its refusal must
    // come from the lock.
    const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kHcPassword } },
        QJsonObject { { "name", "guard" }, { "password", "x" }, { "locked", true } } };
    // 250 frames at 25 a second put regular key frames 10 s apart. A second one within the live
    // test's waits is therefore the requested one. The picture size also fixes the bitmap size
    // that test computes.
    const QJsonObject small { { "width", 320 }, { "height", 240 }, { "frameRate", 25 }, { "keyFrameInterval", 250 } };
    // The counts 2, 1, 3 and 5 all differ, so two swapped fields of the device record would show.
    // Sound is on to give the live test something that must stay out of the stream.
    const QJsonObject hik { { "vendor", "hikvision" }, { "serial", "HK-0001" }, { "mac", "02:00:00:00:0a:01" },
        { "name", "gate" }, { "model", "HK-NVR" }, { "users", users }, { "analogChannels", 2 },
        { "digitalChannels", 1 }, { "alarmOutputs", 3 }, { "alarmInputs", 5 },
        { "channelDefaults", QJsonObject { { "main", small }, { "audio", true } } } };
    const QJsonObject maker { { "serial", "MK-0001" }, { "users", users }, { "analogChannels", 1 } };
    return QJsonObject { { "devices", QJsonArray { hik, maker } } };
}

const CWireSession::Dialect kHik
    = { wire::hik::MsgHello, wire::hik::MsgLogin, wire::hik::MsgLogout, wire::hik::MsgKeepAlive };

// Whether an access unit holds a NAL unit of this H.264 type.
bool HasNal(const std::vector<uint8_t> &unit, int type)
{
    // The bound i + 3 keeps the NAL header byte inside the unit and, being an addition, does not
    // wrap for units shorter than three bytes. Looking for three bytes also finds the four-byte
    // start code, whose last three bytes are the same.
    for (size_t i = 0; i + 3 < unit.size(); ++i) {
        // The type is in the low five bits of the header byte: 0x65 gives 5 (key picture) and 0x67
        // gives 7 (sequence parameter set).
        if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1 && (unit[i + 3] & 0x1F) == type) {
            return true;
        }
    }
    return false;
}

bool StartsWithStartCode(const std::vector<uint8_t> &unit)
{
    return (unit.size() > 3 && unit[0] == 0 && unit[1] == 0 && unit[2] == 1)
        || (unit.size() > 4 && unit[0] == 0 && unit[1] == 0 && unit[2] == 0 && unit[3] == 1);
}

// Copies the block into the entry, because the tests read it after the callback has returned. The
// block's type lands in the entry's field a, and user must point to a CPeerRecorder.
void OnData(int handle, uint32_t type, uint8_t *buffer, uint32_t size, void *user)
{
    static_cast<CPeerRecorder *>(user)->Add({ "data", handle, type, size, { buffer, buffer + size } });
}

class HcRavokTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_sim.Start(HcSimConfig(), &error)) << error;
        ASSERT_EQ(NET_DVR_Init(), 1);
    }

    void TearDown() override
    {
        // The SDK goes down first, while its device is still there and m_recorder, which callbacks
        // write to, still exists. One test has cleaned up by itself already, so this can be a
        // second call.
        NET_DVR_Cleanup();
        m_sim.Stop();
    }

    const CDevsimFixture::Device &Hik() const { return m_sim.Devices().at(0); }

    // Writes the device record into m_info on each call, so a later log-in overwrites what an
    // earlier one filled in.
    int Login(const char *user = "admin", const char *password = kHcPassword)
    {
        return NET_DVR_Login_V30(Hik().address.c_str(), Hik().port, user, password, &m_info);
    }

    CDevsimFixture m_sim;
    HCRAVOK_DEVICE_INFO m_info {};
    CPeerRecorder m_recorder;
};

} // namespace

TEST_F(HcRavokTest, LogInFillsTheInformationAndFailuresSetTheVendorsErrors)
{
    const int first = Login();
    ASSERT_EQ(first, 0) << NET_DVR_GetLastError(); // handles count from 0
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(HCRAVOK_ERR_NONE));
    EXPECT_STREQ(m_info.SerialNumber, "HK-0001");
    EXPECT_EQ(m_info.AnalogChannels, 2);
    EXPECT_EQ(m_info.DigitalChannels, 1);
    EXPECT_EQ(m_info.AlarmOutputs, 3);
    EXPECT_EQ(m_info.AlarmInputs, 5);
    EXPECT_EQ(m_info.FirstChannel, 1);
    // Digital channels are numbered after the analog ones: channels 1 and 2 are analog, so the
    // first digital one is 3.
    EXPECT_EQ(m_info.FirstDigitalChannel, 3);
    EXPECT_STREQ(m_info.Model, "HK-NVR");
    EXPECT_EQ(Login(), 1);

    struct Case
    {
        const char *user;
        const char *password;
        uint32_t error;
    };
    for (const Case &c : { Case { "admin", "wrong", HCRAVOK_ERR_PASSWORD }, Case { "nobody", "x", HCRAVOK_ERR_NO_USER },
             Case { "guard", "x", HCRAVOK_ERR_USER_LOCKED } }) {
        // A value the device would not report: reading 0 afterwards shows that the failed call
        // wrote the record, not that it left it alone.
        m_info.AnalogChannels = 99;
        EXPECT_EQ(Login(c.user, c.password), -1) << c.user;
        EXPECT_EQ(NET_DVR_GetLastError(), c.error) << c.user;
        EXPECT_EQ(m_info.AnalogChannels, 0) << "the record is zeroed";
    }
    // The password never crossed the wire: the device journals the user only.
    const QJsonArray logins = m_sim.Received(0, "login");
    // Two good log-ins and three refused ones make five entries. Index 2 is the first refusal, the
    // wrong password, so the order of the cases above matters.
    ASSERT_EQ(logins.size(), 5);
    EXPECT_EQ(logins.at(2).toObject().value("result").toInt(), -11301);

    EXPECT_EQ(NET_DVR_Logout(first), 1);
    // The handle is gone after the first log-out, so the second is a parameter error, not a
    // success.
    EXPECT_EQ(NET_DVR_Logout(first), 0);
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(HCRAVOK_ERR_PARAM));
    // User, password and port are right here and just the address is not the device's, which
    // separates a connection error from the refusals above.
    EXPECT_EQ(NET_DVR_Login_V30("10.0.0.1", Hik().port, "admin", kHcPassword, &m_info), -1);
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(HCRAVOK_ERR_CONNECT));

    NET_DVR_Cleanup();
    EXPECT_EQ(Login(), -1);
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(HCRAVOK_ERR_NOT_INIT));
}

// The stream head first, then whole access units of the H.264 stream from a
// key frame on; PlayCtrl decodes them as the client feeds it.
TEST_F(HcRavokTest, LiveStreamIsAnnexBThatPlayCtrlDecodes)
{
    const int login = Login();
    ASSERT_GE(login, 0);
    const int port = 11;
    // The callback must convert to a plain function pointer, so it captures nothing. The recorder
    // and the player's port reach it together through the one user pointer.
    struct Feed
    {
        CPeerRecorder *recorder;
        int port;
    } feed { &m_recorder, port };
    const auto callback = [](int handle, uint32_t type, uint8_t *buffer, uint32_t size, void *user) {
        auto *f = static_cast<Feed *>(user);
        // The player is fed before the block is recorded. Once the recorder has counted a block,
        // the player has been given it, which the picture request after the waits relies on.
        PlayM4_InputData(f->port, buffer, size);
        OnData(handle, type, buffer, size, f->recorder);
    };
    uint8_t head[HCRAVOK_STREAM_HEAD_SIZE] = {};
    // The player is opened, set to real time and started before the stream exists, so the first
    // blocks find it ready. It starts with a blank head; the stream's own head follows as the
    // first block of data.
    ASSERT_EQ(PlayM4_OpenStream(port, head, sizeof(head), 4096000), 1);
    ASSERT_EQ(PlayM4_SetStreamOpenMode(port, PLAYM4_STREAM_REALTIME), 1);
    ASSERT_EQ(PlayM4_Play(port, 0), 1);

    const HCRAVOK_PREVIEW preview { 1, HCRAVOK_STREAM_MAIN, { 0, 0, 0 } };
    const int stream = NET_DVR_RealPlay_V30(login, &preview, callback, &feed, 0);
    ASSERT_EQ(stream, 0) << NET_DVR_GetLastError();
    ASSERT_TRUE(m_recorder.WaitForCount("data", 30, 10s));
    // Half-way a key-frame request brings one at once (the interval is 10 s).
    EXPECT_EQ(NET_DVR_MakeKeyFrame(login, 1), 1);
    EXPECT_EQ(NET_DVR_MakeKeyFrameSub(login, 1), 1);
    ASSERT_TRUE(m_recorder.WaitFor(
        "data",
        [](const std::vector<CPeerRecorder::Entry> &entries) {
            // The stream opens with one key frame, so two mean that the request brought another.
            // The head block has a different type and is not searched.
            int keys = 0;
            for (const auto &entry : entries) {
                keys += entry.a == HCRAVOK_DATA_STREAM && HasNal(entry.bytes, 5);
            }
            return keys >= 2;
        },
        5s));
    unsigned size = 0;
    std::vector<unsigned char> bmp(1 << 20);
    ASSERT_EQ(PlayM4_GetBMP(port, bmp.data(), unsigned(bmp.size()), &size), 1) << PlayM4_GetLastError(port);
    // A 54-byte bitmap header, then 240 rows of 320 * 3 = 960 bytes: 230,454 in all. 960 is a
    // multiple of four, so the rows need no padding.
    EXPECT_EQ(size, 54u + 320u * 3u * 240u);
    EXPECT_GT(PlayM4_GetPlayedTimeEx(port), 0u);

    EXPECT_EQ(NET_DVR_StopRealPlay(stream), 1);
    const size_t atStop = m_recorder.Count("data");
    // A grace of several frames: one that still came would show.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(m_recorder.Count("data"), atStop) << "data after the stop returned";
    // The player's port closes after the stream has stopped, so no callback can feed a closed
    // port.
    PlayM4_Stop(port);
    PlayM4_CloseStream(port);

    const std::vector<CPeerRecorder::Entry> blocks = m_recorder.Entries("data");
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].a, HCRAVOK_DATA_HEAD);
    EXPECT_EQ(blocks[0].bytes.size(), size_t(HCRAVOK_STREAM_HEAD_SIZE));
    for (size_t i = 1; i < blocks.size(); ++i) {
        ASSERT_EQ(blocks[i].a, HCRAVOK_DATA_STREAM);
        // Annex B, no private heads, no sound.
        ASSERT_TRUE(StartsWithStartCode(blocks[i].bytes)) << i;
    }
    EXPECT_TRUE(HasNal(blocks[1].bytes, 7) && HasNal(blocks[1].bytes, 5))
        << "starts at a key frame with its parameter sets";

    const QJsonArray keyFrames = m_sim.Received(0, "keyFrame");
    // One entry for each of the two requests. The SDK counts channels from 1 and the device's
    // journal from 0; stream 0 is the main one and 1 the sub one.
    ASSERT_EQ(keyFrames.size(), 2);
    EXPECT_EQ(keyFrames.at(0).toObject().value("channel").toInt(), 0);
    EXPECT_EQ(keyFrames.at(0).toObject().value("stream").toInt(), 0);
    EXPECT_EQ(keyFrames.at(1).toObject().value("stream").toInt(), 1);
}

TEST_F(HcRavokTest, StreamsEndWithTheirLogInAndMayStopThemselves)
{
    const int login = Login();
    ASSERT_GE(login, 0);
    // Channels count from 1; there are three.
    const HCRAVOK_PREVIEW none { 4, HCRAVOK_STREAM_MAIN, { 0, 0, 0 } };
    EXPECT_EQ(NET_DVR_RealPlay_V30(login, &none, &OnData, &m_recorder, 0), -1);
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(HCRAVOK_ERR_PARAM));

    struct SelfStop
    {
        CPeerRecorder recorder;
    } stopper;
    const auto stopItself = [](int handle, uint32_t type, uint8_t *buffer, uint32_t size, void *user) {
        auto *self = static_cast<SelfStop *>(user);
        // The count is taken before this block is recorded, so 3 means the fourth call. The stop
        // comes from inside the stream's own callback and must not wait for that callback to end.
        // The fourth block is still recorded below, hence the total of 4 checked later.
        if (self->recorder.Count("data") == 3) {
            self->recorder.Add({ "stopped", handle, NET_DVR_StopRealPlay(handle), 0, {} });
        }
        OnData(handle, type, buffer, size, &self->recorder);
    };
    const HCRAVOK_PREVIEW sub { 2, HCRAVOK_STREAM_SUB, { 0, 0, 0 } };
    const int first = NET_DVR_RealPlay_V30(login, &sub, stopItself, &stopper, 0);
    const int second = NET_DVR_RealPlay_V30(login, &sub, &OnData, &m_recorder, 0);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_TRUE(stopper.recorder.WaitForCount("stopped", 1, 10s));
    EXPECT_EQ(stopper.recorder.Entries("stopped").front().a, 1);
    ASSERT_TRUE(m_recorder.WaitForCount("data", 5, 10s));

    EXPECT_EQ(NET_DVR_Logout(login), 1);
    const size_t atLogout = m_recorder.Count("data");
    // A grace of several frames: one that still came would show.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(m_recorder.Count("data"), atLogout);
    EXPECT_EQ(stopper.recorder.Count("data"), 4u);
    EXPECT_EQ(NET_DVR_StopRealPlay(second), 0) << "the log-out stopped it";
}

// A stream stopped on one thread while its log-in is logged out on another:
// the stop, too, returns only once the stream's callback has returned.
TEST_F(HcRavokTest, AStopDuringTheLogOutWaitsForTheStreamsCallback)
{
    const int login = Login();
    ASSERT_GE(login, 0);
    CCallbackGate gate;
    const auto held
        = [](int, uint32_t, uint8_t *, uint32_t, void *user) { static_cast<CCallbackGate *>(user)->Pass(); };
    const HCRAVOK_PREVIEW sub { 1, HCRAVOK_STREAM_SUB, { 0, 0, 0 } };
    const int stream = NET_DVR_RealPlay_V30(login, &sub, held, &gate, 0);
    ASSERT_GE(stream, 0) << NET_DVR_GetLastError();
    // The result of the stop is not checked: the log-out on the other thread may have ended the
    // stream first, so either answer is right.
    EXPECT_TRUE(StopDuringLogOutWaitsForTheCallback(
        gate, [&] { EXPECT_EQ(NET_DVR_Logout(login), 1); }, [&] { NET_DVR_StopRealPlay(stream); }));
}

TEST_F(HcRavokTest, RebootAnswersThenTheDeviceGoesDown)
{
    const int login = Login();
    ASSERT_GE(login, 0);
    EXPECT_EQ(NET_DVR_RebootDVR(login), 1) << NET_DVR_GetLastError();
    EXPECT_EQ(m_sim.Received(0, "reboot").size(), 1);
    // The device is gone for a while: the log-in no longer reaches it.
    const HCRAVOK_PREVIEW preview { 1, HCRAVOK_STREAM_MAIN, { 0, 0, 0 } };
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    int stream = 0;
    // The device answers the reboot before it goes down, so the first attempts may still open a
    // stream. Those are closed and tried again until one fails or three seconds have passed.
    while ((stream = NET_DVR_RealPlay_V30(login, &preview, &OnData, &m_recorder, 0)) >= 0
        && std::chrono::steady_clock::now() < deadline) {
        NET_DVR_StopRealPlay(stream);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(stream, -1);
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(HCRAVOK_ERR_CONNECT));
}

void OnException(uint32_t type, int login, int handle, void *user)
{
    // The log-in goes into the entry's handle, the notice's type into a and the stream handle into
    // b. A notice about the log-in itself carries -1 there.
    static_cast<CPeerRecorder *>(user)->Add({ "exception", login, type, handle, {} });
}

// A log-in whose device goes away (dropped, or rebooted) is told once through
// the exception notice, with its handle; a log-in logged out is not, and a
// notice cleared is told nothing.
TEST_F(HcRavokTest, ALostLogInIsToldOnceThroughTheExceptionNotice)
{
    ASSERT_EQ(NET_DVR_SetExceptionCallBack(&OnException, &m_recorder), 1);
    const int kept = Login();
    const int ended = Login();
    ASSERT_GE(kept, 0);
    ASSERT_GE(ended, 0);
    EXPECT_EQ(NET_DVR_Logout(ended), 1);
    ASSERT_TRUE(m_sim.Drop(0));
    ASSERT_TRUE(m_recorder.WaitForCount("exception", 1, 10s));
    // Time for a wrong second notice, either a repeat for the kept log-in or one for the log-in
    // that was ended before the drop.
    std::this_thread::sleep_for(500ms);
    const std::vector<CPeerRecorder::Entry> told = m_recorder.Entries("exception");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].handle, kept);
    EXPECT_EQ(told[0].a, HCRAVOK_EXCEPTION_LOGIN_LOST);
    EXPECT_EQ(told[0].b, -1);
    // The handle stays the log-in's until it is logged out.
    const HCRAVOK_PREVIEW preview { 1, HCRAVOK_STREAM_MAIN, { 0, 0, 0 } };
    EXPECT_EQ(NET_DVR_RealPlay_V30(kept, &preview, &OnData, &m_recorder, 0), -1);
    // A connection error and not a parameter error: the SDK still knows the handle, though its
    // device is gone.
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(HCRAVOK_ERR_CONNECT));
    EXPECT_EQ(NET_DVR_Logout(kept), 1);

    // Rebooted: told as well; with the notice cleared, nothing is told.
    ASSERT_TRUE(m_sim.Restore(0));
    const int rebooted = Login();
    ASSERT_GE(rebooted, 0);
    EXPECT_EQ(NET_DVR_RebootDVR(rebooted), 1);
    EXPECT_TRUE(m_recorder.WaitForCount("exception", 2, 10s));
    EXPECT_EQ(m_recorder.Entries("exception").back().handle, rebooted);
    NET_DVR_Logout(rebooted);
    int silent = -1;
    // The log-in is tried first and the time checked after, so a device that is back at once costs
    // no wait. The handle of the attempt that works is kept in silent.
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         (silent = Login()) < 0 && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(200ms); // until it is back
    }
    ASSERT_GE(silent, 0);
    ASSERT_EQ(NET_DVR_SetExceptionCallBack(nullptr, nullptr), 1);
    ASSERT_TRUE(m_sim.Drop(0));
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(m_recorder.Count("exception"), 2u);
}

// The LAN probe of this vendor finds its devices only; PTZ commands (no call
// of the SDK sends them) are recorded; the maker's protocol is hung up on.
TEST_F(HcRavokTest, DeviceAnswersItsProbeAndRecordsPtzOnItsWire)
{
    std::vector<std::vector<uint8_t>> answers;
    ASSERT_TRUE(CWireDiscovery::Probe(CWireDiscovery::ParseList(m_sim.DiscoveryList()), wire::hik::MsgProbe,
        wire::hik::MsgProbeDone, {}, 3000, [&](const std::vector<uint8_t> &answer) { answers.push_back(answer); }));
    // Two devices are running, so a single answer shows that the maker's device ignored this
    // vendor's probe.
    ASSERT_EQ(answers.size(), 1u);
    CWireReader entry(answers.front());
    std::string serial, mac, address, name;
    uint32_t port = 0;
    int32_t channels = 0;
    // The fields must be read in the order they lie in the answer; Ok() is asked once after the
    // last and covers the whole row of reads.
    entry.GetText(serial);
    entry.GetText(mac);
    entry.GetText(address);
    entry.GetU32(port);
    entry.GetI32(channels);
    entry.GetText(name);
    ASSERT_TRUE(entry.Ok());
    EXPECT_EQ(serial, "HK-0001");
    EXPECT_EQ(mac, "02:00:00:00:0a:01");
    EXPECT_EQ(address, Hik().address);
    EXPECT_EQ(port, Hik().port);
    EXPECT_EQ(channels, 3);
    EXPECT_EQ(name, "gate");

    uint32_t ip = 0;
    ASSERT_TRUE(CWireSocket::ParseIpv4(Hik().address, ip));
    auto session = std::make_shared<CWireSession>(0, ip, Hik().port, nullptr, kHik);
    std::vector<uint8_t> info;
    ASSERT_EQ(session->Open(3000, 1, false, wire::PurposeLogin, "admin", kHcPassword, &info), 0);
    EXPECT_EQ(info.size(), sizeof(HCRAVOK_DEVICE_INFO));
    session->Start();
    CWireWriter ptz;
    // Channel 2, command 21 and speed 5 in wire order. The journal below shows channel 1, because
    // it counts from 0.
    ptz.PutI32(2).PutI32(21).PutI32(5).PutI32(0);
    std::vector<uint8_t> answer;
    ASSERT_EQ(session->Request(wire::hik::MsgPtz, ptz.Data(), 3000, answer), 0);
    EXPECT_EQ(CWireReader(answer).I32Or(0), 1);
    session->Close(true);
    const QJsonArray received = m_sim.Received(0, "ptz");
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).toObject().value("channel").toInt(), 1);
    EXPECT_EQ(received.at(0).toObject().value("command").toInt(), 21);
    EXPECT_EQ(received.at(0).toObject().value("speed").toInt(), 5);

    ASSERT_EQ(Ravok_Init(nullptr, 0), 1);
    Ravok_DeviceInfo makerInfo;
    int error = 0;
    // The credentials and the port are right, so the maker's log-in fails over the protocol alone.
    // The device journals that one connection as "other".
    EXPECT_LT(
        Ravok_Login(Hik().address.c_str(), Hik().port, "admin", kHcPassword, &makerInfo, &error, RAVOK_CONNECT_TCP), 0);
    Ravok_Cleanup();
    EXPECT_EQ(m_sim.Received(0, "other").size(), 1);
}
