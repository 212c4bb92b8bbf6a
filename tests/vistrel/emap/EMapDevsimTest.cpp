// The e-map page with the simulator: a preview plays the sub stream in window
// 432 + index and the main stream when maximised; alarms blink their camera
// by the shared start rule, switch to its map and open a preview; their end
// stops the blinking; alarms during a channel drag are dropped; a rename
// relabels the camera on every map and a removal takes its cameras.
#include "CDevsimFixture.h"
#include "EmapTestSupport.h"
#include "alarms/CEMapView.h"
#include "alarms/CEMapWidget.h"
#include "alarms/CMapLabelItem.h"
#include "alarms/CMapPreviewFrame.h"
#include "alarms/CMapScene.h"
#include "alarms/MyMimeData.h"
#include "core/CMemoryLogStore.h"
#include "core/LoginUserName.h"
#include "core/RecordText.h"
#include "ui/CDialogTitle.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/devicetree/CDeviceTreeView.h"
#include "ui/video/CVideoFrame.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/CVideoWnd.h"
#include "ui/video/QSubWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolButton>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;

namespace {

// The simulated user and addDevice() both take this password, so the device login depends on the
// two staying the same.
const char kDevicePassword[] = "emap-pw";

class EMapDevsimTest : public EmapTest
{
protected:
    void SetUp() override
    {
        const QJsonObject simulated {
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
            { "analogChannels", 2 }, { "channelDefaults", QJsonObject { { "audio", false } } }
        };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { simulated } } }, &error)) << error;
        // A message box left by an earlier test would carry its text into this one, so it is
        // dropped here and again in TearDown().
        FancyMessageBox::destroyInstance();
        facade = CGlobalLogic::Instance();
        facade->setLogStore(std::make_shared<CMemoryLogStore>());
        facade->setToastSink([](const QString &) {});
        setLoginUserName(QStringLiteral("admin"));
        ASSERT_EQ(facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr), 1);
        // Both alarm kinds are switched on because the alarm test injects motion as well as input
        // alarms.
        CMainIni::setMotionDetect(true);
        CMainIni::setIOAlarm(true);
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        // The returned id is part of every camera key, so the maps cannot be written before this
        // call has succeeded.
        device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QString::fromLatin1(kDevicePassword), QStringLiteral("Hall"), 0, 0, 2, 1);
        ASSERT_GT(device, 0);
        // The device may be online already after being added; an explicit login is made only when
        // it is not.
        if (!online())
            facade->deviceLogin(device);
        ASSERT_TRUE(PumpEvents([&] { return online(); }, 15s)) << "the device did not log in";
        // The order matters: the keys in map.xml need the device id, and the page has to find the
        // file when it is constructed.
        WriteMaps();
        page = new CEMapWidget(nullptr);
        page->resize(1000, 700);
        page->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The page goes first, while the simulator still runs, and its deferred deletions are
        // carried out before the singletons are dropped. If SetUp() stopped early, page is still
        // null and the delete does nothing.
        delete page;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The runners set by the tests capture their locals by reference, so none may stay
        // installed after the test body has returned.
        CEMapWidget::setDragRunner(nullptr);
        CModelManager::UnInstance();
        FancyMessageBox::destroyInstance();
        sim.Stop();
    }

    bool online()
    {
        // The record is initialised anew on each call. A failed read counts as offline, so this
        // can be polled while the login is still under way.
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return facade->getDeviceInfo(device, &info) > 0 && info.Status >= 1;
    }
    // Builds the camera id used in map.xml and in drags: device 12, channel 1 gives "12_1".
    // Channels count from 0 here, while the labels count from 1.
    QString Key(int channel) const { return QStringLiteral("%1_%2").arg(device).arg(channel); }
    // Map 1 "Floor" holds channel 0, map 2 "Store" channel 1.
    void WriteMaps()
    {
        const QString maps = userFolder + QStringLiteral("/maps/");
        Picture(maps + "Floor.png", 800, 600);
        Picture(maps + "Store.png", 600, 400);
        // The picture paths are written in the local 8-bit encoding, the same one MapXml() uses to
        // read the file back.
        const QByteArray m = maps.toLocal8Bit();
        WriteFile(userFolder + "/map.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<MapInfo><Maps>"
            "<Map id=\"1\" pos=\"0:0\" name=\"Floor\" image=\""
                + m + "Floor.png\"><Camera id=\"" + Key(0).toLatin1()
                + "\" type=\"1\" direction=\"0\" pos=\"120:90\" /></Map>"
                  "<Map id=\"2\" pos=\"0:0\" name=\"Store\" image=\""
                + m + "Store.png\"><Camera id=\"" + Key(1).toLatin1()
                + "\" type=\"1\" direction=\"0\" pos=\"200:100\" /></Map>"
                  "</Maps><NextMap id=\"3\" /></MapInfo>\n");
    }
    CEMapView *View() const { return page->view(); }
    CMapLabelItem *Symbol(const char *map, int channel) const
    {
        // An unknown map yields a null scene here, so the caller gets null both for a missing map
        // and for a camera that is not on it. The removal test relies on the latter.
        CMapScene *scene = View()->scenes().value(QString::fromLatin1(map));
        return scene ? scene->item(Key(channel)) : nullptr;
    }
    // Reads the file from disk on each call, so the checks see what was saved and not what the
    // page holds in memory.
    QString MapXml() const { return QString::fromLocal8Bit(Read(userFolder + QStringLiteral("/map.xml"))); }

    CDevsimFixture sim;
    CGlobalLogic *facade = nullptr;
    int device = 0;
    CEMapWidget *page = nullptr;
};

} // namespace

TEST_F(EMapDevsimTest, PreviewPlaysTheSubStreamAndTheMainStreamMaximised)
{
    View()->switchMapScene(QStringLiteral("1"), QPointF());
    View()->onStartPreview(Key(0));
    CMapPreviewFrame *frame = View()->previewOf(Key(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->previewIndex(), 0);
    // Channel 0 is shown as "Channel1": the title counts from one.
    EXPECT_EQ(frame->titleBar()->title(), QStringLiteral("Hall Channel1"));
    EXPECT_EQ(frame->size(), QSize(320, 210));
    QWidget *surface = frame->videoPanel()->wndAt(0)->surface()->mainFrame();
    // The record in the table alone does not prove that video arrives, so the test waits for a
    // picture on the surface itself.
    ASSERT_TRUE(PumpEvents([&] { return ShowsPicture(surface); }, 15s)) << "no picture in window 432";
    PlayWindowInfo info;
    ASSERT_TRUE(CGlobalData::Instance()->findWindowInfo(432, &info));
    EXPECT_EQ(info.stream, 1);
    EXPECT_EQ(info.channel, 0);
    EXPECT_TRUE(facade->isWindowPlaying(432));

    // Maximising swaps stream 1 for stream 0 in the same window, and restoring swaps it back. The
    // table is read straight after each call, without running events, so the record must be
    // updated within the call.
    frame->onMaximumed(true);
    ASSERT_TRUE(CGlobalData::Instance()->findWindowInfo(432, &info));
    EXPECT_EQ(info.stream, 0);
    frame->onMaximumed(false);
    ASSERT_TRUE(CGlobalData::Instance()->findWindowInfo(432, &info));
    EXPECT_EQ(info.stream, 1);
    // The restored stream needs time to start; waiting for it means the close below has a running
    // video to stop.
    ASSERT_TRUE(PumpEvents([&] { return facade->isWindowPlaying(432); }, 15s));

    // Closed by its button: the video stops, one report, the table forgets it.
    QSignalSpy closed(frame, &CMapPreviewFrame::closePreviewID);
    frame->titleBar()->closeButton()->click();
    EXPECT_EQ(closed.size(), 1);
    // With a null record the call only tells whether the window is still listed.
    EXPECT_FALSE(CGlobalData::Instance()->findWindowInfo(432, nullptr));
    EXPECT_TRUE(View()->previews().isEmpty());
}

TEST_F(EMapDevsimTest, AlarmsBlinkSwitchMapsAndOpenPreviews)
{
    // Map 2 is shown first so that an alarm on channel 0, which sits on map 1, has to switch maps.
    View()->switchMapScene(QStringLiteral("2"), QPointF());
    ASSERT_NE(Symbol("1", 0), nullptr);
    QSignalSpy alarms(facade, &CGlobalLogic::alarmInfo);

    // Motion starts: the camera on the other map blinks, its map is shown
    // and a preview opens.
    ASSERT_TRUE(sim.InjectAlarm(0, 0, 4, 1));
    ASSERT_TRUE(PumpEvents([&] { return Symbol("1", 0)->isBlinking(); }, 10s)) << "no blinking";
    EXPECT_EQ(View()->currentMapId(), QStringLiteral("1"));
    EXPECT_EQ(View()->currentScene()->blinkCount(), 1);
    ASSERT_NE(View()->previewOf(Key(0)), nullptr);
    EXPECT_TRUE(View()->previewOf(Key(0))->isPlaying());

    // Its end stops the blinking three seconds later.
    ASSERT_TRUE(sim.InjectAlarm(0, 0, 4, 0));
    // The scene's count drops as soon as the end arrives, while the symbol blinks on for its
    // remaining seconds. The next check holds only if this wait returns within that time.
    ASSERT_TRUE(PumpEvents([&] { return View()->currentScene()->blinkCount() == 0; }, 10s));
    EXPECT_TRUE(Symbol("1", 0)->isBlinking());
    ASSERT_TRUE(PumpEvents([&] { return !Symbol("1", 0)->isBlinking(); }, 10s));

    // An input alarm starts: it blinks, and the shown map being quiet, its
    // map is shown.
    page->previewCheckBox()->setChecked(false);
    page->closeAllPreview();
    ASSERT_TRUE(sim.InjectAlarm(0, 1, 1, 1));
    ASSERT_TRUE(PumpEvents([&] { return Symbol("2", 1)->isBlinking(); }, 10s)) << "the input alarm did not blink";
    EXPECT_EQ(View()->currentMapId(), QStringLiteral("2"));
    // The switch is off: no preview.
    EXPECT_TRUE(View()->previews().isEmpty());
    ASSERT_TRUE(sim.InjectAlarm(0, 1, 1, 0));
    ASSERT_TRUE(PumpEvents([&] { return View()->currentScene()->blinkCount() == 0; }, 10s));

    // Alarms that arrive during a channel drag are dropped.
    QStandardItemModel channels;
    // A hand-made tree entry for channel 0: RoleConnected carries the id of the owning device, so
    // its drag key equals Key(0).
    auto *item = new QStandardItem(QStringLiteral("CH1"));
    item->setData(CModelManager::KindChannel, CModelManager::RoleKind);
    item->setData(0, CModelManager::RoleId);
    item->setData(device, CModelManager::RoleConnected);
    channels.appendRow(item);
    page->onChannelItemLClicked(channels.index(0, 0));
    CEMapWidget::setDragRunner([&](QDrag *) {
        // The spy has been counting since the start of the test, so only growth beyond this number
        // shows that the new alarm reached the facade. Without that proof, a lost alarm would look
        // like a dropped one.
        const int before = alarms.size();
        EXPECT_TRUE(sim.InjectAlarm(0, 0, 4, 1));
        EXPECT_TRUE(PumpEvents([&] { return alarms.size() > before; }, 10s));
        // The facade raised it on the library's thread: the page gets it
        // queued, still during the drag.
        QApplication::processEvents();
        return Qt::IgnoreAction;
    });
    View()->switchMapScene(QStringLiteral("1"), QPointF());
    // The symbol must have stopped blinking from the earlier alarms, or the checks after the drag
    // would say nothing about the new one.
    ASSERT_TRUE(PumpEvents([&] { return !Symbol("1", 0)->isBlinking(); }, 10s));
    page->onChannelDraged(0, 0, 0);
    // A further round of events gives a late delivery its chance to start the blinking before the
    // check.
    QApplication::processEvents();
    EXPECT_FALSE(Symbol("1", 0)->isBlinking());
    EXPECT_EQ(View()->currentScene()->blinkCount(), 0);
}

TEST_F(EMapDevsimTest, TheChannelTreeListsTheCamerasChannelsAndDragsThePickedOne)
{
    // The simulator's camera reports two channels; its item in the map's
    // channel tree lists them once it is online.
    facade->loadLocalDeviceList();
    // Logging out and in again after the list is loaded makes the device come online with its
    // entry already there; the wait below then looks for its channels.
    facade->deviceLogout(device);
    facade->deviceLogin(device);
    QStandardItem *second = nullptr;
    ASSERT_TRUE(PumpEvents(
        [&] {
            // The pointer is kept outside the lambda because the found item is used after the
            // wait. Id 1 is the second channel.
            second = CModelManager::Instance()->findChannelItem(0, device, 1, CModelManager::KindChannel);
            return second && second->data(CModelManager::RoleKind).toInt() == CModelManager::KindChannel;
        },
        15s))
        << "the channel tree lists no channels of the camera";

    QString dragged;
    CEMapWidget::setDragRunner([&](QDrag *drag) {
        // The key is read from the "id" data of the drag, the same format the view accepts in a
        // drop.
        dragged = QString::fromLocal8Bit(drag->mimeData()->data(QStringLiteral("id")));
        return Qt::IgnoreAction;
    });
    CDeviceTreeView *tree = page->channelTree();
    // The entry is selected before the signal is sent, since the drag takes its key from the
    // picked entry.
    tree->selectIndex(second->index());
    Q_EMIT tree->dragStart(device, 1, 0);
    EXPECT_EQ(dragged, Key(1));
}

TEST_F(EMapDevsimTest, RenameRelabelsEveryMapAndRemovalTakesTheCameras)
{
    Tesra_DeviceInfo info;
    Tesra_InitDeviceInfo(&info);
    // The stored record is read first so that the edit changes the name and keeps the other
    // fields.
    ASSERT_GT(facade->getDeviceInfo(device, &info), 0);
    RecordText::copy(info.Name, sizeof info.Name, QStringLiteral("Lobby"));
    facade->editDevice(device, &info);
    // The test sends the signal itself, so the labels can be checked directly without waiting for
    // the library.
    Q_EMIT facade->updateDeviceInfo(info);

    QStandardItemModel *tree = page->mapModel();
    ASSERT_EQ(tree->rowCount(), 2);
    EXPECT_EQ(tree->item(0)->child(0)->text(), QStringLiteral("Lobby:1"));
    EXPECT_EQ(tree->item(1)->child(0)->text(), QStringLiteral("Lobby:2"));
    EXPECT_TRUE(Symbol("1", 0)->text().startsWith(QStringLiteral("Lobby:")));
    EXPECT_TRUE(Symbol("2", 1)->text().startsWith(QStringLiteral("Lobby:")));

    ASSERT_GE(facade->removeDevice(device), 0);
    // The removal reaches the map file through events, hence the wait. The maps themselves stay,
    // with no cameras under them.
    ASSERT_TRUE(PumpEvents([&] { return !MapXml().contains(Key(0)) && !MapXml().contains(Key(1)); }, 10s));
    EXPECT_EQ(tree->rowCount(), 2);
    EXPECT_EQ(tree->item(0)->rowCount(), 0);
    EXPECT_EQ(tree->item(1)->rowCount(), 0);
    EXPECT_EQ(Symbol("1", 0), nullptr);
}

// A device reached by its serial number keeps the sub stream when its
// preview is maximised.
TEST_F(EMapDevsimTest, MaximisedKeepsTheSubStreamForADeviceReachedBySerial)
{
    Tesra_DeviceInfo record;
    Tesra_InitDeviceInfo(&record);
    ASSERT_GT(facade->getDeviceInfo(device, &record), 0);
    record.LoginType = 2;
    ASSERT_EQ(facade->editDevice(device, &record), 0);
    // Reading the record back makes sure the login type was stored before the preview chooses its
    // stream.
    ASSERT_GT(facade->getDeviceInfo(device, &record), 0);
    ASSERT_EQ(record.LoginType, 2);

    View()->switchMapScene(QStringLiteral("1"), QPointF());
    View()->onStartPreview(Key(0));
    CMapPreviewFrame *frame = View()->previewOf(Key(0));
    ASSERT_NE(frame, nullptr);
    frame->onMaximumed(true);
    PlayWindowInfo info;
    ASSERT_TRUE(CGlobalData::Instance()->findWindowInfo(432, &info));
    // Still 1 after maximising, where the first test, with the login type left as added, expects
    // 0.
    EXPECT_EQ(info.stream, 1);
    frame->titleBar()->closeButton()->click();
}
