// The device pane against the real library and the simulator: a channel
// played through the facade shows its playing icon in the tree, the channels
// carry the recorder's own names, and "Delete
// Device" takes the device out of the library and the tree.
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "core/FacadeTestSupport.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/WhenShown.h"
#include "ui/devicetree/CDeviceTree.h"
#include "ui/devicetree/CDeviceTreeView.h"
#include "ui/devicetree/CDeviceTreeWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Follows one simulated recorder with two channels through the device pane, from login over
// playing to deletion. SetUp starts the simulator, then the facade, and adds the recorder, whose
// id in device is the key for every later lookup. Logins, names and playing states arrive through
// the event loop, so the test pumps events until the models show them. This password is used both
// for the simulator's account and for the login, which have to agree.
const char kDevicePassword[] = "tree-pw";

class DeviceTreeDevsimTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        const QJsonObject recorder { { "name", "Gate" },
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
            { "analogChannels", 2 }, { "deviceType", 0 }, { "channelDefaults", QJsonObject { { "audio", false } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { recorder } } }, &error)) << error;
        FacadeTest::SetUp();
        manager = CModelManager::Instance();
        logInAdmin();
        facade->loadLocalDeviceList();
        // Address and port are read from the running simulator, so it has to be started first.
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QString::fromLatin1(kDevicePassword), QStringLiteral("Gate"), 0, 0, 0, 2);
        ASSERT_GT(device, 0);
    }

    void TearDown() override
    {
        // Released here because a member would otherwise live until the fixture is destroyed,
        // after the models and the simulator are gone. If the test ended before creating it, the
        // reset does nothing.
        window.reset();
        TearDownWithModels();
        // Stopped last, so the recorder can still be reached while the facade shuts down.
        sim.Stop();
    }

    CDevsimFixture sim;
    CModelManager *manager = nullptr;
    long device = 0;
    // Owned by the fixture and not by the test body, so a failed ASSERT that leaves the body early
    // does not destroy it before TearDown.
    std::unique_ptr<QWidget> window;
};

TEST_F(DeviceTreeDevsimTest, APlayingChannelShowsItsIconAndDeleteDeviceRemovesTheDevice)
{
    CDeviceTreeWidget pane(nullptr, 0);
    pane.resize(260, 400);
    pane.show();
    CDeviceTreeView *view = pane.deviceTree()->view();
    QStandardItem *item = nullptr;
    ASSERT_TRUE(PumpEvents(
        [&] {
            // Looked up anew on each turn, as the item may not exist yet; the last one found is
            // used below. Two rows match the two analog channels.
            item = manager->findDeviceItem(0, device);
            return item && item->data(CModelManager::RoleConnected).toInt() == 1 && item->rowCount() == 2;
        },
        30s))
        << "the recorder did not come online in the tree";
    // Nothing in the test expands the device, so the pane must have done it.
    EXPECT_TRUE(view->isExpanded(item->index()));
    // The recorder's own channel names replace the numbered ones.
    EXPECT_TRUE(PumpEvents([&] { return item->child(1) && item->child(1)->text() == "CH02"; }, 10s))
        << item->child(0)->text().toStdString() << ", " << item->child(1)->text().toStdString();

    window = MakeTestWindow(320, 180);
    window->show();
    ASSERT_EQ(facade->createPlayWindow(4, WindowHandle(window.get()), 0), 0);
    // Plays channel 1, the second one, in window 4, the number just given to createPlayWindow.
    ASSERT_EQ(facade->startPreview(device, 1, 4, 0), 1);
    QStandardItem *channel = manager->findChannelItem(0, device, 1, 2);
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(PumpEvents([&] { return channel->data(CModelManager::RolePlaying).toInt() == 1; }, 30s))
        << "the channel did not start playing";
    // Icons have no comparison of their own. Equal cache keys mean that both share the same data,
    // so skinIcon has to return a stored icon and not load a new one.
    EXPECT_EQ(channel->icon().cacheKey(), manager->skinIcon("/icons/Channel_Connected.png").cacheKey());
    EXPECT_EQ(channel->data(CModelManager::RoleStream).toInt(), 0);
    // The neighbouring channel must stay unmarked.
    EXPECT_EQ(manager->findChannelItem(0, device, 0, 2)->data(CModelManager::RolePlaying).toInt(), 0);

    // Double-clicking the playing channel asks the page to close it.
    QSignalSpy stops(&pane, &CDeviceTreeWidget::stopRealPlay);
    // visualRect counts in viewport coordinates, so the events go to the viewport. The row has a
    // rectangle only while the device is expanded.
    const QPoint p = view->visualRect(channel->index()).center();
    const QPoint global = view->viewport()->mapToGlobal(p);
    // The full order of a double click: press, release, double click, release. The second value is
    // the buttons still held after the event, hence none on a release.
    for (const auto &step : { std::make_pair(QEvent::MouseButtonPress, Qt::LeftButton),
             std::make_pair(QEvent::MouseButtonRelease, Qt::NoButton),
             std::make_pair(QEvent::MouseButtonDblClick, Qt::LeftButton),
             std::make_pair(QEvent::MouseButtonRelease, Qt::NoButton) }) {
        QMouseEvent event(step.first, p, global, Qt::LeftButton, step.second, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // Must stop the test on failure, because the next line reads the first entry. The leading
    // single click may not add a request of its own.
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(stops.at(0).at(1).toInt(), 1);
    // The signal is only a request and the spy merely records it, so the preview is ended here.
    facade->stopPreview(device, 1);

    // Both handlers are set before the right click, so they can answer even if the menu or the box
    // holds up that click.
    WhenShown<QMenu>([](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            // The action is found by its data and not its text, so a translation does not matter.
            if (action->data().toInt() == 10) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                return;
            }
        }
        // Without a match the menu is closed, so the test goes on to fail in the checks below and
        // does not hang.
        menu->close();
    });
    WhenShown<CMessageBox>([](CMessageBox *box) { box->buttons().at(0)->click(); });
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, view->visualRect(item->index()).center());

    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    // Asked without pumping events, so the library must have dropped the device by the time the
    // click returns; the tree gets up to 10 seconds.
    EXPECT_LE(facade->getDeviceInfo(device, &info), 0);
    EXPECT_TRUE(PumpEvents([&] { return manager->findDeviceItem(0, device) == nullptr; }, 10s));
    EXPECT_EQ(manager->findDeviceItem(6, device), nullptr);
}

} // namespace
