// The network pages with requests of their own against the real library and
// the simulator: the access-point search and a chosen network applied on
// the device, the DDNS registration with its state (and the same name
// refused for a second device), the mail and FTP tests against a loopback
// server and then a closed port, and the PMS clear.
#include "ConfigDevsimSupport.h"
#include "devconfig/network/CNetDDNSConfig.h"
#include "devconfig/network/CNetEmailConfig.h"
#include "devconfig/network/CNetFTPConfig.h"
#include "devconfig/network/CNetPMSConfig.h"
#include "devconfig/network/CNetWifiConfig.h"
#include "devconfig/network/CNetworkConfig.h"

#include "setvane_records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QToolButton>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

constexpr int kRequestsChannel = 0;
constexpr int kNetBase = SETVANE_CMD_NET_SERVICE_BASE;

class NetRequestsDevsimTest : public ConfigDevsimTest
{
protected:
    void SetUp() override
    {
        const QJsonObject abilities { { "NetServerFunction",
                                          QJsonObject { { "NetWifi", true }, { "NetDDNS", true }, { "NetEmail", true },
                                              { "NetFTP", true }, { "NetPMS", true } } },
            { "OtherFunction", QJsonObject { { "SupportFTPTest", true } } } };
        ASSERT_NO_FATAL_FAILURE(startDevices(
            QJsonArray { recorder({ { "abilities", abilities } }), recorder({ { "abilities", abilities } }) }));
        ASSERT_NO_FATAL_FAILURE(bind(id, kRequestsChannel));
        window->onFunctionSelected(17);
        net = qobject_cast<CNetworkConfig *>(window->pageOf(17));
        ASSERT_NE(net, nullptr);
    }

    // Brings a tab to the front and waits for its record.
    template <typename Page> Page *openTab(const QString &title)
    {
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        Page *page = nullptr;
        for (int i = 0; i < net->tabs()->count(); ++i) {
            if (net->tabs()->tabText(i) == title) {
                page = qobject_cast<Page *>(net->tabs()->widget(i));
                net->tabs()->setCurrentIndex(i);
            }
        }
        if (!page) {
            ADD_FAILURE() << "no tab " << title.toStdString();
            return nullptr;
        }
        if (!PumpEvents([&] { return answered(updates, page->configId()) && page->isEnabled(); }, 30s)) {
            ADD_FAILURE() << "no record for " << title.toStdString();
            return nullptr;
        }
        return page;
    }
    bool waitForToast(const QString &text, std::chrono::milliseconds within = 30s)
    {
        return PumpEvents([&] { return FancyMessageBox::instance()->text() == text; }, within);
    }
    QByteArray storedService(int service, int device = 0)
    {
        for (int channel : { kRequestsChannel, -1 }) {
            const QByteArray record = stored(kNetBase + service, channel, device);
            if (!record.isEmpty())
                return record;
        }
        return {};
    }

    CNetworkConfig *net = nullptr;
};

TEST_F(NetRequestsDevsimTest, AChosenAccessPointReachesTheDevice)
{
    auto *wifi = openTab<CNetWifiConfig>("Wifi");
    ASSERT_NE(wifi, nullptr);
    wifi->searchButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return wifi->table()->isEnabled() && wifi->model()->rowCount() == 3; }, 30s));
    EXPECT_EQ(wifi->model()->item(0, 0)->text(), "Office");
    EXPECT_EQ(wifi->model()->item(0, 2)->text(), "Excellent");

    wifi->onClickedRow(wifi->model()->index(0, 0));
    EXPECT_EQ(wifi->keyTypeCombo()->currentText(), "Hex");
    wifi->enableCheck()->setChecked(true);
    wifi->keyEdit()->setText("0a1b2c3d4e");
    net->onApply();
    ASSERT_TRUE(waitForToast(" Save Config Success")) << FancyMessageBox::instance()->text().toStdString();
    const QByteArray kept = storedService(13);
    ASSERT_EQ(kept.size(), 452);
    EXPECT_EQ(QByteArray(kept.constData() + 169), "Office");
    EXPECT_EQ(QByteArray(kept.constData() + 244), "WEP");
    EXPECT_EQ(QByteArray(kept.constData() + 276), "SHARED");
    EXPECT_EQ(QByteArray(kept.constData() + 312), "0a1b2c3d4e");
    EXPECT_EQ(kept[168], 1);
}

TEST_F(NetRequestsDevsimTest, RegistrationCreatesTheDomainAndASecondDeviceIsRefusedIt)
{
    auto *ddns = openTab<CNetDDNSConfig>("DDNS");
    ASSERT_NE(ddns, nullptr);
    ASSERT_EQ(ddns->typeCombo()->count(), 1);
    ddns->enableCheck()->setChecked(true);
    ddns->domainEdit()->setText("abc123");
    ddns->onBtnApply();
    ASSERT_TRUE(waitForToast("Domain name successfully created (910)"))
        << FancyMessageBox::instance()->text().toStdString();
    ASSERT_TRUE(PumpEvents([&] { return ddns->stateLabel()->text() == "Connected(abc123)"; }, 30s))
        << ddns->stateLabel()->text().toStdString();
    EXPECT_EQ(sim.Control(QJsonObject { { "cmd", "ddns" }, { "device", 0 } }).value("domain").toString(), "abc123");

    // A recorder of four channels takes the window back to its buttons.
    ASSERT_NO_FATAL_FAILURE(bind(ids.at(1), kRequestsChannel));
    window->onFunctionSelected(17);
    ddns = openTab<CNetDDNSConfig>("DDNS");
    ASSERT_NE(ddns, nullptr);
    ddns->enableCheck()->setChecked(true);
    ddns->domainEdit()->setText("abc123");
    ddns->onBtnApply();
    ASSERT_TRUE(waitForToast("The Domain name is already in use, please choose a different Domain name (907)"))
        << FancyMessageBox::instance()->text().toStdString();
    EXPECT_EQ(sim.Control(QJsonObject { { "cmd", "ddns" }, { "device", 1 } }).value("domain").toString(), "");
}

TEST_F(NetRequestsDevsimTest, MailAndFtpTestsReachALoopbackServerAndFailOnAClosedPort)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const QString port = QString::number(server.serverPort());

    auto *mail = openTab<CNetEmailConfig>("Email");
    ASSERT_NE(mail, nullptr);
    mail->enableCheck()->setChecked(true);
    mail->serverEdit()->setText("127.0.0.1");
    mail->portEdit()->setText(port);
    mail->testButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return mail->testButton()->isEnabled(); }, 30s));
    EXPECT_EQ(mail->statusLabel()->text(), "Test Success!");

    auto *ftp = openTab<CNetFTPConfig>("FTP");
    ASSERT_NE(ftp, nullptr);
    ASSERT_FALSE(ftp->testButton()->isHidden());
    ftp->enableCheck()->setChecked(true);
    ftp->serverEdit()->setText("127.0.0.1");
    ftp->portEdit()->setText(port);
    ftp->testButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return ftp->testButton()->isEnabled(); }, 30s));
    EXPECT_EQ(ftp->statusLabel()->text(), "Test Success!");

    server.close();
    ftp->testButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return ftp->testButton()->isEnabled(); }, 30s));
    EXPECT_EQ(ftp->statusLabel()->text(), "Connect Server Failed!");
    mail = openTab<CNetEmailConfig>("Email");
    ASSERT_NE(mail, nullptr);
    mail->enableCheck()->setChecked(true);
    mail->serverEdit()->setText("127.0.0.1");
    mail->portEdit()->setText(port);
    mail->testButton()->click();
    ASSERT_TRUE(PumpEvents([&] { return mail->testButton()->isEnabled(); }, 30s));
    EXPECT_EQ(mail->statusLabel()->text(), "Connect Server Failed!");
}

TEST_F(NetRequestsDevsimTest, PmsClearZeroesTheDevicesCount)
{
    auto *pms = openTab<CNetPMSConfig>("PMS");
    ASSERT_NE(pms, nullptr);
    int32_t count = 0;
    std::memcpy(&count, pms->configBuffer() + CNetPMSConfig::kCount, 4);
    ASSERT_GT(count, 0) << "the device's entries";
    pms->onbtnClear();
    ASSERT_TRUE(PumpEvents([&] { return pms->maxSubLabel()->text() == "MaxSub 0"; }, 30s));
    const QByteArray kept = storedService(29);
    ASSERT_EQ(kept.size(), 232);
    std::memcpy(&count, kept.constData() + CNetPMSConfig::kCount, 4);
    EXPECT_EQ(count, 0);
}

} // namespace
