// The IPv6, PPPoE, IP filter, NTP and VPN tabs against the real library and
// the simulator: each shows the simulated device's record, and one edit
// with Apply changes exactly the bytes of that edit in what the device keeps.
#include "ConfigDevsimSupport.h"
#include "RecordTestSupport.h"
#include "devconfig/network/CNetIPFiliter.h"
#include "devconfig/network/CNetIpv6Config.h"
#include "devconfig/network/CNetNTPConfig.h"
#include "devconfig/network/CNetPPOEConfig.h"
#include "devconfig/network/CNetVPNConfig.h"
#include "devconfig/network/CNetworkConfig.h"
#include "ui/CMyIpAddrEdit.h"

#include "setvane_records.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>

#include <chrono>
#include <cstddef>

using namespace std::chrono_literals;

// The pages' offsets are the device records'.
static_assert(CNetIpv6Config::kLength == sizeof(NET_IPV6_CONFIG));
// A field that moves in the device's record stops the build here, before a page could read or
// write the wrong bytes. The literal offsets in the tests below lean on the same layout.
static_assert(CNetIpv6Config::kAddress == offsetof(NET_IPV6_CONFIG, Address));
static_assert(CNetIpv6Config::kGateway == offsetof(NET_IPV6_CONFIG, Gateway));
static_assert(CNetIpv6Config::kPrefix == offsetof(NET_IPV6_CONFIG, Prefix));
static_assert(CNetPPOEConfig::kLength == sizeof(NET_PPPOE_CONFIG));
static_assert(CNetPPOEConfig::kUserName == offsetof(NET_PPPOE_CONFIG, UserName));
static_assert(CNetPPOEConfig::kPassword == offsetof(NET_PPPOE_CONFIG, Password));
static_assert(CNetPPOEConfig::kAddress == offsetof(NET_PPPOE_CONFIG, Address));
static_assert(CNetIPFiliter::kLength == sizeof(NET_IPFILTER_CONFIG));
static_assert(CNetIPFiliter::kBlackList == offsetof(NET_IPFILTER_CONFIG, BlackList));
static_assert(CNetIPFiliter::kWhiteList == offsetof(NET_IPFILTER_CONFIG, WhiteList));
static_assert(CNetNTPConfig::kLength == sizeof(NET_NTP_CONFIG));
static_assert(CNetNTPConfig::kServer == offsetof(NET_NTP_CONFIG, Server));
static_assert(CNetNTPConfig::kPort == offsetof(NET_NTP_CONFIG, Port));
static_assert(CNetNTPConfig::kInterval == offsetof(NET_NTP_CONFIG, UpdateMinutes));
static_assert(CNetNTPConfig::kZone == offsetof(NET_NTP_CONFIG, Zone));
static_assert(CNetVPNConfig::kLength == sizeof(NET_VPN_CONFIG));
static_assert(CNetVPNConfig::kEnable == offsetof(NET_VPN_CONFIG, Enable));
static_assert(CNetVPNConfig::kServerIp == offsetof(NET_VPN_CONFIG, ServerIp));
static_assert(CNetVPNConfig::kUserName == offsetof(NET_VPN_CONFIG, UserName));
static_assert(CNetVPNConfig::kPassword == offsetof(NET_VPN_CONFIG, Password));
static_assert(CNetVPNConfig::kAddress == offsetof(NET_VPN_CONFIG, Address));
static_assert(CNetVPNConfig::kServerName == offsetof(NET_VPN_CONFIG, ServerName));
static_assert(CNetVPNConfig::kPort == offsetof(NET_VPN_CONFIG, Port));

namespace {

constexpr int kChannel = 0;

// Each test opens a tab with open(), edits a widget, saves with applyAndKeep() and compares the
// bytes read with the bytes kept, so a page that touches more than its edit fails.
class NetAddressDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        const QJsonObject services { { "NetIPv6", true }, { "NetPPPoE", true }, { "NetIPFilter", true },
            { "NetNTP", true }, { "NetVPN", true } };
        // A fatal failure inside a helper only leaves that helper; the wrapper makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(startDevices(
            QJsonArray { recorder({ { "abilities", QJsonObject { { "NetServerFunction", services } } } }) }));
        ASSERT_NO_FATAL_FAILURE(bind(id, kChannel));
        // The spy must exist before the page is selected, or an early answer would be missed.
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onFunctionSelected(17);
        net = qobject_cast<CNetworkConfig *>(window->pageOf(17));
        ASSERT_NE(net, nullptr);
        // Both must hold before a test goes on: the answer was signalled, and the first tab is
        // enabled.
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 2) && net->page(0)->isEnabled(); }, 30s))
            << "the network record did not arrive";
    }

    // Brings the tab forward and waits for its record; the record as read.
    template <typename Page> Page *open(const QString &title, QByteArray *received)
    {
        // Stays -1 when no tab has the title; of equal titles the last would win.
        int tab = -1;
        for (int i = 0; i < net->tabs()->count(); ++i) {
            if (net->tabs()->tabText(i) == title)
                tab = i;
        }
        // ASSERT macros need a void function, so a failure is recorded with EXPECT and passed on
        // as nullptr, which the callers check.
        EXPECT_GE(tab, 0) << title.toStdString();
        if (tab < 0)
            return nullptr;
        auto *page = qobject_cast<Page *>(net->tabs()->widget(tab));
        EXPECT_NE(page, nullptr);
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        // The record is read when the tab changes, and setting the tab that is already current
        // changes nothing in a QTabWidget; a caller that reopens a tab has to leave it first.
        net->tabs()->setCurrentIndex(tab);
        const bool arrived = PumpEvents([&] { return answered(updates, page->configId()) && page->isEnabled(); }, 30s);
        EXPECT_TRUE(arrived) << "no record for " << title.toStdString();
        if (!arrived)
            return nullptr;
        *received = QByteArray(page->configBuffer(), page->configLength());
        // The bytes handed out are a deep copy, so edits in the page do not reach them; when no
        // record came, the caller's array is left as it was.
        return page;
    }
    // Apply, then what the device keeps for the service.
    QByteArray applyAndKeep(const QString &pageName, int service)
    {
        // The wait below looks for the success text, and one left from an earlier save would end
        // it at once.
        FancyMessageBox::instance()->clear();
        net->onApply();
        const QString success = pageName + QStringLiteral(" Save Config Success");
        EXPECT_TRUE(PumpEvents([&] { return FancyMessageBox::instance()->text() == success; }, 30s))
            << FancyMessageBox::instance()->text().toStdString();
        // The record is looked up under channel 0 first and then under -1. The first that is not
        // empty counts, and an empty result means that neither was found.
        for (int channel : { kChannel, -1 }) {
            const QByteArray record = stored(SETVANE_CMD_NET_SERVICE_BASE + service, channel);
            if (!record.isEmpty())
                return record;
        }
        return {};
    }

    CNetworkConfig *net = nullptr;
};

TEST_F(NetAddressDevsimTest, Ipv6ShowsTheDeviceAddressesAndSavesTheNewPrefix)
{
    QByteArray received;
    auto *page = open<CNetIpv6Config>(QStringLiteral("IPV6"), &received);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->addressEdit()->text(), "2001:db8::20");
    EXPECT_EQ(page->gatewayEdit()->text(), "2001:db8::1");
    EXPECT_EQ(page->prefixEdit()->text(), "64");
    page->prefixEdit()->setText("60");
    const QByteArray kept = applyAndKeep(QString(), SETVANE_NET_IPV6_SERVICE);
    // The prefix is a 32-bit number at 164 with the low byte first, so 64 to 60 changes just that
    // byte.
    EXPECT_EQ(changedOffsets(received, kept), std::vector<int> { 164 });
}

TEST_F(NetAddressDevsimTest, PppoeShowsTheAccountAndSavesTheNewUserName)
{
    QByteArray received;
    auto *page = open<CNetPPOEConfig>(QStringLiteral("PPPoE"), &received);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->userNameEdit()->text(), "dsl-user");
    EXPECT_EQ(page->passwordEdit()->text(), "dsl-secret");
    EXPECT_EQ(page->addressEdit()->ipText(), "100.64.0.2");
    page->userNameEdit()->setText("dsl-user2");
    const QByteArray kept = applyAndKeep(QStringLiteral("PPPoE"), SETVANE_NET_PPPOE_SERVICE);
    // The name starts at 76 and the old one is 8 characters long, so the added 2 lands at 76 + 8 =
    // 84; nothing else in the field may change.
    EXPECT_EQ(changedOffsets(received, kept), std::vector<int> { 84 });
}

TEST_F(NetAddressDevsimTest, IpFilterShowsBothListsAndSavesAnAddedAddress)
{
    QByteArray received;
    auto *page = open<CNetIPFiliter>(QStringLiteral("IPFiliter"), &received);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->model()->rowCount(), 3) << "the black list with a gap";
    EXPECT_EQ(page->model()->item(2, 1)->text(), "192.0.2.13");
    // The combo decides which list the table shows and which list an added address joins.
    page->restrictTypeCombo()->setCurrentIndex(CNetIPFiliter::WhiteList);
    ASSERT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(page->model()->item(0, 1)->text(), "198.51.100.5");
    page->addressEdit()->setIpText("198.51.100.7");
    page->onAddIPAddress();
    const QByteArray kept = applyAndKeep(QString(), SETVANE_NET_IPFILTER_SERVICE);
    // The new address takes the four bytes at 264 in reading order: 198, 51, 100, 7 are c6 33 64
    // 07. All four differ from what was there.
    EXPECT_EQ(changedOffsets(received, kept), (std::vector<int> { 264, 265, 266, 267 }));
    EXPECT_EQ(kept.mid(264, 4), QByteArray("\xc6\x33\x64\x07", 4));
}

TEST_F(NetAddressDevsimTest, NtpShowsTheServerAndSavesTheAutomaticChoice)
{
    QByteArray received;
    auto *page = open<CNetNTPConfig>(QStringLiteral("NTP"), &received);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->addressEdit()->text(), "time.example.net");
    EXPECT_EQ(page->portEdit()->text(), "123");
    EXPECT_EQ(page->intervalEdit()->text(), "60");
    EXPECT_TRUE(page->customRadio()->isChecked());
    // The choice between a custom and the automatic server is stored in the zone field at 212, as
    // 13 or 14, so one byte changes.
    page->autoRadio()->click();
    const QByteArray kept = applyAndKeep(QString(), SETVANE_NET_NTP_SERVICE);
    EXPECT_EQ(changedOffsets(received, kept), std::vector<int> { 212 });
}

TEST_F(NetAddressDevsimTest, VpnSavesTheServerNameOrTheServerAddress)
{
    QByteArray received;
    auto *page = open<CNetVPNConfig>(QStringLiteral("VPN"), &received);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->serverNameEdit()->text(), "vpn.example.net");
    EXPECT_EQ(page->portEdit()->text(), "1723");
    EXPECT_EQ(page->userNameEdit()->text(), "vpn-user");
    EXPECT_EQ(page->addressEdit()->text(), "10.8.0.6");
    page->serverNameEdit()->setText("vpn.example.org");
    QByteArray kept = applyAndKeep(QString(), SETVANE_NET_VPN_SERVICE);
    // The name starts at 144 and both names share the 12 characters up to the last dot, so net to
    // org changes 156, 157 and 158.
    EXPECT_EQ(changedOffsets(received, kept), (std::vector<int> { 156, 157, 158 }));

    // The device now names its server by address.
    const QByteArray byAddress = RecordBuilder(kept).byte(0, 0).raw(8, QByteArray("\xcb\x00\x71\x01", 4)).bytes();
    // This goes straight into the simulator, so the page learns of it only by reading again. Byte
    // 0 is now 0, which selects the address at 8 instead of the name.
    const QJsonObject set = sim.Control(QJsonObject { { "cmd", "setbinary" }, { "device", 0 },
        { "command", SETVANE_CMD_NET_SERVICE_BASE + SETVANE_NET_VPN_SERVICE }, { "channel", -1 },
        { "hex", QString::fromLatin1(byAddress.toHex()) } });
    ASSERT_TRUE(set.value("ok").toBool());
    // VPN is still the current tab; going to the first one makes open() a real change, which reads
    // the record again.
    net->tabs()->setCurrentIndex(0);
    page = open<CNetVPNConfig>(QStringLiteral("VPN"), &received);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->hostIpEdit()->text(), "203.0.113.1");
    EXPECT_FALSE(page->serverNameEdit()->isVisibleTo(page));
    page->hostIpEdit()->setText("203.0.113.9");
    kept = applyAndKeep(QString(), SETVANE_NET_VPN_SERVICE);
    EXPECT_EQ(changedOffsets(received, kept), std::vector<int> { 11 });
}

} // namespace
