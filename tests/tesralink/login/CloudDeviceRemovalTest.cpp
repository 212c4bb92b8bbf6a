// Devices of a cloud account against the simulator's cloud role, logged in
// through an adapter of the test's own: a removal the cloud has done stays
// done here when the device's log-out does not answer, and the account's
// devices are found by their serial with the zero MAC.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "CFakeAdapter.h"
#include "LoginTestSupport.h"
#include "adapters/SocketFactory.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace {

struct CloudDeviceRemoval : CExportsFixture
{
    std::shared_ptr<CFakeAdapter> fake = std::make_shared<CFakeAdapter>();
    CDevsimFixture devsim;
    std::string server;

    void SetUp() override
    {
        replaceSocketInterface(0, fake);
        const QJsonObject gate { { "serial", "SIMGATE01" }, { "name", "Gate" } };
        const QJsonObject yard { { "serial", "SIMYARD02" }, { "name", "Yard" } };
        const QJsonObject alice { { "name", "alice" }, { "password", "wonder" },
            { "devices", QJsonArray { gate, yard } } };
        std::string error;
        ASSERT_TRUE(devsim.Start(QJsonObject { { "devices", QJsonArray() },
                                     { "cloud", QJsonObject { { "accounts", QJsonArray { alice } } } } },
            &error))
            << error;
        const int port = devsim.Control(QJsonObject { { "cmd", "cloud" } }).value("port").toInt();
        ASSERT_GT(port, 0);
        server = "127.0.0.1:" + std::to_string(port);
        CExportsFixture::SetUp();
        LogIn("alice", "wonder", 1, server.c_str());
    }
    void TearDown() override
    {
        fake->OpenGate();
        fake->OpenLogoutGate();
        CExportsFixture::TearDown();
        replaceSocketInterface(0, nullptr);
    }

    bool InCloud(const QString &serial)
    {
        for (const QJsonValue &a : devsim.Control(QJsonObject { { "cmd", "cloud" } }).value("accounts").toArray()) {
            for (const QJsonValue &d : a.toObject().value("devices").toArray()) {
                if (d.toObject().value("serial").toString() == serial)
                    return true;
            }
        }
        return false;
    }
    static int IdOf(const char *idText)
    {
        Tesra_DeviceInfo record;
        return Tesra_Client_GetDeviceByID(idText, &record) == 1 ? record.DeviceID : 0;
    }
};

} // namespace

TEST_F(CloudDeviceRemoval, ALogOutThatDoesNotAnswerDoesNotKeepADeviceTheCloudDeleted)
{
    const int gate = IdOf("SIMGATE01_000000000000");
    ASSERT_GT(gate, 0);
    fake->SucceedWith(4);
    events.Clear();
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(gate, true), 1);
    ASSERT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == gate
                && e.v[2] >= 1;
        },
        5s));

    fake->CloseLogoutGate();
    EXPECT_EQ(Tesra_Client_RemoveDevice(gate), 0);
    EXPECT_FALSE(InCloud(QStringLiteral("SIMGATE01")));
    Tesra_DeviceInfo record;
    EXPECT_EQ(Tesra_Client_GetDeviceInfo(gate, &record), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
    EXPECT_EQ(IdOf("SIMGATE01_000000000000"), 0);

    // The late log-out changes nothing of the table; the other device stays.
    fake->OpenLogoutGate();
    ASSERT_TRUE(fake->WaitForLogouts(1, 5s));
    ASSERT_TRUE(Eventually([] { return CMessageCenter::Instance()->PendingCount() == 0; }));
    EXPECT_EQ(Tesra_Client_GetDeviceInfo(gate, &record), TESRA_CLIENT_ERROR_DEVICE_NOTEXIST);
    EXPECT_GT(IdOf("SIMYARD02_000000000000"), 0);
    EXPECT_TRUE(InCloud(QStringLiteral("SIMYARD02")));
}

TEST_F(CloudDeviceRemoval, TheAccountsDevicesAreFoundAndRemovedByTheirSerial)
{
    // The cloud's list carries no MAC: the serial with the zero MAC names them.
    const int yard = IdOf("SIMYARD02_000000000000");
    ASSERT_GT(yard, 0);
    EXPECT_EQ(IdOf("SIMYARD02_0a0b0c0d0e0f"), 0);
    // A device the host adds by its serial is found the same way.
    const int dock = Tesra_Client_AddDeviceByID("SIMDOCK03_000000000000", "admin", "pw", 0, "Dock", 0);
    ASSERT_GT(dock, 0);
    EXPECT_TRUE(InCloud(QStringLiteral("SIMDOCK03")));
    EXPECT_EQ(IdOf("SIMDOCK03_000000000000"), dock);
    EXPECT_EQ(Tesra_Client_RemoveDeviceByID("SIMYARD02_000000000000"), 1);
    EXPECT_EQ(IdOf("SIMYARD02_000000000000"), 0);
}
