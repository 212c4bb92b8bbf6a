// The network window against the real library and the simulator: the TCP/IP
// tab shows the simulated recorder's own address and ports, a save changes
// only the field edited in the device's record, and the RTSP tab hands the
// device only the record's RTSP block.
#include "ConfigDevsimSupport.h"
#include "RecordTestSupport.h"
#include "devconfig/network/CNetRTSPConfig.h"
#include "devconfig/network/CNetTCPIPConfig.h"
#include "devconfig/network/CNetworkConfig.h"
#include "devconfig/network/NetCommonRecord.h"
#include "ui/CMyIpAddrEdit.h"

#include "setvane_records.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>

#include <chrono>
#include <cstddef>
#include <cstring>

using namespace std::chrono_literals;

// The GUI's offsets are the device record's.
static_assert(NetCommonRecord::kLength == sizeof(NET_CONFIG_INFO));
// Checked at compile time: if a field of the device's struct moves, the build stops, where
// otherwise a save would write into a neighbouring field.
static_assert(NetCommonRecord::kAddress == offsetof(NET_CONFIG_INFO, HostIp));
static_assert(NetCommonRecord::kHttpPort == offsetof(NET_CONFIG_INFO, HttpPort));
static_assert(NetCommonRecord::kTcpPort == offsetof(NET_CONFIG_INFO, TcpPort));
static_assert(NetCommonRecord::kMac == offsetof(NET_CONFIG_INFO, Mac));
static_assert(NetCommonRecord::kOnvifPort == offsetof(NET_CONFIG_INFO, OnvifPort));
static_assert(NetCommonRecord::kRtspBlock == offsetof(NET_CONFIG_INFO, Rtsp));
static_assert(NetCommonRecord::kOnvifProtectOn == offsetof(NET_CONFIG_INFO, OnvifProtectOn));

namespace {

constexpr int kNetworkChannel = 0;

// Each test starts with the network window open on a simulated recorder, its TCP/IP tab filled,
// and the record as first received kept for comparison with what the device stores later.
class NetworkDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        // A failed ASSERT inside a helper returns from that helper alone. The wrapper ends SetUp
        // too, so nothing below runs without a device.
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder({ { "netProfile", "recorder" } }) }));
        ASSERT_NO_FATAL_FAILURE(bind(id, kNetworkChannel));
        // The spy has to exist before the page is selected, or an early answer would be missed and
        // the wait below would time out.
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onFunctionSelected(17);
        net = qobject_cast<CNetworkConfig *>(window->pageOf(17));
        ASSERT_NE(net, nullptr);
        tcpip = qobject_cast<CNetTCPIPConfig *>(net->page(0));
        // Both conditions are needed: the answer shows that the record arrived, and the enabled
        // page that it was taken over.
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 2) && tcpip->isEnabled(); }, 30s))
            << "the network record did not arrive";
        // This constructor copies the bytes, so later edits and saves in the page's buffer leave
        // the baseline alone.
        received = QByteArray(tcpip->configBuffer(), NetCommonRecord::kLength);
    }

    // What the device keeps; empty until a save stored it.
    QByteArray storedCommon()
    {
        // The record may be kept under the bound channel or under -1; the bound channel is asked
        // first.
        for (int channel : { kNetworkChannel, -1 }) {
            const QByteArray record = stored(SETVANE_CMD_NET_COMMON, channel);
            if (!record.isEmpty())
                return record;
        }
        return {};
    }
    bool waitForToast(const QString &text)
    {
        // Waits for exactly this text, so a different toast shown earlier does not end the wait.
        // After 30 seconds it gives false, and the callers print the toast that was there instead.
        return PumpEvents([&] { return FancyMessageBox::instance()->text() == text; }, 30s);
    }
    int tabTitleIndex(const QString &title) const
    {
        // Searched by title because a tab's position depends on which pages the window shows.
        // Gives -1 when there is none, which the caller has to check before using the index.
        for (int i = 0; i < net->tabs()->count(); ++i) {
            if (net->tabs()->tabText(i) == title)
                return i;
        }
        return -1;
    }
    static int32_t int32At(const QByteArray &record, int offset)
    {
        // Copied bytewise because the offset need not be aligned for an int. The caller makes sure
        // that four bytes are left there.
        int32_t value = 0;
        std::memcpy(&value, record.constData() + offset, 4);
        return value;
    }

    CNetworkConfig *net = nullptr;
    CNetTCPIPConfig *tcpip = nullptr;
    QByteArray received;
};

TEST_F(NetworkDevsimTest, TcpIpShowsTheSimulatorsAddressAndPorts)
{
    const CDevsimFixture::Device &d = sim.Devices().front();
    EXPECT_EQ(tcpip->addressEdit()->ipText().toStdString(), d.address);
    EXPECT_EQ(tcpip->tcpPortEdit()->text().toInt(), int(d.port));
    EXPECT_EQ(tcpip->httpPortEdit()->text(), "80");
    EXPECT_FALSE(tcpip->macEdit()->text().isEmpty());
    EXPECT_TRUE(net->tabs()->count() > 1) << "the recorder reports network services";
}

TEST_F(NetworkDevsimTest, ANewHttpPortChangesOnlyItsFieldOnTheDevice)
{
    tcpip->httpPortEdit()->setText("8081");
    net->onApply();
    ASSERT_TRUE(waitForToast("TCP/IP Save Config Success")) << FancyMessageBox::instance()->text().toStdString();
    const QByteArray kept = storedCommon();
    ASSERT_EQ(kept.size(), NetCommonRecord::kLength);
    // From 80 to 8081 (0x1F91) only the two low bytes differ, so the loop checks that changes stay
    // inside the field. It would also pass with no change at all; the value check after it rules
    // that out.
    for (int offset : changedOffsets(received, kept)) {
        EXPECT_GE(offset, NetCommonRecord::kHttpPort);
        EXPECT_LT(offset, NetCommonRecord::kHttpPort + 4);
    }
    EXPECT_EQ(int32At(kept, NetCommonRecord::kHttpPort), 8081);
}

TEST_F(NetworkDevsimTest, AnRtspSaveChangesOnlyTheDevicesRtspBlock)
{
    const int rtspTab = tabTitleIndex("RTSP");
    ASSERT_GE(rtspTab, 0);
    auto *rtsp = qobject_cast<CNetRTSPConfig *>(net->tabs()->widget(rtspTab));
    QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
    net->tabs()->setCurrentIndex(rtspTab);
    ASSERT_TRUE(PumpEvents([&] { return answered(updates, 12) && rtsp->isEnabled(); }, 30s));
    // The baseline comes from the RTSP page's own read, not from the copy made in SetUp, since
    // this is the record its save starts from.
    const QByteArray before = QByteArray(rtsp->configBuffer(), NetCommonRecord::kLength);
    EXPECT_EQ(rtsp->portEdit()->text(), "554");

    rtsp->portEdit()->setText("8554");
    net->onApply();
    ASSERT_TRUE(waitForToast("RTSP Save Config Success")) << FancyMessageBox::instance()->text().toStdString();
    const QByteArray kept = storedCommon();
    ASSERT_EQ(kept.size(), NetCommonRecord::kLength);
    const std::vector<int> changed = changedOffsets(before, kept);
    // Without this the loop below would pass when the save stored nothing new.
    ASSERT_FALSE(changed.empty());
    for (int offset : changed) {
        EXPECT_GE(offset, NetCommonRecord::kRtspBlock);
        EXPECT_LT(offset, NetCommonRecord::kRtspBlock + NetCommonRecord::kRtspBlockLength);
    }
    EXPECT_EQ(int32At(kept, NetCommonRecord::kRtspPort), 8554);
    EXPECT_EQ(kept[NetCommonRecord::kRtspEnable], 1);
}

} // namespace
