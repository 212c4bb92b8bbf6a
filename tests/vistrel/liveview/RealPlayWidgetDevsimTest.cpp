// The live-view page with the real library and the simulator: openings from
// the tree fill the page from its own base, the stream and memory rules,
// window exchanges, PTZ with flip and mirror, the two-lens zoom, each page's
// own answers, views, restore, time sync by group, the rights of the
// device commands and talk; group and reconnection openings into free
// windows, the active window as the one highlighted and steered, windows of
// removed and offline devices, and the layout file kept current.
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "core/FacadeTestSupport.h"
#include "core/RecordText.h"
#include "core/UserFolder.h"
#include "liveview/CRealPlayWidget.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/CVToolBtnPanel.h"
#include "ui/FancyMessageBox.h"
#include "ui/WhenShown.h"
#include "ui/video/CDisplayWidget.h"
#include "ui/video/CVideoFrame.h"
#include "ui/video/CVideoWidget.h"
#include "ui/video/CVideoWnd.h"
#include "ui/video/QSubWidget.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

using namespace std::chrono_literals;

namespace {

// addDevice logs in with this same constant, so the account the simulator accepts and the one
// stored in the library cannot drift apart.
const char kDevicePassword[] = "live-pw";

// Builds the simulator's description of one device. The tree logs in as "admin"; "guard" is a
// second valid account, which the edit test needs to force a new log-in. `type` 2 is a camera and
// 0 the recorder. `json` holds settings the device reports when asked, such as the flip and mirror
// of the camera.
QJsonObject simulated(const QString &name, int channels, int type, const QJsonObject &json = QJsonObject())
{
    return QJsonObject { { "name", name },
        { "users",
            QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } },
                QJsonObject { { "name", "guard" }, { "password", "guard-pw" } } } },
        { "analogChannels", channels }, { "deviceType", type },
        { "channelDefaults", QJsonObject { { "audio", false } } }, { "json", json } };
}

// Gives each test a running simulator, a logged-in administrator and two online devices in
// separate groups. Order matters at both ends: the simulator must run before devices are added,
// because addDevice needs its addresses and ports, and it stops only after pages, previews and the
// library are gone.
class RealPlayWidgetTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        // Device 0 is a recorder of 16 channels; device 1 a camera in another
        // group that flips and mirrors its picture.
        const QJsonObject ptz { { "Uart.PTZControlCmd",
            QJsonArray {
                QJsonObject { { "ModifyCfg", true }, { "FlipOperation", true }, { "MirrorOperation", true } } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(
            QJsonObject { { "devices", QJsonArray { simulated("Hall", 16, 0), simulated("Yard", 1, 2, ptz) } } },
            &error))
            << error;
        FacadeTest::SetUp();
        models = CModelManager::Instance();
        logInAdmin();
        facade->loadLocalDeviceList();
        groupA = facade->addGroup(QStringLiteral("A"));
        groupB = facade->addGroup(QStringLiteral("B"));
        ASSERT_GT(groupA, 0);
        ASSERT_GT(groupB, 0);
        device = addDevice(groupA, 0, QStringLiteral("Hall"));
        other = addDevice(groupB, 1, QStringLiteral("Yard"));
        // A device may already be online from being added, so a log-in is started only where one
        // is still needed.
        for (long id : { device, other }) {
            if (!online(id))
                facade->deviceLogin(id);
        }
        // Tests open previews in their first lines without waiting for a log-in, so both devices
        // must be online before any test body runs.
        ASSERT_TRUE(PumpEvents([&] { return online(device) && online(other); }, 20s)) << "devices not online";
        // The toast is one shared object that keeps its last text. Emptying it here ensures that a
        // message from the set-up is not taken for one the test caused.
        if (FancyMessageBox *toast = FancyMessageBox::instance())
            toast->setText(QString());
    }

    void TearDown() override
    {
        // The pages go first because they still use the facade and the shared window table, both
        // of which are torn down below.
        pages.clear();
        // TearDown also runs when an assertion in SetUp has failed, so the facade may not exist
        // yet.
        if (facade) {
            facade->stopPreviewAllChannels(device);
            facade->stopPreviewAllChannels(other);
        }
        TearDownWithModels();
        sim.Stop();
    }

    // Adds simulator device `index` to a group under the administrator's account and returns its
    // id. The check is an EXPECT because a gtest ASSERT cannot be used in a function that returns
    // a value; SetUp notices a failure later, when the device never comes online.
    long addDevice(int group, int index, const QString &name)
    {
        const CDevsimFixture::Device &d = sim.Devices().at(index);
        const long id = facade->addDevice(group, 0, QString::fromStdString(d.address), d.port, QString(),
            QStringLiteral("admin"), QString::fromLatin1(kDevicePassword), name, 0, 0, 0, 2);
        EXPECT_GT(id, 0);
        return id;
    }

    // Status alone is not enough: a device counts as online here only when it also holds a log-in
    // handle.
    bool online(long id)
    {
        Tesra_DeviceInfo info;
        return facade->getDeviceInfo(id, &info) > 0 && info.Status >= 1 && info.LoginHandle > 0;
    }

    // Makes a shown page whose first window has the number `base`. Windows are numbered across all
    // pages, so a page with base 64 starts at window 64. The fixture owns the page, and the
    // returned pointer stays valid until TearDown, even when more pages are added, because the
    // vector holds pointers and not widgets.
    CRealPlayWidget *page(int base)
    {
        auto made = std::make_unique<CRealPlayWidget>(nullptr, base);
        made->resize(1100, 700);
        made->show();
        // Delivers the show and resize events, so the page is laid out before a test opens
        // anything in it.
        QCoreApplication::processEvents();
        pages.push_back(std::move(made));
        return pages.back().get();
    }

    // Tells whether a window has an entry in the shared window table. This says nothing about a
    // running stream: a window hidden by a smaller grid stays listed while its stream is stopped,
    // which is why some tests also ask isWindowPlaying or the simulator. `entry` is overwritten
    // even when the window is not found.
    static bool listed(int window, PlayWindowInfo *entry = nullptr)
    {
        PlayWindowInfo found;
        const bool ok = CGlobalData::Instance()->findWindowInfo(window, &found);
        if (entry)
            *entry = found;
        return ok;
    }

    // Returns the last message shown, however old it is. A test that expects a message after an
    // earlier one has to empty the text first.
    static QString toast()
    {
        FancyMessageBox *box = FancyMessageBox::instance();
        return box ? box->text() : QString();
    }

    // The simulator's journal entries of one kind whose "name" is `name`.
    QJsonArray named(int index, const QString &name)
    {
        QJsonArray out;
        for (const QJsonValue &entry : sim.Received(index)) {
            if (entry.toObject().value("name").toString() == name)
                out.append(entry);
        }
        return out;
    }

    // Counts the table's entries for a device over all pages, including windows that are listed
    // but not streaming.
    int windowsOf(long id)
    {
        int n = 0;
        for (const PlayWindowInfo &entry : CGlobalData::Instance()->getPlayWindows())
            n += entry.device == id;
        return n;
    }

    CDevsimFixture sim;
    CModelManager *models = nullptr;
    int groupA = 0;
    int groupB = 0;
    long device = 0;
    long other = 0;
    // Destroyed at the start of TearDown, not with the fixture, so that no page outlives the
    // library it talks to.
    std::vector<std::unique_ptr<CRealPlayWidget>> pages;
};

// Window numbers and positions on a page differ by the page's base. With base 64 an opening that
// mixed them up would land in window 0, so the test checks that window 64 is filled and window 0
// is not.
TEST_F(RealPlayWidgetTest, TreeOpeningsFillTheSecondPageFromItsBase)
{
    CRealPlayWidget *live = page(64);
    EXPECT_EQ(live->activeWindow(), 64);
    // The table entry exists as soon as the call returns, but the active window moves on only when
    // the device has answered. The first is therefore checked at once and the second is waited
    // for.
    live->onRealPlay(device, 0, 1, 0);
    PlayWindowInfo entry;
    ASSERT_TRUE(listed(64, &entry));
    EXPECT_EQ(entry.device, device);
    EXPECT_FALSE(listed(0));
    // The next free window becomes active with the region answer.
    ASSERT_TRUE(PumpEvents([&] { return live->activeWindow() == 65 && live->outstandingRequests() == 0; }, 15s))
        << "active " << live->activeWindow() << ", open requests " << live->outstandingRequests();
    live->onRealPlay(device, 1, 1, 0);
    ASSERT_TRUE(listed(65, &entry));
    EXPECT_EQ(entry.channel, 1);
    ASSERT_TRUE(PumpEvents([&] { return live->activeWindow() == 66; }, 15s));

    live->onStopVideo(64);
    EXPECT_FALSE(listed(64));
}

// Stream 0 is the main stream and 1 the extra one. With the setting on, grids of up to 4 use main,
// a grid of 6 uses main only in its first window, and a grid of 9 uses extra even there. Each call
// asks for the opposite stream, so an unchanged answer would fail.
TEST_F(RealPlayWidgetTest, AutoStreamFollowsTheWindowsShown)
{
    CRealPlayWidget *live = page(0);
    live->setWindowMode(6);
    ASSERT_EQ(live->getWindowMode(), 6);
    EXPECT_EQ(live->chooseStream(1, 0), 1) << "off: the tree's choice";

    const QString folder = userFolderPath(QStringLiteral("admin"));
    // The user's folder need not exist yet in a fresh test environment, and the settings file is
    // written into it.
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // The braces end the QSettings object here, and its destructor writes the value to the
        // file before the page reads the setting.
        QSettings settings(folder + QStringLiteral("/config.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Monitor/AutoStream"), true);
    }
    live->setActiveWindow(0);
    EXPECT_EQ(live->chooseStream(1, 0), 0) << "first window of 6: main";
    live->setActiveWindow(1);
    EXPECT_EQ(live->chooseStream(0, 0), 1) << "second window of 6: extra";
    EXPECT_EQ(live->chooseStream(0, 1), 0) << "a window's stream change keeps its stream";
    // Window 1 is still the active one, so this shows that in a grid of 4 a window other than the
    // first gets the main stream too.
    live->setWindowMode(4);
    EXPECT_EQ(live->chooseStream(1, 0), 0);
    live->setWindowMode(9);
    live->setActiveWindow(0);
    EXPECT_EQ(live->chooseStream(0, 0), 1);

    // The opening uses the choice.
    live->setWindowMode(6);
    live->setActiveWindow(1);
    // Asks for stream 0 in the second window of 6. The table must hold stream 1, which shows that
    // the opening goes through chooseStream and does not take the caller's value.
    live->onRealPlay(device, 3, 0, 0);
    PlayWindowInfo entry;
    ASSERT_TRUE(listed(1, &entry));
    EXPECT_EQ(entry.stream, 1);
    EXPECT_EQ(live->streamType(), 1);
}

// The budget is worked out from the memory in use: a main-stream window costs 40 MB and the limit
// for opening a device is 1100 MB. At 700 MB there is room for (1100 - 700) / 40 = 10 of the 16
// channels, and the operator is told about the rest.
TEST_F(RealPlayWidgetTest, DeviceOpeningStopsAtTheMemoryBudget)
{
    CRealPlayWidget *live = page(0);
    // Replaces the reading of the real memory use, which would make the number of windows opened
    // depend on the machine.
    live->setMemoryReader([] { return quint64(700); });
    // 200 MB of windows: five main-stream windows.
    for (int w = 0; w < 5; ++w)
        CGlobalData::Instance()->addPlayWindow(99999, w, w, 0, false, false);
    EXPECT_EQ(live->getPlayWndMemery(), 200);
    // The opening starts at the active window, so ten channels take windows 5 to 14. The grid is
    // fitted for all 16 before the budget cuts them off: 5 + 16 = 21 windows do not fit in 16, so
    // it becomes 25.
    live->setActiveWindow(5);
    live->onPlayDevice(device, 0);
    EXPECT_EQ(windowsOf(device), 10) << "(1100 - 700) / 40";
    EXPECT_EQ(toast(), QStringLiteral("The remaining memory is not enough to open all channels of the device!"));
    EXPECT_EQ(live->getWindowMode(), 25) << "fitted for 16 from window 5";
    EXPECT_TRUE(listed(14));
    EXPECT_FALSE(listed(15));
    EXPECT_EQ(live->activeWindow(), 15);
    // Clears the device's ten windows, so that the count of zero below can only mean that nothing
    // new was opened.
    facade->stopPreviewAllChannels(device);
    CGlobalData::Instance()->removePlayDevice(99999);

    // Above 1150 MB nothing opens, from the tree or by a drop.
    live->setMemoryReader([] { return quint64(1151); });
    FancyMessageBox::instance()->setText(QString());
    live->onRealPlay(device, 0, 1, 0);
    live->onOpenVideoByDrag(device, 1, 3);
    EXPECT_EQ(windowsOf(device), 0);
    EXPECT_EQ(toast(), QStringLiteral("Memory Not Enough !"));
}

// Moves are made by window number. The two windows start with different streams, 1 and 0, so an
// exchange that moved the channel but left the stream behind would show.
TEST_F(RealPlayWidgetTest, WindowExchangesMoveChannelAndStreamWithinLiveWindows)
{
    CRealPlayWidget *live = page(64);
    ASSERT_EQ(facade->startPreview(device, 0, 64, 1), 1);
    ASSERT_EQ(facade->startPreview(device, 1, 71, 0), 1);

    // Window numbers outside the live windows move nothing.
    for (int target : { 256, 300, -1 })
        live->onChangeWindow(64, target);
    live->onChangeWindow(-5, 64);
    PlayWindowInfo entry;
    ASSERT_TRUE(listed(64, &entry));
    EXPECT_EQ(entry.channel, 0);
    EXPECT_FALSE(listed(256));

    // The target is empty, so this is a plain move: window 64 loses its entry and 70 takes over
    // both channel and stream.
    live->onChangeWindow(64, 70);
    EXPECT_FALSE(listed(64));
    ASSERT_TRUE(listed(70, &entry));
    EXPECT_EQ(entry.channel, 0);
    EXPECT_EQ(entry.stream, 1);

    // Both windows are in use here, so the two entries change places and neither is lost.
    live->onChangeWindow(70, 71);
    ASSERT_TRUE(listed(71, &entry));
    EXPECT_EQ(entry.channel, 0);
    EXPECT_EQ(entry.stream, 1);
    ASSERT_TRUE(listed(70, &entry));
    EXPECT_EQ(entry.channel, 1);
    EXPECT_EQ(entry.stream, 0);
}

// The camera reports its picture as flipped and mirrored, so the page must send the opposite
// direction for the arrow pressed. The test does not spell out the device's command codes: it
// first records what a plain down and right look like on the wire and compares the page's output
// with that.
TEST_F(RealPlayWidgetTest, FlipAndMirrorTurnPtzDirections)
{
    CRealPlayWidget *live = page(0);
    ASSERT_EQ(facade->startPreview(other, 0, 0, 1), 1);
    // Activating the window makes its device the one asked for settings, and flip and mirror come
    // from that answer. PTZ before the answer would go out unturned, so the test waits for both
    // flags.
    live->onActiveWnd(0);
    EXPECT_EQ(live->pendingDevice(), other);
    // The ability refresh of the activation reads the camera's settings.
    ASSERT_TRUE(PumpEvents(
        [&] {
            Tesra_DeviceInfo info;
            return facade->getDeviceInfo(other, &info) > 0 && info.Flip[0] && info.Mirror[0];
        },
        15s))
        << "flip and mirror were not read";

    auto ptzCommands = [&] {
        QList<int> commands;
        for (const QJsonValue &entry : sim.Received(1, "ptz"))
            commands.append(entry.toObject().value("command").toInt());
        return commands;
    };
    // What the device gets for a plain down and a plain right.
    sim.ClearReceived(1);
    // Sent through the facade and not the page, so flip and mirror do not apply. The page uses the
    // same numbering: 0 up, 1 down, 2 left, 3 right.
    facade->sendPTZCommand(0, 1, 5, 0);
    facade->sendPTZCommand(0, 3, 5, 0);
    // Commands arrive asynchronously, so both must be in the journal before the list is copied.
    // The lists compared later also have to agree in order.
    ASSERT_TRUE(PumpEvents([&] { return ptzCommands().size() == 2; }, 10s));
    const QList<int> plain = ptzCommands();

    sim.ClearReceived(1);
    live->onPTZControl(0, 1); // up
    live->onPTZControl(2, 1); // left
    ASSERT_TRUE(PumpEvents([&] { return ptzCommands().size() == 2; }, 10s));
    EXPECT_EQ(ptzCommands(), plain) << "up arrives as down, left as right";

    // The flags are those of the camera steered (the active window's), even
    // when another window answered last.
    ASSERT_EQ(facade->startPreview(device, 0, 1, 1), 1);
    live->onActiveWnd(1);
    ASSERT_EQ(live->pendingDevice(), device);
    live->setActiveWindow(0);
    sim.ClearReceived(1);
    live->onPTZControl(0, 1); // up
    ASSERT_TRUE(PumpEvents([&] { return ptzCommands().size() == 1; }, 10s));
    EXPECT_EQ(ptzCommands().value(0), plain.value(0)) << "up arrives as down";

    // Speed is kept, not sent.
    sim.ClearReceived(1);
    live->onPTZControl(24, 3);
    EXPECT_EQ(live->ptzSpeed(), 3);
    QElapsedTimer wait;
    wait.start();
    // That nothing was sent cannot be waited for as an event, so events run for a fixed 300 ms and
    // the journal must still be empty. The one-second limit only bounds the wait.
    PumpEvents([&] { return wait.elapsed() > 300; }, 1s);
    EXPECT_TRUE(ptzCommands().isEmpty());
}

// While the zoom button is held, a timer repeats the step. Starting at 6.8 the first step reaches
// 7.0, the maximum, so later ticks must send nothing although the timer still runs.
TEST_F(RealPlayWidgetTest, TwoLensZoomSendsOneStepAndStopsAtTheMaximum)
{
    CRealPlayWidget *live = page(0);
    ASSERT_EQ(facade->startPreview(device, 0, 0, 0), 1);
    live->onActiveWnd(0);
    ASSERT_EQ(live->pendingChannel(), 0);
    Tesra_DeviceInfo info;
    ASSERT_GT(facade->getDeviceInfo(device, &info), 0);
    ASSERT_NE(info.DeviceType, 2) << "a recorder's channels zoom through the two-lens exchange";
    // Hands the page a lens answer directly, to start from a known zoom just below the maximum.
    // The return value 1 means that the page recognised the answer as one it handles.
    ASSERT_EQ(live->DealWithJsonValue(
                  R"({"Name":"OPSensorGet","Ret":100,"OPSensorGet":[{"StreamType":0,"Times":6.8,"TimesOri":6.8}]})",
                  "OPSensorGet", info.DeviceType),
        1);
    EXPECT_FLOAT_EQ(live->zoomTimes(), 6.8f);
    // Exchanges of the same name are already on their way at this point. They have to arrive
    // before the journal is cleared, or they would be counted as zoom steps.
    ASSERT_TRUE(PumpEvents([&] { return named(0, "OPScaleTimesSwitch").size() >= 2; }, 10s));

    sim.ClearReceived(0);
    live->onPTZControl(9, 1); // zoom in pressed
    EXPECT_TRUE(live->zoomTimerRunning());
    ASSERT_TRUE(PumpEvents([&] { return named(0, "OPScaleTimesSwitch").size() == 1; }, 10s));
    // Held for three more ticks: the maximum is reached, nothing more goes out.
    QElapsedTimer held;
    held.start();
    PumpEvents([&] { return held.elapsed() > 1300; }, 3s);
    const QJsonArray sent = named(0, "OPScaleTimesSwitch");
    ASSERT_EQ(sent.size(), 1);
    // The text is compared exactly, spaces and single decimals included, because it is sent as
    // text and not built from a JSON object. TimesOri carries the zoom before the step, Times the
    // one after it.
    EXPECT_EQ(sent.at(0).toObject().value("text").toString(),
        QStringLiteral("[{\"StreamType\": 0,\"TimesOri\": 6.8,\"Times\": 7.0}]"));
    EXPECT_FLOAT_EQ(live->zoomTimes(), 7.0f);

    live->onPTZControl(9, 0); // released
    EXPECT_FALSE(live->zoomTimerRunning());
    EXPECT_TRUE(PumpEvents([&] { return live->outstandingRequests() == 0; }, 15s)) << "answers free the records";
}

// Several pages listen to the same library signals, so each has to pick out the answers to its own
// requests. A page also keeps a record for every open request, which must be freed even if the
// answer comes while the page is hidden.
TEST_F(RealPlayWidgetTest, EachPageTakesOnlyItsOwnAnswersAndFreesThemHidden)
{
    CRealPlayWidget *first = page(0);
    CRealPlayWidget *third = page(128);
    ASSERT_EQ(third->pageIndex(), 2);
    third->onRealPlay(device, 0, 1, 0);
    ASSERT_TRUE(listed(128));
    // Answer 502 goes to the third page only: it moves on, the first does not.
    ASSERT_TRUE(PumpEvents([&] { return third->activeWindow() == 129 && third->outstandingRequests() == 0; }, 15s));
    EXPECT_EQ(first->activeWindow(), 0);
    EXPECT_EQ(first->outstandingRequests(), 0);

    // Volume (506) and the two-lens query go out on activation; the page is
    // hidden before the answers and still frees what it sent.
    third->onActiveWnd(0);
    // Checked before any events run, while no answer can have been handled yet. It proves that
    // requests really are open when the page is hidden; without it the wait below could pass with
    // nothing to free.
    EXPECT_GT(third->outstandingRequests(), 0);
    third->hide();
    EXPECT_TRUE(PumpEvents([&] { return third->outstandingRequests() == 0; }, 20s))
        << third->outstandingRequests() << " buffers kept";
    EXPECT_EQ(first->outstandingRequests(), 0);
}

// A view stores the grid size and, for each playing window, its number, channel and stream. The
// three windows leave gaps and mix the streams, so a view that packed its entries together or used
// one stream for all would fail.
TEST_F(RealPlayWidgetTest, ViewOpensItsEntriesAfterStoppingThePage)
{
    CRealPlayWidget *live = page(64);
    live->setWindowMode(16);
    ASSERT_EQ(facade->startPreview(device, 0, 64, 1), 1);
    ASSERT_EQ(facade->startPreview(device, 1, 69, 0), 1);
    ASSERT_EQ(facade->startPreview(device, 2, 73, 1), 1);
    // The library saves only windows that already play.
    ASSERT_TRUE(PumpEvents(
        [&] { return facade->isWindowPlaying(64) && facade->isWindowPlaying(69) && facade->isWindowPlaying(73); },
        15s));
    // The id of the new view is delivered only by this signal, as its first argument, so the spy
    // must exist before the save.
    QSignalSpy added(facade, &CGlobalLogic::viewProjectAdded);
    live->onViewSaved(QStringLiteral("Doors"));
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(toast(), QStringLiteral("View is added success"));
    const int view = added.at(0).at(0).toInt();

    facade->stopPreviewAllChannels(device);
    ASSERT_EQ(facade->startPreview(device, 5, 66, 1), 1); // stopped by the view
    // Leaves a different grid and an extra window 66 behind. Opening the view has to bring back 16
    // windows and close window 66, which is not part of it.
    live->setWindowMode(4);
    live->onPlayView(view);
    EXPECT_EQ(live->getWindowMode(), 16);
    const std::pair<int, int> expected[] = { { 64, 0 }, { 69, 1 }, { 73, 2 } };
    for (const auto &e : expected) {
        PlayWindowInfo entry;
        ASSERT_TRUE(listed(e.first, &entry)) << e.first;
        EXPECT_EQ(entry.channel, e.second);
        EXPECT_EQ(entry.stream, e.first == 69 ? 0 : 1);
    }
    EXPECT_FALSE(listed(66));
    EXPECT_EQ(windowsOf(device), 3);

    // An id that no view has: the page reports the error.
    live->onPlayView(view + 100);
    EXPECT_EQ(toast(), QStringLiteral("Read view info error"));
    // Let the view's openings finish before stopping, so none plays late.
    ASSERT_TRUE(PumpEvents(
        [&] { return facade->isWindowPlaying(64) && facade->isWindowPlaying(69) && facade->isWindowPlaying(73); },
        15s));
    facade->stopPreviewAllChannels(device);
    // The save looks at every window of the layout.
    ASSERT_TRUE(PumpEvents(
        [&] {
            // An empty view is refused only if no window of the grid plays, so a single stream
            // still closing would let the save through. The loop waits until every window of the
            // page's grid has stopped.
            for (int window = 64; window < 64 + live->getWindowMode(); ++window) {
                if (facade->isWindowPlaying(window))
                    return false;
            }
            return true;
        },
        10s));
    live->onViewSaved(QStringLiteral("Empty"));
    EXPECT_EQ(toast(), QStringLiteral("Add view error,no video"));
}

TEST_F(RealPlayWidgetTest, RestoreSendsItsBlockAndMinusFourCountsAsSuccess)
{
    CRealPlayWidget *live = page(0);
    sim.ClearReceived(0);
    // Registered before the call, because the question appears while onResetConfig is running and
    // nothing after the call could click it. Button 0 confirms.
    WhenShown<CMessageBox>([](CMessageBox *box) { box->buttons().at(0)->click(); });
    live->onResetConfig(device);
    ASSERT_TRUE(PumpEvents([&] { return !toast().isEmpty(); }, 20s)) << "no answer";
    bool sent = false;
    for (const QJsonValue &entry : sim.Received(0)) {
        const QJsonObject o = entry.toObject();
        // The block is compared as hex text, so one changed byte or a different length makes the
        // check fail.
        if (o.value("hex").toString() == QStringLiteral("0000000101010101010101010101"))
            sent = true;
    }
    EXPECT_TRUE(sent) << QJsonDocument(sim.Received(0)).toJson().toStdString();

    // A device that answers -4 has restored and gone away.
    facade->deviceLogin(device);
    ASSERT_TRUE(PumpEvents([&] { return online(device); }, 15s));
    // Keeps the simulator from answering the next restore, so the only answer the page sees is the
    // -4 handed to it below.
    ASSERT_TRUE(sim.SetNextSilent(0, "setConfig"));
    WhenShown<CMessageBox>([](CMessageBox *box) { box->buttons().at(0)->click(); });
    live->onResetConfig(device);
    // Emptied after the request has gone out, so the text checked next can only come from the
    // handling of the answer.
    FancyMessageBox::instance()->setText(QString());
    live->onDeviceConfigSaved(device, -100, 40, -4);
    EXPECT_EQ(toast(), QStringLiteral("Reset Config Success,Please search or readd the device!"));
    EXPECT_TRUE(PumpEvents([&] { return !online(device); }, 10s)) << "the device was not logged out";

    // Another page's restore answer is not this page's.
    FancyMessageBox::instance()->setText(QString());
    // Even a successful result is ignored when it names a device for which this page asked no
    // restore.
    live->onDeviceConfigSaved(other, -100, 40, 1);
    EXPECT_TRUE(toast().isEmpty());
}

TEST_F(RealPlayWidgetTest, TimeSyncByGroupReachesOnlyItsDevices)
{
    CRealPlayWidget *live = page(0);
    // Drops what the journals collected during the set-up, so the entries checked below belong to
    // this call.
    sim.ClearReceived(0);
    sim.ClearReceived(1);
    live->onSyncDeviceTimeByGroup(groupB);
    ASSERT_TRUE(PumpEvents([&] { return !sim.Received(1, "setTime").isEmpty(); }, 10s));
    QElapsedTimer wait;
    wait.start();
    // The device of group B has been reached by now. The extra half second gives a wrongly sent
    // command for group A time to arrive before its absence is checked.
    PumpEvents([&] { return wait.elapsed() > 500; }, 2s);
    EXPECT_TRUE(sim.Received(0, "setTime").isEmpty()) << "a device of group A was synchronised";
}

TEST_F(RealPlayWidgetTest, DeviceCommandsNeedTheirRights)
{
    // Every right but 3 and 4.
    const int rights = int(0x7FFFFFFFu & ~(1u << 3) & ~(1u << 4));
    ASSERT_GT(facade->addUser(QStringLiteral("op"), QStringLiteral("pw"), rights), 0);
    ASSERT_EQ(facade->userLogin(QStringLiteral("op"), QStringLiteral("pw"), 0, nullptr), 1);
    CRealPlayWidget *live = page(0);
    bool asked = false;
    // No question box is expected, so this watcher would normally wait on for one. It is kept in a
    // QPointer because the timer may be gone by the time of the delete. Should a box appear after
    // all, button 1 is clicked, not the confirming button 0.
    QPointer<QTimer> watcher = WhenShown<CMessageBox>([&asked](CMessageBox *box) {
        asked = true;
        box->buttons().at(1)->click();
    });
    const struct
    {
        const char *what;
        std::function<void()> run;
    } commands[] = {
        { "reboot", [&] { live->onRebootDevice(device); } },
        { "restore", [&] { live->onResetConfig(device); } },
        { "group removal", [&] { live->onRemoveGroup(groupB); } },
    };
    for (const auto &command : commands) {
        // Emptied for each command, so that each one has to raise its own message and cannot pass
        // on the previous one's.
        FancyMessageBox::instance()->setText(QString());
        command.run();
        EXPECT_EQ(toast(), QStringLiteral("No Power!")) << command.what;
    }
    // The right is checked before the question is asked: a user without it must not even see the
    // box.
    EXPECT_FALSE(asked);

    // The volume write needs right 3.
    CGlobalData::Instance()->addPlayWindow(int(device), 0, 0, 1, false, false);
    FancyMessageBox::instance()->setText(QString());
    live->onSaveValumeData();
    EXPECT_EQ(toast(), QStringLiteral("No Power!"));
    EXPECT_EQ(live->outstandingRequests(), 0);
    CGlobalData::Instance()->removePlayWindow(0);
    // Left alive, the watcher could click a box that belongs to something else.
    delete watcher.data();

    // Back as the administrator: the group is still there.
    ASSERT_EQ(facade->userLogin(QStringLiteral("admin"), QStringLiteral("quast"), 0, nullptr), 1);
    Tesra_DeviceGroupInfo kept {};
    // The groups are loaded again after the log-in, so the group is waited for and not looked up
    // just once.
    EXPECT_TRUE(PumpEvents([&] { return facade->getGroupInfo(groupB, &kept) > 0; }, 10s)) << "the group was removed";
}

// Only one device talks at a time. The shared data holds the current pair of device and channel,
// with -1 for none, and each device's record holds its own talking flag. The test checks that both
// stay in step.
TEST_F(RealPlayWidgetTest, TalkSwitchesFromDeviceToDevice)
{
    CRealPlayWidget *live = page(0);
    CGlobalData *data = CGlobalData::Instance();
    for (long id : { device, other }) {
        // onTalk starts only for a device that has a talk record, as the last step of the test
        // shows, so both devices get one here.
        TalkInfo talk;
        talk.device = int(id);
        data->insertTalk(talk);
    }
    auto talking = [data](long id) {
        TalkInfo talk;
        return data->findTalk(int(id), &talk) && talk.talking;
    };

    live->onTalk(device, 0);
    EXPECT_EQ(data->getTalkDevice(), device);
    EXPECT_TRUE(talking(device));
    // To another device: the first stops.
    live->onTalk(other, 0);
    EXPECT_EQ(data->getTalkDevice(), other);
    EXPECT_FALSE(talking(device));
    EXPECT_TRUE(talking(other));
    // The running pair again only stops it.
    live->onTalk(other, 0);
    EXPECT_EQ(data->getTalkDevice(), -1);
    EXPECT_EQ(data->getTalkChannel(), -1);
    EXPECT_FALSE(talking(other));
    // A device without a talk record never starts.
    live->onTalk(99999, 0);
    EXPECT_EQ(data->getTalkDevice(), -1);
}

// The highlighted window of the display, as a window number.
int highlighted(CRealPlayWidget *live)
{
    // The panel counts from 0 on every page, while activeWindow() gives the number across pages;
    // adding the base makes them comparable.
    return live->display()->panel()->activeWndIndex() + live->pageBase();
}

// Whether the window's picture changes again and again within the deadline:
// video arrives on screen. Paint events are no measure: the library's
// presenter takes those it draws, and a presenter that starts after a watcher
// is asked first. A grab paints through it and shows its latest picture.
bool pictureMoves(CRealPlayWidget *live, int position, std::chrono::milliseconds deadline)
{
    // Takes a position on the page, not a window number. A position whose window has not been made
    // yet counts as a picture that does not move.
    CVideoWidget *window = live->display()->panel()->wndAt(position);
    if (!window)
        return false;
    QWidget *frame = window->surface()->mainFrame();
    // Waits for the first video with the full deadline and then for the changes with another, so a
    // call can take up to twice the time given.
    if (!PumpEvents([&] { return window->hasVideo(); }, deadline))
        return false;
    QImage last = frame->grab().toImage();
    int changes = 0;
    return PumpEvents(
        [&] {
            QImage now = frame->grab().toImage();
            if (now != last) {
                ++changes;
                last = std::move(now);
            }
            // One change may be just the first picture replacing a blank window or a message.
            // Three differences in a row of grabs need a stream that keeps delivering.
            return changes >= 3;
        },
        deadline);
}

QString titleOf(CRealPlayWidget *live, int position)
{
    CVideoWidget *window = live->display()->panel()->wndAt(position);
    return window ? window->titleLabel()->text() : QString();
}

TEST_F(RealPlayWidgetTest, AutoRealplayOfAGroupFillsFreeWindowsFirst)
{
    CRealPlayWidget *live = page(0);
    // The starting size matters: the grid has to grow from 4, which shows that the opening fits
    // the grid by itself.
    ASSERT_EQ(live->getWindowMode(), 4);
    // Two of the group's channels and another group's camera are open; the
    // operator works in window 3.
    ASSERT_EQ(facade->startPreview(device, 0, 0, 1), 1);
    ASSERT_EQ(facade->startPreview(other, 0, 1, 1), 1);
    ASSERT_EQ(facade->startPreview(device, 1, 2, 1), 1);
    live->onActiveWnd(3);

    // Channels 0 and 1 already play in windows 0 and 2 and the camera holds window 1. The
    // remaining 14 channels go to windows 3 to 16, so channel 15 ends up in window 16 and 17 is
    // the next free one.
    live->onAutoRealPlayByGroup(groupA, 1);
    // 16 channels, window 1 taken: 16 windows hold 15 free, 25 are needed.
    EXPECT_EQ(live->getWindowMode(), 25);
    PlayWindowInfo entry;
    ASSERT_TRUE(listed(1, &entry));
    EXPECT_EQ(entry.device, other) << "the other group's window stays";
    QList<int> channels;
    for (int window = 0; window < 25; ++window) {
        if (window == 1)
            continue;
        const bool plays = listed(window, &entry) && entry.device == device;
        // Windows 0 to 16 without window 1 make exactly the 16 the channels need, and everything
        // after them must stay empty.
        if (window <= 16)
            EXPECT_TRUE(plays) << "window " << window << " left blank";
        else
            EXPECT_FALSE(listed(window)) << "window " << window;
        if (plays)
            channels.append(entry.channel);
    }
    QList<int> expected;
    for (int c = 0; c < 16; ++c)
        expected.append(c);
    EXPECT_EQ(channels, expected) << "channels in order over the free windows";
    EXPECT_EQ(windowsOf(device), 16);
    // The next free window is the active one, and the one highlighted.
    EXPECT_EQ(live->activeWindow(), 17);
    EXPECT_EQ(highlighted(live), 17);

    // Again with every window of the grid busy: nothing moves, nothing grows.
    live->onAutoRealPlayByGroup(groupA, 1);
    EXPECT_EQ(live->getWindowMode(), 25);
    EXPECT_EQ(windowsOf(device), 16);
    ASSERT_TRUE(listed(16, &entry));
    EXPECT_EQ(entry.channel, 15);
}

// Sixteen channels fill the grid of 16 completely, so no free window is left to become active. The
// window highlighted and the one steered must still be the same, or the operator would move a
// camera other than the one marked.
TEST_F(RealPlayWidgetTest, PtzSteersTheHighlightedWindowAfterAnAutoRealplay)
{
    CRealPlayWidget *live = page(0);
    live->onAutoRealPlayByGroup(groupA, 1);
    ASSERT_EQ(live->getWindowMode(), 16);
    ASSERT_EQ(windowsOf(device), 16);
    EXPECT_EQ(highlighted(live), live->activeWindow());
    PlayWindowInfo entry;
    ASSERT_TRUE(listed(highlighted(live), &entry));

    sim.ClearReceived(0);
    live->onPTZControl(1, 1); // down pressed
    ASSERT_TRUE(PumpEvents([&] { return !sim.Received(0, "ptz").isEmpty(); }, 10s));
    // The journal tells which channel the device was asked to move. It is compared with the
    // channel listed for the highlighted window, so the check does not depend on which window that
    // is.
    EXPECT_EQ(sim.Received(0, "ptz").at(0).toObject().value("channel").toInt(), entry.channel)
        << "the PTZ went to another window's camera";

    // The page's other moves of the active window move the highlight too.
    live->closeAllVideo(0);
    EXPECT_EQ(highlighted(live), 0);
    // Window 5 is set first so that the fallback shows: 300 is out of range, and the page goes
    // back to its first window and does not stay on 5.
    live->setActiveWindow(5);
    live->setActiveWindow(300);
    EXPECT_EQ(live->activeWindow(), 0);
    EXPECT_EQ(highlighted(live), 0);
}

TEST_F(RealPlayWidgetTest, ReturningDeviceTakesOnlyFreeWindows)
{
    CRealPlayWidget *live = page(0);
    ASSERT_EQ(facade->startPreview(other, 0, 0, 1), 1);
    ASSERT_EQ(facade->startPreview(device, 5, 2, 1), 1); // resumed before the call
    // Makes a window in use the active one. An opening that simply started there would replace the
    // other device's camera.
    live->setActiveWindow(0);
    // Windows 1 and 3 are the free ones and get channels 0 and 1 in order. The recorder's other
    // channels are not opened, as the grid does not grow here, which leaves three windows with the
    // one already playing.
    live->onAutoRealPlayDevice(device);
    EXPECT_EQ(live->getWindowMode(), 4) << "the grid keeps its size";
    PlayWindowInfo entry;
    ASSERT_TRUE(listed(0, &entry));
    EXPECT_EQ(entry.device, other);
    ASSERT_TRUE(listed(2, &entry));
    EXPECT_EQ(entry.channel, 5) << "a channel already playing stays where it is";
    ASSERT_TRUE(listed(1, &entry));
    EXPECT_EQ(entry.channel, 0);
    ASSERT_TRUE(listed(3, &entry));
    EXPECT_EQ(entry.channel, 1);
    EXPECT_EQ(windowsOf(device), 3);
    EXPECT_EQ(highlighted(live), live->activeWindow());
}

TEST_F(RealPlayWidgetTest, WindowOfARemovedDeviceShowsTheNextCamera)
{
    CRealPlayWidget *live = page(0);
    ASSERT_EQ(facade->startPreview(device, 0, 0, 1), 1);
    ASSERT_TRUE(pictureMoves(live, 0, 20s)) << "no video before the removal";
    ASSERT_GE(facade->removeDevice(device), 0);
    // The id is no longer valid after the removal, and TearDown would otherwise use it to stop
    // previews.
    device = 0;
    // The window must have finished closing before it is used again, since the next preview goes
    // into the same one.
    ASSERT_TRUE(PumpEvents([&] { return !live->display()->isWndOpened(0); }, 10s));

    ASSERT_EQ(facade->startPreview(other, 0, 0, 1), 1);
    EXPECT_TRUE(pictureMoves(live, 0, 20s)) << "the window stayed black";
    // Titles join the device name and the channel counted from 1 with two digits, so channel 0 of
    // "Yard" reads "Yard_CH01".
    EXPECT_EQ(titleOf(live, 0), QStringLiteral("Yard_CH01"));
}

// When a device drops, its window leaves the table but keeps its place and title on screen. When
// the device returns, the library reopens the window by itself, without any call from the test.
TEST_F(RealPlayWidgetTest, OfflineWindowKeepsItsTitleMarkedOffline)
{
    CRealPlayWidget *live = page(0);
    ASSERT_EQ(facade->startPreview(other, 0, 1, 1), 1);
    ASSERT_TRUE(pictureMoves(live, 1, 20s));
    ASSERT_EQ(titleOf(live, 1), QStringLiteral("Yard_CH01"));
    CVideoWidget *window = live->display()->panel()->wndAt(1);

    ASSERT_TRUE(sim.Drop(1));
    ASSERT_TRUE(PumpEvents([&] { return !listed(1); }, 20s)) << "the window was not closed";
    const QString marked = QStringLiteral("Yard_CH01 (Offline)");
    // The title bar and the message over the picture are set separately, so both have to carry the
    // mark.
    EXPECT_TRUE(
        PumpEvents([&] { return titleOf(live, 1) == marked && window->surface()->messageText() == marked; }, 10s))
        << "title " << titleOf(live, 1).toStdString() << ", shown " << window->surface()->messageText().toStdString();

    ASSERT_TRUE(sim.Restore(1));
    ASSERT_TRUE(PumpEvents([&] { return listed(1); }, 30s)) << "the window was not reopened";
    EXPECT_TRUE(PumpEvents([&] { return titleOf(live, 1) == QStringLiteral("Yard_CH01"); }, 10s))
        << "title " << titleOf(live, 1).toStdString();
    // The message has to go as well, or it would lie over the running picture.
    EXPECT_TRUE(window->surface()->messageText().isEmpty());
    EXPECT_TRUE(pictureMoves(live, 1, 20s));
}

// A camera that stays online stops sending its stream: the window stays open
// and says its video is lost instead of showing a frozen picture, and shows
// the stream again once the library has it back.
TEST_F(RealPlayWidgetTest, WindowWhoseStreamStopsSaysItsVideoIsLostUntilItPlays)
{
    CRealPlayWidget *live = page(0);
    ASSERT_EQ(facade->startPreview(other, 0, 1, 1), 1);
    ASSERT_TRUE(pictureMoves(live, 1, 20s));
    CVideoWidget *window = live->display()->panel()->wndAt(1);
    // Sends one command for the camera's only channel to the simulator and returns whether it was
    // accepted. The device stays logged in, unlike with Drop, which takes it offline.
    const auto control = [&](const char *command) {
        return sim.Control(QJsonObject { { "cmd", command }, { "device", 1 }, { "channel", 0 }, { "silent", true } })
            .value("ok")
            .toBool();
    };

    ASSERT_TRUE(control("cutlive"));
    const QString marked = QStringLiteral("Yard_CH01 (Video Lost)");
    EXPECT_TRUE(
        PumpEvents([&] { return titleOf(live, 1) == marked && window->surface()->messageText() == marked; }, 15s))
        << "title " << titleOf(live, 1).toStdString() << ", shown " << window->surface()->messageText().toStdString();
    EXPECT_TRUE(listed(1)) << "the window was closed";
    // This separates lost video from an offline device: the window is still listed and still
    // counts as playing, and only its display changes.
    EXPECT_TRUE(facade->isWindowPlaying(1));
    EXPECT_FALSE(ShowsPicture(window->surface()->mainFrame())) << "the last picture stays";

    ASSERT_TRUE(control("restorelive"));
    // The mark goes with the first new picture, not a while after it.
    QWidget *frame = window->surface()->mainFrame();
    // The picture at this moment serves as the reference, and the first grab that differs from it
    // is taken as the arrival of the new stream.
    const QImage frozen = frame->grab().toImage();
    ASSERT_TRUE(PumpEvents([&] { return frame->grab().toImage() != frozen; }, 30s)) << "no new picture";
    // The short limit is the point of this check: the mark has to be gone almost as soon as the
    // new picture is there.
    EXPECT_TRUE(PumpEvents([&] { return titleOf(live, 1) == QStringLiteral("Yard_CH01"); }, 400ms))
        << "title " << titleOf(live, 1).toStdString();
    // Adds to a failure of the check above whether the mark went late or did not go at all.
    EXPECT_TRUE(PumpEvents([&] { return titleOf(live, 1) == QStringLiteral("Yard_CH01"); }, 10s))
        << "title " << titleOf(live, 1).toStdString();
    EXPECT_TRUE(window->surface()->messageText().isEmpty());
    EXPECT_TRUE(pictureMoves(live, 1, 20s));
}

TEST_F(RealPlayWidgetTest, LayoutIsWrittenShortlyAfterEachChange)
{
    const QString folder = userFolderPath(QStringLiteral("admin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QSettings settings(folder + QStringLiteral("/config.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Monitor/ResumePreview"), true);
    }
    const QString path = folder + QStringLiteral("/preview.xml");
    // Reads the file afresh on each call, so a wait sees every new write. A file that does not
    // exist yet gives an empty text, and a wait for some content simply goes on.
    auto layout = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    CGlobalData *data = CGlobalData::Instance();
    data->setPageOpen(0, true);
    CRealPlayWidget *live = page(0);
    // A window still waiting for its device is kept.
    data->addResumeWindow(int(other), 0, 2, 1, false, false);

    ASSERT_EQ(facade->startPreview(device, 3, 1, 1), 1);
    EXPECT_TRUE(PumpEvents(
        [&] {
            const QString text = layout();
            return text.contains(QStringLiteral("WndNo=\"1\"")) && text.contains(QStringLiteral("WndNo=\"2\""));
        },
        10s))
        << layout().toStdString();

    live->onChangeWindowMode(9);
    EXPECT_TRUE(PumpEvents([&] { return layout().contains(QStringLiteral("WndCount=\"9\"")); }, 10s))
        << layout().toStdString();

    live->onStopVideo(1);
    EXPECT_TRUE(PumpEvents([&] { return !layout().contains(QStringLiteral("WndNo=\"1\"")); }, 10s))
        << layout().toStdString();
    // An empty text would also satisfy the wait above. The waiting window still being there shows
    // that the file was rewritten and not lost.
    EXPECT_TRUE(layout().contains(QStringLiteral("WndNo=\"2\"")));
}

// A layout restored with more windows than its grid shows: the windows
// beyond the grid play once the grid grows to show them.
TEST_F(RealPlayWidgetTest, WindowsRestoredWhileHiddenPlayOnceShown)
{
    CGlobalData *data = CGlobalData::Instance();
    data->setResumePreview(true);
    CRealPlayWidget *live = page(0);
    live->setWindowMode(16); // the first page has made its first 16 windows
    for (int channel = 0; channel < 8; ++channel)
        data->addResumeWindow(int(device), channel, 12 + channel, 1, false, false);
    facade->reconnectRealPlay(device); // as the device connects
    ASSERT_TRUE(pictureMoves(live, 12, 20s)) << "no video in a shown window";

    live->onChangeWindowMode(64);
    for (int window = 16; window < 20; ++window)
        EXPECT_TRUE(pictureMoves(live, window, 20s)) << "window " << window << " stayed black";
    // Growing the grid must start the waiting windows without listing a channel twice.
    EXPECT_EQ(windowsOf(device), 8);
}

// Rendering is switched per window: a window closed while its page was
// hidden draws the next stream opened in it after the page shows again.
TEST_F(RealPlayWidgetTest, WindowClosedWhileItsPageWasHiddenDrawsItsNextStream)
{
    CRealPlayWidget *live = page(0);
    ASSERT_EQ(facade->startPreview(device, 1, 1, 1), 1);
    ASSERT_TRUE(pictureMoves(live, 1, 20s));
    live->hide(); // another main tab
    // The window closes while the page is hidden, so its rendering is switched off out of sight.
    // Showing the page again must not leave it off for the next stream.
    facade->stopPreviewByWnd(1, 0);
    ASSERT_TRUE(PumpEvents([&] { return !live->display()->isWndOpened(1); }, 10s));
    live->show();

    // The same window with another channel, as only a reused window can carry over the old state.
    ASSERT_EQ(facade->startPreview(device, 2, 1, 1), 1);
    EXPECT_TRUE(pictureMoves(live, 1, 20s)) << "the window stayed black";
}

// An edit of a device stops its windows first; they play again once the
// device is back (a new log-in), or at once when it stays logged in (a new
// name), and stay in the layout file.
TEST_F(RealPlayWidgetTest, EditedDeviceReopensItsWindows)
{
    const QString folder = userFolderPath(QStringLiteral("admin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QSettings settings(folder + QStringLiteral("/config.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Monitor/ResumePreview"), true);
    }
    const QString path = folder + QStringLiteral("/preview.xml");
    auto layout = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    CGlobalData::Instance()->setPageOpen(0, true);
    CRealPlayWidget *live = page(0);
    // Channel and window numbers are the same, which makes the check after each edit simple:
    // window n must show channel n again.
    for (int channel = 0; channel < 4; ++channel)
        ASSERT_EQ(facade->startPreview(device, channel, channel, 1), 1);
    ASSERT_TRUE(pictureMoves(live, 3, 20s));
    // The simulator's count shows streams it really sends. The window table alone would also list
    // windows that have stopped streaming.
    ASSERT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 4; }, 20s));

    struct Edit
    {
        const char *what;
        const char *user;
        const char *password;
        const char *name;
        bool logsInAgain;
    };
    // The order matters. The first edit changes the account and so needs a new log-in; the second
    // repeats that account and changes only the name. Swapped, the rename would change the account
    // as well and log in too.
    const Edit edits[] = { { "another log-in", "guard", "guard-pw", "Hall", true },
        { "a new name", "guard", "guard-pw", "Gate", false } };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.what);
        // Leaves only log-ins caused by this edit in the journal, which the check on logsInAgain
        // relies on.
        sim.ClearReceived(0);
        Tesra_DeviceInfo info;
        // Starts from the stored record and changes three fields, so that address, port and
        // everything else are handed back as they were.
        ASSERT_GT(facade->getDeviceInfo(device, &info), 0);
        // The fields are fixed character arrays, so the size of each is passed along with the
        // text.
        RecordText::copy(info.UserName, sizeof info.UserName, QString::fromLatin1(edit.user));
        RecordText::copy(info.Password, sizeof info.Password, QString::fromLatin1(edit.password));
        RecordText::copy(info.Name, sizeof info.Name, QString::fromLatin1(edit.name));
        ASSERT_EQ(facade->editDevice(device, &info), 0);

        EXPECT_TRUE(PumpEvents([&] { return windowsOf(device) == 4 && sim.LiveViewers(0) == 4; }, 30s))
            << windowsOf(device) << " windows listed, " << sim.LiveViewers(0) << " streams";
        for (int window = 0; window < 4; ++window) {
            PlayWindowInfo entry;
            ASSERT_TRUE(listed(window, &entry)) << window;
            EXPECT_EQ(entry.channel, window);
            EXPECT_EQ(entry.stream, 1);
        }
        EXPECT_TRUE(pictureMoves(live, 2, 20s));
        // Checked after the pictures move again, when any log-in the edit needed must already have
        // happened.
        EXPECT_EQ(!sim.Received(0, "login").isEmpty(), edit.logsInAgain);
        EXPECT_TRUE(PumpEvents([&] { return titleOf(live, 0) == QStringLiteral("%1_CH01").arg(edit.name); }, 10s))
            << titleOf(live, 0).toStdString();
        // The first and the last window stand for all four: an edit that stopped the windows for
        // good would drop them from the file.
        EXPECT_TRUE(PumpEvents(
            [&] {
                const QString text = layout();
                return text.contains(QStringLiteral("WndNo=\"0\"")) && text.contains(QStringLiteral("WndNo=\"3\""));
            },
            10s))
            << layout().toStdString();
    }
}

// Windows beyond the grid stop streaming and stay in the layout; they play
// again when the grid shows them. A window set to record keeps its stream.
TEST_F(RealPlayWidgetTest, HiddenWindowsStopStreamingUntilShown)
{
    const QString folder = userFolderPath(QStringLiteral("admin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QSettings settings(folder + QStringLiteral("/config.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Monitor/ResumePreview"), true);
    }
    const QString path = folder + QStringLiteral("/preview.xml");
    auto layout = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    CGlobalData::Instance()->setPageOpen(0, true);
    CRealPlayWidget *live = page(0);
    live->onChangeWindowMode(9);
    for (int window = 0; window < 8; ++window)
        ASSERT_EQ(facade->startPreview(device, window, window, 1), 1);
    // Recording is what keeps window 6 streaming when the grid shrinks to 4 and hides it.
    facade->startRecordByWnd(6);
    ASSERT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 8; }, 20s)) << sim.LiveViewers(0);

    live->onChangeWindowMode(4);
    // Windows 0 to 3 are shown and window 6 records, which gives five streams; windows 4, 5 and 7
    // stop.
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 5; }, 20s))
        << sim.LiveViewers(0) << " streams for 4 windows shown and one recording";
    // All eight stay listed, because the table also remembers what to open again when the grid
    // grows.
    EXPECT_EQ(windowsOf(device), 8);
    EXPECT_TRUE(facade->isWindowPlaying(6));
    EXPECT_FALSE(facade->isWindowPlaying(5));
    EXPECT_TRUE(PumpEvents(
        [&] {
            const QString text = layout();
            // Window 7 is hidden and not streaming, yet it must be in the file, so that a restart
            // with this layout does not lose it.
            return text.contains(QStringLiteral("WndCount=\"4\"")) && text.contains(QStringLiteral("WndNo=\"7\""));
        },
        10s))
        << layout().toStdString();

    live->onChangeWindowMode(9);
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 8; }, 20s)) << sim.LiveViewers(0);
    EXPECT_TRUE(pictureMoves(live, 5, 20s));
    PlayWindowInfo entry;
    ASSERT_TRUE(listed(7, &entry));
    EXPECT_EQ(entry.channel, 7);
    // With the recording over, window 6 has no reason left to stream while hidden, so the next
    // shrink must leave four streams and not five.
    facade->stopRecordByWnd(6);

    // Shown while their device is away, they wait for it.
    live->onChangeWindowMode(4);
    ASSERT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 4; }, 20s)) << sim.LiveViewers(0);
    ASSERT_TRUE(sim.Drop(0));
    ASSERT_TRUE(PumpEvents([&] { return !online(device); }, 20s));
    // The grid grows while the device is offline, so windows 4 to 7 are shown but cannot open.
    // Once the device is back they have to start together with the four that were playing before.
    live->onChangeWindowMode(9);
    ASSERT_TRUE(sim.Restore(0));
    EXPECT_TRUE(PumpEvents([&] { return sim.LiveViewers(0) == 8; }, 30s)) << sim.LiveViewers(0);
    EXPECT_TRUE(pictureMoves(live, 7, 20s));
    // The reconnection and the grown grid both reopen windows; eight entries show that no channel
    // was opened twice.
    EXPECT_EQ(windowsOf(device), 8);
}

} // namespace
