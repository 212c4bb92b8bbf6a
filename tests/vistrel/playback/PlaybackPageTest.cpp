// The playback page on the shared device models, with the recording stand-in
// of the client library behind the facade: its start, the search bookkeeping,
// the play requests, the library's start reports and the seek slider.
#include "devtree/DeviceTreeTestSupport.h"
#include "playback/CPlaybackRecordFace.h"
#include "playback/CPlaybackRecordList.h"
#include "playback/CPlaybackRecordTime.h"
#include "playback/CPlaybackSearchDevice.h"
#include "playback/CPlaybackSearchLocal.h"
#include "playback/CPlaybackWidget.h"
#include "ui/CTabWidget.h"
#include "ui/video/CDisplayWidget.h"

#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Tests the page from both sides: requests enter through the forms' buttons or the page's slots
// and are counted in CExportRecorder, while the library's answers are signals that the test emits
// on the facade. Nothing answers by itself, so a search stays pending until a test reports its
// end. The fixture gathers the page's search and pause signals in lists, which show their number
// and order as well as their values. Windows count from 256, so index 2 in the display widget is
// window 258. Calls and lists grow until they are cleared.
Tesra_RecordInfo deviceRecord(int device, int channel, qint64 begin = 1700000000)
{
    Tesra_RecordInfo r;
    std::memset(&r, 0, sizeof r);
    r.DeviceID = device;
    r.Channel = channel;
    r.Stream = 1; // lies on the device
    r.RecordType = 3;
    std::strncpy(r.FileName, "/rec/a.h264", sizeof r.FileName - 1);
    r.BeginTime = begin;
    r.EndTime = begin + 60;
    return r;
}

// Packs a channel and a device into one number, to compare with the key the display widget holds
// for a window. The device keeps the low 24 bits and the channel starts above them: device 11 with
// channel 2 gives 2 x 16777216 + 11 = 33554443. The channel is widened to long before the shift.
long channelKey(long device, int channel)
{
    return (long(channel) << 24) | (device & 0xFFFFFF);
}

} // namespace

// Holds one shown page on the shared device models, together with what it has signalled since it
// was set up.
class PlaybackPageTest : public DeviceTreeTest
{
protected:
    void SetUp() override
    {
        DeviceTreeTest::SetUp();
        loadWorld();
        // A login handle above zero marks a device as logged in; it is set before the page is
        // built.
        for (int id : { kDvr, kIpc, kOther, kNvr })
            editRecord(id, [](Tesra_DeviceInfo &d) { d.LoginHandle = 5; });
        page = std::make_unique<CPlaybackWidget>(nullptr, 256);
        page->resize(1280, 800);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // Connected after the page is shown, so both lists start empty and hold only what the test
        // itself sets off. The lambdas write to members of the fixture, which outlive the page
        // because TearDown destroys it first.
        QObject::connect(page.get(), &CPlaybackWidget::searchStateChanged, [this](bool on) { states << on; });
        QObject::connect(page.get(), &CPlaybackWidget::emitChangedPausedStyle, [this](bool on) { pausedFaces << on; });
        CExportRecorder::ClearCalls();
    }

    void TearDown() override
    {
        page.reset();
        DeviceTreeTest::TearDown();
    }

    // Ticks a row in the device tree as the operator would. Without a channel it is the device's
    // own row, which stands for the channels below it. A missing row fails the test, but the
    // assertion leaves only this helper and the test body runs on.
    void check(long id, int channel = -1)
    {
        QStandardItem *item = channel < 0 ? dev(1, id) : manager->findChannelItem(1, id, channel, 2);
        ASSERT_NE(item, nullptr);
        item->setCheckState(Qt::Checked);
    }

    // Plays the library's report that a channel's search is over. Any negative result will do for
    // that, and the record sent with it is empty.
    void endOf(long device, long channel, int result = -1)
    {
        Tesra_RecordInfo none;
        std::memset(&none, 0, sizeof none);
        Q_EMIT facade->recordSearched(device, channel, none, result);
    }

    std::unique_ptr<CPlaybackWidget> page;
    QList<bool> states;
    QList<bool> pausedFaces;
};

// The list is already the current panel while it is hidden, so the first click on the record strip
// has something to show. The slider's range of 1000 means that positions are given in thousandths.
TEST_F(PlaybackPageTest, StartsWithFourWindowsAndTheListCurrentButHidden)
{
    EXPECT_EQ(page->objectName(), "MainWidget_CPlaybackWidget");
    EXPECT_EQ(page->displayWidget()->getWindowMode(), 4);
    EXPECT_EQ(page->currentWnd(), 256);
    EXPECT_EQ(page->currentPanel(), page->recordList());
    for (QWidget *panel : { static_cast<QWidget *>(page->recordList()), static_cast<QWidget *>(page->recordTime()),
             static_cast<QWidget *>(page->recordFace()) })
        EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(page->seekSlider()->value(), 0);
    EXPECT_EQ(page->seekSlider()->maximum(), 1000);
    EXPECT_TRUE(page->tabWidget()->isVisible());
    EXPECT_EQ(page->tabWidget()->tabText(0), "Device");
    EXPECT_EQ(page->tabWidget()->tabText(1), "Local");

    // The strips show and hide the search tabs and the current panel.
    page->searchToggle()->click();
    EXPECT_TRUE(page->tabWidget()->isHidden());
    page->recordToggle()->click();
    EXPECT_TRUE(page->recordList()->isVisible());
}

// While the library files recordings it found on disk (its event (7, 5)),
// the local search says that it may not list them all yet, whole within its
// form; the note goes once the filing ends, and a page made meanwhile shows it
// from the start.
TEST_F(PlaybackPageTest, TheLocalSearchSaysWhileRecordingsAreStillBeingFiled)
{
    // The local tab has to be in front, since isVisible is false for a widget on a hidden tab
    // whatever its own state.
    page->tabWidget()->setCurrentIndex(1);
    CPlaybackSearchLocal *form = page->localForm();
    QLabel *note = form->filingNote();
    EXPECT_FALSE(note->isVisible());
    // Calls the event callback directly, as the library would, with the facade passed as the
    // context in the last argument. State 1 says that filing is under way and 0 that it has ended.
    const auto tell = [&](int state, int filed) {
        CGlobalLogic::eventCallback(
            TESRA_EVENT_TEXT, TESRA_TEXT_RECORDS_FILING, 0, 0, state, filed, 0, 0, reinterpret_cast<intptr_t>(facade));
    };
    tell(1, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return note->isVisible(); }));
    EXPECT_TRUE(note->text().contains("still being indexed")) << note->text().toStdString();
    // Gives the layout time to make room for the note before its position and height are measured.
    QTest::qWait(50);
    const QRect shown(note->mapTo(form, QPoint(0, 0)), note->size());
    EXPECT_TRUE(form->rect().contains(shown));
    // A wrapped label needs at least this height at its width, or its last lines would be cut off.
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    const auto other = std::make_unique<CPlaybackWidget>(nullptr, 256);
    // This page is never shown, so isVisible would be false in any case; isHidden tells whether
    // the note itself was switched off. The page was made after the event, so it must have asked
    // for the state.
    EXPECT_FALSE(other->localForm()->filingNote()->isHidden());

    tell(0, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !note->isVisible(); }));
}

TEST_F(PlaybackPageTest, ASearchOfThreeChannelsIsPendingUntilTheirLastEnd)
{
    CPlaybackSearchDevice *form = page->deviceForm();
    check(kDvr, 1);
    check(kDvr, 2);
    check(kIpc);
    QTest::mouseClick(form->searchButton(), Qt::LeftButton);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_QueryDeviceRecord"), 4u); // the run's start and three channels
    // A key is the device number and the channel index. The third comes from ticking the device
    // row of kIpc, which adds its channel 0.
    EXPECT_EQ(page->searchKeys(), (QStringList { "11_1", "11_2", "12_0" }));
    EXPECT_EQ(states, (QList<bool> { true }));
    // A search with channels shows the record panel.
    EXPECT_TRUE(page->recordToggle()->isChecked());
    EXPECT_TRUE(page->recordList()->isVisible());

    // Meanwhile the form refuses another search.
    QTest::mouseClick(form->searchButton(), Qt::LeftButton);
    EXPECT_EQ(takeToast(), "Some record is searching, please wait");
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_QueryDeviceRecord"), 4u);

    // A positive result delivers a record and leaves its key pending, so the states do not change.
    Q_EMIT facade->recordSearched(11, 1, deviceRecord(11, 1), 1); // a result ends nothing
    endOf(11, 2);
    endOf(99, 9); // not pending: nothing removed
    endOf(11, 1);
    EXPECT_EQ(states, (QList<bool> { true }));
    // The last pending channel ends with -2 in place of -1, which must count as an end too. Only
    // now is the false state sent, and just once for the whole search.
    endOf(12, 0, -2);
    EXPECT_EQ(states, (QList<bool> { true, false }));
    EXPECT_FALSE(page->isSearching());
}

TEST_F(PlaybackPageTest, AFaceSearchIsKeptUnderItsDevice)
{
    const QDateTime from(QDate(2026, 3, 1), QTime(0, 0));
    page->onQueryDeviceRecord(kDvr, 3, from, from.addSecs(3600), 16, 0, 0);
    // The query is for channel 3 with type 16, but the key is kept with channel 0. That is why the
    // end reported for channel 3 leaves the search pending and the one for channel 0 finishes it.
    EXPECT_EQ(page->searchKeys(), (QStringList { "11_0" }));
    endOf(kDvr, 3);
    EXPECT_TRUE(page->isSearching());
    endOf(kDvr, 0);
    EXPECT_FALSE(page->isSearching());
    EXPECT_EQ(states, (QList<bool> { true, false }));

    // The run's start marker is passed on without a key.
    page->onQueryDeviceRecord(CPlaybackSearchDevice::kRunStartDevice, 0, from, from.addSecs(60), 0, 1, 0);
    EXPECT_FALSE(page->isSearching());
    // Both queries reach the library, the face search and the marker; only the first of them was
    // ever pending.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_QueryDeviceRecord"), 2u);
}

TEST_F(PlaybackPageTest, ARefusedSearchLeavesTheWindowsPlaying)
{
    CExportRecorder::SetPlaying(256, true, kDvr, 0);
    // The four devices together have more channels than the 16 that one search may take. The
    // refusal has to come before windows are stopped or a query is sent, the start marker
    // included.
    for (int id : { kDvr, kIpc, kOther, kNvr })
        check(id);
    QTest::mouseClick(page->deviceForm()->searchButton(), Qt::LeftButton);
    EXPECT_EQ(takeToast(), "the selected channel is too much, the selected channel cann't more the 16");
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StopPlayback"), 0u);
    EXPECT_TRUE(CExportRecorder::IsPlaying(256));
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_QueryDeviceRecord"), 0u);

    // An accepted search stops every window of the page first.
    page->deviceForm()->deviceTree()->clearChecks();
    check(kIpc);
    QTest::mouseClick(page->deviceForm()->searchButton(), Qt::LeftButton);
    // All 16 windows of the page get a stop, though it starts with four on show and only 256 was
    // set as playing.
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_StopPlayback"), 16u);
}

TEST_F(PlaybackPageTest, AStartedPlaybackMarksTheReportedWindowWithItsChannel)
{
    // Window 258 starts while 256 is current.
    Q_EMIT facade->playbackStoped(false, kDvr, 2, 258);
    // Lets a report that is handled through the event loop reach the page before the display is
    // checked.
    QCoreApplication::processEvents();
    CDisplayWidget *display = page->displayWidget();
    EXPECT_TRUE(display->isWndOpened(258));
    EXPECT_FALSE(display->isWndOpened(256));
    EXPECT_EQ(display->getWndChannelKey(2), channelKey(kDvr, 2));
    EXPECT_TRUE(display->isChannelOpen(kDvr, 2));

    // The channel cannot be played in a second window of the page.
    page->onPlaybackRecordsByFile({ deviceRecord(kDvr, 2) });
    EXPECT_EQ(takeToast(), "Device Gate channel 3 is playing, close this channel first please");
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_PlaybackByFile"), 0u);

    // Its stop resets the window.
    Q_EMIT facade->playbackStoped(true, kDvr, 2, 258);
    QCoreApplication::processEvents();
    EXPECT_FALSE(display->isWndOpened(258));
    EXPECT_FALSE(display->isChannelOpen(kDvr, 2));
}

TEST_F(PlaybackPageTest, APlayedFileMovesTheActiveWindowOn)
{
    const Tesra_RecordInfo record = deviceRecord(kDvr, 4);
    // Both files go out in one request for one window: the second argument is their number and the
    // bytes hold the records one after the other.
    page->onPlaybackRecordsByFile({ record, deviceRecord(kDvr, 4, 1700000060) });
    const ExportCall call = only("Tesra_Client_PlaybackByFile");
    ASSERT_EQ(call.args.size(), 3u);
    EXPECT_EQ(call.args[0], 256);
    EXPECT_EQ(call.args[1], 2);
    ASSERT_EQ(call.bytes.size(), 2 * sizeof(Tesra_RecordInfo));
    // Compares the raw bytes, fields that were never set included, so it depends on deviceRecord
    // clearing the whole structure first.
    EXPECT_EQ(std::memcmp(call.bytes.data(), &record, sizeof record), 0);
    EXPECT_EQ(page->currentWnd(), 257);

    // A refused request leaves the active window where it is.
    CExportRecorder::SetResult("Tesra_Client_PlaybackByFile", -37);
    pausedFaces.clear();
    page->onPlaybackRecordsByFile({ deviceRecord(kDvr, 5) });
    EXPECT_EQ(page->currentWnd(), 257);
    EXPECT_EQ(pausedFaces, (QList<bool> { false }));
}

TEST_F(PlaybackPageTest, ALocalFileNameMustFitTheRecord)
{
    // The slash and 107 letters make 108 characters, one more than the record takes. The second
    // path has 107, the longest that fits together with its ending zero, and must arrive uncut.
    page->onPlayLocalFile(QStringLiteral("/") + QString(107, QLatin1Char('a')));
    EXPECT_EQ(takeToast(), "Open file failed, the record file path was too long");
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_PlaybackByFile"), 0u);

    const QString path = QStringLiteral("/") + QString(106, QLatin1Char('b'));
    page->onPlayLocalFile(path);
    const ExportCall call = only("Tesra_Client_PlaybackByFile");
    ASSERT_EQ(call.bytes.size(), sizeof(Tesra_RecordInfo));
    Tesra_RecordInfo sent;
    std::memcpy(&sent, call.bytes.data(), sizeof sent);
    EXPECT_EQ(QString::fromUtf8(sent.FileName), path);
    // Stream 0 marks a file on this computer, where records that lie on a device carry 1.
    EXPECT_EQ(sent.Stream, 0);
}

TEST_F(PlaybackPageTest, AClickOnTheSliderSeeksByItsShare)
{
    QSlider *slider = page->seekSlider();
    // The width is fixed so that the share can be worked out: a click at 100 of 400 pixels is a
    // quarter, which is 250 of 1000.
    slider->setFixedWidth(400);
    QCoreApplication::processEvents();
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, slider->height() / 2));
    EXPECT_EQ(slider->value(), 250);
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_SeekPlayback"), 1u);
    // A second click on the same spot leaves the value at 250, so no further seek may be sent.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, slider->height() / 2));
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_SeekPlayback"), 1u);

    // Position reports of the current window move it; others do not.
    page->onPlayTimeChanged(256, 600, 1700000000);
    EXPECT_EQ(slider->value(), 600);
    page->onPlayTimeChanged(257, 100, 1700000000);
    EXPECT_EQ(slider->value(), 600);
}

TEST_F(PlaybackPageTest, TheEndOfTheCurrentWindowShowsPlayByTheSliderState)
{
    // Moves the slider off zero first, so that its return to 0 at the end of playback can be seen.
    page->onPlayTimeChanged(256, 400, 1700000000);
    pausedFaces.clear();
    // A position of -1 reports the end of playback in that window.
    page->onPlayTimeChanged(256, -1, 0);
    EXPECT_EQ(pausedFaces, (QList<bool> { false }));
    EXPECT_EQ(page->seekSlider()->value(), 0);

    // Time mode hides the slider and the list, and shows the time panel.
    page->recordToggle()->setChecked(true);
    page->onToggleRecordPanelType(1);
    EXPECT_TRUE(page->seekSlider()->isHidden());
    EXPECT_TRUE(page->recordList()->isHidden());
    EXPECT_TRUE(page->recordTime()->isVisible());
    EXPECT_EQ(page->currentPanel(), page->recordTime());
    pausedFaces.clear();
    page->onPlayTimeChanged(256, -1, 0);
    // The same end report now gives true, as the slider is hidden in time mode; with the slider on
    // show it gave false above.
    EXPECT_EQ(pausedFaces, (QList<bool> { true }));
    // Another window's end leaves the faces alone.
    pausedFaces.clear();
    page->onPlayTimeChanged(259, -1, 0);
    EXPECT_TRUE(pausedFaces.isEmpty());
}

TEST_F(PlaybackPageTest, SearchResultsReachOnlyTheCurrentPanel)
{
    Q_EMIT facade->recordSearched(kDvr, 1, deviceRecord(kDvr, 1), 1);
    EXPECT_EQ(page->recordList()->recordCount(), 1);
    page->onToggleRecordPanelType(1);
    // Sent while the time panel is current, so the list must stay at one record.
    Q_EMIT facade->recordSearched(kDvr, 1, deviceRecord(kDvr, 1, 1700000060), 1);
    EXPECT_EQ(page->recordList()->recordCount(), 1);
    page->onToggleRecordPanelType(0);
    EXPECT_FALSE(page->seekSlider()->isHidden());
    Q_EMIT facade->recordSearched(kDvr, 1, deviceRecord(kDvr, 1, 1700000120), 1);
    // The list keeps its first record through the change of mode and adds the third. The second,
    // which came in time mode, is not added later, so the count is 2 and not 3.
    EXPECT_EQ(page->recordList()->recordCount(), 2);
}
