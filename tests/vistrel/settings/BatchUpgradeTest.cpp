// The batch upgrade page against the real library, the shared device models
// and three simulated devices in two groups; the last one refuses the
// upgrade file.
#include "CDevsimFixture.h"
#include "SettingsTestSupport.h"
#include "settings/CBatchUpgradeWidget.h"
#include "ui/CItemProcessbarDelegate.h"
#include "ui/CModelManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Runs the batch upgrade page through real logins and firmware transfers to simulated devices.
// Adding a device through the facade makes the shared models add a row; ticking rows and clicking
// the button starts the upgrades, and progress reports then write the state into column 5 and the
// outcome into column 6. The tests mostly read the model rather than the widgets and pump events
// until the button is enabled again, which marks the end of the batch. The models must exist
// before the devices and outlive the page.
const char kDevicePassword[] = "fw-pw";

class BatchUpgradeTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        // The short reboot and apply times keep a batch of three real upgrade runs well within the
        // 60 second limits.
        const QJsonObject device {
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
            { "analogChannels", 1 }, { "rebootMs", 200 }, { "upgrade", QJsonObject { { "applyMs", 100 } } }
        };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device, device, device } } }, &error)) << error;
        SettingsTest::SetUp();
        // The models exist before the devices, as in the program: they fill the
        // upgrade list from the facade's reports.
        models = CModelManager::Instance();
        north = facade->addGroup(QStringLiteral("North"));
        ASSERT_GT(north, 0);
        // Device 0 goes into the default group, devices 1 and 2 into North. The group filter
        // checks rely on this split.
        const int groups[] = { 0, north, north };
        for (int i = 0; i < 3; ++i) {
            const CDevsimFixture::Device &d = sim.Devices().at(size_t(i));
            devices[i] = facade->addDevice(groups[i], 0, QString::fromStdString(d.address), d.port, QString(),
                QStringLiteral("admin"), QString::fromLatin1(kDevicePassword), QStringLiteral("Cam%1").arg(i), 0, 0, 2,
                1);
            ASSERT_GT(devices[i], 0);
            facade->deviceLogin(devices[i]); // the settings tests keep automatic connection off
        }
        // Logins complete while events are processed, so the test pumps them. Starting an upgrade
        // before this point would meet devices that are not connected.
        ASSERT_TRUE(PumpEvents([&] { return Online(0) && Online(1) && Online(2); }, 20s))
            << "the devices did not log in";
        Write(QStringLiteral("fw.bin"), QByteArray(48 * 1024, 'f'));
        CBatchUpgradeWidget::setPicker([this] { return picked; });
        page = std::make_unique<CBatchUpgradeWidget>();
        page->resize(1200, 500);
        page->show();
        // List 11 is the upgrade list; the row helpers below look devices up in the same list.
        model = models->model(11);
    }
    void TearDown() override
    {
        // The page goes first because its table shows a model owned by the manager. The simulated
        // devices stop last, after the library side has been torn down.
        page.reset();
        CModelManager::UnInstance();
        CBatchUpgradeWidget::setPicker(nullptr);
        SettingsTest::TearDown();
        sim.Stop();
    }

    bool Online(int i)
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        // Both parts are needed: the lookup must find the device, and its status must be at least
        // 1.
        return facade->getDeviceInfo(devices[i], &info) > 0 && info.Status >= 1;
    }
    void Write(const QString &relative, const QByteArray &bytes) { writeFile(relative, bytes); }
    static QString Toast()
    {
        const QString text = ToastText();
        showFancyMessage(QStringLiteral("-"));
        return text;
    }
    // Rows are found by device id, so the helpers do not depend on the order of the table. A
    // device without a row gives -1; State and Result then read an invalid index and return an
    // empty text, while Check returns null.
    int Row(int i) const
    {
        QStandardItem *item = models->findDeviceItem(11, devices[i]);
        return item ? item->row() : -1;
    }
    QStandardItem *Check(int i) const { return model->item(Row(i), 0); }
    QString State(int i) const { return model->index(Row(i), 5).data().toString(); }
    // The progress bar value is in tenths of a percent: 45 percent is 450, a finished upgrade 1000
    // and a failed one -1000.
    int Tenths(int i) const { return model->index(Row(i), 5).data(Qt::UserRole).toInt(); }
    QString Result(int i) const { return model->index(Row(i), 6).data().toString(); }
    // The box stores group ids as item data: 0 is the default group, -1 stands for All.
    void SelectGroup(int id) { page->groupBox()->setCurrentIndex(page->groupBox()->findData(id)); }

    CDevsimFixture sim;
    int north = 0;
    int devices[3] = {};
    QString picked;
    std::unique_ptr<CBatchUpgradeWidget> page;
    CModelManager *models = nullptr;
    QStandardItemModel *model = nullptr;
};

} // namespace

TEST_F(BatchUpgradeTest, TheTableShowsTheSharedUpgradeList)
{
    EXPECT_EQ(page->table()->model(), model) << "the rows belong to the device models";
    ASSERT_EQ(model->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_GE(Row(i), 0) << i;
        // Role 35 of the check column carries the device id, which ties a row to its device.
        EXPECT_EQ(Check(i)->data(35).toInt(), devices[i]);
        EXPECT_EQ(model->index(Row(i), 1).data().toString(), QStringLiteral("Cam%1").arg(i));
    }

    // The list follows the device list while the page is open.
    const CDevsimFixture::Device &d = sim.Devices().at(0);
    // The same address with another port makes a separate device. It need not answer, since the
    // row must appear without a login.
    const int added = facade->addDevice(north, 0, QString::fromStdString(d.address), d.port + 1000, QString(),
        QStringLiteral("admin"), QString::fromLatin1(kDevicePassword), QStringLiteral("Late"), 0, 0, 2, 1);
    ASSERT_GT(added, 0);
    // No events are pumped between adding and counting, so the row has to be there when addDevice
    // returns.
    ASSERT_EQ(page->table()->model()->rowCount(), 4);
    EXPECT_EQ(page->table()->model()->index(3, 1).data().toString(), "Late");
    ASSERT_GE(facade->removeDevice(added), 0);
    EXPECT_EQ(page->table()->model()->rowCount(), 3);

    // A start marks the ticked row waiting even before any report came.
    picked = home.FilePath("fw.bin");
    page->onBtnUpgradeFileBroswe();
    Check(0)->setCheckState(Qt::Checked);
    page->upgradeButton()->click();
    EXPECT_EQ(page->startedDevices(), QList<int>({ devices[0] }));
    // Read straight after the click, before events are pumped, so this text comes from the start
    // itself and not from a device's report.
    EXPECT_EQ(State(0), "Waiting For Upgrade");
    EXPECT_EQ(Tenths(0), 0);
    ASSERT_TRUE(PumpEvents([&] { return page->upgradeButton()->isEnabled(); }, 60s)) << State(0).toStdString();
    EXPECT_EQ(State(0), "Upgrade Success");
}

TEST_F(BatchUpgradeTest, UpgradesTheTickedDevicesOneAfterAnotherAndShowsEachOutcome)
{
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 7);
    EXPECT_EQ(page->groupBox()->count(), 3) << "Default Group, North, All";
    EXPECT_EQ(page->groupBox()->currentText(), "All");
    EXPECT_EQ(model->item(Row(1), 4)->text(), "North");

    // No file: refused even with nothing ticked.
    page->upgradeButton()->click();
    // Nothing is ticked either, so this message also shows that the file is checked before the
    // devices.
    EXPECT_EQ(Toast(), "Please select one upgrade file");

    // Path length: 256 characters kept, 257 refused.
    picked = "/" + QString(255, 'p');
    page->onBtnUpgradeFileBroswe();
    EXPECT_EQ(page->pathEdit()->text(), picked);
    // The slash and 255 letters made 256 characters; this one more makes 257, and the field must
    // keep the earlier path.
    picked += "q";
    page->onBtnUpgradeFileBroswe();
    EXPECT_EQ(Toast(), "The upgrade file path is too long!");
    EXPECT_EQ(page->pathEdit()->text().size(), 256);
    picked = QString();
    page->onBtnUpgradeFileBroswe();
    EXPECT_EQ(page->pathEdit()->text().size(), 256) << "a cancelled dialog changes nothing";

    picked = home.FilePath("fw.bin");
    page->onBtnUpgradeFileBroswe();
    page->upgradeButton()->click();
    EXPECT_EQ(Toast(), "Please select one device");

    // Group filter and select-all: North all ticked ticks the box; the
    // default group with an unticked row unticks the box and that group.
    SelectGroup(north);
    EXPECT_TRUE(page->table()->isRowHidden(Row(0)));
    page->selectAllBox()->setChecked(true);
    EXPECT_EQ(Check(1)->checkState(), Qt::Checked);
    EXPECT_EQ(Check(0)->checkState(), Qt::Unchecked) << "hidden rows keep their state";
    // Switching to All shows the unticked row 0, so the select-all box goes off. That in turn
    // clears the ticks of rows 1 and 2, which are now shown.
    SelectGroup(-1);
    EXPECT_FALSE(page->selectAllBox()->isChecked());
    EXPECT_EQ(Check(1)->checkState(), Qt::Unchecked) << "the box going off unticks every shown row";
    SelectGroup(north);
    page->selectAllBox()->setChecked(true);
    // The box goes off here too, but just row 0 is shown, so the ticks in North survive. Returning
    // to North further down finds them and turns the box on again.
    SelectGroup(0);
    EXPECT_FALSE(page->selectAllBox()->isChecked());
    EXPECT_EQ(Check(0)->checkState(), Qt::Unchecked);
    Check(0)->setCheckState(Qt::Checked);
    SelectGroup(north);
    EXPECT_TRUE(page->selectAllBox()->isChecked());

    // Start with only North shown: the ticked hidden row takes part.
    SelectGroup(0);
    ASSERT_EQ(Check(0)->checkState(), Qt::Checked);
    SelectGroup(north);
    ASSERT_TRUE(page->table()->isRowHidden(Row(0)));
    // The simulator counts devices from 0, so this is Cam2. The error code set here is what the
    // page later shows as "Invalid hardware".
    ASSERT_TRUE(sim.Control(QJsonObject { { "cmd", "failupgrade" }, { "device", 2 }, { "error", -11807 } })
                    .value("ok")
                    .toBool());
    // A leftover text makes it visible when the result cell is rewritten: it must outlast the
    // click and be replaced once this device reports.
    model->item(Row(2), 6)->setText("earlier failure");
    page->upgradeButton()->click();
    EXPECT_EQ(page->startedDevices(), QList<int>({ devices[0], devices[1], devices[2] }));
    EXPECT_FALSE(page->upgradeButton()->isEnabled());
    EXPECT_EQ(Result(2), "earlier failure") << "the result column waits for the device's own outcome";

    ASSERT_TRUE(PumpEvents([&] { return page->upgradeButton()->isEnabled(); }, 60s)) << State(0).toStdString();
    EXPECT_EQ(State(0), "Upgrade Success");
    EXPECT_EQ(Tenths(0), 1000);
    EXPECT_EQ(State(1), "Upgrade Success");
    EXPECT_TRUE(Result(1).isEmpty());
    // The failure of one device does not spoil the batch: the two before it still end in success.
    EXPECT_EQ(State(2), "Upgrade Failed");
    EXPECT_EQ(Tenths(2), CItemProcessbarDelegate::kFailed);
    EXPECT_EQ(Result(2), "Invalid hardware");
}

TEST_F(BatchUpgradeTest, ProgressReportsSetTheRowsStateAndTenths)
{
    const long device = devices[1];
    // The cases run in order on one row, and the order matters. The report with state 6 is
    // expected to leave "Downloading" and 0 from the case before it. Progress is limited to 0 to
    // 100 and multiplied by ten: 70 gives 700, 196608 counts as 100 and gives 1000, and -5 gives
    // 0. The final success must also clear the result text of the failure before it.
    const struct
    {
        int state;
        int progress;
        int result;
        const char *text;
        int tenths;
        const char *resultText;
    } cases[] = {
        { 2, 0, 0, "Start Upgrade", 0, "" },
        { 3, 45, 0, "Downloading", 450, "" },
        { 4, 70, 0, "SendData", 700, "" },
        { 5, 196608, 0, "Upgrading", 1000, "" }, // a byte count where a percentage belongs
        { 3, -5, 0, "Downloading", 0, "" },
        { 6, 100, 0, "Downloading", 0, "" }, // another state changes nothing
        { 0, 0, -1, "Upgrade Failed", -1000, "Device is not connected" },
        { 1, 100, 0, "Upgrade Success", 1000, "" },
    };
    for (const auto &c : cases) {
        // The slot takes progress before state, the reverse of the table's columns.
        page->onUpdateDeviceBatchUpgradeProgress(device, 9, 2, c.progress, c.state, c.result);
        EXPECT_EQ(State(1), c.text) << c.state << "/" << c.progress;
        EXPECT_EQ(Tenths(1), c.tenths) << c.state << "/" << c.progress;
        EXPECT_EQ(Result(1), c.resultText) << c.state;
    }
    EXPECT_EQ(Toast(), "Device:" + QString::fromStdString(sim.Devices().at(1).address) + " Upgrade Success");

    // A device that has left the list is ignored; device -1 ends the batch.
    page->upgradeButton()->setEnabled(false);
    page->onUpdateDeviceBatchUpgradeProgress(99999, 9, 2, 50, 3, 0);
    EXPECT_FALSE(page->upgradeButton()->isEnabled());
    page->onUpdateDeviceBatchUpgradeProgress(-1, 0, 2, 0, 0, -1);
    EXPECT_TRUE(page->upgradeButton()->isEnabled());
}
