// The device models against the real library and the simulator: a maker's
// recorder shows its channel names, its sources, its version and its
// connections once it has logged in, and a LAN search lists the devices not
// yet added.
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "core/FacadeTestSupport.h"
#include "devices/models/CSearchDeviceThread.h"
#include "sdk/setvane/setvane_records.h"
#include "ui/CModelManager.h"

#include "platform/CIniFile.h"
#include <QCoreApplication>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardItem>
#include <QStandardItemModel>

#include <chrono>
#include <cstdlib>
#include <functional>

using namespace std::chrono_literals;

namespace {

const char kDevicePassword[] = "model-pw";

// A record of `size` bytes as hex, with texts at the given offsets.
QString record(int size, std::initializer_list<std::pair<int, QByteArray>> texts)
{
    QByteArray bytes(size, '\0');
    for (const auto &text : texts)
        bytes.replace(text.first, text.second.size(), text.second);
    return QString::fromLatin1(bytes.toHex());
}

class DeviceModelsDevsimTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } };
        // Channel names: 64 bytes each. Digital states: 214 bytes each, the
        // text at 164, in a record of the configuration library's size. The status record: the connection count first;
        // the simulator writes its version at 168.
        const QJsonArray configs {
            QJsonObject { { "command", 1048 }, { "channel", -1 },
                { "hex", record(4096, { { 0, "Door" }, { 64, "Yard" }, { 64 * 4, "Lift" } }) } },
            QJsonObject { { "command", 1039 }, { "channel", -1 },
                { "hex", record(SETVANE_DECODER_STATE_SIZE, { { 164, "Connected" }, { 214 + 164, "Connected" } }) } },
            QJsonObject { { "command", 275 }, { "channel", -1 }, { "hex", record(232, { { 0, "\x02" } }) } },
        };
        const QJsonObject recorder { { "name", "Gate" }, { "users", users }, { "analogChannels", 4 },
            { "digitalChannels", 4 }, { "deviceType", 0 }, { "versions", QJsonObject { { "software", "V1.2.3" } } },
            { "configs", configs }, { "channelDefaults", QJsonObject { { "audio", false } } } };
        const QJsonObject other { { "name", "Spare" }, { "users", users }, { "analogChannels", 1 } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { recorder, other } } }, &error)) << error;
        setenv("TESRA_DISCOVERY", sim.DiscoveryList().c_str(), 1);
        // The library reads its discovery addresses when it starts.
        ASSERT_TRUE(CIniFile(home.FilePath(QStringLiteral("config.ini")))
                        .SetString(QStringLiteral("LanSearch/DiscoveryAddresses"),
                            QString::fromStdString(sim.DiscoveryList())));
        FacadeTest::SetUp();
        manager = CModelManager::Instance();
        logInAdmin();
    }

    void TearDown() override
    {
        TearDownWithModels();
        sim.Stop();
        unsetenv("TESRA_DISCOVERY");
    }

    QString cell(int type, int row, int column) const
    {
        return manager->model(type)->index(row, column).data().toString();
    }

    // What the models show of the device, for a failure message.
    QString describe(int id) const
    {
        QStringList parts;
        QStandardItem *item = manager->findDeviceItem(0, id);
        parts << QStringLiteral("connected %1").arg(item ? item->data(38).toInt() : -1);
        for (int j = 0; item && j < item->rowCount(); ++j)
            parts << QStringLiteral("%1:%2").arg(item->child(j)->text()).arg(item->child(j)->data(59).toInt());
        parts << cell(6, 0, 4) << cell(6, 0, 6) << cell(6, 0, 9);
        return parts.join(QLatin1Char(' '));
    }

    CDevsimFixture sim;
    CModelManager *manager = nullptr;
};

} // namespace

TEST_F(DeviceModelsDevsimTest, ALoggedInRecorderShowsNamesSourcesVersionAndConnections)
{
    facade->loadLocalDeviceList();
    const CDevsimFixture::Device &d = sim.Devices().at(0);
    const int id = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(),
        QStringLiteral("admin"), QString::fromLatin1(kDevicePassword), QStringLiteral("Gate"), 0, 0, 0, 2);
    ASSERT_GT(id, 0);
    ASSERT_NE(manager->findDeviceItem(6, id), nullptr);

    // Logged in: channels, then the answers of the three requests. The version
    // can show before the status record's answer brings the connection count.
    QStandardItem *item = nullptr;
    ASSERT_TRUE(PumpEvents(
        [&] {
            item = manager->findDeviceItem(0, id);
            return item && item->rowCount() == 8 && item->child(0)->text() == "Door"
                && item->child(5)->data(59).toInt() == 1 && item->child(6)->data(59).toInt() == 0
                && cell(6, 0, 4) == "V1.2.3" && cell(6, 0, 9) == "2";
        },
        30s))
        << "the recorder's state did not arrive: " << describe(id).toStdString();
    EXPECT_EQ(item->child(1)->text(), "Yard");
    EXPECT_EQ(item->child(4)->text(), "Lift");
    EXPECT_EQ(item->child(2)->text(), "");
    // Digital channels 0 and 1 (indexes 4 and 5) have their sources.
    for (int j = 4; j < 8; ++j)
        EXPECT_EQ(manager->isChannelAvailable(id, j), j < 6 ? 1 : 0) << j;
    EXPECT_EQ(cell(6, 0, 9), "2");
    EXPECT_EQ(cell(6, 0, 6), "Connected");
    EXPECT_EQ(manager->deviceCount(CModelManager::CountOnline), 1);
    EXPECT_EQ(manager->model(6)->item(0, 0)->data(48).toInt(), 1);
}

TEST_F(DeviceModelsDevsimTest, ALanSearchListsTheDevicesNotYetAdded)
{
    facade->loadLocalDeviceList();
    const CDevsimFixture::Device &added = sim.Devices().at(0);
    const CDevsimFixture::Device &spare = sim.Devices().at(1);
    ASSERT_GT(facade->addDevice(0, 0, QString::fromStdString(added.address), added.port, QString(),
                  QStringLiteral("admin"), QString::fromLatin1(kDevicePassword), QStringLiteral("Gate"), 0, 0, 0, 1),
        0);

    CSearchDeviceThread thread;
    thread.setWaitTime(1500);
    thread.setIncludeAdded(true); // the model still leaves the added one out
    bool ended = false;
    QObject::connect(&thread, &CSearchDeviceThread::searchEnded, manager, [&] { ended = true; });
    thread.start();
    ASSERT_TRUE(PumpEvents([&] { return ended; }, 20s));
    QCoreApplication::processEvents();

    QStandardItemModel *searched = manager->model(5);
    QStringList addresses;
    for (int r = 0; r < searched->rowCount(); ++r)
        addresses << searched->item(r, 0)->data(42).toString();
    EXPECT_TRUE(addresses.contains(QString::fromStdString(spare.address))) << addresses.join(' ').toStdString();
    EXPECT_FALSE(addresses.contains(QString::fromStdString(added.address))) << addresses.join(' ').toStdString();
    EXPECT_EQ(manager->deviceCount(CModelManager::CountSearched), searched->rowCount());
}
