// Address changes without log-in with an adapter of the test's own: the free
// address of the local network (209), the change of a known device (210),
// the change of a LAN search result, and the relogin worker's automatic step.
// The local interface and the pings are the test's, so no address outside
// the test is ever probed.
#include "CExportsFixture.h"
#include "CFakeAdapter.h"
#include "LoginTestSupport.h"
#include "adapters/SocketFactory.h"
#include "core/CDataCenter.h"
#include "core/CMessageCenter.h"
#include "modules/CLogicMdl.h"
#include "modules/CLoginDeviceMdl.h"
#include "util/CLocalInterface.h"
#include "util/HostPing.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The first octet 02 marks a locally administered MAC, so it is no maker's own. It comes back in
// the MAC of a free address found and as localMac in the changes sent to the adapter, which proves
// that the overridden interface was the one asked.
const char *const kLocalMac = "02:cc:00:00:00:01";

// Puts a fake adapter, a scripted ping and a scripted local interface under the client. A test
// sets the scene with SetLocal, makes LAN results and devices with Found and AddFound, starts a
// change, then reads the outcome from the events, the device record, the adapter's list of changes
// and the addresses pinged.
struct AddressChange : CExportsFixture
{
    std::shared_ptr<CFakeAdapter> fake = std::make_shared<CFakeAdapter>();
    // Guards the four members below: the ping and interface callbacks may run on the client's own
    // threads, such as the relogin worker's, while the test body changes the scene.
    std::mutex mutex;
    // An address missing from this set is silent, so an empty set means that no ping is answered.
    std::set<std::string> answering;
    std::vector<std::string> pinged;
    bool hasInterface = true;
    std::string localAddress = "127.0.0.1";

    // The replacements go in before the base SetUp and the log-in, so whatever these start already
    // meets the scripted network.
    void SetUp() override
    {
        replaceSocketInterface(0, fake);
        setPingHostProbe([this](const char *address, int) {
            std::lock_guard<std::mutex> lock(mutex);
            pinged.push_back(address);
            return answering.count(address) != 0;
        });
        CLocalInterface::SetOverride([this](LocalInterfaceInfo *out) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!hasInterface)
                return false;
            out->mac = kLocalMac;
            out->address = QString::fromStdString(localAddress);
            out->mask = "255.255.255.0";
            return true;
        });
        CExportsFixture::SetUp();
        LogIn("admin", "quast");
    }
    // The base goes down first, while the callbacks still stand, so late pings don't reach the
    // real network. The callbacks hold `this` and must be taken out before the fixture is gone.
    void TearDown() override
    {
        CExportsFixture::TearDown();
        CLocalInterface::SetOverride(nullptr);
        setPingHostProbe(nullptr);
        replaceSocketInterface(0, nullptr);
    }

    // Replaces the whole scene under one lock, so a ping sees either the old answers or the new
    // ones. The list of pings starts anew, and Pinged() then tells of the present scene alone.
    void SetLocal(const std::string &address, std::set<std::string> answers, bool present = true)
    {
        std::lock_guard<std::mutex> lock(mutex);
        localAddress = address;
        answering = std::move(answers);
        hasInterface = present;
        pinged.clear();
    }
    // Hands out a copy, which the caller can walk without the lock while further pings are
    // recorded.
    std::vector<std::string> Pinged()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pinged;
    }
    static Tesra_LanDeviceInfo Lan(const char *serial, const char *mac, const char *ip)
    {
        Tesra_LanDeviceInfo lan;
        Tesra_InitLanDeviceInfo(&lan);
        std::strcpy(lan.SerialNo, serial);
        std::strcpy(lan.MAC, mac);
        std::strcpy(lan.IP, ip);
        lan.TcpPort = 34567;
        return lan;
    }
    // The key is serial and MAC joined by an underscore, as in "SN1_02:00:00:00:00:01", the form
    // Tesra_Client_ModifyIPWithoutLogin is given. It holds no address, so a result keeps its key
    // when its address changes.
    static void Found(const Tesra_LanDeviceInfo &lan)
    {
        CDataCenter::Instance()->UpdateLanDevice(
            QStringLiteral("%1_%2").arg(QString::fromUtf8(lan.SerialNo), QString::fromUtf8(lan.MAC)), lan);
    }
    // A maker's device at the LAN result's address, with its serial and MAC.
    int AddFound(const Tesra_LanDeviceInfo &lan, const char *user = "operator")
    {
        Found(lan);
        // The serial serves as the device's name, which lets a test tell that a name unlike the
        // address survives a move. The account given here is the one the automatic step is
        // expected to send.
        const int id = Tesra_Client_AddDeviceByIP(lan.IP, 34567, user, "secret", 0, lan.SerialNo, 0, 0, 2, 1);
        EXPECT_GT(id, 0);
        return id;
    }
    static Tesra_DeviceInfo Record(int id) { return DeviceRecord(id); }
    static CLoginDeviceMdl *Module() { return RunningLoginModule(); }
    bool Event(int subType, int value, intptr_t result, std::chrono::milliseconds wait = 5s)
    {
        return events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == subType && e.v[0] == value && e.v[1] == 0
                    && e.v[2] == result;
            },
            wait);
    }
};

} // namespace

TEST_F(AddressChange, FreeAddressIsTheFirstSilentOneAfterTheLocalAddress)
{
    struct Case
    {
        // The result expected in the event is 1 for a free address, 0 when the search ran out and
        // -1 without a local interface.
        const char *what;
        std::string local;
        std::set<std::string> answering;
        bool present;
        const char *ip;
        int result;
    };
    // In the first case 21 answers, so 22 is free. When the search runs out, the address it
    // stopped at stays in the answer: 255 after a local 254, and 254 when that one answers.
    const Case cases[] = {
        { "next one answers", "127.0.0.20", { "127.0.0.21" }, true, "127.0.0.22", 1 },
        { "local address ends in 254", "127.0.0.254", {}, true, "127.0.0.255", 0 },
        { "every address up to 254 answers", "127.0.0.253", { "127.0.0.254" }, true, "127.0.0.254", 0 },
        { "no local interface", "127.0.0.20", {}, false, "", -1 },
    };
    int value = 700;
    for (const Case &c : cases) {
        SetLocal(c.local, c.answering, c.present);
        Tesra_LanDeviceInfo lan;
        // Zeroed so that the case without an interface can expect an empty IP. The outcome comes
        // with the event, so the struct must live until then and is read after it.
        std::memset(&lan, 0, sizeof(lan));
        // A fresh value for each case keeps an earlier case's event from being taken for this
        // one's.
        ++value;
        ASSERT_EQ(Tesra_Client_GetAutoGetAddress(value, &lan), 1);
        ASSERT_TRUE(Event(TESRA_DEVICE_ADDRESS_FOUND, value, c.result)) << c.what;
        EXPECT_STREQ(lan.IP, c.ip) << c.what;
        if (c.present) {
            EXPECT_STREQ(lan.MAC, kLocalMac) << c.what;
            EXPECT_STREQ(lan.Submask, "255.255.255.0") << c.what;
            // The interface override sets no gateway; the expected one is address 1 of the local
            // network.
            EXPECT_STREQ(lan.Gateway, "127.0.0.1") << c.what;
        }
    }
}

TEST_F(AddressChange, ChangeOfALanResultMovesTheDeviceOnlyWhenTheDeviceTookIt)
{
    EXPECT_EQ(Tesra_Client_ModifyIPWithoutLogin("SNX_02:00:00:00:00:09", "127.0.0.30", 0, "", "", "admin", ""), 0);
    EXPECT_TRUE(fake->AddressChanges().empty()) << "an unknown device is not asked";

    const Tesra_LanDeviceInfo lan = Lan("SN1", "02:00:00:00:00:01", "127.0.0.5");
    const int id = AddFound(lan);
    // The adapter's own code must come back unchanged from the call.
    fake->SetModifyIPResult(-11315);
    EXPECT_EQ(Tesra_Client_ModifyIPWithoutLogin(
                  "SN1_02:00:00:00:00:01", "127.0.0.30", 35000, "255.0.0.0", "127.0.0.1", "admin", "pw"),
        -11315);
    EXPECT_STREQ(Record(id).Address, "127.0.0.5") << "a refused change moves nothing";

    fake->SetModifyIPResult(1);
    EXPECT_EQ(Tesra_Client_ModifyIPWithoutLogin(
                  "SN1_02:00:00:00:00:01", "127.0.0.30", 35000, "255.0.0.0", "127.0.0.1", "admin", "pw"),
        1);
    const std::vector<Tesra_ModifyIPInfo> sent = fake->AddressChanges();
    // The refused request was recorded too, so the accepted one is the last of two.
    ASSERT_EQ(sent.size(), 2u);
    const Tesra_ModifyIPInfo &change = sent.back();
    EXPECT_STREQ(change.lanDevInfo.IP, "127.0.0.30");
    EXPECT_STREQ(change.lanDevInfo.Submask, "255.0.0.0");
    EXPECT_STREQ(change.lanDevInfo.Gateway, "127.0.0.1");
    EXPECT_STREQ(change.lanDevInfo.SerialNo, "SN1");
    EXPECT_EQ(change.lanDevInfo.TcpPort, 35000);
    EXPECT_STREQ(change.userName, "admin");
    EXPECT_STREQ(change.password, "pw");
    EXPECT_STREQ(change.localMac, kLocalMac);
    EXPECT_EQ(change.flag, 1);
    // The device now answers at its new address and port.
    const Tesra_DeviceInfo moved = Record(id);
    EXPECT_STREQ(moved.Address, "127.0.0.30");
    EXPECT_EQ(moved.Port, 35000);
    Tesra_LanDeviceInfo now;
    // The LAN result moves along with the device and is still found under its old key.
    ASSERT_EQ(Tesra_Client_GetLanDeviceInfo("SN1_02:00:00:00:00:01", &now), 1);
    EXPECT_STREQ(now.IP, "127.0.0.30");
}

TEST_F(AddressChange, ChangeOfAKnownDeviceReportsAndLogsItInAgain)
{
    Tesra_ModifyIPInfo request;
    std::memset(&request, 0, sizeof(request));
    request.lanDevInfo = Lan("SN2", "02:00:00:00:00:02", "127.0.0.31");
    request.lanDevInfo.TcpPort = 34567;
    std::strcpy(request.userName, "operator");

    // No device id, an unknown device: -1 and nothing sent.
    ASSERT_EQ(Tesra_Client_ModifyDeviceIP(0, &request), 1);
    EXPECT_TRUE(Event(TESRA_DEVICE_ADDRESS_CHANGED, 0, -1));
    ASSERT_EQ(Tesra_Client_ModifyDeviceIP(4242, &request), 1);
    EXPECT_TRUE(Event(TESRA_DEVICE_ADDRESS_CHANGED, 4242, -1));
    EXPECT_TRUE(fake->AddressChanges().empty());

    const int id = AddFound(Lan("SN2", "02:00:00:00:00:02", "127.0.0.6"));
    fake->SetModifyIPResult(-7);
    ASSERT_EQ(Tesra_Client_ModifyDeviceIP(id, &request), 1);
    EXPECT_TRUE(Event(TESRA_DEVICE_ADDRESS_CHANGED, id, -7));
    EXPECT_STREQ(Record(id).Address, "127.0.0.6");

    fake->SetModifyIPResult(1);
    // The relogin worker pings the stored address first, so the new one has to answer for the
    // log-in to follow.
    SetLocal("127.0.0.1", { "127.0.0.31" });
    // Counted before the change, so that a log-in made earlier can't satisfy the wait below.
    const int loginsBefore = fake->Logins();
    ASSERT_EQ(Tesra_Client_ModifyDeviceIP(id, &request), 1);
    EXPECT_TRUE(Event(TESRA_DEVICE_ADDRESS_CHANGED, id, 1));
    const Tesra_DeviceInfo moved = Record(id);
    EXPECT_STREQ(moved.Address, "127.0.0.31");
    EXPECT_STREQ(moved.Name, "SN2") << "a name that is not the address stays";
    EXPECT_STREQ(fake->AddressChanges().back().localMac, kLocalMac);
    EXPECT_EQ(fake->AddressChanges().back().flag, 1);
    EXPECT_TRUE(fake->WaitForLogins(loginsBefore + 1, 5s)) << "queued for a log-in at the new address";
}

TEST_F(AddressChange, AutomaticStepMovesOnlyTheDeviceItselfAndOnlyWhenEnabled)
{
    // The device's stored address is silent; the LAN search saw it nearby.
    SetLocal("127.0.0.11", { "127.0.0.12" });
    const int id = AddFound(Lan("SN3", "02:00:00:00:00:03", "127.0.0.7"));
    Found(Lan("SNB", "02:00:00:00:00:0b", "127.0.0.13"));
    fake->SetModifyIPResult(1);
    const auto loggedIn = [&](int device) {
        return events.WaitFor(
            [&](const TestEvent &e) {
                return e.type == TESRA_EVENT_DEVICE && e.subType == TESRA_DEVICE_LOGIN_STATE && e.v[0] == device
                    && e.v[2] >= 1;
            },
            10s);
    };

    // Off: only the relogin worker's own ping of the stored address.
    ASSERT_EQ(Tesra_Client_EnableAutoModDeviceIP(0), 1);
    Module()->AddReloginDevice(id);
    ASSERT_TRUE(Event(TESRA_DEVICE_LOGIN_STATE, id, -3));
    for (const std::string &address : Pinged())
        EXPECT_EQ(address, "127.0.0.7");
    EXPECT_TRUE(fake->AddressChanges().empty());

    // On: the first address that is silent, not the local one and not used
    // by a LAN result, with the device's own account.
    SetLocal("127.0.0.11", { "127.0.0.12", "127.0.0.14" });
    ASSERT_EQ(Tesra_Client_EnableAutoModDeviceIP(0x101), 1);
    // The device isn't queued again: after its failed try the worker still has it and takes the
    // step once enabled.
    ASSERT_TRUE(Eventually([&] { return !fake->AddressChanges().empty(); }, 10s));
    {
        // The new address starts to answer after the change was sent. Answering earlier, it would
        // have been passed over as taken; staying silent, it would keep the log-in from going on.
        std::lock_guard<std::mutex> lock(mutex);
        answering.insert("127.0.0.15");
    }
    const Tesra_ModifyIPInfo change = fake->AddressChanges().front();
    EXPECT_STREQ(change.lanDevInfo.IP, "127.0.0.15");
    EXPECT_STREQ(change.lanDevInfo.Submask, "255.255.255.0");
    EXPECT_STREQ(change.lanDevInfo.Gateway, "127.0.0.1");
    EXPECT_STREQ(change.lanDevInfo.SerialNo, "SN3");
    EXPECT_STREQ(change.userName, "operator");
    EXPECT_STREQ(change.password, "secret");
    EXPECT_STREQ(change.localMac, kLocalMac);
    EXPECT_EQ(change.flag, 1);
    const std::vector<std::string> probed = Pinged();
    EXPECT_EQ(std::count(probed.begin(), probed.end(), "127.0.0.11"), 0) << "the local address is no candidate";
    ASSERT_TRUE(loggedIn(id)) << "the log-in goes on at the new address";
    EXPECT_STREQ(Record(id).Address, "127.0.0.15");
    EXPECT_EQ(fake->AddressChanges().size(), 1u);

    // A LAN result found only by a partial ID text belongs to another device.
    Found(Lan("XSN4", "02:00:00:00:00:04", "127.0.0.8"));
    const int other = Tesra_Client_AddDeviceByID("SN4_000000000000", "admin", "", 0, "Other", 0);
    ASSERT_GT(other, 0);
    ASSERT_STREQ(Record(other).Address, "127.0.0.8");
    // All addresses are silent and the step is still enabled, so a free address would be at hand;
    // the doubtful identity is what must hold the change back.
    SetLocal("127.0.0.11", {});
    Module()->AddReloginDevice(other);
    ASSERT_TRUE(Event(TESRA_DEVICE_LOGIN_STATE, other, -3));
    // The one change is still that of the first device.
    EXPECT_EQ(fake->AddressChanges().size(), 1u);
    for (const std::string &address : Pinged())
        EXPECT_EQ(address, "127.0.0.8");
}
