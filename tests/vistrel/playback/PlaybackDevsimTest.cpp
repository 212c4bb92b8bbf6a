// The playback page against the real library and the simulator: a day's
// search lists the recorder's files, a double click plays them in window 256,
// the tool panel's pause, fast, seek and next frame act on the playback, and
// a local search finds a file recorded during the test.
#include "CDevsimFixture.h"
#include "CTestHost.h"
#include "core/FacadeTestSupport.h"
#include "playback/CFileLocator.h"
#include "playback/CPlaybackRecordList.h"
#include "playback/CPlaybackSearchDevice.h"
#include "playback/CPlaybackSearchLocal.h"
#include "playback/CPlaybackToolBtnPanel.h"
#include "playback/CPlaybackWidget.h"
#include "ui/CModelManager.h"
#include "ui/CTabWidget.h"
#include "ui/video/CDisplayWidget.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTimeEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSlider>
#include <QStandardItem>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Each test starts its own simulated device, adds it through the facade and builds the playback
// page once the device is logged in. Actions go in through the page's widgets, signals and slots;
// results are read back from the facade, the page or the simulator's log of requests. Much of this
// completes only while events are processed, so the tests poll with PumpEvents and a time limit
// instead of checking at once. The page's windows are numbered from 256, but some calls take the
// index within the page, where 0 means window 256.
const char kDevicePassword[] = "playback-pw";
const QDate kDay(2024, 3, 5);

class PlaybackDevsimTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        // The recordings run up to noon of kDay in files of 60 seconds, so the half hour from
        // 10:00 that search() asks for is fully covered and gives thirty files.
        const QJsonObject recordings { { "until", "2024-03-05 12:00:00" }, { "daysBack", 1 }, { "fileSeconds", 60 },
            { "types", "R" } };
        const QJsonObject picture { { "width", 320 }, { "height", 180 }, { "frameRate", 10 },
            { "keyFrameInterval", 10 } };
        QJsonObject recorder { { "name", "Gate" },
            { "users", QJsonArray { QJsonObject { { "name", "admin" }, { "password", kDevicePassword } } } },
            { "analogChannels", 2 }, { "deviceType", 0 },
            { "channelDefaults",
                QJsonObject { { "audio", false }, { "main", picture }, { "recordings", recordings } } } };
        // Called with the object completely filled, so an override can remove keys as well as
        // replace them.
        shape(recorder);
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { recorder } } }, &error)) << error;
        FacadeTest::SetUp();
        manager = CModelManager::Instance();
        logInAdmin();
        facade->loadLocalDeviceList();
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        device = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QString::fromLatin1(kDevicePassword), QStringLiteral("Gate"), 0, 0, 0, 2);
        ASSERT_GT(device, 0);
        // A positive id only means that the device was added. The tests also need its first
        // channel in the tree, to check it, and a login handle, to search and play, so both are
        // awaited.
        ASSERT_TRUE(PumpEvents(
            [&] {
                Tesra_DeviceInfo info;
                Tesra_InitDeviceInfo(&info);
                return manager->findChannelItem(1, device, 0, 2) && facade->getDeviceInfo(device, &info) > 0
                    && info.LoginHandle > 0;
            },
            30s))
            << "the recorder did not come online";
        // Built last, when the device is online. It is given a size and shown because the tests
        // send mouse events to positions inside its widgets.
        page = std::make_unique<CPlaybackWidget>(nullptr, 256);
        page->resize(1280, 800);
        page->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The page is missing when the set-up stopped early. Otherwise playback ends while its
        // windows still exist, then the page goes, then the models, and the simulator stops last.
        if (page)
            facade->stopAllPlayback();
        page.reset();
        TearDownWithModels();
        sim.Stop();
    }

    // Changes the simulated device before it starts.
    virtual void shape(QJsonObject &) { }

    QTableView *table() const { return page->recordList()->findChild<QTableView *>(); }

    // Counts 0 while there is no table or no model yet, so it can be polled during a search.
    int rows() const
    {
        QTableView *view = table();
        return view && view->model() ? view->model()->rowCount() : 0;
    }

    // Checks a channel of the recorder in the current form's tree and searches
    // half an hour of the simulated day.
    void search(QWidget *form, QDateTimeEdit *begin, QDateTimeEdit *end, QToolButton *button, int channel = 0)
    {
        Q_UNUSED(form);
        // The item must already exist: the set-up waits for channel 0, and a test that uses
        // another channel has to check for it first. No other channel is unchecked here.
        manager->findChannelItem(1, device, channel, 2)->setCheckState(Qt::Checked);
        begin->setDateTime(QDateTime(kDay, QTime(10, 0)));
        end->setDateTime(QDateTime(kDay, QTime(10, 30)));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    int status(int window = 256)
    {
        // The call also reports a kind, which is dropped here. The tests expect status 0 after a
        // stop, 1 while playing, 2 when paused and 4 after a next frame.
        int kind = 0;
        return facade->getPlaybackStatus(window, &kind);
    }

    // Starts recording window 256 into the record folder of the test's disk.
    // The library chooses that folder on its next pass over the disks: until
    // then a start is refused for want of a folder.
    int startRecording()
    {
        // Starts as the refusal, so running out of time returns that code and fails the caller's
        // comparison with 1. The polling ends at the first other answer, which matters because the
        // same call made again during a recording would stop it.
        int result = TESRA_CLIENT_ERROR_NO_FOLDER;
        PumpEvents([&] { return (result = facade->switchManualRecord(256)) != TESRA_CLIENT_ERROR_NO_FOLDER; }, 15s);
        return result;
    }

    QList<Tesra_RecordInfo> recordAndSearchLocally(const QString &disk);

    CDevsimFixture sim;
    CModelManager *manager = nullptr;
    long device = 0;
    std::unique_ptr<CPlaybackWidget> page;
};

} // namespace

TEST_F(PlaybackDevsimTest, ADaysSearchPlaysFromTheListWithTheToolPanelsControls)
{
    QList<bool> states;
    // Connected before the click, so that the change to true cannot be missed; the end of the
    // search then makes exactly two entries.
    QObject::connect(page.get(), &CPlaybackWidget::searchStateChanged, [&states](bool on) { states << on; });
    CPlaybackSearchDevice *form = page->deviceForm();
    search(form, form->beginEdit(), form->endEdit(), form->searchButton());
    ASSERT_TRUE(PumpEvents([&] { return states.size() == 2; }, 30s)) << "the search did not end";
    EXPECT_EQ(states, (QList<bool> { true, false }));
    // Thirty one-minute files, the first page of them listed.
    ASSERT_TRUE(PumpEvents([&] { return rows() > 0; }, 5s));
    EXPECT_GE(rows(), 20);
    EXPECT_TRUE(page->recordList()->isVisible());

    // A double click on the first row plays it in window 256, and the next
    // window becomes current.
    QTableView *view = table();
    const QModelIndex first = view->model()->index(0, 0);
    const QPoint p = view->visualRect(first).center();
    // This is the sequence Qt delivers for a real double click: the second press arrives as the
    // double click event itself. The releases carry no held buttons. The events go to the
    // viewport, where an item view receives its mouse input, and p is in that widget's
    // coordinates.
    for (const auto &step : { std::make_pair(QEvent::MouseButtonPress, Qt::LeftButton),
             std::make_pair(QEvent::MouseButtonRelease, Qt::NoButton),
             std::make_pair(QEvent::MouseButtonDblClick, Qt::LeftButton),
             std::make_pair(QEvent::MouseButtonRelease, Qt::NoButton) }) {
        QMouseEvent event(step.first, p, view->viewport()->mapToGlobal(p), Qt::LeftButton, step.second, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // Both sides have to agree: the library reports playing and the display widget has the window
    // open.
    ASSERT_TRUE(PumpEvents([&] { return status() == 1 && page->displayWidget()->isWndOpened(256); }, 20s))
        << "window 256 does not play";
    // This call takes the index within the page, so 0 is the window that is 256 above.
    EXPECT_EQ(page->displayWidget()->getWndChannelKey(0), int(device));
    EXPECT_EQ(page->currentWnd(), 257);

    // The controls act on the current window: make 256 current again.
    page->onActiveWnd(0);
    ASSERT_EQ(page->currentWnd(), 256);
    CPlaybackToolBtnPanel *tools = page->toolPanel();
    Q_EMIT tools->fast();
    // The raw speed values are compared: fast must reach 2048, and the slow after it must bring
    // back 1024.
    EXPECT_TRUE(PumpEvents([&] { return facade->getPlaySpeed(256) == 2048; }, 5s)) << "fast did not act";
    Q_EMIT tools->slow();
    EXPECT_TRUE(PumpEvents([&] { return facade->getPlaySpeed(256) == 1024; }, 5s)) << "slow did not act";

    // A seek to the middle moves the reported position there.
    long position = -2;
    // The signal carries the window's number, so reports for other windows are left out.
    QObject::connect(facade, &CGlobalLogic::playbackTimePos, page.get(), [&position](long window, long pos, long) {
        if (window == 256)
            position = pos;
    });
    page->onSeek(500);
    // Positions are in thousandths of the file, so in a file of 60 seconds 500 is second 30 and
    // the accepted range is second 27 to 36. That leaves room for landing a little early and for
    // the playback running on before the check.
    EXPECT_TRUE(PumpEvents([&] { return position >= 450 && position <= 600; }, 10s))
        << "the position after the seek: " << position;

    Q_EMIT tools->playOrPause();
    EXPECT_TRUE(PumpEvents([&] { return status() == 2; }, 5s)) << "pause did not act";
    // Sent while paused; the separate status 4 tells a step by one frame from the pause before it.
    Q_EMIT tools->nextFrame();
    EXPECT_TRUE(PumpEvents([&] { return status() == 4; }, 5s)) << "next frame did not act";

    Q_EMIT tools->stop();
    EXPECT_TRUE(PumpEvents([&] { return status() == 0 && !page->displayWidget()->isWndOpened(256); }, 10s))
        << "stop did not act";
}

// Records a little of a played file from window 256 onto `disk`, then runs
// the "Local" tab's search of that channel: the files it lists.
QList<Tesra_RecordInfo> PlaybackDevsimTest::recordAndSearchLocally(const QString &disk)
{
    QList<Tesra_RecordInfo> files;
    Tesra_RecordSettingsInfo settings;
    settings.ReservedSpace = 1;
    settings.Disks.push_back(disk.toStdString());
    // Set before the recording starts. The library picks up the folder only later, which is why
    // startRecording() has to retry.
    EXPECT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);

    // Device and local searches report through this same signal, so the list collects both and is
    // cleared between them. Reports without a positive result carry no file to keep.
    QObject::connect(
        facade, &CGlobalLogic::recordSearched, page.get(), [&files](long, long, Tesra_RecordInfo r, int result) {
            if (result > 0)
                files << r;
        });
    CPlaybackSearchDevice *form = page->deviceForm();
    search(form, form->beginEdit(), form->endEdit(), form->searchButton());
    // Waits for the end of the search as well as for a file, so playing does not start in the
    // middle of it.
    EXPECT_TRUE(PumpEvents([&] { return !files.isEmpty() && !page->isSearching(); }, 30s));
    if (files.isEmpty())
        return files;
    // Only the first file is passed on, since one playback is enough to record from.
    page->onPlaybackRecordsByFile(files.mid(0, 1));
    EXPECT_TRUE(PumpEvents([&] { return status() == 1; }, 20s));
    EXPECT_EQ(startRecording(), 1);
    EXPECT_TRUE(PumpEvents([&] { return facade->isRecording(256) != 0; }, 10s));
    // The condition is never true, so this simply runs the event loop for two seconds while the
    // recording gathers some content.
    PumpEvents([] { return false; }, 2s);
    // The same call that started the recording now stops it.
    facade->switchManualRecord(256);
    EXPECT_TRUE(PumpEvents([&] { return facade->isRecording(256) == 0; }, 10s));
    facade->stopPlayback(256);
    PumpEvents([&] { return status() == 0; }, 5s);

    page->tabWidget()->setCurrentIndex(1);
    CPlaybackSearchLocal *local = page->localForm();
    manager->findChannelItem(1, device, 0, 2)->setCheckState(Qt::Checked);
    // The recording was made now, on the client, so the span lies an hour either side of the
    // present instead of on the simulated day.
    local->beginEdit()->setDateTime(QDateTime::currentDateTime().addSecs(-3600));
    local->endEdit()->setDateTime(QDateTime::currentDateTime().addSecs(3600));
    // Drops the device's files, so that what is returned comes from the local search alone.
    files.clear();
    QTest::mouseClick(local->searchButton(), Qt::LeftButton);
    // The local search is already over when the click returns, so the list can be used without
    // pumping events.
    EXPECT_FALSE(page->isSearching());
    // The connected lambda refers to the local list, so it must be gone before this function
    // returns.
    QObject::disconnect(facade, &CGlobalLogic::recordSearched, page.get(), nullptr);
    return files;
}

TEST_F(PlaybackDevsimTest, ALocalSearchFindsAFileRecordedInTheTest)
{
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    const QList<Tesra_RecordInfo> files = recordAndSearchLocally(disk.path());
    ASSERT_FALSE(files.isEmpty()) << "no local recording found";
    EXPECT_EQ(files.first().Stream, 0) << "a local file";
    EXPECT_TRUE(QFileInfo::exists(QString::fromUtf8(files.first().FileName))) << files.first().FileName;
    // The slash keeps a neighbouring folder whose name merely begins with the same characters from
    // matching.
    EXPECT_TRUE(QString::fromUtf8(files.first().FileName).startsWith(disk.path() + QLatin1Char('/')))
        << files.first().FileName;
    EXPECT_GE(rows(), 1);
}

TEST_F(PlaybackDevsimTest, ARecordingOnADiskWithALongPathIsListedPlayedAndShown)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // One folder name of 110 characters makes every recording's path longer than that, so a path
    // cut short on its way through the library, the list or the player would show up below.
    const QString disk = temporary.filePath(QString(110, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QList<Tesra_RecordInfo> files = recordAndSearchLocally(disk);
    ASSERT_EQ(files.size(), 1) << "the recording on the long path was not listed";
    const Tesra_RecordInfo &record = files.first();
    EXPECT_EQ(record.Stream, 0) << "a local file";
    EXPECT_GE(rows(), 1);

    // Played from the list as it was listed.
    QTableView *view = table();
    ASSERT_TRUE(view && view->model() && view->model()->rowCount() >= 1);
    // Calls the list's slot directly; the mouse events of a double click are covered by the test
    // of the day's search.
    page->recordList()->onDoubleClickedRow(view->model()->index(0, 0));
    // In the page's current window, whichever that is now.
    const auto playsLocally = [&] {
        // Looks through windows 256 to 271. Status 1 alone is not enough: the kind must be 3 as
        // well.
        for (int window = 256; window < 256 + 16; ++window) {
            int kind = 0;
            if (facade->getPlaybackStatus(window, &kind) == 1 && kind == 3)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(PumpEvents(playsLocally, 10s)) << "the recording did not play";

    // "Go to File" shows the whole path.
    QStringList shown;
    // The replacement is global and refers to a local list, so it is taken out right after the
    // call. The assertions come after that, as a failed one would leave the test with the
    // replacement still in place.
    CFileLocator::setShower([&shown](const QString &path) { shown << path; });
    page->recordList()->onOpenFile(0);
    CFileLocator::setShower(nullptr);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(disk + QLatin1Char('/'))) << shown.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(shown.first())) << shown.first().toStdString();
}

namespace {

// A camera (the simulator's own device type) that reports four channels, as
// scripts/run starts them.
class PlaybackCameraDevsimTest : public PlaybackDevsimTest
{
protected:
    // Inserting an existing key replaces its value, so the two channels become four. The user, the
    // picture and the recordings set for all channels stay as they were.
    void shape(QJsonObject &device) override
    {
        device.remove("deviceType");
        device.insert("analogChannels", 4);
    }

    // Plays the row in window 256 with a double click.
    void playRow(int row)
    {
        QTableView *view = table();
        const QPoint p = view->visualRect(view->model()->index(row, 0)).center();
        for (const auto &step : { std::make_pair(QEvent::MouseButtonPress, Qt::LeftButton),
                 std::make_pair(QEvent::MouseButtonRelease, Qt::NoButton),
                 std::make_pair(QEvent::MouseButtonDblClick, Qt::LeftButton),
                 std::make_pair(QEvent::MouseButtonRelease, Qt::NoButton) }) {
            QMouseEvent event(
                step.first, p, view->viewport()->mapToGlobal(p), Qt::LeftButton, step.second, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &event);
        }
    }
};

} // namespace

TEST_F(PlaybackCameraDevsimTest, TheThirdChannelIsSearchedPlayedAndFoundLocallyAsItself)
{
    // Channels count from zero, so the third is 2. The kind is also checked on the item that comes
    // back, so an entry of another kind cannot pass for the channel.
    QStandardItem *third = manager->findChannelItem(1, device, 2, CModelManager::KindChannel);
    ASSERT_TRUE(third && third->data(CModelManager::RoleKind).toInt() == CModelManager::KindChannel)
        << "the tree lists no channels of the camera";
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    Tesra_RecordSettingsInfo settings;
    settings.ReservedSpace = 1;
    settings.Disks.push_back(disk.path().toStdString());
    ASSERT_EQ(Tesra_Client_SetRecordSettings(&settings), 1);
    // Empties the simulator's log, so the requests read below come from this test's own search and
    // playback.
    ASSERT_TRUE(sim.ClearReceived(0));

    CPlaybackSearchDevice *form = page->deviceForm();
    search(form, form->beginEdit(), form->endEdit(), form->searchButton(), 2);
    ASSERT_TRUE(PumpEvents([&] { return rows() > 0 && !page->isSearching(); }, 30s)) << "nothing found";
    const QJsonArray finds = sim.Received(0, "findFile");
    ASSERT_FALSE(finds.isEmpty());
    // Every logged request has to name the chosen channel; a single one for another channel fails
    // the test.
    for (const QJsonValue &find : finds)
        EXPECT_EQ(find.toObject().value("channel").toInt(), 2);

    playRow(0);
    ASSERT_TRUE(PumpEvents([&] { return status() == 1; }, 20s)) << "window 256 does not play";
    QJsonArray opens;
    // The condition stores each reading of the log, so the entry that ended the wait is the one
    // examined below.
    ASSERT_TRUE(PumpEvents([&] { return !(opens = sim.Received(0, "playOpen")).isEmpty(); }, 10s));
    // The device opens a file only for the channel that holds it.
    EXPECT_EQ(opens.at(0).toObject().value("result").toInt(), 1);
    // Folder names count from one: channel 2 is stored under ch03.
    EXPECT_TRUE(opens.at(0).toObject().value("name").toString().contains("/ch03/"))
        << opens.at(0).toObject().value("name").toString().toStdString();

    // A little of it recorded on the client is found under the same channel.
    ASSERT_EQ(startRecording(), 1);
    ASSERT_TRUE(PumpEvents([&] { return facade->isRecording(256) != 0; }, 10s));
    PumpEvents([] { return false; }, 2s);
    facade->switchManualRecord(256);
    ASSERT_TRUE(PumpEvents([&] { return facade->isRecording(256) == 0; }, 10s));
    facade->stopPlayback(256);

    QList<Tesra_RecordInfo> files;
    // Connected only after the device search has ended, so the list needs no clearing and holds
    // nothing but local results.
    QObject::connect(
        facade, &CGlobalLogic::recordSearched, page.get(), [&files](long, long, Tesra_RecordInfo r, int result) {
            if (result > 0)
                files << r;
        });
    page->tabWidget()->setCurrentIndex(1);
    CPlaybackSearchLocal *local = page->localForm();
    manager->findChannelItem(1, device, 2, CModelManager::KindChannel)->setCheckState(Qt::Checked);
    local->beginEdit()->setDateTime(QDateTime::currentDateTime().addSecs(-3600));
    local->endEdit()->setDateTime(QDateTime::currentDateTime().addSecs(3600));
    QTest::mouseClick(local->searchButton(), Qt::LeftButton);
    // Exactly one file is expected, and it is read straight after the click because the local
    // search reports during it.
    ASSERT_EQ(files.size(), 1) << "the local recording of the third channel was not found";
    // The local file must keep the channel's number from the device, although it was recorded from
    // a playback window.
    EXPECT_EQ(files.first().Channel, 2);
    EXPECT_TRUE(QString::fromUtf8(files.first().FileName).startsWith(disk.path() + QLatin1Char('/')))
        << files.first().FileName;
}
