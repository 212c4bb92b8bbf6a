// The Pemra, SPVMN, alarm centre, network keyboard and 3G tabs against the
// real library and the simulator (a recorder of 4 analog and 4 digital
// channels and 2 alarm inputs): each page shows the device's factory record,
// and a save changes exactly the bytes of the field edited in the record the
// device keeps.
#include "ConfigDevsimSupport.h"
#include "RecordTestSupport.h"
#include "SimNetPlatformRecords.h"
#include "devconfig/network/CNet3GConfig.h"
#include "devconfig/network/CNetAlarmCenterConfig.h"
#include "devconfig/network/CNetKeyBoardConfig.h"
#include "devconfig/network/CNetPemraConfig.h"
#include "devconfig/network/CNetSPVMNConfig.h"
#include "devconfig/network/CNetworkConfig.h"
#include "ui/CMyIpAddrEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>

#include <chrono>
#include <cstring>
#include <functional>

using namespace std::chrono_literals;

namespace {

constexpr int kPlatformChannel = 0;

// SetUp starts one recorder and opens its network page. Each test then brings up a tab with
// openTab, edits one field, applies it with applyAndFetch and compares the record received with
// the one the device keeps, using expectChangedExactly.
class NetPlatformDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        // The services this recorder reports. They go into its abilities before it starts, under
        // "NetServerFunction", and the tests expect a tab for each page they open.
        const QJsonObject services { { "NetPemra", true }, { "Net3G", true }, { "NetAlarmCenter", true },
            { "NetKeyboard", true }, { "NetSPVMN", true }, { "NetSPVMNSIP", true } };
        QJsonObject abilities;
        abilities.insert("NetServerFunction", services);
        QJsonObject extra;
        extra.insert("digitalChannels", 4);
        extra.insert("alarmInputs", 2);
        extra.insert("abilities", abilities);
        const QJsonArray devices { recorder(extra) };
        // A fatal failure inside a helper only leaves that helper; this wrapper ends SetUp as
        // well, so nothing goes on with a recorder that did not start.
        ASSERT_NO_FATAL_FAILURE(startDevices(devices));
        ASSERT_NO_FATAL_FAILURE(bind(id, kPlatformChannel));
        // The spy is connected before the page is selected, so an answer that comes quickly is
        // counted as well.
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onFunctionSelected(17);
        net = qobject_cast<CNetworkConfig *>(window->pageOf(17));
        ASSERT_NE(net, nullptr);
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 2); }, 30s)) << "the network record did not arrive";
    }

    // Brings the tab up and waits for its record; the record as received.
    template <typename Page> Page *openTab(const QString &title, QByteArray *received)
    {
        // Tabs are found by title and not by position; -1 stands for no match. Both failures below
        // are added without ending the test, so the caller has to check the returned page for
        // null.
        int tab = -1;
        for (int i = 0; i < net->tabs()->count(); ++i) {
            if (net->tabs()->tabText(i) == title)
                tab = i;
        }
        if (tab < 0) {
            ADD_FAILURE() << "no tab " << title.toStdString();
            return nullptr;
        }
        auto *page = qobject_cast<Page *>(net->tabs()->widget(tab));
        if (!page) {
            ADD_FAILURE() << "tab " << title.toStdString() << " is not its page";
            return nullptr;
        }
        // Connected before the switch of tab, which is what asks for the record. The wait also
        // needs the page to be enabled, since the test edits it next.
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        net->tabs()->setCurrentIndex(tab);
        if (!PumpEvents([&] { return answered(updates, page->configId()) && page->isEnabled(); }, 30s)) {
            ADD_FAILURE() << "the record of " << title.toStdString() << " did not arrive";
            return nullptr;
        }
        *received = QByteArray(page->configBuffer(), page->configLength());
        return page;
    }
    // Applies the current tab and returns what the device then keeps.
    QByteArray applyAndFetch(int command, const QString &toastText)
    {
        // Several pages share one success text, so a toast left from before would end the wait too
        // early.
        FancyMessageBox::instance()->clear();
        net->onApply();
        if (!PumpEvents([&] { return FancyMessageBox::instance()->text() == toastText; }, 30s)) {
            ADD_FAILURE() << "toast: " << FancyMessageBox::instance()->text().toStdString();
            return {};
        }
        // The device may keep the record under the channel or under -1; the first one that is not
        // empty is taken. An empty result means neither had it, and the size check in
        // expectChangedExactly then fails.
        for (int channel : { kPlatformChannel, -1 }) {
            const QByteArray record = stored(command, channel);
            if (!record.isEmpty())
                return record;
        }
        return {};
    }
    // The range is half-open and at least one byte in it must differ. It need not change
    // completely: 5050 to 5051 alters a single byte of the four.
    static void expectChangedExactly(const QByteArray &before, const QByteArray &after, int from, int to)
    {
        ASSERT_EQ(before.size(), after.size());
        const std::vector<int> changed = changedOffsets(before, after);
        ASSERT_FALSE(changed.empty());
        for (int offset : changed) {
            EXPECT_GE(offset, from);
            EXPECT_LT(offset, to);
        }
    }
    // Copied rather than cast, as the offset need not be aligned for an integer.
    static int32_t int32At(const QByteArray &record, int offset)
    {
        int32_t value = 0;
        std::memcpy(&value, record.constData() + offset, 4);
        return value;
    }

    // Set by SetUp and used unchecked by the helpers, so they depend on SetUp having passed.
    CNetworkConfig *net = nullptr;
};

TEST_F(NetPlatformDevsimTest, SpvmnListsTheDevicesChannelsAndInputsAndSavesOneIdentifier)
{
    QByteArray received;
    auto *page = openTab<CNetSPVMNConfig>("SPVMN", &received);
    ASSERT_NE(page, nullptr);
    QStringList channels;
    for (int i = 0; i < page->channelCombo()->count(); ++i)
        channels << page->channelCombo()->itemText(i);
    // 4 analog and 4 digital channels are numbered on as 1 to 8, with "All" behind them.
    EXPECT_EQ(channels, (QStringList { "1", "2", "3", "4", "5", "6", "7", "8", "All" }));
    QStringList inputs;
    for (int i = 0; i < page->alarmCombo()->count(); ++i)
        inputs << page->alarmCombo()->itemText(i);
    EXPECT_EQ(inputs, (QStringList { "1", "2", "All" }));
    EXPECT_EQ(page->channelIdEdit()->text(), "34020000001310000001");
    EXPECT_TRUE(page->sipEdit()->isVisibleTo(page));

    // Item 5 is labelled "6" and edits entry 5, which begins 5 * 64 = 320 bytes into the
    // identifiers. Changing the ending 06 to 99 alters two bytes of it.
    page->channelCombo()->setCurrentIndex(5);
    EXPECT_EQ(page->channelIdEdit()->text(), "34020000001310000006");
    page->channelIdEdit()->setText("34020000001310000099");
    const QByteArray kept = applyAndFetch(simnet::SpvmnCommand(), "SPVMN Save Config Success");
    const int entry = CNetSPVMNConfig::kChannelIds + 5 * 64;
    expectChangedExactly(received, kept, entry, entry + 64);
}

TEST_F(NetPlatformDevsimTest, PemraSavesTheShownSlot)
{
    QByteArray received;
    auto *page = openTab<CNetPemraConfig>("Pemra", &received);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->typeCombo()->count(), 1);
    EXPECT_EQ(page->typeCombo()->itemText(0), "IPServer");
    EXPECT_EQ(page->portEdit()->text(), "5050");
    page->portEdit()->setText("5051");
    const QByteArray kept = applyAndFetch(simnet::PemraCommand(), " Save Config Success");
    // The only item stands for slot 1, not slot 0, so its port lies one slot length further on.
    const int port = CNetPemraConfig::kSlotLength + CNetPemraConfig::kPort;
    expectChangedExactly(received, kept, port, port + 4);
    EXPECT_EQ(int32At(kept, port), 5051);
}

TEST_F(NetPlatformDevsimTest, AlarmCentreSavesTheEntryOfItsItem)
{
    QByteArray received;
    auto *page = openTab<CNetAlarmCenterConfig>("Alarm Center", &received);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->protocolCombo()->count(), 2);
    // The second item belongs to entry 2 of the record, hence the factor 2 in the offset below:
    // items and entries do not share their numbering.
    page->protocolCombo()->setCurrentIndex(1);
    EXPECT_EQ(page->portEdit()->text(), "7202");
    page->logReportCheck()->setChecked(true);
    const QByteArray kept = applyAndFetch(simnet::AlarmCenterCommand(), " Save Config Success");
    const int logReport = 2 * CNetAlarmCenterConfig::kEntryLength + CNetAlarmCenterConfig::kLogReport;
    expectChangedExactly(received, kept, logReport, logReport + 1);
}

TEST_F(NetPlatformDevsimTest, KeyboardSavesThePickedProtocolName)
{
    QByteArray received;
    auto *page = openTab<CNetKeyBoardConfig>("Key Board", &received);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->transferCombo()->count(), 2);
    ASSERT_EQ(page->protocolCombo()->count(), 3);
    EXPECT_EQ(page->protocolCombo()->currentText(), "KBD-1");
    page->protocolCombo()->setCurrentIndex(2);
    const QByteArray kept = applyAndFetch(simnet::KeyboardCommand(), " Save Config Success");
    // "KBD-1" and "KBD-3" differ in one byte, which must lie inside the 32 bytes of the name; the
    // lists behind it stay as they were.
    expectChangedExactly(received, kept, CNetKeyBoardConfig::kProtocol, CNetKeyBoardConfig::kProtocol + 32);
    EXPECT_EQ(QByteArray(kept.constData() + CNetKeyBoardConfig::kProtocol), "KBD-3");
}

TEST_F(NetPlatformDevsimTest, WirelessSavesTheUserAndKeepsTheAddress)
{
    QByteArray received;
    auto *page = openTab<CNet3GConfig>("3G", &received);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->typeCombo()->currentText(), "WCDMA");
    EXPECT_EQ(page->accessPointEdit()->text(), "3gnet");
    EXPECT_EQ(page->addressEdit()->ipText(), "10.64.12.34");
    page->userEdit()->setText("card2");
    const QByteArray kept = applyAndFetch(simnet::WirelessCommand(), " Save Config Success");
    // Six bytes are "card2" and its NUL. The rest of the user field, and the address, must be what
    // the device sent.
    expectChangedExactly(received, kept, CNet3GConfig::kUser, CNet3GConfig::kUser + 6);
}

} // namespace
