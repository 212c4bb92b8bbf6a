// The device manager page with the simulator: the status block a refresh
// brings (disk and record tool tips) and "Retrieve Psw" for a device refused
// for its password.
#include "CDevsimFixture.h"
#include "DeviceManagerTestSupport.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The 232-byte status block of configuration 275: disks of 1000 MB (200 free)
// and 500 MB (100 free) and one absent disk; channels 1 and 3 recording.
QString StatusBlockHex(int recordingChannels)
{
    Tesra_DeviceStatusInfo block;
    // The whole structure is dumped byte for byte below, so the padding between its fields has to
    // be zeroed as well.
    std::memset(&block, 0, sizeof block);
    block.ConnectCount = 2;
    block.Disks[0] = { 1, {}, 1000, 200 };
    block.Disks[1] = { 1, {}, 500, 100 };
    // The absent disk has sizes on purpose. If it were counted, the totals would read 5500 and
    // 4300 instead of 1500 and 300.
    block.Disks[2] = { 0, {}, 4000, 4000 };
    // Every second index is set, so index 0 and 2 become channels 1 and 3 in the tool tip. The
    // bound of 64 keeps a device of 80 channels inside the block.
    for (int channel = 0; channel < recordingChannels && channel < 64; channel += 2)
        block.RecordState[channel] = 1;
    std::strcpy(block.Version, "V4.02.R11.00000.10010.0");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(&block), sizeof block).toHex());
}

QJsonObject SimDevice(const char *name, const char *password, int channels)
{
    const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", password } } };
    // The simulator hands out the block as the answer to command 275. It is given as hex because
    // JSON has no raw bytes.
    const QJsonObject status { { "command", 275 }, { "channel", -1 }, { "hex", StatusBlockHex(channels) } };
    return QJsonObject { { "name", name }, { "serial", QString("SN-%1").arg(name) }, { "users", users },
        { "analogChannels", channels }, { "configs", QJsonArray { status } } };
}

class ManagerDevsimTest : public DeviceManagerTest
{
protected:
    // The simulator must run before the page's fixture is set up, and it is stopped only after
    // that fixture is torn down, so the library has its devices to talk to throughout. The order
    // of the array gives the indexes that AddSim takes: 0 is "Four", 1 is "Eighty", 2 is "Locked".
    void SetUp() override
    {
        const QJsonArray devices { SimDevice("Four", "abcd1234", 4), SimDevice("Eighty", "abcd1234", 80),
            SimDevice("Locked", "right-pw1", 1) };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", devices } }, &error)) << error;
        DeviceManagerTest::SetUp();
    }
    void TearDown() override
    {
        DeviceManagerTest::TearDown();
        sim.Stop();
    }

    // Adds a simulated device under the address and port that the simulator reports for it. The
    // password is the caller's choice, so a wrong one can be stored on purpose. An index outside
    // the list throws from at().
    int AddSim(int index, const QString &password)
    {
        const CDevsimFixture::Device &device = sim.Devices().at(size_t(index));
        return facade->addDevice(0, 0, QString::fromStdString(device.address), device.port, QString(),
            QStringLiteral("admin"), password, QStringLiteral("Sim%1").arg(index), 0, 1, 2, 1);
    }

    // The outcome is read from the device's record and not from the call, since the login finishes
    // while events are pumped. A positive handle means online, a negative status means refused.
    // False comes back when neither the expected one appears within 20 seconds.
    bool LogIn(int id, bool expectOnline)
    {
        facade->deviceLogin(id);
        return PumpEvents(
            [&] {
                const Tesra_DeviceInfo info = Device(id);
                return expectOnline ? info.LoginHandle > 0 : info.Status < 0;
            },
            20s);
    }

    CDevsimFixture sim;
};

TEST_F(ManagerDevsimTest, RefreshShowsDiskAndRecordStatus)
{
    const int four = AddSim(0, "abcd1234");
    const int eighty = AddSim(1, "abcd1234");
    ASSERT_GT(four, 0);
    ASSERT_GT(eighty, 0);
    CDeviceManagerWidget *p = MakePage();
    ASSERT_TRUE(LogIn(four, true));
    ASSERT_TRUE(LogIn(eighty, true));

    p->refreshGroup()->button(four)->click();
    p->refreshGroup()->button(eighty)->click();
    QAbstractButton *disk = p->diskGroup()->button(four);
    // One button of each device is awaited, so both refreshes have been answered before any tool
    // tip is read.
    ASSERT_TRUE(PumpEvents([&] { return disk->isEnabled() && p->recordGroup()->button(eighty)->isEnabled(); }, 20s));
    // 1000 + 500 MB in total and 200 + 100 MB free; the third disk is left out.
    EXPECT_EQ(disk->toolTip(), "Total Space:1500MB\nRemain Space:300MB");
    EXPECT_EQ(p->recordGroup()->button(four)->toolTip(),
        "Channel1:Recording\nChannel2:unRecord\nChannel3:Recording\nChannel4:unRecord");
    // The device has 80 channels but the status block describes 64, so the tool tip ends there.
    // Channel 64 is index 63, an odd one, and therefore not recording.
    const QStringList lines = p->recordGroup()->button(eighty)->toolTip().split('\n');
    ASSERT_EQ(lines.size(), 64);
    EXPECT_EQ(lines.last(), "Channel64:unRecord");
}

TEST_F(ManagerDevsimTest, RetrievePswOnlyForADeviceRefusedForItsPassword)
{
    const int good = AddSim(0, "abcd1234");
    // The simulator knows this device by another password, so its login must end in the password
    // error checked below.
    const int locked = AddSim(2, "wrong-pw");
    CDeviceManagerWidget *p = MakePage();
    ASSERT_TRUE(LogIn(good, true));
    ASSERT_TRUE(LogIn(locked, false));
    ASSERT_EQ(Device(locked).Status, TESRA_CLIENT_ERROR_INVALID_PASSWORD);
    QStandardItemModel *added = models->model(6);
    QPushButton *retrieve = Form().RetrievePswBtn;

    // The slot is called by name with an index of the row, which stands for a click on that cell.
    // It runs directly in this thread, so the button can be checked right after.
    QMetaObject::invokeMethod(
        p, "onClickedExistingDevicesTable", Q_ARG(QModelIndex, added->index(RowOf(added, locked), 2)));
    EXPECT_FALSE(retrieve->isHidden());
    QMetaObject::invokeMethod(
        p, "onClickedExistingDevicesTable", Q_ARG(QModelIndex, added->index(RowOf(added, good), 2)));
    EXPECT_TRUE(retrieve->isHidden());

    // The refused device is selected again so that the button is visible before the removal.
    // Otherwise the last check would pass without the removal doing anything.
    QMetaObject::invokeMethod(
        p, "onClickedExistingDevicesTable", Q_ARG(QModelIndex, added->index(RowOf(added, locked), 2)));
    ASSERT_FALSE(retrieve->isHidden());
    added->item(RowOf(added, locked), 0)->setCheckState(Qt::Checked);
    // The answer has to be prepared before the click, because the question is asked while the
    // click is still being handled.
    AnswerQuestion(0);
    Form().RemoveBtn->click();
    EXPECT_EQ(RowOf(added, locked), -1);
    EXPECT_TRUE(retrieve->isHidden()) << "removing the device hides the button";
}

} // namespace

namespace {

// A cloud-account user, logged in through the simulator's cloud.
class ManagerCloudTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        // The box is a shared instance, and its text is printed if adding the device fails, so it
        // starts empty here.
        FancyMessageBox::instance()->setText(QString());
        const QJsonObject alice { { "name", "alice" }, { "password", "wonder" }, { "devices", QJsonArray() } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray() },
                                  { "cloud", QJsonObject { { "accounts", QJsonArray { alice } } } } },
            &error))
            << error;
        // The port of the cloud is known only once the simulator runs, so it is asked for. A
        // missing value turns into 0, which the next check catches.
        const int port = sim.Control(QJsonObject { { "cmd", "cloud" } }).value("port").toInt();
        ASSERT_GT(port, 0);
        models = CModelManager::Instance();
        const std::string server = "127.0.0.1:" + std::to_string(port);
        ASSERT_EQ(facade->userLogin(QStringLiteral("alice"), QStringLiteral("wonder"), 1, server.c_str()), 1);
    }
    // The page goes before the managers that it works with, and the simulator stops last, so its
    // cloud is still there while the facade is torn down.
    void TearDown() override
    {
        page.reset();
        CFuncWidgetManager::UnInstance();
        CModelManager::UnInstance();
        FancyMessageBox::destroyInstance();
        FacadeTest::TearDown();
        sim.Stop();
    }

    CDevsimFixture sim;
    CModelManager *models = nullptr;
    std::unique_ptr<CDeviceManagerWidget> page;
};

TEST_F(ManagerCloudTest, NoAddGroupACloudMarkPerRowAndTheSettingInTheCloudUserFolder)
{
    page = std::make_unique<CDeviceManagerWidget>();
    EXPECT_TRUE(page->form().AddGroupBtn->isHidden());
    // The address is empty: this device is identified by its serial number alone.
    const int id = facade->addDevice(0, 2, QString(), 34567, QStringLiteral("SIMDOCK003_000000000000"),
        QStringLiteral("admin"), QString(), QStringLiteral("Dock"), 0, 0, 0, 1);
    ASSERT_GT(id, 0) << FancyMessageBox::instance()->text().toStdString();
    QStandardItemModel *added = models->model(6);
    // The row is looked up by the id kept in column 0. It stays -1 if no row has it, and the check
    // after the loop stops the test.
    int row = -1;
    for (int r = 0; r < added->rowCount(); ++r) {
        if (added->item(r, 0)->data(CModelManager::RoleId).toInt() == id)
            row = r;
    }
    ASSERT_GE(row, 0);
    auto *cell = qobject_cast<CItemOperationWidget *>(page->form().ExistingDevices->indexWidget(added->index(row, 10)));
    ASSERT_TRUE(cell);
    auto *cloud = cell->findChild<QToolButton *>(QStringLiteral("CloudButton"));
    ASSERT_TRUE(cloud);
    EXPECT_TRUE(cloud->isCheckable());
    EXPECT_TRUE(cloud->isChecked());
    EXPECT_EQ(cloud->toolTip(), "Device Has been Added to My Cloud");

    page->form().checkBoxAutoModIP->setChecked(true);
    // Ticking the box must write the file at once. The folder of cloud users is separate from that
    // of local ones, so a local user of the same name would not share the setting.
    EXPECT_TRUE(QFile::exists(home.FilePath(QStringLiteral("data/cloudusers/alice/config.ini"))));
    EXPECT_FALSE(QFile::exists(home.FilePath(QStringLiteral("data/users/alice/config.ini"))));
}

} // namespace
