// The TV-wall page and the decoder screen against the real library and the
// simulator's decoder: the screen reads the decoder's record 63, a camera
// dropped from the camera list is stored on the decoder byte for byte, the
// split travels as command 235, a preview plays the decoder's channel p in
// window 320 + p, and a decoder that drops off the network greys its tile.
#include "CDevsimFixture.h"
#include "app/CFuncWidgetManager.h"
#include "core/FacadeTestSupport.h"
#include "platform/CAppFolder.h"
#include "setvane_records.h"
#include "tesralink/TesraDeviceRecords.h"
#include "tvwall/CDecCofingPanel.h"
#include "tvwall/CDecoderDisplayBox.h"
#include "tvwall/CDecoderItem.h"
#include "tvwall/QTVWallScene.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/video/CVideoWnd.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QMimeData>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Starts a simulated decoder and camera, adds both through the facade, and drives the wall page as
// an operator would. SetUp must run in order: simulator, login, devices online, scheme file, then
// the page that reads it. The tests open the decoder screen through the scene's signal, act on its
// windows, and then ask the simulator what it received or stored. Network effects arrive later, so
// the tests pump events until a condition holds or a time limit passes. The two indices are
// positions in the simulator's device array, not the ids the facade hands out.
constexpr int kDecoderIndex = 0;
constexpr int kCameraIndex = 1;
// The simulator's user, the added device and the expected record on the decoder all take this
// value, so they cannot drift apart.
constexpr const char *kCameraPassword = "cam-pw";

// Keeps the simulator, the facade ids and the page together for one test. The ids stay 0 until a
// device is added, and the page stays null until SetUp reaches its end.
class TvWallDevsimTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        const QJsonObject decoder { { "role", "decoder" }, { "name", "Wall" },
            { "channelDefaults", QJsonObject { { "audio", false } } } };
        const QJsonObject camera { { "name", "Cam" }, { "deviceType", 2 }, { "analogChannels", 1 },
            { "channelDefaults", QJsonObject { { "audio", false } } },
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kCameraPassword } } } } };
        home = std::make_unique<CTempHome>();
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { decoder, camera } } }, &error)) << error;
        FacadeTest::SetUp();
        // openBox quotes this box's text when it fails, so a message left from an earlier test
        // must not survive.
        FancyMessageBox::destroyInstance();
        models = CModelManager::Instance();
        logInAdmin();
        facade->loadLocalDeviceList();
        // Address and port come from the running simulator, so this works only after Start. The
        // result is the new device's id, and the checks below take a positive one as success.
        const auto add = [this](int index, const char *password, const char *name) {
            const CDevsimFixture::Device &d = sim.Devices().at(size_t(index));
            return facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(),
                QStringLiteral("admin"), QString::fromLatin1(password), QString::fromLatin1(name), 0, 0, 0, 2);
        };
        decoderId = add(kDecoderIndex, "", "Wall");
        cameraId = add(kCameraIndex, kCameraPassword, "Cam");
        ASSERT_GT(decoderId, 0);
        ASSERT_GT(cameraId, 0);
        // Logging in goes on in the background; the events have to be pumped for the state to
        // change.
        ASSERT_TRUE(PumpEvents([&] { return online(decoderId) && online(cameraId); }, 30s)) << "not online";
        // The camera list holds the camera once it is online.
        ASSERT_TRUE(PumpEvents([&] { return models->findDeviceItem(3, cameraId) != nullptr; }, 10s));

        // A scheme with the decoder on the wall, in the operator's own file.
        Tesra_UserInfo user;
        std::memset(&user, 0, sizeof user);
        ASSERT_EQ(facade->getLoginedUser(&user), 1);
        // The folder carries the logged-in user's name, so the login has to come before this.
        const QString folder = CAppFolder::Path() + QStringLiteral("/data/users/") + QString::fromUtf8(user.Name);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/DecoderXml.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The id is known only at run time and is filled in here; the tile lookup at the end of
        // SetUp depends on it.
        file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PPRPROGRAM>"
                                  "<PROGRAM id=\"1\" name=\"Hall\" used=\"1\"><WND devID=\"%1\" name=\"Wall\" "
                                  "left=\"20\" top=\"20\" right=\"119\" bottom=\"99\" /></PROGRAM>"
                                  "<GLOBAL index=\"2\" /></PPRPROGRAM>")
                       .arg(decoderId)
                       .toUtf8());
        // Closing flushes the text to disk before the page is fetched and reads it.
        file.close();

        // The cast gives null if page 47 is of another type, which the next check reports before
        // the pointer is used.
        page = qobject_cast<CDecCofingPanel *>(CFuncWidgetManager::Instance()->getPage(47));
        ASSERT_NE(page, nullptr);
        page->resize(1200, 800);
        page->show();
        QApplication::processEvents();
        // Proves that the scheme file was found and loaded, as the page has no other source for
        // this tile.
        ASSERT_NE(page->scene()->tile(decoderId), nullptr);
    }

    // A fatal failure in SetUp skips the test body but still runs this, so the page may be null
    // here; deleting null does nothing. The simulator stops only after the client side has been
    // taken down, and the home goes last.
    void TearDown() override
    {
        // The factory keeps its pages for the run; this one goes before the
        // models its lists show.
        delete page;
        CFuncWidgetManager::UnInstance();
        FancyMessageBox::destroyInstance();
        TearDownWithModels();
        sim.Stop();
        home.reset();
    }

    // A device counts as online only when its info can be read, its status is at least 1 and it
    // has a login handle; one of these alone is not enough.
    bool online(long device)
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return facade->getDeviceInfo(device, &info) > 0 && info.Status >= 1 && info.LoginHandle > 0;
    }
    // Reads a record from the simulator itself, not through the facade, so it shows what the
    // device really holds. An answer without "hex" gives an empty array, which is why callers
    // check the size before they copy or compare.
    QByteArray stored(int device, int command, int channel)
    {
        const QJsonObject answer = sim.Control(
            QJsonObject { { "cmd", "binary" }, { "device", device }, { "command", command }, { "channel", channel } });
        return QByteArray::fromHex(answer.value("hex").toString().toLatin1());
    }
    // Uses EXPECT because an ASSERT cannot be used in a function that returns a value. The box can
    // therefore come back null, and callers must check it.
    CDecoderDisplayBox *openBox()
    {
        Q_EMIT page->scene()->doubleClicked(decoderId);
        CDecoderDisplayBox *box = page->displayBox();
        EXPECT_NE(box, nullptr);
        EXPECT_TRUE(box && box->isVisible()) << FancyMessageBox::instance()->text().toStdString();
        return box;
    }

    std::unique_ptr<CTempHome> home;
    CDevsimFixture sim;
    CModelManager *models = nullptr;
    long decoderId = 0;
    long cameraId = 0;
    CDecCofingPanel *page = nullptr;
};

TEST_F(TvWallDevsimTest, ACameraDroppedFromTheCameraListIsStoredOnTheDecoder)
{
    CDecoderDisplayBox *box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->wndCount(), 16);
    EXPECT_EQ(box->windowText(0), QStringLiteral("Analog Channel"));
    const QString decoderAddress = QString::fromStdString(sim.Devices().at(kDecoderIndex).address);
    // Window 2 shows digital channel 0, so window n shows digital channel n - 2; window 6 below is
    // therefore entry 4 of the record.
    EXPECT_EQ(box->windowText(2), decoderAddress + QStringLiteral(":1")) << "digital channel 0 is seeded bound";
    // The snapshot is the base of the expected record, so everything outside the changed entry
    // must stay as it was.
    const QByteArray before = stored(kDecoderIndex, SETVANE_CMD_DIG_CHANNEL, -1);
    ASSERT_EQ(before.size(), qsizetype(sizeof(DIGIT_CHANNEL_CONFIG_INFO)));

    // The camera's row of the "Cameras" list, dragged as the list drags it.
    QStandardItemModel *cameras = models->model(3);
    QStandardItem *row = models->findDeviceItem(3, cameraId);
    ASSERT_NE(row, nullptr);
    // mimeData hands ownership to the caller. Both events below only borrow the pointer, so it
    // must outlive them.
    std::unique_ptr<QMimeData> data(cameras->mimeData({ row->index() }));
    auto *window = static_cast<QWidget *>(box->videoWnd()->getWndHandle(6));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Move was among the offered actions, and a Qt item view removes the dragged row when a drag
    // ends as a move.
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction) << "the list keeps its row";

    const CDevsimFixture::Device &camera = sim.Devices().at(kCameraIndex);
    EXPECT_EQ(box->windowText(6), QString::fromStdString(camera.address) + QStringLiteral(":1"));
    auto expected = std::make_unique<DIGIT_CHANNEL_CONFIG_INFO>();
    std::memcpy(expected.get(), before.constData(), sizeof *expected);
    DIGIT_CHANNEL_ENTRY &entry = expected->Channels[4];
    entry.Enable = 1;
    entry.SingleLinkConfig = 1;
    entry.TimeSync = 1;
    // The whole array is cleared first because strcpy writes only up to the terminator, and the
    // byte comparison also covers what lies behind each string.
    std::memset(entry.RemoteConfigs, 0, sizeof entry.RemoteConfigs);
    DIGIT_REMOTE_CONFIG &remote = entry.RemoteConfigs[0];
    remote.Enable = 1;
    std::strcpy(remote.UserName, "admin");
    std::strcpy(remote.Password, kCameraPassword);
    std::strcpy(remote.IpAddress, camera.address.c_str());
    remote.Port = camera.port;
    std::strcpy(remote.ConfigName, "Auto");
    // Read straight after the drop with no waiting: the store has to be complete when the drop
    // event returns.
    const QByteArray after = stored(kDecoderIndex, SETVANE_CMD_DIG_CHANNEL, -1);
    ASSERT_EQ(after.size(), qsizetype(sizeof *expected));
    EXPECT_EQ(std::memcmp(after.constData(), expected.get(), sizeof *expected), 0);
}

TEST_F(TvWallDevsimTest, TheSplitArrivesAsCommand235AndAPreviewPlaysInItsWindow)
{
    CDecoderDisplayBox *box = openBox();
    ASSERT_NE(box, nullptr);
    box->syncBox()->click();
    // Counts only command 235, so other settings sent meanwhile do not disturb the result.
    const auto splits = [&] {
        int count = 0;
        for (const QJsonValue &set : sim.Received(kDecoderIndex, "setConfig"))
            count += set.toObject().value("command").toInt() == 235 ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(PumpEvents([&] { return splits() == 1; }, 10s));
    const int32_t split[4] = { 0, 16, 0, 0 };
    // The 16 passed here is the length in bytes, four integers of four bytes each, and not the 16
    // inside the array.
    EXPECT_EQ(stored(kDecoderIndex, 235, -1), QByteArray(reinterpret_cast<const char *>(split), 16));

    // "Preview" on window 10: the decoder's channel 10 plays in window 330.
    sim.ClearReceived(kDecoderIndex);
    box->videoWnd()->SetActiveWnd(10);
    // The call returns with the menu still open, so the test can inspect it, hide it and pass the
    // chosen action to the handler itself.
    box->onRightMenu(box->videoWnd()->getWndHandle(10));
    ASSERT_NE(box->menu(), nullptr);
    QAction *preview = box->menu()->actions().at(0);
    ASSERT_EQ(preview->data().toInt(), int(CDecoderDisplayBox::ActionPreview));
    box->menu()->hide();
    box->onRightAction(preview);
    int state = 0;
    // Window 330 is 320 + 10. A state of 1 is awaited as well, since a successful query alone does
    // not show that the picture plays.
    ASSERT_TRUE(PumpEvents([&] { return facade->getPlayStatus(330, &state) == 1 && state == 1; }, 15s));
    QJsonArray opened;
    ASSERT_TRUE(PumpEvents(
        [&] {
            opened = sim.Received(kDecoderIndex, "liveOpen");
            return !opened.isEmpty();
        },
        10s));
    // One preview must open exactly one stream; a second request would show up here.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toObject().value("channel").toInt(), 10);
    // Now the window's menu offers to close it.
    box->onRightMenu(box->videoWnd()->getWndHandle(10));
    EXPECT_EQ(box->menu()->actions().at(0)->data().toInt(), int(CDecoderDisplayBox::ActionCloseWindow));
    box->menu()->hide();

    box->onRightAction(box->menu()->actions().at(2)); // Close All Windows
    // The simulator counts its own viewers, so this proves that the stream ended on the device's
    // side too.
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(kDecoderIndex) == 0; }, 10s));
}

TEST_F(TvWallDevsimTest, ADecoderThatDropsOffGreysItsTile)
{
    // The pointer is taken before the drop and read while pumping, so the page has to recolour
    // this tile and not replace it.
    CDecoderItem *tile = page->scene()->tile(decoderId);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(sim.Drop(kDecoderIndex));
    EXPECT_TRUE(PumpEvents([&] { return tile->color() == CDecoderItem::kOfflineColor; }, 30s));
}

} // namespace
