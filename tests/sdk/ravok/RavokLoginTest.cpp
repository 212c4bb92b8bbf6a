// Log-in forms, refusals, log-out and lost connections.
#include "CRavokTestBase.h"

#include <cstring>

namespace {

// Reading stops at the field's size, so a text that fills its field without a terminator is still
// read within bounds.
std::string Text(const char *field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

} // namespace

class RavokLoginTest : public CRavokTestBase
{
};

TEST_F(RavokLoginTest, RightPasswordFillsTheInformationRecord)
{
    Ravok_DeviceInfo info;
    // The record starts with 0x5A in its bytes, so a field that the log-in leaves unwritten cannot
    // pass by chance. This matters most for CloudErrorCode, which is expected to come back as an
    // empty text.
    memset(&info, 0x5A, sizeof(info));
    const int handle = Login(1, &info);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(Ravok_GetLastError(), 0);
    EXPECT_EQ(Text(info.SoftWareVersion, 64), "V4.01.R11");
    EXPECT_EQ(Text(info.SerialNo, 64), "SN-TEST-1");
    EXPECT_EQ(Text(info.DeviceModel, 64), "Model-1");
    EXPECT_EQ(info.ChannelNum, 5);
    EXPECT_EQ(info.DigChannel, 2);
    EXPECT_EQ(info.AlarmInPortNum, 4);
    EXPECT_EQ(info.AlarmOutPortNum, 2);
    EXPECT_EQ(info.DeviceType, 3);
    EXPECT_EQ(Text(info.CloudErrorCode, 64), "");
    // The adapter reads these by byte position.
    const auto *raw = reinterpret_cast<const char *>(&info);
    int32_t analog = 0;
    // Offset 288 is 224 + 64, so the number is expected directly behind the 64 bytes of the serial
    // number. Copying the bytes out avoids reading an int through a char pointer.
    memcpy(&analog, raw + 288, 4);
    EXPECT_EQ(analog, 5);
    EXPECT_EQ(Text(raw + 224, 64), "SN-TEST-1");
}

TEST_F(RavokLoginTest, RefusalsGiveTheirErrorCodes)
{
    struct Case
    {
        const char *user;
        const char *password;
        int error;
    } cases[] = {
        { "admin", "wrong", RAVOK_ERR_PASSWORD },
        { "admin", "", RAVOK_ERR_PASSWORD },
        { "nobody", "pw-0-secret", RAVOK_ERR_NO_USER },
        { "viewer", "x", RAVOK_ERR_USER_LOCKED },
    };
    const CDevsimFixture::Device &device = m_sim.Devices()[0];
    for (const Case &c : cases) {
        Ravok_DeviceInfo info;
        int error = 0;
        const int handle
            = Ravok_Login(device.address.c_str(), device.port, c.user, c.password, &info, &error, RAVOK_CONNECT_TCP);
        // A refusal is reported three times, and the three must agree: as the return value in
        // place of a handle, in the error argument, and as the last error.
        EXPECT_EQ(handle, c.error) << c.user;
        EXPECT_EQ(error, c.error) << c.user;
        EXPECT_EQ(Ravok_GetLastError(), c.error) << c.user;
    }
    // The device saw every attempt but never a password.
    const QJsonArray attempts = m_sim.Received(0, "login");
    // One entry for each row of the table. A refused log-in still reaches the device, so the check
    // of the journal's text below has something to search.
    EXPECT_EQ(attempts.size(), 4);
    const QByteArray journal = QJsonDocument(attempts).toJson();
    EXPECT_FALSE(journal.contains("wrong"));
    EXPECT_FALSE(journal.contains("pw-0-secret"));
}

TEST_F(RavokLoginTest, AddressFormsReachTheSameDevice)
{
    const CDevsimFixture::Device &device = m_sim.Devices()[2];
    Ravok_DeviceInfo info;
    int error = 0;
    const std::string hostPort = device.address + ":" + std::to_string(device.port);
    // The port is part of the address text here and the port argument is 0. The serial number read
    // back shows that the right device answered.
    int handle = Ravok_Login(hostPort.c_str(), 0, "admin", Password(2).c_str(), &info, &error, RAVOK_CONNECT_TCP);
    ASSERT_GT(handle, 0) << error;
    EXPECT_EQ(Text(info.SerialNo, 64), "SN-TEST-2");

    // With this connect type the first argument is a serial number, not an address, and neither it
    // nor the port argument says where the device listens.
    handle = Ravok_Login("SN-TEST-2", 0, "admin", Password(2).c_str(), &info, &error, RAVOK_CONNECT_CLOUD_SN);
    ASSERT_GT(handle, 0) << error;
    EXPECT_EQ(Text(info.SerialNo, 64), "SN-TEST-2");

    handle = Ravok_Login("uuid-test-2", 0, "admin", Password(2).c_str(), &info, &error, RAVOK_CONNECT_UUID);
    ASSERT_GT(handle, 0) << error;

    // The directory can also be named as the P2P server.
    Ravok_SetP2PServer(m_sim.DiscoveryList().c_str(), 0);
    // Discovery now points at another loopback port, so the log-in by serial number below has to
    // find the device through the P2P server just set.
    Ravok_SetDiscoveryAddresses("127.0.0.1:9");
    handle = Ravok_Login("SN-TEST-2", 0, "admin", Password(2).c_str(), &info, &error, RAVOK_CONNECT_CLOUD_SN);
    EXPECT_GT(handle, 0) << error;
}

TEST_F(RavokLoginTest, UnreachableTargetsFailAsOffline)
{
    Ravok_DeviceInfo info;
    int error = 0;
    EXPECT_EQ(Ravok_Login("SN-UNKNOWN", 0, "admin", "x", &info, &error, RAVOK_CONNECT_CLOUD_SN), RAVOK_ERR_OFFLINE);
    // A failed cloud log-in must still write this field. The record was never initialised, so the
    // length is taken within the 64 bytes.
    EXPECT_NE(strnlen(info.CloudErrorCode, 64), 0u);
    // The next log-in uses a known serial number and the right password, so its failure comes from
    // this setting alone. Device 0 must still be running at that point, which is why it is dropped
    // only further down.
    Ravok_SetSkipP2P(1);
    EXPECT_EQ(Ravok_Login("SN-TEST-0", 0, "admin", Password(0).c_str(), &info, &error, RAVOK_CONNECT_CLOUD_SN),
        RAVOK_ERR_OFFLINE);
    // Only loopback devices exist for this SDK; nothing is sent elsewhere.
    EXPECT_EQ(Ravok_Login("192.168.1.10", 34567, "admin", "x", &info, &error, RAVOK_CONNECT_TCP), RAVOK_ERR_OFFLINE);
    ASSERT_TRUE(m_sim.Drop(0));
    const CDevsimFixture::Device &device = m_sim.Devices()[0];
    EXPECT_EQ(Ravok_Login(
                  device.address.c_str(), device.port, "admin", Password(0).c_str(), &info, &error, RAVOK_CONNECT_TCP),
        RAVOK_ERR_OFFLINE);
    // A missing address is an error of the caller and has its own code, apart from the offline
    // code that the targets above give.
    EXPECT_EQ(Ravok_Login(nullptr, 1, "admin", "x", &info, &error, RAVOK_CONNECT_TCP), RAVOK_ERR_PARAM);
}

TEST_F(RavokLoginTest, UnansweredLoginTimesOut)
{
    ASSERT_TRUE(m_sim.SetNextSilent(0, "login"));
    // Shortens the wait for this test. It must come before the log-in, as must the request that
    // silences the device's next answer.
    Ravok_SetConnectTime(300, 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Login(0), RAVOK_ERR_TIMEOUT);
    // Only an upper bound is checked: the log-in has to give up within three seconds, however
    // early it does so.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(RavokLoginTest, DroppedDeviceFiresDisconnectWithItsHandle)
{
    CDisconnectRecorder recorder;
    Ravok_Init(&CDisconnectRecorder::Callback, reinterpret_cast<intptr_t>(&recorder));
    // The second session, on device 1, is the control: it must live through the loss of device 0.
    const int kept = Login(1);
    const int handle = Login(0);
    ASSERT_GT(handle, 0);
    ASSERT_GT(kept, 0);

    ASSERT_TRUE(m_sim.Drop(0));
    CDisconnectRecorder::Call call {};
    ASSERT_TRUE(recorder.WaitFor(handle, std::chrono::seconds(5), &call));
    EXPECT_EQ(call.address, m_sim.Devices()[0].address);
    EXPECT_EQ(call.port, m_sim.Devices()[0].port);
    // One notice in all, so the session on device 1 was not reported as lost and the drop was not
    // reported twice.
    EXPECT_EQ(recorder.Count(), 1u);

    // The lost handle answers offline; the other device is untouched.
    char buffer[64];
    int length = 0;
    EXPECT_EQ(Ravok_GetDevConfig(handle, 9, -1, buffer, sizeof(buffer), &length, 1000), RAVOK_ERR_OFFLINE);
    // The same request as the one above with only the handle changed, so the different result
    // comes from the session and not from the arguments.
    EXPECT_GT(Ravok_GetDevConfig(kept, 9, -1, buffer, sizeof(buffer), &length, 1000), 0);

    ASSERT_TRUE(m_sim.Restore(0));
    // A returned device is reached by a new log-in. The test does not expect the old handle to
    // come back to life.
    EXPECT_GT(Login(0), 0);
}

TEST_F(RavokLoginTest, LogoutEndsTheSessionWithoutDisconnectNotice)
{
    CDisconnectRecorder recorder;
    Ravok_Init(&CDisconnectRecorder::Callback, reinterpret_cast<intptr_t>(&recorder));
    const int handle = Login(0);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(Ravok_Logout(handle), 1);
    // The first call ended the session, so the same handle is unknown to the second one, which
    // returns 0.
    EXPECT_EQ(Ravok_Logout(handle), 0);
    char buffer[64];
    int length = 0;
    EXPECT_EQ(Ravok_GetDevConfig(handle, 9, -1, buffer, sizeof(buffer), &length, 1000), RAVOK_ERR_OFFLINE);
    // The log-out frame and this control request race inside the simulator.
    for (int i = 0; i < 500 && m_sim.Received(0, "logout").isEmpty(); ++i) {
        // At most 500 rounds of 20 ms, about ten seconds. If the frame never arrives the loop just
        // ends, and the count below fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Two calls of Ravok_Logout but one frame: the refused second call must not reach the device.
    EXPECT_EQ(m_sim.Received(0, "logout").size(), 1);
    // A grace in which a wrong disconnect notice would come.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(recorder.Count(), 0u);
}
