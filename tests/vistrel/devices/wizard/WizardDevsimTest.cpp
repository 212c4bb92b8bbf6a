// The first-start wizard over the main window with the simulator: the main
// window's start-up search finds three devices, one of them already in the
// list; the automatic way adds the other two to the default group and opens
// the device manager page.
#include "CDevsimFixture.h"
#include "devices/DeviceManagerTestSupport.h"

#include "app/CVistrelMainWidget.h"
#include "app/FirstStartWizard.h"
#include "devices/wizard/CWizardDlg.h"
#include "ui/CWaitingWidget.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimerEvent>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class WizardDevsimTest : public DeviceManagerTest
{
protected:
    void SetUp() override
    {
        QJsonArray devices;
        for (const char *name : { "Gate", "Yard", "Hall" })
            devices.append(QJsonObject { { "name", name }, { "serial", QStringLiteral("SN-%1").arg(name) } });
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", devices } }, &error)) << error;
        DeviceManagerTest::SetUp();
    }
    void TearDown() override
    {
        DeviceManagerTest::TearDown();
        sim.Stop();
    }
    // The search asks only this simulator.
    QByteArray ExtraConfig() const override
    {
        return "[LanSearch]\nDiscoveryAddresses=" + QByteArray::fromStdString(sim.DiscoveryList()) + "\n";
    }

    QString Address(int index) const { return QString::fromStdString(sim.Devices().at(size_t(index)).address); }

    CDevsimFixture sim;
};

TEST_F(WizardDevsimTest, AutomaticWayAddsTheNearbyDevicesAndOpensTheManager)
{
    const CDevsimFixture::Device &gate = sim.Devices().at(0);
    ASSERT_GT(facade->addDevice(0, 0, Address(0), gate.port, QString(), QStringLiteral("admin"), QString(),
                  QStringLiteral("Gate"), 0, 1, 2, 1),
        0);

    CVistrelMainWidget window(nullptr, Qt::Window, 0);
    window.show();
    // The window's own start-up search: the device already added is not listed.
    QStandardItemModel *searched = models->model(5);
    ASSERT_TRUE(PumpEvents([&] { return searched->rowCount() == 2; }, 20s)) << searched->rowCount();

    CWizardDlg *wizard = showFirstStartWizard(&window);
    ASSERT_NE(wizard, nullptr);
    AnswerQuestion(0);
    WhenModal<CWaitingWidget>([](CWaitingWidget *wait) {
        while (wait->countdownTimerId() != 0) {
            QTimerEvent tick(wait->countdownTimerId());
            QApplication::sendEvent(wait, &tick);
        }
    });
    wizard->toolButtonNext()->click();
    QCoreApplication::processEvents();

    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(window.currentFunction(), 6);
    EXPECT_EQ(searched->rowCount(), 0);
    QStandardItemModel *added = models->model(6);
    ASSERT_EQ(added->rowCount(), 3);
    QStringList names;
    for (int row = 0; row < added->rowCount(); ++row) {
        const Tesra_DeviceInfo device = Device(added->item(row, 0)->data(CModelManager::RoleId).toLongLong());
        names << QString::fromUtf8(device.Name);
        EXPECT_EQ(device.GroupID, 0) << device.Name;
    }
    names.sort();
    QStringList expected { QStringLiteral("Gate"), Address(1), Address(2) };
    expected.sort();
    EXPECT_EQ(names, expected);
}

} // namespace
