// The simulator's devices with a role: a decoder with its two accounts and
// channel counts, a camera that starts switched off, the lighting
// controller's refusals, and a role it does not know.
#include "CDevsimFixture.h"
#include "Ravok.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Gives each test a fresh simulator and an initialised SDK. The tests address devices by their
// place in the list: 0 is the decoder, 1 the camera that starts offline and 2 the lighting
// controller. Reordering the list means changing those indexes too.
class DevsimRolesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QJsonArray devices { QJsonObject { { "role", "decoder" } },
            QJsonObject { { "analogChannels", 1 }, { "deviceType", 2 }, { "offline", true } },
            QJsonObject { { "role", "lighting" } } };
        std::string error;
        ASSERT_TRUE(m_sim.Start(QJsonObject { { "devices", devices } }, &error)) << error;
        ASSERT_EQ(Ravok_Init(nullptr, 0), 1);
    }
    void TearDown() override
    {
        // The SDK is shut down while the devices are still running, so no login outlives its
        // simulator.
        Ravok_Cleanup();
        m_sim.Stop();
    }
    int Login(int index, const char *user, Ravok_DeviceInfo *info, int *error)
    {
        const CDevsimFixture::Device &d = m_sim.Devices().at(size_t(index));
        // Every login here uses an empty password. A handle above 0 means success, and the error
        // code goes to the caller for the failure message.
        return Ravok_Login(d.address.c_str(), d.port, user, "", info, error, RAVOK_CONNECT_TCP);
    }

    CDevsimFixture m_sim;
};

} // namespace

TEST_F(DevsimRolesTest, TheDecoderTakesBothAccountsAtOnceWithItsChannels)
{
    Ravok_DeviceInfo info {};
    int error = 0;
    const int first = Login(0, "admin", &info, &error);
    ASSERT_GT(first, 0) << error;
    EXPECT_EQ(info.DeviceType, 3);
    EXPECT_EQ(info.ChannelNum, 2);
    EXPECT_EQ(info.DigChannel, 14);
    // The first login is still open here, which is the point of the check: the second account must
    // not be refused because of it.
    const int second = Login(0, "wall", &info, &error);
    EXPECT_GT(second, 0) << error;
    Ravok_Logout(second);
    Ravok_Logout(first);
}

TEST_F(DevsimRolesTest, AnOfflineCameraAnswersOnlyOnceRestored)
{
    Ravok_DeviceInfo info {};
    int error = 0;
    // The refused login comes first to show that the camera really starts offline; without it, the
    // success after Restore would prove nothing.
    EXPECT_LE(Login(1, "admin", &info, &error), 0);
    ASSERT_TRUE(m_sim.Restore(1));
    const int handle = Login(1, "admin", &info, &error);
    EXPECT_GT(handle, 0) << error;
    Ravok_Logout(handle);
}

TEST_F(DevsimRolesTest, TheLightingControllerRefusesWhatItCannotTake)
{
    Ravok_DeviceInfo info {};
    int error = 0;
    const int handle = Login(2, "admin", &info, &error);
    ASSERT_GT(handle, 0) << error;
    // The buffer is exactly as large as the record, so the call further down that offers 100 bytes
    // for the same record must fail.
    std::vector<char> all(516, 0);
    int length = 0;
    ASSERT_GT(Ravok_GetDevConfig(handle, 308, -1, all.data(), int(all.size()), &length, 5000), 0);
    EXPECT_EQ(length, 516);
    EXPECT_EQ(std::string(all.data() + 64, 3), "105");
    // A short buffer, a channel outside -1 to 3 and a short record.
    EXPECT_LT(Ravok_GetDevConfig(handle, 308, -1, all.data(), 100, &length, 5000), 0);
    // The change goes into a copy, because the untouched record is needed for the comparison at
    // the end. The copy keeps its full length, so channel 4, one past the highest allowed, is the
    // only difference from the record just read.
    std::vector<char> bad = all;
    const int32_t channel = 4;
    std::memcpy(bad.data() + 96, &channel, 4);
    EXPECT_LT(Ravok_SetDevConfig(handle, 308, -1, bad.data(), int(bad.size()), 5000), 0);
    EXPECT_LT(Ravok_SetDevConfig(handle, 308, -1, all.data(), 100, 5000), 0);
    std::vector<char> after(516, 0);
    ASSERT_GT(Ravok_GetDevConfig(handle, 308, -1, after.data(), int(after.size()), &length, 5000), 0);
    // Reads the record again to show that the refused writes changed nothing in bytes 104 to 487.
    // Bytes outside that range are not compared.
    EXPECT_EQ(std::memcmp(after.data() + 104, all.data() + 104, 384), 0);
    // Sensors take numbers only.
    EXPECT_FALSE(
        m_sim.Control(QJsonObject { { "cmd", "sensors" }, { "device", 2 }, { "temp1", "warm" } }).value("ok").toBool());
    // The value is a proper number this time, but device 0 is the decoder, so the request must be
    // refused because of the device.
    EXPECT_FALSE(
        m_sim.Control(QJsonObject { { "cmd", "sensors" }, { "device", 0 }, { "temp1", 20 } }).value("ok").toBool());
    Ravok_Logout(handle);
}

// Runs without the fixture, whose SetUp demands a simulator that starts. The program is run
// directly, so both its exit status and its message can be checked.
TEST(DevsimRoles, AnUnknownRoleStopsTheStart)
{
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("roles.json")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"devices": [{"role": "toaster"}]})");
    // Closing flushes the text to disk before the other process reads it. The temporary directory
    // removes itself when the test ends, so it has to live until the program has finished.
    config.close();
    const std::string command
        = "'" + CDevsimFixture::DevsimPath() + "' --free-ports --config '" + config.fileName().toStdString() + "' 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[512];
    for (size_t n = 0; (n = fread(chunk, 1, sizeof(chunk), pipe)) > 0;)
        output.append(chunk, n);
    const int status = pclose(pipe);
    // A crash by signal does not pass: the program must exit by itself with a status other than 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    EXPECT_NE(output.find("unknown role toaster"), std::string::npos) << output;
}
