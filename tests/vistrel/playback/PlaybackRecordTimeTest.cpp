// The by-time record panel over the recording stand-in of the library: rows
// per device channel, drawing and playing records from a clicked time, error
// toasts, synchronous play and the play-by-file row.
#include "operations/OperationsTestSupport.h"
#include "playback/CPlaybackRecordTime.h"
#include "playback/CTimeAxle.h"
#include "playback/CTimePanel.h"
#include "playback/CTimePanelItem.h"
#include "ui/FancyMessageBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

// The transport exports note the window they were given (the stand-in's
// defaults note only their names).
namespace {

// Records the call with its window number and returns 1 to the caller.
int noteWindow(const char *name, int wnd)
{
    ExportCall call;
    call.name = name;
    call.args = { wnd };
    CExportRecorder::Record(call);
    return 1;
}

} // namespace

// These five stand outside the unnamed namespace and have C linkage, so that the panel's calls,
// made from another source file, are linked to them.
extern "C" int Tesra_Client_StopPlayback(int wnd)
{
    return noteWindow("Tesra_Client_StopPlayback", wnd);
}
extern "C" int Tesra_Client_FastPlayback(int wnd)
{
    return noteWindow("Tesra_Client_FastPlayback", wnd);
}
extern "C" int Tesra_Client_SlowPlayback(int wnd)
{
    return noteWindow("Tesra_Client_SlowPlayback", wnd);
}
extern "C" int Tesra_Client_PlaybackNextFrame(int wnd)
{
    return noteWindow("Tesra_Client_PlaybackNextFrame", wnd);
}
extern "C" int Tesra_Client_PlaybackPreFrame(int wnd)
{
    return noteWindow("Tesra_Client_PlaybackPreFrame", wnd);
}

namespace {

constexpr int kTimeDevice = 7;
const QDate kTimeDay(2024, 3, 5);

// Seconds since the epoch for a local time on the test day, the form in which records carry their
// times.
qint64 at(const QTime &time, const QDate &day = kTimeDay)
{
    return QDateTime(day, time).toSecsSinceEpoch();
}

// The begin time is part of the file name, so records with different starts have different names.
// Channels count from 0, while the row labels count from 1.
Tesra_RecordInfo record(int channel, qint64 begin, qint64 end, int type = 3, int device = kTimeDevice)
{
    Tesra_RecordInfo r {};
    r.DeviceID = device;
    r.Channel = channel;
    r.Stream = 1;
    r.RecordType = type;
    std::snprintf(r.FileName, sizeof r.FileName, "rec_%lld.h264", static_cast<long long>(begin));
    r.BeginTime = begin;
    r.EndTime = end;
    return r;
}

class PlaybackRecordTimeTest : public OperationsTest
{
protected:
    // The panel needs its size and a round of events before a click can be aimed at a pixel, as
    // the time axis depends on its width. The closing clear puts the rows in their empty state, as
    // before a search.
    void SetUp() override
    {
        OperationsTest::SetUp();
        addDevice(kTimeDevice, 32, "Name");
        panel = std::make_unique<CPlaybackRecordTime>(256);
        panel->resize(1200, 150);
        panel->show();
        QApplication::processEvents();
        // The spy keeps three arguments per signal: the row, its records and the start time.
        played = std::make_unique<QSignalSpy>(panel.get(), &CPlaybackRecordTime::playRecords);
        FancyMessageBox::instance()->setText(QStringLiteral("none"));
        panel->onClearRecordList();
    }

    // The spy is removed before the panel that it listens to.
    void TearDown() override
    {
        played.reset();
        panel.reset();
        OperationsTest::TearDown();
    }

    // Result 1 delivers one found record; negative codes are errors or the end.
    void found(const Tesra_RecordInfo &r) { panel->onRecordSearched(r.DeviceID, r.Channel, r, 1); }
    CTimePanel *bar() const { return panel->timePanel(); }
    static QString toast() { return FancyMessageBox::instance()->text(); }

    // The records of one playRecords signal and its start time.
    QList<Tesra_RecordInfo> playedRecords(int i) const { return played->at(i).at(1).value<QList<Tesra_RecordInfo>>(); }

    std::unique_ptr<CPlaybackRecordTime> panel;
    std::unique_ptr<QSignalSpy> played;
};

} // namespace

TEST_F(PlaybackRecordTimeTest, EachDeviceChannelGetsItsRowInOrderOfArrival)
{
    found(record(0, at(QTime(8, 0)), at(QTime(9, 0))));
    found(record(1, at(QTime(7, 0)), at(QTime(7, 30)), 2));
    found(record(0, at(QTime(10, 0)), at(QTime(11, 0))));
    // A key is the device and the channel joined by a dash. The third record belongs to a known
    // key, so it joins row 0 and adds no row.
    EXPECT_EQ(panel->rowKeys(), (QStringList { "7-0", "7-1" }));
    EXPECT_EQ(panel->lastRow(), 1);
    EXPECT_EQ(bar()->rowText(0), "(1) Name-1");
    EXPECT_EQ(bar()->rowText(1), "(2) Name-2");
    EXPECT_EQ(bar()->row(0)->segments().size(), 2);
    EXPECT_EQ(bar()->row(1)->segments().at(0).color, CPlaybackRecordTime::recordColor(2));
    // The bar shows the day of the first record; every row's marker moves to
    // the earliest begin seen when it receives a record.
    EXPECT_EQ(panel->date(), kTimeDay);
    EXPECT_EQ(bar()->axis()->anchorTime().date(), kTimeDay);
    // Row 0 holds nothing before 08:00. Its marker is at 07:00 because the earliest begin is
    // shared by the rows, and row 0 took it over when its second record arrived.
    EXPECT_EQ(bar()->row(0)->currentTime(), QDateTime(kTimeDay, QTime(7, 0)));

    // A fifth channel adds a row named by its number.
    for (int channel = 2; channel <= 4; ++channel)
        found(record(channel, at(QTime(1, 0)), at(QTime(2, 0))));
    EXPECT_EQ(bar()->rowCount(), 5);
    EXPECT_EQ(bar()->rowText(4), "(5) Name-5");

    // A clear empties the rows and restores their names, keeping the rows.
    panel->onClearRecordList();
    // -1 means that no row is in use. The five rows of the bar remain, bearing their bare numbers.
    EXPECT_EQ(panel->lastRow(), -1);
    EXPECT_TRUE(panel->rowKeys().isEmpty());
    EXPECT_TRUE(panel->rowRecords(0).isEmpty());
    EXPECT_EQ(bar()->rowText(0), "(1)");
    EXPECT_EQ(bar()->rowCount(), 5);
}

// Three records arrive out of order. The one at 10:00 moves behind those at 09:00, and of the two
// that begin at 09:00 the later arrival replaces the earlier, which its end at 09:20 shows.
TEST_F(PlaybackRecordTimeTest, RecordsOfOneRowAreOrderedByBeginAndOneSecondKeepsTheLater)
{
    Tesra_RecordInfo first = record(0, at(QTime(9, 0)), at(QTime(9, 10)));
    Tesra_RecordInfo same = record(0, at(QTime(9, 0)), at(QTime(9, 20)), 4);
    found(record(0, at(QTime(10, 0)), at(QTime(10, 10))));
    found(first);
    found(same);
    const QList<Tesra_RecordInfo> kept = panel->rowRecords(0);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].EndTime, same.EndTime);
    EXPECT_EQ(kept[1].BeginTime, at(QTime(10, 0)));
}

TEST_F(PlaybackRecordTimeTest, ARecordPastMidnightIsDrawnToTheEndOfItsDayAndPlaysWhole)
{
    const qint64 begin = at(QTime(23, 30));
    const qint64 end = at(QTime(0, 30), kTimeDay.addDays(1));
    found(record(0, begin, end));
    // Drawing and data differ on purpose: the segment stops at 23:59:59 because the bar shows one
    // day, while the stored record keeps its end at 00:30, so playing does not stop at midnight.
    const CTimePanelItem::Segment segment = bar()->row(0)->segments().at(0);
    EXPECT_EQ(segment.end, QDateTime(kTimeDay, QTime(23, 59, 59)));
    EXPECT_EQ(panel->rowRecords(0).at(0).EndTime, end);

    // A click on the row at 23:45 plays it from there.
    CTimePanelItem *row = bar()->row(0);
    const int x = bar()->axis()->timeToX(QDateTime(kTimeDay, QTime(23, 45)));
    const QPointF pos(x, row->height() / 2);
    // A click is sent as move, press and release. The button that caused an event and the buttons
    // held during it are separate arguments: a move has neither, and a release names the left
    // button but holds none.
    for (QEvent::Type type : { QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, pos, row->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(row, &event);
    }
    ASSERT_EQ(played->size(), 1);
    EXPECT_EQ(played->at(0).at(0).toInt(), 0);
    ASSERT_EQ(playedRecords(0).size(), 1);
    EXPECT_EQ(playedRecords(0).at(0).EndTime, end);
    const QDateTime start = played->at(0).at(2).toDateTime();
    // A pixel covers many seconds, so the time read back from x may be off by a few; three pixels'
    // worth is allowed either way.
    EXPECT_NEAR(start.secsTo(QDateTime(kTimeDay, QTime(23, 45))), 0, 3 * bar()->axis()->secondsPerPixel());
}

TEST_F(PlaybackRecordTimeTest, AClickPlaysFromTheRecordUnderItOrTheNextOne)
{
    found(record(0, at(QTime(9, 0)), at(QTime(9, 10))));
    found(record(0, at(QTime(10, 0)), at(QTime(10, 10))));
    found(record(0, at(QTime(11, 0)), at(QTime(11, 10))));

    // One second before the first record plays nothing, although a click in a gap between records
    // does play.
    panel->onSeekTime(0, QDateTime(kTimeDay, QTime(8, 59, 59)));
    panel->onSeekTime(0, QDateTime());
    panel->onSeekTime(1, QDateTime(kTimeDay, QTime(9, 5)));
    EXPECT_EQ(played->size(), 0) << "before the first record, no time, a row without records";

    const QDateTime gap(kTimeDay, QTime(9, 30));
    panel->onSeekTime(0, gap);
    ASSERT_EQ(played->size(), 1);
    QList<Tesra_RecordInfo> list = playedRecords(0);
    // At 09:30 the record from 09:00 is over, so the two that follow are played. The start time
    // passed along is the clicked 09:30 and not the begin of the next record.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].BeginTime, at(QTime(10, 0)));
    EXPECT_EQ(played->at(0).at(2).toDateTime(), gap);

    panel->onSeekTime(0, QDateTime(kTimeDay, QTime(9, 5)));
    // At 09:05 the first record is still running, so it is included and three are played.
    EXPECT_EQ(playedRecords(1).size(), 3);
    panel->onSeekTime(0, QDateTime(kTimeDay, QTime(12, 0)));
    EXPECT_EQ(played->size(), 2) << "after the last record nothing is left to play";
}

TEST_F(PlaybackRecordTimeTest, SearchErrorsAreToastedByCode)
{
    addDevice(8, 4, "Door");
    Tesra_DeviceInfo other = addDevice(9, 4, "Other");
    other.Vendor = 2;
    // The vendor was changed on the returned info, so the device is registered again to make the
    // change count.
    CExportRecorder::AddDevice(other);
    struct Case
    {
        long device;
        int code;
        QString text;
    } cases[] = {
        { 8, -1, "Doorchannel:1no record file" },
        { 8, -3, "Hard disk sleep and wake up, please try again later" },
        { 8, -4, "The device does not support substream playback" },
        { 8, -25, "Function does not support" },
        // Codes the panel has no text for say what the library reported.
        { 8, -10, CGlobalLogic::errorText(-10) },
        { 9, -1, "Function does not support" },
        { 9, -10, "Function does not support" },
    };
    for (const Case &c : cases) {
        // Resets the text, so a code that showed no toast would fail here and not pass on the
        // previous one.
        FancyMessageBox::instance()->setText(QStringLiteral("none"));
        panel->onRecordSearched(c.device, 0, Tesra_RecordInfo {}, c.code);
        EXPECT_EQ(toast(), c.text) << "code " << c.code << " device " << c.device;
    }
    // Makes sure that the -10 case compares with a real text.
    EXPECT_NE(CGlobalLogic::errorText(-10), QString());

    FancyMessageBox::instance()->setText(QStringLiteral("none"));
    found(record(0, at(QTime(9, 0)), at(QTime(9, 10))));
    // Result -2 ends a search without a toast, and the record found just before stays in its row.
    panel->onRecordSearched(8, 0, Tesra_RecordInfo {}, -2);
    EXPECT_EQ(toast(), "none");
    EXPECT_EQ(panel->rowRecords(0).size(), 1) << "errors keep the stored records";
}

TEST_F(PlaybackRecordTimeTest, PlayingWithoutATimePlaysTheRowOrEveryRowInSynchronousPlay)
{
    found(record(0, at(QTime(9, 0)), at(QTime(9, 10))));
    found(record(1, at(QTime(9, 0)), at(QTime(9, 10))));
    found(record(2, at(QTime(9, 0)), at(QTime(9, 10))));
    found(record(1, at(QTime(10, 0)), at(QTime(10, 10))));

    panel->onPlayRecord(1);
    ASSERT_EQ(played->size(), 1);
    EXPECT_EQ(played->at(0).at(0).toInt(), 1);
    EXPECT_EQ(playedRecords(0).size(), 2);
    // A null start time tells the receiver that no particular time was chosen.
    EXPECT_TRUE(played->at(0).at(2).toDateTime().isNull());
    panel->onPlayRecord(3);
    EXPECT_EQ(played->size(), 1) << "no such row";

    panel->onSynPlayStateChanged(2);
    panel->onPlayRecord(3);
    // Row 3 does not exist, yet in synchronous play the row argument is ignored: the three rows
    // with records give three more signals, 1 + 3 = 4, in row order.
    ASSERT_EQ(played->size(), 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(played->at(i).at(0).toInt(), i - 1);
    // Row 9 does not exist either, but the time applies to the three rows, which brings the count
    // to 7.
    panel->onSeekTime(9, QDateTime(kTimeDay, QTime(9, 5)));
    EXPECT_EQ(played->size(), 7) << "a click plays every row from its time";
}

TEST_F(PlaybackRecordTimeTest, TransportAddressesOneWindowOrEveryRowsWindow)
{
    found(record(0, at(QTime(9, 0)), at(QTime(9, 10))));
    found(record(1, at(QTime(9, 0)), at(QTime(9, 10))));
    found(record(2, at(QTime(9, 0)), at(QTime(9, 10))));
    CExportRecorder::ClearCalls();

    // The arguments differ in kind. Pause, fast and slow take a row, which is added to the first
    // window: row 1 is 257 and row 2 is 258. Next frame and stop take the window number itself.
    panel->onPlayOrPause(1);
    panel->onNextFrame(260);
    panel->StopPlayback(261);
    panel->onPlaybackFasted(2);
    panel->onPlaybackFasted(3); // no such row
    panel->onPlaybackSlowed(-1);
    std::vector<std::string> names = CExportRecorder::Names();
    // The full list of names also shows that rows 3 and -1 called nothing, and that a pause is
    // followed by a query of the playback status.
    EXPECT_EQ(names,
        (std::vector<std::string> { "Tesra_Client_PasuePlayback", "Tesra_Client_GetPlaybackStatus",
            "Tesra_Client_PlaybackNextFrame", "Tesra_Client_StopPlayback", "Tesra_Client_FastPlayback" }));
    EXPECT_EQ(CExportRecorder::CallsOf("Tesra_Client_PasuePlayback").at(0).args.at(0), 257);
    EXPECT_EQ(CExportRecorder::CallsOf("Tesra_Client_PlaybackNextFrame").at(0).args.at(0), 260);
    EXPECT_EQ(CExportRecorder::CallsOf("Tesra_Client_StopPlayback").at(0).args.at(0), 261);
    EXPECT_EQ(CExportRecorder::CallsOf("Tesra_Client_FastPlayback").at(0).args.at(0), 258);

    // Synchronous play steps windows 256 to 258 once each, whatever the argument.
    panel->onSynPlayStateChanged(2);
    CExportRecorder::ClearCalls();
    panel->onNextFrame(270);
    std::vector<long long> windows;
    for (const ExportCall &call : CExportRecorder::CallsOf("Tesra_Client_PlaybackNextFrame"))
        windows.push_back(call.args.at(0));
    EXPECT_EQ(windows, (std::vector<long long> { 256, 257, 258 }));
}

TEST_F(PlaybackRecordTimeTest, ASeventeenthChannelIsDroppedAndTheSixteenStayInThePagesWindows)
{
    for (int channel = 0; channel < 17; ++channel)
        found(record(channel, at(QTime(9, 0)), at(QTime(9, 10))));
    // The seventeenth channel still gets a key, but the bar stops at sixteen rows, so the two
    // counts differ from here on.
    EXPECT_EQ(panel->rowKeys().size(), 17);
    EXPECT_EQ(bar()->rowCount(), 16);
    EXPECT_EQ(bar()->rowText(15), "(16) Name-16");
    // The first sixteen channels keep receiving their records.
    found(record(0, at(QTime(10, 0)), at(QTime(10, 10))));
    // A further record of the dropped channel must neither add a row nor end up in another
    // channel's row.
    found(record(16, at(QTime(10, 0)), at(QTime(10, 10))));
    EXPECT_EQ(panel->rowRecords(0).size(), 2);
    EXPECT_EQ(bar()->rowCount(), 16);

    // Synchronous play addresses windows 256..271 only and plays 16 rows.
    panel->onSynPlayStateChanged(2);
    CExportRecorder::ClearCalls();
    panel->onPlaybackFasted(0);
    const std::vector<ExportCall> calls = CExportRecorder::CallsOf("Tesra_Client_FastPlayback");
    ASSERT_EQ(calls.size(), 16u);
    // Sixteen rows from window 256 end at 256 + 15 = 271; a seventeenth call would address a
    // window beyond the page.
    EXPECT_EQ(calls.back().args.at(0), 271);
    panel->onSeekTime(0, QDateTime(kTimeDay, QTime(9, 5)));
    EXPECT_EQ(played->size(), 16);
}

// Two records are passed, but just the first is shown. Window offset 6 selects row 6, so the bar
// grows to seven rows.
TEST_F(PlaybackRecordTimeTest, APlayByFileShowsItsRecordOnTheWindowsRow)
{
    found(record(0, at(QTime(9, 0)), at(QTime(9, 10))));
    found(record(1, at(QTime(9, 0)), at(QTime(9, 10))));
    const Tesra_RecordInfo file
        = record(0, at(QTime(14, 0), kTimeDay.addDays(1)), at(QTime(14, 30), kTimeDay.addDays(1)));
    panel->onPlayRecordsDirect(6, { file, record(0, at(QTime(15, 0)), at(QTime(15, 30))) });
    EXPECT_EQ(bar()->rowCount(), 7);
    // The number comes from the row and the name from the record's channel 0, so the two need not
    // agree.
    EXPECT_EQ(bar()->rowText(6), "(7) Name-1");
    ASSERT_EQ(panel->rowRecords(6).size(), 1);
    EXPECT_EQ(panel->rowRecords(6).at(0).BeginTime, file.BeginTime);
    EXPECT_EQ(bar()->row(6)->currentTime(), QDateTime::fromSecsSinceEpoch(file.BeginTime));
    EXPECT_EQ(panel->date(), kTimeDay.addDays(1));
    // The key of channel 0 moves behind that of channel 1 when its file is shown, and the last row
    // is the index of that key.
    EXPECT_EQ(panel->rowKeys(), (QStringList { "7-1", "7-0" }));
    EXPECT_EQ(panel->lastRow(), 1);

    // Nothing to show, or no such window: nothing changes.
    panel->onPlayRecordsDirect(1, {});
    // Offsets run from 0 to 15, so 16 is refused, just as an empty list is.
    panel->onPlayRecordsDirect(16, { file });
    EXPECT_EQ(panel->rowRecords(1).size(), 1);
    EXPECT_EQ(bar()->rowCount(), 7);
}
