// The IP editor on the simulator: a device found by a LAN search is moved to
// a new loopback address from its row of the searched-devices table, the page
// hears ipSaved, and the next search finds the device at its new address.
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "core/FacadeTestSupport.h"
#include "devices/manager/CItemModifyIPDelegate.h"
#include "devices/manager/CModifyIPWidget.h"
#include "devices/models/CSearchDeviceThread.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/FreezeTableWidget.h"

#include "platform/CIniFile.h"
#include <QCoreApplication>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolButton>

#include <chrono>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

// One simulated device with the serial SN1 and the user admin serves the whole test. Simulator,
// discovery settings and facade are brought up in that order, and the client side is taken down
// before the simulator stops.
class ModifyIPDevsimTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", "ip-pw" } } };
        const QJsonObject device { { "name", "Porch" }, { "serial", "SN1" }, { "mac", "00:11:22:33:44:55" },
            { "users", users } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { device } } }, &error)) << error;
        // The discovery list is known only once the simulator has started. It is therefore
        // published after Start() and before FacadeTest::SetUp().
        setenv("TESRA_DISCOVERY", sim.DiscoveryList().c_str(), 1);
        // The library reads its discovery addresses when it starts.
        ASSERT_TRUE(CIniFile(home.FilePath(QStringLiteral("config.ini")))
                        .SetString(QStringLiteral("LanSearch/DiscoveryAddresses"),
                            QString::fromStdString(sim.DiscoveryList())));
        FacadeTest::SetUp();
        FancyMessageBox::destroyInstance();
        manager = CModelManager::Instance();
        logInAdmin();
    }
    void TearDown() override
    {
        FancyMessageBox::destroyInstance();
        // The models are torn down together with the facade here, in place of the plain base call.
        // The environment variable is removed last so that later tests in the same process do not
        // see it.
        TearDownWithModels();
        sim.Stop();
        unsetenv("TESRA_DISCOVERY");
    }

    // Runs one LAN search into the searched-devices model; the row of SN1.
    int Search()
    {
        CSearchDeviceThread thread;
        thread.setWaitTime(1500);
        bool ended = false;
        // With manager as context object the lambda runs in that object's thread, so the flag is
        // set while PumpEvents() delivers events and needs no lock.
        QObject::connect(&thread, &CSearchDeviceThread::searchEnded, manager, [&] { ended = true; });
        // The table is emptied first, so a row found below comes from this search and not from an
        // earlier one.
        manager->model(5)->removeRows(0, manager->model(5)->rowCount());
        thread.start();
        EXPECT_TRUE(PumpEvents([&] { return ended; }, 20s));
        // A QThread must not be destroyed while it runs, so it is joined before it leaves scope.
        // The events processed next deliver what is still queued for this thread.
        thread.wait();
        QCoreApplication::processEvents();
        QStandardItemModel *searched = manager->model(5);
        for (int r = 0; r < searched->rowCount(); ++r) {
            if (searched->item(r, 0)->data(CModelManager::RoleCloudId).toString() == "SN1")
                return r;
        }
        // The caller must check for -1, which means that no row carries the serial SN1.
        return -1;
    }

    CDevsimFixture sim;
    CModelManager *manager = nullptr;
};

TEST_F(ModifyIPDevsimTest, EditorMovesASearchedDeviceAndANewSearchFindsItThere)
{
    const int row = Search();
    ASSERT_GE(row, 0) << "the search found the device";
    QStandardItemModel *searched = manager->model(5);
    const QModelIndex cell = searched->index(row, 3);
    ASSERT_EQ(cell.data(CModelManager::RoleAddress).toString().toStdString(), sim.Devices().at(0).address);

    // The locals are destroyed in reverse order: delegate, then table, then page. The table thus
    // leaves its parent before the page would delete its children.
    QWidget page;
    page.resize(900, 500);
    FreezeTableWidget table(&page);
    table.setFrozenModel(searched, true);
    CItemModifyIPDelegate delegate(&page);
    table.setItemDelegateForColumn(3, &delegate);
    QSignalSpy saved(&delegate, &CItemModifyIPDelegate::ipSaved);
    page.show();

    table.edit(cell);
    auto *editor = page.findChild<CModifyIPWidget *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->deviceIdText(), "SN1_00:11:22:33:44:55");
    // The first attempt uses a wrong password and must neither emit ipSaved nor report success.
    editor->setPassword(QStringLiteral("wrong"));
    editor->setIP(QStringLiteral("127.0.0.71"));
    editor->toolButtonOK()->click();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_NE(FancyMessageBox::instance()->text(), "Success!");

    // Only the password is entered again. The address typed before the refusal is still in the
    // editor and is the one sent now.
    editor->setPassword(QStringLiteral("ip-pw"));
    editor->toolButtonOK()->click();
    EXPECT_EQ(FancyMessageBox::instance()->text(), "Success!");
    // The results are checked right after the click without pumping events, so the whole change
    // has to finish inside the click handler.
    ASSERT_EQ(saved.count(), 1);
    const QList<QVariant> args = saved.takeFirst();
    // The signal carries row, address and port. Only the address was edited, so the port must
    // equal the one the simulated device has.
    EXPECT_EQ(args.at(0).toInt(), row);
    EXPECT_EQ(args.at(1).toString(), "127.0.0.71");
    EXPECT_EQ(args.at(2).toInt(), int(sim.Devices().at(0).port));

    const QJsonArray changes = sim.Received(0, "netConfig");
    ASSERT_FALSE(changes.isEmpty());
    // The last entry is the one that counts, since the log may also hold the refused attempt.
    const QJsonObject last = changes.last().toObject();
    EXPECT_EQ(last.value("address").toString(), "127.0.0.71");
    EXPECT_EQ(last.value("user").toString(), "admin");
    EXPECT_EQ(last.value("result").toInt(), 1);
    const QJsonArray listed = sim.Control(QJsonObject { { "cmd", "list" } }).value("devices").toArray();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].toObject().value("address").toString(), "127.0.0.71") << "the device listens there now";

    // The second search removes all rows, which invalidates the index in cell. The new row number
    // is used to read the address instead.
    const int again = Search();
    ASSERT_GE(again, 0);
    EXPECT_EQ(searched->index(again, 3).data(CModelManager::RoleAddress).toString(), "127.0.0.71");
}

} // namespace
