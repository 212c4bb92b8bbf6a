// The local SDK platform, domain server, DAS, God Eye, serial transfer and
// phone message tabs against the real library and the simulator: each tab
// shows the device's factory record, and a save changes exactly the field
// edited in what the device keeps (the serial transfer as its own direct
// command, every other record as its network service).
#include "ConfigDevsimSupport.h"
#include "RecordTestSupport.h"
#include "devconfig/network/CNetDASConfig.h"
#include "devconfig/network/CNetDomainServerSetConfig.h"
#include "devconfig/network/CNetGodEyeConfig.h"
#include "devconfig/network/CNetLocalSDKPlatformConfig.h"
#include "devconfig/network/CNetPhoneConfig.h"
#include "devconfig/network/CNetPhoneMultiMediaMsgConfig.h"
#include "devconfig/network/CNetSerialTransConfig.h"
#include "devconfig/network/CNetTutkConfig.h"
#include "devconfig/network/CNetworkConfig.h"

#include "setvane_records.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>

using namespace std::chrono_literals;

// The GUI's offsets are the device records'.
static_assert(CNetDASConfig::kLength == sizeof(NET_DAS_CONFIG));
static_assert(CNetDASConfig::kServerAddr == offsetof(NET_DAS_CONFIG, ServerAddr));
static_assert(CNetDASConfig::kPort == offsetof(NET_DAS_CONFIG, Port));
static_assert(CNetDASConfig::kUserName == offsetof(NET_DAS_CONFIG, UserName));
static_assert(CNetDASConfig::kPassword == offsetof(NET_DAS_CONFIG, Password));
static_assert(CNetDASConfig::kSerialNo == offsetof(NET_DAS_CONFIG, SerialNo));
static_assert(CNetDomainServerSetConfig::kLength == sizeof(NET_DOMAIN_SERVER_CONFIG));
static_assert(CNetDomainServerSetConfig::kServerName == offsetof(NET_DOMAIN_SERVER_CONFIG, ServerName));
static_assert(CNetDomainServerSetConfig::kPort == offsetof(NET_DOMAIN_SERVER_CONFIG, Port));
static_assert(CNetDomainServerSetConfig::kUserName == offsetof(NET_DOMAIN_SERVER_CONFIG, UserName));
static_assert(CNetDomainServerSetConfig::kPassword == offsetof(NET_DOMAIN_SERVER_CONFIG, Password));
static_assert(CNetGodEyeConfig::kLength == sizeof(NET_GOD_EYE_CONFIG));
static_assert(CNetGodEyeConfig::kMainAddress == offsetof(NET_GOD_EYE_CONFIG, MainAddress));
static_assert(CNetGodEyeConfig::kMainPort == offsetof(NET_GOD_EYE_CONFIG, MainPort));
static_assert(CNetGodEyeConfig::kExtraAddress == offsetof(NET_GOD_EYE_CONFIG, ExtraAddress));
static_assert(CNetGodEyeConfig::kExtraPort == offsetof(NET_GOD_EYE_CONFIG, ExtraPort));
static_assert(CNetLocalSDKPlatformConfig::kLength == sizeof(NET_LOCAL_SDK_PLATFORM_CONFIG));
static_assert(CNetLocalSDKPlatformConfig::kIsp == offsetof(NET_LOCAL_SDK_PLATFORM_CONFIG, Isp));
static_assert(CNetLocalSDKPlatformConfig::kNetService == offsetof(NET_LOCAL_SDK_PLATFORM_CONFIG, NetService));
static_assert(CNetLocalSDKPlatformConfig::kId == offsetof(NET_LOCAL_SDK_PLATFORM_CONFIG, Id));
static_assert(CNetLocalSDKPlatformConfig::kUserName == offsetof(NET_LOCAL_SDK_PLATFORM_CONFIG, UserName));
static_assert(CNetLocalSDKPlatformConfig::kPassword == offsetof(NET_LOCAL_SDK_PLATFORM_CONFIG, Password));
static_assert(CNetLocalSDKPlatformConfig::kServerIp == offsetof(NET_LOCAL_SDK_PLATFORM_CONFIG, ServerIp));
static_assert(CNetLocalSDKPlatformConfig::kPort == offsetof(NET_LOCAL_SDK_PLATFORM_CONFIG, Port));
static_assert(CNetPhoneConfig::kLength == sizeof(NET_PHONE_MSG_CONFIG));
static_assert(CNetPhoneConfig::kPhone == offsetof(NET_PHONE_MSG_CONFIG, Phone));
static_assert(CNetPhoneConfig::kSendTimes == offsetof(NET_PHONE_MSG_CONFIG, SendTimes));
static_assert(CNetPhoneMultiMediaMsgConfig::kLength == sizeof(NET_PHONE_MMS_CONFIG));
static_assert(CNetPhoneMultiMediaMsgConfig::kGateWayDomain == offsetof(NET_PHONE_MMS_CONFIG, GatewayDomain));
static_assert(CNetPhoneMultiMediaMsgConfig::kGateWayPort == offsetof(NET_PHONE_MMS_CONFIG, GatewayPort));
static_assert(CNetPhoneMultiMediaMsgConfig::kMmscDomain == offsetof(NET_PHONE_MMS_CONFIG, MmscDomain));
static_assert(CNetPhoneMultiMediaMsgConfig::kMmscPort == offsetof(NET_PHONE_MMS_CONFIG, MmscPort));
static_assert(CNetTutkConfig::kLength == sizeof(NET_TUTK_CONFIG));
static_assert(CNetTutkConfig::kUid == offsetof(NET_TUTK_CONFIG, Uid));
static_assert(CNetSerialTransConfig::kConfigId == SETVANE_CMD_SERIAL_TRANS);
static_assert(CNetSerialTransConfig::kLength == sizeof(SERIAL_TRANS_CONFIG));
static_assert(CNetSerialTransConfig::kSerialPort == offsetof(SERIAL_TRANS_CONFIG, SerialPort));
static_assert(CNetSerialTransConfig::kProtocol == offsetof(SERIAL_TRANS_CONFIG, Protocol));
static_assert(CNetSerialTransConfig::kServerName == offsetof(SERIAL_TRANS_CONFIG, ServerName));
static_assert(CNetSerialTransConfig::kPort == offsetof(SERIAL_TRANS_CONFIG, Port));

namespace {

constexpr int kServerChannel = 0;

int32_t int32At(const QByteArray &record, int offset)
{
    int32_t value = 0;
    std::memcpy(&value, record.constData() + offset, 4);
    return value;
}

QString textAt(const QByteArray &record, int offset, int width)
{
    const QByteArray field = record.mid(offset, width);
    const int nul = int(field.indexOf('\0'));
    return QString::fromUtf8(nul < 0 ? field : field.left(nul));
}

class NetServerDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        const QJsonObject abilities { { "NetServerFunction",
                                          QJsonObject { { "NetDAS", true }, { "NetLocalSdkPlatform", true },
                                              { "NetGodEyeAlarm", true }, { "ZelkHeartBeat", true },
                                              { "NetPhoneShortMsg", true }, { "NetPhoneMultimediaMsg", true } } },
            { "OtherFunction", QJsonObject { { "SupportCommDataUpload", true } } } };
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder({ { "abilities", abilities } }) }));
        ASSERT_NO_FATAL_FAILURE(bind(id, kServerChannel));
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onFunctionSelected(17);
        net = qobject_cast<CNetworkConfig *>(window->pageOf(17));
        ASSERT_NE(net, nullptr);
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 2); }, 30s)) << "the network record did not arrive";
    }

    // Brings a tab up and waits for its record.
    CConfigPageBase *showTab(const QString &title)
    {
        for (int i = 0; i < net->tabs()->count(); ++i) {
            if (net->tabs()->tabText(i) != title)
                continue;
            auto *page = qobject_cast<CConfigPageBase *>(net->tabs()->widget(i));
            QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
            net->tabs()->setCurrentIndex(i);
            if (!PumpEvents([&] { return answered(updates, page->configId()) && page->isEnabled(); }, 30s)) {
                ADD_FAILURE() << "no record for " << title.toStdString();
                return nullptr;
            }
            return page;
        }
        ADD_FAILURE() << "no tab " << title.toStdString();
        return nullptr;
    }
    // What the device keeps under a command; empty until a save stored it.
    QByteArray kept(int command)
    {
        for (int channel : { kServerChannel, -1 }) {
            const QByteArray record = stored(command, channel);
            if (!record.isEmpty())
                return record;
        }
        return {};
    }

    CNetworkConfig *net = nullptr;
};

TEST_F(NetServerDevsimTest, EachTabShowsTheDevicesRecordAndASaveChangesOnlyTheFieldEdited)
{
    const struct
    {
        const char *title;
        int command; // what the device keeps the record under
        std::function<QString(CConfigPageBase *)> shown; // a field of the factory record, as shown
        const char *factory;
        std::function<void(CConfigPageBase *)> edit;
        int from, to; // the bytes the edit changes
        std::function<bool(const QByteArray &)> check;
    } tabs[] = {
        { "DAS", SETVANE_CMD_NET_SERVICE_BASE + SETVANE_NET_DAS_SERVICE,
            [](CConfigPageBase *p) { return static_cast<CNetDASConfig *>(p)->serverAddrEdit()->text(); },
            "das.platform.test",
            [](CConfigPageBase *p) { static_cast<CNetDASConfig *>(p)->portEdit()->setText("7661"); },
            CNetDASConfig::kPort, CNetDASConfig::kPort + 4,
            [](const QByteArray &r) { return int32At(r, CNetDASConfig::kPort) == 7661; } },
        { "TransFunction", SETVANE_CMD_SERIAL_TRANS,
            [](CConfigPageBase *p) { return static_cast<CNetSerialTransConfig *>(p)->nameEdit()->text(); },
            "serial.platform.test",
            [](CConfigPageBase *p) {
                auto *page = static_cast<CNetSerialTransConfig *>(p);
                page->funcCombo()->setCurrentIndex(1);
            },
            CNetSerialTransConfig::kSerialPort, CNetSerialTransConfig::kSerialPort + 4,
            [](const QByteArray &r) { return int32At(r, CNetSerialTransConfig::kSerialPort) == 1; } },
        { "Domain Server", SETVANE_CMD_NET_SERVICE_BASE + SETVANE_NET_DOMAIN_SERVER_SERVICE,
            [](CConfigPageBase *p) { return static_cast<CNetDomainServerSetConfig *>(p)->serverNameEdit()->text(); },
            "domain.platform.test",
            [](CConfigPageBase *p) { static_cast<CNetDomainServerSetConfig *>(p)->portEdit()->setText("9501"); },
            CNetDomainServerSetConfig::kPort, CNetDomainServerSetConfig::kPort + 4,
            [](const QByteArray &r) { return int32At(r, CNetDomainServerSetConfig::kPort) == 9501; } },
        { "God Eye", SETVANE_CMD_NET_SERVICE_BASE + SETVANE_NET_GOD_EYE_SERVICE,
            [](CConfigPageBase *p) { return static_cast<CNetGodEyeConfig *>(p)->mainAddressEdit()->text(); },
            "godeye.platform.test",
            [](CConfigPageBase *p) { static_cast<CNetGodEyeConfig *>(p)->extraPortEdit()->setText("-5"); },
            CNetGodEyeConfig::kExtraPort, CNetGodEyeConfig::kExtraPort + 4,
            [](const QByteArray &r) { return int32At(r, CNetGodEyeConfig::kExtraPort) == -5; } },
        { "LocalSDKPlatForm", SETVANE_CMD_NET_SERVICE_BASE + SETVANE_NET_LOCAL_SDK_SERVICE,
            [](CConfigPageBase *p) { return static_cast<CNetLocalSDKPlatformConfig *>(p)->addressEdit()->text(); },
            "127.0.0.1",
            [](CConfigPageBase *p) {
                auto *page = static_cast<CNetLocalSDKPlatformConfig *>(p);
                page->ispCombo()->setCurrentIndex(page->ispCombo()->findText("ISP_USER"));
            },
            CNetLocalSDKPlatformConfig::kIsp, CNetLocalSDKPlatformConfig::kIsp + 4,
            [](const QByteArray &r) { return int32At(r, CNetLocalSDKPlatformConfig::kIsp) == 5; } },
        { "Phone", SETVANE_CMD_NET_SERVICE_BASE + SETVANE_NET_PHONE_MSG_SERVICE,
            [](CConfigPageBase *p) { return static_cast<CNetPhoneConfig *>(p)->phoneEdit(0)->text(); }, "5550100",
            [](CConfigPageBase *p) { static_cast<CNetPhoneConfig *>(p)->phoneEdit(2)->setText("5550199"); },
            CNetPhoneConfig::kPhone + 32, CNetPhoneConfig::kPhone + 48,
            [](const QByteArray &r) { return textAt(r, CNetPhoneConfig::kPhone + 32, 16) == "5550199"; } },
        { "PhoneMultiMsg", SETVANE_CMD_NET_SERVICE_BASE + SETVANE_NET_PHONE_MMS_SERVICE,
            [](CConfigPageBase *p) { return static_cast<CNetPhoneMultiMediaMsgConfig *>(p)->mmscDomainEdit()->text(); },
            "mmsc.platform.test",
            [](CConfigPageBase *p) { static_cast<CNetPhoneMultiMediaMsgConfig *>(p)->mmscPortEdit()->setText("8088"); },
            CNetPhoneMultiMediaMsgConfig::kMmscPort, CNetPhoneMultiMediaMsgConfig::kMmscPort + 4,
            [](const QByteArray &r) { return int32At(r, CNetPhoneMultiMediaMsgConfig::kMmscPort) == 8088; } },
    };
    for (const auto &t : tabs) {
        SCOPED_TRACE(t.title);
        CConfigPageBase *page = showTab(QString::fromLatin1(t.title));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(t.shown(page), t.factory);
        const QByteArray before(page->configBuffer(), page->configLength());

        t.edit(page);
        FancyMessageBox::instance()->clear();
        const QString done = (page->configId() == CNetDASConfig::kConfigId ? QStringLiteral("DAS") : QString())
            + QStringLiteral(" Save Config Success");
        net->onApply();
        ASSERT_TRUE(PumpEvents([&] { return FancyMessageBox::instance()->text() == done; }, 30s))
            << FancyMessageBox::instance()->text().toStdString();
        const QByteArray after = kept(t.command);
        ASSERT_EQ(after.size(), page->configLength());
        const std::vector<int> changed = changedOffsets(before, after);
        EXPECT_FALSE(changed.empty());
        for (int offset : changed) {
            EXPECT_GE(offset, t.from);
            EXPECT_LT(offset, t.to);
        }
        EXPECT_TRUE(t.check(after));
    }
}

// No tab builds the P2P UID page: a host shows it on its own, and it reads
// and sends back the device's record of config id 35 unchanged.
TEST_F(NetServerDevsimTest, TheP2pUidPageInAHostShowsTheDevicesUidAndSendsItBack)
{
    QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
    CNetTutkConfig tutk;
    tutk.show();
    ASSERT_TRUE(PumpEvents([&] { return answered(updates, CNetTutkConfig::kConfigId) && tutk.isEnabled(); }, 30s));
    EXPECT_EQ(tutk.uidEdit()->text(), "SIMP2P0000000000000A");
    EXPECT_FALSE(tutk.uidEdit()->isEnabled());
    const QByteArray before(tutk.configBuffer(), tutk.configLength());

    FancyMessageBox::instance()->clear();
    tutk.onSaveConfig();
    ASSERT_TRUE(PumpEvents([&] { return FancyMessageBox::instance()->text() == " Save Config Success"; }, 30s))
        << FancyMessageBox::instance()->text().toStdString();
    EXPECT_EQ(kept(SETVANE_CMD_NET_SERVICE_BASE + SETVANE_NET_TUTK_SERVICE), before);
}

} // namespace
