// The playback page with its time bar and face panels: search results in
// time mode, a click on the bar and a double click on a face played through
// the facade, a face search paged on, and the page's reports on the bar.
#include "devtree/DeviceTreeTestSupport.h"
#include "platform/CAppFolder.h"
#include "playback/CPlaybackRecordFace.h"
#include "playback/CPlaybackRecordList.h"
#include "playback/CPlaybackRecordTime.h"
#include "playback/CPlaybackSearchDevice.h"
#include "playback/CPlaybackToolBtnPanel.h"
#include "playback/CPlaybackWidget.h"
#include "playback/CPlaybcakRecordFaceBtn.h"
#include "playback/CTimePanel.h"
#include "playback/CTimePanelItem.h"
#include "ui/CTabWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QTabBar>
#include <QToolButton>

namespace {

// Tests how the page joins its panels, forms and windows, with the library's side played by the
// test: search results are signals emitted on the facade, and play requests are read back from the
// calls that CExportRecorder keeps. Rows of the time bar and windows share one order, so row 0
// belongs to window 256 and row 2 to window 258. The recorded calls pile up, so a test clears them
// before the action whose request it wants to look at.
const QDate kDay(2024, 3, 5);

// Builds a record on kDay whose length is given in minutes, so 8:00 and 10 end at 8:10. RecordType
// 3 and Ext24 24 are set to differ from zero, because the click test looks for both in the request
// that goes out.
Tesra_RecordInfo timeRecord(int device, int channel, const QTime &begin, int minutes)
{
    Tesra_RecordInfo r {};
    r.DeviceID = device;
    r.Channel = channel;
    r.Stream = 1;
    r.RecordType = 3;
    r.Ext24 = 24;
    std::snprintf(r.FileName, sizeof r.FileName, "ch%d.h264", channel);
    r.BeginTime = QDateTime(kDay, begin).toSecsSinceEpoch();
    r.EndTime = r.BeginTime + minutes * 60;
    return r;
}

// Reads the span back from the bytes of a recorded call. The size is checked with EXPECT, as
// gtest's ASSERT cannot be used in a function that returns a value; on a mismatch the span stays
// all zero and the caller's checks fail without reading past the buffer.
Tesra_TimeRecordInfo sentSpan(const ExportCall &call)
{
    Tesra_TimeRecordInfo span {};
    EXPECT_EQ(call.bytes.size(), sizeof span);
    if (call.bytes.size() == sizeof span)
        std::memcpy(&span, call.bytes.data(), sizeof span);
    return span;
}

class PlaybackPagePanelsTest : public DeviceTreeTest
{
protected:
    // The device models are loaded before the page is built on them. The calls are cleared last,
    // so whatever building and showing the page sent does not count in a test.
    void SetUp() override
    {
        DeviceTreeTest::SetUp();
        loadWorld();
        page = std::make_unique<CPlaybackWidget>(nullptr, 256);
        page->resize(1280, 800);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        CExportRecorder::ClearCalls();
    }

    // The page goes first, while the facade and models of the base fixture still exist.
    void TearDown() override
    {
        page.reset();
        DeviceTreeTest::TearDown();
    }

    // Uses the first combo box found in the tool panel, so another one placed ahead of it would be
    // switched instead. Index 1 is time mode.
    void playMode(int mode) { page->toolPanel()->findChild<QComboBox *>()->setCurrentIndex(mode); }

    std::unique_ptr<CPlaybackWidget> page;
};

} // namespace

TEST_F(PlaybackPagePanelsTest, TheSearchTabsAreAPageTabWidget)
{
    EXPECT_NE(qobject_cast<CTabWidget *>(page->tabWidget()), nullptr);
    EXPECT_FALSE(page->tabWidget()->tabBar()->usesScrollButtons());
    EXPECT_EQ(page->recordTime()->timePanel()->objectName(), "TimePanel");
}

TEST_F(PlaybackPagePanelsTest, AClickOnTheTimeBarPlaysTheRowsWindowFromThere)
{
    page->onToggleRecordPanelType(1);
    CPlaybackRecordTime *panel = page->recordTime();
    // Called by hand, because the results below come straight from the facade with no search
    // started from the form.
    page->onSearchRecord_CloseAllPlayBack();
    Q_EMIT facade->recordSearched(kDvr, 0, timeRecord(kDvr, 0, QTime(8, 0), 10), 1);
    // Both records of channel 1 belong to row 1, with a gap from 9:10 to 10:00 between them.
    Q_EMIT facade->recordSearched(kDvr, 1, timeRecord(kDvr, 1, QTime(9, 0), 10), 1);
    Q_EMIT facade->recordSearched(kDvr, 1, timeRecord(kDvr, 1, QTime(10, 0), 10), 1);
    // Row and channel are both shown counted from one: row 1 gives "(2)" and channel 1 gives
    // "Gate-2".
    EXPECT_EQ(panel->timePanel()->rowText(1), "(2) Gate-2");
    EXPECT_TRUE(page->recordList()->isHidden());

    CExportRecorder::ClearCalls();
    const QDateTime clicked(kDay, QTime(9, 30));
    Q_EMIT panel->timePanel()->currentTimeChanged(1, clicked);
    const ExportCall call = only("Tesra_Client_PlaybackByTime");
    ASSERT_GE(call.args.size(), 1u);
    // Row 1 plays in window 256 + 1, although 256 is the page's active window at this point.
    EXPECT_EQ(call.args[0], 257);
    const Tesra_TimeRecordInfo span = sentSpan(call);
    EXPECT_EQ(span.DeviceID, kDvr);
    EXPECT_EQ(span.Channel, 1);
    EXPECT_EQ(span.Ext8[0], 3);
    EXPECT_EQ(span.Ext8[1], 24);
    EXPECT_EQ(span.BeginTime, clicked.toSecsSinceEpoch()) << "a click in a gap starts the next record there";
    // The span runs from the click at 9:30 to the end of the row's last record, 10:00 plus 10
    // minutes.
    EXPECT_EQ(span.EndTime, QDateTime(kDay, QTime(10, 10)).toSecsSinceEpoch());

    // The bar's current row is the page's active window; a position report
    // moves that row's marker.
    panel->timePanel()->setCurrentRow(2);
    EXPECT_EQ(page->currentWnd(), 258);
    // Window 257 is reported while 258 is active, so the marker must follow the reported window
    // and not the active one.
    page->onPlayTimeChanged(257, 400, QDateTime(kDay, QTime(10, 2)).toSecsSinceEpoch());
    EXPECT_EQ(panel->timePanel()->row(1)->currentTime(), QDateTime(kDay, QTime(10, 2)));
}

TEST_F(PlaybackPagePanelsTest, SyncPlayFromTheToolPanelReachesTheTimeBar)
{
    playMode(1);
    QCheckBox *sync = nullptr;
    // The box is found by its visible text, so a new label or a translation would leave sync null
    // and end the test at the assertion.
    for (QCheckBox *box : page->toolPanel()->findChildren<QCheckBox *>()) {
        if (box->text() == "Sync Play")
            sync = box;
    }
    ASSERT_NE(sync, nullptr);
    sync->setChecked(true);
    // The state is Qt's check state, where 2 is Qt::Checked.
    EXPECT_EQ(page->recordTime()->synPlayState(), 2);
    EXPECT_EQ(page->currentPanel(), page->recordTime());
}

// The list is the current panel here, yet the time bar must take the file as well. Window 256 is
// active at the start, which gives row 0, and channel index 4 is shown as 5.
TEST_F(PlaybackPagePanelsTest, AFilePlayedFromTheListShowsOnTheTimeBarRowOfItsWindow)
{
    const Tesra_RecordInfo file = timeRecord(kDvr, 4, QTime(7, 0), 30);
    page->onPlaybackRecordsByFile({ file });
    ASSERT_EQ(CExportRecorder::CountOf("Tesra_Client_PlaybackByFile"), 1u);
    ASSERT_EQ(page->recordTime()->rowRecords(0).size(), 1);
    EXPECT_EQ(page->recordTime()->timePanel()->rowText(0), "(1) Gate-5");
}

TEST_F(PlaybackPagePanelsTest, AFaceSearchPagesOnThroughThePageAndPlaysInTheCurrentWindow)
{
    const QString folder = CAppFolder::FilePath(QStringLiteral("/FacePath"));
    QDir().mkpath(folder);
    page->onToggleRecordPanelType(2);
    CPlaybackRecordFace *faces = page->recordFace();
    const QDateTime from(kDay, QTime(0, 0));
    const QDateTime to(kDay, QTime(23, 59, 59));
    page->onSearchRecord_CloseAllPlayBack();
    Q_EMIT page->deviceForm()->queryRecord(kDvr, 3, from, to, 16, 1, 0);
    // The query names channel 3, but the key ends in 0: a face search is pending under its device,
    // and its results and end below arrive with channel 0.
    EXPECT_EQ(page->searchKeys(), (QStringList { "11_0" }));
    for (int i = 0; i < 6; ++i) {
        Tesra_RecordInfo face {};
        face.DeviceID = kDvr;
        face.BeginTime = from.addSecs(3600 + i * 60).toSecsSinceEpoch();
        const QString path = folder + QStringLiteral("/f%1.jpg").arg(i);
        // The picture is saved before its record is reported, so the path in FileName leads to a
        // readable file when the panel receives it.
        QImage(8, 8, QImage::Format_RGB32).save(path, "JPG");
        std::snprintf(face.FileName, sizeof face.FileName, "%s", path.toUtf8().constData());
        Q_EMIT facade->recordSearched(kDvr, 0, face, 1);
    }
    Q_EMIT facade->recordSearched(kDvr, 0, Tesra_RecordInfo {}, -1);
    ASSERT_EQ(faces->thumbnails().size(), 6);
    EXPECT_FALSE(page->isSearching());

    CExportRecorder::ClearCalls();
    // With six faces shown and the search ended, paging down has to ask the device for more, which
    // makes the same key pending again.
    faces->downButton()->click();
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_QueryDeviceRecord"), 1u);
    EXPECT_EQ(page->searchKeys(), (QStringList { "11_0" }));

    // The further search ends without a face, and paging up must bring back the first six.
    Q_EMIT facade->recordSearched(kDvr, 0, Tesra_RecordInfo {}, -2);
    faces->upButton()->click();
    ASSERT_EQ(faces->thumbnails().size(), 6);
    // The argument is an index within the page, so 2 makes window 258 the active one.
    page->onActiveWnd(2);
    QTest::mouseDClick(faces->thumbnails().at(2), Qt::LeftButton);
    const ExportCall play = only("Tesra_Client_PlaybackByTime");
    EXPECT_EQ(play.args[0], 258);
    const Tesra_TimeRecordInfo span = sentSpan(play);
    // The channel comes from the query, as the face records carry 0. The begin is that of the
    // third face, 01:02:00, and the end is the end of the searched time.
    EXPECT_EQ(span.Channel, 3);
    EXPECT_EQ(span.BeginTime, from.addSecs(3600 + 120).toSecsSinceEpoch());
    EXPECT_EQ(span.EndTime, to.toSecsSinceEpoch());
}
