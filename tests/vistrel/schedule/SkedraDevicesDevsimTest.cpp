// The record-plan page on the real library and the simulator (a camera and a
// 16-channel recorder): adding schedule channels by the device pane and by
// drops, the checks in their order, the stored records, Save's slots, and the
// road with the real Skedra started and stopped from the page.
#include "CDevsimFixture.h"
#include "SkedraPageTestSupport.h"
#include "TestPaths.h"
#include "schedule/CScrollArea.h"
#include "schedule/CSkedraDeviceSetItem.h"
#include "schedule/CSkedraDeviceSetWidget.h"
#include "schedule/CSkedraWidget.h"
#include "ui/FlowLayout.h"
#include "ui/devicetree/CDeviceTree.h"
#include "ui/devicetree/CDeviceTreeView.h"
#include "ui/devicetree/CDeviceTreeWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Runs the record-plan page against simulated devices and compares what the tab shows as tiles
// with what the client library has stored. The fixture starts the simulator, adds three devices
// that log in and one that cannot, and leaves it to each test to open the page once its stored
// records are ready. Channels then arrive through the device pane's signal, a double click or a
// drop, while a timer answers the questions this raises. The last test starts a real Skedra
// process from the page and follows its status until it ends or is killed.
const char kDevicePassword[] = "sched-pw";

// Answers every message box that shows, by a rule on its number (0 first)
// and text; keeps the texts.
class BoxAnswers
{
public:
    // The timer fires inside the event loop that an open box runs, so a question raised in the
    // middle of a call such as paneAdds is answered before that call returns. An instance has to
    // exist before the action that asks.
    explicit BoxAnswers(std::function<int(int index, const QString &text)> rule)
        : m_rule(std::move(rule))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<CMessageBox *>(w);
                // A box can still be visible on the next tick after its answer; skipping the last
                // one keeps it from being answered and counted twice.
                if (!box || !box->isVisible() || box == m_last)
                    continue;
                m_last = box;
                // The number of texts kept so far is this box's index, so the rule has to run
                // before the text is appended.
                const int answer = m_rule(int(texts.size()), box->text());
                texts.append(box->text());
                // Zero and above picks a button by its position; a negative answer closes the box
                // with Escape instead.
                if (answer >= 0) {
                    box->buttons().at(answer)->click();
                } else {
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(box, &escape);
                }
                // One box per tick: the answer may close or delete widgets, so the rest of the
                // list fetched above is not touched any more.
                return;
            }
        });
        m_timer.start(5);
    }

    QStringList texts;

private:
    std::function<int(int, const QString &)> m_rule;
    QTimer m_timer;
    // The guarded pointer clears itself when the box is deleted, so a later box at the same
    // address is not taken for the old one.
    QPointer<CMessageBox> m_last;
};

using Channel = std::pair<int, int>;

// Adds the simulator and four device ids to the page's test base. The ids are the ones the facade
// returned, so tests build their expected channels from them and not from fixed numbers.
class SkedraDevicesTest : public SkedraPageTest
{
protected:
    // The simulator has to run first, because addDevice reads each device's address and port from
    // it. Tests begin only after all three simulated devices are logged in, since the page refuses
    // channels of a device that is not.
    void SetUp() override
    {
        const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } };
        const QJsonObject quiet { { "audio", false } };
        const QJsonObject cameraConfig { { "name", "Cam" }, { "users", users }, { "analogChannels", 1 },
            { "deviceType", 2 }, { "channelDefaults", quiet } };
        const QJsonObject recorderConfig { { "name", "NVR" }, { "users", users }, { "analogChannels", 16 },
            { "deviceType", 0 }, { "channelDefaults", quiet } };
        // The simulator's own device type with four channels, as scripts/run starts them.
        const QJsonObject lobbyConfig { { "name", "Lobby" }, { "users", users }, { "analogChannels", 4 },
            { "channelDefaults", quiet } };
        std::string error;
        ASSERT_TRUE(
            sim.Start(QJsonObject { { "devices", QJsonArray { cameraConfig, recorderConfig, lobbyConfig } } }, &error))
            << error;
        SkedraPageTest::SetUp();
        // With the groups in the device trees, the added devices appear there.
        if (showsTrees())
            facade->loadLocalDeviceList();
        // The index follows the order of the devices array given to the simulator: 0 is the
        // camera, 1 the recorder, 2 the lobby camera.
        camera = addDevice(0, "Cam", 2);
        recorder = addDevice(1, "NVR", 0);
        lobby = addDevice(2, "Lobby", 2);
        // Nothing answers at the home's silent address.
        offline
            = facade->addDevice(0, 0, QString::fromLatin1(home.Silent().DeviceAddress()), home.Silent().DevicePort(),
                QString(), QStringLiteral("admin"), QStringLiteral("x"), QStringLiteral("Gone"), 0, 0, 2, 1);
        ASSERT_GT(offline, 0);
        ASSERT_TRUE(PumpEvents([&] { return loggedIn(camera) && loggedIn(recorder) && loggedIn(lobby); }, 20s))
            << "the devices did not log in";
    }
    // The page goes first, while the base fixture and the devices it uses still exist; the
    // simulator stops last, after the base has been torn down.
    void TearDown() override
    {
        page.reset();
        SkedraPageTest::TearDown();
        sim.Stop();
    }

    // Asked from SetUp, which runs after construction, so the override in the derived fixture
    // takes effect.
    virtual bool showsTrees() const { return false; }

    // The login is only requested here; SetUp waits for its result through loggedIn.
    int addDevice(int index, const char *name, int type)
    {
        const CDevsimFixture::Device &d = sim.Devices().at(size_t(index));
        const int id = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(),
            QStringLiteral("admin"), QString::fromLatin1(kDevicePassword), QLatin1String(name), 0, 0, type, 1);
        EXPECT_GT(id, 0);
        facade->deviceLogin(id);
        return id;
    }
    // A known device is not enough: the record must be found and must also carry a login handle
    // above zero.
    bool loggedIn(int device)
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return facade->getDeviceInfo(device, &info) > 0 && info.LoginHandle > 0;
    }
    // Assigning over an existing page would build the new one before the old one is destroyed, so
    // a test that wants a fresh page resets the pointer first.
    void showPage()
    {
        page = std::make_unique<CSkedraWidget>();
        page->resize(1200, 800);
        page->show();
        tab = page->devicePage();
    }
    QList<CSkedraDeviceSetItem *> tiles() const { return tab->items(); }
    // A tile is identified by its device and zero-based channel, listed in the order the tab shows
    // them.
    QList<Channel> tileChannels() const
    {
        QList<Channel> channels;
        for (const CSkedraDeviceSetItem *tile : tiles())
            channels.append({ tile->deviceInfo().DeviceID, tile->deviceInfo().RecordChannel });
        return channels;
    }
    // The library's records by slot.
    std::map<int, Tesra_SkedraDeviceInfo> stored() const
    {
        std::vector<Tesra_SkedraDeviceInfo> records(36);
        const int count = Tesra_Client_GetAllSkedraDevices(records.data(), 0);
        std::map<int, Tesra_SkedraDeviceInfo> bySlot;
        for (int i = 0; i < count; ++i)
            bySlot[records[size_t(i)].ID] = records[size_t(i)];
        return bySlot;
    }
    // The map iterates by ascending slot, so the list comes out in slot order.
    QList<Channel> storedChannels() const
    {
        QList<Channel> channels;
        for (const auto &[slot, record] : stored())
            channels.append({ record.DeviceID, record.RecordChannel });
        return channels;
    }
    // Writes straight to the library, past the page's checks, so the device id need not belong to
    // an added device. Records stored before showPage turn up as tiles. A failed assertion leaves
    // only this helper, not the calling test.
    static void store(int slot, int device, int channel, const char *name)
    {
        Tesra_SkedraDeviceInfo record;
        std::memset(&record, 0, sizeof record);
        record.ID = slot;
        record.DeviceID = device;
        record.RecordChannel = channel;
        std::strcpy(record.Name, name);
        ASSERT_TRUE(Tesra_Client_AddSkedraDevice(record));
    }
    // A channel added as the device pane adds it (its signal).
    void paneAdds(long device, int channel) { Q_EMIT tab->deviceTree()->addDeviceToSkedra(device, channel, QString()); }
    // The text is a device id and a channel joined by an underscore; channel -1 stands for the
    // whole device. The drop has to be accepted even when the page then ignores its text, so tests
    // judge the effect by tiles and toasts.
    void drop(const QByteArray &text)
    {
        QMimeData data;
        data.setData("recordChannel_id", text);
        // A drop goes to the widget that took the drag's entry.
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tab->scrollArea()->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tab->scrollArea()->viewport(), &event);
        EXPECT_TRUE(event.isAccepted());
    }
    // The text is overwritten after reading, so a toast left from an earlier step cannot satisfy a
    // later check.
    static QString toast()
    {
        const QString text = ToastText();
        showFancyMessage(QStringLiteral("-"));
        return text;
    }

    CDevsimFixture sim;
    int camera = 0;
    int recorder = 0;
    int lobby = 0;
    int offline = 0;
    std::unique_ptr<CSkedraWidget> page;
    // Belongs to the page and is set by showPage; it must not be used after the page is reset.
    CSkedraDeviceSetWidget *tab = nullptr;
};

// Loads the device list into the trees, which the double-click test needs to find a channel item.
// The other tests emit the pane's signal or send drops and do without it.
class SkedraDevicesTreeTest : public SkedraDevicesTest
{
protected:
    bool showsTrees() const override { return true; }
};

} // namespace

TEST_F(SkedraDevicesTest, AnAddedChannelIsStoredWithItsDeviceAndStream)
{
    showPage();
    EXPECT_TRUE(tiles().isEmpty());
    // Button 0 is the main stream and button 1 the sub stream: the recorder's question gets button
    // 1, the camera's gets Escape.
    BoxAnswers answers([](int index, const QString &) { return index == 0 ? 1 : -1; });
    paneAdds(recorder, 2);
    paneAdds(camera, 0);
    EXPECT_EQ(answers.texts, QStringList({ "Please select the video stream", "Please select the video stream" }));
    ASSERT_EQ(tiles().size(), 2);
    // Channel 2 counts from zero, so the tile calls it Ch3.
    EXPECT_EQ(tiles()[0]->text(), "NVR:Ch3-Sub");
    EXPECT_EQ(tiles()[1]->text(), "Cam:Ch1-Main") << "an escaped stream question is the main stream";

    const auto records = stored();
    ASSERT_EQ(records.size(), 2u);
    // With an empty library the first added channel takes slot 1 and the second slot 2.
    const Tesra_SkedraDeviceInfo &nvr = records.at(1);
    const CDevsimFixture::Device &d = sim.Devices().at(1);
    EXPECT_EQ(nvr.DeviceID, recorder);
    EXPECT_STREQ(nvr.Name, "NVR");
    EXPECT_EQ(nvr.Address, d.address);
    EXPECT_EQ(nvr.Port, d.port);
    EXPECT_STREQ(nvr.UserName, "admin");
    // Handed over as the device record holds it; the store keeps it enciphered.
    EXPECT_STREQ(tiles()[0]->deviceInfo().Password, kDevicePassword);
    EXPECT_NE(nvr.Password[0], '\0');
    EXPECT_EQ(nvr.RecordChannel, 2);
    EXPECT_EQ(QString::fromUtf8(nvr.ChannelName), CModelManager::Instance()->channelName(recorder, 2));
    EXPECT_EQ(nvr.StreamType, 1);
    EXPECT_EQ(nvr.VendorType, 0);
    EXPECT_EQ(nvr.RecordLen, 10);
    EXPECT_EQ(nvr.AlarmRecordLen, 60);
    EXPECT_EQ(records.at(2).DeviceID, camera);
    EXPECT_EQ(records.at(2).StreamType, 0);

    // A shown tab comes back from the library.
    page->tabWidget()->setCurrentIndex(3);
    page->tabWidget()->setCurrentIndex(0);
    EXPECT_EQ(tileChannels(), QList<Channel>({ { recorder, 2 }, { camera, 0 } }));
}

TEST_F(SkedraDevicesTreeTest, ADoubleClickedChannelOfAFourChannelCameraIsStoredForThatChannel)
{
    showPage();
    CDeviceTreeView *view = tab->deviceTree()->deviceTree()->view();
    QStandardItem *third = nullptr;
    // The channel items appear some time after login, so the lookup is repeated while events are
    // processed, and the item's kind is checked as well.
    ASSERT_TRUE(PumpEvents(
        [&] {
            third = CModelManager::Instance()->findChannelItem(0, lobby, 2, CModelManager::KindChannel);
            return third && third->data(CModelManager::RoleKind).toInt() == CModelManager::KindChannel;
        },
        10s))
        << "the plan's tree lists no channels of the camera";
    // The click position is in viewport coordinates, so the row has to be scrolled into view
    // before its rectangle is read.
    view->scrollTo(third->index());
    const QPoint p = view->visualRect(third->index()).center();
    BoxAnswers answers([](int, const QString &) { return 0; });
    // A double click reaches a widget as press, release, double click, release. The second value
    // is the button state after each event, hence no button on the releases.
    for (const auto &step : { std::make_pair(QEvent::MouseButtonPress, Qt::LeftButton),
             std::make_pair(QEvent::MouseButtonRelease, Qt::NoButton),
             std::make_pair(QEvent::MouseButtonDblClick, Qt::LeftButton),
             std::make_pair(QEvent::MouseButtonRelease, Qt::NoButton) }) {
        QMouseEvent event(step.first, p, view->viewport()->mapToGlobal(p), Qt::LeftButton, step.second, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    EXPECT_EQ(answers.texts, QStringList({ "Please select the video stream" }));
    EXPECT_EQ(tileChannels(), QList<Channel>({ { lobby, 2 } }));
    EXPECT_EQ(storedChannels(), QList<Channel>({ { lobby, 2 } }));
}

TEST_F(SkedraDevicesTest, ChecksComeInOrderAndANewChannelNeverTakesAShownChannelsSlot)
{
    // 35 channels of other devices and the camera fill every slot.
    for (int slot = 1; slot <= 35; ++slot)
        store(slot, 1000 + slot, 0, "Other");
    // The camera's channel 0 takes the last slot, which makes it both a duplicate and one channel
    // too many further down.
    store(36, camera, 0, "Cam");
    showPage();
    ASSERT_EQ(tiles().size(), 36);
    BoxAnswers answers([](int, const QString &) { return 0; });

    // This channel breaks two rules at once, no login and a full plan, so the toast shows which
    // check comes first.
    paneAdds(offline, 0);
    EXPECT_EQ(toast(), "Device is  not login,.And can not add.") << "before the limit";
    // The camera is logged in but already listed, and the plan is still full: the limit is
    // reported, not the duplicate.
    paneAdds(camera, 0);
    EXPECT_EQ(toast(), "Max skedra channel number.") << "before the duplicate";

    // An unsaved removal frees a tile, not the record's slot.
    const int removed = tiles()[0]->deviceInfo().DeviceID;
    tiles()[0]->deleteButton()->click();
    EXPECT_EQ(tiles().size(), 35);
    // With 35 tiles the limit no longer applies, so the same request now reaches the duplicate
    // check.
    paneAdds(camera, 0);
    EXPECT_EQ(toast(), "This device's id has added.");
    EXPECT_TRUE(answers.texts.isEmpty()) << "refused before the stream question";

    // The library still holds 36 records, so the new one has to replace one of them. Taking a slot
    // by the number of tiles could overwrite a channel that is still shown; the loop below checks
    // that each shown channel is still stored.
    paneAdds(recorder, 5);
    ASSERT_EQ(tiles().size(), 36);
    const QList<Channel> library = storedChannels();
    for (const Channel &shown : tileChannels())
        EXPECT_TRUE(library.contains(shown)) << shown.first << ":" << shown.second;
    EXPECT_FALSE(library.contains(Channel(removed, 0))) << "the removed channel's slot was the one taken";

    // Save: slots 1-36 in tile order.
    tab->saveButton()->click();
    EXPECT_EQ(toast(), "Save Success");
    const auto records = stored();
    ASSERT_EQ(records.size(), 36u);
    const QList<Channel> shown = tileChannels();
    // Tile i is expected in slot i + 1, so the first tile is in slot 1 and the last in slot 36.
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(Channel(records.at(i + 1).DeviceID, records.at(i + 1).RecordChannel), shown[i]) << "slot " << i + 1;
}

TEST_F(SkedraDevicesTest, DropsAddAChannelOrEveryChannelOfADevice)
{
    showPage();
    {
        // The block ends this instance before the next begins, so the box index starts at 0 again
        // and two timers never compete for one box.
        BoxAnswers answers([](int, const QString &) { return 0; });
        drop(QByteArray::number(recorder) + "_2");
        EXPECT_EQ(answers.texts, QStringList({ "Please select the video stream" }));
    }
    ASSERT_EQ(tileChannels(), QList<Channel>({ { recorder, 2 } }));
    EXPECT_EQ(tiles()[0]->text(), "NVR:Ch3-Main");
    tiles()[0]->deleteButton()->click();
    EXPECT_TRUE(tiles().isEmpty());

    // A whole device: Escape on the question adds nothing.
    {
        BoxAnswers answers([](int, const QString &) { return -1; });
        drop(QByteArray::number(recorder) + "_-1");
        EXPECT_EQ(answers.texts, QStringList({ "Do you want to add all channel of this device?" }));
    }
    EXPECT_TRUE(tiles().isEmpty());
    // "Yes": then one stream question per channel.
    {
        // Box 0 is the question about the whole device, where button 0 means yes; the 16 that
        // follow ask for the stream, where button 1 is the sub stream. That makes 17 boxes.
        BoxAnswers answers([](int index, const QString &) { return index == 0 ? 0 : 1; });
        drop(QByteArray::number(recorder) + "_-1");
        ASSERT_EQ(answers.texts.size(), 1 + 16);
        EXPECT_EQ(answers.texts.last(), "Please select the video stream");
    }
    ASSERT_EQ(tiles().size(), 16);
    EXPECT_EQ(tiles()[0]->text(), "NVR:Ch1-Sub");
    EXPECT_EQ(tiles()[15]->text(), "NVR:Ch16-Sub");
    EXPECT_EQ(tab->flowLayout()->count(), 16);

    // Nothing answers boxes from here on, so these drops have to be settled without a question.
    drop(QByteArray::number(recorder) + "_2");
    EXPECT_EQ(toast(), "This device's id has added.");
    // Device 0, a channel below -1 and a channel that is not a number: none of them may add a
    // tile, which the final count of 16 confirms.
    for (const QByteArray &ignored :
        { QByteArray("0_1"), QByteArray::number(recorder) + "_-2", QByteArray::number(recorder) + "_x" })
        drop(ignored);
    drop("999_1");
    EXPECT_EQ(toast(), "Device is not existing.");
    EXPECT_EQ(tiles().size(), 16);
}

TEST_F(SkedraDevicesTest, StartsAndStopsTheRealSkedra)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "starts processes";
#endif
    QTemporaryDir runtime;
    // Stays -1 until the starter reports a process, and the cleanup sends no signal for such a
    // value.
    qint64 pid = -1;
    // Skedra's single-instance lock goes to a folder of this test; whatever
    // fails, the copy started here ends with the test.
    struct Cleanup
    {
        // Holds the value from before the test, so the variable has to be read here before it is
        // pointed at the temporary folder below.
        QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
        qint64 *pid;
        ~Cleanup()
        {
            // A process that has already ended has no /proc entry, so no signal is sent for a
            // number that is no longer in use.
            if (*pid > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(*pid)))
                kill(pid_t(*pid), SIGKILL);
            qputenv("XDG_RUNTIME_DIR", runtimeBefore);
        }
    } cleanup { qgetenv("XDG_RUNTIME_DIR"), &pid };
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    ASSERT_TRUE(QFile::link(TestPaths::BuildFile(SKEDRA_PATH), home.FilePath("Skedra")));
    // The launch is passed on unchanged; the wrapper only adds the place for the process id,
    // through which the test watches and ends the process. A second start overwrites it.
    CSkedraLauncher::setStarter([&pid](const QString &program, const QStringList &arguments, const QByteArray &input) {
        return CSkedraLauncher::startDetached(program, arguments, input, &pid);
    });
    showPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->runStatusLabel()->text() == "Run status is not started"; }, 5000));

    page->runButton()->click();
    ASSERT_GT(pid, 0);
    // Only changes are kept: polls that read 0, 0, 2, 5 leave 0, 2, 5.
    QList<int> seen;
    const bool running = QTest::qWaitFor(
        [&] {
            const int status = runStatus();
            if (seen.isEmpty() || seen.last() != status)
                seen.append(status);
            return status == 5;
        },
        30000);
    EXPECT_TRUE(running);
    // Skedra writes 2 when it starts and 5 once its user is logged in, a few
    // milliseconds later: a poll on a busy machine may miss the 2. What was
    // seen comes in that order, and no failure came between.
    EXPECT_FALSE(seen.contains(3) || seen.contains(4));
    if (seen.contains(2))
        EXPECT_LT(seen.indexOf(2), seen.indexOf(5));
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QByteArray words = cmdline.readAll();
    // The arguments in /proc are separated by zero bytes, so the literal needs its length: 1 + 5 +
    // 1 + 16 + 1 = 24. Without it the text would end at its first byte.
    EXPECT_EQ(words, home.FilePath("Skedra").toUtf8() + QByteArray("\0admin\0--password-stdin\0", 24));
    EXPECT_FALSE(words.contains("quast"));
    // Its user has no disk chosen, so the page says why the running Skedra
    // records nothing (no disk chosen, or only the system disk offered: which
    // one depends on the machine's disks).
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return page->runStatusLabel()->text().startsWith("Run status is running, records nothing: "); }, 5000))
        << page->runStatusLabel()->text().toStdString();
    // While Skedra runs, the tabs are locked, so the plan cannot be edited under it.
    EXPECT_TRUE(page->isRunningLook());
    EXPECT_FALSE(page->tabWidget()->isEnabled());

    page->runButton()->click();
    // The second click writes 7 at once as the request to stop; it is Skedra that later replaces
    // it with 0.
    EXPECT_EQ(runStatus(), 7);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runStatus() == 0; }, 30000)) << "Skedra ends and writes 0";
    // The status turns 0 before the process is gone, so its end is awaited separately.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->runStatusLabel()->text() == "Run status is not started"; }, 5000));
    EXPECT_FALSE(page->isRunningLook());
    EXPECT_TRUE(page->tabWidget()->isEnabled());

    // A Skedra killed outright leaves its 5 in the key; the page, also one
    // opened afresh, shows it stopped and frees the tabs.
    page->runButton()->click();
    // The page's look follows the status with a delay, so both are awaited before the process is
    // killed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runStatus() == 5 && page->isRunningLook(); }, 30000));
    // SIGKILL leaves the process no chance to write its final 0, so the key keeps a status that no
    // longer holds.
    ASSERT_EQ(kill(pid_t(pid), SIGKILL), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }, 10000));
    // The old page is destroyed first, so what is seen next comes from a page that never saw this
    // Skedra running.
    page.reset();
    showPage();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return page->runStatusLabel()->text() == "Run status is not started" && !page->isRunningLook()
                && page->tabWidget()->isEnabled();
        },
        5000));
    // The stale 5 is still there: the page found out by other means than the status that nothing
    // runs, and did not correct the key.
    EXPECT_EQ(runStatus(), 5);
}
