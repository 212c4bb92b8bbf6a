// Address changes without log-in through the C interface against the
// simulator: the device takes the change at its MAC, moves to its new
// loopback address, and the library logs it in there. The local interface
// is the test's; a "ping" is a connection to the simulator's port, so a
// stale address is silent while the whole loopback network answers pings.
#include "CDevsimFixture.h"
#include "CExportsFixture.h"
#include "LoginTestSupport.h"
#include "core/CMessageCenter.h"
#include "modules/CLogicMdl.h"
#include "modules/CLoginDeviceMdl.h"
#include "util/CLocalInterface.h"
#include "util/HostPing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Each test runs the library against one simulated device. Device records are reached by the id
// from AddAndLogIn, LAN results by idText, which SetUp puts together from the serial number and
// MAC. The probe and interface overrides are global, so TearDown has to remove them.
struct AddressChangeRoad : CExportsFixture
{
    CDevsimFixture sim;
    CDevsimFixture::Device device;
    std::string idText;

    void SetUp() override
    {
        // The device knows this one account, so the password "wrong" in a later test is sure to be
        // refused.
        const QJsonObject simDevice { { "users",
            QJsonArray { QJsonObject { { "name", "operator" }, { "password", "pw1" } } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { simDevice } } }, &error)) << error;
        device = sim.Devices().at(0);
        // A local copy lets the probe capture the plain number and not the fixture.
        const uint16_t port = device.port;
        setPingHostProbe([port](const char *address, int timeoutMs) {
            QTcpSocket socket;
            socket.connectToHost(QString::fromUtf8(address), port);
            // A longer timeout is cut to 500 ms: 3000 becomes 500, while 200 stays 200. Addresses
            // that stay silent then cost little when several are tried.
            return socket.waitForConnected(std::min(timeoutMs, 500));
        });
        CLocalInterface::SetOverride([](LocalInterfaceInfo *out) {
            out->mac = "02:cc:00:00:00:01";
            out->address = "127.0.0.1";
            out->mask = "255.0.0.0";
            return true;
        });
        CExportsFixture::SetUp();
        WriteAppConfig(
            QStringLiteral("\n[LanSearch]\nDiscoveryAddresses=%1\n").arg(QString::fromStdString(sim.DiscoveryList())));
        // The maker's adapter reads its discovery addresses when it starts.
        Restart();
        LogIn("admin", "quast");
        std::vector<Tesra_LanDeviceInfo> found(8);
        // Goes in as the room in the list and comes back as the number of devices found, which
        // bounds the loop below.
        int count = int(found.size());
        Tesra_Client_SearchDevice(found.data(), &count, true, 3000, 0);
        for (int i = 0; i < count; ++i) {
            // Serial number, underscore and MAC form the key by which the LAN functions look up a
            // search result.
            if (device.serial == found[size_t(i)].SerialNo)
                idText = device.serial + "_" + found[size_t(i)].MAC;
        }
        ASSERT_FALSE(idText.empty()) << "the LAN search found the device";
    }
    void TearDown() override
    {
        // The library goes down first, while its device and the replaced probe are still there.
        // The overrides are removed last so that no running part falls back to the real network.
        CExportsFixture::TearDown();
        sim.Stop();
        CLocalInterface::SetOverride(nullptr);
        setPingHostProbe(nullptr);
    }

    // Added from the LAN result (serial and MAC), logged in.
    int AddAndLogIn()
    {
        const int id
            = Tesra_Client_AddDeviceByIP(device.address.c_str(), device.port, "operator", "pw1", 0, "Sim0", 0, 0, 2, 1);
        // These are EXPECTs because a function that returns a value cannot use ASSERT.
        EXPECT_GT(id, 0);
        EXPECT_EQ(Tesra_Client_DeviceLoginOrLogout(id, true), 1);
        EXPECT_TRUE(LoggedInAt(id, device.address));
        return id;
    }
    // The library's record is at the address, logged in, and the simulated
    // device listens there with a link open.
    bool LoggedInAt(int id, const std::string &address)
    {
        // Both sides must agree. After a move the library's record may show the new address before
        // the link is up, so the record alone does not prove a log-in; the simulator has to report
        // the same address and at least one link.
        return Eventually(
            [&] {
                Tesra_DeviceInfo record;
                std::memset(&record, 0, sizeof(record));
                if (Tesra_Client_GetDeviceInfo(id, &record) != 1 || record.LoginHandle <= 0
                    || address != record.Address)
                    return false;
                const QJsonArray devices = sim.Control(QJsonObject { { "cmd", "list" } }).value("devices").toArray();
                const QJsonObject simDevice = devices.isEmpty() ? QJsonObject() : devices[0].toObject();
                return simDevice.value("address").toString().toStdString() == address
                    && simDevice.value("links").toInt() > 0;
            },
            20s);
    }
    // The list grows over a test and is not cleared, so index 0 is the first change sent.
    QJsonArray Changes() { return sim.Received(0, "netConfig"); }
};

} // namespace

TEST_F(AddressChangeRoad, LanResultMovesAndTheLibraryFollows)
{
    EXPECT_EQ(Tesra_Client_ModifyIPWithoutLogin(
                  "NOSUCH_02:00:00:00:99:99", "127.0.0.61", 0, "255.0.0.0", "127.0.0.1", "operator", "pw1"),
        0);
    EXPECT_TRUE(Changes().isEmpty()) << "nothing is sent for a device the search did not find";

    const int id = AddAndLogIn();
    EXPECT_GT(
        Tesra_Client_ModifyIPWithoutLogin(idText.c_str(), "127.0.0.61", 0, "255.0.0.0", "127.0.0.1", "operator", "pw1"),
        0);
    const QJsonArray changes = Changes();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].toObject().value("address").toString(), "127.0.0.61");
    EXPECT_EQ(changes[0].toObject().value("user").toString(), "operator");
    EXPECT_EQ(changes[0].toObject().value("localMac").toString(), "02:cc:00:00:00:01");
    EXPECT_EQ(changes[0].toObject().value("result").toInt(), 1);
    // The device dropped its links when it moved; the library logs in anew.
    EXPECT_TRUE(LoggedInAt(id, "127.0.0.61"));
}

TEST_F(AddressChangeRoad, KnownDeviceIsMovedAndLoggedInThere)
{
    const int id = AddAndLogIn();
    Tesra_ModifyIPInfo request;
    std::memset(&request, 0, sizeof(request));
    // The request starts from the complete search result, and the lines below change just the
    // address fields and the account.
    ASSERT_EQ(Tesra_Client_GetLanDeviceInfo(idText.c_str(), &request.lanDevInfo), 1);
    std::strcpy(request.lanDevInfo.IP, "127.0.0.62");
    std::strcpy(request.lanDevInfo.Submask, "255.0.0.0");
    std::strcpy(request.lanDevInfo.Gateway, "127.0.0.1");
    std::strcpy(request.userName, "operator");
    std::strcpy(request.password, "wrong");
    // The call returns 1 even with a wrong password, since it only starts the change. The outcome
    // comes as an event with the device id in v[0] and the result in v[2], negative for a refusal
    // and 1 for success.
    ASSERT_EQ(Tesra_Client_ModifyDeviceIP(id, &request), 1);
    TestEvent refused;
    ASSERT_TRUE(events.WaitFor(
        [&](const TestEvent &e) { return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_ADDRESS_CHANGED; },
        10s, &refused));
    EXPECT_EQ(refused.v[0], id);
    EXPECT_LT(refused.v[2], 0);

    // Drops the refusal so that the next wait sees new events.
    events.Clear();
    std::strcpy(request.password, "pw1");
    ASSERT_EQ(Tesra_Client_ModifyDeviceIP(id, &request), 1);
    EXPECT_TRUE(events.WaitFor(
        [&](const TestEvent &e) {
            return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_ADDRESS_CHANGED && e.v[0] == id
                && e.v[2] == 1;
        },
        10s));
    EXPECT_TRUE(LoggedInAt(id, "127.0.0.62"));
    // Searches the text of all recorded changes, so the password must not show up in any field.
    EXPECT_FALSE(QJsonDocument(Changes()).toJson().contains("pw1"));
}

TEST_F(AddressChangeRoad, AutomaticStepMovesAnUnreachableDeviceWithItsOwnAccount)
{
    const int id = AddAndLogIn();
    ASSERT_EQ(Tesra_Client_EnableAutoModDeviceIP(1), 1);
    // The stored address goes stale: nothing listens there.
    Tesra_DeviceInfo record;
    ASSERT_EQ(Tesra_Client_GetDeviceInfo(id, &record), 1);
    // Only the address is altered in the record read back, so the edit keeps the device's account
    // and other settings. Note that the edit reports success as 0, unlike the calls around it.
    std::strcpy(record.Address, "127.0.0.63");
    ASSERT_EQ(Tesra_Client_EditDevice(id, &record), 0);

    ASSERT_TRUE(Eventually([&] { return !Changes().isEmpty(); }, 20s));
    const QJsonObject change = Changes()[0].toObject();
    // No account is passed in this test, so the name must come from the stored device record.
    EXPECT_EQ(change.value("user").toString(), "operator");
    EXPECT_EQ(change.value("result").toInt(), 1);
    EXPECT_EQ(change.value("mask").toString(), "255.0.0.0");
    EXPECT_EQ(change.value("gateway").toString(), "127.0.0.1");
    const std::string moved = change.value("address").toString().toStdString();
    EXPECT_EQ(moved, "127.0.0.11") << "the first address nobody answers at";
    EXPECT_TRUE(LoggedInAt(id, moved));
}
