// Log-in and log-out of the maker's adapter against the simulator.
#include "CZelkTestBase.h"

#include "stores/CDeviceStatusTable.h"

#include <QJsonDocument>

#include <cstring>

// Logs in to simulated devices through the adapter and compares the returned handle or error, the
// target record, the requests the simulator received and the adapter's log. Start comes before the
// first log-in of each test; tests that need special devices pass their configurations to it. A
// record is then built, adjusted and given to the adapter, which reports its results in the
// target. Settings are written through SetConfig: the language may change between log-ins, while
// the server test creates the adapter anew after each change.
class ZelkLoginTest : public CZelkTestBase
{
};

TEST_F(ZelkLoginTest, ByAddressFillsTheTargetRecord)
{
    Start();
    Tesra_DeviceInfo device = Record(0);
    // The test owns this block and frees it itself. The target is copied after the assignment, so
    // both records refer to the same block.
    device.StatusBlock = CDeviceStatusTable::Create();
    Tesra_DeviceInfo target = device;
    const int handle = m_adapter->ConnectDevice(device, &target);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(target.Status, 1);
    EXPECT_EQ(target.LinkFlag, 1);
    EXPECT_EQ(target.DeviceType, 3);
    EXPECT_EQ(target.AnalogChan, 4);
    EXPECT_EQ(target.DigitalChan, 0);
    EXPECT_EQ(target.AlarmInputChan, 2);
    EXPECT_EQ(target.AlarmChan, 1);
    // The log-in by address fills in the serial of the device as the cloud identifier.
    EXPECT_STREQ(target.CloudID, "ZK-SN-0");
    EXPECT_STREQ(target.DeviceInfoText, "ZelkModel-0");
    // The "SystemFunction" abilities.
    EXPECT_EQ(target.SupportNetDetect, 1);
    // Device 0 has the two-lens ability without the multi-lens one. Device 1, used in the next
    // test, has them the other way round, so mixing up the two flags would show.
    EXPECT_EQ(target.TwoLens[0], 1);
    EXPECT_EQ(target.SupportMultiLensJoin, 0);
    char version[64] = {};
    // The version text goes to the status block and not into the record, so it has to be read
    // before the block is freed.
    ASSERT_TRUE(CDeviceStatusTable::Read(device.StatusBlock, 168, version, sizeof(version)));
    EXPECT_STREQ(version, "V5.00.R02");
    CDeviceStatusTable::Free(device.StatusBlock);

    const QJsonArray abilities = m_sim.Received(0, "jsonGet");
    ASSERT_EQ(abilities.size(), 1);
    EXPECT_EQ(abilities[0].toObject().value("name").toString(), "SystemFunction");
    EXPECT_EQ(abilities[0].toObject().value("wait").toInt(), 20000);

    EXPECT_EQ(m_adapter->DisconnectDevice(handle), 1);
    EXPECT_EQ(m_sim.Received(0, "logout").size(), 1);
    // The first log-out used up the handle, so the second finds nothing to end and returns 0.
    EXPECT_EQ(m_adapter->DisconnectDevice(handle), 0);

    const QByteArray log = AdapterLog();
    const QByteArray address = QByteArray::fromStdString(m_sim.Devices()[0].address);
    const QByteArray port = QByteArray::number(m_sim.Devices()[0].port);
    // The log has no separator between the port of the first part and the "ip=" of the second, and
    // the comparison expects exactly that text.
    EXPECT_TRUE(log.startsWith("-->login type = ip login \r\nbefore login, ip=" + address + ",port=" + port
        + "ip=" + address + ",port=" + port + ", login succeed,device type = 3"))
        << log.constData();
}

TEST_F(ZelkLoginTest, ByHostPortByHostNameByCloudSerialAndByUuid)
{
    QJsonObject local = DeviceConfig(1);
    // The host-name step below reaches this device as "localhost", so it has to listen on the
    // loopback address.
    local.insert("address", "127.0.0.1");
    Start(QJsonArray { DeviceConfig(0), local, DeviceConfig(2) });

    // Log-in type 5: "address:port" as it stands.
    Tesra_DeviceInfo device = Record(0);
    device.LoginType = 5;
    snprintf(
        device.Address, sizeof(device.Address), "%s:%u", m_sim.Devices()[0].address.c_str(), m_sim.Devices()[0].port);
    // A port that does not fit the device: the log-in can succeed only if the port is taken from
    // the address text.
    device.Port = 1;
    Tesra_DeviceInfo target = device;
    EXPECT_GT(m_adapter->ConnectDevice(device, &target), 0);
    EXPECT_EQ(target.Status, 1);

    // A host name is resolved first.
    device = Record(1);
    strcpy(device.Address, "localhost");
    target = device;
    EXPECT_GT(m_adapter->ConnectDevice(device, &target), 0);
    EXPECT_EQ(target.SupportMultiLensJoin, 1);
    EXPECT_EQ(target.TwoLens[0], 0);

    // By cloud serial: the directory of the simulator finds the device.
    device = Record(2);
    // Without an address, only the cloud serial can lead to the device.
    device.Address[0] = '\0';
    device.LoginType = 2;
    strcpy(device.CloudID, "ZK-SN-2");
    target = device;
    EXPECT_GT(m_adapter->ConnectDevice(device, &target), 0);
    EXPECT_EQ(target.Status, 1);
    EXPECT_EQ(target.LinkFlag, 1);
    EXPECT_EQ(target.AnalogChan, 6);
    EXPECT_EQ(target.DigitalChan, 2);
    EXPECT_STREQ(target.CloudID, "ZK-SN-2");
    EXPECT_TRUE(AdapterLog().contains("-->login type = cloud sn \r\n"));

    // By UUID the record keeps its own cloud identifier.
    device.LoginType = 4;
    strcpy(device.CloudID, "zk-uuid-2");
    target = device;
    EXPECT_GT(m_adapter->ConnectDevice(device, &target), 0);
    // Unlike the log-ins by address and by serial, this one must not put the device's serial
    // ZK-SN-2 in place of the UUID.
    EXPECT_STREQ(target.CloudID, "zk-uuid-2");

    // A serial the directory does not know fails with the translated error.
    strcpy(device.CloudID, "NO-SUCH-SERIAL");
    device.LoginType = 2;
    target = device;
    // The same code is returned and stored in Status, so a caller can read either.
    EXPECT_EQ(m_adapter->ConnectDevice(device, &target), -3);
    EXPECT_EQ(target.Status, -3);
}

TEST_F(ZelkLoginTest, BuiltInGuestAccountsAreRefusedWithoutAnSdkCall)
{
    Start();
    for (const char *name : { "guest", "739184", "default" }) {
        Tesra_DeviceInfo device = Record(0);
        strcpy(device.UserName, name);
        Tesra_DeviceInfo target = device;
        // The code is the same as for a wrong password, so the caller cannot tell the two refusals
        // apart.
        EXPECT_EQ(m_adapter->ConnectDevice(device, &target), -7) << name;
        EXPECT_EQ(target.Status, -7) << name;
    }
    // The rest of the record is valid, so a log-in request would have arrived here had the name
    // been checked any later.
    EXPECT_TRUE(m_sim.Received(0, "login").isEmpty());
    EXPECT_TRUE(AdapterLog().isEmpty());

    // Another spelling is an ordinary user: the device decides.
    Tesra_DeviceInfo device = Record(0);
    strcpy(device.UserName, "Guest");
    strcpy(device.Password, "g");
    // One record serves as input and target, so the adapter has to cope with both being the same
    // object. Success also shows that the names are compared with regard to case.
    EXPECT_GT(m_adapter->ConnectDevice(device, &device), 0);
}

TEST_F(ZelkLoginTest, FailedLogInsReportTheDevicesReason)
{
    Start();
    Tesra_DeviceInfo device = Record(1);
    strcpy(device.Password, "wrong");
    Tesra_DeviceInfo target = device;
    EXPECT_EQ(m_adapter->ConnectDevice(device, &target), -7);
    EXPECT_EQ(target.Status, -7);
    strcpy(device.UserName, "nobody");
    // A wrong password gives -7 and an unknown user -8.
    EXPECT_EQ(m_adapter->ConnectDevice(device, &target), -8);
    // The log keeps the SDK's own number, while the caller gets the translated one.
    EXPECT_TRUE(AdapterLog().contains(",error=-11302, login failed"));

    // A host name that does not resolve: 0, and the target stays as it was.
    device = Record(1);
    device.Address[0] = '\0';
    // Every int in the record becomes 0x11111111, so a write to Status would show. The failures
    // above do write it; this one must not.
    memset(&target, 0x11, sizeof(target));
    EXPECT_EQ(m_adapter->ConnectDevice(device, &target), 0);
    EXPECT_EQ(target.Status, 0x11111111);
}

TEST_F(ZelkLoginTest, AbilitiesAnsweredWithAnotherRetLeaveTheFlags)
{
    Start();
    // Prepares the simulator's next answer to this one request, so it has to come after Start and
    // before the log-in.
    ASSERT_TRUE(m_sim.SetNextRet(0, 101, "SystemFunction"));
    Tesra_DeviceInfo device = Record(0);
    // 7 is neither of the values 0 and 1 that a log-in writes to these flags, so finding it
    // afterwards means they were not touched.
    device.SupportNetDetect = 7;
    device.SupportMultiLensJoin = 7;
    device.TwoLens[0] = 7;
    Tesra_DeviceInfo target = device;
    // An answer with an unexpected Ret does not fail the log-in, whereas an SDK error on the same
    // request does, as the next test shows.
    EXPECT_GT(m_adapter->ConnectDevice(device, &target), 0);
    EXPECT_EQ(target.Status, 1);
    EXPECT_EQ(target.SupportNetDetect, 7);
    EXPECT_EQ(target.SupportMultiLensJoin, 7);
    EXPECT_EQ(target.TwoLens[0], 7);
}

TEST_F(ZelkLoginTest, RefusedLogInsAreLoggedOutOnTheDevice)
{
    QJsonObject wide = DeviceConfig(0);
    // 65 + 64 = 129, one above the limit. The second device has 64 + 64 = 128 and sits exactly on
    // it.
    wide.insert("analogChannels", 65);
    wide.insert("digitalChannels", 64);
    QJsonObject full = DeviceConfig(1);
    full.insert("analogChannels", 64);
    full.insert("digitalChannels", 64);
    Start(QJsonArray { wide, full, DeviceConfig(2) });

    // More than 128 channels: refused, and the device's session is closed.
    Tesra_DeviceInfo target = Record(0);
    EXPECT_EQ(Login(0, &target), -25);
    EXPECT_EQ(target.Status, -25);
    // The refused counts, 65 and 64, must not be left in the record.
    EXPECT_EQ(target.AnalogChan, 0);
    EXPECT_EQ(target.DigitalChan, 0);
    // The channel counts become known only once the device has accepted the log-in, so a refusal
    // has to close that session or it would stay open on the device.
    EXPECT_EQ(m_sim.Received(0, "logout").size(), 1);

    // 128 channels are allowed.
    target = Record(1);
    EXPECT_GT(Login(1, &target), 0);
    EXPECT_EQ(target.AnalogChan, 64);
    EXPECT_EQ(target.DigitalChan, 64);
    EXPECT_TRUE(m_sim.Received(1, "logout").isEmpty());

    // The abilities could not be read: refused and closed as well.
    ASSERT_TRUE(m_sim.SetNextError(2, -11300, "SystemFunction"));
    target = Record(2);
    EXPECT_EQ(Login(2, &target), -25);
    EXPECT_EQ(target.Status, -25);
    // The log-in itself had succeeded here too, so the session must be closed once.
    EXPECT_EQ(m_sim.Received(2, "logout").size(), 1);
}

TEST_F(ZelkLoginTest, TheLanguageNumberReachesTheDevice)
{
    const struct
    {
        const char *language;
        // The number is stored as four bytes, lowest first: German is 8, giving 08000000, and
        // Portugues(Br) is 23, or 17 in hexadecimal, giving 17000000.
        const char *hex;
    } cases[] = { { "German", "08000000" }, { "Portugues(Br)", "17000000" }, { "Klingon", "00000000" } };
    SetConfig("Local/Language", cases[0].language);
    Start();
    for (const auto &c : cases) {
        // The adapter keeps running while the setting changes, so each log-in has to read the
        // language afresh.
        SetConfig("Local/Language", c.language);
        ASSERT_GT(Login(0), 0) << c.language;
        const QJsonObject stored = m_sim.Control(
            QJsonObject { { "cmd", "binary" }, { "device", 0 }, { "command", 164 }, { "channel", -1 } });
        EXPECT_EQ(stored.value("hex").toString(), c.hex) << c.language;
    }
    const QJsonArray sets = m_sim.Received(0, "setConfig");
    // One for each log-in: the unknown language is sent as 0 and not skipped.
    ASSERT_EQ(sets.size(), 3);
    EXPECT_EQ(sets[0].toObject().value("command").toInt(), 164);
    EXPECT_EQ(sets[0].toObject().value("channel").toInt(), -1);
    EXPECT_EQ(sets[0].toObject().value("wait").toInt(), 15000);
}

TEST_F(ZelkLoginTest, CloudLogInsFollowTheServerSettings)
{
    // Set before Start, so that the adapter finds the switch when it is created.
    SetConfig("SeverSet/SkipP2P", "true");
    Start();
    Tesra_DeviceInfo device = Record(1);
    device.LoginType = 2;
    strcpy(device.CloudID, "ZK-SN-1");
    // The serial is a known one, since the same log-in succeeds further down. Only the switch
    // makes it fail.
    EXPECT_EQ(m_adapter->ConnectDevice(device, &device), -3); // no directory look-ups
    // The fixture's reference is given up before the shared instance is removed. The next Instance
    // call then builds an adapter with the changed server settings.
    m_adapter.reset();
    CZelkConnect::UnInstance();

    // A server given by address, without the switch.
    SetConfig("SeverSet/SkipP2P", "false");
    SetConfig("SeverSet/SeverIp", QString::fromStdString(m_sim.DiscoveryList()));
    m_adapter = CZelkConnect::Instance();
    // Built afresh, because the failed log-in above used the record as its target and changed it.
    device = Record(1);
    device.LoginType = 2;
    strcpy(device.CloudID, "ZK-SN-1");
    EXPECT_GT(m_adapter->ConnectDevice(device, &device), 0);
    m_adapter.reset();
    CZelkConnect::UnInstance();

    // A server that answers nothing: cloud log-ins fail.
    SetConfig("SeverSet/SeverIp", "127.0.0.1:1");
    m_adapter = CZelkConnect::Instance();
    // Only the sign is checked, so the test does not depend on which error an unreachable server
    // produces.
    EXPECT_LT(m_adapter->ConnectDevice(device, &device), 0);
}

TEST_F(ZelkLoginTest, NoPasswordReachesTheLogs)
{
    Start();
    CDebugCapture capture;
    ASSERT_GT(Login(0), 0);
    Tesra_DeviceInfo device = Record(1);
    // Covers the failing path as well, whose log text differs. The result is ignored, as only the
    // logs matter here.
    strcpy(device.Password, "not-the-password");
    m_adapter->ConnectDevice(device, &device);
    device = Record(2);
    device.LoginType = 2;
    strcpy(device.CloudID, "ZK-SN-2");
    EXPECT_GT(m_adapter->ConnectDevice(device, &device), 0);
    const QByteArray everything = AdapterLog() + capture.Lines().join('\n').toUtf8();
    // An empty log would contain no password either and make the search below meaningless.
    ASSERT_FALSE(AdapterLog().isEmpty());
    // The mistyped password counts too: text a user entered must not show up even when the device
    // refused it.
    for (const std::string &password : { Password(0), Password(1), Password(2), std::string("not-the-password") })
        EXPECT_FALSE(everything.contains(QByteArray::fromStdString(password))) << password;
}

TEST_F(ZelkLoginTest, TheCloudOnlyEntryTakesCloudSerialsOnly)
{
    Start();
    Tesra_DeviceInfo device = Record(1);
    device.LoginType = 2;
    strcpy(device.CloudID, "ZK-SN-1");
    Tesra_DeviceInfo target = device;
    const int handle = m_adapter->ConnectDeviceEx(device, &target);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(target.Status, 1);
    EXPECT_EQ(target.AnalogChan, 5);
    EXPECT_STREQ(target.DeviceInfoText, "ZelkModel-1");
    // No abilities and no language on this road.
    EXPECT_TRUE(m_sim.Received(1, "jsonGet").isEmpty());
    EXPECT_TRUE(m_sim.Received(1, "setConfig").isEmpty());

    device.LoginType = 0;
    target = device;
    // The cloud serial is still in the record, so it is the log-in type alone that leads to the
    // refusal.
    EXPECT_EQ(m_adapter->ConnectDeviceEx(device, &target), 0);
    EXPECT_EQ(target.Status, 0);
    // Still the one request from the successful log-in above: the refused one never reached the
    // device.
    EXPECT_EQ(m_sim.Received(1, "login").size(), 1);
    // The log shows the cloud identifier where the address would be, with port 0, and error 0
    // because no SDK call failed.
    EXPECT_TRUE(AdapterLog().endsWith("ip=ZK-SN-1,port=0,error=0, login failed"));
}
