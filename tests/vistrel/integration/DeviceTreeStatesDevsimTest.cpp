// The device panes show each device as the library holds it, with the real
// library and the simulator. The device list loads into the models after the
// user's log-in, whose device log-ins may have been told already: such a
// device shows connected, with its channels, in every pane and list built
// from the models. A device that comes and goes while the panes are open
// follows, and one that never answers stays offline beside them.
#include "CDevsimFixture.h"
#include "CSilentPeers.h"
#include "core/DevsimDevices.h"
#include "core/FacadeTestSupport.h"
#include "liveview/tour/CTourProjectConfig.h"
#include "ui/CSkinManager.h"
#include "ui/devicetree/CDeviceTree.h"
#include "ui/devicetree/CDeviceTreeView.h"
#include "ui/devicetree/CDeviceTreeWidget.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStandardItem>
#include <QStandardItemModel>

#include <chrono>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

const char kPassword[] = "states-pw";

using R = CModelManager;

// What a pane shows of one device.
struct Shown
{
    bool listed = false;
    int connected = 0;
    int channels = 0;
    qint64 icon = 0;
    bool expanded = false;
};

class DeviceTreeStateTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kPassword } } };
        // The maker's cameras report type 2: one of two channels, one of one.
        const QJsonObject north { { "users", users }, { "analogChannels", 2 } };
        const QJsonObject door { { "users", users }, { "analogChannels", 1 } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { north, door } } }, &error)) << error;
        ASSERT_NE(silent.Port(), 0);
        FacadeTest::SetUp();
        // The skin's pictures, as the program has them before any pane.
        loadSkin();
        // As the program makes them: before the log-in, the list loaded after it.
        models = CModelManager::Instance();
        logInAdmin();
    }

    void TearDown() override
    {
        panes.clear();
        tour.reset();
        TearDownWithModels();
        sim.Stop();
    }

    // A device stored in the library as a list of an earlier run leaves it:
    // the models hear nothing of it until the list loads.
    int store(const char *address, int port, const char *name, int vendor, int channels, int type)
    {
        const int id
            = Tesra_Client_AddDeviceByIP(address, port, "admin", kPassword, vendor, name, 0, channels, type, 0);
        EXPECT_GT(id, 0) << name;
        return id;
    }

    std::vector<CDeviceTree *> trees() const
    {
        std::vector<CDeviceTree *> all;
        for (const auto &pane : panes)
            all.push_back(pane->deviceTree());
        if (tour)
            all.push_back(tour->devicePane()->deviceTree());
        return all;
    }

    static Shown shownIn(CDeviceTree *tree, int device)
    {
        Shown shown;
        QStandardItemModel *model = tree->treeModel();
        for (int g = 0; g < model->rowCount(); ++g) {
            QStandardItem *group = model->item(g);
            for (int r = 0; group && r < group->rowCount(); ++r) {
                QStandardItem *item = group->child(r);
                if (!item || item->data(R::RoleKind).toInt() != R::KindDevice
                    || item->data(R::RoleId).toInt() != device)
                    continue;
                shown.listed = true;
                shown.connected = item->data(R::RoleConnected).toInt();
                shown.channels = item->rowCount();
                shown.icon = item->icon().cacheKey();
                shown.expanded = tree->view()->isExpanded(item->index());
            }
        }
        return shown;
    }

    qint64 icon(const char *name) { return models->skinIcon(QString::fromLatin1(name)).cacheKey(); }

    QString connectCell(int device) const
    {
        QStandardItem *row = models->findDeviceItem(6, device);
        return row ? models->model(6)->index(row->row(), 6).data().toString() : QString();
    }

    // Every pane shows the device connected (a camera of one channel by its
    // own item, another with its channels) or offline without channels in
    // the live view's tree.
    void expectEverywhere(int device, bool connected, bool single, int channels, const char *what)
    {
        for (CDeviceTree *tree : trees()) {
            const Shown shown = shownIn(tree, device);
            const bool live = tree->treeModel() == models->model(0);
            SCOPED_TRACE(testing::Message() << what << ", pane of usage " << tree->usage());
            ASSERT_TRUE(shown.listed);
            EXPECT_EQ(shown.connected, connected ? 1 : 0);
            const char *mark = connected ? (single ? "/icons/IPC_Connected.png" : "/icons/DVR_Connected.png")
                                         : (single ? "/icons/IPC_Disconnected.png" : "/icons/DVR_Disconnected.png");
            EXPECT_EQ(shown.icon, icon(mark)) << mark;
            if (connected || live)
                EXPECT_EQ(shown.channels, connected && !single ? channels : 0);
            if (live && connected && !single)
                EXPECT_TRUE(shown.expanded) << "its channels are folded away";
        }
    }

    CDevsimFixture sim;
    CSilentTcpPort silent;
    CModelManager *models = nullptr;
    std::vector<std::unique_ptr<CDeviceTreeWidget>> panes;
    std::unique_ptr<CTourProjectConfig> tour;
};

} // namespace

TEST_F(DeviceTreeStateTest, PanesShowADeviceLoggedInBeforeTheListLoadedAndFollowAnotherThatComesAndGoes)
{
    // "Door" is away until the panes are open; "Lobby", a recorder of two
    // channels, never answers.
    ASSERT_TRUE(sim.Drop(1));
    const CDevsimFixture::Device &n = sim.Devices().at(0);
    const CDevsimFixture::Device &d = sim.Devices().at(1);
    const int north = store(n.address.c_str(), n.port, "North NVR", 0, 0, 0);
    const int door = store(d.address.c_str(), d.port, "Door", 0, 0, 0);
    const int lobby = store(silent.Address(), silent.Port(), "Lobby", 1, 2, 1);
    ASSERT_TRUE(north > 0 && door > 0 && lobby > 0);

    // North's log-in is told, and handled, before the list is in the models.
    bool told = false;
    QObject::connect(facade, &CGlobalLogic::deviceConnected, facade, [&](long device) { told |= device == north; });
    ASSERT_EQ(Tesra_Client_DeviceLoginOrLogout(north, true), 1);
    ASSERT_TRUE(PumpEvents([&] { return told && DeviceLoggedIn(facade, north); }, 20s));
    ASSERT_FALSE(DeviceLoggedIn(facade, door));

    // The live view's pane is there before the list, the others after it.
    panes.push_back(std::make_unique<CDeviceTreeWidget>(nullptr, 0));
    panes.back()->show();
    facade->loadLocalDeviceList();
    for (int usage : { 1, 3, 8, 9 }) {
        panes.push_back(std::make_unique<CDeviceTreeWidget>(nullptr, usage));
        panes.back()->show();
    }
    tour = std::make_unique<CTourProjectConfig>(nullptr, 0);
    tour->initProject(-1, 0);
    tour->show();
    PumpEvents([] { return false; }, 200ms);

    expectEverywhere(north, true, false, 2, "North NVR logged in before the list");
    expectEverywhere(door, false, true, 0, "Door away");
    expectEverywhere(lobby, false, false, 0, "Lobby");
    // The device list, its online count and the TV wall's camera list too.
    EXPECT_EQ(connectCell(north).toStdString(), "Connected");
    EXPECT_NE(connectCell(lobby).toStdString(), "Connected");
    EXPECT_EQ(models->deviceCount(R::CountOnline), 1);
    EXPECT_NE(models->findDeviceItem(3, north), nullptr);

    // Door comes while the panes are open, then goes again.
    ASSERT_TRUE(sim.Restore(1));
    facade->deviceLogin(door);
    ASSERT_TRUE(PumpEvents([&] { return shownIn(tour->devicePane()->deviceTree(), door).connected == 1; }, 20s));
    expectEverywhere(door, true, true, 0, "Door back");
    expectEverywhere(north, true, false, 2, "North NVR beside Door back");
    EXPECT_EQ(connectCell(door).toStdString(), "Connected");
    EXPECT_EQ(models->deviceCount(R::CountOnline), 2);

    ASSERT_TRUE(sim.Drop(1));
    ASSERT_TRUE(PumpEvents([&] { return shownIn(tour->devicePane()->deviceTree(), door).connected == 0; }, 20s));
    expectEverywhere(door, false, true, 0, "Door gone");
    expectEverywhere(north, true, false, 2, "North NVR beside Door gone");
    expectEverywhere(lobby, false, false, 0, "Lobby beside Door gone");
    EXPECT_TRUE(DeviceLoggedIn(facade, north));
    EXPECT_EQ(models->deviceCount(R::CountOnline), 1);
}
