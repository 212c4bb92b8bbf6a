// The digital channel page against the real library and the simulator: a
// recorder of four analog and four digital channels with two cameras on its
// network. A camera found by the recorder's search and picked in the remote
// channel dialog becomes the source of a digital channel; the recorder keeps
// it, names the channel after it and reports it connected on the channel
// status page. A network change with a wrong camera password is refused.
#include "ConfigDevsimSupport.h"
#include "RecordTestSupport.h"
#include "devconfig/channels/CDigitalChannelConfig.h"
#include "devconfig/channels/CDigitalChannelStatusConfig.h"
#include "devconfig/channels/CRemoteChannelDlg.h"
#include "devconfig/channels/CRemoteNetSetDlg.h"
#include "devconfig/window/CDeviceConfigPanel.h"
#include "tesralink/TesraDeviceRecords.h"
#include "ui/CLoadingTableView.h"
#include "ui/CMyIpAddrEdit.h"

#include "setvane_records.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

class DigitalChannelDevsimTest : public ConfigDevsimTest
{
protected:
    static QJsonObject camera(const char *name)
    {
        return QJsonObject { { "name", name }, { "deviceType", 2 }, { "analogChannels", 1 },
            { "channelDefaults", QJsonObject { { "audio", false } } },
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kPassword } } } } };
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray {
            recorder({ { "digitalChannels", 4 }, { "model", "SIM-NVR" } }), camera("CamA"), camera("Hikvision") }));
        // The whole recorder, picked as the device tree picks it: the window, then its panel.
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onBindDeviceChannel(id, -1);
        window->panel()->onBindDeviceChannel(id, -1);
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 0); }, 15s)) << "no abilities";
        window->onFunctionSelected(40);
        page = qobject_cast<CDigitalChannelConfig *>(window->pageOf(40));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 63) && page->isEnabled(); }, 30s))
            << "record 63 did not arrive";
        dlg = page->remoteDialog();
    }

    QToolButton *button(QWidget *parent, const QString &text) const
    {
        for (QToolButton *b : parent->findChildren<QToolButton *>(QStringLiteral("CommonToolButton"))) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    // Inside the dialog's modal loop: waits for the recorder's offer, runs a
    // NETIP search and clicks the row of the camera at `address`.
    bool searchAndPick(const QString &address)
    {
        if (!PumpEvents(
                [&] { return dlg->findChild<QComboBox *>(QStringLiteral("comboBoxDevType"))->count() == 3; }, 30s))
            return false;
        if (!dlg->capabilities().CountedSearch)
            return false;
        button(dlg, CRemoteChannelDlg::tr("Search"))->click();
        if (!PumpEvents([&] { return dlg->model()->rowCount() >= 2 && dlg->table()->isEnabled(); }, 30s))
            return false;
        for (int row = 0; row < dlg->model()->rowCount(); ++row) {
            if (dlg->model()->item(row, 3)->text() == address) {
                dlg->onClickedRow(dlg->model()->index(row, 0));
                return true;
            }
        }
        return false;
    }
    QString cameraAddress(int device) const { return QString::fromStdString(sim.Devices().at(size_t(device)).address); }

    CDigitalChannelConfig *page = nullptr;
    CRemoteChannelDlg *dlg = nullptr;
};

TEST_F(DigitalChannelDevsimTest, AFoundCameraBecomesTheChannelsSourceAndConnects)
{
    auto *channels = page->findChild<QComboBox *>(QStringLiteral("comboBoxChannel"));
    ASSERT_EQ(channels->count(), 5);
    EXPECT_EQ(channels->itemText(0), QStringLiteral("5"));
    EXPECT_EQ(channels->itemText(4), CDigitalChannelConfig::tr("All"));
    channels->setCurrentIndex(0);
    ASSERT_EQ(page->shownChannel(), 0);

    const QString camA = cameraAddress(1);
    bool picked = false;
    QTimer::singleShot(0, dlg, [&] {
        picked = searchAndPick(camA);
        dlg->findChild<QLineEdit *>(QStringLiteral("lineEditPassword"))->setText(QLatin1String(kPassword));
        dlg->onbtnOK();
    });
    button(page, CDigitalChannelConfig::tr("Add"))->click();
    ASSERT_TRUE(picked);
    ASSERT_EQ(page->model()->rowCount(), 1);
    page->model()->item(0, 0)->setCheckState(Qt::Checked);
    page->onClickedRow(page->model()->index(0, 0));
    ASSERT_EQ(page->record()->Channels[0].SingleLinkConfig, 1);

    sim.ClearReceived(0);
    QSignalSpy saved(window, &CDeviceConfigWidget::notifySaveConfigResult);
    button(page, CDigitalChannelConfig::tr("Apply"))->click();
    ASSERT_TRUE(PumpEvents([&] { return !saved.isEmpty(); }, 30s));
    EXPECT_GT(saved.first().at(1).toInt(), 0);

    // The recorder holds the camera in the slot.
    const QByteArray held = stored(SETVANE_CMD_DIG_CHANNEL, -1);
    ASSERT_EQ(held.size(), int(sizeof(DIGIT_CHANNEL_CONFIG_INFO)));
    const auto &record = *reinterpret_cast<const DIGIT_CHANNEL_CONFIG_INFO *>(held.constData());
    const DIGIT_REMOTE_CONFIG &slot = record.Channels[0].RemoteConfigs[0];
    EXPECT_EQ(QString::fromUtf8(slot.IpAddress), camA);
    EXPECT_EQ(slot.Port, int(sim.Devices().at(1).port));
    EXPECT_STREQ(slot.ConfigName, "chConfig1");
    EXPECT_STREQ(slot.UserName, "admin");
    EXPECT_EQ(record.Channels[0].SingleLinkConfig, 1);
    EXPECT_EQ(record.ChannelCount, 4);

    // The channel names are read again after the save.
    ASSERT_TRUE(PumpEvents(
        [&] {
            for (const QJsonValue &get : sim.Received(0, "getConfig")) {
                if (get.toObject().value("command").toInt() == SETVANE_CMD_CHANNEL_NAME)
                    return true;
            }
            return false;
        },
        30s))
        << "the channel names were not read again";

    // The status page: the channel is named after its source and connected.
    QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
    window->onFunctionSelected(42);
    auto *status = qobject_cast<CDigitalChannelStatusConfig *>(window->pageOf(42));
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(PumpEvents([&] { return answered(updates, 70) && status->model()->rowCount() > 0; }, 30s));
    ASSERT_EQ(status->model()->rowCount(), 4);
    EXPECT_EQ(status->model()->item(0, 0)->text(), QStringLiteral("chConfig1"));
    EXPECT_EQ(status->model()->item(0, 3)->text(), CDigitalChannelStatusConfig::tr("Connected"));
    EXPECT_EQ(status->model()->item(1, 3)->text(), CDigitalChannelStatusConfig::tr("NoConfig"));
}

TEST_F(DigitalChannelDevsimTest, ANetworkChangeNeedsTheCamerasPasswordAndMovesIt)
{
    const QString camB = cameraAddress(2);
    const QString moved = QStringLiteral("127.0.0.201");
    bool picked = false;
    QString results[2];
    CRemoteNetSetDlg *net = dlg->netSetDialog();
    // One network change with this password; the toast it leads to.
    auto change = [&](const char *password, const QString &awaited) {
        QTimer::singleShot(0, net, [&, password] {
            net->findChild<QLineEdit *>(QStringLiteral("lineEditIPAddress"))->setText(moved);
            net->findChild<QLineEdit *>(QStringLiteral("lineEditUserName"))->setText(QStringLiteral("admin"));
            net->findChild<QLineEdit *>(QStringLiteral("lineEditPassword"))->setText(QLatin1String(password));
            net->onbtnOK();
        });
        button(dlg, CRemoteChannelDlg::tr("NetConfig"))->click();
        QString text;
        PumpEvents(
            [&] {
                text = FancyMessageBox::instance()->text();
                return text == awaited;
            },
            30s);
        return text;
    };
    QTimer::singleShot(0, dlg, [&] {
        picked = searchAndPick(camB);
        if (picked) {
            results[0] = change("wrong", CRemoteChannelDlg::tr("Modify Device IP failed!"));
            results[1] = change(kPassword, CRemoteChannelDlg::tr("Modify Device IP Success!"));
        }
        dlg->onbtnCancel();
    });
    button(page, CDigitalChannelConfig::tr("Add"))->click();
    ASSERT_TRUE(picked);
    EXPECT_EQ(results[0], CRemoteChannelDlg::tr("Modify Device IP failed!"));
    EXPECT_EQ(results[1], CRemoteChannelDlg::tr("Modify Device IP Success!"));
    EXPECT_EQ(dlg->changedAddress(), moved);

    // The recorder checked the camera's password (sent as Base64 for this
    // maker's name) and moved it the second time.
    const QJsonArray changes = sim.Received(0, "peerNetConfig");
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(0).toObject().value("result").toInt(), -11301);
    EXPECT_EQ(changes.at(1).toObject().value("result").toInt(), 1);
    EXPECT_FALSE(changes.at(0).toObject().contains("password"));
    const QJsonObject list = sim.Control(QJsonObject { { "cmd", "list" } });
    const QJsonObject camera = list.value("devices").toArray().at(2).toObject();
    EXPECT_EQ(camera.value("address").toString(), moved) << QJsonDocument(camera).toJson().constData();
}

} // namespace
